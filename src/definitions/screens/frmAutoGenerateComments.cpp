/*
 * Keeps the rules that put a comment on a test's result, one ordered list of rules for each test
 * of a discipline. Choosing a test runs FillG(), which loads m_rules and the grid together; grid
 * row r must stay m_rules[r - 1], because delete and move rely on it. The entry boxes describe a
 * new rule only, and save() reads either the numeric or the text group, whichever last had the
 * focus. Moves change the list in memory and are stored when the button is released. A typed rule
 * is watched by the leave guard, which is asked before another test replaces it.
 */
#include "definitions/screens/frmAutoGenerateComments.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "definitions/screens/CodeListScreen.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/modDbDesign.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmautogeneratecomments {
const QString kModule = QStringLiteral("frmAutoGenerateComments");
} // namespace frmautogeneratecomments
const QString kNothing = QStringLiteral("Nothing to export");
// The label written in commentTypeChosen() spells out both limits, so a change here needs a change
// there.
constexpr int kGenericLength = 500;
constexpr int kResultLength = 95;

// A rule without a valid date shows an empty cell; 5 March 2024 shows as 05/03/24.
QString dateText(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yy")) : QString(); }

// These are the numeric criteria that compare against a number. "Present" is not among them, so a
// figure left in the box is not stored with it.
bool needsFirstValue(const QString& c)
{
    return c == QLatin1String("Equal to") || c == QLatin1String("Less than") || c == QLatin1String("Greater than") ||
           c == QLatin1String("Between") || c == QLatin1String("Not between");
}

} // namespace

