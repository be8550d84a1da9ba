/*
 * Counts the frozen sections and blocks between two picked dates, shows both totals and prints
 * them. Activating the screen and pressing Calculate run the same count, which keeps the range
 * together with its totals once the count has returned. After that the printout takes its figures
 * from this kept set, not from the labels or pickers, so a date changed without a new calculation
 * does not alter what is printed.
 */
#include "histology/screens/frmFrozen.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LinePrinter.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmfrozen {
const QString kModule = QStringLiteral("frmFrozen");
} // namespace frmfrozen

// The box comes back without a parent; the caller has to add it to a layout, which gives it an
// owner. The label passes to the box in the same way.
QGroupBox* frame(const QString& title, QLabel* label)
{
    auto* f = new QGroupBox(title);
    auto* l = new QHBoxLayout(f);
    l->addWidget(label);
    return f;
}

} // namespace

frmFrozen::frmFrozen(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Frozen Section Count"));
    // The clock is read once, so both pickers start from the same day. addMonths stays on real
    // dates: opened on 31 March, the range begins on the last day of February.
    const QDate today = Clock::now().date();
    CalFrom = named(new TypedDateBox(today.addMonths(-1)), QStringLiteral("CalFrom"));
    CalTo = named(new TypedDateBox(today), QStringLiteral("CalTo"));
    for (QDateEdit* d : {CalFrom, CalTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    lblCount = named(new QLabel(QStringLiteral("0")), QStringLiteral("lblCount"));
    lblBCount = named(new QLabel(QStringLiteral("0")), QStringLiteral("lblBCount"));
    cmdCalc = named(new QPushButton(QStringLiteral("C&alculate")), QStringLiteral("cmdCalc"));
    cmdPrint = named(new QPushButton(QStringLiteral("Print")), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdCalc, cmdPrint, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* dates = new QHBoxLayout;
    dates->addWidget(CalFrom);
    dates->addWidget(CalTo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCalc);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    // The controls were created without parents; this layout, installed on the screen, makes the
    // screen own them as they are added.
    auto* v = new QVBoxLayout(this);
    v->addLayout(dates);
    v->addWidget(frame(QStringLiteral("Number of Frozen sections between the above dates"), lblCount));
    v->addWidget(frame(QStringLiteral("Number of Blocks between the above dates"), lblBCount));
    v->addLayout(buttons);

    connect(cmdCalc, &QPushButton::clicked, this, [this] { calculate(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmFrozen::calculate()
{
    lblCount->setText(QStringLiteral("0"));
    lblBCount->setText(QStringLiteral("0"));
    // repaint draws at once. The count below holds up the event loop, so an ordinary update would
    // show the zeros only after it had finished.
    lblCount->repaint();
    lblBCount->repaint();
    trap(frmfrozen::kModule, QStringLiteral("calculate"), [&] {
        const QDate from = CalFrom->date(), to = CalTo->date();
        const FrozenCount c = CountFrozenSections(from, to);
        // Assigned only after the count has returned, so a count that throws leaves the previous
        // range and totals in place as a matching set.
        m_from = from;
        m_to = to;
        m_count = c;
        lblCount->setText(QString::number(c.frozenSections));
        lblBCount->setText(QString::number(c.blocks));
    });
}

void frmFrozen::cmdPrint_Click()
{
    trap(frmfrozen::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        // The range and totals last calculated, whatever the pickers show now.
        const QDate from = m_from.isValid() ? m_from : CalFrom->date();
        const QDate to = m_to.isValid() ? m_to : CalTo->date();
        LinePrinter& p = Printer().newDocument();
        auto line = [&p](const QString& text) {
            p.tab(20);
            p.printLine(text);
        };
        line(QStringLiteral("Report between ") + Format(from, QStringLiteral("dd/mmm/yyyy")) + QStringLiteral(" and ") +
             Format(to, QStringLiteral("dd/mmm/yyyy")));
        for (int i = 0; i < 4; ++i)
            p.printLine();
        // The two colons line up in any font.
        p.setFontBold(true);
        const QString fsLabel = QStringLiteral("No. of Frozen sections "), blockLabel = QStringLiteral("No. of Blocks ");
        // Tab 20 has 19 columns to its left, so the colon stands after those 19 columns plus the
        // wider label. With a column width of 10 and labels 230 and 140 wide, both colons land at
        // 190 + 230 = 420. Bold is switched on before measuring because the labels are printed in
        // bold.
        const double colonX = 19 * p.columnWidth() + qMax(p.textWidth(fsLabel), p.textWidth(blockLabel));
        // Jumping to colonX after the label fills the gap behind the shorter one, which spaces
        // could not do exactly in a proportional font.
        auto total = [&](const QString& label, qint64 n) {
            p.tab(20);
            p.print(label);
            p.setCurrentX(colonX);
            p.printLine(QStringLiteral(": ") + QString::number(n));
        };
        total(fsLabel, m_count.frozenSections);
        for (int i = 0; i < 4; ++i)
            p.printLine();
        total(blockLabel, m_count.blocks);
        p.setFontBold(false);
        for (int i = 0; i < 4; ++i)
            p.printLine();
        line(QStringLiteral(" ------ End of Report -------"));
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmFrozen.cpp"
