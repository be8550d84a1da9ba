/*
 * Runs four screens for microbiology work referred elsewhere: a grid of the tests referred for one
 * sample, a picker that adds tests to that grid, a list of outside laboratories, and a list of
 * samples linked to one sample. The grid screen loads a number into the patient labels and the
 * grid, and keeps two records of the load: m_atLoad, the lines as the grid showed them, and
 * m_read, the values as read. Typing stays in the grid until Save, which sends the lines that
 * differ from m_atLoad; deletions, new laboratories and links are stored at once. The picker
 * writes its rows straight into the grid of its target when it closes, so the target has to be set
 * before then.
 */
#include "micro/screens/MicroExternalScreens.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/ReferralViewer.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/Printers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "micro/MicroExternals.h"
#include "frame/widgets/LeaveGuard.h"
#include "micro/MicroSample.h"
#include "micro/screens/MicroEvents.h"
#include "results/basExternals.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace MicroExternalScreensFile {

const QString kModule = QStringLiteral("frmEditMicroExternals");
// The order of these thirteen columns is relied on by number throughout: 0 is the test name, 1 the
// result, 4 "Send to", 5 and 6 the sent and returned dates, 7 the Sap code, 9 to 12 the report
// dates and comments. ExternalLine and the rows built by the picker follow the same order, so a
// column moved here has to move there too.
const QString GridFormat = QStringLiteral(
    "<Test Name                                 |<Result                             |<Normal Range  |<Units    |<Send "
    "to        |<Sent Date        |<Ret Date          |<Sap Code              |^V  |Interim Report Date |Interim "
    "Report Comment|Final Report Date   |Final Report Comment  ");
const QColor Yellow = colourFromStored(vbYellow);

// The button is made without a parent; the layout it is added to gives it one. Auto-default is off
// so that Enter pressed in a field of a dialog does not press the button.
QPushButton* pushButton(const QString& name, const QString& caption, const QString& tip = {})
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

QLabel* label(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    return l;
}

// The colour number is kept as a property as well, because the plain button colour is shown by an
// empty style sheet, from which it could not be read back.
void paintButton(QWidget* w, long colour)
{
    w->setProperty("backColour", qlonglong(colour));
    w->setStyleSheet(colour == vbButtonFace
                         ? QString()
                         : QStringLiteral("background-color: %1").arg(colourFromStored(colour).name()));
}

} // namespace MicroExternalScreensFile

// ------------------------------------------------------------------ referred tests of a sample