frmAutoGenerateComments::frmAutoGenerateComments(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Auto-Generate Comments"));
    lblDiscipline = namedLabel(this, "lblDiscipline");
    lstParameter = new QListWidget(this);
    lstParameter->setObjectName(QStringLiteral("lstParameter"));
    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(6);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Criteria      |<Value 1  |<Value 2  |<Comment                              |<From      |<To        "));
    gAll = new FlexGrid(this);
    gAll->setObjectName(QStringLiteral("gAll"));
    gAll->setCols(8);
    gAll->setFixedCols(0);
    gAll->setFormatString(QStringLiteral("<TestName|<Type|<Criteria|<Value 1|<Value 2|<Comment|<From|<To"));
    // This grid is never shown to the user; it only gathers the rows of all tests for the export.
    gAll->hide();

    fraNumeric = new QGroupBox(QStringLiteral("Numeric Results"), this);
    fraNumeric->setObjectName(QStringLiteral("fraNumeric"));
    cmbCriteria = new QComboBox(fraNumeric);
    cmbCriteria->setObjectName(QStringLiteral("cmbCriteria"));
    cmbCriteria->addItems(NumericCriteria);
    txtValue0 = new QLineEdit(fraNumeric);
    txtValue0->setObjectName(QStringLiteral("txtValue0"));
    txtValue1 = new QLineEdit(fraNumeric);
    txtValue1->setObjectName(QStringLiteral("txtValue1"));
    auto* nl = new QHBoxLayout(fraNumeric);
    nl->addWidget(new QLabel(QStringLiteral("If this result is"), fraNumeric));
    nl->addWidget(cmbCriteria);
    nl->addWidget(txtValue0);
    nl->addWidget(txtValue1);
    fraText = new QGroupBox(QStringLiteral("Alphanumeric Results"), this);
    fraText->setObjectName(QStringLiteral("fraText"));
    cmbTextCriteria = new QComboBox(fraText);
    cmbTextCriteria->setObjectName(QStringLiteral("cmbTextCriteria"));
    cmbTextCriteria->addItems(TextCriteria);
    txtText = new QLineEdit(fraText);
    txtText->setObjectName(QStringLiteral("txtText"));
    auto* tl = new QHBoxLayout(fraText);
    tl->addWidget(new QLabel(QStringLiteral("If this Result"), fraText));
    tl->addWidget(cmbTextCriteria);
    tl->addWidget(txtText);

    dtStart = new TypedDateBox(this);
    dtStart->setObjectName(QStringLiteral("dtStart"));
    dtEnd = new TypedDateBox(this);
    dtEnd->setObjectName(QStringLiteral("dtEnd"));
    for (QDateEdit* d : {dtStart, dtEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    }
    txtComment = new QPlainTextEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    lblMaximum = namedLabel(this, "lblMaximum");
    auto* type = new QGroupBox(QStringLiteral("Comment Type"), this);
    optResultComment = new QRadioButton(QStringLiteral("Result Comment"), type);
    optResultComment->setObjectName(QStringLiteral("optResultComment"));
    optGenericComment = new QRadioButton(QStringLiteral("Generic Comment"), type);
    optGenericComment->setObjectName(QStringLiteral("optGenericComment"));
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(optResultComment);
    typeLayout->addWidget(optGenericComment);

    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdDelete = namedButton(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdExcel = namedButton(this, "cmdExcel", QStringLiteral("Export to Excel"));
    cmdExcelAll = namedButton(this, "cmdExcelAll", QStringLiteral("Export All to Excel"));
    cmdMoveUp = namedButton(this, "cmdMoveUp", QStringLiteral("Move Up"));
    cmdMoveDown = namedButton(this, "cmdMoveDown", QStringLiteral("Move Down"));

    auto* entry = new QFormLayout;
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtStart);
    dates->addWidget(new QLabel(QStringLiteral("and"), this));
    dates->addWidget(dtEnd);
    entry->addRow(fraNumeric);
    entry->addRow(fraText);
    entry->addRow(QStringLiteral("This rule is active between"), dates);
    entry->addRow(QStringLiteral("Print this comment"), txtComment);
    entry->addRow(QString(), lblMaximum);
    entry->addRow(type);
    auto* moves = new QVBoxLayout;
    moves->addWidget(cmdMoveUp);
    moves->addWidget(cmdMoveDown);
    moves->addStretch(1);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(g, 1);
    gridRow->addLayout(moves);
    auto* right = new QVBoxLayout;
    right->addWidget(lblDiscipline);
    right->addLayout(gridRow, 1);
    right->addLayout(entry);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSave, cmdDelete, cmdExcel, cmdExcelAll})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addWidget(lstParameter);
    main->addLayout(right, 1);
    setCancelButton(cmdCancel);
    resize(1000, 640);

    // The focus events of these five boxes decide which group a save reads; see eventFilter().
    for (QWidget* w : {static_cast<QWidget*>(cmbCriteria), static_cast<QWidget*>(txtValue0),
                       static_cast<QWidget*>(txtValue1), static_cast<QWidget*>(cmbTextCriteria),
                       static_cast<QWidget*>(txtText)})
        w->installEventFilter(this);
    m_entry = new EditRecord(this, QStringLiteral("The rule typed"));
    m_entry->bind(txtValue0, QStringLiteral("Value0"), BoxRule::text(), QStringLiteral("Value"));
    m_entry->bind(txtValue1, QStringLiteral("Value1"), BoxRule::text(), QStringLiteral("Second value"));
    // Both this box and txtValue0 go under Value0, because a rule takes its first value from one
    // group or the other, never from both.
    m_entry->bind(txtText, QStringLiteral("Value0"), BoxRule::text(), QStringLiteral("Text"));
    m_entry->bind(txtComment, QStringLiteral("Comment"), BoxRule::lines(), QStringLiteral("Comment"));
    m_entry->setSource(QStringLiteral("AutoComments"), {});
    m_entry->loadAbsent();
    // The laboratory's question: Yes gives the rule typed up, No stays with
    // it; only "&Save" stores a rule.
    leaveGuard().watch(m_entry);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    connect(lstParameter, &QListWidget::itemClicked, this, &frmAutoGenerateComments::lstParameter_Click);
    // This signal also fires when code changes the index, so resetEntry() can reach
    // criteriaChosen() and the box visibility follows.
    connect(cmbCriteria, &QComboBox::currentIndexChanged, this, &frmAutoGenerateComments::criteriaChosen);
    connect(cmbTextCriteria, &QComboBox::currentIndexChanged, this, &frmAutoGenerateComments::clearMarks);
    // textEdited is sent for typing only, so emptying the boxes from code does not clear the marks
    // through here.
    for (QLineEdit* e : {txtValue0, txtValue1, txtText})
        connect(e, &QLineEdit::textEdited, this, &frmAutoGenerateComments::clearMarks);
    // Unlike textEdited, textChanged also fires for changes made by code, which is why
    // commentEdited() needs the m_cutting flag.
    connect(txtComment, &QPlainTextEdit::textChanged, this, &frmAutoGenerateComments::commentEdited);
    // One connection covers both buttons: choosing either type toggles this one on or off.
    connect(optResultComment, &QRadioButton::toggled, this, &frmAutoGenerateComments::commentTypeChosen);
    connect(g, &FlexGrid::clicked, this, &frmAutoGenerateComments::g_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAutoGenerateComments::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAutoGenerateComments::cmdDelete_Click);
    connect(cmdExcel, &QPushButton::clicked, this, &frmAutoGenerateComments::cmdExcel_Click);
    connect(cmdExcelAll, &QPushButton::clicked, this, &frmAutoGenerateComments::cmdExcelAll_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    new HeldRepeat(cmdMoveUp, [this] { move(-1); });
    new HeldRepeat(cmdMoveDown, [this] { move(1); });
    // A button held down may move a rule several places; the order is written once, on release.
    connect(cmdMoveUp, &QPushButton::released, this, &frmAutoGenerateComments::saveOrder);
    connect(cmdMoveDown, &QPushButton::released, this, &frmAutoGenerateComments::saveOrder);

    // Loading: the table for older databases, today and six months on, a
    // generic comment, numeric mode.
    CheckAutoCommentsInDb();
    const QDate today = Clock::now().date();
    dtStart->setDate(today);
    // addMonths() falls back to the last day of a shorter month: from 31 August the end date is 28
    // or 29 February.
    dtEnd->setDate(today.addMonths(6));
    optGenericComment->setChecked(true);
    // Checking the generic button does not toggle optResultComment, which was already off, so the
    // limit label has to be filled by a direct call.
    commentTypeChosen();
    setMode(true);
    // The criteria were added before the signal was connected, so the value boxes are shown or
    // hidden for the first criterion here.
    criteriaChosen();
    cmdSave->setEnabled(false);
    cmdDelete->setEnabled(false);
}

