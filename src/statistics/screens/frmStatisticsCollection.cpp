/*
 * A screen that lists samples with their turnaround times and test results for a department, a
 * period and optional source filters, and exports the list. Choosing a department fills the test
 * list; Start then checks the period, clears the last run, turns the selected tests into m_tests
 * and the hours text into m_limitHours, and hands over to FillG2, which reads the list and writes
 * it to G7 with the totals. The steps share m_department, m_tests and m_limitHours, so FillG2
 * relies on cmdRecalc_Click having set them. Export works on what G7 holds, not on a fresh read.
 */
#include "statistics/screens/frmStatisticsCollection.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/screens/StatisticsControls.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace frmstatisticscollection {
const QString kModule = QStringLiteral("frmStatisticsCollection");
// The position in this array is the index handed to optBetween_Click and on to
// statistics::applyPreset, so the order is fixed by what that function does for each number.
const char* const Presets[7] = {"Last Week",         "Last 30 Days", "Last Full Month", "Last Quarter",
                                "Last Full Quarter", "Year To Date", "Today"};
// FillG2 builds its cells in this same order, by position. A heading added or moved here needs the
// same change there and in the two constants below.
const char* const Headings[10] = {"Sample ID", "DOB",      "Sex",     "GP",  "Ward",
                                  "Clinician", "Run Date", "Time In", "Time Out", "TAT"};
// Zero-based index of "TAT" in Headings, the one column that is coloured.
constexpr int TatColumn = 9;
// Equal to the number of headings: the fixed columns are 0 to 9 and the first chosen test stands
// in column 10.
constexpr int FirstTest = 10;

QString dateTime(const QDateTime& t)
{
    // A time that was not recorded shows as a blank cell.
    return t.isValid() ? Format(t, QStringLiteral("dd/mm/yyyy hh:nn:ss")) : QString();
}

// A column wide enough for what it shows, in twips.
void widen(FlexGrid* g, int col, const QString& text, int least = 0)
{
    // The 100 twips are room beside the text. The width only grows: a column at 950 whose new text
    // needs 700 stays at 950, so the rows of a list can be passed in any order.
    const int need = g->fontMetrics().horizontalAdvance(text) * FlexGrid::TwipsPerPixel + 100;
    g->setColWidth(col, std::max({g->colWidth(col), need, least}));
}
} // namespace frmstatisticscollection

