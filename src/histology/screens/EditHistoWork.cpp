// The histology and cytology case screen: the bench work of a histology case
// (specimens, blocks, pieces and stains) and the validation of the reports.
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "histology/screens/frmEditHisto.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace edithistowork {
const QString kModule = QStringLiteral("frmEditHisto");
} // namespace edithistowork
// Background of a grid cell that carries a comment; the comment's text itself is shown only as the
// cell's tool tip.
const QColor Commented(255, 255, 0);

// Turns a zero-based specimen index into its letter: 0 gives A, 5 gives F.
QString letter(int i)
{
    return QString(QChar('A' + i));
}

// Stains hold a result and a comment for every block of their specimen.
void fitStains(HistoSpecimenWork& s)
{
    // Resizing works both ways. A new block gives each stain an empty last entry, and a removed
    // block drops the last entry with whatever was typed in it. Afterwards results[b - 1] and
    // comments[b - 1] are valid for every block b.
    for (HistoStainWork& st : s.stains) {
        st.results.resize(s.blocks.size());
        st.comments.resize(s.blocks.size());
    }
}

} // namespace

// Needs fraNature with its grid layout, the nature boxes in c, the validate buttons and the page's
// own vertical layout to exist already, because it adds to them and connects to them. Rows 0 to 5
// of the nature grid each get one specimen's counters from column 2 on, and the status goes in row
// 6 beneath them.
void frmEditHisto::buildWorkTab(QWidget* page)
{
    lblStatus = new QLabel(page);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameShape(QFrame::Panel);
    lblStatus->setMinimumWidth(90);
    // A QLabel has no clicked signal, so the form has to watch the label's events itself.
    lblStatus->installEventFilter(this);
    auto* gn = static_cast<QGridLayout*>(fraNature->layout());
    gn->addWidget(new QLabel(QStringLiteral("Status")), 6, 0);
    gn->addWidget(lblStatus, 6, 1);
    auto* specimenGrid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        // The lambdas below capture i by value, so each control keeps its own specimen number
        // after the loop has ended.
        const auto sz = size_t(i);
        auto tool = [&](const QString& name, Qt::ArrowType a) {
            auto* b = new QToolButton(page);
            b->setObjectName(name);
            b->setArrowType(a);
            b->setAutoRaise(true);
            return b;
        };
        lblBlock[sz] = new QLabel(page);
        lblBlock[sz]->setObjectName(QStringLiteral("lblBlock_%1").arg(i));
        upBlck_up[sz] = tool(QStringLiteral("upBlck_%1_up").arg(i), Qt::UpArrow);
        upBlck_down[sz] = tool(QStringLiteral("upBlck_%1_down").arg(i), Qt::DownArrow);
        lblFS[sz] = new QLabel(page);
        lblFS[sz]->setObjectName(QStringLiteral("lblFS_%1").arg(i));
        // The counts show their boxes even before a specimen has any.
        for (QLabel* count : {lblBlock[sz], lblFS[sz]}) {
            count->setFrameShape(QFrame::StyledPanel);
            count->setMinimumWidth(30);
            count->setAlignment(Qt::AlignCenter);
        }
        upFS_up[sz] = tool(QStringLiteral("upFS_%1_up").arg(i), Qt::UpArrow);
        upFS_down[sz] = tool(QStringLiteral("upFS_%1_down").arg(i), Qt::DownArrow);
        int col = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Blocks")), lblBlock[sz],
                                                           upBlck_up[sz], upBlck_down[sz], new QLabel(QStringLiteral("FS")),
                                                           lblFS[sz], upFS_up[sz], upFS_down[sz]})
            gn->addWidget(w, i, col++);

        fraSpec[sz] = new QGroupBox(QStringLiteral("Specimen ") + letter(i), page);
        fraSpec[sz]->setObjectName(QStringLiteral("fraSpec_%1").arg(i));
        grdSpec[sz] = new FlexGrid(fraSpec[sz]);
        grdSpec[sz]->setObjectName(QStringLiteral("grdSpec_%1").arg(i));
        tInput[sz] = new QLineEdit(fraSpec[sz]);
        tInput[sz]->setObjectName(QStringLiteral("tInput_%1").arg(i));
        tInput[sz]->installEventFilter(this);
        cmbStain[sz] = new QComboBox(fraSpec[sz]);
        cmbStain[sz]->setObjectName(QStringLiteral("cmbStain_%1").arg(i));
        txtHist[sz] = new QLineEdit(fraSpec[sz]);
        txtHist[sz]->setObjectName(QStringLiteral("txtHist_%1").arg(i));
        auto* v = new QVBoxLayout(fraSpec[sz]);
        v->addWidget(grdSpec[sz], 1);
        v->addWidget(tInput[sz]);
        v->addWidget(cmbStain[sz]);
        v->addWidget(txtHist[sz]);
        specimenGrid->addWidget(fraSpec[sz], i / 3, i % 3);

        connect(upBlck_up[sz], &QToolButton::clicked, this, [this, i] { upBlck_Click(i, true); });
        connect(upBlck_down[sz], &QToolButton::clicked, this, [this, i] { upBlck_Click(i, false); });
        connect(upFS_up[sz], &QToolButton::clicked, this, [this, i] { upFS_Click(i, true); });
        connect(upFS_down[sz], &QToolButton::clicked, this, [this, i] { upFS_Click(i, false); });
        connect(grdSpec[sz], &FlexGrid::clicked, this, [this, i] { grdSpec_Click(i); });
        // F5 in a grid moves on to the next specimen's grid, wrapping from 5 to 0. Only that one
        // neighbour is tried: if its frame is hidden, the focus stays where it is.
        connect(grdSpec[sz], &FlexGrid::keyDown, this, [this, i](int key, Qt::KeyboardModifiers) {
            if (key != Qt::Key_F5)
                return;
            const int next = (i + 1) % 6;
            if (fraSpec[size_t(next)]->isVisible())
                grdSpec[size_t(next)]->setFocus();
        });
        // textEdited fires for typing but not for setText, so loading a cell's text into the box
        // does not write it back to the work.
        connect(tInput[sz], &QLineEdit::textEdited, this, [this, i] { tInput_Change(i); });
        // activated fires only when the user picks an entry, so filling or clearing the list in
        // code adds no stain.
        connect(cmbStain[sz], qOverload<int>(&QComboBox::activated), this, [this, i] { cmbStain_Click(i); });
        connect(txtHist[sz], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            m_work.specimens[size_t(i)].remark = text;
            enableHistoSaves(true);
        });
        // Unlike the signals above, editTextChanged also fires when code sets the text. Code that
        // fills these boxes therefore has to raise m_loading first.
        connect(c[sz], &QComboBox::editTextChanged, this, [this, i] { c_Changed(i); });
    }
    static_cast<QVBoxLayout*>(page->layout())->insertLayout(1, specimenGrid, 1);
    connect(cmdHVal, &QPushButton::clicked, this, [this] { cmdHVal_Click(); });
    connect(cmdCVal, &QPushButton::clicked, this, [this] { cmdCVal_Click(); });
}

