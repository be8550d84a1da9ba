/*
 * Shows one sample's results for six departments, with the patient's details, and walks through
 * the patient's other samples. The opener sets the sample and the patient first; the first
 * activation then finds the patient's samples, settles which cumulative buttons show and loads the
 * results. m_pos is the 1-based place in m_samples, m_shown a copy of the sample on display, and
 * sampleNumber() the number the loaders read by. Walking moves m_pos, refills the details and then
 * loads the departments again, in that order, because the loaders take dates, sex and sample
 * number from what the details step has set. Five departments go through showList into a grid,
 * while haematology fills named boxes. Printing, faxing, export, cumulatives and graphs work on
 * the sample shown.
 */
#include "history/screens/frmViewResults.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "history/ViewerDoors.h"
#include "frame/widgets/ControlUtils.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using namespace history;

namespace {

namespace frmviewresults {
const QString kModule = QStringLiteral("frmViewResults");
} // namespace frmviewresults

// Right clicks on a button.
class RightClick : public QObject {
public:
    // The button is the parent of this object, so the filter lives exactly as long as the button
    // it watches.
    RightClick(QWidget* target, std::function<void()> fn) : QObject(target), m_fn(std::move(fn))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Returning true swallows the right press, so the button itself does not react to it;
        // other events pass through.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            m_fn();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

// A department's list: the columns after the test's name (result, valid
// mark, units, flags) as wide as what they hold, the name taking the rest of
// the grid's width. A result is never pushed past the grid's edge by a long
// name: the name is cut instead, the result shown whole. Columns from
// `firstKept` on (the immunology comment, read whole in its tool tip) keep
// their width.
void fitListColumns(FlexGrid* g, int firstKept)
{
    // The grid keeps its column widths in twips while fonts and the viewport measure in pixels;
    // sums are made in pixels and converted when a width is set.
    constexpr int tpp = FlexGrid::TwipsPerPixel;
    constexpr int padding = 8; // the cell's margins and a pixel to spare
    int others = 0;
    for (int c = 1; c < g->cols(); ++c) {
        if (g->colHidden(c))
            continue;
        if (c >= firstKept) {
            // Adding half a pixel's worth of twips before the division rounds to the nearest pixel
            // instead of cutting down.
            others += (g->colWidth(c) + tpp / 2) / tpp;
            continue;
        }
        int widest = 0;
        for (int r = 0; r < g->rows(); ++r) {
            const QString t = g->cellText(r, c).trimmed();
            if (t.isEmpty())
                continue;
            // Measured in the weight the cell is drawn in, since bold text is wider and would be
            // cut if measured as plain.
            QFont f = g->font();
            f.setBold(g->cellFontBold(r, c));
            widest = qMax(widest, QFontMetrics(f).horizontalAdvance(t));
        }
        g->setColWidth(c, (widest + padding) * tpp);
        others += widest + padding;
    }
    QFont bold = g->font();
    bold.setBold(true);
    const int least = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Parameter")) + padding;
    // With a viewport of 300 pixels and 120 for the other columns the name gets 180. If the others
    // take 280, the name still keeps the width of its heading, and the columns together are then
    // wider than the viewport.
    const int nameWidth = qMax(least, g->viewport()->width() - others);
    g->setColWidth(0, nameWidth * tpp);
    // A test's full name cut to the column reads like its neighbours'
    // ("Immunoglobul" beside IgG, IgA and IgM): a name that does not fit
    // shows the test's short name instead; the tool tip gives the full one.
    for (int r = 1; r < g->rows(); ++r) {
        // Two entries, the full name and the short one, as showList stores them. Rows with other
        // data, such as the blank row, keep the text they have.
        const QStringList names = g->rowData(r).toStringList();
        if (names.size() != 2)
            continue;
        QFont f = g->font();
        f.setBold(g->cellFontBold(r, 0));
        const bool fits = QFontMetrics(f).horizontalAdvance(names[0].trimmed()) + padding <= nameWidth;
        // Writes the full name again whenever it fits, so a list that is widened gets its full
        // names back. Without a short name the full one stays, even if it is cut.
        g->setTextMatrix(r, 0, fits || names[1].trimmed().isEmpty() ? names[0] : names[1]);
    }
}

// The full name of a list's row (the name cell may show the short one).
QString fullNameOf(FlexGrid* g, int row)
{
    const QStringList names = g->rowData(row).toStringList();
    return names.size() == 2 ? names[0] : g->textMatrix(row, 0);
}

// The least width of a list: the name's heading and the other columns as
// fitted, the frame and a vertical scroll bar.
int leastListWidth(FlexGrid* g)
{
    constexpr int tpp = FlexGrid::TwipsPerPixel;
    QFont bold = g->font();
    bold.setBold(true);
    int w = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Parameter")) + 8;
    for (int c = 1; c < g->cols(); ++c)
        w += (g->colWidth(c) + tpp / 2) / tpp;
    // The scroll bar is always counted, so its appearance does not take room from the columns.
    return w + 2 * g->frameWidth() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
}

// Fits a list's columns again whenever its visible width changes (a scroll
// bar coming or going, the screen resized).
class ColumnsFollowWidth : public QObject {
public:
    // Owned by the grid it watches. The viewport is watched and not the grid, because a scroll bar
    // changes the viewport's width while the grid keeps its size.
    ColumnsFollowWidth(FlexGrid* g, int firstKept) : QObject(g), m_grid(g), m_firstKept(firstKept)
    {
        g->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            fitListColumns(m_grid, m_firstKept);
        // The resize is passed on, as the grid has to handle it too.
        return false;
    }

private:
    FlexGrid* m_grid;
    int m_firstKept;
};

void paint(QLineEdit* box, const QColor& back, const QColor& fore)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Text, fore);
    box->setPalette(pal);
}

void colourBox(QLineEdit* box, const QString& value, const QString& flag)
{
    box->setText(value);
    // An empty value is never coloured, even if a flag comes with it; a flag other than X, H or L
    // is shown in plain black on white as well.
    if (value.trimmed().isEmpty() || flag.isEmpty())
        paint(box, Qt::white, Qt::black);
    else if (flag == QLatin1String("X"))
        paint(box, Qt::black, Qt::white);
    else if (flag == QLatin1String("H"))
        paint(box, QColor(255, 0, 0), QColor(255, 255, 0));
    else if (flag == QLatin1String("L"))
        paint(box, QColor(0, 0, 255), QColor(255, 255, 0));
    else
        paint(box, Qt::white, Qt::black);
}