frmStatisticsCollection::frmStatisticsCollection(QWidget* parent) : Screen(parent)
{
    using namespace frmstatisticscollection;
    setWindowTitle(QStringLiteral("Satistics Collection"));

    auto* sites = new QGroupBox(QStringLiteral("Disapline"));
    lstSites = named(new QListWidget, QStringLiteral("lstSites"));
    // Row i of the list is department i, which lets lstSites_Click use the clicked row number
    // directly as the department index.
    for (int i = 0; i < statistics::TatDepartmentCount; ++i)
        lstSites->addItem(QLatin1String(statistics::TatDepartmentAt(i)->caption));
    // Six rows high, measured after the items are in, since Qt gives -1 as the size hint of a row
    // that does not exist.
    lstSites->setMaximumHeight(lstSites->sizeHintForRow(0) * 6);
    (new QVBoxLayout(sites))->addWidget(lstSites);

    auto* tests = new QGroupBox(QStringLiteral("Tests"));
    lstDefinitions = named(new QListWidget, QStringLiteral("lstDefinitions"));
    // Each click switches one test on or off without clearing the others, so several can be chosen
    // without a modifier key.
    lstDefinitions->setSelectionMode(QAbstractItemView::MultiSelection);
    (new QVBoxLayout(tests))->addWidget(lstDefinitions);

    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QGridLayout(between);
    for (int i = 0; i < 7; ++i) {
        optBetween[i] = named(new QRadioButton(QLatin1String(Presets[i])), QStringLiteral("optBetween_%1").arg(i));
        bl->addWidget(optBetween[i], i / 2, i % 2);
        // The clicked signal also comes when the preset already chosen is clicked again, so the
        // dates can be set back to it after they were edited by hand.
        connect(optBetween[i], &QRadioButton::clicked, this, [this, i] { optBetween_Click(i); });
    }
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    bl->addWidget(dtFrom, 4, 0);
    bl->addWidget(dtTo, 4, 1);
    cmdRecalc = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdRecalc"));
    bl->addWidget(cmdRecalc, 5, 1);

    auto* filters = new QGroupBox(QStringLiteral("Refine Filters"));
    auto* fl = new QGridLayout(filters);
    chkGP = named(new QCheckBox(QStringLiteral("GP")), QStringLiteral("chkGP"));
    chkClinician = named(new QCheckBox(QStringLiteral("Clinician")), QStringLiteral("chkClinician"));
    chkWard = named(new QCheckBox(QStringLiteral("Ward")), QStringLiteral("chkWard"));
    cmbGp = named(new QComboBox, QStringLiteral("cmbGp"));
    cmbClinician = named(new QComboBox, QStringLiteral("cmbClinician"));
    cmbWard = named(new QComboBox, QStringLiteral("cmbWard"));
    // FillG2 pairs the same boxes in the same order when it builds the filter.
    const std::pair<QCheckBox*, QComboBox*> sources[3] = {{chkGP, cmbGp}, {chkClinician, cmbClinician}, {chkWard, cmbWard}};
    for (int row = 0; row < 3; ++row) {
        sources[row].second->setMinimumContentsLength(22);
        fl->addWidget(sources[row].first, row, 0);
        fl->addWidget(sources[row].second, row, 1);
    }

    auto* hours = new QHBoxLayout;
    cmbHours = named(new QComboBox, QStringLiteral("cmbHours"));
    // Other limits than the listed ones can be typed, so the text may be something that is no
    // number; cmdRecalc_Click deals with that before it reads.
    cmbHours->setEditable(true);
    cmbHours->addItems({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("12"), QStringLiteral("24"),
                        QStringLiteral("72")});
    cmbHours->setEditText(QStringLiteral("01"));
    WideEnoughFor(cmbHours, QStringLiteral("0000"));
    hours->addWidget(new QLabel(QStringLiteral("TAT Over")));
    hours->addWidget(cmbHours);
    hours->addWidget(new QLabel(QStringLiteral("hr")));
    hours->addStretch();

    auto* totals = new QGroupBox(QStringLiteral("Total Results"));
    auto* tl = new QFormLayout(totals);
    txtResultTotal = named(new QLineEdit, QStringLiteral("txtResultTotal"));
    txtOver1hr = named(new QLineEdit, QStringLiteral("txtOver1hr"));
    for (QLineEdit* e : {txtResultTotal, txtOver1hr}) {
        e->setReadOnly(true);
        WideEnoughFor(e, QStringLiteral("0000000"));
    }
    tl->addRow(QStringLiteral("Result Total"), txtResultTotal);
    tl->addRow(QStringLiteral("Over"), txtOver1hr);

    tabResults = named(new QTabWidget, QStringLiteral("tabResults"));
    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    G7 = named(new FlexGrid, QStringLiteral("G_7"));
    fraCSProgressBar2 = named(new QFrame, QStringLiteral("fraCSProgressBar2"));
    CSProgressBar2 = named(new QProgressBar, QStringLiteral("CSProgressBar2"));
    lblCSProgressBar2 = named(new QLabel(QStringLiteral("Fetching Results.........")), QStringLiteral("lblCSProgressBar2"));
    auto* pl = new QHBoxLayout(fraCSProgressBar2);
    pl->addWidget(lblCSProgressBar2);
    pl->addWidget(CSProgressBar2, 1);
    fraCSProgressBar2->hide();
    pv->addWidget(G7, 1);
    pv->addWidget(fraCSProgressBar2);
    tabResults->addTab(page, QStringLiteral("Statistics"));
    G1 = named(new FlexGrid, QStringLiteral("G_1"));
    tabResults->addTab(G1, QStringLiteral("Statistics2"));
    // The second page is built and gets its headings along with G7, but its tab is not shown, so
    // the user stays on page 0, the one cmdExcel_Click exports.
    tabResults->setTabVisible(1, false);
    for (FlexGrid* g : {G7, G1})
        writeHeadings(g);

    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdExit"));
    for (QPushButton* b : {cmdRecalc, cmdExcel, cmdExit})
        b->setAutoDefault(false);
    setCancelButton(cmdExit);
    txtExporting = named(new QLabel(QStringLiteral("Exporting.....\nPlease Wait")), QStringLiteral("txtExporting"));
    txtExporting->setAlignment(Qt::AlignCenter);
    txtExporting->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(sites);
    left->addWidget(tests, 1);
    left->addWidget(between);
    auto* top = new QHBoxLayout;
    top->addWidget(filters);
    auto* side = new QVBoxLayout;
    side->addLayout(hours);
    side->addWidget(totals);
    top->addLayout(side);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(txtExporting);
    buttons->addStretch();
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdExit);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(tabResults, 1);
    right->addLayout(buttons);
    auto* h = new QHBoxLayout(this);
    h->addLayout(left);
    h->addLayout(right, 1);
    resize(1200, 720);

    connect(lstSites, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { lstSites_Click(lstSites->row(item)); });
    connect(cmdRecalc, &QPushButton::clicked, this, [this] { cmdRecalc_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });

    // A failure to read the source lists is caught here, so the screen still opens, with the three
    // filter boxes left empty.
    trap(kModule, QStringLiteral("Form_Load"), [&] {
        const SourceLists lists = GPsClinWardLists(HospName[0]);
        cmbGp->addItems(lists.gps);
        cmbClinician->addItems(lists.clinicians);
        cmbWard->addItems(lists.wards);
    });
    // Comes last, when the widgets are all in place, and outside the trap, so it is applied even
    // if the lists could not be read.
    Set_Font(this, FONT());
}

