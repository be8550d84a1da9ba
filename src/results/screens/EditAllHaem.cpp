// The haematology tab of the general entry screen: layout, clearing, loading
// and the entry handlers. The buttons are in EditAllHaemButtons.cpp.
#include "results/screens/EditAllHaem.h"
#include "results/screens/EditAllCoag.h"
#include "frame/widgets/EditRecord.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "results/GenericResults.h"
#include "results/screens/EditAllHooks.h"
#include "results/screens/frmEditAll.h"
#include <QCheckBox>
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
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace editallhaem {
// Builds and runs the haematology page of the entry screen: it lays out the controls, wires their
// signals, fills them from the sample's stored row and takes what is typed. LoadHaematology
// empties the tab, works out the patient's age, looks for a previous sample, then shows the values
// with their colours, ranges and delta lines. Entry handlers change a control and then call
// markChanged, which m_loading silences while the code itself fills the tab. markClean records the
// filled tab in m_results, and pendingSaves compares against that record. setValidState closes the
// panels and the comment for a validated result.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallhaem

namespace editallhaem {
const QColor kWhite(Qt::white);
} // namespace editallhaem
const QColor kBlack(Qt::black);

QColor textColour1()
{
    return colourFromStored(1);
}

QColor buttonFace()
{
    return colourFromStored(vbButtonFace);
}

// The twips of the old screen as pixels (15 to the pixel).
int px(int twips)
{
    // Integer division drops the remainder: 2800 twips give 186 pixels, 2000 give 133 and 360 give
    // 24.
    return twips / 15;
}

QPushButton* haemButton(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Inside a dialog, Qt makes push buttons auto-default, and Enter in an entry box could then
    // press one of them. Turning that off keeps Enter from saving or validating by accident.
    b->setAutoDefault(false);
    return b;
}

// A maxLength of 0 means no typing limit. It is passed for the boxes that are made read-only and
// answered by clicks, and also for a few typed ones such as tMPV, tRetA and txtInput.
QLineEdit* box(const QString& name, int maxLength, const QString& tip)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // Typing keeps within the column's width; a longer stored value is shown whole.
    if (maxLength > 0)
        LimitTyping(e, maxLength);
    e->setToolTip(tip);
    return e;
}

// The object name matters beyond styling: requestTick builds the name it gives to the error trap
// from it, so cESR is reported as cESR_Click.
QCheckBox* tick(const QString& name, const QString& caption, const QString& tip = {})
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    c->setToolTip(tip);
    return c;
}

QLabel* label(const QString& name, const QString& caption = {}, const QString& tip = {})
{
    auto* l = new QLabel(caption);
    l->setObjectName(name);
    l->setToolTip(tip);
    return l;
}

// Works on a copy of the box's own palette, so that roles other than the background and the text
// keep their colours.
void paintBox(QLineEdit* b, const QColor& back, const QColor& fore)
{
    QPalette p = b->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, fore);
    b->setPalette(p);
}

// The red-cell rows: label, column, colouring name, range name, delta name, the analyser-1-only mark.
struct RbcRow {
    // The row in gRbc, which must match the order in which ClearRbcGrid adds its labels: 1 is RBC,
    // 9 is RDW. Rows 10 and 11 (NRBC% and HYPO%) have no entry in the table; LoadHaematology fills
    // them itself, without a flag or a range.
    int row;
    // The column read from the stored row. The other names go to different lookups in m_defs and
    // need not equal it: row 8 reads the column "ch" but is flagged, ranged and compared as
    // "CHCM", and row 9 reads "RDWCV" but is flagged as "RDW".
    const char* column;
    const char* colourName;
    const char* rangeName;
    const char* deltaName;
};
// Every row is typed into on the grid, so each shows what is stored, HDW and
// CHCM also where the first analyser does not give them.
const RbcRow kRbcRows[] = {{1, "RBC", "RBC", "RBC", "RBC"},    {2, "Hgb", "Hgb", "hgb", "Hgb"},
                           {3, "Hct", "Hct", "hct", "Hct"},    {4, "MCV", "MCV", "MCV", "MCV"},
                           {5, "hdw", "HDW", "hdw", "HDW"},    {6, "MCH", "MCH", "mch", "MCH"},
                           {7, "MCHC", "MCHC", "mchc", "MCHC"}, {8, "ch", "CHCM", "CHCM", "CHCM"},
                           {9, "RDWCV", "RDW", "rdw", "RDW"}};

// One line of grdH joins two stored columns: the absolute count goes to grid column 0 and the
// percentage to column 3. The range in column 1 belongs to the absolute count, so there is a
// single rangeName. Both counts have their own name for flags and delta lines.
struct DiffGridRow {
    int row;
    const char* absColumn;
    const char* absName;
    const char* rangeName;
    const char* pctColumn;
    const char* pctName;
};
// The row numbers follow the labels added by ClearHaemDiffGrid, from Neut in row 1 to Luc in row
// 6. LoadHaematology treats row 6 specially: it is skipped when HAEMAN1 is empty.
const DiffGridRow kDiffRows[] = {{1, "NeutA", "NeutA", "neuta", "NeutP", "NeutP"},
                             {2, "LymA", "LymA", "lyma", "LymP", "LymP"},
                             {3, "MonoA", "MonoA", "monoa", "MonoP", "MonoP"},
                             {4, "EosA", "EosA", "eosa", "EosP", "EosP"},
                             {5, "BasA", "BasA", "Basa", "BasP", "BasP"},
                             {6, "luca", "LucA", "luca", "lucp", "LucP"}};

QString s(const char* t)
{
    return QString::fromLatin1(t);
}

} // namespace

// The order of calls matters. buildPage creates the controls that connectHandlers wires, so it has
// to run first, and the two grids get their headings and label rows last. For an ADVIA as first
// analyser the two white-channel captions set here stand until LoadHaematology reads a row, which
// then picks the captions by whether that row has a WIC value.
EditAllHaem::EditAllHaem(frmEditAll& screen) : EditAllTab(screen, TabHaematology)
{
    buildPage();
    connectHandlers();
    bindRecord();
    ClearRbcGrid();
    ClearHaemDiffGrid();
    if (HAEMAN1() == QLatin1String("ADVIA")) {
        Label1_17->setText(QStringLiteral("WBCP"));
        Label1_18->setText(QStringLiteral("WBCB"));
        cmdPrintEsr->hide();
    }
}

// ------------------------------------------------------------------ layout

