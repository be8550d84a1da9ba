/*
 * Shows one sample's demographics above four tabs of notes and lets the user add, take back for
 * editing, or delete a note. The opener sets SampleID and Caller first; the first activation then
 * runs Load, which picks the tabs, turns the typed number into the stored one, reads the
 * demographics and fills the lists. SampleID and the chart number read with the demographics
 * together form the key under which notes are read, added and deleted. Storing goes through
 * addTyped, whether the Add button or a leave question asks for it. Edit takes a row off the grid
 * but leaves the stored note alone.
 */
#include "history/screens/frmPatientNotePad.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/core/modDbDesign.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {
namespace frmpatientnotepad {
const QString kModule = QStringLiteral("frmPatientNotePad");
} // namespace frmpatientnotepad
// Each caption is also the discipline name handed to notesOf, addNote and deleteNote, so rewording
// one changes which notes its tab finds. The position matters too: Load and LoadComments treat
// index 3 as Microbiology and 0 to 2 as the rest.
const char* const kTabs[4] = {"General", "Biochemistry", "Haematology", "Microbiology"};
} // namespace

frmPatientNotePad::frmPatientNotePad(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Patient NotePad"));
    auto* top = new QVBoxLayout(this);

    auto* demo = new QGroupBox(QStringLiteral("Demographics"), this);
    auto* dl = new QGridLayout(demo);
    // A col here is a pair of grid columns, caption then value: col 1 puts the caption in grid
    // column 2 and the value in column 3.
    auto value = [&](const char* name, const char* caption, int row, int col) {
        auto* l = new QLabel(demo);
        l->setObjectName(QString::fromLatin1(name));
        dl->addWidget(new QLabel(QString::fromLatin1(caption), demo), row, col * 2);
        dl->addWidget(l, row, col * 2 + 1);
        return l;
    };
    lblSampleIDD = value("lblSampleIDD", "SampleID:", 0, 0);
    lblChartNoD = value("lblChartNoD", "Chart Number:", 1, 0);
    lblSurNameD = value("lblSurNameD", "SurName:", 2, 0);
    lblForeNameD = value("lblForeNameD", "ForeName:", 3, 0);
    lblAddressD = value("lblAddressD", "Address :", 4, 0);
    lblSexD = value("lblSexD", "Sex:", 0, 1);
    lblDOBD = value("lblDOBD", "DOB:", 1, 1);
    lblAgeD = value("lblAgeD", "Age :", 2, 1);
    lblSampleDateD = value("lblSampleDateD", "Sample Date:", 3, 1);
    lblDemoDateD = value("lblDemoDateD", "Demographics Date:", 4, 1);
    top->addWidget(demo);
    top->addWidget(new QLabel(QStringLiteral("Previous Comments:"), this));

    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(SSTab);
        auto* pl = new QVBoxLayout(page);
        auto* g = new FlexGrid(page);
        g->setObjectName(QStringLiteral("grid_%1").arg(i));
        g->setCols(3);
        g->setFixedCols(0);
        g->setFormatString(QStringLiteral("<Date & Time          |<Comments                                        "
                                          "                        |<User          "));
        g->setSelectionMode(GridSelection::ByRow);
        g->setWordWrap(true);
        grid[size_t(i)] = g;
        auto* txt = new QPlainTextEdit(page);
        txt->setObjectName(QStringLiteral("txtComments_%1").arg(i));
        txtComments[size_t(i)] = txt;
        auto* buttons = new QHBoxLayout;
        auto button = [&](const QString& name, const QString& caption) {
            auto* b = new QPushButton(caption, page);
            b->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
            buttons->addWidget(b);
            return b;
        };
        cmdAddComments[size_t(i)] = button(QStringLiteral("cmdAddComments"), QStringLiteral("Add Comment"));
        cmdEdit[size_t(i)] = button(QStringLiteral("cmdEdit"), QStringLiteral("&Edit"));
        cmdDelete[size_t(i)] = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
        buttons->addStretch();
        pl->addWidget(g, 1);
        pl->addWidget(txt);
        pl->addLayout(buttons);
        SSTab->addTab(page, QString::fromLatin1(kTabs[i]));
        connect(cmdAddComments[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdAddComments_Click(i); });
        connect(cmdEdit[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdEdit_Click(i); });
        connect(cmdDelete[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdDelete_Click(i); });
    }
    top->addWidget(SSTab, 1);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    top->addWidget(cmdClose, 0, Qt::AlignRight);
    setCancelButton(cmdClose);
    resize(900, 650);

    // Load itself shows, hides and selects tabs, which can raise this signal. Until m_loaded is
    // set the signal is ignored, so no notes are read before the sample number and chart are
    // known. Later tab changes read the lists afresh, leaving the note boxes as they are.
    connect(SSTab, &QTabWidget::currentChanged, this, [this] {
        if (m_loaded)
            trap(frmpatientnotepad::kModule, QStringLiteral("SSTab_Click"), [&] { LoadComments(); });
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });

    // A note typed and not added is asked about on leaving (Close, Escape,
    // the close box): Yes adds it, No lets it go, Cancel stays.
    leaveGuard().watch(
        QStringLiteral("The comment typed"),
        [this] {
            for (int i = 0; i < 4; ++i)
                if (noteTyped(i))
                    return true;
            return false;
        },
        [this] {
            // The text taken by Edit is forgotten along with the box; left behind, it would make
            // the same words typed later look unchanged.
            for (int i = 0; i < 4; ++i) {
                txtComments[size_t(i)]->clear();
                m_takenForEdit[size_t(i)].clear();
            }
        },
        [this] {
            // Stops at the first note that cannot be stored, which keeps the screen open. Notes
            // stored before it have had their boxes cleared, so a second attempt does not add them
            // again.
            for (int i = 0; i < 4; ++i)
                if (noteTyped(i) && !addTyped(i))
                    return false;
            return true;
        });
    leaveGuard().setQuestion(QStringLiteral("The comment typed has not been added. Add it?"));

    // Edit puts a note into one tab's box: the note typed there is asked
    // about first, in the same words, and only that tab's.
    for (int i = 0; i < 4; ++i) {
        auto* g = new LeaveGuard(this);
        g->watch(
            QStringLiteral("The comment typed"), [this, i] { return noteTyped(i); },
            [this, i] {
                txtComments[size_t(i)]->clear();
                m_takenForEdit[size_t(i)].clear();
            },
            [this, i] { return addTyped(i); });
        g->setQuestion(QStringLiteral("The comment typed has not been added. Add it?"));
        m_boxGuard[size_t(i)] = g;
    }
}

