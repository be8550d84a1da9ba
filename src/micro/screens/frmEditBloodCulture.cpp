/*
 * Edits one sample's blood culture: six isolates in three bottle columns, each with an organism
 * and an antibiotic grid, plus two comments. showEvent() loads through LoadCultureDetails(), which
 * fills the controls and then records their state; unsaved() compares against that record. The
 * per-isolate arrays are indexed from 1 to 6, and the grids are only painted from m_rows, so a
 * change goes into m_rows first and showGrid() follows. Save, validate and withdraw write the
 * culture and comments together through writeCulture(), while removals and forced reports are
 * stored at once through changeResults(). Both hand over m_validated as the validation state the
 * user was looking at.
 */
#include "micro/screens/frmEditBloodCulture.h"
#include "db/GuardedWrite.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/UserStore.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Clock.h"
#include "frame/widgets/LeaveGuard.h"
#include "micro/MicroDemographics.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Printers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basLibraryScreen.h"
#include "micro/BloodCulture.h"
#include "micro/CultureStore.h"
#include "micro/Isolates.h"
#include "micro/MicroRequests.h"
#include "micro/MicroSample.h"
#include "micro/PrintValidLog.h"
#include "micro/screens/MicroCultureTab.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "micro/screens/frmValidateAll.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace frmEditBloodCultureFile {

const QString kModule = QStringLiteral("frmEditBloodCulture");
// Handed to the panel, sensitivity and organism look-ups and kept in the culture as its panel
// site, so they all work from the same site's lists.
const QString Site = QStringLiteral("Blood Culture");

// NoInsert keeps Qt from adding a typed text to the drop-down when Enter is pressed; the list
// stays as it was read.
QComboBox* editableCombo(const QString& name)
{
    auto* c = new QComboBox;
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setObjectName(name);
    return c;
}

QPushButton* button(const QString& name, const QString& caption, const QString& tip = {})
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

} // namespace frmEditBloodCultureFile