// Both lists are indexed by department number, like the button arrays and the grids in
// cmdExcel_Click, so a change of order has to be made in all of them.
const char* kDeptWords[] = {"Biochemistry", "Haematology", "Coagulation", "Endocrinology", "Blood Gas", "Immunology"};
const char* kCumCaptions[] = {"Biochemistry Cumulative", "Haematology Cumulative", "Coagulation Cumulative",
                              "Endocinology Cumulative", "Blood Gas Cumulative",  "Immunology Cumulative"};

} // namespace

frmViewResults::frmViewResults(QWidget* parent) : Screen(parent)
{
    setObjectName(frmviewresults::kModule);
    setWindowTitle(QStringLiteral("Quorvane"));

    // The names given here and by the box helper below are used at run time: LoadHaem finds its
    // boxes and labels by object name, so renaming one leaves it unfilled without an error.
    auto label = [this](const char* name, const QString& text = {}) {
        return named(new QLabel(text, this), QLatin1String(name));
    };
    lblSampleID = label("lblSampleID");
    lblChartTitle = label("lblChartTitle", QStringLiteral("Chart"));
    lblChart = label("lblChart");
    lblName = label("lblName");
    lblDoB = label("lblDoB");
    lblHosp = label("lblHosp");
    lblAge = label("lblAge");
    lblSex = label("lblSex");
    lblAddress = label("lblAddress");
    lblWard = label("lblWard");
    lblGP = label("lblGP");
    lblRunDate = label("lblRunDate");
    lblTimeTaken = label("lblTimeTaken", QStringLiteral("Not Specified"));
    lblSampleDate = label("lblSampleDate");
    lblSampleDate->hide();
    lblDemogComment = label("lblDemogComment");
    lblDemogComment->setWordWrap(true);
    lblFasting = label("lblFasting", QStringLiteral("FASTING"));
    lblFasting->hide();
    lblRecordInfo = label("lblRecordInfo", QStringLiteral("Record"));
    imgEarliest = named(new QPushButton(QStringLiteral("|<")), QStringLiteral("imgEarliest"));
    imgPrevious = named(new QPushButton(QStringLiteral("<")), QStringLiteral("imgPrevious"));
    imgNext = named(new QPushButton(QStringLiteral(">")), QStringLiteral("imgNext"));
    imgLatest = named(new QPushButton(QStringLiteral(">|")), QStringLiteral("imgLatest"));
    // In a dialog a button with auto-default can be pressed by Enter typed elsewhere; none of the
    // walk buttons may react to that.
    for (QPushButton* b : {imgEarliest, imgPrevious, imgNext, imgLatest})
        b->setAutoDefault(false);

    auto* demog = new QGridLayout;
    const std::pair<const char*, QLabel*> demogRows[] = {
        {"Sample", lblSampleID}, {"Name", lblName},   {nullptr, lblChart},       {"D.o.B.", lblDoB},
        {"Age", lblAge},         {"Sex", lblSex},     {"Address", lblAddress},   {"Ward", lblWard},
        {"Hospital", lblHosp},   {"GP", lblGP},       {"Run Date", lblRunDate},  {"Time Taken", lblTimeTaken}};
    int r = 0;
    for (const auto& [caption, value] : demogRows) {
        // Two pairs stand on each grid row. Entry 5, Sex, goes to row 2 with its caption in column
        // 2 and its value in column 3. The entry without a caption uses lblChartTitle, which
        // exists already. Twelve entries fill rows 0 to 5, so the walk buttons take row 6 and the
        // comment row 7.
        demog->addWidget(caption ? new QLabel(QLatin1String(caption), this) : lblChartTitle, r / 2, (r % 2) * 2);
        demog->addWidget(value, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    auto* walk = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(imgEarliest), static_cast<QWidget*>(imgPrevious),
                       static_cast<QWidget*>(lblRecordInfo), static_cast<QWidget*>(imgNext),
                       static_cast<QWidget*>(imgLatest), static_cast<QWidget*>(lblFasting)})
        walk->addWidget(w);
    demog->addLayout(walk, 6, 0, 1, 4);
    demog->addWidget(lblDemogComment, 7, 0, 1, 4);

    // Haematology.
    fraHaem = named(new QGroupBox(QStringLiteral("Haematology"), this), QStringLiteral("fraHaem"));
    auto* haem = new QGridLayout(fraHaem);
    haem->setHorizontalSpacing(4);
    auto box = [this](const char* name) {
        auto* b = named(new QLineEdit(this), QLatin1String(name));
        // A count as the analysers give it ("1234.5", "0.345") shows whole.
        WideEnoughFor(b, QStringLiteral("8888.8"));
        // The maximum may not fall below the minimum just set, so 70 pixels give way when the font
        // needs more.
        b->setMaximumWidth(qMax(70, b->minimumWidth()));
        return b;
    };
    // The names, the members and the captions further down are matched by position: an entry put
    // into one list needs its partner at the same place in the other.
    const std::pair<const char*, QLineEdit**> boxes[] = {
        {"tWBC", &tWBC},     {"tRBC", &tRBC},       {"tHgb", &tHgb},       {"tHct", &tHct},       {"tMCV", &tMCV},
        {"tMCH", &tMCH},     {"tMCHC", &tMCHC},     {"tRDWCV", &tRDWCV},   {"tRDWSD", &tRDWSD},   {"tPlt", &tPlt},
        {"tMPV", &tMPV},     {"tPdw", &tPdw},       {"tPLCR", &tPLCR},     {"tHDW", &tHDW},       {"tHypo", &tHypo},
        {"tLI", &tLI},       {"tMpXi", &tMpXi},     {"tNrbc", &tNrbc},     {"tMalaria", &tMalaria},
        {"tSickledex", &tSickledex}};
    const char* captions[] = {"WBC", "RBC",    "Hgb", "Hct",  "MCV",  "MCH",     "MCHC",         "RDW CV", "RDW SD",
                              "Plt", "MPV",    "PDW", "PLCR", "HDW",  "% Hypo",  "LI",           "MPXI",   "nRBC",
                              "Malaria", "Sickle Screen"};
    int i = 0;
    for (const auto& [name, ptr] : boxes) {
        *ptr = box(name);
        // Ten boxes to a column. Entry 12, PLCR, goes to row 2, with its caption in column 2 and
        // its box in column 3.
        haem->addWidget(new QLabel(QLatin1String(captions[i]), this), i % 10, (i / 10) * 2);
        haem->addWidget(*ptr, i % 10, (i / 10) * 2 + 1);
        ++i;
    }
    // The absolute count and the percentage of each cell type stand side by side, in columns 5 and
    // 6; the object names come from diffNames by the same index.
    const std::tuple<const char*, QLineEdit**, QLineEdit**> diffs[] = {
        {"Neut", &tNeutA, &tNeutP}, {"Lymph", &tLymA, &tLymP}, {"Mono", &tMonoA, &tMonoP},
        {"Eos", &tEosA, &tEosP},    {"Bas", &tBasA, &tBasP},   {"Luc", &tLucA, &tLucP}};
    const char* diffNames[][2] = {{"tNeutA", "tNeutP"}, {"tLymA", "tLymP"}, {"tMonoA", "tMonoP"},
                                  {"tEosA", "tEosP"},   {"tBasA", "tBasP"}, {"tLucA", "tLucP"}};
    i = 0;
    for (const auto& [caption, a, p] : diffs) {
        *a = box(diffNames[i][0]);
        *p = box(diffNames[i][1]);
        haem->addWidget(new QLabel(QLatin1String(caption), this), i, 4);
        haem->addWidget(*a, i, 5);
        haem->addWidget(*p, i, 6);
        ++i;
    }
    lesr = label("lesr");
    lretics = label("lretics");
    lRetP = label("lRetP");
    lmonospot = label("lmonospot");
    lASOT = label("lASOT");
    lRa = label("lRa");
    const std::pair<const char*, QLabel*> others[] = {{"ESR", lesr},           {"Retics", lretics}, {"Retics %", lRetP},
                                                      {"Monospot", lmonospot}, {"ASOT", lASOT},     {"RA", lRa}};
    // Rows 0 to 5 of these columns are taken by the six cell types, so these captions start at row
    // 6.
    i = 6;
    for (const auto& [caption, l] : others) {
        // A value that is blank still shows its box beside the caption.
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(70);
        haem->addWidget(new QLabel(QLatin1String(caption), this), i, 4);
        haem->addWidget(l, i, 5, 1, 2);
        ++i;
    }
    lMan = label("lMan", QStringLiteral("Manual Differential"));
    lMan->hide();
    gDiff = named(new FlexGrid(this), QStringLiteral("gDiff"));
    gDiff->setCols(3);
    gDiff->setRows(1);
    gDiff->setFixedCols(0);
    gDiff->setFormatString(QStringLiteral("<Cell|>%|>Count"));
    // The manual differential's counts show whole beside its scroll bar.
    gDiff->setMinimumWidth(
        (gDiff->colWidth(0) + gDiff->colWidth(1) + gDiff->colWidth(2)) / FlexGrid::TwipsPerPixel + 2 * gDiff->frameWidth() +
        gDiff->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, gDiff));
    lblHaemValid = label("lblHaemValid");
    imgHaemGraphs = named(new QPushButton(QStringLiteral("Graphs"), this), QStringLiteral("imgHaemGraphs"));
    imgHaemGraphs->setAutoDefault(false);
    imgHaemGraphs->hide();
    haem->addWidget(lMan, 0, 7);
    haem->addWidget(gDiff, 1, 7, 8, 1);
    haem->addWidget(lblHaemValid, 9, 7);
    haem->addWidget(imgHaemGraphs, 9, 6);

    auto grid = [this](const char* name, const QString& format, int cols) {
        auto* g = named(new FlexGrid(this), QLatin1String(name));
        g->setCols(cols);
        // A heading and one blank row, the state of a list without results.
        g->setRows(2);
        g->setFormatString(format);
        return g;
    };
    const QString threeCols = QStringLiteral("<Parameter                         |<Result       |V");
    gBio = grid("gBio", threeCols, 3);
    QFont bold = gBio->font();
    bold.setBold(true);
    gBio->setFont(bold);
    gImm = grid("gImm", QStringLiteral("<Parameter                         |<Result       |V |Comm"), 4);
    gEnd = grid("gEnd", threeCols, 3);
    gBga = grid("gBga", threeCols + QStringLiteral("|P"), 4);
    gBga->setColWidth(3, 0);
    gCoag = grid("gCoag", QStringLiteral("<Parameter  |<Result      |<Units|^   |^      "), 5);
    gCoag->setFixedCols(0);
    // No column is kept at a fixed width in these four grids, hence the column count as the first
    // one kept.
    for (FlexGrid* g : {gBio, gEnd, gBga, gCoag})
        new ColumnsFollowWidth(g, g->cols());
    // Column 3 holds the immunology comment and keeps the width it is given.
    new ColumnsFollowWidth(gImm, 3);
    // Remembered now, because showList sets the column to zero when no row has a comment and needs
    // the first width to bring it back.
    m_immCommentWidth = gImm->colWidth(3);
    lblBioComment = label("lblBioComment");
    lblHaemComment = label("lblHaemComment");
    lblCoagComment = label("lblCoagComment");
    lblImmComment = label("lblImmComment");
    lblEndComment = label("lblEndComment");
    lblBgaComment = label("lblBgaComment");
    for (QLabel* l : {lblBioComment, lblHaemComment, lblCoagComment, lblImmComment, lblEndComment, lblBgaComment})
        l->setWordWrap(true);

    for (int d = 0; d < ViewerDeptCount; ++d) {
        cmdPrint[size_t(d)] = named(new QPushButton(QStringLiteral("&Print"), this), QStringLiteral("cmdPrint_%1").arg(d));
        cmdFax[size_t(d)] = named(new QPushButton(QStringLiteral("&Fax"), this), QStringLiteral("cmdFax_%1").arg(d));
        cmdCum[size_t(d)] =
            named(new QPushButton(QLatin1String(kCumCaptions[d]), this), QStringLiteral("cmdCum_%1").arg(d));
        // Haematology has no grid to export and gets no such button, so this array is tested for
        // null wherever it is used.
        if (d != VdHaem)
            cmdExcel[size_t(d)] = named(new QPushButton(QStringLiteral("Export"), this), QStringLiteral("cmdExcel_%1").arg(d));
        for (QPushButton* b : {cmdPrint[size_t(d)], cmdFax[size_t(d)], cmdCum[size_t(d)], cmdExcel[size_t(d)]})
            if (b) {
                b->setAutoDefault(false);
                // Print, Fax and Export start disabled until a load finds something to send. The
                // cumulative button starts enabled, and its state is then left to enableForOpener.
                b->setEnabled(b == cmdCum[size_t(d)]);
            }
        enableForOpener(cmdCum[size_t(d)], ViewerDoors::cumulative[size_t(d)]);
    }
    PBar = named(new QProgressBar(this), QStringLiteral("PBar"));
    PBar->setTextVisible(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    setCancelButton(cmdCancel);
    lblExcelInfo = label("lblExcelInfo", QStringLiteral("Exporting..."));
    lblExcelInfo->hide();

    // Layout: demographics and haematology on the left, the lists on the right.
    auto department = [this](int d, QWidget* body, QLabel* comment) {
        // Haematology's own frame carries its caption: no second frame round it.
        QWidget* frame = d == VdHaem ? new QWidget(this) : new QGroupBox(QLatin1String(kDeptWords[d]), this);
        auto* v = new QVBoxLayout(frame);
        if (d == VdHaem)
            v->setContentsMargins(0, 0, 0, 0);
        if (body)
            v->addWidget(body, 1);
        v->addWidget(comment);
        // Print and Fax on one row, Export and the long cumulative button each
        // under them: three departments abreast then fit the display's width.
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {cmdPrint[size_t(d)], cmdFax[size_t(d)]})
            buttons->addWidget(b);
        v->addLayout(buttons);
        if (cmdExcel[size_t(d)])
            v->addWidget(cmdExcel[size_t(d)]);
        v->addWidget(cmdCum[size_t(d)]);
        // The caller places the returned frame. It already holds the department's body, comment
        // and buttons, so those must exist before this is called.
        return frame;
    };
    auto* left = new QVBoxLayout;
    left->addLayout(demog);
    auto* haemOuter = new QVBoxLayout;
    haemOuter->addWidget(fraHaem);
    left->addWidget(department(VdHaem, fraHaem, lblHaemComment));
    auto* lists = new QGridLayout;
    lists->addWidget(department(VdBio, gBio, lblBioComment), 0, 0, 2, 1);
    lists->addWidget(department(VdCoag, gCoag, lblCoagComment), 0, 1);
    lists->addWidget(department(VdImm, gImm, lblImmComment), 1, 1);
    lists->addWidget(department(VdEnd, gEnd, lblEndComment), 0, 2);
    lists->addWidget(department(VdBga, gBga, lblBgaComment), 1, 2);
    delete haemOuter;
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(lists, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PBar, 1);
    bottom->addWidget(lblExcelInfo);
    bottom->addWidget(cmdCancel);
    // The departments scroll within a small display; Exit stays in view.
    auto* panels = named(new QWidget, QStringLiteral("fraPanels"));
    panels->setLayout(top);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ScrollingPage(panels), 1);
    main->addLayout(bottom);
    resize(1260, 740);

    connect(imgEarliest, &QPushButton::clicked, this, [this] { imgEarliest_Click(); });
    connect(imgPrevious, &QPushButton::clicked, this, [this] { imgPrevious_Click(); });
    connect(imgNext, &QPushButton::clicked, this, [this] { imgNext_Click(); });
    connect(imgLatest, &QPushButton::clicked, this, [this] { imgLatest_Click(); });
    connect(imgHaemGraphs, &QPushButton::clicked, this, [this] { imgHaemGraphs_Click(); });
    enableForOpener(imgHaemGraphs, ViewerDoors::haemGraphs);
    for (int d = 0; d < ViewerDeptCount; ++d) {
        connect(cmdPrint[size_t(d)], &QPushButton::clicked, this, [this, d] { cmdPrint_Click(d); });
        // Not kept in a variable, as the button owns it. A left click prints, a right click
        // chooses the printer.
        new RightClick(cmdPrint[size_t(d)], [this, d] { cmdPrint_RightClick(d); });
        connect(cmdFax[size_t(d)], &QPushButton::clicked, this, [this, d] { cmdFax_Click(d); });
        connect(cmdCum[size_t(d)], &QPushButton::clicked, this, [this, d] { cmdCum_Click(d); });
        if (cmdExcel[size_t(d)])
            connect(cmdExcel[size_t(d)], &QPushButton::clicked, this, [this, d] { cmdExcel_Click(d); });
    }
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(gImm, &FlexGrid::mouseMoved, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers) {
        const int row = gImm->mouseRow();
        const int col = gImm->mouseCol();
        QString tip = QStringLiteral("Immunology Results");
        // Result and comment may be cut by their columns, so their whole text is shown as the tip.
        // Over the name column the full name appears, even where the cell holds the short one.
        if (row > 0 && (col == 1 || col == 3) && !gImm->textMatrix(row, col).trimmed().isEmpty())
            tip = gImm->textMatrix(row, col);
        else if (row > 0 && row < gImm->rows() && col == 0 && !fullNameOf(gImm, row).trimmed().isEmpty())
            tip = fullNameOf(gImm, row);
        gImm->setToolTip(tip);
    });

    // Load.
    enableInactivityClose(PBar);
}