void EditAllHaem::buildPage()
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ssTabAll_Page%1").arg(tab()));

    // Red cells.
    Panel3D4 = new QGroupBox;
    Panel3D4->setObjectName(QStringLiteral("Panel3D4"));
    gRbc = new FlexGrid;
    gRbc->setObjectName(QStringLiteral("gRbc"));
    gRbc->setMinimumHeight(px(2800));
    // A child of the grid's viewport, so that LoadControls can lay it over a cell with the
    // rectangle the grid reports and have it float above the cells as an in-place editor.
    txtText = new QLineEdit(gRbc->viewport());
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->hide();
    txtInput = box(QStringLiteral("txtInput"), 0, {});
    auto* rbc = new QGridLayout(Panel3D4);
    rbc->addWidget(gRbc, 0, 0, 1, 2);
    rbc->addWidget(txtInput, 1, 0, 1, 2);
    // All six marks are made here, before the panels that need them: 2 and 3 go under the red
    // cells, 0 and 1 under the white cells, 4 and 5 under the platelets. Even numbers read
    // "Abnormal", odd ones "Suspect". LoadHaematology enables each by its position in the
    // ipMessage text.
    for (int i = 0; i < 6; ++i)
        ipflag[size_t(i)] = label(QStringLiteral("ipflag_%1").arg(i), i % 2 == 0 ? QStringLiteral("Abnormal")
                                                                                    : QStringLiteral("Suspect"));
    rbc->addWidget(ipflag[2], 2, 0);
    rbc->addWidget(ipflag[3], 2, 1);

    // White cells.
    Panel3D5 = new QGroupBox;
    Panel3D5->setObjectName(QStringLiteral("Panel3D5"));
    tWBC = box(QStringLiteral("tWBC"), 6, QStringLiteral("White Blood Count"));
    lWIC = label(QStringLiteral("lWIC"));
    lWOC = label(QStringLiteral("lWOC"));
    Label1_17 = label(QStringLiteral("Label1_17"), QStringLiteral("WIC"));
    Label1_18 = label(QStringLiteral("Label1_18"), QStringLiteral(" WOC"));
    txtMPXI = box(QStringLiteral("txtMPXI"), 5, QStringLiteral("Mean Peroxidase Index"));
    txtLI = box(QStringLiteral("txtLI"), 5, {});
    grdH = new FlexGrid;
    grdH->setObjectName(QStringLiteral("grdH"));
    grdH->setToolTip(QStringLiteral("Analyser Differential"));
    grdH->setFixedHeight(px(2000));
    bClearDiff = haemButton(QStringLiteral("bClearDiff"), QStringLiteral("Clear &Diff"));
    auto* white = new QGridLayout(Panel3D5);
    white->addWidget(new QLabel(QStringLiteral("WBC")), 0, 0);
    white->addWidget(tWBC, 0, 1);
    white->addWidget(Label1_17, 0, 2);
    white->addWidget(lWIC, 0, 3);
    white->addWidget(Label1_18, 0, 4);
    white->addWidget(lWOC, 0, 5);
    white->addWidget(grdH, 1, 0, 1, 6);
    white->addWidget(new QLabel(QStringLiteral("MPXI")), 2, 0);
    white->addWidget(txtMPXI, 2, 1);
    white->addWidget(new QLabel(QStringLiteral("LI")), 2, 2);
    white->addWidget(txtLI, 2, 3);
    white->addWidget(bClearDiff, 2, 4, 1, 2);
    white->addWidget(ipflag[0], 3, 0, 1, 2);
    white->addWidget(ipflag[1], 3, 2, 1, 2);

    // Platelets.
    Panel3D6 = new QGroupBox;
    Panel3D6->setObjectName(QStringLiteral("Panel3D6"));
    tPlt = box(QStringLiteral("tPlt"), 5, QStringLiteral("Platlets"));
    tMPV = box(QStringLiteral("tMPV"), 0, QStringLiteral("Mean Platelet Volume"));
    auto* plt = new QGridLayout(Panel3D6);
    plt->addWidget(new QLabel(QStringLiteral("Plt")), 0, 0);
    plt->addWidget(tPlt, 0, 1);
    plt->addWidget(new QLabel(QStringLiteral("MPV")), 1, 0);
    plt->addWidget(tMPV, 1, 1);
    plt->addWidget(ipflag[4], 2, 0);
    plt->addWidget(ipflag[5], 2, 1);

    // Other tests.
    Panel3D7 = new QGroupBox;
    Panel3D7->setObjectName(QStringLiteral("Panel3D7"));
    cESR = tick(QStringLiteral("cESR"), QStringLiteral("ESR"), QStringLiteral("ESR"));
    tESR = box(QStringLiteral("tESR"), 3, QStringLiteral("Erythrocyte Sedimentation Rate"));
    cmdPrintEsr = haemButton(QStringLiteral("cmdPrintEsr"), QStringLiteral("ESR"));
    cmdPrintEsr->setToolTip(QStringLiteral("ESR done: validated and printed"));
    cRetics = tick(QStringLiteral("cRetics"), QStringLiteral("Retics"), QStringLiteral("Retics"));
    tRetA = box(QStringLiteral("tRetA"), 0, {});
    tRetP = box(QStringLiteral("tRetP"), 4, {});
    cMonospot = tick(QStringLiteral("cMonospot"), QStringLiteral("Monospot/IM"), QStringLiteral("Monospot/IM"));
    tMonospot = box(QStringLiteral("tMonospot"), 0, {});
    tMonospot->setReadOnly(true);
    cRA = tick(QStringLiteral("cRA"), QStringLiteral("RF"), QStringLiteral("Rheumatoid Factor"));
    tRa = box(QStringLiteral("tRa"), 0, {});
    tRa->setReadOnly(true);
    cASot = tick(QStringLiteral("cASot"), QStringLiteral("ASOT"), QStringLiteral("Antistreptococcal Antibody Titres"));
    tASOt = box(QStringLiteral("tASOt"), 0, {});
    tASOt->setReadOnly(true);
    chkMalaria = tick(QStringLiteral("chkMalaria"), QStringLiteral("Malaria Screen"));
    lblMalaria = label(QStringLiteral("lblMalaria"));
    lblMalaria->setFrameShape(QFrame::Panel);
    lblMalaria->setFrameShadow(QFrame::Sunken);
    chkSickledex = tick(QStringLiteral("chkSickledex"), QStringLiteral("Sickle Screen"));
    lblSickledex = label(QStringLiteral("lblSickledex"));
    lblSickledex->setFrameShape(QFrame::Panel);
    lblSickledex->setFrameShadow(QFrame::Sunken);
    chkBad = tick(QStringLiteral("chkBad"), QStringLiteral("Bad Result"), QStringLiteral("Allows Bad Samples to be Counted"));
    cFilm = tick(QStringLiteral("cFilm"), QStringLiteral("Film"));
    txtEsr1 = box(QStringLiteral("txtEsr1"), 3, QStringLiteral("ESR1  Result"));
    txtEsr1->hide();
    auto* other = new QGridLayout(Panel3D7);
    // The running grid line. It is advanced by the r++ in the call that adds the last widget of a
    // line, so a widget added after that call lands on the next line. To extend a line, insert the
    // new call before the one with r++.
    int r = 0;
    other->addWidget(cESR, r, 0);
    other->addWidget(tESR, r, 1);
    other->addWidget(cmdPrintEsr, r, 2);
    other->addWidget(txtEsr1, r++, 3);
    other->addWidget(cRetics, r, 0);
    other->addWidget(tRetA, r, 1);
    other->addWidget(new QLabel(QStringLiteral("%")), r, 2);
    other->addWidget(tRetP, r++, 3);
    other->addWidget(cMonospot, r, 0);
    other->addWidget(tMonospot, r++, 1, 1, 3);
    other->addWidget(cRA, r, 0);
    other->addWidget(tRa, r++, 1, 1, 3);
    other->addWidget(cASot, r, 0);
    other->addWidget(tASOt, r++, 1, 1, 3);
    other->addWidget(chkMalaria, r, 0);
    other->addWidget(lblMalaria, r++, 1, 1, 3);
    other->addWidget(chkSickledex, r, 0);
    other->addWidget(lblSickledex, r++, 1, 1, 3);
    other->addWidget(chkBad, r, 0);
    other->addWidget(cFilm, r++, 1);

    // Indicators, delta view and buttons.
    lHaemErrors = label(QStringLiteral("lHaemErrors"), QStringLiteral("FLAGS"), QStringLiteral("Click Here to Show Flags"));
    lHaemErrors->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblHaemValid = label(QStringLiteral("lblHaemValid"), QStringLiteral("Already Validated"));
    lblHaemPrinted = label(QStringLiteral("lblHaemPrinted"));
    lHDate = label(QStringLiteral("lHDate"));
    lblAnalyser = label(QStringLiteral("lblAnalyser"), QStringLiteral("Analyser : "));
    lblAgeSex = label(QStringLiteral("lblAgeSex"));
    lblRepeats = label(QStringLiteral("lblRepeats"), QStringLiteral("Tests Repeated"));
    pdelta = new QTextEdit;
    pdelta->setObjectName(QStringLiteral("pdelta"));
    pdelta->setReadOnly(true);
    pdelta->setFontFamily(QStringLiteral("Courier New"));
    cmdSaveHaem = haemButton(QStringLiteral("cmdSaveHaem"), QStringLiteral("Save"));
    cmdHSaveH = haemButton(QStringLiteral("cmdHSaveH"), QStringLiteral("Save && Hold"));
    bValidateHaem = haemButton(QStringLiteral("bValidateHaem"), QStringLiteral("Validate"));
    cmdSaveComm = haemButton(QStringLiteral("cmdSaveComm"), QStringLiteral("Save Comment"));
    bFilm = haemButton(QStringLiteral("bFilm"), QStringLiteral("Film"));
    bHaemGraphs = haemButton(QStringLiteral("bHaemGraphs"), QStringLiteral("Graph"));
    bViewHaemRepeat = haemButton(QStringLiteral("bViewHaemRepeat"), QStringLiteral("View Repeat"));
    auto* side = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblHaemValid, lblHaemPrinted, lHDate, lblAnalyser, lblAgeSex,
                                                      lblRepeats, lHaemErrors})
        side->addWidget(w);
    side->addWidget(pdelta, 1);
    // cmdViewHaemRep and cmdUnvalPrint, like txtHaemComment further down, are members of the
    // screen and not of this tab. Putting them in this page's layout makes the page their parent,
    // so they show and hide with it.
    for (QWidget* w : std::initializer_list<QWidget*>{bFilm, bHaemGraphs, bViewHaemRepeat, f.cmdViewHaemRep,
                                                      f.cmdUnvalPrint})
        side->addWidget(w);

    txtCondition = box(QStringLiteral("txtCondition"), 500, QStringLiteral("Patient Medical Condition"));
    txtViscosity = box(QStringLiteral("txtViscosity"), 0, {});
    txtViscosity->setReadOnly(true);
    txtReadingDateTime = box(QStringLiteral("txtReadingDateTime"), 0, {});
    txtReadingDateTime->setReadOnly(true);
    f.txtHaemComment->setToolTip(QStringLiteral("Only 320 Characters"));
    f.txtHaemComment->setMaximumHeight(70);
    auto* bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Condition")), 0, 0);
    bottom->addWidget(txtCondition, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Viscosity")), 0, 2);
    bottom->addWidget(txtViscosity, 0, 3);
    bottom->addWidget(txtReadingDateTime, 0, 4);
    bottom->addWidget(new QLabel(QStringLiteral("Haematology Comment")), 1, 0);
    bottom->addWidget(f.txtHaemComment, 1, 1, 1, 4);
    auto* buttons = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSaveHaem, cmdHSaveH, bValidateHaem, cmdSaveComm})
        buttons->addWidget(w);
    bottom->addLayout(buttons, 0, 5, 2, 1);

    auto* grid = new QGridLayout(m_page);
    grid->addWidget(Panel3D4, 0, 0, 2, 1);
    grid->addWidget(Panel3D5, 0, 1);
    grid->addWidget(Panel3D6, 1, 1);
    grid->addWidget(Panel3D7, 0, 2, 2, 1);
    grid->addLayout(side, 0, 3, 2, 1);
    grid->addLayout(bottom, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
}