// Builds the screen and wires it up, but reads no sample: that waits for showEvent(). Arrays are
// filled from index 1, so slot 0 of the isolate arrays is not used.
frmEditBloodCulture::frmEditBloodCulture(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEditBloodCulture"));
    setWindowTitle(QStringLiteral("Quorvane - Microbiology"));
    auto* v = new QVBoxLayout(this);
    header = new SampleHeader;
    v->addWidget(header);

    // The isolates, two per bottle, scrolling within the screen.
    fraBC[0] = new QWidget;
    fraBC[0]->setObjectName(QStringLiteral("fraBC_0"));
    auto* isolates = new QGridLayout(fraBC[0]);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(fraBC[0]);
    v->addWidget(scroll, 1);
    static const char* const bottles[] = {"-- Aerobic --", "-- Anaerobic --", "-- FAN --"};
    // The organism groups are read once here and shared by the six group boxes.
    const QStringList groups = ListTexts(QStringLiteral("OR"));
    for (int b = 0; b < 3; ++b) {
        isolates->addWidget(new QLabel(QLatin1String(bottles[b])), 0, b);
        // The three bottles get labels 1, 3 and 5, the number of each bottle's first isolate: 1
        // and 2 are aerobic, 3 and 4 anaerobic, 5 and 6 FAN.
        const int first = b * 2 + 1;
        lblBC[size_t(first)] = new QLabel;
        lblBC[size_t(first)]->setObjectName(QStringLiteral("lblBC_%1").arg(first));
        isolates->addWidget(lblBC[size_t(first)], 1, b);
    }
    for (int n = 1; n <= 6; ++n) {
        auto* box = new QGroupBox(QStringLiteral("Isolate %1").arg(n));
        auto* g = new QGridLayout(box);
        cmbOrgGroup[size_t(n)] = frmEditBloodCultureFile::editableCombo(QStringLiteral("cmbOrgGroup_%1").arg(n));
        cmbOrgGroup[size_t(n)]->addItems(groups);
        // Adding items selects the first one, so the text is emptied to keep a group from
        // appearing before anything is loaded.
        cmbOrgGroup[size_t(n)]->setEditText(QString());
        cmbOrgName[size_t(n)] = frmEditBloodCultureFile::editableCombo(QStringLiteral("cmbOrgName_%1").arg(n));
        chkNonReportable[size_t(n)] = new QCheckBox(QStringLiteral("Non Reportable"));
        chkNonReportable[size_t(n)]->setObjectName(QStringLiteral("chkNonReportable_%1").arg(n));
        chkNonReportable[size_t(n)]->setToolTip(QStringLiteral("Check to make culture non-reportable"));
        cmbABSelect[size_t(n)] = new QComboBox;
        cmbABSelect[size_t(n)]->setObjectName(QStringLiteral("cmbABSelect_%1").arg(n));
        grdAB[size_t(n)] = new FlexGrid;
        grdAB[size_t(n)]->setObjectName(QStringLiteral("grdAB_%1").arg(n));
        grdAB[size_t(n)]->setFixedCols(0);
        grdAB[size_t(n)]->setCols(10);
        grdAB[size_t(n)]->setMinimumHeight(140);
        cmdUseSecondary[size_t(n)] =
            frmEditBloodCultureFile::button(QStringLiteral("cmdUseSecondary_%1").arg(n), QStringLiteral("Secondary"),
                                            QStringLiteral("Use Secondary Lists"));
        cmdRemoveSecondary[size_t(n)] =
            frmEditBloodCultureFile::button(QStringLiteral("cmdRemoveSecondary_%1").arg(n), QStringLiteral("Remove"),
                                            QStringLiteral("Remove Secondary Lists"));
        cmdReportAll[size_t(n)] = frmEditBloodCultureFile::button(
            QStringLiteral("cmdReportAll_%1").arg(n), QStringLiteral("All"), QStringLiteral("Make All Reportable"));
        cmdReportNone[size_t(n)] =
            frmEditBloodCultureFile::button(QStringLiteral("cmdReportNone_%1").arg(n), QStringLiteral("None"),
                                            QStringLiteral("Make All Non-Reportable"));
        lblSetAllR[size_t(n)] = frmEditBloodCultureFile::button(
            QStringLiteral("lblSetAllR_%1").arg(n), QStringLiteral("R"), QStringLiteral("Set All Resistant"));
        lblSetAllS[size_t(n)] = frmEditBloodCultureFile::button(
            QStringLiteral("lblSetAllS_%1").arg(n), QStringLiteral("S"), QStringLiteral("Set All Sensitive"));
        g->addWidget(cmbOrgGroup[size_t(n)], 0, 0, 1, 3);
        g->addWidget(chkNonReportable[size_t(n)], 0, 3, 1, 3);
        g->addWidget(cmbOrgName[size_t(n)], 1, 0, 1, 6);
        g->addWidget(grdAB[size_t(n)], 2, 0, 1, 6);
        g->addWidget(cmbABSelect[size_t(n)], 3, 0, 1, 2);
        g->addWidget(lblSetAllS[size_t(n)], 3, 2);
        g->addWidget(lblSetAllR[size_t(n)], 3, 3);
        g->addWidget(cmdUseSecondary[size_t(n)], 4, 0);
        g->addWidget(cmdRemoveSecondary[size_t(n)], 4, 1);
        g->addWidget(cmdReportAll[size_t(n)], 4, 2);
        g->addWidget(cmdReportNone[size_t(n)], 4, 3);
        // Isolates fill each column downwards. For n = 4 the row is 2 + 3 % 2 = 3 and the column 3
        // / 2 = 1, the second place under the anaerobic bottle.
        isolates->addWidget(box, 2 + (n - 1) % 2, (n - 1) / 2);

        // Wraps a handler so that it runs inside trap() under its own procedure name. The name and
        // the function are captured by value, because the connection outlives this pass of the
        // loop.
        auto trapped = [this](const QString& proc, std::function<void()> fn) {
            return [proc, fn] { trap(frmEditBloodCultureFile::kModule, proc, fn); };
        };
        // activated reports a choice by the user; the setEditText() calls of a load do not send
        // it, so loading does not lay the grid out from a new panel.
        connect(cmbOrgGroup[size_t(n)], &QComboBox::activated, this,
                trapped(QStringLiteral("cmbOrgGroup_Click"), [this, n] { cmbOrgGroup_Click(n); }));
        // editingFinished comes when Enter is pressed and when focus leaves the box. A text that
        // is no known code gives an empty look-up and stays as typed.
        connect(cmbOrgGroup[size_t(n)]->lineEdit(), &QLineEdit::editingFinished, this,
                trapped(QStringLiteral("cmbOrgGroup_LostFocus"), [this, n] {
                    // A group or organism as loaded is left as stored; a code typed becomes its name.
                    if (!m_namesAtLoad.typed(cmbOrgGroup[size_t(n)]))
                        return;
                    const QString t = ListTextForCode(QStringLiteral("OR"), cmbOrgGroup[size_t(n)]->currentText());
                    if (!t.isEmpty())
                        cmbOrgGroup[size_t(n)]->setEditText(t);
                }));
        connect(cmbOrgName[size_t(n)], &QComboBox::activated, this, [this] { edited(); });
        connect(cmbOrgName[size_t(n)]->lineEdit(), &QLineEdit::editingFinished, this,
                trapped(QStringLiteral("cmbOrgName_LostFocus"), [this, n] {
                    if (!m_namesAtLoad.typed(cmbOrgName[size_t(n)]))
                        return;
                    const QString t = OrganismNameForCode(cmbOrgName[size_t(n)]->currentText());
                    if (!t.isEmpty())
                        cmbOrgName[size_t(n)]->setEditText(t);
                }));
        // clicked and not toggled: setChecked() during a load must not count as an edit.
        connect(chkNonReportable[size_t(n)], &QCheckBox::clicked, this, [this] { edited(); });
        connect(cmbABSelect[size_t(n)], &QComboBox::activated, this,
                trapped(QStringLiteral("cmbABSelect_Click"), [this, n] { cmbABSelect_Click(n); }));
        connect(cmdUseSecondary[size_t(n)], &QPushButton::clicked, this,
                trapped(QStringLiteral("cmdUseSecondary_Click"), [this, n] { cmdUseSecondary_Click(n); }));
        connect(cmdRemoveSecondary[size_t(n)], &QPushButton::clicked, this,
                trapped(QStringLiteral("cmdRemoveSecondary_Click"), [this, n] { cmdRemoveSecondary_Click(n); }));
        connect(grdAB[size_t(n)], &FlexGrid::clicked, this, trapped(QStringLiteral("grdAB_Click"), [this, n] {
                    grdAB_Click(n, grdAB[size_t(n)]->mouseRow(), grdAB[size_t(n)]->mouseCol());
                }));
        // Report all ticks every row, an excluded one only after its question;
        // report none and both set-all buttons cross them.
        auto markAll = [this, n](ReportMark mark, const QString& rsi) {
            // Rows without a name are passed over. An empty rsi changes the mark alone, as the
            // None button does; "R" or "S" also overwrites the result in each named row.
            for (AbRow& r : m_rows[size_t(n)])
                if (!r.name.isEmpty()) {
                    r.report = mark;
                    if (!rsi.isEmpty())
                        r.rsi = rsi;
                }
            showGrid(n);
            edited();
        };
        connect(cmdReportAll[size_t(n)], &QPushButton::clicked, this,
                trapped(QStringLiteral("cmdReportAll_Click"), [this, n] { cmdReportAll_Click(n); }));
        connect(cmdReportNone[size_t(n)], &QPushButton::clicked, this, [markAll] { markAll(ReportMark::Cross, {}); });
        connect(lblSetAllR[size_t(n)], &QPushButton::clicked, this,
                [markAll] { markAll(ReportMark::Cross, QStringLiteral("R")); });
        connect(lblSetAllS[size_t(n)], &QPushButton::clicked, this,
                [markAll] { markAll(ReportMark::Cross, QStringLiteral("S")); });
        // Paints the grid while it still has no rows, so it is laid out before the first load.
        showGrid(n);
    }

    // Comments.
    fraBC[1] = new QWidget;
    fraBC[1]->setObjectName(QStringLiteral("fraBC_1"));
    auto* comments = new QGridLayout(fraBC[1]);
    txtMSC = new QPlainTextEdit;
    txtMSC->setObjectName(QStringLiteral("txtMSC"));
    txtConC = new QPlainTextEdit;
    txtConC->setObjectName(QStringLiteral("txtConC"));
    cmbMSC = new QComboBox;
    cmbMSC->setObjectName(QStringLiteral("cmbMSC"));
    cmbConC = new QComboBox;
    cmbConC->setObjectName(QStringLiteral("cmbConC"));
    for (QPlainTextEdit* t : {txtMSC, txtConC}) {
        t->setMaximumHeight(60);
        t->installEventFilter(this);
        // textChanged also follows setPlainText(), so m_loaded decides whether the change is the
        // user's. Loading and the placeholder handling switch it off while they set text.
        connect(t, &QPlainTextEdit::textChanged, this, [this] {
            if (m_loaded)
                edited();
        });
    }
    comments->addWidget(txtMSC, 0, 0);
    comments->addWidget(cmbMSC, 1, 0);
    comments->addWidget(txtConC, 0, 1);
    comments->addWidget(cmbConC, 1, 1);
    connect(cmbMSC, &QComboBox::activated, this, [this] { cmbComment_Click(0); });
    connect(cmbConC, &QComboBox::activated, this, [this] { cmbComment_Click(1); });
    v->addWidget(fraBC[1]);

    auto* buttons = new QHBoxLayout;
    // bPrint_Click() reads this as a number and takes at least 1: "3" gives three copies, while an
    // empty or non-numeric text reads as 0 and gives one.
    txtNoCopies = new QLineEdit(QStringLiteral("1"));
    txtNoCopies->setObjectName(QStringLiteral("txtNoCopies"));
    txtNoCopies->setMaximumWidth(40);
    lblFinal = frmEditBloodCultureFile::button(QStringLiteral("lblFinal"), QStringLiteral("F"),
                                               QStringLiteral("Print Final Report"));
    lblInterim = frmEditBloodCultureFile::button(QStringLiteral("lblInterim"), QStringLiteral("I"),
                                                 QStringLiteral("Print Interim Report"));
    bPrint = frmEditBloodCultureFile::button(QStringLiteral("bPrint"), QStringLiteral("&Print"));
    cmdViewReports = frmEditBloodCultureFile::button(QStringLiteral("cmdViewReports"), QStringLiteral("Reports"),
                            QStringLiteral("View Printed && Faxed Reports"));
    bHistory = frmEditBloodCultureFile::button(QStringLiteral("bHistory"), QStringLiteral("&History"));
    mnuLists = frmEditBloodCultureFile::button(QStringLiteral("mnuLists"), QStringLiteral("&Lists"));
    {
        auto* menu = new QMenu(mnuLists);
        QAction* msc = menu->addAction(QStringLiteral("&Medical Scientist Comment"));
        msc->setObjectName(QStringLiteral("mnuMSC"));
        QAction* cons = menu->addAction(QStringLiteral("&Consultant Comment"));
        cons->setObjectName(QStringLiteral("mnuConsultantComment"));
        connect(msc, &QAction::triggered, this, [this] { mnuCommentList_Click(0); });
        connect(cons, &QAction::triggered, this, [this] { mnuCommentList_Click(1); });
        mnuLists->setMenu(menu);
        // Tested once, while the screen is being built: an opener set later does not enable the
        // button. The same holds for the reports and history buttons below.
        mnuLists->setEnabled(bool(MicroSideScreens::genericList));
    }
    cmdSetPrinter = frmEditBloodCultureFile::button(QStringLiteral("cmdSetPrinter"), QStringLiteral("Printer"),
                           QStringLiteral("Back Colour Normal:Automatic Printer Selection.Back Colour Red:-Forced"));
    cmdValidateMicro = frmEditBloodCultureFile::button(QStringLiteral("cmdValidateMicro"), QStringLiteral("&Validate"));
    cmdSaveMicro = frmEditBloodCultureFile::button(QStringLiteral("cmdSaveMicro"), QStringLiteral("&Save"));
    cmdCancel = frmEditBloodCultureFile::button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    pBar = new QProgressBar;
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setMaximumWidth(120);
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Copies")), txtNoCopies, lblFinal,
                                                      lblInterim, bPrint, cmdSetPrinter, bHistory, cmdViewReports, mnuLists, pBar})
        buttons->addWidget(w);
    buttons->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdValidateMicro, cmdSaveMicro, cmdCancel})
        buttons->addWidget(w);
    v->addLayout(buttons);
    setCancelButton(cmdCancel);
    cmdViewReports->setEnabled(bool(MicroSideScreens::printedReports));
    bHistory->setEnabled(bool(MicroSideScreens::historyReport));
    connect(bHistory, &QPushButton::clicked, this, [this] { bHistory_Click(); });
    connect(cmdSetPrinter, &QPushButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(lblFinal, &QPushButton::clicked, this, [this] { setFinal(true); });
    connect(lblInterim, &QPushButton::clicked, this, [this] { setFinal(false); });
    connect(cmdSaveMicro, &QPushButton::clicked, this, [this] { cmdSaveMicro_Click(); });
    connect(cmdValidateMicro, &QPushButton::clicked, this, [this] { cmdValidateMicro_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdViewReports, &QPushButton::clicked, this, [this] {
        GetSampleIDWithOffset();
        if (SampleIDWithOffset != 0 && MicroSideScreens::printedReports)
            MicroSideScreens::printedReports(SampleIDWithOffset, QStringLiteral("N"));
    });
    enableInactivityClose(pBar, 600);
    setFinal(true);
    cmdSaveMicro->setEnabled(false);
    // Cancel, Escape and the close box ask about isolates, grids and
    // comments changed since the load; Yes saves them.
    leaveGuard().watch(
        QStringLiteral("Culture and Sensitivities"), [this] { return unsaved(); },
        [this] {
            // No: what is on show is let go with the screen.
            m_cultureAtLoad = cultureState();
            takeNamesAsLoaded();
            // With the culture and comment records equal to what is on show, unsaved() turns
            // false, so the typing given up is not asked about again.
            m_commentsAtLoad = commentStates();
        },
        [this] {
            // Starts as false, so a save cut short by an error inside trap() is reported as not
            // saved.
            bool saved = false;
            trap(frmEditBloodCultureFile::kModule, QStringLiteral("SaveMicro"), [&] { saved = SaveMicro(); });
            return saved;
        });
}

// Records the group and organism texts for the boxes' leave rules. The old record is cleared
// first, so no text of the previous sample is compared against.
void frmEditBloodCulture::takeNamesAsLoaded()
{
    m_namesAtLoad.clear();
    m_namesAtLoad.take(cmbOrgGroup);
    m_namesAtLoad.take(cmbOrgName);
}

// Sums up everything on show as one text, so that finding a change is a single comparison with the
// text taken at load.
QString frmEditBloodCulture::cultureState() const
{
    return CultureState(shownCulture());
}

// Entry 0 is the medical scientist's comment and 1 the consultant's; commentEdits() and
// refreshComments() rely on that order. The placeholders are passed along so that they can be told
// from a comment someone typed.
QStringList frmEditBloodCulture::commentStates() const
{
    return {StoredComment(CommentToStore(txtMSC->toPlainText(), MscPlaceholder)),
            StoredComment(CommentToStore(txtConC->toPlainText(), ConsultantPlaceholder))};
}

// Nothing counts as unsaved until a load has finished, since the controls and the recorded state
// do not belong together before that.
bool frmEditBloodCulture::unsaved() const
{
    return m_loaded && (cultureState() != m_cultureAtLoad || commentStates() != m_commentsAtLoad);
}

// Lists only the comments that differ from the load, each with the row as it was read, or with no
// row when none was stored. An untouched comment is left out, so it is not written over another
// user's change.
QList<CommentEdit> frmEditBloodCulture::commentEdits() const
{
    QList<CommentEdit> out;
    const QStringList now = commentStates();
    const QString disciplines[] = {QStringLiteral("MicroCS"), QStringLiteral("MicroConsultant")};
    const QString labels[] = {QStringLiteral("Medical Scientist Comment"), QStringLiteral("Consultant Comment")};
    for (int i = 0; i < 2; ++i) {
        if (i < m_commentsAtLoad.size() && now[i] == m_commentsAtLoad[i])
            continue;
        // The rows are keyed by lower-case discipline name, hence toLower().
        const auto it = m_commentRows.constFind(disciplines[i].toLower());
        out.append({disciplines[i], it == m_commentRows.cend() ? std::nullopt : std::optional<db::Row>(*it), now[i],
                    labels[i]});
    }
    return out;
}

// Reads the stored comments again while keeping the typing. If "A" was loaded, "B" typed and "C"
// stored meanwhile, the box keeps "B" and the baseline becomes "C", so the next save offers "B"
// against the row now read. A box not typed in simply shows "C".
void frmEditBloodCulture::refreshComments()
{
    // Both states must be taken before m_commentsAtLoad is replaced below; afterwards there is no
    // telling which box was typed in.
    const QStringList typed = commentStates();
    const QStringList atLoad = m_commentsAtLoad;
    m_commentRows = LoadCommentRows(SampleIDWithOffset, {QStringLiteral("MicroCS"), QStringLiteral("MicroConsultant")});
    QStringList stored;
    for (const QString& d : {QStringLiteral("microcs"), QStringLiteral("microconsultant")}) {
        const auto it = m_commentRows.constFind(d);
        stored << (it == m_commentRows.cend() ? QString() : StoredComment((*it)["Comment"].toString()));
    }
    m_commentsAtLoad = stored;
    QPlainTextEdit* boxes[] = {txtMSC, txtConC};
    const QString placeholders[] = {MscPlaceholder, ConsultantPlaceholder};
    for (int i = 0; i < 2; ++i)
        if (i < atLoad.size() && typed[i] == atLoad[i])
            boxes[i]->setPlainText(stored[i].isEmpty() ? placeholders[i] : ShownLines(stored[i]));
}

// Writes comments, culture and validation state in one go and returns whether it was stored.
// Without inside, the culture shown is saved as it stands; cmdValidateMicro_Click() passes its own
// step, which wraps the same save in the validation mark.
bool frmEditBloodCulture::writeCulture(CultureValidation choice, const std::function<void()>& inside)
{
    MicroSampleWrites w;
    w.stored = SampleIDWithOffset;
    w.user = UserName;
    w.now = Clock::now();
    w.comments = commentEdits();
    // The blood-culture section as read: nothing is written over a validation
    // taken at another workstation since, a second Save included; validated
    // or withdrawn only from the state shown.
    w.section = SectionAsRead{SampleIDWithOffset, 0, QStringLiteral("B"), m_validated, false};
    // Keep stores results only; the other two choices also change the section's validation.
    w.sectionWrite = choice == CultureValidation::Keep       ? SectionWrite::Results
                     : choice == CultureValidation::Validate ? SectionWrite::Validate
                                                             : SectionWrite::Withdraw;
    // A failure other than a refusal is told in the save's own sentence: the
    // typing on show would otherwise look stored.
    const QString notSaved = choice == CultureValidation::Keep
                                 ? QStringLiteral("The results could not be saved.")
                                 : QStringLiteral("The results could not be saved, so the section was not ") +
                                       (choice == CultureValidation::Validate ? QStringLiteral("validated.")
                                                                              : QStringLiteral("un-validated."));
    const bool saved = SaveOrTell(
        frmEditBloodCultureFile::kModule, QStringLiteral("SaveMicro"), QStringLiteral("blood culture"),
        header->header().lblSampleID,
        [&] {
            SaveMicroSample(w, [&] {
                if (inside)
                    inside();
                else
                    SaveCulture(shownCulture(), choice, UserName);
            });
        },
        [&] {
            // Brings the loaded side up to date while the isolate boxes and grids keep what the
            // user entered, so another attempt is compared with what is stored now.
            refreshComments();
            readCultureAgain();
            // Validated meanwhile: shown closed, the typing left on show.
            if (CheckValidStatus())
                for (QWidget* f : fraBC)
                    f->setEnabled(false);
        },
        {}, notSaved);
    return saved;
}

// Runs a change that is stored at once instead of waiting for Save, checked against the validation
// shown. Returns false when it was not stored; callers alter m_rows only after true, so the grid
// does not show a change that did not happen.
bool frmEditBloodCulture::changeResults(const QString& procedure, const QString& caption,
                                        const std::function<void()>& change)
{
    const SectionAsRead asRead{SampleIDWithOffset, 0, QStringLiteral("B"), m_validated, false};
    // A change that fails for another reason is told too: it must not look done.
    return changeOrTell(
        frmEditBloodCultureFile::kModule, procedure, caption, QStringLiteral("blood culture"),
        header->header().lblSampleID,
        [&] { StoreSectionResults(asRead, change); },
        [&] {
            // Validated meanwhile: shown closed.
            if (CheckValidStatus())
                for (QWidget* f : fraBC)
                    f->setEnabled(false);
        });
}

// Records the report choice for several antibiotics of one isolate inside a single change, so one
// failure is told once for all the names.
bool frmEditBloodCulture::recordForced(int n, const QStringList& names, bool report, const QString& caption)
{
    return changeResults(QStringLiteral("SetAsForced"), caption, [&] {
        for (const QString& name : names)
            SetAsForced(SampleIDWithOffset, n, name, report);
    });
}

// Renews the isolate and sensitivity rows that the next write is checked against; the controls and
// m_rows are not touched.
void frmEditBloodCulture::readCultureAgain()
{
    const auto stored = micro::LoadIsolateRows(SampleIDWithOffset, 1, 6);
    for (int n = 1; n <= 6; ++n) {
        // A validation taken meanwhile stays as first read: it is no value
        // for a second Save to give up knowingly.
        const std::optional<QVariant> validRead =
            m_isolatesRead[size_t(n)]
                ? std::optional<QVariant>(m_isolatesRead[size_t(n)]->value(QStringLiteral("Valid")))
                : std::nullopt;
        m_isolatesRead[size_t(n)] = stored.contains(n) ? std::optional<LoadedValues>(stored.value(n)) : std::nullopt;
        // If the row was first read without a validation and now carries one, the first value is
        // put back into the fresh copy. The copy then still differs from the stored row on that
        // column. A row that did not exist at the first read is taken as it comes.
        if (m_isolatesRead[size_t(n)] && validRead && !db::lockValueSet(*validRead))
            m_isolatesRead[size_t(n)]->insert(QStringLiteral("Valid"), *validRead);
        m_rowsRead[size_t(n)] = SensitivityRowsReadAgain(SampleIDWithOffset, n, m_rowsRead[size_t(n)]);
    }
}

// Clearing m_loaded makes the next showEvent() load the new sample; until then unsaved() answers
// no.
void frmEditBloodCulture::setHeader(const BloodCultureHeader& h)
{
    header->setHeader(h);
    m_loaded = false;
}

// Keeps the two buttons exclusive: the chosen one is green and bold, the other has its style
// removed. bPrint_Click() reads m_final, and only a final report is held back by the consultant's
// review.
void frmEditBloodCulture::setFinal(bool final)
{
    m_final = final;
    lblFinal->setStyleSheet(final ? QStringLiteral("background-color: rgb(0,255,0); font-weight: bold") : QString());
    lblInterim->setStyleSheet(final ? QString() : QStringLiteral("background-color: rgb(0,255,0); font-weight: bold"));
}

// Works out the stored number from the header again at the start of an action, so that reads and
// writes go to the sample named on the screen.
void frmEditBloodCulture::GetSampleIDWithOffset()
{
    SampleIDWithOffset = StoredMicroNumber(header->header().lblSampleID);
}

// Loaded when the screen opens and after its own save, validation and
// print; coming back from the report viewer keeps unsaved entries.
void frmEditBloodCulture::showEvent(QShowEvent* e)
{
    Screen::showEvent(e);
    if (!m_loaded) {
        LoadCommentLists();
        GetSampleIDWithOffset();
        LoadCultureDetails();
        setFinal(true);
    }
}

// Fills both pick lists and leaves neither with a selection, as Qt would otherwise show the first
// comment as if it had been chosen.
void frmEditBloodCulture::LoadCommentLists()
{
    trap(frmEditBloodCultureFile::kModule, QStringLiteral("LoadCommentLists"), [&] {
        for (auto [c, type] : {std::pair{cmbMSC, QStringLiteral("MSComment")}, std::pair{cmbConC, QStringLiteral("ConsComment")}}) {
            c->clear();
            c->addItems(ListTexts(type));
            c->setCurrentIndex(-1);
        }
    });
}

// 0 edits the medical scientist's comments and any other value the consultant's. Both pick lists
// are read again afterwards.
void frmEditBloodCulture::mnuCommentList_Click(int which)
{
    if (!MicroSideScreens::genericList)
        return;
    if (which == 0)
        MicroSideScreens::genericList(QStringLiteral("MSComment"), QStringLiteral("Medical Scientist Comment"),
                                      QStringLiteral("Medical Scientist Comments"));
    else
        MicroSideScreens::genericList(QStringLiteral("ConsComment"), QStringLiteral("Consultants Comment"),
                                      QStringLiteral("Consultants Comments"));
    LoadCommentLists();
}

// A comment box empties its placeholder on entry and gets it back when left empty.
bool frmEditBloodCulture::eventFilter(QObject* watched, QEvent* e)
{
    // Only acts on focus changes of the two comment boxes. The event is passed on to the base
    // class in every case, so the boxes still react to it normally.
    if ((watched == txtMSC || watched == txtConC) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        auto* box = static_cast<QPlainTextEdit*>(watched);
        const QString placeholder = box == txtMSC ? MscPlaceholder : ConsultantPlaceholder;
        // The flag is put back to its earlier value and not simply to true, because focus can also
        // move before a load has finished.
        const bool was = m_loaded;
        m_loaded = false; // the placeholder is no edit
        // The comparison is exact: a comment that only begins with the placeholder text is kept.
        // On leaving, spaces alone count as empty.
        if (e->type() == QEvent::FocusIn && box->toPlainText() == placeholder)
            box->clear();
        else if (e->type() == QEvent::FocusOut && box->toPlainText().trimmed().isEmpty())
            box->setPlainText(placeholder);
        m_loaded = was;
    }
    return Screen::eventFilter(watched, e);
}

// Forgets the forced printer, so the choice made for this visit does not carry over to the next
// one.
void frmEditBloodCulture::Form_Unload()
{
    PrintToPrinter.clear();
    Screen::Form_Unload();
}

// The one place that paints a grid. Call it after any change to m_rows, since the grid itself
// holds no data the screen reads back.
void frmEditBloodCulture::showGrid(int n)
{
    PaintAbGrid(grdAB[size_t(n)], m_rows[size_t(n)]);
}

// The choices depend on the rows on show, so this follows whenever rows are added or removed. No
// entry is left selected.
void frmEditBloodCulture::fillPickList(int n)
{
    cmbABSelect[size_t(n)]->clear();
    cmbABSelect[size_t(n)]->addItems(PickList(m_rows[size_t(n)]));
    cmbABSelect[size_t(n)]->setCurrentIndex(-1);
}

// Reads everything for the sample in a fixed order and then takes the new baseline. Also used
// after a save, a validation and a print, so that the screen shows what was stored.
void frmEditBloodCulture::LoadCultureDetails()
{
    // Silences the comment boxes' change handler while they are being filled.
    m_loaded = false;
    trap(frmEditBloodCultureFile::kModule, QStringLiteral("LoadCultureDetails"), [&] {
        GetSampleIDWithOffset();
        micro::AdjustOrganism(SampleIDWithOffset, 1, 6);
        // Comes before LoadIsolates(), because a negative bottle may add an isolate that must then
        // be read with the others.
        LoadBloodCulture();
        LoadIsolates();
        // Needs the isolates on show first: it takes each organism group from its box.
        LoadSensitivities();
        LoadComments();
        // Opens both areas before looking at the validation, so that a closed state left by the
        // previous sample does not stay.
        for (QWidget* f : fraBC)
            f->setEnabled(true);
        if (CheckValidStatus())
            for (QWidget* f : fraBC)
                f->setEnabled(false);
    });
    // A refusal to remove an isolate holds for the one save it was given in, not for the sample as
    // now read.
    m_keep.fill(false);
    // Taken only now, when every control is filled; taken earlier, the rest of the load would look
    // like the user's edits.
    m_cultureAtLoad = cultureState();
    takeNamesAsLoaded();
    m_loaded = true;
    cmdSaveMicro->setEnabled(false);
    cmdValidateMicro->setEnabled(true);
}

// Empties the bottle labels and fills those that have a reading. The key of a reading is used
// directly as label number, so it has to be 1, 3 or 5, the labels created in the constructor.
// Sample 0 leaves the labels empty.
void frmEditBloodCulture::LoadBloodCulture()
{
    for (int i : {1, 3, 5})
        lblBC[size_t(i)]->clear();
    if (SampleIDWithOffset == 0)
        return;
    const auto bottles = NewestBottleReadings(SampleIDWithOffset);
    for (auto it = bottles.begin(); it != bottles.end(); ++it) {
        lblBC[size_t(it.key())]->setText(it->caption());
        // Only a bottle whose newest reading is negative is sterile.
        if (it->result == QLatin1String("-"))
            AddNegativeIsolate(SampleIDWithOffset, it.key());
    }
}

// Shows the stored isolates and returns whether there were any. All six places are emptied first,
// because rows holds only the stored ones and the others would keep the previous sample's text.
static bool CultureIsolatesShown(frmEditBloodCulture& f, const QMap<int, LoadedValues>& rows)
{
    QMap<int, IsolateEntry> stored;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        stored.insert(it.key(), IsolateEntryOf(it.value()));
    for (int n = 1; n <= 6; ++n) {
        f.cmbOrgGroup[size_t(n)]->setEditText(QString());
        // clear() also drops the names offered, which were listed for the group shown before.
        f.cmbOrgName[size_t(n)]->clear();
        f.cmbOrgName[size_t(n)]->setEditText(QString());
        f.chkNonReportable[size_t(n)]->setChecked(false);
    }
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        f.cmbOrgGroup[size_t(it.key())]->setEditText(it->group);
        f.cmbOrgName[size_t(it.key())]->setEditText(it->organism);
        f.chkNonReportable[size_t(it.key())]->setChecked(it->nonReportable);
    }
    return !stored.isEmpty();
}

