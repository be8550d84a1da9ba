/*
 * Shows the test definitions of one discipline, sample type, category and hospital on five tabs
 * and stores each edit at once, without a Save button. Opening a tab or choosing a discipline
 * refills that tab's grid from the stored definitions. A click on a definition grid changes a
 * cell, then the matching save method gathers the row's values from the grid and hands them over
 * with the test's identity from testOf; if that fails, the tab is read again. The print sequence
 * works differently: moves rearrange the grid and the whole order is stored when a move button is
 * released.
 */
#include "definitions/screens/frmBioRanges.h"
#include "definitions/NewTests.h"
#include "definitions/screens/CodeListScreen.h"
#include "definitions/screens/DefinitionControls.h"
#include "definitions/screens/frmBioMultiAddAge.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basDates.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QComboBox>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmbioranges {
const QString kModule = QStringLiteral("frmBioRanges");

// A limit answered: the number typed, or nothing with a word; a text is never
// stored as the number it begins with or as 0.
std::optional<QString> numberAnswer(const std::optional<QString>& answer)
{
    // An empty answer means the question was cancelled or left blank; it passes through without a
    // message.
    if (answer && !IsPlainNumber(*answer)) {
        iMsg(QStringLiteral("%1 is not a number").arg(*answer), vbExclamation);
        return std::nullopt;
    }
    return answer;
}
} // namespace frmbioranges
// The order matches the option buttons, and prefix() takes the first three letters as the key of
// the definitions: Biochemistry gives Bio, Immunology Imm, Endocrinology End.
const char* const kDisciplines[] = {"Biochemistry", "Immunology", "Endocrinology"};

// Columns of the grids.
enum CodesCol { cLong, cShort, cCode, cBarCode, cImmuno, cUnits, cDP, cPrintable, cKnown, cAnalyser, cInUse, cEod };
// These numbers must follow the headings given to makeGrid in the constructor. The eight limits
// lie side by side from 5 to 12, so that a click can be tested as one range; nCode2 follows as 13.
enum NormalCol { nLong, nShort, nCode, nAgeFrom, nAgeTo, nFirstLimit = 5, nLastLimit = 12, nCode2, nDP, nFromDays, nToDays,
                 nPriority };
// The four limits run from 3 to 6 and are tested as one range, while the delta switch at 7 stands
// between them and the delta limit at 8.
enum PlausibleCol { pLong, pShort, pCode, pPlausibleLow, pPlausibleHigh, pAutoLow, pAutoHigh, pDoDelta, pDelta };
enum MaskCol { mLong, mShort, mCode, mOld, mLipaemic, mIcteric, mHaemolysed };

FlexGrid* makeGrid(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* g = new FlexGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setCols(int(headings.size()));
    g->setFixedCols(0);
    QStringList parts;
    for (const QString& h : headings)
        parts << QLatin1Char('<') + h;
    g->setFormatString(parts.join(QLatin1Char('|')));
    // Column widths are in twips while the font is measured in pixels, hence the factor. Each
    // column fits its heading plus 12 pixels and is at least 900 twips wide.
    for (int c = 0; c < g->cols(); ++c)
        g->setColWidth(c, std::max(900, (g->fontMetrics().horizontalAdvance(headings[c]) + 12) * FlexGrid::TwipsPerPixel));
    return g;
}

// A null takes the value the caller gives, so a limit never entered can show as the widest one,
// such as 9999 for a high limit, and not as 0.
QString numberText(const db::Field& f, double whenNull)
{
    return Format(f.isNull() ? whenNull : f.toDouble());
}

// A switch lives in the cell's picture and its text stays empty, so reading it back must go
// through isOn.
void setSwitch(FlexGrid* g, int row, int col, bool on)
{
    g->setCellPicture(row, col, on ? GridPicture::Tick : GridPicture::Cross);
}

bool isOn(const FlexGrid* g, int row, int col) { return g->cellPicture(row, col) == GridPicture::Tick; }

// A row holds data when it was filled from a definition (not the empty row
// left by an empty selection).
bool dataRow(const FlexGrid* g, int row)
{
    // Column 2 is the code in all four definition grids. The print sequence grid has no such
    // column and makes its own check.
    return row >= g->fixedRows() && row < g->rows() && !g->textMatrix(row, 2).isEmpty();
}

} // namespace

