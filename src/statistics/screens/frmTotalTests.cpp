/*
 * Gives four departments one screen that shows the number of tests for each parameter in a period.
 * The constructor of TotalTestsScreen makes only the controls its department uses, so later code
 * checks pointers such as start, ltotal and lstTest before using them; they must be null when not
 * made. Every count goes through FillG, whether it comes from Start, the toolbar, a preset or the
 * opening of a screen. FillG notes the counted period in m_counted, and Print_Click prints the
 * texts of the grid under that period. The four classes at the end pick the department and finish
 * the captions and font.
 */
#include "statistics/screens/frmTotalTests.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/screens/StatisticsControls.h"
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

namespace frmtotaltests {

// Gives the name under which trap and readOrTell are told of a department's errors. End leaves the
// switch and takes the return below it, so that there is a result on every path.
const char* moduleOf(statistics::TestTotalsDept dept)
{
    switch (dept) {
    case statistics::TestTotalsDept::Bio:
        return "frmBioTotalTests";
    case statistics::TestTotalsDept::Imm:
        return "frmImmTotalTests";
    case statistics::TestTotalsDept::Coag:
        return "frmCoagTotalTests";
    case statistics::TestTotalsDept::End:
        break;
    }
    return "frmEndTotalTests";
}

// The button has no parent yet; it gets one when its layout becomes part of the screen.
QPushButton* button(const char* caption, const char* name)
{
    auto* b = named(new QPushButton(QLatin1String(caption)), QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace frmtotaltests

TotalTestsScreen::TotalTestsScreen(statistics::TestTotalsDept dept, QWidget* parent) : Screen(parent), m_dept(dept)
{
    using statistics::TestTotalsDept;
    const statistics::TestTotalsKind& kind = statistics::TestTotalsKindOf(dept);
    const bool bio = dept == TestTotalsDept::Bio;
    const bool coag = dept == TestTotalsDept::Coag;
    const bool end = dept == TestTotalsDept::End;
    setWindowTitle(QLatin1String(kind.caption));

    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QGridLayout(between);
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    bl->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    bl->addWidget(dtFrom, 0, 1);
    bl->addWidget(new QLabel(QStringLiteral("To")), 0, 2);
    bl->addWidget(dtTo, 0, 3);
    for (int i = 0; i < 7; ++i) {
        obetween[i] = named(new QRadioButton(statistics::PresetCaption(i)), QStringLiteral("obetween_%1").arg(i));
        // Row 0 holds the dates, so the presets start in row 1: preset 6 lands in row 2, column 2.
        bl->addWidget(obetween[i], 1 + i / 4, i % 4);
        connect(obetween[i], &QRadioButton::clicked, this, [this, i] { obetween_Click(i); });
    }
    for (QDateEdit* d : {dtFrom, dtTo})
        connect(d, &QDateEdit::editingFinished, this, [this] { offerStart(); });

    // With a toolbar no push buttons are made, so start, print and cancel stay null for this
    // department.
    if (coag) {
        Toolbar1 = named(new QToolBar, QStringLiteral("Toolbar1"));
        Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        const struct {
            const char* caption;
            const char* tag;
            const char* tip;
        } tools[3] = {{"Start", "Rec", "Recalculate"}, {"Print", "Print", "Print"}, {"Exit", "Exit", "Exit/Cancel"}};
        for (int i = 0; i < 3; ++i) {
            QAction* a = Toolbar1->addAction(QLatin1String(tools[i].caption));
            a->setObjectName(QStringLiteral("Toolbar1_%1").arg(i + 1));
            // Toolbar1_ButtonClick tells the actions apart by this tag and not by the caption, so
            // a caption can change freely but a tag cannot.
            a->setData(QLatin1String(tools[i].tag));
            a->setToolTip(QLatin1String(tools[i].tip));
            // Kept so that the action can be turned off while a count runs and on again by
            // offerStart.
            if (i == 0)
                Toolbar1_1 = a;
        }
        connect(Toolbar1, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar1_ButtonClick(a); });
    } else if (bio) {
        start = frmtotaltests::button("Start", "cmdRecalc");
        print = frmtotaltests::button("&Print", "cmdPrint");
        cmdExcel = frmtotaltests::button("Export to Excel", "cmdExcel");
        cancel = frmtotaltests::button("Exit", "cmdCancel");
    } else {
        start = frmtotaltests::button(end ? "Start" : "&Start", "brecalc");
        print = frmtotaltests::button("&Print", "bprint");
        if (end)
            cmdExcel = frmtotaltests::button("Export to Excel", "cmdExcel");
        cancel = frmtotaltests::button("Exit", "bcancel");
    }
    if (start) {
        bl->addWidget(start, 3, 3);
        // Start appears only once a date or the analyser has been changed; offerStart shows it.
        start->hide();
        connect(start, &QPushButton::clicked, this, [this] {
            // Checked before the button is hidden, so that after a refused period Start is still
            // there to press. FillG checks again because other ways lead to it.
            if (!statistics::periodAccepted(dtFrom, dtTo))
                return;
            start->hide();
            // Lets Qt repaint without the button before the count takes over the thread. User
            // input is held back, so a second click cannot start another count from inside this
            // one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            FillG();
        });
    }

    QGroupBox* analysers = nullptr;
    if (!kind.analysers.isEmpty()) {
        analysers = new QGroupBox(QStringLiteral("Analysers"));
        auto* al = new QHBoxLayout(analysers);
        // Runs one past the number of analysers because button 0 stands for all of them: two
        // analysers make three buttons. Button i belongs to analysers[i - 1], and chosenAnalyser
        // relies on that shift. The captions after the first are filled in by the derived
        // constructors.
        for (int i = 0; i <= int(kind.analysers.size()); ++i) {
            auto* o = named(new QRadioButton(i == 0 ? QStringLiteral("All") : QString()),
                            QStringLiteral("SSOption1_%1").arg(i));
            SSOption1.append(o);
            al->addWidget(o);
            connect(o, &QRadioButton::clicked, this, [this] { offerStart(); });
        }
        SSOption1[0]->setChecked(true);
    }

    grid = named(new FlexGrid, QLatin1String(bio ? "grdBio" : "g"));
    grid->setCols(2);
    grid->setRows(2);
    grid->setFixedCols(0);
    grid->setTextMatrix(0, 0, QStringLiteral("Parameter"));
    grid->setTextMatrix(0, 1, QStringLiteral("Tests"));
    for (int c = 0; c < 2; ++c)
        grid->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    grid->setColWidth(0, 2040);
    grid->setColWidth(1, 1000);
    pb = named(new QProgressBar, QStringLiteral("pb"));
    pb->hide();

    auto* side = new QVBoxLayout;
    // A kind with a total row has its totals in the grid and gets no labels. The three labels are
    // made together, so a test of ltotal answers for the other two.
    if (!kind.totalRow) {
        auto* totals = new QFormLayout;
        ltotal = AsValueBox(named(new QLabel, QStringLiteral("ltotal")));
        lsamples = AsValueBox(named(new QLabel, QStringLiteral("lsamples")));
        ltps = AsValueBox(named(new QLabel, QStringLiteral("ltps")));
        totals->addRow(QStringLiteral("Total Tests"), ltotal);
        totals->addRow(QStringLiteral("Total Samples"), lsamples);
        totals->addRow(QStringLiteral("Tests/Sample"), ltps);
        side->addLayout(totals);
    }
    if (end) {
        // The names in this list are more than a display: FillG hands them to the count.
        lstTest = named(new QListWidget, QStringLiteral("lstTest"));
        side->addWidget(lstTest, 1);
    } else {
        side->addStretch();
    }
    if (cmdExcel) {
        lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
        lblExcelInfo->hide();
        side->addWidget(lblExcelInfo);
    }
    // A department may lack any of these buttons, so null ones are passed over.
    for (QPushButton* b : {print, cmdExcel, cancel})
        if (b)
            side->addWidget(b);

    auto* left = new QVBoxLayout;
    if (Toolbar1)
        left->addWidget(Toolbar1);
    left->addWidget(between);
    if (analysers)
        left->addWidget(analysers);
    left->addWidget(grid, 1);
    left->addWidget(pb);
    auto* h = new QHBoxLayout(this);
    h->addLayout(left, 1);
    h->addLayout(side);
    resize(760, 620);

    if (print)
        connect(print, &QPushButton::clicked, this, [this] { Print_Click(); });
    if (cmdExcel)
        connect(cmdExcel, &QPushButton::clicked, this, [this] { ExportGridToExcel(grid, this, QString()); });
    if (cancel) {
        setCancelButton(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] { unload(); });
    }
    if (end)
        FillList();
}

// Called when a date has been edited or an analyser chosen, since the figures on show may then no
// longer match. A screen has either the button or the toolbar action.
void TotalTestsScreen::offerStart()
{
    if (start)
        start->show();
    if (Toolbar1_1)
        Toolbar1_1->setEnabled(true);
}

void TotalTestsScreen::Toolbar1_ButtonClick(QAction* button)
{
    const QString tag = button->data().toString();
    if (tag == QLatin1String("Exit")) {
        unload();
    } else if (tag == QLatin1String("Print")) {
        Print_Click();
    } else {
        // The tag "Rec" ends up here as the one that is neither Exit nor Print. The action stays
        // off until offerStart turns it on again.
        Toolbar1_1->setEnabled(false);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FillG();
    }
}

void TotalTestsScreen::FillList()
{
    trap(QLatin1String(frmtotaltests::moduleOf(m_dept)), QStringLiteral("FillList"), [&] {
        lstTest->clear();
        lstTest->addItems(statistics::EndTestList());
    });
}

QString TotalTestsScreen::chosenAnalyser() const
{
    const QStringList& analysers = statistics::TestTotalsKindOf(m_dept).analysers;
    // Starts at 1 because "All" is expressed by the empty result; button 2 gives analysers[1].
    // isVisibleTo(this) passes over buttons hidden for want of a name, and it works before the
    // screen is on show, which the count in the constructor of frmImmTotalTests needs.
    for (int i = 1; i < SSOption1.size(); ++i)
        if (SSOption1[i]->isChecked() && SSOption1[i]->isVisibleTo(this))
            return analysers.value(i - 1);
    return {};
}

void TotalTestsScreen::obetween_Click(int index)
{
    statistics::applyPreset(index, dtFrom, dtTo);
    // A preset counts at once, without waiting for Start.
    FillG();
}

void TotalTestsScreen::FillG()
{
    if (!statistics::periodAccepted(dtFrom, dtTo))
        return;
    const bool end = m_dept == statistics::TestTotalsDept::End;
    pb->show();
    // A count that fails or finds nothing never leaves an earlier count's totals.
    for (QLabel* l : {ltotal, lsamples, ltps})
        if (l)
            l->clear();
    if (end) {
        grid->setRows(2);
        grid->setTextMatrix(1, 0, QString());
        grid->setTextMatrix(1, 1, QString());
    } else {
        grid->setColWidth(0, 2040);
        ClearFGrid(grid);
    }
    readOrTell(QLatin1String(frmtotaltests::moduleOf(m_dept)), QStringLiteral("FillG"), QStringLiteral("The test totals"), [&] {
        QStringList list;
        // Only the screen with a test list sends names; for the other departments the list goes to
        // the count empty.
        if (lstTest) {
            for (int i = 0; i < lstTest->count(); ++i)
                list.append(lstTest->item(i)->text());
        }
        // Noted before the count and passed to it, so the dates printed later are those the
        // figures were asked for.
        m_counted = statistics::periodOf(dtFrom, dtTo);
        const statistics::TestTotals t = statistics::CountTestTotals(m_dept, m_counted,
                                                                     chosenAnalyser(), list);
        statistics::fillGrid(grid, statistics::TestTotalsRows(m_dept, t));
        if (ltotal) {
            ltotal->setText(QString::number(t.tests));
            lsamples->setText(QString::number(t.samples));
            ltps->setText(statistics::TestsPerSample(t.tests, t.samples));
        }
        pb->hide();
        grid->setVisible(true);
    });
}

void TotalTestsScreen::Print_Click()
{
    trap(QLatin1String(frmtotaltests::moduleOf(m_dept)), QStringLiteral("Print_Click"), [&] {
        QList<QStringList> rows;
        // Row 0 is taken too, so the column headings are the first of the rows handed to
        // TestTotalsPrintBody.
        for (int r = 0; r < grid->rows(); ++r)
            rows.append({grid->textMatrix(r, 0), grid->textMatrix(r, 1)});
        // Stays empty for a department whose totals are already a row of the grid; the number of
        // closing lines below depends on this.
        QStringList totals;
        if (ltotal)
            totals = {ltotal->text(), lsamples->text(), ltps->text()};
        auto& p = Printer().newDocument();
        const QLocale here;
        // The date boxes may have changed since the count, so the counted period goes along with
        // them.
        const statistics::Period shown = statistics::shownPeriod(m_counted, dtFrom, dtTo);
        p.printLine(QStringLiteral("Total Number of Tests"));
        p.printLine(QStringLiteral("Between ") + here.toString(shown.from, QLocale::ShortFormat) +
                    QStringLiteral(" and ") + here.toString(shown.to, QLocale::ShortFormat));
        p.printLine();
        const QList<statistics::PrintLine> lines = statistics::TestTotalsPrintBody(rows, totals);
        // The last line of tests goes with the totals under it.
        const qsizetype closing = qMin(lines.size(), qsizetype(totals.isEmpty() ? 2 : 5));
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const statistics::PrintLine& line = lines[k];
            // Asked for just before the first closing line is printed. With 40 lines and separate
            // totals, closing is 5 and this happens at k = 35; with only 3 lines, closing is cut
            // to 3 and it happens at k = 0.
            if (k == lines.size() - closing)
                p.keepTogether(int(closing));
            QList<LinePrinter::Cell> cells;
            for (const auto& [column, text] : line)
                cells.append({column, text});
            p.printRow(cells);
        }
        p.endDoc();
    });
}

