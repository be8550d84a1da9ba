/*
 * Builds tab pages and frames of parameter boxes and hands the controls back through references to
 * the caller's pointers. The range pages pass a heading and a table of boxes to one shared
 * builder, so they differ in names, captions and order. Test values are neither loaded nor stored
 * here: the caller places what it gets back and then binds the boxes. Two helpers stand apart, one
 * cycling a decimals label, the other handing a test to the age-band screen.
 */
#include "definitions/screens/ParameterPages.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/frmAges.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

// Each PageBox refers to the caller's own pointer, so the first loop fills the screen's member
// even though the description is const. Connect or bind the boxes after this returns, not before.
// The page has no parent, so the caller must place it or delete it.
QWidget* boxPage(const QString& heading, std::initializer_list<PageBox> boxes)
{
    auto* page = new QWidget;
    for (const PageBox& b : boxes)
        b.box = namedWidget<QLineEdit>(page, b.name);
    auto* form = new QFormLayout(page);
    form->addRow(new QLabel(heading));
    for (const PageBox& b : boxes)
        form->addRow(QLatin1String(b.caption), b.box);
    return page;
}

QWidget* normalRangePage(QLineEdit*& maleLow, QLineEdit*& maleHigh, QLineEdit*& femaleLow, QLineEdit*& femaleHigh)
{
    return boxPage(QStringLiteral("These are the normal range values printed on the report forms."),
                   {{maleLow, QStringLiteral("tMaleLow"), "Male Low"},
                    {maleHigh, QStringLiteral("tMaleHigh"), "Male High"},
                    {femaleLow, QStringLiteral("tFemaleLow"), "Female Low"},
                    {femaleHigh, QStringLiteral("tFemaleHigh"), "Female High"}});
}

// The page must come from boxPage: the cast to QFormLayout is unchecked, and a page with another
// layout or none would break it. The rows are appended, so the ticks land under the boxes already
// there.
void addOpenRangeTicks(QWidget* normalPage, QCheckBox*& lowLess, QCheckBox*& highGreater)
{
    lowLess = namedTick(normalPage, "chkLowLess", QStringLiteral("Report range as \"< high\" if low range is 0.0"));
    highGreater =
        namedTick(normalPage, "chkHighGreater", QStringLiteral("Report range as \"> low\" if high range is 9999"));
    auto* form = static_cast<QFormLayout*>(normalPage->layout());
    form->addRow(lowLess);
    form->addRow(highGreater);
}

namespace ParameterPagesFile {
const QString kFlagHeading = QStringLiteral("Result values outside this range will be flagged as High or Low");
}

// High comes before low here, and the index carries the meaning: bandLimitsRecord binds tfr[0] to
// FlagMaleHigh and tfr[3] to FlagFemaleLow. A change of order here without one there would store
// limits in the wrong columns.
QWidget* flagLimitPage(std::array<QLineEdit*, 4>& tfr)
{
    return boxPage(ParameterPagesFile::kFlagHeading, {{tfr[0], QStringLiteral("tfr_0"), "Male High"},
                                  {tfr[1], QStringLiteral("tfr_1"), "Male Low"},
                                  {tfr[2], QStringLiteral("tfr_2"), "Female High"},
                                  {tfr[3], QStringLiteral("tfr_3"), "Female Low"}});
}

QWidget* flagRangePage(QLineEdit*& maleLow, QLineEdit*& maleHigh, QLineEdit*& femaleLow, QLineEdit*& femaleHigh)
{
    return boxPage(ParameterPagesFile::kFlagHeading, {{maleLow, QStringLiteral("tFlagMaleLow"), "Male Low"},
                                  {maleHigh, QStringLiteral("tFlagMaleHigh"), "Male High"},
                                  {femaleLow, QStringLiteral("tFlagFemaleLow"), "Female Low"},
                                  {femaleHigh, QStringLiteral("tFlagFemaleHigh"), "Female High"}});
}

QWidget* plausiblePage(QLineEdit*& low, QLineEdit*& high)
{
    return boxPage(QStringLiteral("Results outside this range will be marked as implausible."),
                   {{low, QStringLiteral("tPlausibleLow"), "Low"}, {high, QStringLiteral("tPlausibleHigh"), "High"}});
}

QLineEdit* checkTimeBox(QWidget* parent)
{
    auto* box = namedWidget<QLineEdit>(parent, QStringLiteral("txtCheckTime"));
    // The pattern also accepts an empty box: 14 can be typed, 1.5 and -1 cannot. The validator is
    // a child of the box and is deleted with it.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), box));
    return box;
}

