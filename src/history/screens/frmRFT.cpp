/*
 * Shows the report pages stored for a sample: a grid of printings, one page of the printing
 * chosen, and the notes kept with it, which can be edited. Load fills m_printings and the grid,
 * showPrinting sets up the page control for the current row, and FillReport reads the page and its
 * notes. FillReport records what it showed in m_shownRow, m_notesOf and m_shownNotes, and the
 * notes are compared and saved against those records. A click in the grid, a change of page and a
 * move ask the leave guard first; a refusal leaves the old row or page in place.
 */
#include "history/screens/frmRFT.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {
namespace frmrft {
const QString kModule = QStringLiteral("frmRFT");
} // namespace frmrft
const QColor kYellow(255, 255, 0);
} // namespace

frmRFT::frmRFT(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Report Viewer"));
    auto* top = new QVBoxLayout(this);
    grdPTimes = new FlexGrid(this);
    grdPTimes->setObjectName(QStringLiteral("grdPTimes"));
    grdPTimes->setCols(4);
    grdPTimes->setFixedCols(0);
    // The headings stand in the order of the four texts Load adds for a printing.
    grdPTimes->setFormatString(QStringLiteral("<Printed Time                 |<Printed By                  "
                                              "|<Printer                     |<Status       "));
    grdPTimes->setMaximumHeight(160);
    top->addWidget(grdPTimes);

    lblInfo = new QLabel(QStringLiteral("Sample ID 999999999 No Reports"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->hide();
    top->addWidget(lblInfo);

    fraPage = new QGroupBox(QStringLiteral("Viewing Page"), this);
    fraPage->setObjectName(QStringLiteral("fraPage"));
    auto* pl = new QHBoxLayout(fraPage);
    lblCurrentPage = new QLabel(QStringLiteral("0"), fraPage);
    lblCurrentPage->setObjectName(QStringLiteral("lblCurrentPage"));
    lblTotalPages = new QLabel(QStringLiteral("0"), fraPage);
    lblTotalPages->setObjectName(QStringLiteral("lblTotalPages"));
    udPage = new QSpinBox(fraPage);
    udPage->setObjectName(QStringLiteral("udPage"));
    udPage->setRange(0, 0);
    pl->addWidget(lblCurrentPage);
    pl->addWidget(new QLabel(QStringLiteral("of"), fraPage));
    pl->addWidget(lblTotalPages);
    pl->addWidget(udPage);
    pl->addStretch();
    top->addWidget(fraPage);

    rtb = new QTextEdit(this);
    rtb->setObjectName(QStringLiteral("rtb"));
    rtb->setReadOnly(true);
    rtb->setAcceptRichText(false);
    rtb->setFontFamily(LinePrinter::familyFor(QStringLiteral("Courier New")));
    top->addWidget(rtb, 1);

    auto* notes = new QHBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("Report Notes"), this));
    txtNotes = new QPlainTextEdit(this);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setMaximumHeight(70);
    // Sends the keys typed in the notes through eventFilter before the box gets them.
    txtNotes->installEventFilter(this);
    cmdUpdateNotes = new QPushButton(QStringLiteral("Update"), this);
    cmdUpdateNotes->setObjectName(QStringLiteral("cmdUpdateNotes"));
    cmdUpdateNotes->setToolTip(QStringLiteral("Update report notes"));
    cmdUpdateNotes->setEnabled(false);
    notes->addWidget(txtNotes, 1);
    notes->addWidget(cmdUpdateNotes);
    top->addLayout(notes);

    auto* buttons = new QHBoxLayout;
    cmdPrint = new QPushButton(QStringLiteral("  Re-Print this page"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdMove = new QPushButton(QStringLiteral("Move Report"), this);
    cmdMove->setObjectName(QStringLiteral("cmdMove"));
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdMove);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    top->addLayout(buttons);
    setCancelButton(cmdExit);
    resize(900, 700);

    connect(grdPTimes, &FlexGrid::clicked, this, [this] { grdPTimes_Click(); });
    connect(udPage, &QSpinBox::valueChanged, this, [this](int v) {
        // Zero stands for no page, and a value equal to m_shownPage is already on screen; both are
        // passed over.
        if (v >= 1 && v != m_shownPage) {
            // Another page shows its own notes: typed notes are asked about first.
            if (!leaveGuard().mayLeave()) {
                // Going back to the page still shown is not a change of page, so the signals are
                // held meanwhile.
                const QSignalBlocker block(udPage);
                udPage->setValue(m_shownPage);
                return;
            }
            // Has to be set before the call below, since FillReport takes the page from here and
            // not from the spin box.
            m_shownPage = v;
            lblCurrentPage->setText(QString::number(v));
            udPage_MouseUp();
        }
    });
    connect(cmdUpdateNotes, &QPushButton::clicked, this, [this] { cmdUpdateNotes_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdMove, &QPushButton::clicked, this, [this] { cmdMove_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });

    // Notes typed and not updated are asked about before another printing or
    // page is shown, before a move and on Exit, Escape and the close box.
    leaveGuard().watch(
        QStringLiteral("The report notes"), [this] { return notesTyped(); },
        [this] { txtNotes->setPlainText(m_shownNotes); }, [this] { return saveNotes(); });
}

// Compares the texts, so typing that was undone by hand counts as untouched. Without a printing in
// m_notesOf there is nothing to save, whatever the box holds.
bool frmRFT::notesTyped() const
{
    return m_notesOf && txtNotes->toPlainText() != m_shownNotes;
}

// Loads once, so SampleID and Dept have to be set before the first activation. The flag goes up
// ahead of the load: a load that fails is not tried again when the screen is next activated.
void frmRFT::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    trap(frmrft::kModule, QStringLiteral("Form_Load"), [&] { Load(); });
}

void frmRFT::Load()
{
    cmdMove->setVisible(Dept == QLatin1String("E") && mayMoveReports(UserName));
    gatherPrintings(SampleID, Dept);
    m_printings = printingsOf(SampleID);
    // Leaves just the heading, so that entry i of m_printings lands in row i + 1, the relation
    // currentPrinting relies on.
    grdPTimes->setRows(1);
    for (const Printing& p : m_printings)
        grdPTimes->addItem(QStringList{p.timeText(), p.initiator, p.printer, p.status});
    // On this way out showPrinting is not reached. The shown page stays 0 and m_notesOf empty, and
    // eventFilter lets no key into the notes.
    if (m_printings.isEmpty()) {
        fraPage->hide();
        lblInfo->setText(QStringLiteral("Sample ID\n") + QString::number(SampleID) + QStringLiteral("\nNo Reports"));
        lblInfo->show();
        return;
    }
    fraPage->show();
    lblInfo->hide();
    // Setting the row in code is followed by an explicit showPrinting, which loads the page as a
    // click would.
    grdPTimes->setRow(1);
    showPrinting();
}

std::optional<Printing> frmRFT::currentPrinting() const
{
    const int row = grdPTimes->row();
    // A blank entry, as cmdMove_Click leaves when the last printing is moved, has no valid print
    // time and counts as no printing.
    if (row < 1 || row > m_printings.size() || !m_printings[row - 1].printTime.isValid())
        return std::nullopt;
    return m_printings[row - 1];
}

void frmRFT::HighlightCurrentRow()
{
    // The row highlighted before is not remembered, so the colour is taken off every row below the
    // heading.
    for (int r = 1; r < grdPTimes->rows(); ++r)
        grdPTimes->setRowBackColor(r, QColor());
    if (grdPTimes->row() >= 1)
        grdPTimes->setRowBackColor(grdPTimes->row(), kYellow);
}

// Starts the current row's printing at page 1, or at page 0 with an empty range when there is no
// printing or it has no pages. It does not ask about typed notes: its callers have to do that
// beforehand.
void frmRFT::showPrinting()
{
    HighlightCurrentRow();
    const std::optional<Printing> p = currentPrinting();
    const int pages = p ? pagesPerReport(SampleID, *p) : 0;
    lblTotalPages->setText(QString::number(pages));
    m_shownPage = pages > 0 ? 1 : 0;
    lblCurrentPage->setText(QString::number(m_shownPage));
    // A narrower range makes the spin box change its own value. Coming from page 5 to a printing
    // of 3 pages, setRange would clamp the value to 3, and the page handler would take that for
    // the user's choice and load page 3 instead of page 1.
    udPage->blockSignals(true);
    udPage->setRange(pages > 0 ? 1 : 0, pages);
    udPage->setValue(pages > 0 ? 1 : 0);
    udPage->blockSignals(false);
    cmdUpdateNotes->setEnabled(false);
    FillReport();
}

void frmRFT::grdPTimes_Click()
{
    trap(frmrft::kModule, QStringLiteral("grdPTimes_Click"), [&] {
        if (!leaveGuard().mayLeave()) {
            // The current row may already be the one clicked, so a refusal puts it back on the row
            // whose page is still shown.
            grdPTimes->setRow(m_shownRow);
            HighlightCurrentRow();
            return;
        }
        showPrinting();
    });
}

void frmRFT::udPage_MouseUp()
{
    trap(frmrft::kModule, QStringLiteral("udPage_MouseUp"), [&] { FillReport(); });
}

void frmRFT::FillReport()
{
    rtb->clear();
    // The page chosen (the label shows it).
    const int page = m_shownPage;
    const std::optional<Printing> p = currentPrinting();
    // From here on a refused click returns to this row, and saveNotes writes to the printing
    // recorded in the next line.
    m_shownRow = grdPTimes->row();
    m_notesOf = p;
    // With nothing to show, the notes and their records are emptied together, so notesTyped gives
    // false and the guard does not ask.
    if (page == 0 || !p) {
        txtNotes->clear();
        m_notesOf.reset();
        m_shownNotes.clear();
        return;
    }
    const StoredPage s = storedPage(SampleID, *p, page);
    if (!s.found)
        return;
    if (!s.report.trimmed().isEmpty())
        rtb->setPlainText(s.report.trimmed());
    txtNotes->setPlainText(s.notes.trimmed());
    // Read back from the box and not taken from the stored text, because the editor changes line
    // ends: notes stored with CR LF come back with LF alone and would otherwise count as typed
    // straight away.
    m_shownNotes = txtNotes->toPlainText();
}

bool frmRFT::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtNotes && (e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod)) {
        // Notes belong to a printing: without one nothing is typed.
        if (!currentPrinting())
            return true;
        // Any key enables the button, even one that changes no text; whether there is something to
        // lose is decided by notesTyped.
        cmdUpdateNotes->setEnabled(true);
    }
    return Screen::eventFilter(watched, e);
}