frmEditMicroExternals::frmEditMicroExternals(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEditMicroExternals"));
    setWindowTitle(QStringLiteral("Quorvane - Microbiology External Requests"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    // Form_Activate loads whatever number stands here, so an opener has to put its own in before
    // the screen is first activated.
    txtSampleID = new QLineEdit(QStringLiteral("12345678"));
    txtSampleID->setObjectName(QStringLiteral("txtSampleID"));
    udSampleID_up = new QToolButton;
    udSampleID_up->setObjectName(QStringLiteral("udSampleID_up"));
    udSampleID_up->setArrowType(Qt::UpArrow);
    udSampleID_down = new QToolButton;
    udSampleID_down->setObjectName(QStringLiteral("udSampleID_down"));
    udSampleID_down->setArrowType(Qt::DownArrow);
    lblChart = MicroExternalScreensFile::label(QStringLiteral("lblChart"));
    lblName = MicroExternalScreensFile::label(QStringLiteral("lblName"));
    lblDoB = MicroExternalScreensFile::label(QStringLiteral("lblDoB"));
    lblSex = MicroExternalScreensFile::label(QStringLiteral("lblSex"));
    lblClinDetails = MicroExternalScreensFile::label(QStringLiteral("lblClinDetails"));
    lblSampleDate = MicroExternalScreensFile::label(QStringLiteral("lblSampleDate"));
    lblSampleTime = MicroExternalScreensFile::label(QStringLiteral("lblSampleTime"));
    head->addWidget(new QLabel(QStringLiteral("Sample ID")), 0, 0);
    head->addWidget(txtSampleID, 0, 1);
    head->addWidget(udSampleID_up, 0, 2);
    head->addWidget(udSampleID_down, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Chart")), 0, 4);
    head->addWidget(lblChart, 0, 5);
    head->addWidget(lblName, 1, 1, 1, 3);
    head->addWidget(lblDoB, 1, 5);
    head->addWidget(lblSex, 1, 6);
    head->addWidget(lblClinDetails, 2, 1, 1, 3);
    head->addWidget(lblSampleDate, 2, 5);
    head->addWidget(lblSampleTime, 2, 6);
    top->addLayout(head);
    grdExt = new FlexGrid;
    grdExt->setObjectName(QStringLiteral("grdExt"));
    // The loops that copy whole rows count to 13 as well; the two have to stay equal.
    grdExt->setCols(13);
    grdExt->setRows(2);
    grdExt->setFixedRows(1);
    grdExt->setFormatString(MicroExternalScreensFile::GridFormat);
    // Set after the format string, and LoadExternals repeats both in this order whenever it
    // empties the grid.
    for (int c : {2, 3, 5})
        grdExt->setColWidth(c, 1125);
    connect(grdExt, &FlexGrid::clicked, this, [this] { grdExt_Click(grdExt->mouseRow(), grdExt->mouseCol()); });
    top->addWidget(grdExt, 1);
    auto* buttons = new QHBoxLayout;
    cmdOrderTests = MicroExternalScreensFile::pushButton(QStringLiteral("cmdOrderTests"), QStringLiteral("Order Tests"),
                               QStringLiteral("Order Tests for Sample"));
    cmdSave = MicroExternalScreensFile::pushButton(QStringLiteral("cmdSave"), QStringLiteral("Save Details"),
                                                   QStringLiteral("Save Changes"));
    cmdDelete = MicroExternalScreensFile::pushButton(QStringLiteral("cmdDelete"), QStringLiteral("Delete"),
                                                     QStringLiteral("Delete Test"));
    cmdPrint = MicroExternalScreensFile::pushButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"),
                                                    QStringLiteral("Print Result"));
    cmdSetPrinter = MicroExternalScreensFile::pushButton(QStringLiteral("cmdSetPrinter"), QStringLiteral("Printer"),
                               QStringLiteral("Printer Selected Automatically"));
    cmdExcel = MicroExternalScreensFile::pushButton(QStringLiteral("cmdExcel"), QStringLiteral("Export to Excel"));
    cmdCancel = MicroExternalScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"),
                                                     QStringLiteral("Exit Screen"));
    cmdQuillonResults = MicroExternalScreensFile::pushButton(QStringLiteral("cmdQuillonResults"),
                                                             QStringLiteral("NVRL           St. James"));
    lblExcelInfo = MicroExternalScreensFile::label(QStringLiteral("lblExcelInfo"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOrderTests, cmdSave, cmdDelete, cmdPrint, cmdSetPrinter,
                                                      cmdExcel, cmdQuillonResults, lblExcelInfo, cmdCancel})
        buttons->addWidget(w);
    top->addLayout(buttons);
    // Save starts hidden because its being shown is the screen's sign of edits in hand:
    // ShowSaveButton ties the locking of the sample number to it.
    cmdSave->setVisible(false);
    cmdDelete->setEnabled(false);
    // The hook is looked at here during construction; cmdOrderTests_Click tests it again before
    // calling it.
    cmdOrderTests->setEnabled(bool(addToTests));

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdOrderTests, &QPushButton::clicked, this, [this] { cmdOrderTests_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdSetPrinter, &QPushButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] {
        // Exporting disarms Delete, as the Save and Order buttons do, so a row has to be marked
        // again before it can be deleted.
        cmdDelete->setEnabled(false);
        ExportGridToExcel(grdExt, this, QString());
    });
    connect(cmdQuillonResults, &QPushButton::clicked, this, [this] { cmdQuillonResults_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The step goes from the number in the field and stops at 1: from 1 down, 1 - 1 = 0 is shown
    // as 1. It loads the sample itself, since changing the text in code does not make the field
    // lose the focus.
    auto step = [this](int by) {
        const qint64 n = TypedMicroNumber(txtSampleID->text()) + by;
        txtSampleID->setText(QString::number(n > 0 ? n : 1));
        LoadSample();
        LoadExt();
    };
    connect(udSampleID_up, &QToolButton::clicked, this, [step] { step(1); });
    connect(udSampleID_down, &QToolButton::clicked, this, [step] { step(-1); });
    // A typed number is taken when the user moves to another control. Switching to another window
    // and back does not reload, because onLostFocus passes over that reason.
    onLostFocus(txtSampleID, [this] {
        LoadSample();
        LoadExt();
    });
}

// Loads on the first activation only. A later one, as when a message box over the screen closes,
// must not reload, or the typing in the grid would be lost. The number opened with is noted before
// LoadSample, because LoadDemographics compares with it to decide whether the opener's date
// applies.
void frmEditMicroExternals::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    m_handedFor = StoredMicroNumber(txtSampleID->text());
    LoadSample();
    LoadExt();
}

// Puts the screen back to its unopened state: the next activation loads again, the next close asks
// again, and no printer stays forced.
void frmEditMicroExternals::Form_Unload()
{
    PrintToPrinter.clear();
    m_activated = false;
    m_leaving = false;
}

// The close box asks as Exit does.
bool frmEditMicroExternals::Form_QueryUnload()
{
    // True lets the screen close. Save and Exit set m_leaving once the question is settled, so it
    // is not put a second time; a close for inactivity has nobody to answer it.
    if (closedByInactivity() || m_leaving)
        return true;
    return !changed() || iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
}

// Copies the rows below the header as they stand, the blank placeholder row included; callers skip
// the lines whose test name is empty.
QList<ExternalLine> frmEditMicroExternals::shownLines() const
{
    QList<ExternalLine> out;
    for (int r = 1; r < grdExt->rows(); ++r) {
        ExternalLine l;
        for (int c = 0; c < 13; ++c)
            l[size_t(c)] = grdExt->textMatrix(r, c);
        out.append(l);
    }
    return out;
}

// Compares each named line with its copy in m_atLoad. A test that is not there, such as one just
// picked, is compared with an empty line and so counts as changed, since its name alone differs.
bool frmEditMicroExternals::changed() const
{
    for (const ExternalLine& l : shownLines()) {
        const QString test = l[0].trimmed();
        if (test.isEmpty())
            continue;
        if (l != m_atLoad.value(test))
            return true;
    }
    return false;
}

// Asks isHidden, not isVisible: isVisible would also be false while the window itself is not on
// show, although Save had been turned on.
bool frmEditMicroExternals::saveShown() const
{
    return !cmdSave->isHidden();
}

// The date is kept twice because LoadDemographics clears m_sampleDate at every load; m_handedDate
// outlives that and is put back for the sample the screen was opened on.
void frmEditMicroExternals::setSampleDate(const QDate& date)
{
    m_handedDate = date;
    m_sampleDate = date;
    lblSampleDate->setText(Format(date, QStringLiteral("dd/mm/yyyy")));
}

// m_shown is set first: from here on it, not the field, names the sample that the buttons act on.
// Hiding Save at the end also unlocks the number field and its arrows. Callers run LoadExt
// afterwards for the referral results.
void frmEditMicroExternals::LoadSample()
{
    m_shown = txtSampleID->text().trimmed();
    LoadDemographics();
    LoadExternals();
    ShowSaveButton(false);
    cmdDelete->setEnabled(false);
}

// Clears before it looks at the number, so an empty number or a sample without a stored patient
// does not leave the previous patient on show. The sex and the sample date are kept in members
// too, for the order that cmdOrderTests_Click makes.
void frmEditMicroExternals::LoadDemographics()
{
    for (QLabel* l : {lblName, lblDoB, lblChart, lblSex, lblSampleDate})
        l->clear();
    m_sex.clear();
    m_sampleDate = QDate();
    if (txtSampleID->text().trimmed().isEmpty())
        return;
    const qint64 stored = StoredMicroNumber(txtSampleID->text());
    trap(MicroExternalScreensFile::kModule, QStringLiteral("LoadDemographics"), [&] {
        const std::optional<ReferredPatient> p = LoadReferredPatient(stored);
        if (!p)
            return;
        lblName->setText(p->name);
        lblDoB->setText(p->dob.isValid() ? p->dob.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        lblChart->setText(p->chart);
        m_sex = p->sex;
        lblSex->setText(p->sex);
        m_sampleDate = p->sampleDate;
    });
    // A sample stepped to carries its own date, never the one the screen was
    // opened with; the sample opened on keeps the opener's date while none
    // is stored for it.
    if (!m_sampleDate.isValid() && stored != 0 && stored == m_handedFor)
        m_sampleDate = m_handedDate;
    lblSampleDate->setText(Format(m_sampleDate, QStringLiteral("dd/mm/yyyy")));
}

// Fills the grid and both records of the load. m_read is filled by LoadExternalLines with the
// values as read, which later go along with a save or a delete so that a change made elsewhere can
// be noticed.
void frmEditMicroExternals::LoadExternals()
{
    // The grid is emptied first: without a number no earlier sample's tests
    // stay under the emptied patient details.
    grdExt->setRows(2);
    grdExt->clear();
    grdExt->setFormatString(MicroExternalScreensFile::GridFormat);
    for (int c : {2, 3, 5})
        grdExt->setColWidth(c, 1125);
    m_atLoad.clear();
    m_read.clear();
    if (txtSampleID->text().trimmed().isEmpty())
        return;
    trap(MicroExternalScreensFile::kModule, QStringLiteral("LoadExternals"), [&] {
        for (const ExternalLine& l : LoadExternalLines(StoredMicroNumber(txtSampleID->text()), &m_read))
            grdExt->addItem(QStringList(l.begin(), l.end()));
        // The lines were added below the blank row 1, which now goes. With three tests the grid
        // has 2 + 3 = 5 rows and ends with 4; with none it keeps the header and the blank row.
        if (grdExt->rows() > 2)
            grdExt->removeItem(1);
    });
    // Copied back out of the grid rather than from the lines read, so that changed() compares grid
    // text with grid text and a line nobody touched is equal to its copy.
    m_atLoad.clear();
    for (const ExternalLine& l : shownLines())
        if (!l[0].trimmed().isEmpty())
            m_atLoad.insert(l[0].trimmed(), l);
}

// Remembers whether the sample has referral results and paints the button yellow if so.
// cmdQuillonResults_Click relies on the remembered answer and does not ask again.
void frmEditMicroExternals::LoadExt()
{
    if (txtSampleID->text().trimmed().isEmpty())
        return;
    trap(MicroExternalScreensFile::kModule, QStringLiteral("LoadExt"), [&] {
        m_referralResults = HasReferralResults(StoredMicroNumber(txtSampleID->text()));
        MicroExternalScreensFile::paintButton(cmdQuillonResults, m_referralResults ? vbYellow : vbButtonFace);
    });
}

// While Save shows, the sample cannot change under unsaved edits.
void frmEditMicroExternals::ShowSaveButton(bool visible)
{
    cmdSave->setVisible(visible);
    txtSampleID->setEnabled(!visible);
    udSampleID_up->setEnabled(!visible);
    udSampleID_down->setEnabled(!visible);
}

// A row not marked, or unmarked by a second click, carries an invalid QVariant, which reads as
// false.
bool frmEditMicroExternals::markedForDeletion(int row) const
{
    // The mark rides with the row (as its data); yellow only shows it.
    return grdExt->rowData(row).toBool();
}

// A click edits or marks according to its column. Any click first disarms Delete, and only marking
// a row arms it again. Edits go to the grid and show Save; nothing is stored here. Clicks on the
// header or outside the rows do nothing more.
void frmEditMicroExternals::grdExt_Click(int row, int col)
{
    cmdDelete->setEnabled(false);
    if (row < 1 || row >= grdExt->rows())
        return;
    const QString test = grdExt->textMatrix(row, 0);
    // Another department's referral is shown, not kept, here: an edit is
    // refused at once, saying where it is made, rather than dropped at Save.
    static const QSet<int> editedCells{1, 5, 6, 7, 9, 10, 11, 12};
    // These are the columns that the switch below edits, so a column made editable there belongs
    // in the set as well. Column 0 is left out because marking changes nothing yet;
    // cmdDelete_Click makes its own check.
    if (editedCells.contains(col)) {
        // A test missing from m_read, such as one picked and not yet saved, is passed on as having
        // no values read.
        const auto read = m_read.constFind(test.trimmed());
        const QString why =
            ExternalRefusal(test, read == m_read.cend() ? std::nullopt : std::optional<LoadedValues>(*read),
                            QStringLiteral("edited"));
        if (!why.isEmpty()) {
            iMsg(why, vbInformation);
            return;
        }
    }
    switch (col) {
    case 0:
        if (test.trimmed().isEmpty())
            return;
        // A second click takes the mark off. The row data is what cmdDelete_Click goes by; the
        // colours have to be changed along with it. Save is not shown, since a mark is not an
        // edit.
        if (markedForDeletion(row)) {
            grdExt->setRowData(row, QVariant());
            grdExt->setCellBackColor(row, 0, QColor());
            grdExt->setCellForeColor(row, 0, QColor());
        } else {
            grdExt->setRowData(row, true);
            grdExt->setCellBackColor(row, 0, MicroExternalScreensFile::Yellow);
            grdExt->setCellForeColor(row, 0, Qt::black);
            cmdDelete->setEnabled(true);
        }
        return;
    case 1:
    case 7: {
        const QString prompt = col == 1 ? QStringLiteral("Enter result for ") : QStringLiteral("Enter Sap Code for ");
        const QString answer = iBOX(prompt + test, QStringLiteral("Quorvane"), grdExt->textMatrix(row, col));
        // An empty answer leaves the cell alone, so a result or Sap code can be replaced here but
        // not blanked.
        if (answer.isEmpty())
            return;
        grdExt->setTextMatrix(row, col, answer);
        // Entering a result also sets "Ret Date" to today, over any date already there. It can be
        // corrected afterwards by clicking that cell.
        if (col == 1)
            grdExt->setTextMatrix(row, 6, Format(Clock::now().date(), QStringLiteral("dd/mmm/yyyy")));
        ShowSaveButton(true);
        return;
    }
    case 5:
    case 6:
    case 9:
    case 11: {
        frmEnterDate d;
        d.DateVal = grdExt->textMatrix(row, col);
        d.showModal();
        grdExt->setTextMatrix(row, col, d.DateVal);
        // Save is shown even if the date came back the same; cmdSave_Click compares the lines
        // again and leaves out those that did not change.
        ShowSaveButton(true);
        return;
    }
    case 10:
    case 12: {
        frmEnterComment c;
        c.txtComment->setText(grdExt->textMatrix(row, col));
        c.showModal();
        grdExt->setTextMatrix(row, col, c.txtComment->text());
        ShowSaveButton(true);
        return;
    }
    default:
        return;
    }
}

// Gives the stored number of the sample on show, or 0 when there is none, on which the callers
// stop. A number typed but not loaded is put back first, so that the field and the sample acted on
// agree.
qint64 frmEditMicroExternals::shownStored()
{
    // A number typed over the sample on show and not yet taken names no
    // sample of the screen: every action is on the sample shown.
    if (txtSampleID->text() != m_shown)
        txtSampleID->setText(m_shown);
    return TypedMicroNumber(m_shown) == 0 ? 0 : StoredMicroNumber(m_shown);
}

// Sends the changed lines and closes the screen if they were stored. Save is hidden while this
// runs and comes back on failure, which also locks the sample number again so the unsaved lines
// cannot be left behind by stepping.
void frmEditMicroExternals::cmdSave_Click()
{
    cmdDelete->setEnabled(false);
    ShowSaveButton(false);
    const qint64 stored = shownStored();
    if (stored == 0)
        return;
    // Only the lines and cells changed since the load, each over the value
    // read: a result entered meanwhile at another workstation stays.
    QList<ExternalEdit> lines;
    for (const ExternalLine& l : shownLines()) {
        const QString test = l[0].trimmed();
        if (test.isEmpty())
            continue;
        // A line equal to its copy from the load is left out. Entering a result on a loaded test
        // makes it differ in columns 1 and 6, so that line is sent.
        const auto atLoad = m_atLoad.constFind(test);
        if (atLoad != m_atLoad.cend() && *atLoad == l)
            continue;
        const auto read = m_read.constFind(test);
        // The edit carries the line as typed, the line as it was shown at load and the values
        // read. A test picked since the load has neither of the last two, and goes as a new one.
        lines.append({l, atLoad == m_atLoad.cend() ? std::nullopt : std::optional<ExternalLine>(*atLoad),
                      read == m_read.cend() ? std::nullopt : std::optional<LoadedValues>(*read)});
    }
    // A failure other than a refusal is told too: the lines stay on show unstored.
    const bool saved = changeOrTell(
        MicroExternalScreensFile::kModule, QStringLiteral("cmdSave_Click"), cmdSave->text(), QStringLiteral("referred tests"),
        m_shown, [&] { SaveExternalLines(stored, lines, UserName, Clock::now()); },
        [&] { readAgainKeepingTyped(); });
    if (saved) {
        // The grid still differs from m_atLoad after a successful save, so without this flag
        // Form_QueryUnload would ask about cancelling edits that are already stored.
        m_leaving = true;
        unload();
    } else {
        ShowSaveButton(true);
    }
}

// Brings in what is stored now without losing typing, cell by cell. Say a test was loaded with no
// result and Sap code "A1", the user typed "A2", and "Positive" was stored meanwhile: the result
// cell, still as loaded, becomes "Positive", while "A2" stays and still counts as an edit against
// "A1". Rows are matched by trimmed test name; a stored test without a row in the grid is not
// added.
void frmEditMicroExternals::readAgainKeepingTyped()
{
    // Read into a local first, so that m_read is replaced only once the load has returned.
    QHash<QString, LoadedValues> read;
    const QList<ExternalLine> stored = LoadExternalLines(shownStored(), &read);
    m_read = read;
    for (const ExternalLine& now : stored) {
        const QString test = now[0].trimmed();
        for (int r = 1; r < grdExt->rows(); ++r) {
            if (grdExt->textMatrix(r, 0).trimmed() != test)
                continue;
            // A test with no copy from the load takes the line now stored as its base, so only the
            // cells that differ from that remain edits.
            ExternalLine atLoad = m_atLoad.value(test, now);
            for (int c = 1; c < 13; ++c)
                if (grdExt->textMatrix(r, c) == atLoad[size_t(c)]) {
                    grdExt->setTextMatrix(r, c, now[size_t(c)]);
                    // The base moves together with the cell; otherwise the value just brought in
                    // would look like typing at the next comparison.
                    atLoad[size_t(c)] = now[size_t(c)];
                }
            m_atLoad.insert(test, atLoad);
            break;
        }
    }
}

// Deletes one test per press: the first marked row from the top. If it is refused, answered with
// No or fails, the row and its mark stay. The grid is not reloaded afterwards, so typing in other
// rows is kept.
void frmEditMicroExternals::cmdDelete_Click()
{
    cmdDelete->setEnabled(false);
    const qint64 stored = shownStored();
    if (stored == 0)
        return;
    for (int r = 1; r < grdExt->rows(); ++r) {
        if (!markedForDeletion(r))
            continue;
        const QString test = grdExt->textMatrix(r, 0);
        const auto read = m_read.constFind(test.trimmed());
        // Another department's referral is deleted there; saying so, not
        // "changed at another workstation".
        if (const QString why =
                ExternalRefusal(test, read == m_read.cend() ? std::nullopt : std::optional<LoadedValues>(*read),
                                QStringLiteral("deleted"));
            !why.isEmpty()) {
            iMsg(why, vbInformation);
            return;
        }
        if (iMsg(QStringLiteral("Delete ") + test + QStringLiteral("?"), vbYesNo) != vbYes)
            return;
        // The test goes only while its result is as read: one entered or
        // removed at another workstation meanwhile is refused in one sentence.
        if (!changeOrTell(MicroExternalScreensFile::kModule, QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                          QStringLiteral("referred tests"), m_shown, [&] {
                              DeleteExternal(stored, test,
                                             read == m_read.cend() ? std::nullopt : std::optional<LoadedValues>(*read));
                          }))
            return;
        trap(MicroExternalScreensFile::kModule, QStringLiteral("cmdDelete_Click"), [&] {
            // Both records of the test go with it; otherwise the same test picked again would be
            // compared with the deleted one instead of counting as new.
            m_atLoad.remove(test.trimmed());
            m_read.remove(test.trimmed());
            // The grid keeps at least one row under the header. When the last test goes, a blank
            // row is added first, 2 rows becoming 3, and the removal brings it back to 2; the
            // blank goes to the end, so r still names the deleted test.
            if (grdExt->rows() == 2)
                grdExt->addItem(QString());
            grdExt->removeItem(r);
        });
        return;
    }
}

void frmEditMicroExternals::cmdOrderTests_Click()
{
    cmdDelete->setEnabled(false);
    if (!addToTests)
        return;
    const qint64 stored = shownStored();
    if (stored == 0)
        return;
    MicroReferredOrder o;
    // The patient as loaded and the date the opener gave; no clinical
    // details or sample time are given to this screen, so the order carries none.
    o.sex = m_sex;
    // The order carries the stored number, not the one typed on the screen.
    o.SampleID = QString::number(stored);
    o.SampleDate = Format(m_sampleDate, QStringLiteral("dd/mm/yyyy"));
    // The lines typed into and not saved keep their typing over the reload
    // that shows the tests just ordered.
    const QHash<QString, ExternalLine> before = m_atLoad;
    // Has to be gathered before LoadExternals, which empties both the grid and m_atLoad. Only
    // tests that were loaded and now differ from their copy are taken.
    QHash<QString, ExternalLine> typed;
    for (const ExternalLine& l : shownLines())
        if (const QString test = l[0].trimmed(); !test.isEmpty() && before.contains(test) && l != before.value(test))
            typed.insert(test, l);
    addToTests(o);
    LoadExternals();
    // The typed lines are laid over the fresh rows by test name. m_atLoad already holds the
    // reloaded lines, so the typing still counts as changed and will be saved.
    for (int r = 1; r < grdExt->rows(); ++r)
        if (const auto it = typed.constFind(grdExt->textMatrix(r, 0).trimmed()); it != typed.cend())
            for (int c = 0; c < 13; ++c)
                grdExt->setTextMatrix(r, c, (*it)[size_t(c)]);
    ShowSaveButton(true);
}

void frmEditMicroExternals::cmdPrint_Click()
{
    const qint64 stored = shownStored();
    if (stored == 0)
        return;
    // The report prints what is stored: results typed and not saved are not on it.
    if (changed() && iMsg(QStringLiteral("The results on screen are not saved. Print the stored report?"),
                            vbYesNo + vbQuestion) != vbYes)
        return;
    // Stays false unless the print is reported as queued, and false brings up the message below.
    bool queued = false;
    trap(MicroExternalScreensFile::kModule, QStringLiteral("cmdPrint_Click"),
         [&] { queued = QueueReferredMicroPrint(stored, PrintToPrinter, UserName); });
    if (!queued)
        iMsg(QStringLiteral("Nothing was printed: no patient details are stored for this sample."), vbExclamation);
}

// An empty PrintToPrinter means the printer is chosen automatically. The red button and its tip
// warn that a printer is forced, and cmdPrint_Click passes the name on.
void frmEditMicroExternals::cmdSetPrinter_Click()
{
    ChooseForcedPrinter(PrintToPrinter);
    if (!PrintToPrinter.isEmpty()) {
        MicroExternalScreensFile::paintButton(cmdSetPrinter, vbRed);
        cmdSetPrinter->setToolTip(QStringLiteral("Print Forced to ") + PrintToPrinter);
    } else {
        MicroExternalScreensFile::paintButton(cmdSetPrinter, vbButtonFace);
        cmdSetPrinter->setToolTip(QStringLiteral("Printer Selected Automatically"));
    }
}

void frmEditMicroExternals::cmdQuillonResults_Click()
{
    const qint64 stored = shownStored();
    if (!m_referralResults || stored == 0)
        return;
    StartReferralViewer(stored, UserName, QStringLiteral("Quillon"),
                        MicroExternalScreensFile::kModule);
}

void frmEditMicroExternals::cmdCancel_Click()
{
    if (changed() && iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) != vbYes)
        return;
    // Set before unload so that Form_QueryUnload does not repeat the question just answered, and
    // taken back if the screen stays open, so that a later close asks again.
    m_leaving = true;
    if (!unload())
        m_leaving = false;
}

// ------------------------------------------------------------------ picker of referred tests

frmMicroOrderExternal::frmMicroOrderExternal(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroOrderExternal"));
    setWindowTitle(QStringLiteral("Add to External Tests Requested"));
    auto* top = new QHBoxLayout(this);
    treTests = new QTreeWidget;
    treTests->setObjectName(QStringLiteral("treTests"));
    treTests->setHeaderHidden(true);
    lstPanels = new QListWidget;
    lstPanels->setObjectName(QStringLiteral("lstPanels"));
    lstOrder = new QListWidget;
    lstOrder->setObjectName(QStringLiteral("lstOrder"));
    cmdCancel = MicroExternalScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    top->addWidget(treTests);
    top->addWidget(lstPanels);
    auto* right = new QVBoxLayout;
    right->addWidget(lstOrder);
    right->addWidget(cmdCancel);
    top->addLayout(right);
    trap(QStringLiteral("frmMicroOrderExternal"), QStringLiteral("Form_Load"), [&] {
        // One heading for each letter and each digit stands under "Tests", there even when no test
        // falls under it.
        auto* root = new QTreeWidgetItem(treTests, {QStringLiteral("Tests")});
        QHash<QString, QTreeWidgetItem*> nodes;
        for (char c = 'A'; c <= 'Z'; ++c)
            nodes.insert(QString(QLatin1Char(c)), new QTreeWidgetItem(root, {QString(QLatin1Char(c))}));
        // Digits are keyed with "#" in front, while the heading shows the digit alone. A name such
        // as "5-HIAA" gives the key "#5" and goes under "5"; "hepatitis" gives "H", as the first
        // letter is raised to upper case.
        for (char c = '0'; c <= '9'; ++c)
            nodes.insert(QStringLiteral("#") + QLatin1Char(c), new QTreeWidgetItem(root, {QString(QLatin1Char(c))}));
        for (const QString& name : ReferredTestNames()) {
            // An empty name has no first character to file it by.
            if (name.isEmpty())
                continue;
            const QChar first = name.at(0).toUpper();
            const QString key = first.isDigit() ? QStringLiteral("#") + first : QString(first);
            // A name starting with another character goes under the root.
            new QTreeWidgetItem(nodes.value(key, root), {name});
        }
        lstPanels->addItems(ReferredPanelNames());
    });
    connect(treTests, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { treTests_Click(item->text(0)); });
    connect(lstPanels, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { lstPanels_Click(i->text()); });
    connect(lstOrder, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { lstOrder_Click(lstOrder->row(i)); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Adds the name once for each definition it has, so two definitions give two entries in the order.
// Clicks on the headings arrive here as well, and add nothing as long as no test is defined under
// that text.
void frmMicroOrderExternal::treTests_Click(const QString& nodeText)
{
    trap(QStringLiteral("frmMicroOrderExternal"), QStringLiteral("treTests_Click"), [&] {
        const qint64 n = ReferredTestDefinitions(nodeText.trimmed());
        for (qint64 i = 0; i < n; ++i)
            lstOrder->addItem(nodeText.trimmed());
    });
}

void frmMicroOrderExternal::lstPanels_Click(const QString& panel)
{
    trap(QStringLiteral("frmMicroOrderExternal"), QStringLiteral("lstPanels_Click"), [&] {
        // The contents of a panel are turned into test names, because the order list, the grid and
        // the lookup of the laboratory work by name.
        for (const QString& content : ReferredPanelContents(panel))
            lstOrder->addItem(eNumber2Name(content, QStringLiteral("Micro")));
    });
}

void frmMicroOrderExternal::lstOrder_Click(int row)
{
    // The list gives a null item for a row it does not have. takeItem hands the item over to the
    // caller, so it has to be deleted here.
    QListWidgetItem* item = lstOrder->item(row);
    if (!item)
        return;
    if (iMsg(QStringLiteral("Remove ") + item->text() + QStringLiteral(" from tests requested?"), vbYesNo) == vbYes)
        delete lstOrder->takeItem(row);
}

// The picks go to the referred-tests grid with their laboratory as "Send to"
// and the time as "Sent Date", so that a save stores them as sent, not as
// results.
void frmMicroOrderExternal::cmdCancel_Click()
{
    // Without a target the picks are dropped and the screen just closes.
    if (target) {
        // The clock is read once, so that the tests picked together carry the same sent date and
        // time.
        const QString now = Format(Clock::now(), QStringLiteral("dd/mm/yyyy hh:nn"));
        for (int i = 0; i < lstOrder->count(); ++i) {
            const QString name = lstOrder->item(i)->text();
            QStringList cells(13);
            cells[0] = name;
            cells[4] = eName2SendTo(name, QStringLiteral("Micro"));
            cells[5] = now;
            target->grdExt->addItem(cells);
        }
        // The blank placeholder is recognised by its empty name, since in a grid that already had
        // tests row 1 is a real one. Two picks added to an empty grid make 2 + 2 = 4 rows, then 3.
        if (target->grdExt->rows() > 2 && target->grdExt->textMatrix(1, 0).isEmpty())
            target->grdExt->removeItem(1);
        // The new rows are not in m_atLoad, so the save sends them as new lines. With nothing
        // picked the target is left as it was.
        if (lstOrder->count() > 0)
            target->ShowSaveButton(true);
    }
    unload();
}

// ------------------------------------------------------------------ outside laboratories

frmMicroExtRequestTo::frmMicroExtRequestTo(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroExtRequestTo"));
    setWindowTitle(QStringLiteral("Quorvane"));
    auto* top = new QVBoxLayout(this);
    g = new FlexGrid;
    g->setObjectName(QStringLiteral("g"));
    g->setCols(4);
    g->setRows(2);
    g->setFixedRows(1);
    top->addWidget(g, 1);
    auto* form = new QGridLayout;
    txtLabName = new QLineEdit;
    txtLabName->setObjectName(QStringLiteral("txtLabName"));
    form->addWidget(new QLabel(QStringLiteral("Lab Name")), 0, 0);
    form->addWidget(txtLabName, 0, 1);
    // The number in each object name is the index of the address line; the grid row is one further
    // down, below the laboratory name.
    for (int i = 0; i < 3; ++i) {
        txtAddress[size_t(i)] = new QLineEdit;
        txtAddress[size_t(i)]->setObjectName(QStringLiteral("txtAddress_%1").arg(i));
        form->addWidget(txtAddress[size_t(i)], i + 1, 1);
    }
    form->addWidget(new QLabel(QStringLiteral("Address")), 1, 0);
    top->addLayout(form);
    cmdAdd = MicroExternalScreensFile::pushButton(QStringLiteral("cmdAdd"), QStringLiteral("&Add"));
    cmdCancel = MicroExternalScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("E&xit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    FillGrid();
}

// Rebuilds the list from what is stored. As in the referred-tests grid, the blank row 1 is removed
// only when at least one laboratory was added below it.
void frmMicroExtRequestTo::FillGrid()
{
    trap(QStringLiteral("frmMicroExtRequestTo"), QStringLiteral("FillGrid"), [&] {
        g->setRows(2);
        g->clear();
        g->setFormatString(QStringLiteral("<Lab Name                           |<Address                            |<    "
                                          "                                           |<                              "
                                          "                "));
        for (const ExternalLab& l : ExternalLabs())
            g->addItem(QStringList{l.name, l.address0, l.address1, l.address2});
        if (g->rows() > 2)
            g->removeItem(1);
    });
}

void frmMicroExtRequestTo::cmdAdd_Click()
{
    trap(QStringLiteral("frmMicroExtRequestTo"), QStringLiteral("cmdAdd_Click"), [&] {
        const QString refusal = AddExternalLab(
            {txtLabName->text(), txtAddress[0]->text(), txtAddress[1]->text(), txtAddress[2]->text()});
        // This refusal is told apart by its wording, which has to match what AddExternalLab
        // returns. The address typed is kept, as only the name is missing.
        if (refusal == QLatin1String("Enter Laboratory Name")) {
            iMsg(refusal);
            return;
        }
        // For any other refusal the name is cleared and the address stays, ready for a different
        // name. An empty answer means the laboratory was added.
        if (!refusal.isEmpty()) {
            iMsg(refusal);
            txtLabName->clear();
            return;
        }
        txtLabName->clear();
        for (QLineEdit* e : txtAddress)
            e->clear();
        FillGrid();
    });
}

// ------------------------------------------------------------------ associated samples

frmAssociate::frmAssociate(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmAssociate"));
    setWindowTitle(QStringLiteral("Quorvane - Associated Sample ID's"));
    auto* top = new QVBoxLayout(this);
    lblSID = MicroExternalScreensFile::label(QStringLiteral("lblSID"));
    lblChart = MicroExternalScreensFile::label(QStringLiteral("lblChart"));
    lblName = MicroExternalScreensFile::label(QStringLiteral("lblName"));
    auto* head = new QHBoxLayout;
    head->addWidget(lblSID);
    head->addWidget(lblChart);
    head->addWidget(lblName);
    top->addLayout(head);
    lstAss = new QListWidget;
    lstAss->setObjectName(QStringLiteral("lstAss"));
    // Several links can be selected at once, and cmdRemove_Click removes them together.
    lstAss->setSelectionMode(QAbstractItemView::MultiSelection);
    top->addWidget(lstAss, 1);
    txtAdd = new QLineEdit;
    txtAdd->setObjectName(QStringLiteral("txtAdd"));
    installKeyFilter(txtAdd, 5, false);
    cmdAdd = MicroExternalScreensFile::pushButton(QStringLiteral("cmdAdd"), QStringLiteral("&Add"));
    cmdRemove = MicroExternalScreensFile::pushButton(QStringLiteral("cmdRemove"), QStringLiteral("&Remove"));
    cmdCancel = MicroExternalScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("&save"));
    auto* row = new QHBoxLayout;
    row->addWidget(txtAdd);
    row->addWidget(cmdAdd);
    row->addWidget(cmdRemove);
    row->addWidget(cmdCancel);
    top->addLayout(row);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    // Only closes the screen: Add and Remove have each stored their change already.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Zero and negative numbers become 0, which the other methods take as no sample. To be called
// before the screen is activated, since that is when the links are loaded.
void frmAssociate::setSample(qint64 typed)
{
    m_sample = typed > 0 ? typed : 0;
    lblSID->setText(m_sample > 0 ? QString::number(m_sample) : QString());
}

// When the sample has no links yet, the patient's previous sample is offered in the field. It is a
// suggestion only and is linked when Add is pressed; without a previous sample the field is
// emptied.
void frmAssociate::Form_Activate()
{
    LoadLinks();
    if (m_sample > 0 && lstAss->count() == 0)
        trap(QStringLiteral("frmAssociate"), QStringLiteral("Form_Activate"), [&] {
            const qint64 previous = PreviousSampleOfPatient(m_sample);
            txtAdd->setText(previous > 0 ? QString::number(previous) : QString());
        });
}

void frmAssociate::LoadLinks()
{
    // Cleared before the check, so that without a sample no earlier links stay on show.
    lstAss->clear();
    if (m_sample <= 0)
        return;
    trap(QStringLiteral("frmAssociate"), QStringLiteral("LoadLinks"), [&] {
        for (qint64 n : LinkedSamples(m_sample))
            lstAss->addItem(QString::number(n));
    });
}

void frmAssociate::cmdAdd_Click()
{
    // Without a sample there is nothing to link to: sample 0 is never linked.
    if (m_sample <= 0 || txtAdd->text().trimmed().isEmpty())
        return;
    trap(QStringLiteral("frmAssociate"), QStringLiteral("cmdAdd_Click"),
         [&] { LinkSamples(m_sample, txtAdd->text().trimmed().toLongLong()); });
    txtAdd->clear();
    // Reads the links back instead of adding the typed number to the list, so the list shows what
    // is stored.
    LoadLinks();
}

void frmAssociate::cmdRemove_Click()
{
    if (m_sample <= 0)
        return;
    trap(QStringLiteral("frmAssociate"), QStringLiteral("cmdRemove_Click"), [&] {
        // Goes from the end because taking an item moves the later ones up. With rows 1 and 2
        // selected, taking 1 first would move the other to row 1, and the next step to row 2 would
        // miss it.
        for (int i = lstAss->count() - 1; i >= 0; --i)
            if (lstAss->item(i)->isSelected()) {
                // The link is removed from the store before its row goes, so that if the call
                // throws, the row is still listed.
                UnlinkSamples(m_sample, lstAss->item(i)->text().toLongLong());
                delete lstAss->takeItem(i);
            }
    });
}

} // namespace qv

#include "moc_MicroExternalScreens.cpp"