void EditAllHaem::connectHandlers()
{
    // The fax button waits for a validated haematology result on this tab only.
    QObject::connect(f.ssTabAll, &QTabWidget::currentChanged, m_page, [this](int t) {
        // On another tab the button is enabled; on this one it follows isValidated.
        // LoadHaematology repeats the check at its end, because loading the tab in view does not
        // change the current index and so does not fire this signal.
        f.bFAX->setEnabled(t != tab() || isValidated());
    });
    QObject::connect(gRbc, &FlexGrid::clicked, m_page, [this] { gRbc_Click(); });
    // Scrolling moves the cell from under the editor, so LoadControls places it again. Nothing
    // typed is lost by its reading the cell afresh, since txtText_KeyUp has already copied the
    // text into the cell after each key.
    QObject::connect(gRbc, &FlexGrid::scrolled, m_page, [this] {
        if (txtText->isVisible())
            LoadControls();
    });
    // When the grid's current cell moves while the editor is open but not focused, the editor
    // would be left lying over a cell it no longer belongs to, so it is hidden.
    QObject::connect(gRbc, &FlexGrid::rowColChanged, m_page, [this] {
        if (txtText->isVisible() && !txtText->hasFocus())
            txtText->hide();
    });
    // Key release is used because by then the editor holds the new character, which txtText_KeyUp
    // copies to the grid. Returning false lets the event go on to the editor as usual.
    new EventHook(txtText, [this](QEvent* e) {
        if (e->type() == QEvent::KeyRelease)
            txtText_KeyUp(static_cast<QKeyEvent*>(e)->key());
        return false;
    });
    onLostFocus(txtText, [this] { txtText->hide(); });
    QObject::connect(txtInput, &QLineEdit::textChanged, m_page, [this] { txtInput_Change(); });
    QObject::connect(grdH, &FlexGrid::clicked, m_page, [this] { grdH_Click(); });
    QObject::connect(bClearDiff, &QPushButton::clicked, m_page, [this] { bClearDiff_Click(); });

    // Request ticks.
    QObject::connect(cESR, &QCheckBox::clicked, m_page, [this] {
        f.resetInactivity();
        requestTick(cESR, tESR);
    });
    QObject::connect(cRetics, &QCheckBox::clicked, m_page, [this] { requestTick(cRetics, tRetA, tRetP); });
    QObject::connect(cMonospot, &QCheckBox::clicked, m_page, [this] { requestTick(cMonospot, tMonospot); });
    QObject::connect(cRA, &QCheckBox::clicked, m_page, [this] { requestTick(cRA, tRa); });
    QObject::connect(cASot, &QCheckBox::clicked, m_page, [this] { requestTick(cASot, tASOt); });
    // Results mirrored in their ticks.
    const std::pair<QLineEdit*, QCheckBox*> mirrors[] = {{tESR, cESR},           {tRetA, cRetics}, {tRetP, cRetics},
                                                         {tMonospot, cMonospot}, {tRa, cRA},       {tASOt, cASot}};
    // textChanged also fires for setText, so these mirrors run during loads and clears too, not
    // just for typing. The bindings b and t are copied by name in the capture because C++17 does
    // not let a lambda capture structured bindings directly, and the loop's variables are gone by
    // the time the signal fires.
    for (const auto& [b, t] : mirrors)
        QObject::connect(b, &QLineEdit::textChanged, m_page, [b = b, t = t] { t->setChecked(!b->text().trimmed().isEmpty()); });
    // Also fired by setText, for example when requestTick writes "?". The second argument opens
    // the comment's own save button as well. During a load markChanged returns at once, so showing
    // the stored ESR does not count as a change.
    QObject::connect(tESR, &QLineEdit::textChanged, m_page, [this] { markChanged(false, true); });
    QObject::connect(txtEsr1, &QLineEdit::textChanged, m_page, [this] { markChanged(false, true); });
    // Answer boxes: a click or any key gives the next word; the key never enters the box.
    const std::pair<QLineEdit*, AnswerBox> answers[] = {
        {tMonospot, AnswerBox::Monospot}, {tRa, AnswerBox::RaOrAsot}, {tASOt, AnswerBox::RaOrAsot}};
    for (const auto& [b, kind] : answers) {
        onClick(b, [this, b = b, kind = kind] { answerClick(b, kind); });
        new EventHook(b, [this, b = b, kind = kind](QEvent* e) {
            if (e->type() != QEvent::KeyPress)
                return false;
            auto* k = static_cast<QKeyEvent*>(e);
            // Keys that carry no text, such as the arrows or Shift, and the keys that leave the
            // box pass through untouched. Swallowing Tab here would trap the focus, since the
            // handler returns true for everything it treats as an answer.
            if (k->text().isEmpty() || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab
                || k->key() == Qt::Key_Escape)
                return false;
            answerKey(b, kind);
            return true;
        });
    }
    // The next word is worked out from m_malaria, not from the label's text. showAnswer therefore
    // has to be the way both are set, or the cycle would go on from a stale answer. The sickle
    // label below works the same way with m_sickledex.
    onClick(lblMalaria, [this] {
        trap(editallhaem::kModule, QStringLiteral("lblMalaria_Click"),
             [&] { setLabelAnswer(lblMalaria, NextAnswerOnClick(AnswerBox::MalariaOrSickle, m_malaria)); });
    });
    onClick(lblSickledex, [this] {
        trap(editallhaem::kModule, QStringLiteral("lblSickledex_Click"), [&] {
            setLabelAnswer(lblSickledex, NextAnswerOnClick(AnswerBox::MalariaOrSickle, m_sickledex));
        });
    });
    onLostFocus(tESR, [this] { tESR_LostFocus(); });
    onLostFocus(tRetA, [this] { tRetA_LostFocus(); });
    onLostFocus(tRetP, [this] { tRetP_LostFocus(); });
    // Watches the key press without taking it: returning false lets the character reach the box.
    // Keys without text, such as the arrows, change nothing and do not open the save buttons, and
    // neither does a key in a read-only box.
    for (QLineEdit* b : {tWBC, tPlt, tMPV, tESR, tRetA, tRetP})
        new EventHook(b, [this, b](QEvent* e) {
            if (e->type() == QEvent::KeyPress && !b->isReadOnly()
                && !static_cast<QKeyEvent*>(e)->text().isEmpty())
                markChanged(false);
            return false;
        });
    for (QCheckBox* c : {cFilm, chkMalaria, chkSickledex})
        QObject::connect(c, &QCheckBox::clicked, m_page, [this] { markChanged(false); });
    // The peroxidase and lobularity indices are typed work too.
    for (QLineEdit* b : {txtMPXI, txtLI})
        QObject::connect(b, &QLineEdit::textEdited, m_page, [this] { markChanged(false); });
    QObject::connect(chkBad, &QCheckBox::clicked, m_page, [this] { chkBad_MouseUp(); });

    // Condition and comment: the free-text key filter; F2 and F3 in the comment.
    auto filtered = [this](QObject* target, bool comment) {
        new EventHook(target, [this, target, comment](QEvent* e) {
            if (e->type() != QEvent::KeyPress)
                return false;
            auto* k = static_cast<QKeyEvent*>(e);
            if (comment && (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3)) {
                txtHaemComment_KeyDown(k->key());
                return true;
            }
            // On a locked comment the key goes on to the box, which is read-only and refuses it.
            // Stopping here keeps the save buttons closed for a key that changes nothing.
            if (comment && (isValidated() || f.txtHaemComment->isReadOnly()))
                return false;
            // Control characters and keys without text skip the filter, which deals with printable
            // characters. The editing keys among them still alter the text, so they mark the tab
            // as changed; the rest, such as the arrows, do not.
            if (k->text().isEmpty() || k->text().at(0).unicode() < 32) {
                if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Return
                    || k->key() == Qt::Key_Enter)
                    markChanged(false);
                return false;
            }
            // The filter has three outcomes. A 0 rejects the character and the key is swallowed.
            // The same code comes back when the character is fine, and the box inserts it itself.
            // A different code means a replacement: it is inserted here at the caret, in place of
            // any selection, and the original key is swallowed so that it does not appear as well.
            const int kept = FilterKeyAscii(k->text().at(0).unicode(), 3, false);
            if (kept == 0)
                return true;
            markChanged(false);
            if (kept != k->text().at(0).unicode()) {
                if (auto* line = qobject_cast<QLineEdit*>(target))
                    line->insert(QString(QChar(kept)));
                else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
                    plain->insertPlainText(QString(QChar(kept)));
                return true;
            }
            return false;
        });
    };
    filtered(txtCondition, false);
    filtered(f.txtHaemComment, true);
    // Catches changes that do not come through the key filter, such as a paste with the mouse.
    // Requiring the focus leaves out text set by code while the user is elsewhere, and m_loading
    // leaves out the load itself.
    QObject::connect(f.txtHaemComment, &QPlainTextEdit::textChanged, m_page, [this] {
        if (m_loading || isValidated() || !f.txtHaemComment->hasFocus())
            return;
        f.resetInactivity();
        cmdSaveHaem->setEnabled(true);
        cmdHSaveH->setEnabled(true);
        cmdSaveComm->setEnabled(true);
    });

    // Buttons.
    QObject::connect(cmdSaveHaem, &QPushButton::clicked, m_page, [this] { cmdSaveHaem_Click(); });
    QObject::connect(cmdHSaveH, &QPushButton::clicked, m_page, [this] { cmdHSaveH_Click(); });
    QObject::connect(bValidateHaem, &QPushButton::clicked, m_page, [this] { bValidateHaem_Click(); });
    QObject::connect(cmdPrintEsr, &QPushButton::clicked, m_page, [this] { cmdPrintEsr_Click(); });
    QObject::connect(cmdSaveComm, &QPushButton::clicked, m_page, [this] { cmdSaveComm_Click(); });
    onClick(lHaemErrors, [this] { lHaemErrors_Click(); });
    QObject::connect(bFilm, &QPushButton::clicked, m_page, [this] { bFilm_Click(); });
    QObject::connect(bViewHaemRepeat, &QPushButton::clicked, m_page, [this] { bViewHaemRepeat_Click(); });
    QObject::connect(bHaemGraphs, &QPushButton::clicked, m_page, [this] { bHaemGraphs_Click(); });
}