// Redraws one specimen from m_work, and has to follow each change to its blocks or stains. Grid
// row 0 holds the block headings, row 1 the pieces and rows from 2 on the stains; column 0 holds
// the names. Three blocks and two stains make 4 columns and 4 rows.
void frmEditHisto::showSpecimen(int i)
{
    const auto sz = size_t(i);
    HistoSpecimenWork& s = m_work.specimens[sz];
    // Must come before the grid is filled, since the loops below index each stain's results and
    // comments by block number.
    fitStains(s);
    // Taken from the box and not from the stored nature, so a specimen whose nature came from the
    // report is shown as well.
    const bool inUse = !c[sz]->currentText().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{lblBlock[sz], upBlck_up[sz], upBlck_down[sz], lblFS[sz],
                                                       upFS_up[sz], upFS_down[sz]})
        w->setVisible(inUse && i <= HISTOSAMPS());
    fraSpec[sz]->setTitle(QStringLiteral("Specimen ") + letter(i) +
                          (inUse ? QStringLiteral(" - ") + c[sz]->currentText() : QString()));
    fraSpec[sz]->setVisible(inUse);
    lblBlock[sz]->setText(s.blocks.isEmpty() ? QString() : QString::number(s.blocks.size()));
    lblFS[sz]->setText(s.frozenSections > 0 ? QString::number(s.frozenSections) : QString());
    txtHist[sz]->setText(s.remark);
    FlexGrid* g = grdSpec[sz];
    g->setCols(int(s.blocks.size()) + 1);
    g->setRows(2 + int(s.stains.size()));
    g->setColWidth(0, 1000);
    g->setTextMatrix(0, 0, QString());
    g->setTextMatrix(1, 0, QStringLiteral("Pieces"));
    for (int b = 1; b <= s.blocks.size(); ++b) {
        g->setColWidth(b, 600);
        g->setTextMatrix(0, b, QStringLiteral("Blk %1").arg(b));
        g->setTextMatrix(1, b, s.blocks[b - 1].pieces);
        const QString comment = s.blocks[b - 1].piecesComment;
        // Colour and tool tip are written for cells without a comment too, because the same grid
        // is redrawn for other blocks and other cases.
        g->setCellBackColor(1, b, comment.isEmpty() ? QColor() : Commented);
        g->setCellToolTip(1, b, comment);
    }
    for (int k = 0; k < s.stains.size(); ++k) {
        const HistoStainWork& st = s.stains[k];
        g->setTextMatrix(k + 2, 0, st.name);
        for (int b = 1; b <= s.blocks.size(); ++b) {
            g->setTextMatrix(k + 2, b, st.results[b - 1]);
            g->setCellBackColor(k + 2, b, st.comments[b - 1].isEmpty() ? QColor() : Commented);
            g->setCellToolTip(k + 2, b, st.comments[b - 1]);
        }
    }
}