void frmStatisticsCollection::writeHeadings(FlexGrid* g)
{
    using namespace frmstatisticscollection;
    // The rows below the heading start afresh: the first row of the last list
    // would otherwise keep its turnaround colour, red with nothing in it.
    g->setRows(1);
    g->setRows(2);
    // Back to the ten fixed columns, which removes the test columns the last run added.
    g->setCols(FirstTest);
    g->setFixedCols(0);
    for (int c = 0; c < FirstTest; ++c) {
        g->setTextMatrix(0, c, QLatin1String(Headings[c]));
        g->setTextMatrix(1, c, QString());
        // The width has to be reset here because widen never makes a column narrower; a long name
        // in an earlier list would otherwise keep its column wide.
        g->setColWidth(c, -1);
    }
    // Starting widths only: the loop below enlarges either column if its heading needs more room.
    g->setColWidth(0, 950);
    g->setColWidth(2, 400);
    for (int c = 0; c < FirstTest; ++c)
        widen(g, c, QLatin1String(Headings[c]));
}

void frmStatisticsCollection::lstSites_Click(int index)
{
    // An index with no department is ignored before anything changes, so m_department keeps its
    // last value and the test list stays as it is.
    if (!statistics::TatDepartmentAt(index))
        return;
    m_department = index;
    // Sets the highlight from the index instead of relying on the click, so the marked row agrees
    // with m_department when the method is called from code too.
    for (int i = 0; i < lstSites->count(); ++i)
        lstSites->item(i)->setSelected(i == index);
    FillTests();
}

void frmStatisticsCollection::FillTests()
{
    trap(frmstatisticscollection::kModule, QStringLiteral("FillTests"), [&] {
        // Cleared before the names are read: if that read fails, the list stays empty and Start
        // does nothing, so the tests of one department cannot be run against another.
        lstDefinitions->clear();
        lstDefinitions->addItems(statistics::TatTestNames(m_department));
    });
}

void frmStatisticsCollection::optBetween_Click(int index)
{
    // Writes the preset's period into the two date boxes. No list is read until Start is clicked.
    statistics::applyPreset(index, dtFrom, dtTo);
    cmdRecalc->show();
}