// Keeps each row as read besides showing it: SaveMicro() looks there to see whether an isolate was
// stored, and shownCulture() passes it on with the edits. A number with no row is kept as empty.
bool frmEditBloodCulture::LoadIsolates()
{
    const auto rows = micro::LoadIsolateRows(SampleIDWithOffset, 1, 6);
    for (int n = 1; n <= 6; ++n)
        m_isolatesRead[size_t(n)] = rows.contains(n) ? std::optional<LoadedValues>(rows.value(n)) : std::nullopt;
    return CultureIsolatesShown(*this, rows);
}

// Lays out the six grids for the groups on show. The rows to edit and the rows as stored are kept
// apart, because a later removal or save is checked against the stored ones.
void frmEditBloodCulture::LoadSensitivities()
{
    QMap<int, QString> groups;
    for (int n = 1; n <= 6; ++n)
        groups.insert(n, cmbOrgGroup[size_t(n)]->currentText());
    const auto grids = LoadSensitivityGrids(SampleIDWithOffset, groups, frmEditBloodCultureFile::Site, false);
    for (int n = 1; n <= 6; ++n) {
        m_rows[size_t(n)] = grids.value(n).rows;
        m_rowsRead[size_t(n)] = grids.value(n).stored;
        // Remembers the group each grid was laid out for, which cmbOrgGroup_Click() puts back when
        // the user declines a change of group.
        m_gridGroup[size_t(n)] = groups.value(n);
        m_dropUnshown[size_t(n)] = false;
        showGrid(n);
        fillPickList(n);
    }
}

