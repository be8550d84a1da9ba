#include "orders/screens/frmBarCodes.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include "orders/OrderBarcodes.h"
#include "orders/screens/OrderControls.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {

using orderui::button;

namespace {
namespace frmbarcodes {
const QString kModule = QStringLiteral("frmBarCodes");
} // namespace frmbarcodes
}

frmBarCodes::frmBarCodes(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - BarCodes"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(named(new QLabel(QStringLiteral("Scan Entries using BarCode Reader")), QStringLiteral("lblHeading")));
    auto* form = new QFormLayout;
    const std::pair<QLineEdit**, std::pair<const char*, const char*>> boxes[] = {
        {&txtSave, {"txtSave", "Save"}},
        {&txtCancel, {"txtCancel", "Cancel"}},
        {&txtClear, {"txtClear", "Clear"}},
        {&txtRandom, {"txtRandom", "Random"}},
        {&txtFasting, {"txtFasting", "Fasting"}},
        {&txtA, {"txtA", "Set Analyser 'A'"}},
        {&txtB, {"txtB", "Set Analyser 'B'"}},
        {&txtFBC, {"txtFBC", "FBC"}},
        {&txtESR, {"txtESR", "ESR"}},
        {&txtRetics, {"txtRetics", "Retics"}},
        {&txtMonoSpot, {"txtMonoSpot", "MonoSpot"}}};
    for (const auto& [slot, names] : boxes) {
        *slot = named(new QLineEdit, QString::fromLatin1(names.first));
        form->addRow(QString::fromLatin1(names.second), *slot);
        connect(*slot, &QLineEdit::textEdited, this, [this] { cmdSave->show(); });
    }
    root->addLayout(form);
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);
    setCancelButton(cmdCancel);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Form_Load();
}

QList<QLineEdit*> frmBarCodes::boxesInSavingOrder() const
{
    return {txtCancel, txtSave, txtClear, txtRandom, txtFasting, txtA, txtB, txtFBC, txtESR, txtRetics, txtMonoSpot};
}

void frmBarCodes::Form_Load()
{
    trap(frmbarcodes::kModule, QStringLiteral("Form_Load"), [&] {
        Set_Font(this, FONT());
        const QStringList rows = orders::EditedControlRows();
        const QList<QLineEdit*> boxes = boxesInSavingOrder();
        const QMap<QString, QString> codes = orders::ReadControlCodes();
        for (int i = 0; i < rows.size(); ++i)
            boxes[i]->setText(codes.value(rows[i].toUpper()));
        cmdSave->hide();
    });
}

void frmBarCodes::cmdSave_Click()
{
    bool clashed = false;
    const bool saved = trap(frmbarcodes::kModule, QStringLiteral("cmdSave_Click"), [&] {
        const QStringList rows = orders::EditedControlRows();
        const QList<QLineEdit*> boxes = boxesInSavingOrder();
        QList<QPair<QString, QString>> codes;
        for (int i = 0; i < rows.size(); ++i)
            codes.append({rows[i], boxes[i]->text()});
        if (const QString clash = orders::ControlCodeClash(codes); !clash.isEmpty()) {
            iMsg(clash, vbExclamation + vbOKOnly);
            clashed = true;
            return;
        }
        orders::SaveControlCodes(codes);
    });
    if (clashed)
        return;
    if (saved) {
        cmdSave->hide();
        return;
    }
    iMsg(QStringLiteral("The codes were not saved."), vbExclamation + vbOKOnly);
}

bool frmBarCodes::Form_QueryUnload()
{
    if (cmdSave->isHidden())
        return true;
    return iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) != vbNo;
}

} // namespace qv

#include "moc_frmBarCodes.cpp"
