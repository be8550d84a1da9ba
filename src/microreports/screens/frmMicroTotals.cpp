/*
 * Builds a screen that counts faeces samples between two dates and shows one figure per test. The
 * constructor lays out the date boxes, buttons and count labels and connects them, but runs no
 * count itself. Start, or a day clicked in either drop-down calendar, leads to Calc, which reads
 * both dates, gets the figures in one struct and writes them to the labels. The labels are the
 * sole store of the result, so a failed read has to blank them.
 */
#include "microreports/screens/frmMicroTotals.h"
#include "microreports/screens/CountWidgets.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "microreports/MicroStatistics.h"
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmmicrototals {
// Goes to readOrTell with the procedure's name, to say where a failed read happened.
const QString kModule = QStringLiteral("frmMicroTotals");

} // namespace frmmicrototals

frmMicroTotals::frmMicroTotals(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Faeces Totals"));
    const QDate today = Clock::now().date();
    // The period opens 365 days back, not a calendar year: across a 29 February, a 1 March start
    // of day gives 2 March of the year before.
    calFrom = CountDatePicker(QStringLiteral("calFrom"), today.addDays(-365));
    calTo = CountDatePicker(QStringLiteral("calTo"), today);
    bCalc = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("bCalc"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    // In a dialog, Qt lets Enter press an auto-default button; with this off, Enter in a date box
    // does not start a count or leave the screen that way.
    for (QPushButton* b : {bCalc, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From")));
    dates->addWidget(calFrom);
    dates->addWidget(new QLabel(QStringLiteral("To")));
    dates->addWidget(calTo);
    dates->addWidget(bCalc);
    dates->addStretch();

    auto* totalBox = new QGroupBox(QStringLiteral("Total Faeces Samples"));
    // Giving the box to the layout's constructor installs the layout, so widgets added to it
    // become the box's children.
    auto* tl = new QHBoxLayout(totalBox);
    lTotFaeces = CountLabel(QStringLiteral("lTotFaeces"));
    tl->addWidget(lTotFaeces);
    tl->addStretch();

    auto* obBox = new QGroupBox(QStringLiteral("Occult Blood"));
    auto* ol = new QFormLayout(obBox);
    const char* const obCaptions[3] = {"First", "Second", "Third"};
    // The index ties three things together: i = 0 makes lOB_0, captioned First, which Calc fills
    // from occultBlood[0].
    for (int i = 0; i < 3; ++i) {
        lOB[i] = CountLabel(QStringLiteral("lOB_%1").arg(i));
        ol->addRow(QLatin1String(obCaptions[i]), lOB[i]);
    }

    auto* others = new QFormLayout;
    lblCDiff = CountLabel(QStringLiteral("lblCDiff"));
    lOP = CountLabel(QStringLiteral("lOP"));
    lblRota = CountLabel(QStringLiteral("lblRota"));
    lblAdeno = CountLabel(QStringLiteral("lblAdeno"));
    lblCrypto = CountLabel(QStringLiteral("lblCrypto"));
    lblGiardia = CountLabel(QStringLiteral("lblGiardia"));
    lblHPylori = CountLabel(QStringLiteral("lblHPylori"));
    lblRedSub = CountLabel(QStringLiteral("lblRedSub"));
    lblCultured = CountLabel(QStringLiteral("lblCultured"));
    others->addRow(QStringLiteral("C Difficile"), lblCDiff);
    others->addRow(QStringLiteral("Ova/Parasites"), lOP);
    others->addRow(QStringLiteral("Rota Virus"), lblRota);
    others->addRow(QStringLiteral("Adeno Virus"), lblAdeno);
    others->addRow(QStringLiteral("Cypto"), lblCrypto);
    others->addRow(QStringLiteral("Giardia Lambila"), lblGiardia);
    others->addRow(QStringLiteral("H. Pylori"), lblHPylori);
    others->addRow(QStringLiteral("Red Sub"), lblRedSub);
    others->addRow(QStringLiteral("Cultured"), lblCultured);

    auto* counts = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(totalBox);
    left->addWidget(obBox);
    left->addStretch();
    counts->addLayout(left);
    counts->addLayout(others);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    // Built on the screen itself, so the nested layouts added below hand their widgets to the
    // screen, which then owns and deletes them.
    auto* v = new QVBoxLayout(this);
    v->addLayout(dates);
    v->addLayout(counts);
    v->addLayout(buttons);

    connect(bCalc, &QPushButton::clicked, this, [this] { Calc(); });
    // A date taken from the drop-down calendar counts at once; the queued call
    // runs once the box holds the date picked.
    for (QDateEdit* d : {calFrom, calTo})
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { Calc(); }, Qt::QueuedConnection);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

// Safe to repeat, since each run sets the labels afresh from the dates now in the boxes.
void frmMicroTotals::Calc()
{
    // These zeros are passing: before Calc returns, a good read replaces them with counts and a
    // failed one blanks them.
    for (QLabel* l : {lOB[0], lOB[1], lOB[2], lblCDiff, lOP, lblRota, lblAdeno, lblCrypto, lblGiardia, lblRedSub,
                      lblCultured})
        l->setText(QStringLiteral("0"));
    const bool read = readOrTell(frmmicrototals::kModule, QStringLiteral("Calc"), QStringLiteral("The faeces totals"), [&] {
        // The whole struct is filled before a label is touched, so an exception here cannot leave
        // half the figures new and half old.
        const FaecesTotals t = CountFaecesTotals(calFrom->date(), calTo->date());
        // Pairs each label with its count. A label added here also belongs in the clearing list
        // below, or its old figure would outlast a failed read.
        const std::pair<QLabel*, qint64> shown[] = {
            {lTotFaeces, t.total},     {lOB[0], t.occultBlood[0]}, {lOB[1], t.occultBlood[1]},
            {lOB[2], t.occultBlood[2]}, {lblCDiff, t.cDiff},       {lOP, t.ovaParasites},
            {lblRota, t.rota},         {lblAdeno, t.adeno},       {lblCrypto, t.crypto},
            {lblGiardia, t.giardia},   {lblHPylori, t.hPylori},   {lblRedSub, t.redSub},
            {lblCultured, t.cultured}};
        // QString::number writes plain digits without grouping, so 1234 shows as 1234.
        for (const auto& [label, count] : shown)
            label->setText(QString::number(count));
    });
    // Nothing was counted for the dates on show: no figure stands beside them,
    // neither a 0 nor one of an earlier count.
    if (!read)
        for (QLabel* l : {lTotFaeces, lOB[0], lOB[1], lOB[2], lblCDiff, lOP, lblRota, lblAdeno, lblCrypto, lblGiardia,
                          lblHPylori, lblRedSub, lblCultured})
            l->clear();
}

} // namespace qv

#include "moc_frmMicroTotals.cpp"