void frmAutoGenerateComments::Form_Activate()
{
    lblDiscipline->setText(Discipline);
    // The heading follows Discipline at each activation, but the tests are listed once, so
    // returning to the screen does not lose the test chosen.
    if (m_loaded)
        return;
    m_loaded = true;
    trap(frmautogeneratecomments::kModule, QStringLiteral("Form_Activate"), [&] {
        lstParameter->clear();
        lstParameter->addItems(AutoCommentTests(Discipline));
    });
    clearMarks();
}

// Gives an empty string when no test is current. Loading, saving and ordering all take their test
// from here, so the list's current row must be the test meant when they run.
QString frmAutoGenerateComments::parameter() const
{
    const QListWidgetItem* item = lstParameter->currentItem();
    return item ? item->text() : QString();
}

bool frmAutoGenerateComments::eventFilter(QObject* o, QEvent* e)
{
    // Entering a box switches the mode, and the event is then passed on, so the box still receives
    // its focus as usual.
    if (e->type() == QEvent::FocusIn) {
        if (o == cmbCriteria || o == txtValue0 || o == txtValue1)
            setMode(true);
        else if (o == cmbTextCriteria || o == txtText)
            setMode(false);
    }
    return Screen::eventFilter(o, e);
}

// The red title tells the user which group will be stored; save() goes by m_numeric and ignores
// the other group.
void frmAutoGenerateComments::setMode(bool numeric)
{
    m_numeric = numeric;
    fraNumeric->setStyleSheet(numeric ? QStringLiteral("QGroupBox { color: red; }") : QString());
    fraText->setStyleSheet(numeric ? QString() : QStringLiteral("QGroupBox { color: red; }"));
}

// "Present" takes no value, the two range criteria take a second one, and the others take the
// first alone. A box that is hidden keeps its text.
void frmAutoGenerateComments::criteriaChosen()
{
    const QString c = cmbCriteria->currentText();
    txtValue0->setVisible(c != QLatin1String("Present"));
    txtValue1->setVisible(c == QLatin1String("Between") || c == QLatin1String("Not between"));
    clearMarks();
}