void frmStatisticsCollection::cmdRecalc_Click()
{
    // No department has been chosen yet, or it has no tests. This return comes before the
    // clearing, so the grid is left as it stands.
    if (lstDefinitions->count() == 0)
        return;
    if (!statistics::periodAccepted(dtFrom, dtTo)) {
        // The rows of the last period must not stand under the dates refused,
        // nor reach a spreadsheet as theirs.
        m_tests.clear();
        for (FlexGrid* g : {G7, G1})
            writeHeadings(g);
        txtResultTotal->clear();
        txtOver1hr->clear();
        return;
    }
    // A return inside the block leaves only the block, so this flag carries the refusal out to the
    // message at the end.
    bool limitRefused = false;
    readOrTell(frmstatisticscollection::kModule, QStringLiteral("cmdRecalc_Click"), QStringLiteral("The statistics"), [&] {
        m_tests.clear();
        for (FlexGrid* g : {G7, G1})
            writeHeadings(g);
        // The totals go with the list they count: a Start that stops before
        // listing (no test chosen, a limit that is no whole number) leaves
        // none of the last list's figures beside an empty one.
        txtResultTotal->clear();
        txtOver1hr->clear();
        QStringList chosen;
        // The names are gathered in list order, whatever the order in which they were clicked.
        for (int i = 0; i < lstDefinitions->count(); ++i)
            if (lstDefinitions->item(i)->isSelected())
                chosen.append(lstDefinitions->item(i)->text());
        m_tests = statistics::CreateTestArray(m_department, chosen);
        // A limit that is no whole number stops the run before it reads
        // anything: logged, and told as what it is, not as a failed read.
        if (!trap(frmstatisticscollection::kModule, QStringLiteral("cmdRecalc_Click"),
                  [&] { m_limitHours = statistics::TatLimitHours(cmbHours->currentText()); })) {
            limitRefused = true;
            return;
        }
        FillG2();
    });
    // Told once the guarded block has ended, when the grids and totals are already cleared.
    if (limitRefused)
        iMsg(statistics::TatLimitRefusal(cmbHours->currentText()), vbExclamation);
}