void frmRFT::cmdUpdateNotes_Click()
{
    // The result is not needed here, as a refusal has told the user already. The leave guard uses
    // it when it saves through the same method.
    saveNotes();
}

// Writes the notes to every page of the printing they were read with; false
// when nothing could be written (told, the typing kept).
bool frmRFT::saveNotes()
{
    // True, because having nothing to save must not hold the user on the screen.
    if (!m_notesOf)
        return true;
    NotesSave saved;
    const QString notes = txtNotes->toPlainText();
    // After a failure m_shownNotes is unchanged, so the text still counts as typed and can be
    // saved again.
    if (!trap(frmrft::kModule, QStringLiteral("cmdUpdateNotes_Click"),
              [&] { saved = saveReportNotes(SampleID, *m_notesOf, notes, m_shownPage, m_shownNotes); }))
        return false;
    // Notes changed at another workstation since they were shown are not
    // written over unseen: they are told, the typing stays, and the next
    // Update (made knowing them) goes through.
    if (saved.changedElsewhere) {
        iMsg(QStringLiteral("The report notes were changed at another workstation to \"%1\". Yours are kept on "
                            "screen; Update again to replace them.")
                 .arg(saved.stored),
             vbOKOnly + vbExclamation, QStringLiteral("Quorvane"), 0xC0C000);
        // The stored text becomes the new basis of comparison, which is what lets the next save
        // through. If the user typed the very same text, notesTyped now gives false.
        m_shownNotes = saved.stored;
        return false;
    }
    // The pages of the printing removed or moved meanwhile: nothing took the
    // notes, which must not look updated.
    if (saved.pages == 0) {
        iMsg(QStringLiteral("The report notes were not updated: this printing is no longer stored."), vbOKOnly,
             QStringLiteral("Quorvane"), 0xC0C000);
        return false;
    }
    // The saved text becomes the basis, so the guard stops asking until something else is typed.
    m_shownNotes = notes;
    cmdUpdateNotes->setEnabled(false);
    return true;
}