void frmAutoGenerateComments::commentTypeChosen()
{
    trap(frmautogeneratecomments::kModule, QStringLiteral("optCommentType_Click"), [&] {
        const bool result = optResultComment->isChecked();
        lblMaximum->setText(result ? QStringLiteral("(Maximum 95 characters)") : QStringLiteral("(Maximum 500 characters)"));
        const int limit = result ? kResultLength : kGenericLength;
        // A comment already typed is cut to the new limit: 120 characters typed as a generic
        // comment become the first 95 when the type changes to result.
        if (txtComment->toPlainText().size() > limit)
            txtComment->setPlainText(txtComment->toPlainText().left(limit));
    });
}

void frmAutoGenerateComments::commentEdited()
{
    if (m_cutting)
        return;
    const int limit = optResultComment->isChecked() ? kResultLength : kGenericLength;
    if (txtComment->toPlainText().size() > limit) {
        // setPlainText() sends textChanged again and would re-enter this method; the flag makes
        // that inner call return at once.
        m_cutting = true;
        txtComment->setPlainText(txtComment->toPlainText().left(limit));
        // Replacing the text puts the cursor at the start, and further typing would go in there
        // without this.
        txtComment->moveCursor(QTextCursor::End);
        m_cutting = false;
    }
    clearMarks();
    // Takes away the red left by a save that was refused for a blank comment.
    txtComment->setStyleSheet(QString());
    // A comment of spaces alone counts as blank, the same test that save() makes.
    cmdSave->setEnabled(!txtComment->toPlainText().trimmed().isEmpty());
}

// Row 0 is the heading and is left out. With no rule marked there is nothing to delete, so the
// button goes off in the same step.
void frmAutoGenerateComments::clearMarks()
{
    for (int r = 1; r < g->rows(); ++r)
        g->setRowBackColor(r, QColor(), 1, 5);
    m_marked = -1;
    cmdDelete->setEnabled(false);
}

// Empties the rule's criterion, values and comment but leaves the dates and the comment type, so
// several rules for the same period can be entered in turn.
void frmAutoGenerateComments::resetEntry()
{
    cmbCriteria->setCurrentIndex(0);
    txtValue0->clear();
    txtValue1->clear();
    txtText->clear();
    // The flag keeps commentEdited() from running for the clearing, so the state of Save is left
    // to the caller.
    m_cutting = true;
    txtComment->clear();
    m_cutting = false;
    // Comes last so that the state taken is that of the empty boxes, not of the rule just stored
    // or given up.
    m_entry->takeState();
}

void frmAutoGenerateComments::lstParameter_Click()
{
    // A rule typed for the test shown is saved to that test or given up
    // before another test's rules replace it.
    const int chosen = lstParameter->currentRow();
    // The click has already moved the current row, yet a save made through the guard reads
    // parameter(). Going from row 2 to row 5, the list is put back to 2, the guard asks, and only
    // then is 5 made current.
    if (chosen != m_shownRow) {
        {
            const QSignalBlocker quiet(lstParameter);
            lstParameter->setCurrentRow(m_shownRow);
        }
        // The list is already back on the old test, so its rules, the typed entry and the
        // highlight still agree.
        if (!leaveGuard().mayLeave())
            return;
        const QSignalBlocker quiet(lstParameter);
        lstParameter->setCurrentRow(chosen);
    }
    m_shownRow = chosen;
    FillG();
    resetEntry();
}

void frmAutoGenerateComments::FillG()
{
    trap(frmautogeneratecomments::kModule, QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        m_rules = LoadAutoCommentRules(Discipline, parameter());
        for (const AutoCommentRule& a : m_rules) {
            g->addItem(QStringList{a.criteria, a.value0, a.value1, a.comment, dateText(a.dateStart), dateText(a.dateEnd)});
            // Green in the comment column marks a result comment (type 1); generic comments keep
            // the plain colour.
            if (a.commentType == 1)
                g->setCellBackColor(g->rows() - 1, 3, colourFromStored(vbGreen));
        }
        FixG(g);
    });
    // Stands outside the trapped block, so the mark is dropped even when loading fails: a row
    // number from the old list must not reach a delete.
    m_marked = -1;
    cmdDelete->setEnabled(false);
}

void frmAutoGenerateComments::g_Click()
{
    const int row = g->mouseRow();
    // Clicks on the heading or below the last rule are ignored, and the earlier mark stays.
    if (row < 1 || row > m_rules.size() || g->textMatrix(row, 0).isEmpty())
        return;
    // Must come before the new mark is set, since it resets m_marked and switches Delete off.
    clearMarks();
    m_marked = row;
    // The move buttons work from the grid's current row, not from m_marked, so both are set to the
    // row clicked.
    g->setRow(row);
    g->setRowBackColor(row, colourFromStored(vbYellow), 1, 5);
    cmdDelete->setEnabled(true);
}

