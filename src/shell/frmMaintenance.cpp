/*
 * Takes one sample number and, after a Yes to a question naming it, hands it to
 * RemoveSampleReferences. The number is typed or put in the box by one of five radio buttons,
 * which look up the highest number of their source. The text box is the state the two handlers
 * share, so what it shows at the press of Remove is what gets parsed, asked about and removed.
 */
#include "shell/frmMaintenance.h"
#include "db/SqlError.h"
#include "frame/core/ErrorTrap.h"
#include "shell/Maintenance.h"
#include "frame/widgets/basBoxes.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmmaintenance {
const QString kModule = QStringLiteral("frmMaintenance");
} // namespace frmmaintenance
}

frmMaintenance::frmMaintenance(QWidget* parent) : Screen(parent)
{
    setObjectName(frmmaintenance::kModule);
    setWindowTitle(QStringLiteral("Quorvane"));

    auto* lblSampleID = new QLabel(QStringLiteral("SampleID"), this);
    txtSampleID = new QLineEdit(this);
    txtSampleID->setObjectName(QStringLiteral("txtSampleID"));
    lblSampleID->setBuddy(txtSampleID);
    lblWarning = new QLabel(QStringLiteral("Caution - You are about to remove ALL references to this Sample Number. "
                                           "This change is not reversible. All data for this Sample number will be lost."),
                            this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    fraAutoSelect = new QGroupBox(QStringLiteral("Auto Select From"), this);
    fraAutoSelect->setObjectName(QStringLiteral("fraAutoSelect"));
    auto* opts = new QVBoxLayout(fraAutoSelect);
    const char* captions[5] = {"Haematology", "Biochemistry", "Coagulation", "Externals", "Demographics"};
    for (int i = 0; i < 5; ++i) {
        optAuto[i] = new QRadioButton(QLatin1String(captions[i]), fraAutoSelect);
        optAuto[i]->setObjectName(QStringLiteral("optAuto_%1").arg(i));
        opts->addWidget(optAuto[i]);
        // The index is copied into the lambda because the loop variable is gone by the time of a
        // click. The clicked signal also comes from a button already selected, so pressing it
        // again looks the number up afresh.
        connect(optAuto[i], &QRadioButton::clicked, this, [this, i] { optAuto_Click(i); });
    }
    cmdRemove = new QPushButton(QStringLiteral("Remove All References"), this);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setCancelButton(cmdCancel);

    auto* sample = new QHBoxLayout;
    sample->addWidget(lblSampleID);
    sample->addWidget(txtSampleID, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(sample);
    left->addWidget(lblWarning);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(fraAutoSelect, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRemove);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    resize(560, 260);

    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmMaintenance::optAuto_Click(int index)
{
    trap(frmmaintenance::kModule, QStringLiteral("optAuto_Click"), [&] {
        // The button's position is cast straight to AutoSelectFrom, so the captions in the
        // constructor must stay in the order of that enum.
        const std::optional<qint64> id = HighestSampleID(static_cast<AutoSelectFrom>(index));
        // A source without a number empties the box, and cmdRemove_Click then stops at its number
        // check.
        txtSampleID->setText(id ? QString::number(*id) : QString());
    });
}

void frmMaintenance::cmdRemove_Click()
{
    trap(frmmaintenance::kModule, QStringLiteral("cmdRemove_Click"), [&] {
        bool ok = false;
        // Parsing fails on an empty box, on letters and on a number too large for 64 bits; zero
        // and negatives are turned away next, without a message.
        const qint64 id = txtSampleID->text().trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return;
        // Built from the parsed value, so the question names exactly what will be removed: " 00123
        // " is asked about as 123.
        const QString number = QString::number(id);
        if (iMsg(QStringLiteral("Are you sure?\n\nAll references to Sample Number %1 will be removed.").arg(number),
                 vbYesNo + vbQuestion, QStringLiteral("Quorvane"), WarningColour, 18)
            != vbYes)
            return;
        // A database error is caught here so that the user is told about this sample number. The
        // words "Nothing was changed" depend on RemoveSampleReferences being all or nothing when
        // it throws.
        try {
            RemoveSampleReferences(id);
        } catch (const Error& e) {
            LogError(frmmaintenance::kModule, QStringLiteral("cmdRemove_Click"), e.line(), e.description(), e.sql());
            iMsg(QStringLiteral("Sample Number %1 could not be removed. Nothing was changed.").arg(number),
                 vbExclamation, QStringLiteral("Quorvane"), WarningColour);
            return;
        }
        // Reached after a removal that did not throw. After a No or an error the number stays in
        // the box for another try.
        txtSampleID->clear();
    });
}

} // namespace qv

#include "moc_frmMaintenance.cpp"