void frmStatisticsCollection::FillG2()
{
    using namespace frmstatisticscollection;
    txtOver1hr->clear();
    // With no test selected there is nothing to list; the grid keeps the bare headings
    // cmdRecalc_Click has just written.
    if (lstDefinitions->selectedItems().isEmpty())
        return;
    statistics::TatFilter filter;
    const std::pair<QCheckBox*, QComboBox*> boxes[3] = {{chkGP, cmbGp}, {chkClinician, cmbClinician}, {chkWard, cmbWard}};
    // Same order as the boxes above. An unchecked box leaves its filter without a value, whatever
    // its combo shows; a checked one passes on the combo's text, even an empty one.
    std::optional<QString>* filters[3] = {&filter.gp, &filter.clinician, &filter.ward};
    for (int i = 0; i < 3; ++i)
        if (boxes[i].first->isChecked())
            *filters[i] = boxes[i].second->currentText();
    fraCSProgressBar2->show();
    // A run that fails is told: the grid then holds no list of the period.
    readOrTell(kModule, QStringLiteral("FillG2"), QStringLiteral("The statistics"), [&] {
        const statistics::TatList list =
            statistics::ReadTurnaround(m_department, m_tests, filter, statistics::periodOf(dtFrom, dtTo), m_limitHours);
        // Three tests give 13 columns, with the tests in 10 to 12. The count and the aliases come
        // from the list that was read, not from m_tests, so the headings match the results below
        // them.
        const int cols = FirstTest + int(list.tests.size());
        G7->setCols(cols);
        for (int i = 0; i < list.tests.size(); ++i) {
            G7->setTextMatrix(0, FirstTest + i, list.tests[i].alias);
            G7->setColWidth(FirstTest + i, 400);
            widen(G7, FirstTest + i, list.tests[i].alias);
        }
        // One row for the heading and one blank row at the end: five samples make seven rows, with
        // data in 1 to 5. An empty list leaves two rows with row 1 blank, the state cmdExcel_Click
        // takes as nothing to export.
        G7->setRows(int(list.rows.size()) + 2);
        for (int c = 0; c < cols; ++c)
            G7->setTextMatrix(G7->rows() - 1, c, QString());
        // Made once before the loop, as each row needs them. The first is the red that marks a
        // turnaround over the limit.
        const QColor over = colourFromStored(0x0000FF);
        const QColor overText = colourFromStored(0xFFFFFF);
        const QColor within = colourFromStored(0xC0FFFF);
        const QColor windowText = G7->palette().color(QPalette::WindowText);
        CSProgressBar2->setMaximum(100);
        // Longest text so far in each column, by number of characters. It has one entry per
        // column, so a row must not bring more results than list.tests has tests.
        QList<int> longest(cols, 0);
        for (int r = 0; r < list.rows.size(); ++r) {
            const statistics::TatRow& x = list.rows[r];
            const int row = r + 1;
            // In the order of Headings. A missing date of birth or turnaround gives an empty cell,
            // so no turnaround is not confused with one of 0.
            const QString cells[FirstTest] = {QString::number(x.sampleId),
                                              x.dob.isValid() ? Format(x.dob.date(), QStringLiteral("dd/mm/yyyy")) : QString(),
                                              x.sex, x.gp, x.ward, x.clinician, dateTime(x.runDate),
                                              dateTime(x.timeIn), dateTime(x.timeOut),
                                              x.tat ? QString::number(*x.tat) : QString()};
            // A column is measured again only for a text longer than any before.
            auto put = [&](int c, const QString& text) {
                G7->setTextMatrix(row, c, text);
                if (text.size() > longest[c]) {
                    longest[c] = int(text.size());
                    widen(G7, c, text);
                }
            };
            for (int c = 0; c < FirstTest; ++c)
                put(c, cells[c]);
            for (int i = 0; i < x.results.size(); ++i)
                put(FirstTest + i, x.results[i]);
            // Whether a row is over the limit was decided in ReadTurnaround; here the flag only
            // picks the colours. Both are set for every row, including those with an empty
            // turnaround.
            G7->setCellBackColor(row, TatColumn, x.over ? over : within);
            G7->setCellForeColor(row, TatColumn, x.over ? overText : windowText);
            // The bar runs through 0 to 99 again for each hundred rows: row 99 shows 99, row 100
            // shows 0 and row 250 shows 50.
            const int step = (r + 1) % 100;
            CSProgressBar2->setValue(step);
            lblCSProgressBar2->setText(QStringLiteral("Fetching results ... (") + QString::number(step) +
                                       QStringLiteral(" %)"));
        }
        // Written after the last row, so a run that fails midway leaves both totals blank. The
        // first counts the samples listed, not the single test results.
        txtResultTotal->setText(QString::number(list.rows.size()));
        txtOver1hr->setText(QString::number(list.over));
    });
    // Stands after the guarded block so that the progress frame goes away when the run failed as
    // well.
    fraCSProgressBar2->hide();
}

void frmStatisticsCollection::cmdExcel_Click()
{
    if (tabResults->currentIndex() != 0)
        return;
    // Two rows with an empty sample number is the grid without a list, as left by writeHeadings or
    // by a run that found nothing.
    if (G7->rows() < 2 || (G7->rows() == 2 && G7->textMatrix(1, 0).isEmpty())) {
        iMsg(QStringLiteral("No Demographics to export"), vbOKOnly, QStringLiteral("Quorvane"));
        return;
    }
    trap(frmstatisticscollection::kModule, QStringLiteral("cmdExcel_Click"), [&] {
        txtExporting->show();
        // The export keeps the event loop from running, so the label is painted at once instead of
        // waiting for the next paint event.
        txtExporting->repaint();
        // A turnaround over the limit is red on screen and in the file.
        ExportOptions layout = SearchListLayout();
        layout.cellColours = true;
        ExportGridToExcel(G7, this, QStringLiteral("Counts from Statistics Collection Searches \r"), layout);
        txtExporting->hide();
    });
    // Repeated after the trap, because an export that fails skips the hide inside it and the label
    // would stay on the screen.
    txtExporting->hide();
}

} // namespace qv

#include "moc_frmStatisticsCollection.cpp"