void frmAutoGenerateComments::cmdSave_Click() { save(); }

bool frmAutoGenerateComments::save()
{
    // Refused before anything is written; the red box shows what is lacking, and false tells the
    // caller that nothing was stored.
    if (txtComment->toPlainText().trimmed().isEmpty()) {
        txtComment->setStyleSheet(QStringLiteral("background: red;"));
        return false;
    }
    // The rule goes in with the list's order as shown, in one transaction:
    // a rule moved at another workstation since refuses both, in one sentence.
    const bool added = changeOrTell(frmautogeneratecomments::kModule, QStringLiteral("cmdSave_Click"), cmdSave->text(),
                                    QStringLiteral("comments for ") + parameter(), QString(), [&] {
        AutoCommentRule a;
        a.discipline = Discipline;
        a.parameter = parameter();
        if (m_numeric) {
            a.criteria = cmbCriteria->currentText();
            // Text that is not a number is left out, so the rule is stored with an empty value.
            // The first value is also dropped for a criterion that takes none.
            if (IsNumeric(txtValue0->text()) && needsFirstValue(a.criteria))
                a.value0 = Format(CDbl(txtValue0->text()));
            if (IsNumeric(txtValue1->text()))
                a.value1 = Format(CDbl(txtValue1->text()));
        } else {
            // A text rule stores the text as typed, without a number check, and leaves value1
            // empty.
            a.criteria = cmbTextCriteria->currentText();
            a.value0 = txtText->text();
        }
        a.comment = txtComment->toPlainText();
        // Both dates are stored at midnight, so an end date of 30 June is held as 30 June 00:00,
        // the start of that day.
        a.dateStart = QDateTime(dtStart->date(), QTime(0, 0));
        a.dateEnd = QDateTime(dtEnd->date(), QTime(0, 0));
        a.commentType = optResultComment->isChecked() ? 1 : 0;
        // m_rules is passed as well because it holds the order on show and the places as they were
        // read.
        AddAutoCommentRuleInOrder(a, m_rules);
    }, [this] { takeStoredOrder(); });
    // On failure the typed rule stays in the boxes for another try; they are emptied only after
    // the rule is in.
    if (!added)
        return false;
    cmdSave->setEnabled(false);
    // Reading the rules again brings the new one in with its stored place, which the list in
    // memory does not have.
    FillG();
    resetEntry();
    cmdSave->setEnabled(false);
    return true;
}

void frmAutoGenerateComments::cmdDelete_Click()
{
    // m_marked counts grid rows from 1, hence the step back by one when the rule is looked up. The
    // range check also covers -1, meaning none marked.
    if (m_marked < 1 || m_marked > m_rules.size())
        return;
    // A delete that fails is told; the list on show is then the list as stored.
    if (!writeOrTell(frmautogeneratecomments::kModule, QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                     [&] { DeleteAutoCommentRule(m_rules[m_marked - 1]); }))
        return;
    FillG();
    cmdSave->setEnabled(false);
}

// Moves the current rule one place within the list and the grid; nothing is written until
// saveOrder(). With step -1 on row 3, the rule goes from index 2 to index 1 and its row is put
// back in at row 2.
void frmAutoGenerateComments::move(int step)
{
    const int row = g->row();
    const int target = row + step;
    // A rule at either end stays where it is: there is no wrapping round, and the heading row
    // cannot be a target.
    if (row < 1 || row > m_rules.size() || target < 1 || target > m_rules.size())
        return;
    // The list and the grid must take the same step, or a later delete would hit another rule than
    // the one marked.
    m_rules.move(row - 1, target - 1);
    // The cells are copied first because the row is gone after removeItem().
    const QStringList cells{g->textMatrix(row, 0), g->textMatrix(row, 1), g->textMatrix(row, 2),
                            g->textMatrix(row, 3), g->textMatrix(row, 4), g->textMatrix(row, 5)};
    const QColor commentColour = g->cellBackColor(row, 3);
    g->removeItem(row);
    g->addItem(cells, target);
    // Clears the old marking and m_marked, so the colouring and the new mark have to follow it.
    clearMarks();
    g->setRowBackColor(target, colourFromStored(vbYellow), 1, 5);
    if (m_rules[target - 1].commentType == 1)
        g->setCellBackColor(target, 3, commentColour);
    // Keeps the moved rule current, so the next step of a held button carries the same rule on.
    g->setRow(target);
    m_marked = target;
    cmdDelete->setEnabled(true);
}