// Tells whether a box holds something that would be lost. Blanks alone do not count, nor does text
// exactly as Edit put it there: "Fasting" taken back and left alone gives false, while "Fasting
// 12h" gives true.
bool frmPatientNotePad::noteTyped(int index) const
{
    const QString typed = txtComments[size_t(index)]->toPlainText();
    return !typed.trimmed().isEmpty() && typed != m_takenForEdit[size_t(index)];
}

QString frmPatientNotePad::tabCaption(int index) const
{
    return QString::fromLatin1(kTabs[index]);
}

void frmPatientNotePad::Load()
{
    for (int i = 0; i < 4; ++i) {
        SSTab->setTabVisible(i, false);
        grid[size_t(i)]->setRows(1);
    }
    CheckPatientNotepadInDb();
    const bool micro = Caller == QLatin1String("Microbiology");
    // SampleID is overwritten below with the stored number, which for Microbiology has the offset
    // added: were the offset 1000, a typed 25 would become 1025. A second run of Load would add it
    // again, so m_loaded in Form_Activate holds it to one run.
    const qint64 typed = qint64(Val(SampleID));
    if (!micro) {
        for (int i = 0; i < 3; ++i)
            SSTab->setTabVisible(i, true);
        SampleID = QString::number(typed);
        SSTab->setCurrentIndex(0);
    } else {
        SSTab->setTabVisible(3, true);
        SampleID = QString::number(typed + qint64(MICROOFFSET()));
        SSTab->setCurrentIndex(3);
    }
    // The demographics come first because they set m_chart, which noteKey needs before
    // LoadComments can ask for the right notes.
    LoadDemo();
    LoadComments();
}