void frmEditHisto::Clear_HistoWork()
{
    // The work is emptied first, so that showSpecimen below draws empty specimens.
    m_work = HistoWork{};
    statusPanel[5]->clear();
    lblStatus->clear();
    const QStringList stains = ListTexts(QStringLiteral("SH"), false);
    // The earlier value is put back at the end instead of false, so a caller that is itself
    // loading stays protected. Without the flag, emptying the boxes would reach c_Changed and
    // enable the saves.
    const bool loading = m_loading;
    m_loading = true;
    for (int i = 0; i < 6; ++i) {
        c[size_t(i)]->setCurrentText(QString());
        cmbStain[size_t(i)]->clear();
        for (const QString& st : stains)
            cmbStain[size_t(i)]->addItem(st.trimmed());
        // A combo box selects its first entry when filled from empty; -1 leaves no stain chosen.
        cmbStain[size_t(i)]->setCurrentIndex(-1);
        tInput[size_t(i)]->clear();
        showSpecimen(i);
    }
    m_loading = loading;
}

// Replaces m_work with the stored work of the case on show and redraws all six specimens. With no
// case shown, the work is left as it was.
void frmEditHisto::LoadHistoWorkTab()
{
    if (noCaseShown())
        return;
    m_work = LoadHistoWork(shownStored(CaseDept::Histology), m_shownYear);
    const bool loading = m_loading;
    m_loading = true;
    bool stored = false;
    for (int i = 0; i < 6; ++i) {
        // Only a stored nature is put in its box. An empty one leaves the box alone, so a nature
        // already shown there from the report is not wiped.
        const QString nature = m_work.specimens[size_t(i)].nature;
        stored = stored || !nature.isEmpty();
        if (!nature.isEmpty())
            c[size_t(i)]->setCurrentText(nature);
        showSpecimen(i);
    }
    m_loading = loading;
    lblStatus->setText(m_work.status);
    // The tab is marked as soon as one specimen has a stored nature; blocks or a status alone do
    // not mark it.
    if (stored)
        ssTab1->setTabText(1, QStringLiteral("<< Histology Work Screen >>"));
}

// Runs on each change of the text, so a single typed character counts as a new nature. With three
// blocks under "Skin", typing one more letter drops all three. The stains stay listed, but
// showSpecimen cuts their results to the new block count, which is none.
void frmEditHisto::c_Changed(int i)
{
    if (m_loading)
        return;
    HistoSpecimenWork& s = m_work.specimens[size_t(i)];
    // Only a new nature starts the specimen's blocks afresh.
    if (c[size_t(i)]->currentText() != s.nature) {
        s.nature = c[size_t(i)]->currentText();
        s.blocks.clear();
        showSpecimen(i);
    }
    enableHistoSaves(true);
}