// The load runs once per opening, while the inactivity count restarts at each activation.
// setSample and setPatient have to be called before the show, since site, sample search and
// results all start from them.
void frmViewResults::Form_Activate()
{
    resetInactivity();
    if (m_activated)
        return;
    m_activated = true;
    trap(frmviewresults::kModule, QStringLiteral("Form_Activate"), [&] {
        // First, because the sample search and the loaders all read from this site.
        m_site = ViewerSiteFor(m_hospital);
        LoadInitialDemographics();
        // Needs m_samples, which the call above fills.
        CheckCumulative();
        LoadAllResults();
    });
}

void frmViewResults::Form_Unload()
{
    // Lets the same object load afresh when it is shown again.
    m_activated = false;
}

// Sets the number the loaders use, trimmed, and the label, which shows the text as given. Nothing
// is loaded here.
void frmViewResults::setSample(const QString& number)
{
    m_sample = number.trimmed();
    lblSampleID->setText(number);
}

qint64 frmViewResults::sampleNumber() const
{
    // A result of 0 is taken as no sample by LoadAllResults and LoadHaem.
    return qint64(Val(m_sample));
}

void frmViewResults::setPatient(const QString& chart, const QString& name, const QString& dob,
                                const QString& hospital)
{
    m_patient = {chart, name, dob};
    m_hospital = hospital;
    // Starts from an empty sample that knows the patient's name, birth date and hospital. If the
    // sample is not found among the patient's, this is what faxing, export and the cumulatives
    // still work with.
    m_shown = ViewerSample{};
    m_shown.name = name;
    m_shown.dob = dob;
    m_shown.hospital = hospital;
    lblChart->setText(chart);
    lblName->setText(name);
    lblDoB->setText(dob);
    lblHosp->setText(hospital);
}