// Starts from the placeholders and replaces one only when its stored comment has more than spaces.
// A header without a sample number stops there, with no rows kept.
void frmEditBloodCulture::LoadComments()
{
    txtMSC->setPlainText(MscPlaceholder);
    txtConC->setPlainText(ConsultantPlaceholder);
    m_commentRows.clear();
    if (!header->header().lblSampleID.trimmed().isEmpty()) {
        m_commentRows =
            LoadCommentRows(SampleIDWithOffset, {QStringLiteral("MicroCS"), QStringLiteral("MicroConsultant")});
        if (const auto it = m_commentRows.constFind(QStringLiteral("microcs"));
            it != m_commentRows.cend() && !(*it)["Comment"].trimmed().isEmpty())
            txtMSC->setPlainText(ShownLines((*it)["Comment"].toString()));
        if (const auto it = m_commentRows.constFind(QStringLiteral("microconsultant"));
            it != m_commentRows.cend() && !(*it)["Comment"].trimmed().isEmpty())
            txtConC->setPlainText(ShownLines((*it)["Comment"].toString()));
    }
    // Read back from the boxes through commentStates(), so the baseline has passed the same
    // conversions as the later comparisons.
    m_commentsAtLoad = commentStates();
}

// Reads the section's validation afresh and sets the button caption to match. It does not open or
// close the entry areas; callers do that from the result.
bool frmEditBloodCulture::CheckValidStatus()
{
    m_validated = false;
    cmdValidateMicro->setText(QStringLiteral("&Validate"));
    m_validated = !LoadPrintValid(SampleIDWithOffset, QChar('B')).valid.isEmpty();
    if (m_validated)
        cmdValidateMicro->setText(QStringLiteral("Un&Validate"));
    return m_validated;
}