// Takes the test's name back out of the caption that gNormal_Click builds. "&Add Sodium Age
// Specific Range" loses its first 5 characters, the ending is then found at 6, and "Sodium" is
// left. A caption without "&Add " gives an empty name.
QString LongNameFromAddCaption(const QString& caption)
{
    const QString start = QStringLiteral("&Add ");
    const int from = caption.indexOf(start);
    if (from < 0)
        return QString();
    const QString rest = caption.mid(from + start.size());
    // The caption ends with " Age Specific Range"; a test's own name may hold
    // " Age" ("Bone Age Marker"), and cutting there opened another test's bands.
    const int age = rest.lastIndexOf(QStringLiteral(" Age Specific Range"));
    return age < 0 ? rest : rest.left(age);
}

frmBioRanges::frmBioRanges(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Test Definitions"));
    // Option buttons with the same parent exclude each other, so each set needs its own box; in a
    // single box, choosing short names would clear the discipline.
    auto* discipline = new QGroupBox(this);
    auto* dl = new QHBoxLayout(discipline);
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QLatin1String(kDisciplines[i]), discipline);
        o->setObjectName(QStringLiteral("optDiscipline_%1").arg(i));
        optDiscipline[size_t(i)] = o;
        dl->addWidget(o);
        // clicked is not sent by setChecked, so checking the first button below does not fill a
        // grid before the screen is loaded.
        connect(o, &QRadioButton::clicked, this, [this, i] { disciplineChosen(i); });
    }
    optDiscipline[0]->setChecked(true);
    auto* names = new QGroupBox(this);
    auto* nl = new QHBoxLayout(names);
    const char* nameCaptions[] = {"Long Names", "Short Names"};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QLatin1String(nameCaptions[i]), names);
        o->setObjectName(QStringLiteral("optLongOrShort_%1").arg(i));
        optLongOrShort[size_t(i)] = o;
        nl->addWidget(o);
        connect(o, &QRadioButton::clicked, this, &frmBioRanges::namesView);
    }
    optLongOrShort[0]->setChecked(true);
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    cmbSampleType = combo("cmbSampleType");
    cmbCategory = combo("cmbCategory");
    cmbHospital = combo("cmbHospital");
    WideEnoughFor(cmbHospital, QStringLiteral("University General Hospital"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    gCodes = makeGrid(this, "gCodes",
                      {"Long Name", "Short Name", "Code", "Bar Code", "Immuno Code", "Units", "Dec.Pl", "Printable",
                       "Known to Analyser", "Analyser Code", "In Use", "End of Day", "Index"});
    gNormal = makeGrid(this, "gNormal",
                       {"Long Name", "Short Name", "Code", "Age From", "Age To", "Normal Male Low", "Normal Male High",
                        "Normal Female Low", "Normal Female High", "Flag Male Low", "Flag Male High", "Flag Female Low",
                        "Flag Female High", "Code", "Dec.Pl", "AgeFromDays", "AgeToDays", "PrintPriority", "Index"});
    gPlausible = makeGrid(this, "gPlausible",
                          {"Long Name", "Short Name", "Code", "Plausible Low", "Plausible High", "AutoVal Low",
                           "AutoVal High", "Do Delta", "Delta (Absolute)", "Index"});
    gMasks = makeGrid(this, "gMasks", {"Long Name", "Short Name", "Code", "Old", "Lipaemic", "Icteric", "Haemolysed"});
    gSequence = makeGrid(this, "gSequence", {"Test Name", "Long Name"});
    gSequence->setColWidth(1, 3000);
    bMoveUp = namedButton(this, "bMoveUp", QStringLiteral("Move &Up"));
    bMoveDown = namedButton(this, "bMoveDown", QStringLiteral("Move &Down"));
    cmdAddAgeSpecific = namedButton(this, "cmdAddAgeSpecific", QStringLiteral("&Add Age Specific Range"));
    cmdExcel = namedButton(this, "cmdExcel", QStringLiteral("Export to Excel"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    lblExcelInfo = namedLabel(this, "lblExcelInfo");
    lblExcelInfo->setText(QStringLiteral("Exporting..."));
    lblExcelInfo->hide();
    // These three wait for a click on a row: the move buttons need a marked row, and the add
    // button carries the name of the clicked test.
    bMoveUp->hide();
    bMoveDown->hide();
    cmdAddAgeSpecific->hide();

    // Builds one tab page with the grid above and a row of extra controls below. The layouts give
    // the page ownership of what is put in them, and addTab gives the page to the tab widget.
    const auto page = [](QWidget* grid, QWidget* extra = nullptr, QWidget* extra2 = nullptr) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->addWidget(grid, 1);
        auto* row = new QHBoxLayout;
        for (QWidget* e : {extra, extra2})
            if (e)
                row->addWidget(e);
        row->addStretch(1);
        l->addLayout(row);
        return w;
    };
    // The order of the tabs is relied on by the switch in FillCurrentTab and by the array in
    // cmdExcel_Click, so all three must change together.
    SSTab1->addTab(page(gCodes), QStringLiteral("Codes, Units and Precision"));
    SSTab1->addTab(page(gNormal, cmdAddAgeSpecific), QStringLiteral("Normal and Flag Ranges"));
    SSTab1->addTab(page(gPlausible), QStringLiteral("Plausible, Auto-Val and Delta Ranges"));
    SSTab1->addTab(page(gMasks, new QLabel(QStringLiteral("Do not Print Result if >="))), QStringLiteral("Masks"));
    SSTab1->addTab(page(gSequence, bMoveUp, bMoveDown), QStringLiteral("Print Sequence"));

    auto* top = new QHBoxLayout;
    top->addWidget(discipline);
    top->addWidget(names);
    top->addWidget(cmbSampleType);
    top->addWidget(cmbCategory);
    top->addWidget(cmbHospital);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdExcel);
    bottom->addWidget(lblExcelInfo);
    bottom->addStretch(1);
    bottom->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(SSTab1, 1);
    main->addLayout(bottom);
    setCancelButton(cmdCancel);
    resize(1100, 640);

    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        // Until Form_Activate has filled the boxes there is no selection to read definitions for,
        // so earlier tab changes are ignored.
        if (m_loaded)
            FillCurrentTab();
    });
    connect(gCodes, &FlexGrid::clicked, this, &frmBioRanges::gCodes_Click);
    connect(gNormal, &FlexGrid::clicked, this, &frmBioRanges::gNormal_Click);
    connect(gPlausible, &FlexGrid::clicked, this, &frmBioRanges::gPlausible_Click);
    connect(gMasks, &FlexGrid::clicked, this, &frmBioRanges::gMasks_Click);
    connect(gSequence, &FlexGrid::clicked, this, &frmBioRanges::gSequence_Click);
    new HeldRepeat(bMoveUp, [this] { move(-1); });
    new HeldRepeat(bMoveDown, [this] { move(1); });
    // move() changes only the grid. Storing on release means that a run of steps under a held
    // button does not write the order at every step.
    connect(bMoveUp, &QPushButton::released, this, &frmBioRanges::SaveSequence);
    connect(bMoveDown, &QPushButton::released, this, &frmBioRanges::SaveSequence);
    connect(cmdAddAgeSpecific, &QPushButton::clicked, this, &frmBioRanges::cmdAddAgeSpecific_Click);
    connect(cmdExcel, &QPushButton::clicked, this, &frmBioRanges::cmdExcel_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmBioRanges::Form_Activate()
{
    if (m_loaded)
        return;
    trap(frmbioranges::kModule, QStringLiteral("Form_Load"), [&] {
        // The empty first entry counts as no choice: gCodes_Click leaves the units as they are
        // when it is picked.
        m_units = QStringList{QString()} + ListTexts(QStringLiteral("UN"), false);
        cmbSampleType->addItems(ListTexts(QStringLiteral("ST"), false));
        // findText gives -1 when there is no Serum entry; max turns that into 0, so the first
        // sample type is taken.
        cmbSampleType->setCurrentIndex(std::max(0, cmbSampleType->findText(QStringLiteral("Serum"), Qt::MatchFixedString)));
        cmbCategory->addItems(CategoryNames());
        cmbHospital->addItems(ListTexts(QStringLiteral("HO"), false));
        cmbHospital->setCurrentIndex(std::max(0, cmbHospital->findText(HospName[0], Qt::MatchFixedString)));
    });
    // Biochemistry rows carry no category: theirs is the empty one.
    cmbCategory->setEnabled(false);
    namesView();
    m_loaded = true;
    // A value outside the five tabs is brought to the nearest one: -1 opens tab 0 and 7 opens tab
    // 4.
    const int tab = std::clamp(ViewTab, 0, 4);
    // Setting the index it already has sends no currentChanged, so that case fills the tab
    // directly. m_loaded has to be true before this, or the handler would ignore the change.
    if (SSTab1->currentIndex() != tab)
        SSTab1->setCurrentIndex(tab); // fills it
    else
        FillCurrentTab();
}

QString frmBioRanges::prefix() const
{
    for (int i = 0; i < 3; ++i)
        if (optDiscipline[size_t(i)]->isChecked())
            return QLatin1String(kDisciplines[i]).left(3);
    return QStringLiteral("Bio");
}

// Gathers what the definitions are looked up by. A blank hospital or sample type is first set to
// its default, which is why reading the selection can change the boxes. In a box that is not
// editable, setCurrentText takes effect only if the text is in its list.
DefinitionSelection frmBioRanges::selection()
{
    if (cmbHospital->currentText().trimmed().isEmpty())
        cmbHospital->setCurrentText(HospName[0]);
    if (cmbSampleType->currentText().trimmed().isEmpty())
        cmbSampleType->setCurrentText(QStringLiteral("Serum"));
    // The disabled category box still shows an entry under Biochemistry, so its text must not be
    // used there.
    const bool biochemistry = prefix() == QLatin1String("Bio");
    return {prefix(), ListCodeFor(QStringLiteral("ST"), cmbSampleType->currentText()),
            biochemistry ? QString() : cmbCategory->currentText(), cmbHospital->currentText()};
}

// Identifies the test of a grid row for saving. It relies on the long name in column 0 and the
// code in column 2, which holds for the four definition grids but not for gSequence, whose column
// 0 is the short name.
VersionedTest frmBioRanges::testOf(FlexGrid* g, int row)
{
    const DefinitionSelection s = selection();
    return {s.prefix, g->textMatrix(row, 0), g->textMatrix(row, 2), s.sampleType, s.category, s.hospital};
}

void frmBioRanges::disciplineChosen(int index)
{
    setWindowTitle(QStringLiteral("Quorvane - ") + QLatin1String(kDisciplines[index]));
    cmbCategory->setEnabled(index != 0);
    // Only the tab on show is filled again; the others are read when they are opened.
    FillCurrentTab();
}

void frmBioRanges::namesView()
{
    const bool longNames = optLongOrShort[0]->isChecked();
    for (FlexGrid* g : {gCodes, gNormal, gPlausible, gMasks}) {
        // A width of 0 hides a name column but keeps its text, which testOf needs even while short
        // names are shown. The print sequence grid is left out because it shows both names.
        g->setColWidth(0, longNames ? 1500 : 0);
        g->setColWidth(1, longNames ? 0 : 1500);
    }
}

void frmBioRanges::FillCurrentTab()
{
    switch (SSTab1->currentIndex()) {
    case 0: FillCodes(); break;
    case 1: FillNormal(); break;
    case 2: FillPlausible(); break;
    case 3: FillMasks(); break;
    default: FillSequence(); break;
    }
}

void frmBioRanges::FillCodes()
{
    trap(frmbioranges::kModule, QStringLiteral("FillCodes"), [&] {
        ClearFGrid(gCodes);
        // A test can have several rows, one for each age band, so only the first row of each code
        // is listed.
        for (const db::Row& r : FirstRowOfEach(InUseDefinitionRows(selection()), QStringLiteral("Code"))) {
            // The two empty texts hold the places of the Printable and Known switches, so that the
            // analyser code lands in column 9. The pictures can only be set once the row exists.
            gCodes->addItem(QStringList{r["LongName"].toString(), r["ShortName"].toString(), r["Code"].toString(),
                                        r["BarCode"].toString(), r["ImmunoCode"].toString(), r["Units"].toString(),
                                        QString::number(r["DP"].toInt()), QString(), QString(),
                                        r["Analyser"].trimmed()});
            const int row = gCodes->rows() - 1;
            setSwitch(gCodes, row, cPrintable, r["Printable"].toBool());
            setSwitch(gCodes, row, cKnown, r["KnownToAnalyser"].toBool());
            setSwitch(gCodes, row, cInUse, r["InUse"].toBool());
            setSwitch(gCodes, row, cEod, r["Eod"].toBool());
        }
        FixG(gCodes);
    });
}

// Lists one row for each test, except that the test named in m_expanded shows all its age bands.
// The top row passed in keeps the user's place when a click refills the grid.
void frmBioRanges::FillNormal(int keepTopRow)
{
    trap(frmbioranges::kModule, QStringLiteral("FillNormal"), [&] {
        ClearFGrid(gNormal);
        QHash<QString, int> listedAt; // long name -> its row when only the first band is listed
        // Names are compared trimmed and in capitals, so "Sodium " and "SODIUM" count as one test.
        // An empty name means that nothing is expanded.
        const QString expanded = m_expanded.trimmed().toUpper();
        for (const db::Row& r : InUseDefinitionRows(selection())) {
            const QString name = r["LongName"].toString();
            const QString key = name.trimmed().toUpper();
            if (key != expanded || expanded.isEmpty()) {
                // A further band of a collapsed test is not listed; it puts a plus on the row
                // already there. A test with three bands gives one row with a plus, or three rows
                // when expanded.
                if (listedAt.contains(key)) {
                    gNormal->setCellPicture(listedAt[key], nLong, GridPicture::Plus, Qt::AlignRight | Qt::AlignVCenter);
                    continue;
                }
            }
            const int from = r["AgeFromDays"].toInt();
            // A band stored without an upper age is shown as ending at day 43830.
            const int to = r["AgeToDays"].isNull() ? 43830 : r["AgeToDays"].toInt();
            QStringList cells{name, r["ShortName"].toString(), r["Code"].toString(), dmyFromCount(from), dmyFromCount(to)};
            for (const char* c : {"MaleLow", "MaleHigh", "FemaleLow", "FemaleHigh", "FlagMaleLow", "FlagMaleHigh",
                                  "FlagFemaleLow", "FlagFemaleHigh"})
                cells << Format(r[QLatin1String(c)].toDouble());
            // The ages are kept a second time as plain day counts, because saveNormal needs the
            // starting day as a number and not as the text shown.
            cells << r["Code"].toString() << QString::number(r["DP"].toInt()) << QString::number(from)
                  << QString::number(to) << QString::number(r["PrintPriority"].toInt());
            gNormal->addItem(cells);
            if (!listedAt.contains(key))
                listedAt.insert(key, gNormal->rows() - 1);
        }
        FixG(gNormal);
        // Every band of the expanded test gets a minus, so a click on the name in any of them
        // collapses the test.
        if (!expanded.isEmpty())
            for (int row = 1; row < gNormal->rows(); ++row)
                if (gNormal->textMatrix(row, nLong).trimmed().toUpper() == expanded)
                    gNormal->setCellPicture(row, nLong, GridPicture::Minus, Qt::AlignRight | Qt::AlignVCenter);
        // Collapsing can leave fewer rows than before, so the old top row is used only if it still
        // exists.
        if (keepTopRow > 0 && keepTopRow < gNormal->rows())
            gNormal->setTopRow(keepTopRow);
    });
}

void frmBioRanges::FillPlausible()
{
    trap(frmbioranges::kModule, QStringLiteral("FillPlausible"), [&] {
        ClearFGrid(gPlausible);
        for (const db::Row& r : FirstRowOfEach(InUseDefinitionRows(selection()), QStringLiteral("LongName"))) {
            // Limits stored as null appear as 0 or 9999, and savePlausible later hands over what
            // the cells show. The empty text keeps the place of the delta switch in column 7.
            gPlausible->addItem(QStringList{r["LongName"].toString(), r["ShortName"].toString(), r["Code"].toString(),
                                            numberText(r["PlausibleLow"], 0), numberText(r["PlausibleHigh"], 9999),
                                            numberText(r["AutoValLow"], 0), numberText(r["AutoValHigh"], 9999),
                                            QString(), numberText(r["DeltaLimit"], 0)});
            setSwitch(gPlausible, gPlausible->rows() - 1, pDoDelta, r["DoDelta"].toBool());
        }
        FixG(gPlausible);
    });
}

void frmBioRanges::FillMasks()
{
    trap(frmbioranges::kModule, QStringLiteral("FillMasks"), [&] {
        ClearFGrid(gMasks);
        for (const db::Row& r : FirstRowOfEach(InUseDefinitionRows(selection()), QStringLiteral("ShortName"))) {
            // The three grades are stored together in one number and taken apart here; the Old
            // switch comes from a field of its own.
            const Grades g = GradesFromLih(r["LIH"].toInt());
            gMasks->addItem(QStringList{r["LongName"].toString(), r["ShortName"].toString(), r["Code"].toString(),
                                        QString(), g.lipaemic, g.icteric, g.haemolysed});
            setSwitch(gMasks, gMasks->rows() - 1, mOld, r["O"].toInt() != 0);
        }
        FixG(gMasks);
    });
}

void frmBioRanges::FillSequence()
{
    trap(frmbioranges::kModule, QStringLiteral("FillSequence"), [&] {
        ClearFGrid(gSequence);
        // The coloured row went with the old contents, so its number would point at some other
        // test.
        m_marked = -1;
        // The order is loaded by discipline alone; sample type, category and hospital play no part
        // in it.
        for (const SequenceItem& i : LoadPrintSequence(prefix()))
            gSequence->addItem(QStringList{i.shortName, i.longName});
        FixG(gSequence);
    });
}

std::optional<QString> frmBioRanges::ask(const QString& prompt, const QString& current)
{
    const auto answer = iBOXOrCancel(prompt, QStringLiteral("Quorvane"), current);
    // A blank answer is treated like Cancel, so a value can be replaced through this question but
    // not emptied.
    if (!answer || answer->trimmed().isEmpty())
        return std::nullopt;
    return answer->trimmed();
}

void frmBioRanges::toggle(FlexGrid* g, int row, int col)
{
    // Only a cross turns into a tick; a tick, or a cell without a picture, becomes a cross.
    setSwitch(g, row, col, g->cellPicture(row, col) == GridPicture::Cross);
}

// A version the database refused: the grid shows the stored values again and
// the user is told, so no cell keeps a value that was never stored.
void frmBioRanges::notSaved()
{
    iMsg(QStringLiteral("The change was not saved."), vbExclamation);
    FillCurrentTab();
}

// ---- codes tab

void frmBioRanges::gCodes_Click()
{
    // The cell is changed first and saveCodes then reads the row from the grid. Each return on the
    // way leaves the grid unchanged and skips the save.
    const int row = gCodes->mouseRow();
    const int col = gCodes->mouseCol();
    if (!dataRow(gCodes, row))
        return;
    const QString name = gCodes->textMatrix(row, cLong);
    // The column's heading is used in the question, as in "Enter Analyser Code for Sodium", so a
    // new heading also changes the prompt.
    const QString heading = gCodes->textMatrix(0, col).trimmed();
    switch (col) {
    case cBarCode:
    case cImmuno:
    case cAnalyser: {
        const QString prompt = col == cBarCode ? QString(QStringLiteral("Scan Barcode for ") + name)
                                               : QString(QStringLiteral("Enter ") + heading + QStringLiteral(" for ") + name);
        const auto answer = ask(prompt, gCodes->textMatrix(row, col));
        if (!answer)
            return;
        gCodes->setTextMatrix(row, col, *answer);
        break;
    }
    case cUnits: {
        fvqxDBox box;
        box.setOptions(m_units);
        box.setPrompt(QStringLiteral("Enter Units for ") + name);
        box.setListOrCombo(QStringLiteral("List"));
        box.showModal();
        const QString chosen = box.ReturnValue();
        if (chosen.trimmed().isEmpty())
            return;
        gCodes->setTextMatrix(row, col, chosen);
        break;
    }
    case cDP: {
        // The decimals go round from 0 to 3 and back to 0. Any other text, such as 4 or an empty
        // cell, also becomes 0.
        const QString dp = gCodes->textMatrix(row, col).trimmed();
        gCodes->setTextMatrix(row, col, dp == QLatin1String("0")   ? QStringLiteral("1")
                                        : dp == QLatin1String("1") ? QStringLiteral("2")
                                        : dp == QLatin1String("2") ? QStringLiteral("3")
                                                                   : QStringLiteral("0"));
        break;
    }
    case cPrintable:
    case cKnown:
    case cEod:
        toggle(gCodes, row, col);
        break;
    default:
        // "In Use" included: tests are taken out of use on the department screens.
        return;
    }
    saveCodes(row);
}

// Hands over all the editable values of the row, not just the one that changed, so the other cells
// go back as they were listed when the grid was filled.
void frmBioRanges::saveCodes(int row)
{
    const bool saved = trap(frmbioranges::kModule, QStringLiteral("SaveCodesNew"), [&] {
        CodeValues v;
        v.code = gCodes->textMatrix(row, cCode);
        v.barCode = gCodes->textMatrix(row, cBarCode);
        v.immunoCode = gCodes->textMatrix(row, cImmuno);
        v.units = gCodes->textMatrix(row, cUnits);
        v.analyser = gCodes->textMatrix(row, cAnalyser);
        v.dp = gCodes->textMatrix(row, cDP);
        v.printable = isOn(gCodes, row, cPrintable);
        v.known = isOn(gCodes, row, cKnown);
        v.eod = isOn(gCodes, row, cEod);
        SaveCodesNew(testOf(gCodes, row), v);
    });
    if (!saved)
        notSaved();
}

// ---- normal and flag tab

void frmBioRanges::gNormal_Click()
{
    const int row = gNormal->mouseRow();
    const int col = gNormal->mouseCol();
    // A click on the headings names no test, so the add button, which still holds the last name,
    // is put away.
    if (row == 0) {
        cmdAddAgeSpecific->hide();
        return;
    }
    if (!dataRow(gNormal, row))
        return;
    const QString name = gNormal->textMatrix(row, nLong);
    // The caption is also where the test's name is kept until the button is pressed, so its
    // wording must stay in step with LongNameFromAddCaption.
    cmdAddAgeSpecific->setText(QStringLiteral("&Add ") + name + QStringLiteral(" Age Specific Range"));
    cmdAddAgeSpecific->show();
    if (col == nLong) {
        // A plus expands this test and anything else collapses. m_expanded holds a single name, so
        // expanding one test closes the one opened before.
        m_expanded = gNormal->cellPicture(row, nLong) == GridPicture::Plus ? name : QString();
        FillNormal(gNormal->topRow());
    } else if (col == nAgeFrom || col == nAgeTo) {
        iMsg(QStringLiteral("Ages are not Editable!"), vbExclamation);
    } else if (col >= nFirstLimit && col <= nLastLimit) {
        const QString heading = gNormal->textMatrix(0, col).trimmed();
        // The question reads, for example, "Enter Normal Male Low Range for Sodium". Text that is
        // not a number comes back as no answer, so the cell and the stored limit stay as they
        // were.
        const auto answer = frmbioranges::numberAnswer(
            ask(QStringLiteral("Enter ") + heading + QStringLiteral(" Range for ") + name, gNormal->textMatrix(row, col)));
        if (!answer)
            return;
        gNormal->setTextMatrix(row, col, *answer);
        saveNormal(row);
    }
    // The second "Code" and "Dec.Pl" are shown only: the codes tab keeps them.
}

void frmBioRanges::saveNormal(int row)
{
    const bool saved = trap(frmbioranges::kModule, QStringLiteral("SaveNormal"), [&] {
        const auto cell = [&](int c) { return gNormal->textMatrix(row, c); };
        // The values are filled by position: cells 5 to 12 run from the normal male low to the
        // flag female high, so moving a column means changing this list.
        const NormalValues v{cell(5), cell(6), cell(7), cell(8), cell(9), cell(10), cell(11), cell(12)};
        // The starting day tells the bands apart: the rows of an expanded test share the same name
        // and code.
        SaveNormal(testOf(gNormal, row), cell(nFromDays).toInt(), v);
    });
    if (!saved)
        notSaved();
}

void frmBioRanges::cmdAddAgeSpecific_Click()
{
    const QString name = LongNameFromAddCaption(cmdAddAgeSpecific->text());
    const DefinitionSelection s = selection();
    auto& f = Screen::instance<frmBioMultiAddAge>();
    // Every field is set again before the dialog opens, so that none keeps a value from the test
    // it was last used for.
    f.Analyte = name;
    f.SampleType = s.sampleType;
    f.Hospital = s.hospital;
    f.Category = s.category;
    f.Discipline = s.prefix;
    f.showModal();
    // Bands added in the dialog are visible only after the grid is read again.
    FillNormal();
}

// ---- plausible, auto-validation and delta tab

void frmBioRanges::gPlausible_Click()
{
    const int row = gPlausible->mouseRow();
    const int col = gPlausible->mouseCol();
    if (!dataRow(gPlausible, row))
        return;
    if (col == pDoDelta) {
        // The switch changes without a question and the limits ask for a number; a click on a name
        // or the code ends in the last branch and saves nothing.
        toggle(gPlausible, row, col);
    } else if ((col >= pPlausibleLow && col <= pAutoHigh) || col == pDelta) {
        const QString heading = gPlausible->textMatrix(0, col).trimmed();
        const auto answer = frmbioranges::numberAnswer(ask(QStringLiteral("Enter ") + heading + QStringLiteral(" Range for ") +
                                                               gPlausible->textMatrix(row, pLong),
                                                           gPlausible->textMatrix(row, col)));
        if (!answer)
            return;
        gPlausible->setTextMatrix(row, col, *answer);
    } else {
        return;
    }
    savePlausible(row);
}

void frmBioRanges::savePlausible(int row)
{
    const bool saved = trap(frmbioranges::kModule, QStringLiteral("SavePlausible"), [&] {
        const auto cell = [&](int c) { return gPlausible->textMatrix(row, c); };
        // Filled by position: the delta limit comes before the switch here, although the grid
        // shows the switch first.
        const PlausibleValues v{cell(pPlausibleLow), cell(pPlausibleHigh), cell(pAutoLow), cell(pAutoHigh),
                                cell(pDelta), isOn(gPlausible, row, pDoDelta)};
        SavePlausible(testOf(gPlausible, row), v);
    });
    if (!saved)
        notSaved();
}

// ---- masks tab

void frmBioRanges::gMasks_Click()
{
    const int row = gMasks->mouseRow();
    const int col = gMasks->mouseCol();
    if (!dataRow(gMasks, row))
        return;
    if (col == mOld)
        toggle(gMasks, row, col);
    else if (col >= mLipaemic && col <= mHaemolysed)
        gMasks->setTextMatrix(row, col, NextGrade(gMasks->textMatrix(row, col)));
    else
        return;
    saveMasks(row);
}

void frmBioRanges::saveMasks(int row)
{
    const bool saved = trap(frmbioranges::kModule, QStringLiteral("SaveMasks"), [&] {
        // Filled by position as well: the Old switch goes last, though its column stands before
        // the grades.
        const MaskValues v{gMasks->textMatrix(row, mLipaemic), gMasks->textMatrix(row, mIcteric),
                           gMasks->textMatrix(row, mHaemolysed), isOn(gMasks, row, mOld)};
        SaveMasks(testOf(gMasks, row), v);
    });
    if (!saved)
        notSaved();
}

// ---- print sequence tab

void frmBioRanges::gSequence_Click()
{
    const int row = gSequence->mouseRow();
    // An empty sequence can leave a blank row in the grid; it must not be marked or moved.
    if (row < 1 || row >= gSequence->rows() || gSequence->textMatrix(row, 0).isEmpty())
        return;
    if (m_marked >= 1 && m_marked < gSequence->rows())
        gSequence->setRowBackColor(m_marked, QColor());
    m_marked = row;
    // move() starts from the grid's current row and not from m_marked, so both are set to the
    // clicked row.
    gSequence->setRow(row);
    gSequence->setRowBackColor(row, colourFromStored(vbYellow));
    bMoveUp->show();
    bMoveDown->show();
}

// Takes the marked row out and puts it back one place away. From row 3 down to 4, the old row 4
// slides to 3 on removal and the row goes in after it at 4, so the target needs no correction in
// either direction.
void frmBioRanges::move(int step)
{
    const int row = gSequence->row();
    const int target = row + step;
    // Row 1 cannot go up, because target 0 is the heading row, and the last row cannot go down.
    if (row < 1 || target < 1 || target >= gSequence->rows())
        return;
    const QStringList cells{gSequence->textMatrix(row, 0), gSequence->textMatrix(row, 1)};
    gSequence->removeItem(row);
    gSequence->addItem(cells, target);
    // The colour went with the removed row, so the new one is coloured again and becomes both the
    // mark and the current row, ready for the next step.
    gSequence->setRowBackColor(target, colourFromStored(vbYellow));
    m_marked = target;
    gSequence->setRow(target);
}

// Hands over the whole list from top to bottom, so a test's position in the grid is its place in
// the print order. Blank rows are left out.
void frmBioRanges::SaveSequence()
{
    trap(frmbioranges::kModule, QStringLiteral("SaveSequence"), [&] {
        QList<SequenceItem> items;
        for (int r = 1; r < gSequence->rows(); ++r)
            if (!gSequence->textMatrix(r, 0).isEmpty())
                items << SequenceItem{gSequence->textMatrix(r, 0), gSequence->textMatrix(r, 1)};
        SavePrintSequence(prefix(), items);
    });
}

void frmBioRanges::cmdExcel_Click()
{
    // The grids stand in the order of their tabs. The print sequence, tab 4, has no export, so the
    // button does nothing there.
    FlexGrid* grids[] = {gCodes, gNormal, gPlausible, gMasks};
    const int tab = SSTab1->currentIndex();
    if (tab < 0 || tab > 3)
        return;
    ExportGridToExcel(grids[tab], this, QString());
}

} // namespace qv

#include "moc_frmBioRanges.cpp"