ViewerPatient frmViewResults::patient() const
{
    return m_patient;
}

// Gives the list entry on display, or null when the position is out of range or its number is not
// the current one. The pointer leads into m_samples and does not outlive a new search, so it
// should not be kept.
const ViewerSample* frmViewResults::shownSample() const
{
    if (m_pos >= 1 && m_pos <= m_samples.size() && m_samples[m_pos - 1].SampleID == sampleNumber())
        return &m_samples[m_pos - 1];
    return nullptr;
}

QDate frmViewResults::shownSampleDate() const
{
    if (m_pos >= 1 && m_pos <= m_samples.size())
        return m_samples[m_pos - 1].sampleDate;
    return {};
}

// Finds the opened sample among the patient's samples and shows its details. If it is missing,
// m_pos stays 0, the walk buttons are hidden and the details from setPatient remain; the results
// are loaded by number all the same.
void frmViewResults::LoadInitialDemographics()
{
    trap(frmviewresults::kModule, QStringLiteral("LoadInitialDemographics"), [&] {
        m_samples = PatientSamples(m_site, patient());
        m_pos = 0;
        const qint64 wanted = sampleNumber();
        // Searched from the end, so if a number occurs twice the later entry is taken.
        for (int i = m_samples.size(); i >= 1; --i)
            if (m_samples[i - 1].SampleID == wanted) {
                m_pos = i;
                break;
            }
        if (m_pos == 0) {
            // The patient's samples were not found: nothing to walk to.
            for (QPushButton* b : {imgEarliest, imgPrevious, imgNext, imgLatest})
                b->hide();
            return;
        }
        FillDemographics();
        const ViewerSample& s = m_samples[m_pos - 1];
        if (s.timeTaken == QLatin1String("Not Specified") && s.sampleDate.isValid())
            lblSampleDate->setText(Format(s.sampleDate, QStringLiteral("dd/mm/yyyy")));
        setWalkImages();
    });
}