void frmRFT::cmdPrint_Click()
{
    trap(frmrft::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        // Prints the text on screen without reading the store again; an empty viewer prints
        // nothing.
        const QString page = rtb->toPlainText();
        if (page.isEmpty())
            return;
        QTextDocument doc;
        doc.setPlainText(page);
        // The same font family as the viewer uses.
        QFont font(LinePrinter::familyFor(QStringLiteral("Courier New")));
        font.setPointSize(10);
        doc.setDefaultFont(font);
        LinePrinter& printer = Printer().newDocument();
        printer.useDefault();
        printer.printDocument(doc);
        printer.endDoc();
    });
}

void frmRFT::cmdMove_Click()
{
    trap(frmrft::kModule, QStringLiteral("cmdMove_Click"), [&] {
        const std::optional<Printing> p = currentPrinting();
        if (!p) {
            iMsg(QStringLiteral("No print time available. Report cannot be moved"), vbOKOnly, QStringLiteral("Quorvane"),
                 0xC0C000);
            return;
        }
        if (iMsg(QStringLiteral("Are you sure you want to move this report to Immunology department"), vbYesNo,
                 QStringLiteral("Quorvane"), 0xC0C000) != vbYes)
            return;
        // Typed notes are settled before the write, because afterwards their printing leaves this
        // list.
        if (!leaveGuard().mayLeave())
            return;
        // A printing of another department, or one whose pages have gone
        // meanwhile, moves nothing: the row stays for what it still is.
        int moved = 0;
        if (!writeOrTell(frmrft::kModule, QStringLiteral("cmdMove_Click"), cmdMove->text(),
                         [&] { moved = moveReportToImmunology(SampleID, *p); }))
            return;
        if (moved == 0) {
            iMsg(QStringLiteral("No page of this printing could be moved."), vbOKOnly, QStringLiteral("Quorvane"),
                 0xC0C000);
            return;
        }
        iMsg(QStringLiteral("Report successfully moved"), vbOKOnly, QStringLiteral("Quorvane"), 0xC0C000);
        const int row = grdPTimes->row();
        // Two rows are the heading and the moved printing. A blank row goes in above it, in the
        // grid and in m_printings alike, so the moved one slides from row 1 to row 2 and from
        // index 0 to index 1 and is removed there. One blank row with its blank entry remains, and
        // the two stay in step.
        if (grdPTimes->rows() == 2) {
            grdPTimes->addItem(QString(), 1);
            m_printings.insert(0, Printing());
            m_printings.removeAt(row); // the moved one, now one row further down
            grdPTimes->removeItem(row + 1);
            grdPTimes->setRow(1);
        } else {
            // With printings in rows 1 to 3 and row 3 moved, index 2 goes and the current row
            // becomes qMin(3, 2) = 2. Moving row 1 stays on row 1, which then holds the next
            // printing.
            m_printings.removeAt(row - 1);
            grdPTimes->removeItem(row);
            grdPTimes->setRow(qMin(row, grdPTimes->rows() - 1));
        }
        // Also replaces m_notesOf, which until now still names the moved printing.
        showPrinting();
    });
}

} // namespace qv

#include "moc_frmRFT.cpp"