// Writes the changed comments on their own, without the section state that writeCulture() sends,
// and then takes the boxes as the new baseline.
void frmEditBloodCulture::SaveComments()
{
    MicroSampleWrites w;
    w.stored = SampleIDWithOffset;
    w.user = UserName;
    w.comments = commentEdits();
    SaveMicroSample(w);
    m_commentsAtLoad = commentStates();
}

// Gathers what is on show together with what was read for each isolate. The same picture serves
// the comparison in cultureState() and the save itself, so a field left out here is neither
// noticed as changed nor stored.
CultureGrid frmEditBloodCulture::shownCulture() const
{
    CultureGrid grid;
    grid.sample = SampleIDWithOffset;
    grid.bloodCulture = true;
    grid.panelSite = frmEditBloodCultureFile::Site;
    for (int n = 1; n <= 6; ++n) {
        CultureIsolate& i = grid.isolates[n];
        i.entry.group = cmbOrgGroup[size_t(n)]->currentText();
        i.entry.organism = cmbOrgName[size_t(n)]->currentText();
        i.entry.nonReportable = chkNonReportable[size_t(n)]->isChecked();
        i.rows = m_rows[size_t(n)];
        // Set when the user declined to remove this isolate although its group was emptied. The
        // flag on the next line is the opposite case: agreement to give up results the new panel
        // does not show.
        i.keepStored = m_keep[size_t(n)];
        i.dropUnshown = m_dropUnshown[size_t(n)];
        i.loaded = m_isolatesRead[size_t(n)];
        i.loadedRows = m_rowsRead[size_t(n)];
    }
    grid.asRead = true;
    return grid;
}