void frmViewResults::FillDemographics()
{
    if (m_pos < 1 || m_pos > m_samples.size())
        return;
    // A copy, so the details stay valid independently of the list.
    m_shown = m_samples[m_pos - 1];
    const ViewerSample& s = m_shown;
    // Makes sampleNumber() agree with the position, which shownSample() checks and the loaders
    // depend on.
    setSample(QString::number(s.SampleID));
    lblName->setText(s.name);
    lblDoB->setText(s.dob);
    lblAge->setText(s.age);
    lblRunDate->setText(s.runDate);
    lblTimeTaken->setText(s.timeTaken);
    lblWard->setText(s.ward);
    lblGP->setText(s.gp);
    lblHosp->setText(s.hospital);
    lblSex->setText(s.sex);
    lblAddress->setText(s.address);
    lblFasting->setVisible(s.fasting);
    lblRecordInfo->setText(RecordText(m_pos, total()));
}

// At position 1 of 3 just the two forward buttons show, at 2 all four, at 3 the two backward ones;
// a single sample shows none.
void frmViewResults::setWalkImages()
{
    const bool several = total() > 1;
    imgEarliest->setVisible(several && m_pos >= 2);
    imgPrevious->setVisible(several && m_pos >= 2);
    imgNext->setVisible(several && m_pos < total());
    imgLatest->setVisible(several && m_pos < total());
}

// All four walk buttons come here. A position outside 1 to total() changes nothing, so the callers
// may pass m_pos - 1 or m_pos + 1 unchecked.
void frmViewResults::walkTo(int position)
{
    trap(frmviewresults::kModule, QStringLiteral("walkTo"), [&] {
        if (position < 1 || position > total())
            return;
        m_pos = position;
        // Before the results, because the loaders use the new sample's number, run date, sex and
        // birth date.
        FillDemographics();
        LoadAllResults();
        setWalkImages();
        resetInactivity();
    });
}

void frmViewResults::imgEarliest_Click() { walkTo(1); }
void frmViewResults::imgPrevious_Click() { walkTo(m_pos - 1); }
void frmViewResults::imgNext_Click() { walkTo(m_pos + 1); }
void frmViewResults::imgLatest_Click() { walkTo(total()); }

void frmViewResults::CheckCumulative()
{
    trap(frmviewresults::kModule, QStringLiteral("CheckCumulative"), [&] {
        // A department for which the answer holds no value keeps its button as it is; otherwise
        // the value says whether it shows. This looks at all the patient's samples, so it is not
        // repeated on walking.
        const auto offered = CumulativeOffered(m_samples);
        for (int d = 0; d < ViewerDeptCount; ++d)
            if (offered[size_t(d)])
                cmdCum[size_t(d)]->setVisible(*offered[size_t(d)]);
    });
}