void frmAutoGenerateComments::saveOrder()
{
    // The order shown, each rule over its place as read: moved at another
    // workstation since, told, the order moved kept on show and the stored
    // places taken as read (a second move stores it knowingly).
    if (!changeOrTell(frmautogeneratecomments::kModule, QStringLiteral("SaveListOrder"), QStringLiteral("Move"),
                      QStringLiteral("comments for ") + parameter(), QString(),
                      [&] { SaveListOrder(Discipline, parameter(), m_rules); }, [this] { takeStoredOrder(); }))
        return;
    // The write succeeded, so the places in memory are brought in line with it. A rule without a
    // criterion is skipped but still uses up its number: with the second of three blank, the
    // others get 1 and 3.
    for (int i = 0; i < m_rules.size(); ++i)
        if (!m_rules[i].criteria.isEmpty())
            m_rules[i].listOrder = i + 1;
}

// Copies the stored places into the rules on show without changing the order shown, so the next
// attempt starts from the places as they are now.
void frmAutoGenerateComments::takeStoredOrder()
{
    const QList<AutoCommentRule> stored = LoadAutoCommentRules(Discipline, parameter());
    // Rules are matched by their content, with the dates left out of the comparison. A rule that
    // finds no match keeps the place it had.
    for (AutoCommentRule& shown : m_rules)
        for (const AutoCommentRule& r : stored)
            if (r.criteria == shown.criteria && r.value0 == shown.value0 && r.value1 == shown.value1
                && r.comment == shown.comment && r.commentType == shown.commentType) {
                shown.listOrder = r.listOrder;
                break;
            }
}

void frmAutoGenerateComments::cmdExcel_Click()
{
    // The rules are tested rather than the grid, whose heading is there even when the test has no
    // rules.
    if (m_rules.isEmpty()) {
        iMsg(kNothing);
        return;
    }
    ExportGridToExcel(g, this, QStringLiteral("List of Auto Generated Comment  for ") + parameter() + QLatin1Char('\n'));
}

void frmAutoGenerateComments::cmdExcelAll_Click()
{
    trap(frmautogeneratecomments::kModule, QStringLiteral("cmdExcelAll_Click"), [&] {
        ClearFGrid(gAll);
        for (int i = 0; i < lstParameter->count(); ++i) {
            // FillG() finds its test through the current row, so the list is walked by moving that
            // row. This does not send itemClicked, so lstParameter_Click() does not run and the
            // typed rule is neither asked about nor cleared.
            lstParameter->setCurrentRow(i);
            FillG();
            // Rules with an empty comment are left out of the export, and each row starts with the
            // test's name, since all tests share one sheet.
            for (const AutoCommentRule& a : m_rules)
                if (!a.comment.isEmpty())
                    gAll->addItem(QStringList{parameter(), a.commentType == 1 ? QStringLiteral("Result") : QStringLiteral("Generic"),
                                              a.criteria, a.value0, a.value1, a.comment, dateText(a.dateStart),
                                              dateText(a.dateEnd)});
        }
        // The test shown, and a rule typed for it, stay as they were.
        {
            const QSignalBlocker quiet(lstParameter);
            lstParameter->setCurrentRow(m_shownRow);
        }
        // The walk left the grid and m_rules on the last test; they are loaded again for the test
        // shown, so that a delete or move acts on the right rules.
        FillG();
        FixG(gAll);
        gAll->hide();
        // Each added row has the test's name in its first column, so an empty cell here means that
        // no test gave a row.
        if (gAll->textMatrix(1, 0).isEmpty()) {
            iMsg(kNothing);
            return;
        }
        ExportGridToExcel(gAll, this, QStringLiteral("List of Auto Generated Comment  for All Tests\n"));
    });
}

} // namespace qv

#include "moc_frmAutoGenerateComments.cpp"