// Returns true when the sample is stored as shown, which includes having nothing to write, and
// false when the save was stopped or refused. Printing and leaving the screen go ahead on that
// answer.
bool frmEditBloodCulture::SaveMicro()
{
    resetInactivity();
    GetSampleIDWithOffset();
    // Nothing changed since the load: nothing to write, so no lock to hold. A
    // section validated as loaded (by this screen's own Validate too) is
    // printed, not refused as validated at another workstation.
    if (!unsaved())
        return true;
    // An emptied group of a stored isolate asks first; a refusal keeps it.
    m_keep.fill(false);
    // Asks once for each stored isolate whose group is now blank. An isolate that was never stored
    // has nothing to remove, so it is passed over without a question.
    for (int n = 1; n <= 6; ++n)
        if (cmbOrgGroup[size_t(n)]->currentText().trimmed().isEmpty() && m_isolatesRead[size_t(n)] &&
            !ConfirmIsolateRemoval())
            m_keep[size_t(n)] = true;
    for (int n = 1; n <= 6; ++n) {
        // Antibiotics without a code of their own could not be told apart once stored. This is
        // checked for all six isolates before anything is written, so a refusal leaves the store
        // as it was.
        const QStringList shared = SharedUnknownCodes(m_rows[size_t(n)]);
        if (!shared.isEmpty()) {
            iMsg(QStringLiteral("Isolate %1: %2 have no antibiotic code and cannot be saved together.")
                     .arg(n)
                     .arg(shared.join(QStringLiteral(" and "))),
                 vbExclamation, QStringLiteral("Quorvane"));
            return false;
        }
    }
    // The culture and the comments together: all or nothing.
    return writeCulture(CultureValidation::Keep);
}

// The load after a successful save renews the rows read and the baseline; without it the next save
// would be compared with values from before this one.
void frmEditBloodCulture::cmdSaveMicro_Click()
{
    trap(frmEditBloodCultureFile::kModule, QStringLiteral("SaveMicro"), [&] {
        // A save refused keeps the typing on show.
        if (SaveMicro())
            LoadCultureDetails();
    });
}