// Empties the lists, then loads the departments that are switched on. Each loader traps its own
// errors, so one that fails does not keep the others from being loaded.
void frmViewResults::LoadAllResults()
{
    const qint64 id = sampleNumber();
    // Puts the number in its plain form: text that reads as 123 but was given with blanks around
    // it shows as 123.
    setSample(QString::number(id));
    // The lists of the sample shown before go first: a list that cannot be
    // read for this sample must not show that one's results under its number.
    const DeptList none;
    showList(gBio, VdBio, none, false);
    showList(gCoag, VdCoag, none, true);
    showList(gImm, VdImm, none, false);
    showList(gEnd, VdEnd, none, false);
    showList(gBga, VdBga, none, true);
    // Without a sample number nothing is read, and the lists stay empty.
    if (id == 0)
        return;
    if (DEPTBIO())
        LoadBiochemistry();
    if (DEPTCOAG())
        LoadCoag();
    if (DEPTHAEM())
        LoadHaem();
    if (DEPTIMM())
        LoadImmunology();
    if (DEPTBGA())
        LoadBloodGas();
    LoadComments();
    if (DEPTEND())
        LoadEndocrinology();
}

// Replaces a grid's rows with those of the list, sets the widths and enables the department's
// buttons when list.any says so. Row r of the grid then belongs to list.rows[r - 1], which the
// colouring in the loaders relies on.
void frmViewResults::showList(FlexGrid* g, int index, const DeptList& list, bool)
{
    ClearFGrid(g);
    for (const ListRow& row : list.rows)
        g->addItem(row.cells);
    // The new rows were added below the blank one, which goes once there is something else to
    // show. Two results make 4 rows and leave 3; no results leave the heading and the blank row.
    if (g->rows() > 2)
        g->removeItem(1);
    for (int r = 1; r < g->rows(); ++r) {
        // Null for the blank row of an empty list, which has no entry behind it.
        const ListRow* row = r - 1 < list.rows.size() ? &list.rows[r - 1] : nullptr;
        // The full and the short name go along for fitListColumns and fullNameOf. A row without a
        // short name gets no data, and its cell text serves as the full name.
        g->setRowData(r, row && !row->shortName.trimmed().isEmpty()
                             ? QVariant(QStringList{row->cells.value(0), row->shortName})
                             : QVariant());
    }
    // An immunology comment column without a comment gives its room to the names.
    if (g == gImm) {
        const bool comments = std::any_of(list.rows.cbegin(), list.rows.cend(),
                                          [](const ListRow& r) { return !r.cells.value(3).trimmed().isEmpty(); });
        g->setColWidth(3, comments ? m_immCommentWidth : 0);
    }
    // After the row data and the comment width are set, since both enter into the fit. The least
    // width below is then taken from the fitted columns.
    fitListColumns(g, g == gImm ? 3 : g->cols());
    g->setMinimumWidth(leastListWidth(g));
    g->setVisible(true);
    cmdPrint[size_t(index)]->setEnabled(list.any);
    cmdFax[size_t(index)]->setEnabled(list.any);
    if (cmdExcel[size_t(index)])
        cmdExcel[size_t(index)]->setEnabled(list.any);
}

namespace {

// Biochemistry, immunology and endocrinology: the result cell by its row's flag.
void colourResultCells(FlexGrid* g, const DeptList& list)
{
    // Entry i stands in row i + 1, below the heading, so this has to run after showList has put
    // the rows there. Low gives yellow on blue, High yellow on red; another flag leaves the cell
    // alone.
    for (int i = 0; i < list.rows.size(); ++i) {
        const QString& flag = list.rows[i].flag;
        if (flag == QLatin1String("Low")) {
            g->setCellBackColor(i + 1, 1, QColor(0, 0, 255));
            g->setCellForeColor(i + 1, 1, QColor(255, 255, 0));
        } else if (flag == QLatin1String("High")) {
            g->setCellBackColor(i + 1, 1, QColor(255, 0, 0));
            g->setCellForeColor(i + 1, 1, QColor(255, 255, 0));
        }
    }
}

} // namespace

void frmViewResults::LoadBiochemistry()
{
    trap(frmviewresults::kModule, QStringLiteral("LoadBiochemistry"), [&] {
        // The user's group decides whether results not yet validated are left out, and members of
        // Secretarys are passed on as a separate case. shownSample() may be null when the sample
        // was not found among the patient's.
        const DeptList list = BioList(m_site, sampleNumber(), ValidatedOnly(UserMemberOf),
                                      UserMemberOf == QLatin1String("Secretarys"), m_shown.runDate, shownSample());
        showList(gBio, VdBio, list, false);
        colourResultCells(gBio, list);
    });
}

void frmViewResults::LoadImmunology()
{
    trap(frmviewresults::kModule, QStringLiteral("LoadImmunology"), [&] {
        // Read with the same group rules as biochemistry.
        const DeptList list = ImmList(m_site, sampleNumber(), ValidatedOnly(UserMemberOf),
                                      UserMemberOf == QLatin1String("Secretarys"), m_shown.runDate, shownSample());
        showList(gImm, VdImm, list, false);
        colourResultCells(gImm, list);
    });
}

void frmViewResults::LoadEndocrinology()
{
    trap(frmviewresults::kModule, QStringLiteral("LoadEndocrinology"), [&] {
        // Takes the validated-only rule but, unlike biochemistry and immunology, no separate case
        // for Secretarys.
        const DeptList list = EndList(m_site, sampleNumber(), ValidatedOnly(UserMemberOf), m_shown.runDate,
                                      shownSample());
        showList(gEnd, VdEnd, list, false);
        colourResultCells(gEnd, list);
    });
}

