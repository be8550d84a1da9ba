// The blood gas tab of the general entry screen.
#include "results/screens/EditAllBga.h"
#include "frame/core/Clock.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basShared.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllHooks.h"
#include "results/PrintQueue.h"
#include "results/basBloodGas.h"
#include "results/screens/frmEditAll.h"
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

namespace qv {

using namespace chemui;

namespace {

namespace editallbga {
// Builds the blood gas page and moves one sample's results between the stored records and the
// grid. load() fills the page: it clears the previous sample, reads details and results, adds a
// grid row per record and works out m_valid, which then decides the Validate caption, the fax
// button and whether a save validates. The handlers that add, delete or validate a result write
// first and then call reload(), so the grid shows stored rows. Deletes and validations carry the
// results as they were shown, so that the write can be checked against them.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallbga

namespace editallbga::col {
// The order must match the fields of the format string in buildPage(), because load() writes the
// cells by these numbers. Count comes after the last column, so it is 7 here and sizes both the
// grid and the list of cells for a row.
enum { Parameter, Result, Units, Range, Flag, V, P, Count };
}

} // namespace

// buildPage() has to run first, since connectHandlers() and makeRecords() use the controls it
// creates. The two nullptr arguments stand where the biochemistry tab passes its condition boxes
// and its fasting label; this page has neither.
EditAllBga::EditAllBga(frmEditAll& screen) : ChemistryTab(screen, TabBloodGas, ChemTab::Bga)
{
    buildPage();
    connectHandlers();
    makeRecords(QStringLiteral("Blood Gas"), nullptr, nullptr, cIAdd_2, tINewValue_2);
    trap(editallbga::kModule, QStringLiteral("FillcSampleType"), [&] {
        // Qt selects the first entry when items arrive in an empty combo box, which emits
        // currentIndexChanged. The flag keeps that signal from filling the test list in the middle
        // of the fill.
        m_filling = true;
        cISampleType_2->addItems(ListTexts(QStringLiteral("ST"), false));
        m_filling = false;
        if (cISampleType_2->count() > 0) {
            // If entry 0 is already current this emits no signal, so the test list is filled by a
            // direct call and not left to the handler.
            cISampleType_2->setCurrentIndex(0);
            FillcbAdd();
        }
    });
}

// The controls are created without a parent. They get one when their layouts join the grid layout
// installed on m_page, and from then on Qt deletes them with the page. The comment box is the
// frame's own control and is only placed here.
void EditAllBga::buildPage()
{
    gBga = new FlexGrid;
    gBga->setObjectName(QStringLiteral("gBga"));
    gBga->setCols(editallbga::col::Count);
    gBga->setFixedCols(0);
    // Seven fields parted by bars, one for each column of the enum; a column added to one must be
    // added to the other at the same place.
    gBga->setFormatString(QStringLiteral("<Parameter     |>Result    |<Units       |<Ref Range       |^Flag |^V  |^P  "));
    gBga->setRows(2);

    cISampleType_2 = combo(QStringLiteral("cISampleType_2"), false);
    cIAdd_2 = combo(QStringLiteral("cIAdd_2"), true);
    cIAdd_2->setMinimumWidth(120);
    tINewValue_2 = new QLineEdit;
    tINewValue_2->setObjectName(QStringLiteral("tINewValue_2"));
    cIUnits_2 = combo(QStringLiteral("cIUnits_2"), true);
    // Units are not typed by the user: cIAdd_Click() takes them from the chosen test, and
    // gBga_Click() from the result just deleted.
    cIUnits_2->setEnabled(false);
    cmdIAdd_2 = button(QStringLiteral("cmdIAdd_2"), QStringLiteral("Add Result"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(QStringLiteral("Sample Type")));
    addRow->addWidget(cISampleType_2);
    addRow->addWidget(new QLabel(QStringLiteral("Parameter")));
    addRow->addWidget(cIAdd_2);
    addRow->addWidget(new QLabel(QStringLiteral("Value")));
    addRow->addWidget(tINewValue_2);
    addRow->addWidget(new QLabel(QStringLiteral("Units")));
    addRow->addWidget(cIUnits_2);
    addRow->addWidget(cmdIAdd_2);
    addRow->addStretch();

    lblBgaDate = new QLabel;
    lblBgaDate->setObjectName(QStringLiteral("lblBgaDate"));
    auto* deltaFrame = new QGroupBox(QStringLiteral("Delta Check"));
    lBgaDelta = new QLabel;
    lBgaDelta->setObjectName(QStringLiteral("lBgaDelta"));
    lBgaDelta->setStyleSheet(QStringLiteral("color: blue"));
    lBgaDelta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(deltaFrame))->addWidget(lBgaDelta);
    bViewBgaRepeat = button(QStringLiteral("bViewBgaRepeat"), QStringLiteral("View Repeat"));
    // Stays hidden until load() finds repeats stored for the sample.
    bViewBgaRepeat->hide();
    bImmRePrint = button(QStringLiteral("bImmRePrint_2"), QStringLiteral("Re-Print"));
    auto* right = new QVBoxLayout;
    right->addWidget(lblBgaDate);
    right->addWidget(bViewBgaRepeat);
    right->addWidget(bImmRePrint);
    right->addStretch();

    cmdSaveBGa = button(QStringLiteral("cmdSaveBGa"), QStringLiteral("Save Details"));
    cmdSaveBGa->setEnabled(false);
    cmdValBG = button(QStringLiteral("cmdValBG"), QStringLiteral("&Validate"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdSaveBGa);
    buttons->addWidget(cmdValBG);
    buttons->addStretch();
    auto* commentBox = new QVBoxLayout;
    commentBox->addWidget(new QLabel(QStringLiteral("Blood Gas Comments")));
    f.txtBGaComment->setMaximumHeight(70);
    commentBox->addWidget(f.txtBGaComment);
    auto* commentRow = new QHBoxLayout;
    commentRow->addLayout(commentBox, 1);
    commentRow->addLayout(buttons);

    auto* grid = new QGridLayout(m_page);
    grid->addWidget(gBga, 0, 0, 1, 2);
    grid->addLayout(right, 0, 2);
    grid->addLayout(addRow, 1, 0, 1, 3);
    grid->addWidget(deltaFrame, 2, 0, 1, 3);
    grid->addLayout(commentRow, 3, 0, 1, 3);
    // Spare height goes to the row with the result grid, so the add row, delta box and comment
    // keep their size when the window grows.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

// Every connection made directly here names m_page as its context object, so Qt drops it when the
// page is destroyed and no lambda runs afterwards with a stale this. buildPage() must have run
// before.
void EditAllBga::connectHandlers()
{
    listOnly(cISampleType_2);
    listOnly(cIUnits_2);
    // Fires for changes made by code as well as by the user, so load() also refills the test list
    // when it selects another sample type.
    QObject::connect(cISampleType_2, qOverload<int>(&QComboBox::currentIndexChanged), m_page, [this] {
        if (!m_filling)
            FillcbAdd();
    });
    QObject::connect(bImmRePrint, &QPushButton::clicked, m_page, [this] { f.bImmRePrint_Click(2); });
    installAutoComplete(cIAdd_2, false);
    onLostFocus(cIAdd_2, [this] { cIAdd_LostFocus(); });
    // activated comes from a choice by the user, not from setCurrentIndex() or setEditText(). Code
    // that puts a test into the box therefore has to see to the units itself, as cIAdd_LostFocus()
    // and gBga_Click() do.
    QObject::connect(cIAdd_2, qOverload<int>(&QComboBox::activated), m_page, [this] { cIAdd_Click(); });
    // Only text that is not a number is trimmed on leaving the box, so " clotted " becomes
    // "clotted". A numeric entry stays as typed here; cmdIAdd_Click() trims whatever it stores.
    onLostFocus(tINewValue_2, [this] {
        const QString v = tINewValue_2->text();
        if (!IsNumeric(v) && v.trimmed() != v)
            tINewValue_2->setText(v.trimmed());
    });
    QObject::connect(cmdIAdd_2, &QPushButton::clicked, m_page, [this] { cmdIAdd_Click(); });
    QObject::connect(gBga, &FlexGrid::clicked, m_page, [this] { gBga_Click(gBga->mouseRow(), gBga->mouseCol()); });
    QObject::connect(bViewBgaRepeat, &QPushButton::clicked, m_page, [this] { bViewBgaRepeat_Click(); });
    // The key callback answers true for F2 and F3, which txtBGaComment_KeyDown() handles, and
    // false for other keys.
    hookCommentBox(
        f.txtBGaComment,
        [this](int key) {
            if (key != Qt::Key_F2 && key != Qt::Key_F3)
                return false;
            txtBGaComment_KeyDown(key);
            return true;
        },
        [] { return false; }, [this] { setSaveEnabled(true); });
    // textChanged also fires when a load puts text into the box. The focus test tells typing or
    // pasting by the user from such a load, which must not offer the comment for saving.
    QObject::connect(f.txtBGaComment, &QPlainTextEdit::textChanged, m_page, [this] {
        if (f.txtBGaComment->hasFocus() && !f.txtBGaComment->isReadOnly())
            setSaveEnabled(true);
    });
    QObject::connect(cmdSaveBGa, &QPushButton::clicked, m_page, [this] { cmdSaveBGa_Click(); });
    QObject::connect(cmdValBG, &QPushButton::clicked, m_page, [this] { cmdValBG_Click(); });
}

// ------------------------------------------------------------------ the tab and the frame

void EditAllBga::clear()
{
    // The add row keeps what it holds from sample to sample, but no longer
    // as the shown sample's deleted result.
    clearRecords();
    lBgaDelta->clear();
    lblBgaDate->clear();
    // Until the next load() has looked at its rows, isValidated() must not go on answering for the
    // sample that was cleared.
    m_valid = false;
    clearDetails(false);
}

QPlainTextEdit* EditAllBga::commentBox() const
{
    return f.txtBGaComment;
}

void EditAllBga::setSaveEnabled(bool on)
{
    cmdSaveBGa->setEnabled(on);
}

// Ranges and flags are worked out with the patient's sex in load(), so a tab already loaded has to
// be read again. One not yet loaded will use the new sex when its turn comes.
void EditAllBga::sexChanged()
{
    if (f.tabLoaded(tab()))
        reload();
}

// Clears both the chosen entry and the text of each combo box, then calls addRowStored() last,
// when the fields no longer hold anything.
void EditAllBga::emptyAddRow()
{
    cIAdd_2->setCurrentIndex(-1);
    cIAdd_2->setEditText(QString());
    tINewValue_2->clear();
    cIUnits_2->setCurrentIndex(-1);
    cIUnits_2->setEditText(QString());
    addRowStored();
}

bool EditAllBga::fastingSample() const
{
    // The blood gas tab has no fasting label: the biochemistry tab's says.
    if (const auto* bio = dynamic_cast<const EditAllBio*>(f.departmentTab(TabBiochemistry)))
        return bio->fastingSample();
    // Reached when the biochemistry place holds no EditAllBio, in which case the cast gives null;
    // the frame's own fasting mark is used then.
    return f.fasting();
}

// ------------------------------------------------------------------ loading

void EditAllBga::load()
{
    // Everything belonging to the previous sample is reset before the first read, so a sample
    // without results ends with an empty grid and a plain tab title. The validation state is
    // worked out at the end because it depends on the rows added. A blank sample number returns
    // before the reset and leaves the page as it is.
    trap(editallbga::kModule, QStringLiteral("LoadBloodGas"), [&] {
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        const qint64 n = sample();
        const QString sampleText = QString::number(n);
        lblBgaDate->clear();
        lBgaDelta->clear();
        clearRecords();
        bViewBgaRepeat->hide();
        f.ssTabAll->setTabText(tab(), QStringLiteral("Blood Gas"));
        f.setTabHasHistory(tab(), false);
        m_valid = false;
        loadDetails();
        const DeltaPatient p = patient();
        std::optional<EarlierSample> previous;
        // Earlier samples are looked up by patient, which takes a name and a valid date of birth.
        // Without them previous stays empty, no delta lines are made and the tab is marked as
        // having no history.
        if (!p.name.isEmpty() && p.dob.isValid()) {
            f.setTabHasHistory(tab(), HasHistory(ChemTab::Bga, p));
            previous = PreviousBloodGasSample(p);
        }

        const std::optional<BIEResults> results =
            BIEResults::Load(QStringLiteral("Bga"), sampleText, QStringLiteral("Results"), 0, 0, 0);
        const bool sex = sexKnown();
        QString lines;
        if (results && results->Count() > 0)
            f.ssTabAll->setTabText(tab(), QStringLiteral(">>Blood Gas<<"));
        // Load() may give no value at all, or a list with no records; both end with an empty grid.
        // Item() counts from 1, so Item(Count()) is the last record, and the count is tested
        // before it is used.
        if (results) {
            // The run time shown is the last record's (or the sample's latest run, by option).
            if (results->Count() > 0)
                lblBgaDate->setText(Format(GetLatestRunDateTime(QStringLiteral("Bga"), sampleText,
                                                                results->Item(results->Count())->RunTime),
                                           QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            bool typeShown = false;
            QList<BIEResult> shown;
            for (const BIEResultPtr& r : *results) {
                // The add row offers the tests of the sample's own type, as biochemistry does.
                if (!typeShown && !r->SampleTypeText.isEmpty()) {
                    typeShown = true;
                    // Selecting a different type runs FillcbAdd() through the signal, which also
                    // empties the test name in the add row. A type text that is not in the list
                    // leaves the choice as it was.
                    if (const int i = cISampleType_2->findText(r->SampleTypeText); i >= 0)
                        cISampleType_2->setCurrentIndex(i);
                }
                const ResultView v = BgaView(*r, sex);
                // The list text is preferred for display; when it is empty the cell falls back on
                // the units stored with the result.
                const QString listUnits = r->UnitsText; // read with the record
                QStringList cells(editallbga::col::Count);
                cells[editallbga::col::Parameter] = r->ShortName;
                cells[editallbga::col::Result] = v.result;
                cells[editallbga::col::Units] = listUnits.isEmpty() ? r->Units : listUnits;
                cells[editallbga::col::Range] = v.range;
                cells[editallbga::col::Flag] = v.flag;
                // gBga_Click() reads this cell back as the validity the user saw, to decide on the
                // password and to describe the row it wants deleted.
                cells[editallbga::col::V] = r->Valid != 0 ? QStringLiteral("V") : QStringLiteral(" ");
                cells[editallbga::col::P] = r->Printed != 0 ? QStringLiteral("P") : QStringLiteral(" ");
                // Ties the record to its grid row, which is what recordOfRow() later relies on to
                // tell result rows from others.
                const int row = addRecordRow(*r, cells);
                paintRow(gBga, row, v.colour, 0, editallbga::col::Count - 1);
                shown.append(*r);
            }
            if (previous)
                lines = BgaDelta(shown, *previous);
        }
        // The delta lines are parted by carriage returns, which become line feeds for the label:
        // "A\rB\r" shows as two lines, and the trim drops the break at the end.
        lBgaDelta->setText(QString(lines).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
        FixG(gBga);
        // Taken after the rows are in the grid, and used at once for the caption, the urgent label
        // and the fax button.
        m_valid = allShownValid();
        setValidateCaption(cmdValBG, m_valid);
        f.lblUrgent->setVisible(!m_valid && f.SampleUrgent);
        bViewBgaRepeat->setVisible(HasRepeats(ChemTab::Bga, n));
        f.bFAX->setEnabled(m_valid);
    });
}

// ------------------------------------------------------------------ add row

void EditAllBga::FillcbAdd()
{
    // After the fill the first test would stand selected, as if the user had chosen it. Index -1
    // and an empty text leave the box blank instead.
    trap(editallbga::kModule, QStringLiteral("FillcbAdd"), [&] {
        cIAdd_2->clear();
        cIAdd_2->addItems(TestList(ChemTab::Bga, cISampleType_2->currentText()));
        cIAdd_2->setCurrentIndex(-1);
        cIAdd_2->setEditText(QString());
    });
}

void EditAllBga::cIAdd_Click()
{
    trap(editallbga::kModule, QStringLiteral("cIAdd_Click"), [&] {
        cIUnits_2->setEnabled(true);
        cIUnits_2->setEditText(UnitsForTest(ChemTab::Bga, cIAdd_2->currentText()));
        cIUnits_2->setEnabled(false);
    });
}

// Settles the test name when the box is left. A name QueryCombo() does not know is wiped; a known
// one gets the list's spelling and its units. If "ph" was typed and "pH" is the answer, the two
// differ and the entry is set anew. A name already exact, with units present, is left alone, so
// units that came from a deleted result survive.
void EditAllBga::cIAdd_LostFocus()
{
    trap(editallbga::kModule, QStringLiteral("cIAdd_LostFocus"), [&] {
        const QString typed = cIAdd_2->currentText();
        const QString known = QueryCombo(cIAdd_2);
        if (known.isEmpty()) {
            cIAdd_2->setEditText(QString());
            return;
        }
        if (known != typed || cIUnits_2->currentText().isEmpty()) {
            cIAdd_2->setCurrentIndex(cIAdd_2->findText(known));
            cIAdd_2->setEditText(known);
            cIAdd_Click();
        }
    });
}

void EditAllBga::cmdIAdd_Click()
{
    trap(editallbga::kModule, QStringLiteral("cmdIAdd_Click"), [&] {
        f.resetInactivity();
        const QString name = cIAdd_2->currentText().trimmed();
        const QString value = tINewValue_2->text().trimmed();
        // A missing test, value or sample number ends the click without a message and without
        // touching the add row.
        if (name.isEmpty() || value.isEmpty() || f.txtSampleID->text().trimmed().isEmpty())
            return;
        // A first look at the rows on screen, by name and without regard to case. A result stored
        // since the load is not among them; that one is caught when AddTypedResult() answers
        // false.
        for (int row = gBga->fixedRows(); row < gBga->rows(); ++row) {
            if (recordOfRow(row) && gBga->textMatrix(row, editallbga::col::Parameter).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                iMsg(QStringLiteral("Test already in List!"), vbExclamation);
                return;
            }
        }
        TypedResult t;
        t.tab = ChemTab::Bga;
        t.sample = sample();
        t.code = BgaCodeForShortName(name);
        t.value = value;
        t.units = cIUnits_2->currentText();
        // The sample type the test list was chosen by, so the result shows with its definition.
        t.sampleType = cISampleType_2->currentText().trimmed().left(1);
        t.runDate = f.dtRunDate->date();
        t.now = Clock::now();
        // When refused, the reload brings in the rows now stored and the return skips
        // emptyAddRow(), so the user's entry is kept.
        if (!AddTypedResult(t)) {
            iMsg(QStringLiteral("Test already in List!"), vbExclamation);
            reload();
            return;
        }
        reload();
        emptyAddRow();
    });
}

// ------------------------------------------------------------------ grid

void EditAllBga::gBga_Click(int row, int column)
{
    trap(editallbga::kModule, QStringLiteral("gBga_Click"), [&] {
        f.resetInactivity();
        // Null for a row that holds no record. The pointer must not be used after reload(), which
        // clears the records, so the fields needed later are taken from a copy.
        const BIEResult* rec = recordOfRow(row);
        if (!rec || column < 0)
            return;
        const QString test = gBga->textMatrix(row, editallbga::col::Parameter);
        if (iMsg(QStringLiteral("DELETE ") + test + QStringLiteral(" !"), vbYesNo + vbQuestion) != vbYes)
            return;
        // Validity is read from the cell, not from a fresh look at the store: the password answers
        // for what the user saw, and the delete compares against the same state.
        const bool valid = gBga->textMatrix(row, editallbga::col::V).contains(QLatin1Char('V'));
        if (valid && !passwordAgain(QStringLiteral("Valid Result! Enter Password")))
            return;
        // The deleted result goes into the add row: what is typed there is asked about first.
        const BIEResult deleted = *rec;
        if (!addRowMayGo())
            return;
        // Over the row as shown: one changed or validated elsewhere since is refused.
        if (!storeResultRow(QStringLiteral("gBga_Click"),
                            [&] { DeleteResult(ChemTab::Bga, sample(), deleted.Code, asShown(deleted, valid)); }))
            return;
        reload();
        // The add row is filled after the reload because load() may select another sample type,
        // and that empties the test name. Filling it earlier could lose the name of the deleted
        // test.
        tINewValue_2->setText(deleted.Result);
        // The units as stored (a code such as "UL"), stored again with the result; not the text shown.
        cIUnits_2->setEditText(deleted.Units);
        cIAdd_2->setEditText(test.trimmed());
        // Marks the add row as holding a deleted result once its fields are filled; clear() ends
        // that link when the sample is left.
        deletedForAmending();
        if (tINewValue_2->isVisible() && tINewValue_2->isEnabled())
            tINewValue_2->setFocus();
    });
}

void EditAllBga::bViewBgaRepeat_Click()
{
    trap(editallbga::kModule, QStringLiteral("bViewBgaRepeat_Click"), [&] {
        f.resetInactivity();
        // The repeats screen is a hook that may be unset; calling it without the test would fail.
        if (ChemistrySideScreens::viewRepeats)
            ChemistrySideScreens::viewRepeats(f, QStringLiteral("Bga"));
    });
}

void EditAllBga::txtBGaComment_KeyDown(int key)
{
    // F2 expands a code at the caret from the "BG" list, and F3 opens a picker over the same list.
    // A read-only box takes neither.
    trap(editallbga::kModule, QStringLiteral("txtBGaComment_KeyDown"), [&] {
        QPlainTextEdit* box = f.txtBGaComment;
        if (box->isReadOnly())
            return;
        if (key == Qt::Key_F2) {
            const auto e = ExpandBgaComment(box->toPlainText(), box->textCursor().position(),
                                            [](const QString& code) { return ListText(QStringLiteral("BG"), code); });
            if (!e)
                return;
            // setPlainText() puts the caret back at the start, so it is placed again where the
            // expansion left it.
            box->setPlainText(e->text);
            placeCaret(box, e->caret);
        } else if (key == Qt::Key_F3) {
            PickCannedComment(&f, box, ListTexts(QStringLiteral("BG"), false));
        }
        setSaveEnabled(true);
    });
}

// ------------------------------------------------------------------ save and validation

void EditAllBga::SaveBloodGas(bool validate, bool withComments)
{
    // Gathers the screen into one BloodGasSave and stores it. Sample number 0 means there is
    // nothing to store under, and the method returns without a message.
    const qint64 n = sample();
    if (n == 0)
        return;
    f.txtSampleID->setText(QString::number(n));
    BloodGasSave s;
    s.sample = n;
    s.validate = validate;
    s.shown = shownResults();
    s.fasting = fastingSample();
    s.routine = f.cRooH[0]->isChecked();
    s.runDate = f.dtRunDate->date();
    s.sampleDate = f.dtSampleDate->date();
    // Text that does not read as HH:mm, such as an empty box, gives an invalid QTime and not
    // midnight.
    s.sampleTime = QTime::fromString(f.tSampleTime->text(), QStringLiteral("HH:mm"));
    // Only what the user changed, over what the tab read; the fasting mark is
    // the biochemistry tab's to store (a row added here takes it as shown).
    s.sampleRow = sampleRowEdit();
    // Without this flag no comment edits are handed over, as in the saves made for print and fax.
    if (withComments) {
        s.commentEdits = f.commentEdits();
        s.commentLocks = f.commentLocks();
        s.userName = UserName;
    }
    bool written = false;
    // The qv:: prefix is needed: inside this class the plain name means the member function, with
    // other parameters.
    namingResults([&] { written = qv::SaveBloodGas(s, UserCode); });
    f.commentsStored(s.commentEdits);
    // The row is passed on only if the store reported a write and there was an edit; otherwise
    // null. The pointer leads into the local s, so it holds for this call alone.
    detailsSaved(written && s.sampleRow ? &*s.sampleRow : nullptr, withComments);
}

bool EditAllBga::cmdSaveBGa_Click()
{
    // The present state is passed as the validate argument: a tab shown valid is saved with
    // validation, any other without it.
    return saveButton(QStringLiteral("cmdSaveBGa_Click"), [&] { SaveBloodGas(m_valid, true); });
}

void EditAllBga::cmdValBG_Click()
{
    trap(editallbga::kModule, QStringLiteral("cmdValBG_Click"), [&] {
        f.resetInactivity();
        const qint64 n = sample();
        if (n == 0)
            return;
        // The patient details are validated once the results are: a
        // validation refused writes nothing at all.
        const bool demographicsToo = !f.demographicsValidated();
        // Answering No gives up the whole validation, results included, before anything is
        // written.
        if (demographicsToo
            && iMsg(QStringLiteral("Do you wish to validate demographics?"), vbYesNo + vbQuestion) != vbYes)
            return;
        // The sample's blood gas mark goes over the mark read, and not into
        // details validated elsewhere since they were shown not validated
        // (the question above was asked of them as shown).
        // Validated as read counts too where the screen shows no validation
        // of the details (option DEMOVAL off).
        const ChemistrySampleRow& row = sampleRowAsRead();
        // The last field is true if the details were shown validated, or were already validated in
        // the row as read. Only when the question was asked and the row read carries no validation
        // is it false.
        const BloodGasSampleShown sampleShown{row.existed, row.forBga, !demographicsToo || db::lockValueSet(row.valid)};
        if (!saveOrTell(QStringLiteral("cmdValBG_Click"), [&] {
                namingResults([&] { ValidateBloodGasAsShown(n, shownResults(), UserCode, sampleShown); });
            }))
            return;
        // Runs only after the results were stored, since a refusal has returned above.
        if (demographicsToo)
            f.ValidateDemographics(true);
        f.tellSaved(tab(), n, true);
        reload();
    });
}

// ------------------------------------------------------------------ print requests

bool EditAllBga::saveForPrint(bool)
{
    // Saves changed details first, then validates the shown results unless the tab is valid
    // already. False comes back just for a missing sample number. Comments are not part of this
    // save, as withComments keeps its default.
    const qint64 n = sample();
    if (n == 0)
        return false;
    if (detailsChanged())
        SaveBloodGas(m_valid);
    if (!m_valid)
        namingResults([&] { ValidateBloodGasForPrintAsShown(n, shownResults(), UserCode); });
    return true;
}

// Stores changed details with the validation state as it stands and validates nothing further;
// load() enables the fax button only for a valid tab.
bool EditAllBga::saveForFax()
{
    if (sample() == 0)
        return false;
    if (detailsChanged())
        SaveBloodGas(m_valid);
    return true;
}

} // namespace qv