// The base constructor has already made the buttons. Indexes 1 and 2 are used here, so the
// department's kind must list at least two analysers.
frmBioTotalTests::frmBioTotalTests(QWidget* parent) : TotalTestsScreen(statistics::TestTotalsDept::Bio, parent)
{
    const QString an1 = GetOptionSetting(QStringLiteral("BioAn1"), QString());
    const QString an2 = GetOptionSetting(QStringLiteral("BioAn2"), QString());
    // The second name decides: only when it is set are there separate buttons to choose between.
    if (!an2.isEmpty()) {
        SSOption1[1]->setText(an1);
        SSOption1[2]->setText(an2);
    } else {
        // One analyser: its button still counts every analyser.
        if (!an1.isEmpty())
            SSOption1[0]->setText(an1);
        // A hidden button is ignored by chosenAnalyser, so only button 0 is left to count by.
        SSOption1[1]->hide();
        SSOption1[2]->hide();
    }
    Set_Font(this, FONT());
}

frmImmTotalTests::frmImmTotalTests(QWidget* parent) : TotalTestsScreen(statistics::TestTotalsDept::Imm, parent)
{
    SSOption1[1]->setText(GetOptionSetting(QStringLiteral("ImmAn1"), QString()));
    // An analyser without a name in the options gets no button; the same goes for the second one
    // below. Index 3 needs a kind with at least three analysers.
    SSOption1[1]->setVisible(!SSOption1[1]->text().isEmpty());
    const QString an2 = GetOptionSetting(QStringLiteral("ImmAn2"), QString());
    SSOption1[2]->setText(an2);
    SSOption1[2]->setVisible(!an2.isEmpty());
    SSOption1[3]->setText(QStringLiteral("Prospec"));
    SSOption1[0]->setChecked(true);
    // Counts as soon as the screen is made. This has to follow the lines above, because
    // chosenAnalyser reads which button is checked and which are hidden.
    FillG();
}

frmCoagTotalTests::frmCoagTotalTests(QWidget* parent) : TotalTestsScreen(statistics::TestTotalsDept::Coag, parent)
{
    Set_Font(this, FONT());
}

frmEndTotalTests::frmEndTotalTests(QWidget* parent) : TotalTestsScreen(statistics::TestTotalsDept::End, parent)
{
    // By now the base constructor has made all the controls and filled the test list.
    Set_Font(this, FONT());
}

} // namespace qv

#include "moc_frmTotalTests.cpp"