void frmViewResults::LoadBloodGas()
{
    trap(frmviewresults::kModule, QStringLiteral("LoadBloodGas"), [&] {
        if (m_sample.isEmpty())
            return;
        const DeptList list = BgaList(m_site, sampleNumber(), shownSample());
        showList(gBga, VdBga, list, true);
        // showList has just enabled these when there are results. Blood gas is neither printed nor
        // faxed from here, so they are switched off again after it; Export keeps its state.
        cmdPrint[VdBga]->setEnabled(false);
        cmdFax[VdBga]->setEnabled(false);
        for (int i = 0; i < list.rows.size(); ++i) {
            const QString& flag = list.rows[i].flag;
            QString back, fore;
            if (flag == QLatin1String("H")) {
                back = HIGHBACK();
                fore = HIGHFORE();
            } else if (flag == QLatin1String("L")) {
                back = LOWBACK();
                fore = LOWFORE();
            } else if (flag == QLatin1String("X")) {
                back = PLASBACK();
                fore = PLASFORE();
            } else {
                // An unflagged row keeps the grid's own colours.
                continue;
            }
            // The colours come as stored text from the options, unlike the fixed ones of the other
            // lists, and the whole row is painted.
            gBga->setRowBackColor(i + 1, StoredColour::fromText(back).toQColor());
            gBga->setRowForeColor(i + 1, StoredColour::fromText(fore).toQColor());
        }
        // Replaces the run date that the details step wrote with the last of the gas run times;
        // without gas results the sample's own stays.
        if (!list.runTimes.isEmpty())
            lblRunDate->setText(list.runTimes.last());
    });
}

void frmViewResults::LoadCoag()
{
    trap(frmviewresults::kModule, QStringLiteral("LoadCoag"), [&] {
        // Sex and birth date go along here, which is one reason the details have to be filled
        // before this runs.
        const DeptList list = CoagList(m_site, sampleNumber(), ValidatedOnly(UserMemberOf), m_shown.dob,
                                       m_shown.runDate, m_shown.sex, shownSample());
        showList(gCoag, VdCoag, list, true);
        for (int i = 0; i < list.rows.size(); ++i) {
            const QString& flag = list.rows[i].flag;
            // Unlike the blood gas rows, unflagged rows are painted too, in black on white.
            QColor back = Qt::white, fore = Qt::black;
            if (flag == QLatin1String("L")) {
                back = QColor(0, 0, 255);
                fore = QColor(255, 255, 0);
            } else if (flag == QLatin1String("H")) {
                back = QColor(255, 0, 0);
                fore = QColor(255, 255, 0);
            }
            gCoag->setRowBackColor(i + 1, back);
            gCoag->setRowForeColor(i + 1, fore);
        }
    });
}

QLineEdit* frmViewResults::haemBox(const QString& name) const
{
    // Null for a name no box carries; the caller skips such an entry.
    return findChild<QLineEdit*>(name);
}

void frmViewResults::LockHaem(bool locked)
{
    // Every box of the viewer, the indices and hypochromia too: a figure typed
    // over would read as the patient's result.
    for (QLineEdit* b : {tHgb, tRBC, tWBC, tHct, tMCV, tMCH, tMCHC, tRDWCV, tRDWSD, tNrbc, tHDW, tHypo, tNeutA,
                         tNeutP, tLymA, tLymP, tMonoA, tMonoP, tEosA, tEosP, tBasA, tBasP, tLucA, tLucP, tPlt, tMPV,
                         tPdw, tMpXi, tLI, tPLCR, tMalaria, tSickledex})
        b->setReadOnly(locked);
}

void frmViewResults::ClearHaem()
{
    for (QLineEdit* b : {tRBC, tHgb, tMCV, tHct, tRDWCV, tRDWSD, tMCH, tMCHC, tHDW, tPlt, tMPV, tPLCR, tPdw, tWBC,
                         tLymA, tLymP, tMonoA, tMonoP, tNeutA, tNeutP, tEosA, tEosP, tBasA, tBasP, tLucA, tLucP, tLI,
                         tMpXi})
        colourBox(b, QString(), QString());
    for (QLineEdit* b : {tHypo, tMalaria, tSickledex, tNrbc})
        b->clear();
    for (QLabel* l : {lesr, lretics, lRetP, lmonospot, lASOT, lRa})
        l->clear();
    // Leaves the heading alone, so the manual rows are appended straight below it.
    gDiff->setRows(1);
}

// Fills the haematology boxes by name from the panel read for the sample. Everything is cleared
// and both send buttons are disabled before the read, so a sample without haematology, or a read
// that fails, shows empty boxes.
void frmViewResults::LoadHaem()
{
    // The boxes are locked again whatever happens.
    struct Relock {
        frmViewResults* f;
        // Declared outside the trap, so it runs on each way out, including the early returns and
        // an error.
        ~Relock() { f->LockHaem(true); }
    } relock{this};
    trap(frmviewresults::kModule, QStringLiteral("LoadHaem"), [&] {
        const qint64 id = sampleNumber();
        if (id == 0)
            return;
        LockHaem(false);
        ClearHaem();
        imgHaemGraphs->hide();
        cmdPrint[VdHaem]->setEnabled(false);
        cmdFax[VdHaem]->setEnabled(false);
        // What belongs to one sample never stays from the last one.
        lblHaemValid->clear();
        lMan->hide();
        const HaemPanel p = LoadViewerHaem(m_site, id, ValidatedOnly(UserMemberOf), m_shown.sex, m_shown.dob,
                                           shownSampleDate(), shownSample());
        // Leaves the cleared boxes and the disabled Print and Fax as they are.
        if (!p.found)
            return;
        cmdPrint[VdHaem]->setEnabled(true);
        cmdFax[VdHaem]->setEnabled(true);
        imgHaemGraphs->setVisible(p.graphs);
        // These entries carry a flag and colour their box; those in p.texts further down are plain
        // text.
        for (auto it = p.boxes.begin(); it != p.boxes.end(); ++it)
            if (QLineEdit* b = haemBox(it.key()))
                colourBox(b, it->value, it->flag);
        for (auto it = p.texts.begin(); it != p.texts.end(); ++it) {
            // A name may belong to a box or to a label, such as the ESR, so the box is tried first
            // and then the label. A name found in neither is passed over.
            if (QLineEdit* b = findChild<QLineEdit*>(it.key()))
                b->setText(*it);
            else if (QLabel* l = findChild<QLabel*>(it.key()))
                l->setText(*it);
        }
        for (const QStringList& row : p.manualRows)
            gDiff->addItem(row);
        lMan->setVisible(p.manual);
        lblHaemValid->setText(p.valid ? QStringLiteral("VALID") : QStringLiteral("NOT VALID"));
    });
}

