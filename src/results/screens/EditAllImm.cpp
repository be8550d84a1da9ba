// The endocrinology and immunology tabs of the general entry screen.
#include "results/screens/EditAllImm.h"
#include "definitions/AutoComments.h"
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllHooks.h"
#include "results/basEndocrinology.h"
#include "results/basImmunology.h"
#include "results/screens/frmComment.h"
#include "results/screens/frmEditAll.h"
#include "frame/widgets/basSharedScreen.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using namespace chemui;

namespace {

namespace editallimm {
// Passed to trap and SaveOrTell with the name of the routine, so both departments go by the
// screen's name.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallimm

// Columns both grids share; the rest differ (comment, marks, print, long name).
namespace editallimm::col {
// The first seven columns have the same numbers in both grids. From 7 on they part: the comment is
// column 8 in immunology and 7 in endocrinology, the print mark 9 and 8. Code that serves both
// tabs therefore asks commentCol() and printCol() instead of using a number.
enum { Test, Result, Units, Range, Flag, Alarm, VP };
// ImmCount is one more than the last column number. It sizes both the grid and the list of cells
// that load builds for a row, so a new column needs its constant, a higher count and a field in
// the format string together.
constexpr int ImmPC = 7, ImmComment = 8, ImmPrint = 9, ImmLongName = 10, ImmCount = 11;
constexpr int EndComment = 7, EndPrint = 8, EndCount = 9;
} // namespace col

// Gives the two tabs distinct object names for the same control: "gImm" with index 1 becomes
// "gImm_1". The name must be plain Latin-1 text.
QString indexed(const char* name, int index)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(index);
}

} // namespace

// One class serves both departments: index 0 makes the endocrinology tab, any other index the
// immunology tab. The order of the body matters. buildPage creates the widgets, connectHandlers
// and makeRecords then use them, and the lists are filled last, when the handlers are already
// live.
EditAllImm::EditAllImm(frmEditAll& screen, int index)
    : ChemistryTab(screen, index == 0 ? TabEndocrinology : TabImmunology, index == 0 ? ChemTab::End : ChemTab::Imm),
      m_index(index)
{
    buildPage();
    connectHandlers();
    // Takes pointers to widgets that buildPage has made, so it cannot come before it.
    makeRecords(immunology() ? QStringLiteral("Immunology") : QStringLiteral("Endocrinology"), &conditionBoxes, lImmRan,
                cIAdd, tINewValue);
    // Every immunology result valid closes the comment. (A validated
    // endocrinology tab stays open: its save validates again what it shows.)
    if (immunology())
        m_details->lockWith(QStringLiteral("Valid"));
    trap(editallimm::kModule, QStringLiteral("FillcSampleType"), [&] {
        // Adding items to an empty combo box selects the first one and signals a change, which
        // would run FillTests through the handler. The flag holds that back. As index 0 is then
        // already current, setCurrentIndex(0) signals nothing, and FillTests is called outright,
        // once.
        m_filling = true;
        cISampleType->addItems(ListTexts(QStringLiteral("ST"), false));
        m_filling = false;
        if (cISampleType->count() > 0) {
            cISampleType->setCurrentIndex(0);
            FillTests();
        }
    });
    trap(editallimm::kModule, QStringLiteral("FillUnits"), [&] {
        cIUnits->addItems(ListTexts(QStringLiteral("UN"), false));
        // No unit is chosen beforehand. The text comes from the test picked, by way of
        // cIAdd_Click, or from a deleted result put back into the add row.
        cIUnits->setCurrentIndex(-1);
        cIUnits->setEditText(QString());
    });
    // buildPage makes this box for endocrinology only, so the pointer also tells the two tabs
    // apart.
    if (cCat_1) {
        trap(editallimm::kModule, QStringLiteral("FillCats"), [&] {
            m_copyingCategory = true;
            for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Cat FROM Categorys ORDER BY ListOrder, Cat")))
                cCat_1->addItem(r["Cat"].trimmed());
            if (cCat_1->count() > 0)
                cCat_1->setCurrentIndex(0);
            m_copyingCategory = false;
        });
    }
}