// ------------------------------------------------------------------ the tab and the frame

void EditAllHaem::markChanged(bool validateToo, bool commentToo)
{
    // Filling the tab fires many of the same signals as typing. Without this check a freshly
    // loaded sample would open its save buttons at once.
    if (m_loading)
        return;
    if (lockedTyping()) {
        // Validated at another workstation after the tab was read: nothing
        // typed can be saved until the un-validate button opens the row.
        cmdSaveHaem->setEnabled(false);
        cmdHSaveH->setEnabled(false);
        return;
    }
    cmdSaveHaem->setEnabled(true);
    cmdHSaveH->setEnabled(true);
    if (validateToo)
        bValidateHaem->setEnabled(true);
    if (commentToo)
        cmdSaveComm->setEnabled(true);
}

void EditAllHaem::markClean()
{
    cmdSaveHaem->setEnabled(false);
    cmdHSaveH->setEnabled(false);
    cmdSaveComm->setEnabled(false);
    // Called after the sample's comments are read and after each save: the
    // tab as it stands, its comment as read, is the tab as loaded.
    m_results->takeState();
}

// Answers from the state last shown, not from a fresh read of the row. setValidState sets it, and
// LoadHaematology resets it before reading, so it is false for a sample without a row.
bool EditAllHaem::isValidated() const
{
    return m_validShown;
}

// Empty while the tab has not been loaded and while m_results has no source table.
// ClearHaematologyResults and the start of LoadHaematology both set an empty source, so a cleared
// tab or a blank sample number places no lock on the comment.
std::optional<CommentLock> EditAllHaem::commentLock() const
{
    // The comment closes with the validated count (the row's lock as read).
    if (!f.tabLoaded(tab()) || m_results->table().isEmpty())
        return std::nullopt;
    return CommentLock{QStringLiteral("Haematology"), m_results->locked()};
}

QList<EditAllTab::PendingSave> EditAllHaem::pendingSaves() const
{
    // What changed is worked out from the tab as loaded, never from the
    // buttons; one question, whose save stores the comment too.
    QList<PendingSave> out;
    // The returned save runs later and must call storeTab, which changes the tab, while this
    // method is const. The lambda keeps a bare pointer, so the list must not outlive the tab.
    auto* self = const_cast<EditAllHaem*>(this);
    if (m_results->changed())
        out.append({QStringLiteral("Haematology Details have changed!"),
                    [self] { return self->storeTab(QStringLiteral("cmdHSaveH_Click")); }});
    return out;
}

// A tab that has not been loaded needs nothing here, because LoadHaematology reads the sex from
// the screen when it does run.
void EditAllHaem::sexChanged()
{
    // The ranges follow the sex: the tab read again, what was typed kept on top.
    if (f.tabLoaded(tab()))
        reloadKeepingTyped(true);
}

void EditAllHaem::setPanelsEnabled(bool on)
{
    // Remembered separately because the malaria and sickle answers are clickable labels:
    // setLabelAnswer tests this flag itself and refuses a click while the panels are closed.
    m_panelsOpen = on;
    for (QGroupBox* p : {Panel3D4, Panel3D5, Panel3D6, Panel3D7})
        p->setEnabled(on);
}

// Brings the whole tab into step with the validated state: button caption, urgent mark, entry
// panels, comment and un-validate button. The caption matters to the code as well, since the end
// of LoadHaematology compares it with "VALID" to decide on the fax button. The save buttons are
// not touched here; markChanged and markClean look after them.
void EditAllHaem::setValidState(bool valid)
{
    m_validShown = valid;
    bValidateHaem->setText(valid ? QStringLiteral("VALID") : QStringLiteral("&Validate"));
    f.lblUrgent->setVisible(!valid && f.SampleUrgent);
    lblHaemValid->setVisible(valid);
    setPanelsEnabled(!valid);
    f.txtHaemComment->setReadOnly(valid);
    // Disabled for a validated result with option COMMVAL; any other sample
    // gets it back (a validation moving on must not leave it off).
    f.txtHaemComment->setEnabled(!(valid && COMMVAL()));
    f.cmdUnvalPrint->setVisible(!valid);
}

// Null when the screen's coagulation department is not an EditAllCoag, so test the result before
// using it, as LoadHaematology does.
EditAllCoag* EditAllHaem::coagTab() const
{
    return dynamic_cast<EditAllCoag*>(f.departmentTab(TabCoagulation));
}

// ------------------------------------------------------------------ clearing

void EditAllHaem::ClearHaematologyResults()
{
    trap(editallhaem::kModule, QStringLiteral("ClearHaematologyResults"), [&] {
        // The earlier value is put back at the end rather than false, so that a clear made in the
        // middle of a load does not switch the change signals on again too soon.
        const bool was = m_loading;
        m_loading = true;
        ClearRbcGrid();
        ClearHaemDiffGrid();
        showWhiteChannels(QString(), QString());
        for (QLineEdit* b : {tWBC, tPlt, tMPV}) {
            b->clear();
            paintBox(b, editallhaem::kWhite, kBlack);
        }
        lblAnalyser->setText(QStringLiteral("Analyser : "));
        txtLI->clear();
        txtMPXI->clear();
        pdelta->clear();
        // The colours and the text of pdelta must be emptied together. printDelta takes an empty
        // list to mean that no line has been written, and deltaLines returns nothing on the same
        // test.
        m_lineColours.clear();
        lHDate->clear();
        for (QCheckBox* c : {cESR, cRetics, cMonospot, cRA, cASot, chkMalaria, chkSickledex, chkBad})
            c->setChecked(false);
        for (QLineEdit* b : {tESR, txtEsr1}) {
            b->clear();
            paintBox(b, editallhaem::kWhite, kBlack);
        }
        tRetA->clear();
        paintBox(tRetA, editallhaem::kWhite, textColour1());
        tRetP->clear();
        tMonospot->clear();
        cFilm->setChecked(false);
        tRa->clear();
        tASOt->clear();
        showAnswer(lblMalaria, QString());
        showAnswer(lblSickledex, QString());
        for (QLabel* l : ipflag)
            l->hide();
        m_loading = was;
    });
    // An emptied tab is the tab as loaded until the sample's results are read.
    m_results->setSource(QString(), {});
    m_results->loadAbsent();
}