// Validates or withdraws, whichever is the opposite of the state shown, and saves the culture in
// the same write. A failure returns before the load, so the typing stays on the screen.
void frmEditBloodCulture::cmdValidateMicro_Click()
{
    trap(frmEditBloodCultureFile::kModule, QStringLiteral("cmdValidateMicro_Click"), [&] {
        GetSampleIDWithOffset();
        const bool validating = !m_validated;
        // Only a withdrawal asks for the password; validating goes straight on.
        if (!validating) {
            const QString typed = iBOX(QStringLiteral("Password Required"), QStringLiteral("Quorvane"), QString(), true);
            if (!VerifyUserPassword(typed))
                return;
        }
        // Unlike SaveMicro(), this path does not ask about emptied groups, so answers left from an
        // earlier save must not apply.
        m_keep.fill(false);
        // The culture, the comments and the validation mark: all or nothing.
        if (!writeCulture(validating ? CultureValidation::Validate : CultureValidation::Withdraw, [&] {
                // The validation mark encloses the culture save, and both follow the same
                // validating flag as the choice given to writeCulture(); the three must stay in
                // agreement.
                StoreSectionValidation(SampleIDWithOffset, QStringLiteral("BLOODCULTURE"), validating, UserName, [&] {
                    SaveCulture(shownCulture(), validating ? CultureValidation::Validate : CultureValidation::Withdraw,
                                UserName);
                });
            }))
            return;
        // Reading again sets the button caption and closes or opens the entry areas to suit the
        // new state.
        LoadCultureDetails();
    });
}

// Goes through its gates in order: the consultant's review, the demographics and the save. Each
// can stop it before a print is queued.
void frmEditBloodCulture::bPrint_Click()
{
    trap(frmEditBloodCultureFile::kModule, QStringLiteral("bPrint_Click"), [&] {
        GetSampleIDWithOffset();
        // A status of 0 means the report is with the consultant. That holds back a final report
        // only; an interim one passes.
        if (m_final && ConsultantStatus(SampleIDWithOffset) == 0) {
            iMsg(QStringLiteral("This report is being reviewed by consultant and cannot be released to the ward as a "
                                "final report."),
                 vbInformation, QStringLiteral("Quorvane"));
            return;
        }
        // Without a sample screen at hand there are no demographics to look at, and this step is
        // passed over.
        if (SampleScreen && !SampleScreen->demographicsValidated()) {
            if (iMsg(QStringLiteral("Demographics are not validated. Do you want to validate now?"), vbYesNo) != vbYes)
                return;
            if (!EntriesOK(header->header().lblSampleID, SampleScreen->txtName->text(), SampleScreen->txtSex->text(),
                           SampleScreen->cmbWard->currentText(), SampleScreen->cmbGP->currentText()))
                return;
            SampleScreen->ValidateDemographics(true);
            // Asked again after the attempt, because a call to validate does not by itself mean
            // that the demographics now are.
            if (!SampleScreen->demographicsValidated())
                return;
        }
        if (!SaveMicro())
            return; // nothing is printed over results that were not stored
        auto& confirm = Screen::instance<frmValidateAll>();
        confirm.SampleIDToValidate = SampleIDWithOffset;
        confirm.showModal();
        // The sample's own print row (empty action), with the time; a request
        // waiting for the consultant is never taken over.
        QueueMicroPrint(SampleIDWithOffset, MicroAction::Print,
                        {header->header().lblWard, header->header().lblClinician, header->header().lblGP},
                        PrintToPrinter, qMax(1, txtNoCopies->text().toInt()), !m_final, UserName);
        // The steps above may have saved results or changed the validation, so the screen is
        // filled again from the store.
        LoadCultureDetails();
    });
}

// The patient's microbiology history; ward, clinician and GP are not passed.
void frmEditBloodCulture::bHistory_Click()
{
    resetInactivity();
    MicroHistoryPatient p;
    p.PatChart = header->header().lblChart;
    p.PatName = header->header().lblName;
    p.PatDoB = header->header().lblDoB;
    // Only the first letter is passed on: " Female" becomes "F", and an empty field stays empty.
    p.PatSex = header->header().lblSex.trimmed().left(1);
    if (MicroSideScreens::historyReport)
        MicroSideScreens::historyReport(p);
}

// Shows the current choice on the button after each call, so its colour agrees with PrintToPrinter
// even when nothing was changed.
void frmEditBloodCulture::cmdSetPrinter_Click()
{
    trap(frmEditBloodCultureFile::kModule, QStringLiteral("cmdSetPrinter_Click"), [&] {
        resetInactivity();
        ChooseForcedPrinter(PrintToPrinter);
        ShowForcedPrinter(cmdSetPrinter, PrintToPrinter);
    });
}

void frmEditBloodCulture::cmdCancel_Click()
{
    unload();
}

// A new group lays the grid out afresh from its panel: the old group's
// stored results the new panel does not show would stay stored, hidden, and
// be reported under the new organism. They are given up only when the user
// agrees; otherwise the group and the grid stay as they were.
bool frmEditBloodCulture::agreeToDropUnshown(int n)
{
    // Expects m_rows to hold the new panel already: it looks for stored results that have no place
    // in it. With none, there is nothing to ask and an earlier agreement is withdrawn.
    const QList<UnshownResult> gone = UnshownResults(m_rows[size_t(n)], m_rowsRead[size_t(n)]);
    if (gone.isEmpty()) {
        m_dropUnshown[size_t(n)] = false;
        return true;
    }
    // The question names the group as stored, which can differ from the one last picked; it is
    // empty when the isolate was never stored.
    const QString stored = m_isolatesRead[size_t(n)] ? IsolateEntryOf(*m_isolatesRead[size_t(n)]).group : QString();
    if (iMsg(UnshownResultsQuestion(n, stored, cmbOrgGroup[size_t(n)]->currentText(), gone), vbYesNo,
             QStringLiteral("Quorvane")) != vbYes)
        return false;
    // Nothing is deleted here. The agreement is carried to the next save through shownCulture().
    m_dropUnshown[size_t(n)] = true;
    return true;
}

// Puts the new panel into m_rows first, since agreeToDropUnshown() compares against it, and takes
// it back if the user declines. With the grid laid out for group A and B picked, a refusal brings
// back A and its rows, edits included.
void frmEditBloodCulture::cmbOrgGroup_Click(int n)
{
    PanelRules rules;
    rules.exclusion = false;
    // A copy, so that results entered but not yet saved survive a refusal.
    const AbRows before = m_rows[size_t(n)];
    m_rows[size_t(n)] = PrimaryPanel(cmbOrgGroup[size_t(n)]->currentText(), frmEditBloodCultureFile::Site, rules, {});
    if (!agreeToDropUnshown(n)) {
        cmbOrgGroup[size_t(n)]->setEditText(m_gridGroup[size_t(n)]);
        m_rows[size_t(n)] = before;
        showGrid(n);
        return;
    }
    m_gridGroup[size_t(n)] = cmbOrgGroup[size_t(n)]->currentText();
    showGrid(n);
    fillPickList(n);
    QComboBox* names = cmbOrgName[size_t(n)];
    // Refilling the list replaces the text in the box with its first entry, so the organism on
    // show is kept aside and put back.
    const QString kept = names->currentText();
    names->clear();
    names->addItems(OrganismNames(cmbOrgGroup[size_t(n)]->currentText(), frmEditBloodCultureFile::Site));
    names->setEditText(kept);
    edited();
    grdAB[size_t(n)]->setVisible(true);
}