// Creates and lays out the controls but connects nothing. The comment box, a report button and the
// print selection frame are not made here: they belong to the screen and are placed into this
// page, picked by department.
void EditAllImm::buildPage()
{
    const int i = m_index;
    gImm = new FlexGrid;
    gImm->setObjectName(indexed("gImm", i));
    // The test name in column 0 is data like the rest, so no column is set apart as a heading.
    gImm->setFixedCols(0);
    if (immunology()) {
        gImm->setCols(editallimm::col::ImmCount);
        gImm->setFormatString(QStringLiteral("<Test          |>Result    |<Units       |<Ref Range       |^N/E/I |^    "
                                             "|^VP  |^PC  |<Comment                 |^P  |<Long Name"));
        // Kept at no width: the user does not see the long name, but IsAllergy and the first print
        // marks in load read it back from the cell.
        gImm->setColWidth(editallimm::col::ImmLongName, 0);
    } else {
        gImm->setCols(editallimm::col::EndCount);
        gImm->setFormatString(QStringLiteral("<Test          |>Result    |<Units       |<Ref Range       |^H/L |^    "
                                             "|^VP  |<Comment                 |^P  "));
    }
    gImm->setRows(2);
    gImm->setToolTip(immunology() ? QStringLiteral("Immunology Results") : QStringLiteral("Endocrinology Results"));

    cISampleType = combo(indexed("cISampleType", i), false);
    cIAdd = combo(indexed("cIAdd", i), true);
    cIAdd->setMinimumWidth(120);
    tINewValue = new QLineEdit;
    tINewValue->setObjectName(indexed("tINewValue", i));
    cIUnits = combo(indexed("cIUnits", i), true);
    // Closed to typing, because the units follow from the test. cmdIAdd_Click still checks them
    // and stores them with the result.
    cIUnits->setEnabled(false);
    cmdIAdd = button(indexed("cmdIAdd", i), QStringLiteral("Add Result"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(QStringLiteral("Sample Type")));
    addRow->addWidget(cISampleType);
    addRow->addWidget(new QLabel(QStringLiteral("Test")));
    addRow->addWidget(cIAdd);
    addRow->addWidget(new QLabel(QStringLiteral("Value")));
    addRow->addWidget(tINewValue);
    addRow->addWidget(new QLabel(QStringLiteral("Units")));
    addRow->addWidget(cIUnits);
    addRow->addWidget(cmdIAdd);
    addRow->addStretch();

    Frame12 = new QGroupBox(QStringLiteral("Specimen Condition"));
    Frame12->setObjectName(indexed("Frame12", i));
    QStringList names;
    // Six names for six boxes. connectHandlers counts the boxes from 0 to 5 and conditionBox_Click
    // uses that number for the caption, so a change here has to be followed in both places.
    for (const char* n : {"Ih", "Iis", "Il", "Io", "Ig", "Ij"})
        names.append(indexed(n, i));
    conditionBoxes = makeConditionBoxes(Frame12, names);
    lImmRan = makeFastingLabel(indexed("lImmRan", i));
    lblRunDate = new QLabel;
    lblRunDate->setObjectName(immunology() ? QStringLiteral("lblIRundate") : QStringLiteral("lblEDate"));
    auto* middle = new QVBoxLayout;
    middle->addWidget(lImmRan);
    middle->addWidget(lblRunDate);
    if (!immunology()) {
        auto* catFrame = new QGroupBox(QStringLiteral("Category"));
        catFrame->setObjectName(QStringLiteral("Frame10_1"));
        cCat_1 = combo(QStringLiteral("cCat_1"), true);
        (new QVBoxLayout(catFrame))->addWidget(cCat_1);
        middle->addWidget(catFrame);
    }
    middle->addStretch();
    auto* deltaFrame = new QGroupBox(QStringLiteral("Delta Check"));
    lIDelta = new QLabel;
    lIDelta->setObjectName(indexed("lIDelta", i));
    lIDelta->setStyleSheet(QStringLiteral("color: blue"));
    lIDelta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(deltaFrame))->addWidget(lIDelta);

    grdOutstandings = makeOutstandingGrid(indexed("grdOutstandings", i));
    lblImmViewSplit = makeSplitLabel(indexed("lblImmViewSplit", i));
    cmdIremoveduplicates = button(indexed("cmdIremoveduplicates", i), QStringLiteral("Remove Duplicates"));
    bViewImmRepeat = button(indexed("bViewImmRepeat", i), QStringLiteral("View Repeat"));
    // Stays hidden until load has found repeats for the sample.
    bViewImmRepeat->hide();
    bImmRePrint = button(indexed("bImmRePrint", i), QStringLiteral("Re-Print"));
    cmdGetBio = button(immunology() ? QStringLiteral("cmdGetBio") : QStringLiteral("cmdGetBioEnd"),
                       QStringLiteral("Get Bio Tests"));
    // The side buttons two abreast beside the rows below the grid, as on the
    // biochemistry tab, so that Save, Validate and the comment box stay in
    // view on a small display.
    auto* right = new QVBoxLayout;
    right->addWidget(grdOutstandings, 1);
    right->addWidget(lblImmViewSplit);
    auto* sideButtons = new QGridLayout;
    sideButtons->addWidget(cmdIremoveduplicates, 0, 0);
    sideButtons->addWidget(bViewImmRepeat, 0, 1);
    sideButtons->addWidget(bImmRePrint, 1, 0);
    sideButtons->addWidget(immunology() ? f.cmdViewImmRep : f.cmdViewReports, 1, 1);
    sideButtons->addWidget(cmdGetBio, 2, 0);
    right->addLayout(sideButtons);
    right->addWidget(f.fraSelectPrint[immunology() ? 0 : 3]);

    cmdSaveImm = button(indexed("cmdSaveImm", i), QStringLiteral("Save Details"));
    // Opened through setSaveEnabled once the user changes something.
    cmdSaveImm->setEnabled(false);
    bValidateImm = button(indexed("bValidateImm", i), QStringLiteral("&Validate"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdSaveImm);
    buttons->addWidget(bValidateImm);
    buttons->addStretch();
    auto* commentBox = new QVBoxLayout;
    commentBox->addWidget(new QLabel(immunology() ? QStringLiteral("Immunology Comments")
                                                  : QStringLiteral("Endocrinology Comments")));
    f.txtImmComment[size_t(i)]->setMaximumHeight(70);
    commentBox->addWidget(f.txtImmComment[size_t(i)]);
    auto* commentRow = new QHBoxLayout;
    commentRow->addLayout(commentBox, 1);
    commentRow->addLayout(buttons);

    auto* grid = new QGridLayout(m_page);
    // The result grid spans three columns of row 0, and the side column runs down beside it over
    // three rows. Row 0 alone has a stretch factor, so extra height goes to the results, while
    // extra width goes to column 2 with the delta text.
    grid->addWidget(gImm, 0, 0, 1, 3);
    grid->addLayout(right, 0, 3, 3, 1);
    grid->addLayout(addRow, 1, 0, 1, 3);
    grid->addWidget(Frame12, 2, 0);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(deltaFrame, 2, 2);
    grid->addLayout(commentRow, 3, 0, 1, 4);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

// Signal connections have m_page as their context, so they end when the page is destroyed. Event
// hooks are children of the control they watch and go with it. Both kinds of handler capture this
// object by pointer.
void EditAllImm::connectHandlers()
{
    listOnly(cISampleType);
    listOnly(cIUnits);
    // Another sample type means another list of tests. While the constructor fills the box the
    // flag keeps this quiet.
    QObject::connect(cISampleType, qOverload<int>(&QComboBox::currentIndexChanged), m_page, [this] {
        if (!m_filling)
            FillTests();
    });
    installAutoComplete(cIAdd, false);
    onLostFocus(cIAdd, [this] { cIAdd_LostFocus(); });
    // The activated signal comes from a choice by the user, not from code that sets the index or
    // text. That is why cIAdd_LostFocus calls cIAdd_Click itself after it has completed a typed
    // name.
    QObject::connect(cIAdd, qOverload<int>(&QComboBox::activated), m_page, [this] { cIAdd_Click(); });
    onLostFocus(tINewValue, [this] { tINewValue_LostFocus(); });
    // Returning false lets the key go on to the box, so normal typing is untouched. F2 and F3 are
    // taken out on the immunology tab, where they expand a code or open the pick list; on the
    // endocrinology tab they pass through.
    new EventHook(tINewValue, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (!immunology() || (key != Qt::Key_F2 && key != Qt::Key_F3))
            return false;
        tINewValue_KeyDown(key);
        return true;
    });
    QObject::connect(cmdIAdd, &QPushButton::clicked, m_page, [this] { cmdIAdd_Click(); });
    QObject::connect(gImm, &FlexGrid::clicked, m_page, [this] { gImm_Click(gImm->mouseRow(), gImm->mouseCol()); });
    QObject::connect(gImm, &FlexGrid::mouseMoved, m_page, [this] { f.resetInactivity(); });
    QObject::connect(grdOutstandings, &FlexGrid::clicked, m_page, [this] { grdOutstandings_Click(); });
    QObject::connect(grdOutstandings, &FlexGrid::mouseMoved, m_page, [this] { f.resetInactivity(); });
    onClick(lblImmViewSplit, [this] { lblImmViewSplit_Click(); });
    QObject::connect(cmdIremoveduplicates, &QPushButton::clicked, m_page, [this] { cmdIremoveduplicates_Click(); });
    QObject::connect(bViewImmRepeat, &QPushButton::clicked, m_page, [this] { bViewImmRepeat_Click(); });
    QObject::connect(bImmRePrint, &QPushButton::clicked, m_page, [this] { f.bImmRePrint_Click(m_index); });
    QObject::connect(cmdGetBio, &QPushButton::clicked, m_page, [this] { cmdGetBio_Click(); });
    onClick(lImmRan, [this] { lImmRan_Click(); });
    // The box number is captured by value, since the loop variable is gone when a click arrives.
    for (int b = 0; b < 6; ++b)
        QObject::connect(conditionBoxes[size_t(b)], &QCheckBox::clicked, m_page, [this, b] { conditionBox_Click(b); });
    QPlainTextEdit* comment = f.txtImmComment[size_t(m_index)];
    hookCommentBox(
        comment,
        [this](int key) {
            // Only F2 and F3 are consumed; any other key must reach the box or nothing could be
            // typed.
            if (key != Qt::Key_F2 && key != Qt::Key_F3)
                return false;
            txtImmComment_KeyDown(key);
            return true;
        },
        [] { return true; },
        [this] {
            if (!m_valid)
                setSaveEnabled(true);
        });
    // The signal also comes when code sets the text, as a load or a specimen condition does.
    // Asking for the focus and for a box open to typing leaves the user's own edits. Code that
    // changes the comment and wants it saved has to enable Save itself.
    QObject::connect(comment, &QPlainTextEdit::textChanged, m_page, [this, comment] {
        if (comment->hasFocus() && !comment->isReadOnly() && !m_valid)
            setSaveEnabled(true);
    });
    QObject::connect(cmdSaveImm, &QPushButton::clicked, m_page, [this] { cmdSaveImm_Click(); });
    QObject::connect(bValidateImm, &QPushButton::clicked, m_page, [this] { bValidateImm_Click(); });

    // Each box writes into the other, so a flag stops the echo. Without it, typing here would
    // change the other box, whose handler would set this text again and move the caret to its end
    // in the middle of typing. Typing opens Save, while choosing from the list goes to
    // cCat_1_Click, which stores at once.
    if (cCat_1) {
        // The two category boxes show one category.
        QObject::connect(f.cCat_0, &QComboBox::editTextChanged, m_page, [this](const QString& t) {
            if (m_copyingCategory)
                return;
            m_copyingCategory = true;
            cCat_1->setEditText(t);
            m_copyingCategory = false;
        });
        QObject::connect(cCat_1->lineEdit(), &QLineEdit::textEdited, m_page, [this](const QString& t) {
            m_copyingCategory = true;
            f.cCat_0->setEditText(t);
            m_copyingCategory = false;
            setSaveEnabled(true);
        });
        QObject::connect(cCat_1, qOverload<int>(&QComboBox::activated), m_page, [this] { cCat_1_Click(); });
    }
}

// ------------------------------------------------------------------ the tab and the frame

void EditAllImm::clear()
{
    // This is the category the shown results were read with, not the text in the box. With no
    // results on show there is none, and load sets it again.
    m_shownCategory.clear();
    emptyAddRow();
    frmEditAll::ClearOutstandingGrid(grdOutstandings);
    clearRecords();
    showCondition(conditionBoxes, SpecimenCondition{});
    lIDelta->clear();
    lblRunDate->clear();
    // Left true, an emptied tab would refuse code expansion in the comment, its Save button would
    // validate, and the Validate button would ask for a password to withdraw.
    m_valid = false;
    clearDetails();
}

QPlainTextEdit* EditAllImm::commentBox() const
{
    return f.txtImmComment[size_t(m_index)];
}

QString EditAllImm::detailsMessage() const
{
    return immunology() ? QStringLiteral("Immunology Details have changed!") : QStringLiteral("Endocrinology Details have changed!");
}

void EditAllImm::setSaveEnabled(bool on)
{
    cmdSaveImm->setEnabled(on);
}

// The views of the results are worked out with the patient's sex, so a loaded tab has to be built
// again. A tab not yet loaded will take the new value when it is.
void EditAllImm::sexChanged()
{
    if (f.tabLoaded(tab()))
        reload();
}

void EditAllImm::restoreSettings()
{
    setSplit(lblImmViewSplit, f.splitView(splitKey()));
}

void EditAllImm::storeSettings()
{
    f.setSplitView(splitKey(), splitWord(lblImmViewSplit));
}

// Rows without a record behind them, such as an empty filler row, are left out. A cell with
// neither tick nor cross is passed on as no mark, so the caller can tell "not chosen" from
// "crossed out".
QList<PrintSelectionRow> EditAllImm::printSelection() const
{
    QList<PrintSelectionRow> rows;
    for (int r = gImm->fixedRows(); r < gImm->rows(); ++r) {
        if (!recordOfRow(r))
            continue;
        const GridPicture p = gImm->cellPicture(r, printCol());
        rows.append({gImm->textMatrix(r, editallimm::col::Test),
                     p == GridPicture::Tick ? PrintMark::Tick : p == GridPicture::Cross ? PrintMark::Cross : PrintMark::None});
    }
    return rows;
}

// Looks only at rows ticked for printing, and endocrinology answers no. A short name whose second
// letter is X, in either case, decides at once: "RX1" gives yes. Otherwise the long names
// collected so far are judged together by AnyAllergyTest.
bool EditAllImm::IsAllergy() const
{
    bool allergy = false;
    trap(editallimm::kModule, QStringLiteral("IsAllergy"), [&] {
        if (!immunology())
            return;
        QStringList longNames;
        for (int r = gImm->fixedRows(); r < gImm->rows(); ++r) {
            if (gImm->cellPicture(r, editallimm::col::ImmPrint) != GridPicture::Tick)
                continue;
            const QString test = gImm->textMatrix(r, editallimm::col::Test);
            // The length is tested first because at(1) on a shorter name would read past its end.
            // The return leaves just the lambda; the answer is carried out in allergy.
            if (test.size() >= 2 && test.at(1).toUpper() == QLatin1Char('X')) {
                allergy = true;
                return;
            }
            longNames.append(gImm->textMatrix(r, editallimm::col::ImmLongName));
        }
        allergy = AnyAllergyTest(longNames);
    });
    return allergy;
}

void EditAllImm::emptyAddRow()
{
    cIAdd->setCurrentIndex(-1);
    cIAdd->setEditText(QString());
    tINewValue->clear();
    cIUnits->setCurrentIndex(-1);
    cIUnits->setEditText(QString());
    addRowStored();
}

// ------------------------------------------------------------------ loading

void EditAllImm::load()
{
    trap(editallimm::kModule, immunology() ? QStringLiteral("LoadImmunology") : QStringLiteral("LoadEndocrinology"), [&] {
        // With no sample number nothing is touched, and the tab keeps what it shows; emptying it
        // is the work of clear().
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        const qint64 n = sample();
        const QString sampleText = QString::number(n);
        // The automatic comment rules write before the results and comment are read.
        f.autoCommentsAdded(f.txtImmComment[size_t(m_index)],
                            CheckAutoComments(sampleText, immunology() ? QStringLiteral("Immunology") : QStringLiteral("Endocrinology")));
        const DeltaPatient p = patient();
        // Taken back first and set again below when the patient can be looked up, so the mark of
        // the sample before does not linger.
        f.setTabHasHistory(tab(), false);
        lblRunDate->clear();
        // The end of a load may hide this button for one sample, so it is shown again before the
        // next is judged.
        if (immunology())
            cmdGetBio->show();
        // Condition and fasting start open for each load and are closed below by the first
        // validated result met. Without this they would stay closed after a validated sample.
        Frame12->setEnabled(true);
        setFastingOpen(true);
        QPlainTextEdit* comment = f.txtImmComment[size_t(m_index)];
        if (immunology())
            comment->setReadOnly(false);
        clearRecords();
        lIDelta->clear();
        bViewImmRepeat->hide();
        const QString caption = immunology() ? QStringLiteral("Immunology") : QStringLiteral("Endocrinology");
        f.ssTabAll->setTabText(tab(), caption);
        // False until the rows have been read and judged, so a load broken off halfway does not
        // leave the tab marked as validated.
        m_valid = false;
        // The condition boxes and the fasting label as stored, under what the
        // user changed and has not saved.
        loadDetails();
        if (!p.name.isEmpty() && p.dob.isValid())
            f.setTabHasHistory(tab(), HasHistory(m_dept, p));

        // Remembered together with the results read by it. Saving and the check on who may change
        // a test work with this category, so text typed into the box later does not alter what the
        // shown rows mean.
        m_shownCategory = category();
        std::optional<BIEResults> results =
            BIEResults::Load(discipline(), sampleText, QStringLiteral("Results"), 0, 0, 0, m_shownCategory);
        // The hook may be unset. If it returns true the results are read a second time, and
        // everything below works on that second reading.
        if (results && ChemistrySideScreens::calculated && ChemistrySideScreens::calculated(f, discipline(), *results))
            results = BIEResults::Load(discipline(), sampleText, QStringLiteral("Results"), 0, 0, 0, m_shownCategory);
        const bool sex = sexKnown();
        const bool realImm = REALIMM();
        const bool delta = !p.name.isEmpty() && p.dob.isValid();
        QString lines;
        if (results && results->Count() > 0)
            f.ssTabAll->setTabText(tab(), QStringLiteral(">>") + caption + QStringLiteral("<<"));
        // The patient's earlier results of the tests compared, read together.
        EarlierResults earlier;
        if (delta && results) {
            // Only codes marked for the delta check are collected, and one call fetches the
            // earlier results for them all instead of one query for each row. Without a name and a
            // valid date of birth the set stays empty, and no row below gets a delta line.
            QStringList codes;
            for (const BIEResultPtr& rp : *results)
                if (rp->DoDelta)
                    codes.append(rp->Code);
            trap(editallimm::kModule, QStringLiteral("DoDeltaCheck"), [&] { earlier = DoDeltaChecks(m_dept, codes, p); });
        }
        // A load that gave no results skips the rows but still goes through the steps after them,
        // so captions, buttons and outstanding tests match the empty tab. Item() counts from 1,
        // which makes Item(Count()) the last record.
        if (results) {
            // The run time shown is the last record's (or the sample's latest run, by option).
            if (results->Count() > 0)
                lblRunDate->setText(Format(GetLatestRunDateTime(discipline(), sampleText, results->Item(results->Count())->RunTime),
                                           QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            for (const BIEResultPtr& rp : *results) {
                // Works on a copy, because the virology translation may change what is shown. The
                // result as loaded is still at hand in rp->Result and is given to addRecordRow
                // beside the changed copy.
                BIEResult r = *rp;
                if (!immunology() && r.Analyser.compare(QLatin1String("VIROLOGY"), Qt::CaseInsensitive) == 0)
                    TranslateEndResultVirology(r.Code, r.Result);
                const ResultView v = immunology() ? ImmView(r, sex, realImm) : EndView(r, sex);
                const QString listUnits = r.UnitsText; // read with the record
                QStringList cells(immunology() ? editallimm::col::ImmCount : editallimm::col::EndCount);
                cells[editallimm::col::Test] = r.ShortName;
                cells[editallimm::col::Result] = v.result;
                // The units text from the list is preferred; if it is empty, the stored units are
                // shown as they are. The cell may therefore differ from r.Units, which is what the
                // add check compares.
                cells[editallimm::col::Units] = listUnits.isEmpty() ? r.Units : listUnits;
                cells[editallimm::col::Range] = v.range;
                cells[editallimm::col::Flag] = v.flag;
                cells[editallimm::col::VP] = StatusMarks(r);
                if (immunology()) {
                    cells[editallimm::col::ImmPC] = r.Pc;
                    cells[editallimm::col::ImmComment] = r.Comment;
                    cells[editallimm::col::ImmLongName] = r.LongName;
                } else {
                    cells[editallimm::col::Alarm] = r.Flags == QLatin1String("1") ? QStringLiteral("C") : QString();
                    cells[editallimm::col::EndComment] = r.Comment.trimmed();
                }
                // One validated result is enough to close these two, whereas m_valid below depends
                // on all of them. With one of two results validated, the condition is closed but
                // the tab still offers Validate.
                if (r.Valid != 0) {
                    // A validated result fixes the specimen condition and the fasting state.
                    Frame12->setEnabled(false);
                    setFastingOpen(false);
                }
                const int row = addRecordRow(r, cells, rp->Result);
                // The colour runs from column 0 to the comment, leaving the print mark out.
                paintRow(gImm, row, v.colour, 0, immunology() ? editallimm::col::ImmComment : editallimm::col::EndComment);
                // Tool tips of the cells.
                if (!v.result.trimmed().isEmpty())
                    gImm->setCellToolTip(row, editallimm::col::Result, v.result);
                if (!r.Comment.trimmed().isEmpty())
                    gImm->setCellToolTip(row, commentCol(), r.Comment);
                if (immunology()) {
                    gImm->setCellToolTip(row, editallimm::col::ImmPC, PhoneMarkTip(r.Pc));
                    gImm->setCellToolTip(row, editallimm::col::ImmPrint, r.ShortName);
                } else {
                    if (!r.ShortName.trimmed().isEmpty())
                        gImm->setCellToolTip(row, editallimm::col::Test, r.LongName);
                    gImm->setCellToolTip(row, editallimm::col::Alarm, PhoneMarkTip(cells[editallimm::col::Alarm]));
                }
                // A line needs three things: the test is marked for the check, an earlier result
                // was found for its code, and the delta function returns text for the pair. The
                // value compared is the one shown, after ImmView or EndView.
                if (const std::optional<EarlierResult> e = r.DoDelta ? earlier.of(r.Code) : std::nullopt) {
                    const std::optional<QString> line = immunology() ? ImmDelta(r, v.result, *e, p.sampleDate)
                                                                     : EndDelta(r, v.result, *e, p.sampleDate);
                    if (line)
                        lines += *line;
                }
            }
        }
        // The delta lines are parted by carriage returns, which are turned into line feeds for the
        // label. The trim drops the last one.
        lIDelta->setText(QString(lines).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());

        FixG(gImm);
        m_valid = allShownValid();
        setValidateCaption(bValidateImm, m_valid);
        // The urgent mark is for work still open, so it goes once all results are valid.
        f.lblUrgent->setVisible(!m_valid && f.SampleUrgent);
        if (immunology()) {
            // Every result valid closes the comment: the lock as read goes
            // with the details and every save of them, and typing kept from
            // before it was taken elsewhere is not offered for saving.
            comment->setReadOnly(m_valid);
            setLockAsRead(m_valid);
            if (m_valid)
                setSaveEnabled(false);
        }

        loadOutstanding(grdOutstandings);
        bViewImmRepeat->setVisible(HasRepeats(m_dept, n));
        // With no record or one, the button stays visible as set at the start of the load. From
        // two records on, it is shown only if the sample has biochemistry protein results.
        if (immunology() && m_records.size() >= 2 && !gImm->textMatrix(gImm->fixedRows(), editallimm::col::Test).isEmpty())
            cmdGetBio->setVisible(HasBioProteinResults(n));

        // Every row below the heading goes in, even one without a record, because the answers are
        // matched by position: with one heading row, entry 2 of the list belongs to grid row 3.
        // Skipping a row here would shift the marks of those after it.
        QList<PrintMarkRow> marks;
        for (int row = gImm->fixedRows(); row < gImm->rows(); ++row)
            marks.append({gImm->textMatrix(row, editallimm::col::Test), gImm->textMatrix(row, editallimm::col::Result),
                          gImm->textMatrix(row, editallimm::col::VP), false,
                          immunology() ? gImm->textMatrix(row, editallimm::col::ImmLongName) : QString(), PrintMark::None});
        const QList<PrintMark> initial = InitialPrintMarks(discipline(), marks);
        for (int k = 0; k < initial.size(); ++k)
            if (initial[k] != PrintMark::None)
                gImm->setCellPicture(gImm->fixedRows() + k, printCol(),
                                     initial[k] == PrintMark::Tick ? GridPicture::Tick : GridPicture::Cross);
        f.CheckAuditTrail();
        f.EnableBarCodePrinting();
        f.CheckCorvexStatus();
        // Faxing is open only when the whole tab is validated.
        f.bFAX->setEnabled(m_valid);
    });
}

// ------------------------------------------------------------------ add row

void EditAllImm::FillTests()
{
    trap(editallimm::kModule, immunology() ? QStringLiteral("FillcIAdd") : QStringLiteral("FillcEAdd"), [&] {
        cIAdd->clear();
        cIAdd->addItems(TestList(m_dept, cISampleType->currentText()));
        // Filling the list selects its first test; undoing that makes the user choose one, so no
        // result is added to a test by accident.
        cIAdd->setCurrentIndex(-1);
        cIAdd->setEditText(QString());
    });
}

void EditAllImm::cIAdd_Click()
{
    trap(editallimm::kModule, QStringLiteral("cIAdd_Click"), [&] {
        // The box is opened just for the change and closed again, so the units remain out of the
        // user's reach.
        cIUnits->setEnabled(true);
        cIUnits->setEditText(UnitsForTest(m_dept, cIAdd->currentText()));
        cIUnits->setEnabled(false);
    });
}

void EditAllImm::cIAdd_LostFocus()
{
    trap(editallimm::kModule, QStringLiteral("cIAdd_LostFocus"), [&] {
        const QString typed = cIAdd->currentText();
        const QString known = QueryCombo(cIAdd);
        // A text that matches no test is wiped, so the add row does not keep a name that cannot be
        // stored.
        if (known.isEmpty()) {
            cIAdd->setEditText(QString());
            return;
        }
        // Runs when the typed text was completed or spelled differently, or when there are no
        // units yet. A name that is already exact and has its units is left alone, which spares a
        // second lookup.
        if (known != typed || cIUnits->currentText().isEmpty()) {
            cIAdd->setCurrentIndex(cIAdd->findText(known));
            cIAdd->setEditText(known);
            cIAdd_Click();
        }
    });
}

void EditAllImm::tINewValue_LostFocus()
{
    const QString v = tINewValue->text();
    // Only text that is not a number is trimmed here. Blanks around a number do no harm, as
    // cmdIAdd_Click trims the value before storing it.
    if (!IsNumeric(v) && v.trimmed() != v)
        tINewValue->setText(v.trimmed());
}

void EditAllImm::tINewValue_KeyDown(int key)
{
    trap(editallimm::kModule, QStringLiteral("tINewValue_KeyDown"), [&] {
        if (!immunology())
            return;
        if (key == Qt::Key_F2) {
            // The typed text is taken as a code of the "IR" list. An unknown code gives an empty
            // answer, and then the text stays as typed instead of being lost.
            const QString text = ListText(QStringLiteral("IR"), tINewValue->text());
            if (!text.isEmpty())
                tINewValue->setText(text);
            tINewValue->end(false);
        } else if (key == Qt::Key_F3) {
            frmMessages picker;
            for (const QString& t : ListTexts(QStringLiteral("IR"), false))
                picker.lstComm->addItem(t.trimmed());
            picker.f = &f;
            picker.T = tINewValue;
            picker.showModal();
            tINewValue->end(false);
        }
    });
}

// Checks from the cheapest to the most costly: blanks, a test already in the grid, the definition
// of test, units and sample type, and last the write itself. Each failure returns with the add row
// as typed, so the user can correct it.
void EditAllImm::cmdIAdd_Click()
{
    trap(editallimm::kModule, QStringLiteral("cmdIAdd_Click"), [&] {
        f.resetInactivity();
        const QString name = cIAdd->currentText().trimmed();
        const QString value = tINewValue->text().trimmed();
        if (name.isEmpty() || value.isEmpty() || f.txtSampleID->text().trimmed().isEmpty())
            return;
        // Compares the short names without regard to case, so "tsh" is refused when "TSH" is on
        // show. This sees only the rows in the grid; a result stored since then is caught by
        // AddTypedResult.
        for (int row = gImm->fixedRows(); row < gImm->rows(); ++row) {
            if (recordOfRow(row) && gImm->textMatrix(row, editallimm::col::Test).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                iMsg(immunology() ? QStringLiteral("Test already in List!")
                                  : QStringLiteral("Test already Exists. Please delete before adding!"),
                     vbExclamation);
                return;
            }
        }
        const QString bad = immunology() ? Check_Imm(name, cIUnits->currentText(), cISampleType->currentText())
                                         : Check_End(name, cIUnits->currentText(), cISampleType->currentText());
        // The check returns the name of what is wrong, which becomes the start of the message; an
        // empty answer means test, units and sample type agree.
        if (!bad.isEmpty()) {
            iMsg(bad + QStringLiteral(" is incorrect!"), vbExclamation);
            return;
        }
        TypedResult t;
        t.tab = m_dept;
        t.sample = sample();
        t.code = CodeForShort(m_dept, name);
        t.value = value;
        t.units = cIUnits->currentText();
        t.sampleType = ListCodeFor(QStringLiteral("ST"), cISampleType->currentText());
        t.runDate = f.dtRunDate->date();
        t.now = Clock::now();
        // False means the test is already stored though the grid did not show it. The reload
        // brings it into view, and the return comes before emptyAddRow, so the typed value is not
        // dropped.
        if (!AddTypedResult(t)) {
            iMsg(immunology() ? QStringLiteral("Test already in List!")
                              : QStringLiteral("Test already Exists. Please delete before adding!"),
                 vbExclamation);
            reload();
            return;
        }
        // The add row is emptied only after the result has been stored and the tab read again.
        reload();
        emptyAddRow();
    });
}

// ------------------------------------------------------------------ grid

void EditAllImm::gImm_Click(int row, int column)
{
    // The column clicked decides what happens. The print column only flips a mark and needs no
    // permission. Everything else must pass the site check and, for a validated result, the
    // password. After that the phone mark and the comment have their own columns, and a click on
    // any other column offers to delete the result.
    trap(editallimm::kModule, QStringLiteral("gImm_Click"), [&] {
        f.resetInactivity();
        const BIEResult* rec = recordOfRow(row);
        if (!rec || column < 0)
            return;
        const QString test = gImm->textMatrix(row, editallimm::col::Test);
        if (test.trimmed().isEmpty())
            return;
        // A tick becomes a cross; a cross or an empty cell becomes a tick. Only the picture
        // changes, and nothing is stored.
        if (column == printCol()) {
            gImm->setCellPicture(row, column,
                                 gImm->cellPicture(row, column) == GridPicture::Tick ? GridPicture::Cross : GridPicture::Tick);
            return;
        }
        // Code and index are copied out now, because reading the tab again clears the records that
        // rec points into. The row's data holds the index of its record in m_records, which need
        // not equal the row number.
        const QString code = rec->Code;
        const int index = gImm->rowData(row).toInt();
        // The definition the result is shown by, whatever category was typed since.
        if (!TestOfThisSite(m_dept, code, sample(), shownCategory())) {
            iMsg(QStringLiteral("You are not authorised to change this test"), vbExclamation);
            return;
        }
        // The password opens a result shown valid. One validated at another
        // workstation since it was shown is that workstation's lock: each
        // write below goes only over the row as shown, and is refused so.
        const bool valid = gImm->textMatrix(row, editallimm::col::VP).contains(QLatin1Char('V'));
        if (valid && !passwordAgain(QStringLiteral("Valid Result! Enter Password")))
            return;
        // The row as the user saw it goes with every write below, so that the write can be refused
        // if the stored row has changed since.
        const ShownResult asRead = asShown(*rec, valid);
        if (immunology() && column == editallimm::col::ImmPC) {
            const QString mark = NextPhoneMark(gImm->textMatrix(row, editallimm::col::ImmPC), true);
            // The mark cycles from the one shown, and goes only over it.
            ShownResult markRead = asRead;
            markRead.mark = rec->Pc;
            if (!storeResultRow(QStringLiteral("gImm_Click"), [&] { SetPhoneMark(m_dept, sample(), code, mark, markRead); }))
                return;
            // Cell, tool tip and record are changed together. The next click takes the new mark
            // from the cell and the expected old one from the record; if they differed, it would
            // be refused as changed elsewhere.
            gImm->setTextMatrix(row, editallimm::col::ImmPC, mark);
            gImm->setCellToolTip(row, editallimm::col::ImmPC, PhoneMarkTip(mark));
            m_records[index].Pc = mark;
            return;
        }
        if (column == commentCol()) {
            frmComment editor;
            editor.Discipline = immunology() ? QStringLiteral("IMM") : QStringLiteral("END");
            // The comment as read comes from the record, not the cell, and is what the stored one
            // is compared with. It is taken before the editor opens, since the dialog can stay
            // open for long.
            const QString shown = m_records[index].Comment;
            editor.setComment(resultCommentToEdit(code, gImm->textMatrix(row, column)));
            editor.showModal();
            if (!editor.saved())
                return;
            const QString comment = editor.Comment();
            // Refused: the tab shows the stored rows again.
            if (!storeResultComment(QStringLiteral("gImm_Click"), test, asRead, comment, shown))
                return;
            // The record follows the cell here as well, so a second edit starts from the comment
            // just stored.
            gImm->setTextMatrix(row, column, comment);
            gImm->setCellToolTip(row, column, comment.trimmed());
            m_records[index].Comment = comment;
            return;
        }
        if (iMsg(QStringLiteral("DELETE ") + test + QStringLiteral(" !"), vbYesNo + vbQuestion) != vbYes)
            return;
        // The deleted result goes into the add row: what is typed there is asked about first.
        const BIEResult deleted = *rec;
        if (!addRowMayGo())
            return;
        // A refused delete stops here, so the add row is not filled with a result that still
        // exists.
        if (!storeResultRow(QStringLiteral("gImm_Click"), [&] { DeleteResult(m_dept, sample(), code, asRead); }))
            return;
        // The reload must come before the add row is filled and after the copy was made: rec is no
        // longer valid from here on, and deleted supplies value and units.
        reload();
        cIAdd->setEditText(test.trimmed());
        tINewValue->setText(deleted.Result);
        // The units as stored (a code such as "UL"), which the add check compares; not the text shown.
        cIUnits->setEditText(deleted.Units);
        deletedForAmending();
        if (tINewValue->isVisible() && tINewValue->isEnabled())
            tINewValue->setFocus();
    });
}

void EditAllImm::grdOutstandings_Click()
{
    f.resetInactivity();
    outstandingClick(grdOutstandings);
}

void EditAllImm::lblImmViewSplit_Click()
{
    cycleSplit(lblImmViewSplit);
    // Stored at once, without waiting for storeSettings.
    f.setSplitView(splitKey(), splitWord(lblImmViewSplit));
}

void EditAllImm::cmdIremoveduplicates_Click()
{
    f.resetInactivity();
    // Fewer than two rows cannot hold a duplicate, so neither a write nor a reload is needed.
    if (m_records.size() < 2)
        return;
    // A row changed or validated at another workstation since the tab was
    // read: nothing is removed, and the tab shows the stored rows.
    SaveOrTell(editallimm::kModule, QStringLiteral("cmdIremoveduplicates_Click"), QStringLiteral("results"), QString::number(sample()),
               [&] { RemoveDuplicates(m_dept, sample(), shownRuns()); }, {});
    // Runs whether or not the removal went through, so the grid shows what is stored in either
    // case.
    trap(editallimm::kModule, QStringLiteral("cmdIremoveduplicates_Click"), [&] { reload(); });
}

void EditAllImm::bViewImmRepeat_Click()
{
    trap(editallimm::kModule, QStringLiteral("bViewImmRepeat_Click"), [&] {
        f.resetInactivity();
        if (ChemistrySideScreens::viewRepeats)
            ChemistrySideScreens::viewRepeats(f, discipline());
    });
}

void EditAllImm::cmdGetBio_Click()
{
    trap(editallimm::kModule, immunology() ? QStringLiteral("cmdGetBio_Click") : QStringLiteral("cmdGetBioEnd_Click"), [&] {
        // The cast gives null if the biochemistry tab is not of this type. Immunology then goes on
        // to the copy, while endocrinology finds no validated result and stops with the message.
        auto* bio = dynamic_cast<EditAllBio*>(f.departmentTab(TabBiochemistry));
        if (bio)
            bio->readAgainKeepingTyped();
        // Endocrinology copies only if at least one biochemistry result is validated. The tab was
        // read again just before, so this judges the present state and not an older display.
        if (!immunology()) {
            const bool anyValid = bio && std::any_of(bio->shownRecords().begin(), bio->shownRecords().end(),
                                                     [](const BIEResult& r) { return r.Valid != 0; });
            if (!anyValid) {
                iMsg(QStringLiteral("No validated results found"), vbInformation);
                return;
            }
        }
        if (ChemistrySideScreens::copyFromBiochemistry)
            ChemistrySideScreens::copyFromBiochemistry(f, !immunology());
        reload();
    });
}

// ------------------------------------------------------------------ condition, fasting, comment, category

void EditAllImm::lImmRan_Click()
{
    trap(editallimm::kModule, QStringLiteral("lImmRan_Click"), [&] {
        if (!fastingOpen())
            return;
        // The label is turned over before the reload, which keeps unsaved changes and so reads the
        // rows again under the new state. Save is enabled last, as a reload may close it.
        showFasting(!fastingShown());
        reload();
        setSaveEnabled(true);
    });
}

void EditAllImm::conditionBox_Click(int box)
{
    trap(editallimm::kModule, QStringLiteral("Ih_MouseUp"), [&] {
        // Both ticking and unticking count as a change to save. Only ticking adds to the comment;
        // unticking leaves the words there for the user to remove. The blank put between is
        // trimmed away again if the comment was empty.
        setSaveEnabled(true);
        if (!conditionBoxes[size_t(box)]->isChecked())
            return;
        QPlainTextEdit* comment = f.txtImmComment[size_t(m_index)];
        comment->setPlainText(
            QString(comment->toPlainText().trimmed() + QLatin1Char(' ') + SpecimenConditionCaption(box)).trimmed());
    });
}

void EditAllImm::txtImmComment_KeyDown(int key)
{
    trap(editallimm::kModule, QStringLiteral("txtImmComment_KeyDown"), [&] {
        QPlainTextEdit* box = f.txtImmComment[size_t(m_index)];
        // A validated tab or a locked comment box takes no expansion, since setPlainText would get
        // past the read-only state, which stops typing only.
        if (m_valid || box->isReadOnly())
            return;
        const QString list = immunology() ? QStringLiteral("IM") : QStringLiteral("EN");
        if (key == Qt::Key_F2) {
            const CodeLookup lookup = [list](const QString& code) { return ListText(list, code); };
            const auto e = immunology() ? ExpandImmComment(box->toPlainText(), box->textCursor().position(), lookup)
                                        : ExpandEndComment(box->toPlainText(), box->textCursor().position(), lookup);
            // Nothing to expand at the caret: text and Save button stay as they were.
            if (!e)
                return;
            // Setting the text sends the caret back to the start, so it is placed afterwards.
            box->setPlainText(e->text);
            placeCaret(box, e->caret);
        } else if (key == Qt::Key_F3) {
            frmMessages picker;
            for (const QString& t : ListTexts(list, false))
                picker.lstComm->addItem(t.trimmed());
            picker.f = &f;
            picker.T = box;
            picker.showModal();
        }
        setSaveEnabled(true);
    });
}

void EditAllImm::cCat_1_Click()
{
    trap(editallimm::kModule, QStringLiteral("cCat_Click"), [&] {
        // Before the tab is loaded there is no sample on show whose category could be stored.
        if (!cCat_1 || !f.tabLoaded(tab()))
            return;
        const QString cat = cCat_1->currentText();
        // A category picked from the list is stored at once, unlike a typed one, which waits for
        // Save. The flag then keeps the other box from writing back into this one.
        storeCategory(cat);
        m_copyingCategory = true;
        f.cCat_0->setEditText(cat);
        m_copyingCategory = false;
    });
}

// ------------------------------------------------------------------ save and validation

void EditAllImm::SaveTab(bool validate, bool withdraw, bool withComments)
{
    // Gathers everything the save needs from the controls first and hands it to SaveChemistryTab
    // in one piece. validate marks the shown results valid, withdraw takes that back, and
    // withComments sends the changed comments along. A sample number of 0 writes nothing.
    const qint64 n = sample();
    if (n == 0)
        return;
    f.txtSampleID->setText(QString::number(n));
    ChemistrySave s;
    s.tab = m_dept;
    s.sample = n;
    // The ranges kept are those the results were shown with: a category typed
    // in the box since (and not stored) shows none of its own until a load.
    s.category = shownCategory();
    s.validate = validate;
    s.shown = shownResults();
    s.withdraw = withdraw;
    s.lockedAsRead = lockAsRead();
    s.condition = conditionOf(conditionBoxes);
    // The label counts only if the tab has read its details. Otherwise it would store the state of
    // a label never filled, so the screen's own fasting state is used.
    s.fasting = detailsLoaded() ? fastingShown() : f.fasting();
    s.routine = f.cRooH[0]->isChecked();
    s.runDate = f.dtRunDate->date();
    s.sampleDate = f.dtSampleDate->date();
    // Text that is not a time in this form gives an invalid QTime, not midnight.
    s.sampleTime = QTime::fromString(f.tSampleTime->text(), QStringLiteral("HH:mm"));
    // Only what the user changed, over what the tab read.
    s.conditionEdit = conditionEdit();
    s.sampleRow = sampleRowEdit();
    // Without this the list of comment edits stays empty, so the call to commentsStored below
    // marks none as saved. Printing and faxing save in this way.
    if (withComments) {
        // Each changed comment box over the comment as read.
        s.commentEdits = f.commentEdits();
        s.commentLocks = otherCommentLocks();
        s.userName = UserName;
        s.recordRecent = validate;
    }
    bool written = false;
    namingResults([&] { written = SaveChemistryTab(s, UserCode); });
    // The comments are stored whether or not the sample's row needed a write.
    f.commentsStored(s.commentEdits);
    // The edited sample row is handed back only if there was one and it was written; null says
    // that nothing in that row changed.
    detailsSaved(written && s.sampleRow ? &*s.sampleRow : nullptr, withComments);
    f.setFasting(s.fasting);
}

bool EditAllImm::cmdSaveImm_Click()
{
    // A tab that reads "VALID" is validated again by its save; typing on the
    // immunology tab from before every result was validated is not, and its
    // save is refused. The comments go with the save, in its transaction.
    const bool again = m_valid && !(lockedAsRead() && detailsChanged());
    // Three cases: a tab not fully valid saves without validating; a valid one with nothing
    // changed, or without a lock as read, is validated again; a valid one read as locked but
    // holding changed details is saved plain, so that the save can be refused.
    return saveButton(QStringLiteral("cmdSaveImm_Click"), [&] { SaveTab(again, false, true); });
}

// Only the immunology tab sets up a lock, in the constructor, so endocrinology returns nothing
// here. An empty answer means "no lock to check", which differs from a lock that was read as open.
std::optional<CommentLock> EditAllImm::commentLock() const
{
    if (!lockAsRead())
        return std::nullopt;
    return CommentLock{QStringLiteral("Immunology"), lockedAsRead()};
}

void EditAllImm::bValidateImm_Click()
{
    trap(editallimm::kModule, QStringLiteral("bValidateImm_Click"), [&] {
        f.resetInactivity();
        const qint64 n = sample();
        if (n == 0)
            return;
        f.txtSampleID->setText(QString::number(n));
        qint64 next = n;
        // One button does both: it validates a tab that is not fully valid and, after a password,
        // withdraws the validation of one that is.
        if (!m_valid) {
            // The patient details are validated once the results are: a
            // validation refused writes nothing at all.
            const bool demographicsToo = DEMOVAL() && !f.demographicsValidated();
            // Asked before anything is written. Answering no gives up the whole validation, not
            // just the patient details.
            if (demographicsToo) {
                const QString q = immunology() ? QStringLiteral("Do you wish to validate demographics?")
                                               : QStringLiteral("Do you wish to validate demographics !");
                if (iMsg(q, vbYesNo + vbQuestion) != vbYes)
                    return;
            }
            // A failed save returns before the patient details are validated and before the screen
            // moves on, so the user stays on the sample with the entries in place.
            if (!saveOrTell(QStringLiteral("bValidateImm_Click"), [&] { SaveTab(true, false, true); }, true))
                return;
            if (demographicsToo)
                f.ValidateDemographics(true);
            f.tellSaved(tab(), n, true);
            FillMRU(f.cMRU);
            Frame12->setEnabled(false);
            setFastingOpen(false);
            // After a validation endocrinology goes on to the next number, from 1200 to 1201,
            // while immunology stays on its sample. Withdrawing stays too.
            if (!immunology())
                next = n + 1;
        } else if (passwordAgain(QStringLiteral("Unvalidate ! Enter Password"))) {
            if (!saveOrTell(QStringLiteral("bValidateImm_Click"), [&] { SaveTab(false, true, true); }, true))
                return;
        }
        // Also reached when the password was not accepted; the sample is then simply read again.
        reloadSample(next);
    });
}

// ------------------------------------------------------------------ print requests

void EditAllImm::setPrintMarks(PrintMark mark)
{
    for (int row = gImm->fixedRows(); row < gImm->rows(); ++row)
        if (recordOfRow(row))
            gImm->setCellPicture(row, printCol(), mark == PrintMark::Tick    ? GridPicture::Tick
                                                  : mark == PrintMark::Cross ? GridPicture::Cross
                                                                             : GridPicture::None);
}

bool EditAllImm::saveForPrint(bool)
{
    const qint64 n = sample();
    if (n == 0)
        return false;
    // Unsaved details are stored first, so that they are in place before the tests are validated.
    // A tab already valid is validated again by this save; the comments are not sent.
    if (detailsChanged())
        SaveTab(m_valid, false);
    // Endocrinology validates the tests on show, immunology those ticked for printing.
    QList<ShownResult> shown;
    // With three results and two of them ticked, immunology passes two and endocrinology three.
    // Each goes with its state as shown, so a row changed since can be told apart.
    for (int row = gImm->fixedRows(); row < gImm->rows(); ++row)
        if (const BIEResult* r = recordOfRow(row);
            r && (!immunology() || gImm->cellPicture(row, printCol()) == GridPicture::Tick))
            shown.append(asShown(*r, r->Valid != 0));
    namingResults([&] { ValidateTestsAsShown(discipline(), n, shown, UserCode); });
    return true;
}

bool EditAllImm::saveForFax()
{
    if (sample() == 0)
        return false;
    // Unlike printing, faxing validates no tests of its own; it only stores pending details,
    // keeping a valid tab valid.
    if (detailsChanged())
        SaveTab(m_valid, false);
    return true;
}

} // namespace qv