// Clears all seven comment labels before reading, so a comment missing for this sample leaves its
// label empty instead of showing the last sample's.
void frmViewResults::LoadComments()
{
    trap(frmviewresults::kModule, QStringLiteral("LoadComments"), [&] {
        for (QLabel* l :
             {lblDemogComment, lblBioComment, lblHaemComment, lblCoagComment, lblImmComment, lblEndComment, lblBgaComment})
            l->clear();
        if (m_sample.isEmpty())
            return;
        const auto obs = Observations::Load(double(sampleNumber()),
                                            {QStringLiteral("Biochemistry"), QStringLiteral("Demographic"),
                                             QStringLiteral("Haematology"), QStringLiteral("Coagulation"),
                                             QStringLiteral("Immunology"), QStringLiteral("Endocrinology"),
                                             QStringLiteral("BloodGas")},
                                            m_site);
        // Nothing was loaded, and the labels stay empty.
        if (!obs)
            return;
        const std::pair<const char*, QLabel*> boxes[] = {
            {"Biochemistry", lblBioComment}, {"Demographic", lblDemogComment}, {"Haematology", lblHaemComment},
            {"Coagulation", lblCoagComment}, {"Immunology", lblImmComment},   {"Endocrinology", lblEndComment},
            {"BloodGas", lblBgaComment}};
        // Matched without regard to case. If a discipline comes twice, the later comment replaces
        // the earlier one.
        for (const Observation& ob : *obs)
            for (const auto& [word, label] : boxes)
                if (ob.Discipline.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                    label->setText(ob.Comment);
    });
}

void frmViewResults::cmdPrint_Click(int index)
{
    // trap gives false when the work inside broke off. The button is disabled after the queueing,
    // so a failed attempt leaves it enabled for another try, while a report that was queued cannot
    // be sent again by a second click.
    const bool queued = trap(frmviewresults::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        resetInactivity();
        QueueViewerPrint(index, sampleNumber(), m_site, PrintToPrinterValue);
        cmdPrint[size_t(index)]->setEnabled(false);
    });
    // Nothing was queued nor marked: the user must not think it printing.
    if (!queued)
        iMsg(QStringLiteral("The report could not be sent for printing."), vbExclamation + vbOKOnly);
}

// Lets the user choose the printer that later prints are sent to; nothing is printed here. The
// choice is kept in PrintToPrinterValue, which cmdPrint_Click passes on for whichever department
// is printed.
void frmViewResults::cmdPrint_RightClick(int)
{
    trap(frmviewresults::kModule, QStringLiteral("cmdPrint_MouseDown"), [&] {
        auto& chooser = Screen::instance<frmForcePrinter>();
        chooser.f = this;
        chooser.showModal();
        // The chooser may have been unloaded when it closed. Its pointer to this screen is taken
        // back if it is still there, so it does not keep one to a screen that may go away.
        if (Screen::isLoaded<frmForcePrinter>())
            chooser.f = nullptr;
        // An empty value stands for automatic selection.
        if (PrintToPrinterValue == QLatin1String("Automatic Selection"))
            PrintToPrinterValue.clear();
    });
}

void frmViewResults::cmdFax_Click(int index)
{
    // Two flags tell a cancelled fax from a failed one. Without a number both stay false and just
    // the cancel message appears; if the queueing breaks off, asked is true and faxed false, and
    // the failure is told.
    bool asked = false, faxed = false;
    trap(frmviewresults::kModule, QStringLiteral("cmdFax_Click"), [&] {
        resetInactivity();
        const QString offered = ViewerFaxNumber(m_shown.gp, m_shown.ward, m_shown.hospital);
        // The number found for the GP, ward or hospital is offered and may be changed; an empty
        // answer cancels.
        const QString number = iBOX(QStringLiteral("Faxnumber "), QStringLiteral("Quorvane"), offered).trimmed();
        if (number.isEmpty()) {
            iMsg(QStringLiteral("Fax Cancelled!"), vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        asked = true;
        QueueViewerFax(index, sampleNumber(), m_site, number);
        cmdPrint[size_t(index)]->setEnabled(false);
        faxed = true;
    });
    if (asked && !faxed)
        iMsg(QStringLiteral("The report could not be sent for faxing."), vbExclamation + vbOKOnly);
}

void frmViewResults::cmdCum_Click(int index)
{
    trap(frmviewresults::kModule, QStringLiteral("cmdCum_Click"), [&] {
        resetInactivity();
        // The chart is the one the screen was opened with, while name, birth date and sex are
        // those of the sample shown.
        callOpener(ViewerDoors::cumulative[size_t(index)],
                   CumulativePatient{m_patient.chart, m_shown.dob, m_shown.name, m_shown.sex}, m_site);
    });
}

void frmViewResults::cmdExcel_Click(int index)
{
    trap(frmviewresults::kModule, QStringLiteral("cmdExcel_Click"), [&] {
        // In department order, with a gap for haematology, which has no list.
        FlexGrid* grids[] = {gBio, nullptr, gCoag, gEnd, gBga, gImm};
        FlexGrid* g = grids[index];
        if (!g)
            return;
        const QString title = QLatin1String(kDeptWords[index]) + QStringLiteral(" History\rPatient Name: ") +
                              m_shown.name + QStringLiteral("\r\r");
        lblExcelInfo->show();
        // The spreadsheet holds every test's full name, whatever the list shows.
        for (int r = 1; r < g->rows(); ++r)
            g->setTextMatrix(r, 0, fullNameOf(g, r));
        // A high or low result keeps its colours in the file.
        ExportGridToExcel(g, this, title, ExportOptions{.cellColours = true});
        // Needs the same first kept column as in showList, or the immunology comment would lose
        // its width.
        fitListColumns(g, g == gImm ? 3 : g->cols());
        lblExcelInfo->hide();
    });
}

void frmViewResults::imgHaemGraphs_Click()
{
    trap(frmviewresults::kModule, QStringLiteral("imgHaemGraphs_Click"), [&] {
        // Passes the sample number as text, as setSample holds it, with the site it was read from.
        callOpener(ViewerDoors::haemGraphs, m_sample, m_site);
    });
}

} // namespace qv

#include "moc_frmViewResults.cpp"