// Rebuilds the grid from nothing. One blank row is left under the heading, the eleven labels are
// added below it, and the blank row is then removed, so the labels end up in rows 1 to 11.
// kRbcRows and the fixed rows 10 and 11 in LoadHaematology depend on this order.
void EditAllHaem::ClearRbcGrid()
{
    gRbc->setCols(3);
    gRbc->setFixedCols(1);
    gRbc->setFixedRows(1);
    gRbc->setFormatString(QStringLiteral("^FBC        |^Result     |^Ref Range       "));
    gRbc->setRows(2);
    gRbc->addItem(QString());
    gRbc->removeItem(gRbc->rows() - 1);
    for (const char* l : {"RBC", "Hgb", "HCT", "MCV", "HDW", "MCH", "MCHC", "CHCM", "RDW", "NRBC%", "HYPO%"})
        gRbc->addItem(s(l));
    gRbc->removeItem(1);
    for (int row = 1; row < gRbc->rows(); ++row) {
        for (int c = 0; c < 3; ++c)
            gRbc->setCellFontBold(row, c, true);
        gRbc->setCellBackColor(row, 0, buttonFace());
        gRbc->setCellForeColor(row, 0, colourFromStored(192));
        for (int c = 1; c < 3; ++c) {
            gRbc->setCellBackColor(row, c, editallhaem::kWhite);
            gRbc->setCellForeColor(row, c, kBlack);
        }
    }
}

// Built like the red-cell grid, giving the six cell names rows 1 to 6. The two tabs before each
// name skip the absolute and range columns, so the name lands in column 2 and column 3 stays free
// for the percentage.
void EditAllHaem::ClearHaemDiffGrid()
{
    grdH->setCols(4);
    grdH->setFixedCols(0);
    grdH->setFixedRows(1);
    grdH->setFormatString(QStringLiteral("^Abs   |^Ref - Range  |^Diff      |^%     "));
    grdH->setRows(2);
    grdH->addItem(QString());
    grdH->removeItem(grdH->rows() - 1);
    for (const char* l : {"Neut", "Lymph", "Mono", "Eos", "Bas", "Luc"})
        grdH->addItem(QStringLiteral("\t\t") + s(l));
    grdH->removeItem(1);
}

// Clears far more than one value: the red-cell results and ranges, the white count and its
// channels, the platelets, the indices and, through bClearDiff_Click, the differential. The ESR,
// retics, monospot, RF, ASOT, malaria and sickle answers are left alone, so chkBad_MouseUp clears
// those itself. A click on the Hgb label runs this as well as a load, where m_loading keeps
// markChanged quiet.
void EditAllHaem::ClearHgb()
{
    trap(editallhaem::kModule, QStringLiteral("ClearHgb"), [&] {
        f.resetInactivity();
        bClearDiff_Click();
        for (int row = 1; row < gRbc->rows(); ++row) {
            gRbc->setTextMatrix(row, 1, QString());
            gRbc->setCellBackColor(row, 1, editallhaem::kWhite);
            gRbc->setCellForeColor(row, 1, textColour1());
            gRbc->setTextMatrix(row, 2, QString());
            gRbc->setCellBackColor(row, 2, buttonFace());
            gRbc->setCellForeColor(row, 2, textColour1());
        }
        for (QLineEdit* b : {tWBC, tPlt, txtMPXI, tMPV, txtLI}) {
            b->clear();
            paintBox(b, editallhaem::kWhite, textColour1());
        }
        showWhiteChannels(QString(), QString());
        markChanged(true);
    });
}

// The members are kept beside the labels because LoadHaematology starts from them when it chooses
// what to show. Setting the labels directly would leave the two out of step.
void EditAllHaem::showWhiteChannels(const QString& wic, const QString& woc)
{
    m_wic = wic;
    m_woc = woc;
    lWIC->setText(wic);
    lWOC->setText(woc);
}

// Empties the absolute counts and percentages in columns 0 and 3; the ranges and cell names
// between them stay. The white channels and the two indices go as well, but the total white count
// does not.
void EditAllHaem::bClearDiff_Click()
{
    trap(editallhaem::kModule, QStringLiteral("bClearDiff_Click"), [&] {
        f.resetInactivity();
        showWhiteChannels(QString(), QString());
        txtMPXI->clear();
        txtLI->clear();
        grdH->hide();
        for (int row = 1; row <= 6 && row < grdH->rows(); ++row)
            for (int c : {0, 3}) {
                grdH->setTextMatrix(row, c, QString());
                grdH->setCellBackColor(row, c, editallhaem::kWhite);
                grdH->setCellForeColor(row, c, textColour1());
            }
        grdH->show();
        markChanged(true);
    });
}

// ------------------------------------------------------------------ display of values

void EditAllHaem::paintFlag(const QString& flag, const std::function<void(const QColor&, const QColor&)>& paint) const
{
    auto c = [](const QString& stored) { return StoredColour::fromText(stored).toQColor(); };
    if (flag == QLatin1String("X"))
        paint(c(PLASBACK()), c(PLASFORE()));
    else if (flag == QLatin1String("H"))
        paint(c(HIGHBACK()), c(HIGHFORE()));
    else if (flag == QLatin1String("L"))
        paint(c(LOWBACK()), c(LOWFORE()));
    else
        paint(editallhaem::kWhite, kBlack);
}

// Shows a value in the analyte's print format and colours it by its flag. The flag is worked out
// from the value passed in, not from the rounded text. When no display text comes back, the method
// returns early and the box keeps both its text and its colours.
void EditAllHaem::Colourise(const QString& analyte, QLineEdit* b, const QString& value)
{
    const std::optional<QString> shown = HaemDisplayText(value, m_defs.printFormat(analyte));
    if (!shown)
        return;
    b->setText(*shown);
    if (value.trimmed().isEmpty()) {
        paintBox(b, editallhaem::kWhite, kBlack);
        return;
    }
    const QString sex = f.txtSex->text();
    // Without a sex no flag is worked out. The text has already been set, and the box keeps the
    // colours it had before the call.
    if (sex.trimmed().isEmpty())
        return;
    // A word ("Clumped") takes no flag, never the flag of 0.
    const std::optional<double> n = haemFlagNumber(value);
    const QString flag =
        n ? m_defs.flag(*n, analyte, sex, m_ageDays, !IsDate(f.txtDoB->text().trimmed())) : QString();
    paintFlag(flag, [&](const QColor& back, const QColor& fore) { paintBox(b, back, fore); });
}

// The grid counterpart of Colourise, for gRbc and grdH. It differs in two ways: it takes the
// number at the start of the value, and it does not stop for a blank sex but passes it on to the
// flag lookup.
void EditAllHaem::ColouriseG(const QString& analyte, FlexGrid* g, int row, int col, const QString& value)
{
    const std::optional<QString> shown = HaemDisplayText(value, m_defs.printFormat(analyte));
    if (!shown)
        return;
    g->setTextMatrix(row, col, *shown);
    // Moves the grid's current cell as a side effect. For gRbc that is the same cell that
    // LoadControls, txtText_KeyUp and txtInput_Change act on.
    g->setRow(row);
    g->setCol(col);
    auto paint = [&](const QColor& back, const QColor& fore) {
        g->setCellBackColor(row, col, back);
        g->setCellForeColor(row, col, fore);
    };
    if (value.trimmed().isEmpty()) {
        paint(editallhaem::kWhite, kBlack);
        return;
    }
    const std::optional<double> n = leadingNumber(value);
    paintFlag(n ? m_defs.flag(*n, analyte, f.txtSex->text(), m_ageDays, !IsDate(f.txtDoB->text().trimmed()))
                : QString(),
              paint);
}

// Adds one line and records its colour, so that m_lineColours has one entry per printed line. The
// test for a new block uses that list and not the text, because the first line may itself be
// empty: an empty line followed by "A" must give two lines.
void EditAllHaem::printDelta(const QString& line, const QColor& colour)
{
    QTextCursor c(pdelta->document());
    c.movePosition(QTextCursor::End);
    if (!m_lineColours.isEmpty())
        c.insertBlock();
    QTextCharFormat fmt;
    fmt.setForeground(colour);
    fmt.setFontFamilies({QStringLiteral("Courier New")});
    c.insertText(line, fmt);
    m_lineColours.append(colour);
}

// Does nothing without a previous sample, and prints nothing when m_defs returns an empty line for
// the pair of values. The lines appear in the order of the calls, so the order in LoadHaematology
// is the order on screen.
void EditAllHaem::DeltaCheck(const QString& analyte, const QString& current, const QString& previous)
{
    if (!m_previous)
        return;
    const QString line = m_defs.deltaLine(analyte, current, previous, m_previous->sampleDate,
                                          QString::number(m_previous->sample), f.dtSampleDate->date());
    if (!line.isEmpty())
        printDelta(line, QColor(Qt::blue));
}