// Column 0 offers to remove a forced row, column 1 steps the result and column 2 turns the report
// mark. Removals and report marks may be stored at once, whereas a result waits for Save.
void frmEditBloodCulture::grdAB_Click(int n, int row, int col)
{
    edited();
    AbRows& rows = m_rows[size_t(n)];
    // Grid row 0 is the heading, so grid row 1 stands for rows[0]. A click outside the rows is
    // ignored.
    if (row < 1 || row > rows.size() || col < 0)
        return;
    AbRow& r = rows[row - 1];
    FlexGrid* g = grdAB[size_t(n)];
    if (col == 0 && r.forced) {
        // Keeps further clicks away while the question is open: r refers into rows, and another
        // click could change the rows beneath it.
        g->setEnabled(false);
        if (iMsg(QStringLiteral("Remove ") + r.name.trimmed() + QStringLiteral(" from List?"), vbYesNo,
                 QStringLiteral("Quorvane")) == vbYes &&
            changeResults(QStringLiteral("grdAB_Click"),
                          QStringLiteral("Remove ") + r.name.trimmed() + QStringLiteral(" from List"), [&] {
                DeleteSensitivities(SampleIDWithOffset, n, {r.name.trimmed()}, m_rowsRead[size_t(n)]);
            })) {
            // Reached only when the removal was both agreed to and stored. r no longer refers to
            // this row afterwards, which is why the branch returns without using it again.
            rows.removeAt(row - 1);
            showGrid(n);
            fillPickList(n);
        }
        g->setEnabled(true);
        return;
    }
    if (col == 1) {
        static const QStringList cycle{QString(), QStringLiteral("R"), QStringLiteral("S"), QStringLiteral("I")};
        const int at = cycle.indexOf(r.rsi.trimmed());
        r.rsi = at < 0 || at == 3 ? QString() : cycle[at + 1];
        // The new result may call for another organism name. The box is set only when the name
        // differs.
        const QString organism = OxacillinLink(r.rsi, r.name, cmbOrgName[size_t(n)]->currentText());
        if (organism != cmbOrgName[size_t(n)]->currentText())
            cmbOrgName[size_t(n)]->setEditText(organism);
        // A changed result starts out crossed, so it is not reported until its mark is turned; a
        // blank result carries no mark.
        r.report = r.rsi.isEmpty() ? ReportMark::None : ReportMark::Cross;
    } else if (col == 2) {
        // The callback stores the choice when TurnReportMark() needs it recorded. If that fails or
        // is declined, the method returns without painting the grid again.
        if (!TurnReportMark(r, [&](bool report) {
                return recordForced(n, {r.name}, report, ReportCaption(r.name, report));
            }))
            return;
    }
    showGrid(n);
    g->setLeftCol(0);
}

// Works in two stages: the rows that need no question are marked at once, and the positions of the
// excluded ones come back to be asked about together.
void frmEditBloodCulture::cmdReportAll_Click(int n)
{
    AbRows& rows = m_rows[size_t(n)];
    const QList<int> excluded = ApplyBlockReport(rows, BlockReport::ReportEveryRow);
    showGrid(n);
    edited();
    if (excluded.isEmpty() || iMsg(ExcludedReportQuestion(rows, excluded), vbYesNo + vbQuestion) != vbYes)
        return;
    // The excluded rows are recorded together and ticked only once stored;
    // a failure (told) leaves them crossed.
    QStringList names;
    for (int i : excluded)
        names << rows[i].name;
    // The button reads "All": the failure names it by its tip.
    if (!recordForced(n, names, true, cmdReportAll[size_t(n)]->toolTip()))
        return;
    // The positions are still right, because no row has been added or removed since
    // ApplyBlockReport() returned them.
    for (int i : excluded)
        rows[i].report = ReportMark::Tick;
    showGrid(n);
}

// Adds the picked antibiotic as the last row. The pick list is then built again, which also clears
// the selection for the next pick.
void frmEditBloodCulture::cmbABSelect_Click(int n)
{
    const QString name = cmbABSelect[size_t(n)]->currentText();
    if (name.isEmpty())
        return;
    m_rows[size_t(n)] << PickedRow(SampleIDWithOffset, n, name);
    showGrid(n);
    fillPickList(n);
    edited();
}

// The rows on show are handed over with the request. When there is nothing to add, the method
// returns before marking the screen as edited.
void frmEditBloodCulture::cmdUseSecondary_Click(int n)
{
    PanelRules rules;
    rules.exclusion = false;
    const AbRows added = SecondaryPanel(SampleIDWithOffset, n, cmbOrgGroup[size_t(n)]->currentText(),
                                        frmEditBloodCultureFile::Site, rules, m_rows[size_t(n)]);
    if (added.isEmpty())
        return;
    m_rows[size_t(n)] << added;
    showGrid(n);
    fillPickList(n);
    edited();
}

// Removes the secondary rows from the store first and from the grid only if that succeeded, so a
// failure leaves the grid as it was.
void frmEditBloodCulture::cmdRemoveSecondary_Click(int n)
{
    AbRows& rows = m_rows[size_t(n)];
    QStringList secondary;
    for (const AbRow& r : rows)
        if (r.secondary)
            secondary << r.name;
    // Together, and only while each stored result is as read.
    if (!changeResults(QStringLiteral("cmdRemoveSecondary_Click"), cmdRemoveSecondary[size_t(n)]->text(),
                       [&] { DeleteSensitivities(SampleIDWithOffset, n, secondary, m_rowsRead[size_t(n)]); }))
        return;
    // Counts down because removeAt() shifts the rows after i: going up, the row behind a removed
    // one would be skipped.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (rows[i].secondary)
            rows.removeAt(i);
    showGrid(n);
    fillPickList(n);
}

// Adds a picked comment to its box: it replaces the placeholder, fills an empty box by itself, and
// otherwise follows the existing text after a space, so "No growth" and "Repeat" give "No growth
// Repeat".
void frmEditBloodCulture::cmbComment_Click(int which)
{
    QComboBox* c = which == 0 ? cmbMSC : cmbConC;
    QPlainTextEdit* t = which == 0 ? txtMSC : txtConC;
    const QString placeholder = which == 0 ? MscPlaceholder : ConsultantPlaceholder;
    const QString chosen = c->currentText();
    if (t->toPlainText() == placeholder)
        t->setPlainText(chosen);
    else
        t->setPlainText(t->toPlainText().isEmpty() ? chosen : t->toPlainText() + QStringLiteral(" ") + chosen);
    edited();
}

} // namespace qv

#include "moc_frmEditBloodCulture.cpp"