// Loads on the first activation only, and marks the screen loaded even when Load failed, so a
// failure is not repeated each time the window regains focus. With no sample read, whether unknown
// or failed before that point, m_sampleShown is empty and the screen closes itself.
void frmPatientNotePad::Form_Activate()
{
    if (!m_loaded) {
        trap(frmpatientnotepad::kModule, QStringLiteral("Form_Load"), [&] { Load(); });
        m_loaded = true;
    }
    if (m_sampleShown.isEmpty())
        unload();
}

void frmPatientNotePad::LoadDemo()
{
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT SampleID, Chart, PatName, Addr0, Addr1, Sex, DoB, Age, SampleDate, DateTimeDemographics "
                       "FROM Demographics WHERE SampleID = ?"),
        {qint64(Val(SampleID))});
    if (rows.isEmpty()) {
        m_sampleShown.clear();
        lblSampleIDD->clear();
        return;
    }
    const db::Row& r = rows.first();
    // A real date value is formatted; a field that holds text is shown as stored even when it
    // could be read as a date.
    auto shown = [](const db::Field& f) {
        return f.toDateTime().isValid() && f.value().typeId() != QMetaType::QString
                   ? Format(f.toDateTime(), QStringLiteral("dd/mm/yyyy hh:nn:ss"))
                   : f.toString();
    };
    m_sampleShown = r[QStringLiteral("SampleID")].toString();
    lblSampleIDD->setText(m_sampleShown);
    m_chart = r[QStringLiteral("Chart")].toString();
    lblChartNoD->setText(m_chart);
    const QString name = r[QStringLiteral("PatName")].toString();
    lblSurNameD->setText(SurName(name));
    lblForeNameD->setText(ForeName(name));
    lblAddressD->setText(r[QStringLiteral("Addr0")].toString() + QLatin1Char(' ') + r[QStringLiteral("Addr1")].toString());
    lblSexD->setText(r[QStringLiteral("Sex")].toString());
    // A null date of birth leaves the label blank rather than formatting an invalid date.
    lblDOBD->setText(r[QStringLiteral("DoB")].isNull() ? QString()
                                                       : Format(r[QStringLiteral("DoB")].toDate(),
                                                                QStringLiteral("dd/mm/yyyy")));
    lblAgeD->setText(r[QStringLiteral("Age")].toString());
    lblSampleDateD->setText(shown(r[QStringLiteral("SampleDate")]));
    lblDemoDateD->setText(shown(r[QStringLiteral("DateTimeDemographics")]));
}

NoteKey frmPatientNotePad::noteKey() const
{
    return noteKeyFor(qint64(Val(SampleID)), m_chart);
}

// Refills the lists from the store. A key with a non-zero labNo fills all four, including those
// whose tabs Load left hidden; otherwise just the lists belonging to the caller are read.
void frmPatientNotePad::LoadComments()
{
    const NoteKey key = noteKey();
    if (key.labNo != 0) {
        for (int i = 0; i < 4; ++i)
            LoadDescipline(i);
    } else if (Caller != QLatin1String("Microbiology")) {
        for (int i = 0; i < 3; ++i)
            LoadDescipline(i);
    } else {
        LoadDescipline(3);
    }
}

void frmPatientNotePad::addNoteRow(int index, const Note& note)
{
    FlexGrid* g = grid[size_t(index)];
    g->addItem(QStringList{Format(note.recorded, QStringLiteral("dd/mmm/yyyy hh:mm:ss")), note.comment,
                           note.userName});
    const int row = g->rows() - 1;
    // The row keeps the note's own values beside the formatted cells, because cmdDelete_Click
    // rebuilds the note from them to say which one to delete.
    g->setRowData(row, QVariantList{note.recorded, note.userName, note.comment});
    const int lines = int(note.comment.count(QStringLiteral("\r\n")));
    // The font height is in pixels and the row height in twips, hence the conversion; 60 twips are
    // added as a margin, and a note without line breaks still gets one full line.
    g->setRowHeight(row, qMax(1, lines) * QFontMetrics(font()).height() * FlexGrid::TwipsPerPixel + 60);
}

void frmPatientNotePad::LoadDescipline(int index)
{
    FlexGrid* g = grid[size_t(index)];
    // Cutting back to the heading row first makes a reload replace the list instead of adding to
    // it.
    g->setRows(1);
    for (const Note& n : notesOf(noteKey(), tabCaption(index)))
        addNoteRow(index, n);
}

void frmPatientNotePad::cmdAddComments_Click(int index)
{
    addTyped(index);
}

