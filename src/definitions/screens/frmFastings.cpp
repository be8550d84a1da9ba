#include "definitions/screens/frmFastings.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/basBoxes.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmfastings {
const QString kModule = QStringLiteral("frmFastings");
} // namespace frmfastings
}

frmFastings::frmFastings(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Fasting Ranges"));
    auto* main = new QVBoxLayout(this);
    const char* captions[] = {"Glucose", "Cholesterol", "Triglyceride"};
    for (int i = 0; i < 3; ++i) {
        auto* frame = new QGroupBox(QLatin1String(captions[i]), this);
        auto* form = new QFormLayout(frame);
        const auto box = [&](const char* name) {
            auto* b = new QLineEdit(frame);
            b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            return b;
        };
        tLow[size_t(i)] = box("tLow");
        tHigh[size_t(i)] = box("tHigh");
        tText[size_t(i)] = box("tText");
        form->addRow(QStringLiteral("Low"), tLow[size_t(i)]);
        form->addRow(QStringLiteral("High"), tHigh[size_t(i)]);
        form->addRow(QStringLiteral("Printout Text"), tText[size_t(i)]);
        main->addWidget(frame);
        for (QLineEdit* limit : {tLow[size_t(i)], tHigh[size_t(i)]})
            connect(limit, &QLineEdit::textChanged, this, [this, i] {
                tText[size_t(i)]->setText(FastingText(tLow[size_t(i)]->text(), tHigh[size_t(i)]->text()));
            });
        for (QLineEdit* b : {tLow[size_t(i)], tHigh[size_t(i)], tText[size_t(i)]})
            connect(b, &QLineEdit::textEdited, this, [this] { bSave->setEnabled(true); });
    }
    bSave = namedButton(this, "bSave", QStringLiteral("&Save"));
    bCancel = namedButton(this, "bCancel", QStringLiteral("Exit"));
    bSave->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bSave);
    buttons->addStretch(1);
    buttons->addWidget(bCancel);
    main->addLayout(buttons);
    setCancelButton(bCancel);
    connect(bSave, &QPushButton::clicked, this, &frmFastings::bSave_Click);
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmFastings::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void frmFastings::Form_Load()
{
    trap(frmfastings::kModule, QStringLiteral("Form_Load"), [&] {
        const FastingSet set = LoadFastings();
        for (size_t i = 0; i < set.size(); ++i) {
            tLow[i]->setText(set[i].low);
            tHigh[i]->setText(set[i].high);
            tText[i]->setText(set[i].text);
        }
    });
}

void frmFastings::bSave_Click()
{
    trap(frmfastings::kModule, QStringLiteral("bSave_Click"), [&] {
        FastingSet set;
        for (size_t i = 0; i < set.size(); ++i)
            set[i] = {tLow[i]->text(), tHigh[i]->text(), tText[i]->text()};
        // A refused set keeps Save on show: the boxes still hold unsaved edits.
        if (const auto refusal = SaveFastings(set)) {
            iMsg(*refusal, vbExclamation);
            return;
        }
        bSave->setEnabled(false);
    });
}

bool frmFastings::Form_QueryUnload()
{
    return !bSave->isEnabled() || iMsg(QStringLiteral("Cancel without saving?"), vbYesNo + vbQuestion) == vbYes;
}

} // namespace qv

#include "moc_frmFastings.cpp"
