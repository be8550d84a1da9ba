#pragma once
// The pages and blocks of boxes that the parameter screens of biochemistry,
// immunology, endocrinology, blood gas, coagulation and haematology build
// alike: the range pages of their tab, the masks, the common details of a
// test and the age-range frame. Each builder names its controls as the
// screens and their tests know them; what a screen does with them stays in
// the screen.
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/EditRecord.h"
#include <QLineEdit>
#include <QString>
#include <array>
#include <initializer_list>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace qv {

class FlexGrid;

// One box of a page: where the screen keeps it, its name and its caption.
struct PageBox {
    QLineEdit*& box;
    QString name;
    const char* caption;
};

// A page of named boxes under a line that says what they hold, one row each.
QWidget* boxPage(const QString& heading, std::initializer_list<PageBox> boxes);

// "Normal Range": Male Low, Male High, Female Low, Female High.
QWidget* normalRangePage(QLineEdit*& maleLow, QLineEdit*& maleHigh, QLineEdit*& femaleLow, QLineEdit*& femaleHigh);
// Adds the two ticks that print a range open at one end ("< high", "> low")
// below the boxes of a normal range page.
void addOpenRangeTicks(QWidget* normalPage, QCheckBox*& lowLess, QCheckBox*& highGreater);
// "Flag Range" as the boxes tfr_0 to tfr_3: Male High, Male Low, Female High,
// Female Low.
QWidget* flagLimitPage(std::array<QLineEdit*, 4>& tfr);
// "Flag Range" as named boxes in the order of the normal range.
QWidget* flagRangePage(QLineEdit*& maleLow, QLineEdit*& maleHigh, QLineEdit*& femaleLow, QLineEdit*& femaleHigh);
// "Plausible": Low and High.
QWidget* plausiblePage(QLineEdit*& low, QLineEdit*& high);
// "Delta Check": the tick "Enabled", the delta value and the check time.
QWidget* deltaCheckPage(QCheckBox*& doDelta, QLineEdit*& delta, QLineEdit*& checkTime);

// The sample states whose results are not printed: haemolysed, slightly
// haemolysed, lipaemic, old, grossly haemolysed and the last, whose caption
// the screen gives (icteric or jaundiced).
struct MaskTicks {
    QCheckBox* cH;
    QCheckBox* cS;
    QCheckBox* cL;
    QCheckBox* cO;
    QCheckBox* cG;
    QCheckBox* cJ;
};
QWidget* maskPage(MaskTicks& ticks, const QString& lastCaption);

// Writes what is typed into a band's normal range (SaveNormals), its flag
// limits (SaveFlags) and the plausible limits (SavePlausible) when the box is
// left; a female flag limit is copied into the male box as it is typed
// (tfr_KeyUp).
template <class Form>
void saveRangesWhenLeft(Form* s)
{
    for (QLineEdit* e : {s->tMaleLow, s->tMaleHigh, s->tFemaleLow, s->tFemaleHigh})
        saveWhenLeft(e, s, [s] { s->SaveNormals(); });
    for (size_t i = 0; i < s->tfr.size(); ++i) {
        QObject::connect(s->tfr[i], &QLineEdit::textEdited, s, [s, i] { s->tfr_KeyUp(int(i)); });
        saveWhenLeft(s->tfr[i], s, [s] { s->SaveFlags(); });
    }
    saveWhenLeft(s->tPlausibleLow, s, [s] { s->SavePlausible(false); });
    saveWhenLeft(s->tPlausibleHigh, s, [s] { s->SavePlausible(true); });
}

// The age band's eight limits as a record, each box bound to its column.
template <class Form>
EditRecord* bandLimitsRecord(Form* s)
{
    auto* r = new EditRecord(s, QStringLiteral("The age band's ranges"));
    const std::pair<QLineEdit*, const char*> limits[] = {
        {s->tMaleLow, "MaleLow"},       {s->tMaleHigh, "MaleHigh"},       {s->tFemaleLow, "FemaleLow"},
        {s->tFemaleHigh, "FemaleHigh"}, {s->tfr[0], "FlagMaleHigh"},       {s->tfr[1], "FlagMaleLow"},
        {s->tfr[2], "FlagFemaleHigh"},  {s->tfr[3], "FlagFemaleLow"}};
    for (const auto& [box, column] : limits)
        r->bind(box, QLatin1String(column), BoxRule::number(), QLatin1String(column));
    return r;
}

// The test's details common to the biochemistry, immunology and
// endocrinology screens as a record: the masks, the delta switch, known to
// the analyser, print priority, decimals and delta limit (a screen binds its
// own units and the rest).
template <class Form>
EditRecord* commonDetailsRecord(Form* s)
{
    auto* r = new EditRecord(s, QStringLiteral("The test's details"));
    const std::pair<QCheckBox*, const char*> ticks[] = {{s->cH, "H"}, {s->cS, "S"},         {s->cL, "L"},
                                                        {s->cO, "O"}, {s->cG, "G"},         {s->cJ, "J"},
                                                        {s->oDelta, "DoDelta"}, {s->cKnown, "KnownToAnalyser"}};
    for (const auto& [box, column] : ticks)
        r->bind(box, QLatin1String(column), BoxRule::flag());
    r->bind(s->tPriority, QStringLiteral("PrintPriority"), BoxRule::integer(), QStringLiteral("Print Priority"));
    r->bind(s->tDP, QStringLiteral("DP"), BoxRule::integer(), QStringLiteral("Number of Decimal Places"));
    r->bind(s->tdelta, QStringLiteral("DeltaLimit"), BoxRule::number(), QStringLiteral("Delta Value"));
    return r;
}

// A box of whole days (the check time): digits only.
QLineEdit* checkTimeBox(QWidget* parent);

// The common details of a test as the biochemistry, immunology and
// endocrinology screens show them. A screen that keeps them derives from this,
// so its tests reach each box by its name.
struct CommonDetailBoxes {
    QLineEdit* tPriority;
    QLineEdit* tDP;
    QSpinBox* UpDown1;
    QCheckBox* oDelta;
    QLineEdit* tdelta;
    QCheckBox* cKnown;
    QCheckBox* oRM;
    QLineEdit* txtCheckTime;
};
// Makes the boxes on the screen (decimals 1, the up-down 0 to 4) and returns
// the rows Print Priority, Number of Decimal Places, Value, Known to Analyser
// and Include in Running Mean; the screen adds its own rows after them.
QFormLayout* commonDetailRows(QWidget* screen, CommonDetailBoxes& boxes);

// The frame "Age Ranges": the grid, never shorter than its heading and four
// bands, then the controls below it (null ones skipped).
QGroupBox* ageRangesBox(QWidget* screen, FlexGrid* grid, std::initializer_list<QWidget*> below);

// The decimal places of a label that cycles 0, 1, 2, 3 at each click.
void nextDecimals(QLabel* decimals);

// Opens the age bands of a test known by its name alone (coagulation,
// haematology); false, with a message, when no test is picked.
bool amendNamedTestBands(const QString& test, const QString& department);

} // namespace qv