// Stores the note typed on a tab under that tab's discipline; false (and
// told) when it could not be stored, the typing kept.
bool frmPatientNotePad::addTyped(int index)
{
    QPlainTextEdit* box = txtComments[size_t(index)];
    // An empty box counts as success, since there is nothing to store and no reason to hold up
    // leaving.
    if (box->toPlainText().trimmed().isEmpty())
        return true;
    const bool ok = trap(frmpatientnotepad::kModule, QStringLiteral("cmdAddComments_Click"), [&] {
        NoteKey key = noteKey();
        // The note is filed under the sample whose details were read and are on the label.
        key.sampleId = qint64(Val(m_sampleShown));
        const Note n = addNote(key, tabCaption(index), box->toPlainText(), UserName);
        // The row appears and the box is emptied only once addNote has returned, so an error
        // inside it leaves both the grid and the typing untouched.
        addNoteRow(index, n);
        box->clear();
        m_takenForEdit[size_t(index)].clear();
    });
    if (!ok)
        iMsg(QStringLiteral("The comment was not stored."), vbExclamation, QStringLiteral("Quorvane"), 0xC0C000);
    return ok;
}

// Takes the selected row off the grid without touching the stored note. Row 0 is the heading and
// is not removed. Selection then goes to the heading, so another Edit or Delete does nothing until
// a note is chosen again.
void frmPatientNotePad::removeSelectedRow(int index)
{
    FlexGrid* g = grid[size_t(index)];
    const int row = g->row();
    if (row < 1)
        return;
    if (g->rows() == 2)
        g->setRows(1);
    else
        g->removeItem(row);
    g->setRow(0);
}

void frmPatientNotePad::cmdEdit_Click(int index)
{
    FlexGrid* g = grid[size_t(index)];
    const int row = g->row();
    if (row < 1 || row >= g->rows())
        return;
    // Read before the question below, because answering Yes there adds a row to this grid and
    // empties the box.
    const QString chosen = g->textMatrix(row, 1);
    // Yes adds the typing as a note of its own, below the chosen one, which
    // keeps its row.
    if (!m_boxGuard[size_t(index)]->mayLeave())
        return;
    QPlainTextEdit* box = txtComments[size_t(index)];
    // Selects the chosen row again, as removeSelectedRow acts on whichever row is current after
    // the question.
    g->setRow(row);
    box->setPlainText(chosen);
    // Read back from the box, not copied from chosen: the box turns "\r\n" into "\n", so a note of
    // several lines would otherwise look changed as soon as it was taken.
    m_takenForEdit[size_t(index)] = box->toPlainText();
    removeSelectedRow(index);
    box->setFocus();
}

void frmPatientNotePad::cmdDelete_Click(int index)
{
    FlexGrid* g = grid[size_t(index)];
    const int row = g->row();
    if (row < 1 || row >= g->rows())
        return;
    if (iMsg(QStringLiteral("Do you want to delete selected comment"), vbYesNo, QStringLiteral("Quorvane"),
             0xC0C000) != vbYes)
        return;
    int deleted = 0;
    const bool ran = trap(frmpatientnotepad::kModule, QStringLiteral("cmdDelete_Click"), [&] {
        // Column order follows addNoteRow: time recorded, user, comment.
        const QVariantList data = g->rowData(row).toList();
        Note n;
        n.recorded = data.value(0).toDateTime();
        n.userName = data.value(1).toString();
        n.comment = data.value(2).toString();
        deleted = deleteNote(noteKey(), tabCaption(index), n);
    });
    // After an error the note may still be stored, so its row stays.
    if (!ran) {
        iMsg(QStringLiteral("The comment was not deleted."), vbExclamation, QStringLiteral("Quorvane"), 0xC0C000);
        return;
    }
    // Notes are never changed once stored: none found is one another
    // workstation deleted meanwhile, so its row goes too.
    if (deleted == 0)
        iMsg(QStringLiteral("This comment had already been deleted at another workstation."), vbInformation,
             QStringLiteral("Quorvane"), 0xC0C000);
    // The messages above may have let the selection move; the row asked about is the one to go.
    g->setRow(row);
    removeSelectedRow(index);
}

} // namespace qv

#include "moc_frmPatientNotePad.cpp"