QWidget* deltaCheckPage(QCheckBox*& doDelta, QLineEdit*& delta, QLineEdit*& checkTime)
{
    auto* page = new QWidget;
    doDelta = namedTick(page, "oDelta", QStringLiteral("Enabled"));
    delta = namedWidget<QLineEdit>(page, QStringLiteral("tdelta"));
    checkTime = checkTimeBox(page);
    auto* form = new QFormLayout(page);
    form->addRow(doDelta);
    form->addRow(QStringLiteral("Value"), delta);
    form->addRow(QStringLiteral("Check Time, day(s)"), checkTime);
    return page;
}

QWidget* maskPage(MaskTicks& ticks, const QString& lastCaption)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Do not print the result if the sample is :-")));
    // Each row refers to a member of the caller's MaskTicks, so storing into r.tick below fills
    // that struct. The order of the table is the order on the page.
    struct Tick {
        QCheckBox*& tick;
        const char* name;
        QString caption;
    };
    Tick rows[] = {{ticks.cH, "cH", QStringLiteral("Haemolysed")},
                   {ticks.cS, "cS", QStringLiteral("Slightly Haemolysed")},
                   {ticks.cL, "cL", QStringLiteral("Lipaemic")},
                   {ticks.cO, "cO", QStringLiteral("Old")},
                   {ticks.cG, "cG", QStringLiteral("Grossly Haemolysed")},
                   {ticks.cJ, "cJ", lastCaption}};
    for (Tick& r : rows) {
        r.tick = namedTick(page, r.name, r.caption);
        column->addWidget(r.tick);
    }
    return page;
}

// The layout returned has no parent, so the caller must install it. The check time box is made
// here but gets no row; the screen has to place it as well.
QFormLayout* commonDetailRows(QWidget* screen, CommonDetailBoxes& b)
{
    b.tPriority = namedWidget<QLineEdit>(screen, QStringLiteral("tPriority"));
    b.tDP = namedWidget<QLineEdit>(screen, QStringLiteral("tDP"));
    b.tDP->setText(QStringLiteral("1"));
    b.UpDown1 = namedWidget<QSpinBox>(screen, QStringLiteral("UpDown1"));
    b.UpDown1->setRange(0, 4);
    b.UpDown1->setValue(1);
    b.oDelta = namedTick(screen, "oDelta", QStringLiteral("Do Delta"));
    b.tdelta = namedWidget<QLineEdit>(screen, QStringLiteral("tdelta"));
    b.cKnown = namedTick(screen, "cKnown", QStringLiteral("Known to Analyser"));
    b.oRM = namedTick(screen, "oRM", QStringLiteral("Include in Running Mean"));
    b.txtCheckTime = checkTimeBox(screen);

    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Print Priority"), b.tPriority);
    auto* dp = new QHBoxLayout;
    dp->addWidget(b.tDP);
    dp->addWidget(b.UpDown1);
    rows->addRow(QStringLiteral("Number of Decimal Places"), dp);
    auto* delta = new QHBoxLayout;
    delta->addWidget(b.oDelta);
    delta->addWidget(b.tdelta);
    rows->addRow(QStringLiteral("Value"), delta);
    rows->addRow(b.cKnown);
    rows->addRow(b.oRM);
    return rows;
}

// Row heights are in twips, so the minimum is converted to pixels: with rows of 300 twips and 15
// twips to the pixel, five rows need 5 * 300 / 15 + 4 = 104 pixels. The grid has the stretch
// factor, so it takes the spare height before the controls below it.
QGroupBox* ageRangesBox(QWidget* screen, FlexGrid* grid, std::initializer_list<QWidget*> below)
{
    auto* box = new QGroupBox(QStringLiteral("Age Ranges"), screen);
    // The heading and four bands whole (a test has up to three, newborn,
    // child and adult), however little height the rest of the screen leaves.
    grid->setMinimumHeight(5 * grid->rowHeight(0) / FlexGrid::TwipsPerPixel + 4);
    auto* column = new QVBoxLayout(box);
    column->addWidget(grid, 1);
    for (QWidget* w : below)
        if (w)
            column->addWidget(w);
    return box;
}

// The label's text is the state: 2 becomes 3, and 3 becomes 4 % 4 = 0. Text that is not a number
// reads as 0 and so becomes 1.
void nextDecimals(QLabel* decimals)
{
    decimals->setText(QString::number((decimals->text().toInt() + 1) % 4));
}

// The test and department are set before the screen is shown, with the department serving as both
// sample type and discipline. True means that the screen was opened, not that a band was changed.
bool amendNamedTestBands(const QString& test, const QString& department)
{
    if (test.isEmpty()) {
        iMsg(QStringLiteral("SELECT Parameter"), vbCritical);
        return false;
    }
    auto& f = Screen::instance<frmAges>();
    f.Analyte = test;
    f.SampleType = department;
    f.Discipline = department;
    f.showModal();
    return true;
}

} // namespace qv
