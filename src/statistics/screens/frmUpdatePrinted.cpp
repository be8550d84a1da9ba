#include "statistics/screens/frmUpdatePrinted.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include <QGridLayout>
#include <QPushButton>

namespace qv {

namespace frmupdateprinted {
const QString kModule = QStringLiteral("frmUpdatePrinted");
} // namespace frmupdateprinted

using statistics::MasterButton;

frmUpdatePrinted::frmUpdatePrinted(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Master Buttons"));
    const char* names[statistics::MasterButtonCount] = {
        "bHaem", "bBio", "bCoag", "bImm", "cmdSetEndo", "bBGA", "bRemoveBioRequests", "bRemoveCoagRequests",
        "bRemoveImmRequests", "cmdRemoveEndo"};
    QPushButton** buttons[statistics::MasterButtonCount] = {
        &bHaem, &bBio, &bCoag, &bImm, &cmdSetEndo, &bBGA, &bRemoveBioRequests, &bRemoveCoagRequests,
        &bRemoveImmRequests, &cmdRemoveEndo};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < statistics::MasterButtonCount; ++i) {
        const auto b = MasterButton(i);
        *buttons[i] = named(new QPushButton(statistics::MasterButtonCaption(b)), QLatin1String(names[i]));
        (*buttons[i])->setAutoDefault(false);
        // The printed flags on the left, the requests on the right.
        grid->addWidget(*buttons[i], i < 6 ? i : i - 6, i < 6 ? 0 : 1);
        connect(*buttons[i], &QPushButton::clicked, this, [this, b] { button_Click(b); });
    }
}

void frmUpdatePrinted::button_Click(MasterButton b)
{
    const QString caption = statistics::MasterButtonCaption(b);
    // Every sample of the department at once: asked first.
    if (iMsg(caption + QStringLiteral("?"), vbYesNo + vbQuestion) != vbYes)
        return;
    // Nothing follows a Yes that worked; one that did not (a table held by
    // another workstation) must not look the same.
    writeOrTell(frmupdateprinted::kModule, QStringLiteral("button_Click"), caption,
                [&] { statistics::RunMasterButton(b); });
}

} // namespace qv

#include "moc_frmUpdatePrinted.cpp"