QStringList EditAllHaem::deltaLines() const
{
    // Splitting an empty text would give a list with one empty string, which would read as one
    // line. The check returns a truly empty list instead.
    if (m_lineColours.isEmpty())
        return {};
    return pdelta->toPlainText().split(QLatin1Char('\n'));
}

QColor EditAllHaem::deltaLineColour(int line) const
{
    // A number outside the list gives an invalid colour rather than an error.
    return m_lineColours.value(line);
}

// ------------------------------------------------------------------ loading

void EditAllHaem::LoadHaematology()
{
    // Set before anything is touched and dropped just before markClean. In between, the many
    // setText and setChecked calls fire the entry signals, and markChanged ignores them.
    m_loading = true;
    const bool ran = trap(editallhaem::kModule, QStringLiteral("LoadHaematology"), [&] {
        // 1. The tab emptied and unlocked.
        ClearHgb();
        setPanelsEnabled(true);
        f.txtHaemComment->setReadOnly(false);
        f.txtHaemComment->setEnabled(true);
        f.cmdUnvalPrint->show();
        bHaemGraphs->hide();
        bViewHaemRepeat->hide();
        HaemPrevious = false;
        HaemHistory = false;
        f.setTabHasHistory(tab(), false);
        f.ssTabAll->setTabText(tab(), QStringLiteral("Haematology"));
        lHaemErrors->hide();
        lHaemErrorsTag.clear();
        m_validShown = false;
        bValidateHaem->setText(QStringLiteral("&Validate"));
        lblHaemPrinted->clear();
        txtCondition->clear();
        m_conditionRead.reset();
        m_conditionChart.clear();
        lblHaemValid->show();
        txtEsr1->clear();
        txtEsr1->hide();
        showWhiteChannels(QString(), QString());
        lblRepeats->hide();
        m_grdHTwips = 2000;
        grdH->setFixedHeight(px(m_grdHTwips));
        pdelta->clear();
        m_lineColours.clear();
        m_previous.reset();
        m_results->setSource(QString(), {});
        // m_reloadRow holds a row handed in by a reload. In that case the record is not set to
        // absent here, nor is the row kept as loaded further down, so what the record already
        // holds as read is left in place.
        if (!m_reloadRow)
            m_results->loadAbsent();

        // 2. No sample.
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        const qint64 n = f.sampleID();
        // Needed before the first value is shown: the print formats, flags, ranges and delta lines
        // below all come from m_defs.
        m_defs = HaemDefinitions::Load();

        // 3. The age in days.
        const QString dob = f.txtDoB->text().trimmed();
        const QDate sampleDate = f.dtSampleDate->date();
        // The absolute value keeps the age positive even when the sample date lies before the date
        // of birth. A sample taken ten days after birth gives 10. Without a valid date of birth
        // the age is taken as 12783 days, about 35 years; Colourise and ColouriseG also pass on
        // that the date is missing.
        m_ageDays = IsDate(dob) ? int(std::abs(CDate(dob).date().daysTo(sampleDate))) : 12783;

        // 4. The previous sample.
        const QString name = f.txtName->text().trimmed();
        // The search needs both a name and a valid date of birth; otherwise HaemHistory and
        // HaemPrevious stay false and no delta line is printed. An unreadable sample time counts
        // as midnight.
        if (!name.isEmpty() && IsDate(dob)) {
            DeltaPatient p;
            p.sample = n;
            p.chart = f.txtChart->text().trimmed();
            p.aande = f.txtAandE->text().trimmed();
            p.name = name;
            p.dob = CDate(dob).date();
            p.sampleDate = sampleDate;
            const QTime t = QTime::fromString(f.tSampleTime->text(), QStringLiteral("HH:mm"));
            p.moment = QDateTime(sampleDate, t.isValid() ? t : QTime(0, 0));
            HaemHistory = HasHistory(TabHaematology, p);
            f.setTabHasHistory(tab(), HaemHistory);
            if (HaemHistory) {
                m_previous = PreviousHaemSample(p);
                HaemPrevious = m_previous.has_value();
            }
        }

        // 5. The current row.
        const std::optional<HaemRow> row = m_reloadRow ? *m_reloadRow : LoadHaemRow(n);
        m_results->setSource(QStringLiteral("HaemResults"), {{QStringLiteral("SampleID"), n}});
        if (!m_reloadRow)
            keepRowAsLoaded(row);
        if (row) {
            const HaemRow& r = *row;
            const QString sex = f.txtSex->text();
            // Gives an empty text when there is no previous sample, so a column can be asked for
            // without testing m_previous first.
            auto prev = [&](const char* column) {
                return m_previous ? m_previous->row.text(s(column)) : QString();
            };
            // 6. The range basis.
            const QString note = RangeBasisNote(dob.isEmpty(), sex.trimmed().isEmpty());
            lblAgeSex->setText(note);
            lblAgeSex->setVisible(!note.isEmpty());
            bValidateHaem->setEnabled(true);

            // 7. The analyser flags.
            const bool adviaOne = HAEMAN1() == QLatin1String("ADVIA") && r.text(QStringLiteral("Analyser")).trimmed() == QLatin1String("1");
            // The sites named here show the FLAGS label when FirstHaemFlagShown finds something
            // for the sample. Elsewhere it is the LongError column that counts, and a value of 1
            // or less shows nothing. The label was hidden at the start of the load, so neither
            // branch has to hide it.
            if (adviaOne || HAEMAN2() == QLatin1String("ADVIA") || HAEMAN2() == QLatin1String("ADVIA60")) {
                lHaemErrors->setVisible(FirstHaemFlagShown(n));
            } else if (!r.isNull(QStringLiteral("LongError")) && Val(r.text(QStringLiteral("LongError"))) > 1) {
                lHaemErrors->show();
                lHaemErrorsTag = Format(r.text(QStringLiteral("LongError")));
            }
            // 8. The graphs.
            bHaemGraphs->show();
            enableForOpener(bHaemGraphs, EntrySideScreens::haemGraphs);

            // 9. Run time and white-count channels.
            lHDate->setText(r.runDateTime.isValid() ? Format(r.runDateTime, QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                                    : QString());
            // Each channel falls back on its own. With WIC "7.1", WOC blank and wp "6.9", the
            // captions read WIC and WOC and the values are 7.1 and 6.9. With WIC blank the
            // captions change to WCBC and WCPC and the values come from wb and wp.
            QString wic = m_wic, woc = m_woc;
            if (!r.text(QStringLiteral("WIC")).trimmed().isEmpty()) {
                wic = r.text(QStringLiteral("WIC")).trimmed();
                woc = r.text(QStringLiteral("WOC")).trimmed();
                Label1_17->setText(QStringLiteral("WIC"));
                Label1_18->setText(QStringLiteral("WOC"));
            } else {
                Label1_17->setText(QStringLiteral("WCBC"));
                Label1_18->setText(QStringLiteral("WCPC"));
            }
            if (wic.isEmpty())
                wic = r.text(QStringLiteral("wb")).trimmed();
            if (woc.isEmpty())
                woc = r.text(QStringLiteral("wp")).trimmed();
            showWhiteChannels(wic, woc);

            // 10, 11. The red cells.
            cFilm->setChecked(r.flag(QStringLiteral("cFilm")));
            // The grid stays hidden while it is filled. It is shown again after the last branch,
            // or after the trap if the load stops in between.
            gRbc->hide();
            const bool analyserOne = !HAEMAN1().isEmpty();
            for (const RbcRow& x : kRbcRows) {
                const QString col = s(x.column);
                // A null column is passed over entirely, so its result and range cells stay as
                // ClearHgb left them: empty. The same goes for a zero RDW in row 9.
                if (r.isNull(col))
                    continue;
                const QString value = r.text(col).trimmed();
                if (x.row == 9 && HaemZeroRdw(value))
                    continue;
                ColouriseG(s(x.colourName), gRbc, x.row, 1, value);
                if (x.row == 2)
                    gRbc->setCellFontSize(2, 1, 12);
                if (HaemPrevious)
                    DeltaCheck(s(x.deltaName), value, prev(x.column));
                gRbc->setTextMatrix(x.row, 2, m_defs.rangeText(s(x.rangeName), m_ageDays, sex));
            }

            // 12. The hyperchromia mark.
            if (MchcCallsForHyperchromia(r.text(QStringLiteral("MCHC")))
                && r.text(QStringLiteral("he")).trimmed().isEmpty())
                MarkHyperchromia(n);

            // 13. Platelets and white cells.
            Colourise(QStringLiteral("Plt"), tPlt, r.text(QStringLiteral("Plt")).trimmed());
            if (HaemPrevious)
                DeltaCheck(QStringLiteral("plt"), r.text(QStringLiteral("Plt")), prev("Plt"));
            Colourise(QStringLiteral("MPV"), tMPV, r.text(QStringLiteral("MPV")).trimmed());
            if (HaemPrevious)
                DeltaCheck(QStringLiteral("MPV"), r.text(QStringLiteral("MPV")), prev("MPV"));
            grdH->hide();
            Colourise(QStringLiteral("WBC"), tWBC, r.text(QStringLiteral("WBC")));
            if (HaemPrevious)
                DeltaCheck(QStringLiteral("WBC"), r.text(QStringLiteral("WBC")), prev("WBC"));
            // Replaces the print format by the site's choice of decimals. A shown "7.26" becomes
            // "7.3" with one decimal and stays "7.26" with two. The colour was already set by
            // Colourise from the stored value, so this rounding cannot change the flag.
            if (!tWBC->text().trimmed().isEmpty())
                tWBC->setText(Format(tWBC->text(), WBCDC() ? QStringLiteral("##0.0") : QStringLiteral("##0.00")));
            for (const DiffGridRow& x : kDiffRows) {
                if (x.row == 6 && !analyserOne)
                    continue;
                // Both halves of the pair are needed: if either the count or the percentage is
                // null, the line is left blank, range included.
                if (r.isNull(s(x.absColumn)) || r.isNull(s(x.pctColumn)))
                    continue;
                const QString a = r.text(s(x.absColumn)).trimmed();
                const QString pct = r.text(s(x.pctColumn)).trimmed();
                ColouriseG(s(x.absName), grdH, x.row, 0, a);
                if (HaemPrevious)
                    DeltaCheck(s(x.absName), a, prev(x.absColumn));
                grdH->setTextMatrix(x.row, 1, m_defs.rangeText(s(x.rangeName), m_ageDays, sex));
                ColouriseG(s(x.pctName), grdH, x.row, 3, pct);
                if (HaemPrevious)
                    DeltaCheck(s(x.pctName), pct, prev(x.pctColumn));
            }

            // 14. The first analyser's small tests: the answer boxes are
            // offered at every site, so they show what is stored at every site.
            tASOt->setText(r.text(QStringLiteral("tASOT")).trimmed());
            tRa->setText(r.text(QStringLiteral("tRA")).trimmed());
            if (analyserOne)
                lblAnalyser->setText(QStringLiteral("Analyser : ") + r.text(QStringLiteral("Analyser")).trimmed());
            // 15. The morphology flags and indices of the ADVIA.
            if (HAEMAN1() == QLatin1String("ADVIA")) {
                if (GetOptionSetting(QStringLiteral("EnableAdviaOldFlags"), QStringLiteral("1")).trimmed()
                    == QLatin1String("1")) {
                    for (const char* c : {"ls", "va", "at", "bl", "an", "mi", "ca", "ho", "he", "iG", "mpo", "lplt",
                                          "pclm", "rbcf", "rbcg"})
                        if (!r.text(s(c)).trimmed().isEmpty()) {
                            lHaemErrors->show();
                            break;
                        }
                }
            }
            // Typed into at every site, so shown at every site.
            txtLI->setText(r.text(QStringLiteral("li")).trimmed());
            txtMPXI->setText(r.text(QStringLiteral("mpxi")).trimmed());

            // 16. The small tests.
            chkBad->setChecked(r.flag(QStringLiteral("cbad")));
            // These two rows take plain text with no colour or range, as they have no entry in
            // kRbcRows.
            gRbc->setTextMatrix(10, 1, r.text(QStringLiteral("nrbcP")).trimmed());
            gRbc->setTextMatrix(11, 1, r.text(QStringLiteral("ho")).trimmed());
            const QString esr = r.text(QStringLiteral("ESR")).trimmed();
            if (!esr.isEmpty())
                Colourise(QStringLiteral("ESR"), tESR, esr);
            else
                tESR->clear();
            const QString retA = r.text(QStringLiteral("RetA")).trimmed();
            if (!retA.isEmpty())
                Colourise(QStringLiteral("RETA"), tRetA, retA);
            else
                tRetA->clear();
            tRetP->setText(r.text(QStringLiteral("RetP")).trimmed());
            tMonospot->setText(MonospotWord(r.text(QStringLiteral("MonoSpot"))));
            // The ticks must be set after the boxes. Filling the boxes has just set some of them
            // through the mirrors, and the stored request flags written here have the last word.
            // Set any earlier, they would be overwritten by the mirrors.
            cRetics->setChecked(r.flag(QStringLiteral("cRetics")));
            cESR->setChecked(r.flag(QStringLiteral("cESR")));
            cMonospot->setChecked(r.flag(QStringLiteral("cMonoSpot")));
            cRA->setChecked(r.flag(QStringLiteral("cRA")));
            cASot->setChecked(r.flag(QStringLiteral("cASOT")));
            chkMalaria->setChecked(r.flag(QStringLiteral("cMalaria")));
            chkSickledex->setChecked(r.flag(QStringLiteral("cSickledex")));
            showAnswer(lblMalaria, r.text(QStringLiteral("Malaria")).trimmed());
            showAnswer(lblSickledex, r.text(QStringLiteral("Sickledex")).trimmed());
            // The dose is shown on the coagulation tab, which holds it: as read here.
            if (EditAllCoag* coag = coagTab())
                coag->takeDoseRead(std::optional<QVariant>(r.stored[QStringLiteral("Warfarin")].value()));

            // 17. The analyser's suspect and abnormal marks.
            const QString ip = QString(r.text(QStringLiteral("ipMessage")) + QStringLiteral("000000")).left(6);
            for (int i = 0; i < 6; ++i)
                ipflag[size_t(i)]->setEnabled(ip.at(i) == QLatin1Char('1'));

            // 18. The interpretation words, in red below the delta lines.
            const std::array<QString, 7> words = buildinterp(r.values);
            // An empty red line separates the words from the delta lines, but only if the first
            // word is filled. The loop then prints all seven words, the empty ones as blank lines,
            // so each still has its place and colour in m_lineColours.
            if (!words[0].isEmpty())
                printDelta(QString(), QColor(Qt::red));
            for (const QString& w : words)
                printDelta(w, QColor(Qt::red));

            // 19. Validation, printing, repeats, condition.
            setValidState(r.flag(QStringLiteral("Valid")));
            lblHaemPrinted->setText(Val(r.text(QStringLiteral("Printed"))) == 1 ? QStringLiteral("Already Printed")
                                                                                 : QStringLiteral("Not Printed"));
            if (HaemRepeatsExist(n)) {
                bViewHaemRepeat->show();
                lblRepeats->show();
                bViewHaemRepeat->setEnabled(VIEW() || !isValidated());
            }
            f.ssTabAll->setTabText(tab(), QStringLiteral(">>Haematology<<"));
        } else {
            bValidateHaem->setEnabled(false);
            lblAgeSex->hide();
            lblHaemValid->hide();
        }

        // The patient's condition, typed into on every sample of the chart,
        // results or none: shown on every one, so none is typed over unseen.
        m_conditionRead = StoredHaemCondition(f.txtChart->text());
        m_conditionChart = f.txtChart->text().trimmed();
        txtCondition->setText(m_conditionRead.value_or(QString()));

        // 20. The grids, the manual differential.
        grdH->show();
        gRbc->show();
        const std::optional<bool> diff = StoredDifferential(n);
        // `diff` has three cases. No value means there is no manual differential and the button is
        // plain. Any value turns the button blue. A value of true also shrinks the analyser's grid
        // to 360 twips, 24 pixels.
        bFilm->setStyleSheet(diff ? QStringLiteral("background-color: blue; color: white") : QString());
        bFilm->setProperty("blue", diff.has_value());
        if (diff && *diff) {
            m_grdHTwips = 360;
            grdH->setFixedHeight(px(m_grdHTwips));
        }
        FixG(gRbc);

        // 21. The viscosity.
        const GenericResult v = LoadGenericResult(QString::number(n), QStringLiteral("Viscosity37"));
        txtViscosity->setText(v.Result);
        txtReadingDateTime->setText(v.TestDateTime);
    });
    // If the load was cut short, one or both grids may still be hidden from the filling, so they
    // are shown again here.
    if (!ran) {
        grdH->show();
        gRbc->show();
    }
    // 22. Clean; the fax button only for a validated result.
    m_loading = false;
    // Comes after the last control is filled: it takes the tab's present contents as the unchanged
    // state, so anything set later would look like typed work to pendingSaves.
    markClean();
    if (f.ssTabAll->currentIndex() == tab())
        f.bFAX->setEnabled(bValidateHaem->text().toUpper() == QLatin1String("VALID"));
}

// ------------------------------------------------------------------ entry

void EditAllHaem::gRbc_Click()
{
    trap(editallhaem::kModule, QStringLiteral("gRbc_Click"), [&] {
        const int row = gRbc->mouseRow();
        const int col = gRbc->mouseCol();
        // A click on the Hgb label itself clears the count values without asking. Clicks in the
        // result column open the editor; the range column and the other labels do nothing.
        if (row == 2 && col == 0) {
            ClearHgb();
            return;
        }
        if (col == 1 && row >= 1 && row < gRbc->rows()) {
            gRbc->setRow(row);
            gRbc->setCol(col);
            LoadControls();
        }
    });
}

// Opens the editor over the result cell of the grid's current row. It is hidden first, so that
// leaving early for another column closes it. The text is selected, so the first key typed
// replaces the old result.
void EditAllHaem::LoadControls()
{
    trap(editallhaem::kModule, QStringLiteral("LoadControls"), [&] {
        txtText->hide();
        txtText->clear();
        if (gRbc->col() != 1)
            return;
        const QRect r = gRbc->cellRect(gRbc->row(), 1);
        txtText->setGeometry(r.adjusted(1, 0, 0, -1));
        txtText->setText(gRbc->textMatrix(gRbc->row(), 1));
        txtText->show();
        txtText->selectAll();
        txtText->setFocus();
    });
}

// Copies the editor's text into the cell after each key, so the grid is up to date without a
// closing step. Enter therefore has nothing left to store and just hides the editor; Up and Down
// are ignored.
void EditAllHaem::txtText_KeyUp(int key)
{
    trap(editallhaem::kModule, QStringLiteral("txtText_KeyUp"), [&] {
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtText->hide();
            return;
        }
        gRbc->setTextMatrix(gRbc->row(), 1, txtText->text());
        markChanged(true);
    });
}