// Blocks are added and removed at the end only, so the numbers of the others do not shift. Going
// from 3 to 2 loses block 3's pieces and, through showSpecimen, every stain's entry for it; going
// up again brings back an empty block.
void frmEditHisto::upBlck_Click(int i, bool up)
{
    trap(edithistowork::kModule, QStringLiteral("upBlck_Click"), [&] {
        HistoSpecimenWork& s = m_work.specimens[size_t(i)];
        if (up)
            s.blocks.append(HistoBlockWork{});
        else if (!s.blocks.isEmpty())
            s.blocks.removeLast();
        showSpecimen(i);
        enableHistoSaves(true);
    });
}

// The count stops at zero and has no effect on the grid's rows or columns.
void frmEditHisto::upFS_Click(int i, bool up)
{
    HistoSpecimenWork& s = m_work.specimens[size_t(i)];
    if (up)
        ++s.frozenSections;
    else if (s.frozenSections > 0)
        --s.frozenSections;
    showSpecimen(i);
    enableHistoSaves(true);
}

void frmEditHisto::lblStatus_Click()
{
    // Once the histology report is validated, its work status can no longer be stepped on.
    if (m_histoLocked)
        return;
    m_work.status = NextWorkStatus(m_work.status);
    lblStatus->setText(m_work.status);
    enableHistoSaves(true);
}

void frmEditHisto::grdSpec_Click(int i)
{
    FlexGrid* g = grdSpec[size_t(i)];
    // Row 0 and column 0 are headings and cannot be edited.
    if (g->row() < 1 || g->col() < 1)
        return;
    tInput[size_t(i)]->setText(g->textMatrix(g->row(), g->col()));
    tInput[size_t(i)]->setFocus();
}

// Writes each keystroke to the work and to the current grid cell. Row 1 goes to the block's pieces
// and row r to stain r - 2: row 4, column 2 is results[1] of stains[2].
void frmEditHisto::tInput_Change(int i)
{
    FlexGrid* g = grdSpec[size_t(i)];
    const int r = g->row(), b = g->col();
    if (r < 1 || b < 1)
        return;
    HistoSpecimenWork& s = m_work.specimens[size_t(i)];
    // Trimmed for the work and the grid only. The box keeps its text, so a space typed between two
    // words is not lost while typing.
    const QString text = tInput[size_t(i)]->text().trimmed();
    if (r == 1 && b <= s.blocks.size())
        s.blocks[b - 1].pieces = text;
    else if (r >= 2 && r - 2 < s.stains.size() && b <= s.blocks.size())
        s.stains[r - 2].results[b - 1] = text;
    g->setTextMatrix(r, b, text);
    enableHistoSaves(true);
}

void frmEditHisto::tInput_KeyDown(int i, int key)
{
    trap(edithistowork::kModule, QStringLiteral("tInput_KeyDown"), [&] {
        // Comes before the key is looked at, so even a key that only moves the focus enables the
        // saves.
        enableHistoSaves(true);
        if (key == Qt::Key_F2) {
            FlexGrid* g = grdSpec[size_t(i)];
            const int r = g->row(), b = g->col();
            HistoSpecimenWork& s = m_work.specimens[size_t(i)];
            if (r < 1 || b < 1 || b > s.blocks.size())
                return;
            // The comment belongs to the cell current in the grid, not to the text in the input
            // box. An empty answer leaves the existing comment as it is.
            const QString comment = iBOX(QStringLiteral("Comment!"));
            if (comment.isEmpty())
                return;
            if (r == 1)
                s.blocks[b - 1].piecesComment = comment;
            else if (r - 2 < s.stains.size())
                s.stains[r - 2].comments[b - 1] = comment;
            // The redraw gives the cell its colour and tool tip.
            showSpecimen(i);
        } else if (key == Qt::Key_F6) {
            // F6 wraps from the last specimen to the first, while F7 below stops at the first.
            const int next = (i + 1) % 6;
            if (fraSpec[size_t(next)]->isVisible())
                tInput[size_t(next)]->setFocus();
        } else if (key == Qt::Key_F7 && i > 0) {
            if (fraSpec[size_t(i - 1)]->isVisible())
                tInput[size_t(i - 1)]->setFocus();
        }
    });
}

