/*
 * Counts a period's fluid results on request and shows them as six figures. The constructor builds
 * the form with a default period and counts nothing. The Start button runs Calculate, which takes
 * both dates from the pickers, makes one read and spreads its result over the labels. The labels
 * are the form's only store of the figures, so a failed read has to blank them.
 */
#include "microreports/screens/frmMicroFluidStats.h"
#include "microreports/screens/CountWidgets.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "microreports/MicroStatistics.h"
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmmicrofluidstats {
const QString kModule = QStringLiteral("frmMicroFluidStats");

} // namespace frmmicrofluidstats

// The group boxes and buttons are made without a parent and get one when a layout takes them in,
// so the form owns them once the outer layout is filled.
frmMicroFluidStats::frmMicroFluidStats(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Fluids"));
    const QDate today = Clock::now().date();
    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QHBoxLayout(between);
    // Counting both ends, the default period covers 31 days: on 31 March it runs from 1 March to
    // 31 March.
    dtFrom = CountDatePicker(QStringLiteral("dtFrom"), today.addDays(-30));
    dtTo = CountDatePicker(QStringLiteral("dtTo"), today);
    bCalc = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("bCalc"));
    bl->addWidget(dtFrom);
    bl->addWidget(dtTo);
    bl->addWidget(bCalc);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    // Without this a button in a dialog can take the Enter key meant for a date box.
    for (QPushButton* b : {bCalc, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* koh = new QGroupBox(QStringLiteral("KOH Preparation"));
    auto* kl = new QFormLayout(koh);
    lblFungalSeen = CountLabel(QStringLiteral("lblFungalSeen"));
    lblNoFungalSeen = CountLabel(QStringLiteral("lblNoFungalSeen"));
    kl->addRow(QStringLiteral("Fungal Elements Seen"), lblFungalSeen);
    kl->addRow(QStringLiteral("No Fungal Elements Seen"), lblNoFungalSeen);

    auto* antigens = new QGroupBox(QStringLiteral("Antigen Tests"));
    // Row 0 holds the headings and column 0 the test names, so positives go in column 1 and
    // negatives in column 2.
    auto* al = new QGridLayout(antigens);
    al->addWidget(new QLabel(QStringLiteral("Positive")), 0, 1);
    al->addWidget(new QLabel(QStringLiteral("Negative")), 0, 2);
    lblPneuATPos = CountLabel(QStringLiteral("lblPneuATPos"));
    lblPneuATNeg = CountLabel(QStringLiteral("lblPneuATNeg"));
    lblLegionellaATPos = CountLabel(QStringLiteral("lblLegionellaATPos"));
    lblLegionellaATNeg = CountLabel(QStringLiteral("lblLegionellaATNeg"));
    al->addWidget(new QLabel(QStringLiteral("Pneumococcal AT")), 1, 0);
    al->addWidget(lblPneuATPos, 1, 1);
    al->addWidget(lblPneuATNeg, 1, 2);
    al->addWidget(new QLabel(QStringLiteral("Legionella AT")), 2, 0);
    al->addWidget(lblLegionellaATPos, 2, 1);
    al->addWidget(lblLegionellaATNeg, 2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(between);
    v->addWidget(koh);
    v->addWidget(antigens);
    v->addLayout(buttons);

    connect(bCalc, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

// Ends with six figures from one read or with six blank labels.
void frmMicroFluidStats::Calculate()
{
    const bool read = readOrTell(frmmicrofluidstats::kModule, QStringLiteral("Calculate"), QStringLiteral("The fluid statistics"), [&] {
        // The whole result is fetched before the first label changes, so a read that fails here
        // has not mixed new figures with old ones.
        const FluidStats s = CountFluidStats(dtFrom->date(), dtTo->date());
        lblFungalSeen->setText(QString::number(s.fungalSeen));
        lblNoFungalSeen->setText(QString::number(s.fungalNotSeen));
        lblPneuATPos->setText(QString::number(s.pneumococcalPositive));
        lblPneuATNeg->setText(QString::number(s.pneumococcalNegative));
        lblLegionellaATNeg->setText(QString::number(s.legionellaNegative));
        lblLegionellaATPos->setText(QString::number(s.legionellaPositive));
    });
    // Nothing was counted for the dates on show: an earlier count's figures
    // do not stand beside them.
    if (!read)
        for (QLabel* l : {lblFungalSeen, lblNoFungalSeen, lblPneuATPos, lblPneuATNeg, lblLegionellaATPos, lblLegionellaATNeg})
            l->clear();
}

} // namespace qv

#include "moc_frmMicroFluidStats.cpp"