// A second way to type results: the box writes into whichever row of gRbc is current, as long as
// it is not the heading. Emptying the result also removes the range beside it.
void EditAllHaem::txtInput_Change()
{
    trap(editallhaem::kModule, QStringLiteral("txtInput_Change"), [&] {
        txtInput->end(false);
        const int row = gRbc->row();
        if (row < 1 || row >= gRbc->rows())
            return;
        gRbc->setTextMatrix(row, 1, txtInput->text().trimmed());
        if (gRbc->textMatrix(row, 1).isEmpty())
            gRbc->setTextMatrix(row, 2, QString());
        markChanged(false);
    });
}

// Keeps a request tick and its result in step, with "?" standing for a test requested but without
// a result. Ticking an empty test writes "?", in both boxes for the retics. Unticking a "?" clears
// it. Unticking a test that shows 12 ticks it again. Ticking one that already has a result leaves
// the result alone.
void EditAllHaem::requestTick(QCheckBox* t, QLineEdit* b, QLineEdit* second)
{
    trap(editallhaem::kModule, t->objectName() + QStringLiteral("_Click"), [&] {
        const QString result = b->text().trimmed();
        if (t->isChecked()) {
            if (result.isEmpty()) {
                b->setText(QStringLiteral("?"));
                if (second)
                    second->setText(QStringLiteral("?"));
            }
        } else if (result == QLatin1String("?")) {
            b->clear();
            if (second)
                second->clear();
        } else if (!result.isEmpty()) {
            t->setChecked(true); // a test with a result cannot be unticked
        }
        markChanged(false);
    });
}