void frmEditHisto::cmbStain_Click(int i)
{
    const QString stain = cmbStain[size_t(i)]->currentText();
    if (stain.isEmpty())
        return;
    // The new stain starts with empty lists; showSpecimen sizes them to the block count before the
    // grid reads them. Picking the same stain twice gives two rows.
    m_work.specimens[size_t(i)].stains.append(HistoStainWork{stain, {}, {}});
    showSpecimen(i);
    enableHistoSaves(true);
}

HistoWork frmEditHisto::workNow() const
{
    // The work as this tab holds it: a nature typed into a specimen's box is
    // taken into it as typed. The boxes also show the report's natures, which
    // the report keeps; read from there they would rewrite specimens nobody
    // touched.
    return m_work;
}

// An empty refusal means the work can be stored. Otherwise the user has been told why, so a caller
// only has to return.
bool frmEditHisto::workAccepted()
{
    const QString refusal = HistoWorkRefusal(workNow());
    if (refusal.isEmpty())
        return true;
    iMsg(refusal, vbExclamation);
    return false;
}

// ------------------------------------------------------------------ validation

void frmEditHisto::cmdHVal_Click()
{
    trap(edithistowork::kModule, QStringLiteral("cmdHVal_Click"), [&] { validateReport(CaseDept::Histology); });
}

void frmEditHisto::cmdCVal_Click()
{
    trap(edithistowork::kModule, QStringLiteral("cmdCVal_Click"), [&] { validateReport(CaseDept::Cytology); });
}

// Switches the report's validation to the opposite of what is shown. Validating runs the checks
// and then stores the whole case with the mark; taking the mark off asks for a password and stores
// nothing but the marks.
void frmEditHisto::validateReport(CaseDept d)
{
    const bool histo = d == CaseDept::Histology;
    EditRecord* report = histo ? m_histo : m_cyto;
    // The report's mark as shown (set with the button's caption).
    const bool validate = !(histo ? m_histoLocked : m_cytoLocked);
    // Depends on the direction as well as on the user's group, and comes before any question or
    // save.
    const QString refusal = ValidationRefusal(UserMemberOf, validate);
    if (!refusal.isEmpty()) {
        iMsg(refusal, vbInformation);
        return;
    }
    SaveWhat w;
    w.histology = histo;
    w.cytology = !histo;
    if (!validate) {
        const QString typed = iBOX(QStringLiteral("Enter Password to Unvalidate"), QStringLiteral("Quorvane"), QString(), true);
        if (!VerifyUserPassword(typed.toUpper()))
            return;
        // Only the marks: what was typed on the case waits, and stays.
        w.reportValid = false;
        if (!store(caseSave(w), histo ? QStringLiteral("cmdHVal_Click") : QStringLiteral("cmdCVal_Click")))
            return;
        // The list of records to refresh is empty here, whereas after a validation the
        // demographics and the report are named.
        refreshShown({});
        return;
    }
    // A report of only spaces or line breaks counts as empty. The test applies to validating only,
    // as the other direction has already returned.
    if ((histo ? t : txtCyto)->toPlainText().trimmed().isEmpty()) {
        iMsg(histo ? QStringLiteral("No report to validate!") : QStringLiteral("No Report to Validate!"));
        return;
    }
    // The case is saved as it stands, with the demographic checks, with the marks.
    if (!demographicsChecksPass())
        return;
    // Only histology has bench work to check. Each check returns before store is called, so a
    // refusal leaves the case unsaved and unvalidated.
    if (histo && !workAccepted())
        return;
    if (!storable({report}))
        return;
    // The department's flag was set above, so report, details and mark go to store in one call.
    w.demographics = true;
    w.wholeDemographics = true;
    w.departmentComment = true;
    w.recordRecent = true;
    w.reportValid = true;
    if (!store(caseSave(w), histo ? QStringLiteral("cmdHVal_Click") : QStringLiteral("cmdCVal_Click")))
        return;
    refreshShown({m_demo, report});
    // Reached only after a successful store; a failure returns earlier with the save buttons
    // untouched. The other department's buttons are left alone, because its report was not part of
    // this save.
    if (histo)
        enableHistoSaves(false);
    else
        enableCytoSaves(false);
    enableDemographicSaves(false);
}

} // namespace qv