void EditAllHaem::answerClick(QLineEdit* b, AnswerBox kind)
{
    trap(editallhaem::kModule, b->objectName() + QStringLiteral("_Click"), [&] {
        // A disabled panel disables the boxes in it, so once a result is validated a click no
        // longer changes the answer.
        if (!b->isEnabled() || !b->parentWidget()->isEnabled())
            return;
        b->setText(NextAnswerOnClick(kind, b->text()));
        markChanged(false);
    });
}

void EditAllHaem::answerKey(QLineEdit* b, AnswerBox kind)
{
    trap(editallhaem::kModule, b->objectName() + QStringLiteral("_KeyPress"), [&] {
        b->setText(NextAnswerOnKey(kind, b->text()));
        markChanged(false);
    });
}

// Sets the stored answer and the label together. It does not mark a change or alter the tick,
// which suits loading and clearing; setLabelAnswer adds both for a user's click.
void EditAllHaem::showAnswer(QLabel* l, const QString& text)
{
    answerOf(l) = text;
    l->setText(text);
}

void EditAllHaem::setLabelAnswer(QLabel* l, const QString& text)
{
    if (!m_panelsOpen)
        return;
    // An unchanged answer ends here, so it neither resets the tick nor opens the save buttons.
    if (answerOf(l) == text)
        return;
    showAnswer(l, text);
    QCheckBox* t = l == lblMalaria ? chkMalaria : chkSickledex;
    t->setChecked(!text.trimmed().isEmpty());
    markChanged(false);
}

// Runs when the box loses the focus. A refused value is replaced by "?" after the message, which
// leaves the test requested: the mirror keeps its tick on, and unticking it later clears the "?"
// through requestTick.
void EditAllHaem::numericCheck(QLineEdit* b, bool esr)
{
    trap(editallhaem::kModule, b->objectName() + QStringLiteral("_LostFocus"), [&] {
        if (HaemResultAccepted(b->text(), esr))
            return;
        iMsg(QStringLiteral("Result must be numeric"), vbOKOnly, QStringLiteral("Quorvane"));
        b->setText(QStringLiteral("?"));
    });
}

void EditAllHaem::tESR_LostFocus()
{
    numericCheck(tESR, true);
}

void EditAllHaem::tRetA_LostFocus()
{
    numericCheck(tRetA, false);
}

void EditAllHaem::tRetP_LostFocus()
{
    numericCheck(tRetP, false);
}

void EditAllHaem::chkBad_MouseUp()
{
    trap(editallhaem::kModule, QStringLiteral("chkBad_MouseUp"), [&] {
        f.resetInactivity();
        // The two questions are independent. The first deletes requests from the store at once,
        // and only for a sample number above 0; the second clears the screen and stores nothing
        // until a save. Answering No to both still marks the tab as changed, since the tick itself
        // has changed.
        if (chkBad->isChecked()) {
            if (iMsg(QStringLiteral("Do you wish all outstanding requests Deleted!"), vbYesNo) == vbYes) {
                const qint64 n = f.sampleID();
                if (n > 0)
                    writeOrTell(editallhaem::kModule, QStringLiteral("chkBad_MouseUp"),
                                QStringLiteral("Delete all outstanding requests"), [&] { DeleteHaemRequests(n); });
            }
            if (iMsg(QStringLiteral("Do you wish all to clear all results!"), vbYesNo) == vbYes) {
                ClearHgb();
                gRbc->setTextMatrix(2, 1, QString());
                gRbc->setTextMatrix(2, 2, QString());
                // Emptying a filled box also unticks its request through the mirrors. The malaria
                // and sickle answers are labels without a mirror, so their ticks are removed by
                // hand below.
                for (QLineEdit* b : {tESR, tRetA, tRetP, tMonospot, tRa, tASOt})
                    b->clear();
                showAnswer(lblMalaria, QString());
                showAnswer(lblSickledex, QString());
                chkMalaria->setChecked(false);
                chkSickledex->setChecked(false);
            }
        }
        markChanged(false);
    });
}

void EditAllHaem::txtHaemComment_KeyDown(int key)
{
    trap(editallhaem::kModule, QStringLiteral("txtHaemComment_KeyDown"), [&] {
        QPlainTextEdit* b = f.txtHaemComment;
        if (isValidated() || b->isReadOnly())
            return;
        if (key == Qt::Key_F2) {
            const auto e = ExpandHaemComment(b->toPlainText(), b->textCursor().position(),
                                             [](const QString& code) { return ListText(QStringLiteral("HA"), code); });
            if (!e)
                return;
            // The text is replaced only if the expansion changed it, so F2 on a text without a
            // known code does not open the save buttons. setPlainText moves the caret to the
            // start, which is why it is placed again afterwards.
            if (e->text != b->toPlainText()) {
                b->setPlainText(e->text);
                markChanged(false, true);
            }
            placeCaret(b, e->caret);
        } else if (key == Qt::Key_F3) {
            frmMessages picker;
            for (const QString& t : ListTexts(QStringLiteral("HA"), false))
                picker.lstComm->addItem(t.trimmed());
            picker.f = &f;
            picker.T = b;
            // The picker writes into the comment through the pointer it was given, so comparing
            // the text before and after the modal call tells whether something was chosen. Closing
            // it without a choice changes nothing.
            const QString before = b->toPlainText();
            picker.showModal();
            b->setFocus();
            if (b->toPlainText() != before)
                markChanged(false, true);
        }
    });
}

} // namespace qv
