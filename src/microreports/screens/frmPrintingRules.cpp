/*
 * Edits a list of print formatting rules in memory and writes the additions to the database only
 * on Save. m_rules holds both the rules read and the rules added, and showRules redraws the grid
 * from it, so a change goes to m_rules first and to the grid second. Choosing a type refills the
 * name box and reads that type's rules, Add Rule checks and appends one, and Save hands the list
 * to SavePrintingRules.
 */
#include "microreports/screens/frmPrintingRules.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmPrintingRulesFile {

const QString Module = QStringLiteral("frmPrintingRules");

QString word(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace frmPrintingRulesFile

using namespace frmPrintingRulesFile;

frmPrintingRules::frmPrintingRules(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane --- Print Formatting"));

    cmbType = named(new QComboBox(this), QStringLiteral("cmbType"));
    cmbType->addItems(PrintingRuleTypes());
    cmbTestName = named(new QComboBox(this), QStringLiteral("cmbTestName"));
    cmbTestName->setEditable(true);
    // A name typed by hand stays in the edit box and does not join the drop-down list on Enter.
    // cmdAddRule_Click reads currentText, so typed and chosen names are taken alike.
    cmbTestName->setInsertPolicy(QComboBox::NoInsert);
    cmbTestName->setMinimumWidth(260);
    txtCriteria = named(new QLineEdit(this), QStringLiteral("txtCriteria"));
    txtCriteria->setMinimumWidth(160);
    chkBold = named(new QCheckBox(QStringLiteral("Bold"), this), QStringLiteral("chkBold"));
    chkItalic = named(new QCheckBox(QStringLiteral("Italic"), this), QStringLiteral("chkItalic"));
    chkUnderline = named(new QCheckBox(QStringLiteral("Underline"), this), QStringLiteral("chkUnderline"));
    cmdAddRule = named(new QPushButton(QStringLiteral("Add Rule"), this), QStringLiteral("cmdAddRule"));
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    cmdExit = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdExit"));

    g = named(new FlexGrid(this), QStringLiteral("g"));
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<") + QStringLiteral("Name").leftJustified(85) + QStringLiteral("|<") +
                       QStringLiteral("Criteria").leftJustified(68) + QStringLiteral("|<") +
                       QStringLiteral("Bold").leftJustified(12) + QStringLiteral("|<") +
                       QStringLiteral("Italic").leftJustified(13) + QStringLiteral("|<") +
                       QStringLiteral("Underline").leftJustified(9) + QStringLiteral("|<Type"));
    g->setRows(1);
    // Column 5 holds the rule's type at zero width: showRules fills it for every row, but the user
    // does not see it.
    g->setColWidth(5, 0);
    g->setMinimumSize(760, 380);

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Please select what do you want to format!"), this));
    typeRow->addWidget(cmbType);
    typeRow->addStretch();
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(new QLabel(QStringLiteral("If"), this));
    ruleRow->addWidget(cmbTestName, 2);
    ruleRow->addWidget(new QLabel(QStringLiteral("contains"), this));
    ruleRow->addWidget(txtCriteria, 1);
    ruleRow->addWidget(new QLabel(QStringLiteral("then make it "), this));
    ruleRow->addWidget(chkBold);
    ruleRow->addWidget(chkItalic);
    ruleRow->addWidget(chkUnderline);
    ruleRow->addWidget(cmdAddRule);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(typeRow);
    main->addLayout(ruleRow);
    main->addWidget(g, 1);
    main->addLayout(buttons);
    setCancelButton(cmdExit);

    // Every road off the screen (Exit, Escape, the close box) asks only while
    // rules were added and not saved or the rule boxes hold typing; Yes gives
    // them up, No stays. Save is the screen's own button.
    m_ruleBoxes = new EditRecord(this, QStringLiteral("the rule being added"));
    m_ruleBoxes->watch(cmbTestName, BoxRule::text(), QStringLiteral("Name"));
    m_ruleBoxes->watch(txtCriteria, BoxRule::asTyped(), QStringLiteral("Criteria"));
    m_ruleBoxes->watch(chkBold, BoxRule::flag(), QStringLiteral("Bold"));
    m_ruleBoxes->watch(chkItalic, BoxRule::flag(), QStringLiteral("Italic"));
    m_ruleBoxes->watch(chkUnderline, BoxRule::flag(), QStringLiteral("Underline"));
    leaveGuard().watch(m_ruleBoxes);
    // The additions live in m_rules and not in a box, so the guard gets two functions: one tells
    // whether any are unsaved, the other drops them and redraws the grid, which would otherwise go
    // on showing rules given up.
    leaveGuard().watch(QStringLiteral("the rules added"), [this] { return m_rules.changed(); },
                       [this] {
                           m_rules.revert();
                           showRules();
                       });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    // The first type is selected before the two fills, since both read the current text of
    // cmbType.
    trap(Module, QStringLiteral("Form_Load"), [&] {
        cmbType->setCurrentIndex(0);
        PopulateTestNames();
        SetComboDropWidth(cmbTestName);
        FillGrid();
    });
    // Comes after PopulateTestNames has emptied the name box, so that filling the boxes during
    // construction does not count as typing.
    m_ruleBoxes->loadAbsent();

    // activated comes only from the user's choice and not from setCurrentIndex, so code that sets
    // the type has to call PopulateTestNames and FillGrid itself.
    connect(cmbType, &QComboBox::activated, this, &frmPrintingRules::cmbType_Click);
    connect(cmdAddRule, &QPushButton::clicked, this, &frmPrintingRules::cmdAddRule_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmPrintingRules::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

void frmPrintingRules::PopulateTestNames()
{
    trap(Module, QStringLiteral("PopulateTestNames"), [&] {
        cmbTestName->clear();
        cmbTestName->addItems(PrintingRuleNames(cmbType->currentText()));
        // An empty combo box makes the first item added its current one. Index -1 and an empty
        // edit text undo that, so no rule is added for a name nobody chose.
        cmbTestName->setCurrentIndex(-1);
        cmbTestName->setEditText(QString());
    });
}

void frmPrintingRules::FillGrid()
{
    trap(Module, QStringLiteral("FillGrid"), [&] {
        // The stored rules of the chosen type join those already shown.
        m_rules.read(cmbType->currentText());
        showRules();
    });
}

void frmPrintingRules::showRules()
{
    // One row is kept for the heading, then each rule adds its own: three rules give four grid
    // rows.
    g->setRows(1);
    for (const PrintingRule& r : m_rules.shown())
        g->addItem(QStringList{r.TestName, r.Criteria, word(r.Bold), word(r.Italic), word(r.Underline), r.Type});
}

void frmPrintingRules::cmbType_Click()
{
    PopulateTestNames();
    FillGrid();
}

void frmPrintingRules::cmdAddRule_Click()
{
    trap(Module, QStringLiteral("cmdAddRule_Click"), [&] {
        PrintingRule r;
        r.TestName = cmbTestName->currentText();
        r.Criteria = txtCriteria->text();
        r.Type = cmbType->currentText();
        r.Bold = chkBold->isChecked();
        r.Italic = chkItalic->isChecked();
        r.Underline = chkUnderline->isChecked();
        // The new rule is judged against the rules already listed, before it joins them, so a
        // refusal leaves m_rules, the grid and the typing as they were.
        const QString refusal = PrintingRuleRefusal(r, m_rules.shown());
        if (!refusal.isEmpty()) {
            iMsg(refusal, vbOKOnly, QStringLiteral("Quorvane"));
            // The focus goes to the first box left empty, the name before the criteria. A refusal
            // with both filled moves no focus.
            if (r.TestName.isEmpty())
                cmbTestName->setFocus();
            else if (r.Criteria.isEmpty())
                txtCriteria->setFocus();
            return;
        }
        m_rules.add(r);
        showRules();
        // What was typed is in the grid now: the rule boxes hold nothing of their own.
        m_ruleBoxes->takeState();
    });
}

void frmPrintingRules::cmdSave_Click()
{
    // Only the rules added are written, each over the stored rule of its name
    // as read, all or nothing. A rule changed or deleted at another
    // workstation meanwhile, or a name stored there first, refuses the save
    // in one sentence; the grid then shows the rules as stored now with the
    // rules added on top, so that a second Save writes them knowingly.
    trap(Module, QStringLiteral("cmdSave_Click"), [&] {
        // Taken before the write, so that saved() below is given the edits that were pending when
        // the save began.
        const QList<db::RowEdit> edits = m_rules.edits();
        try {
            SavePrintingRules(m_rules);
        } catch (const db::ChangedElsewhere& e) {
            iMsg(ChangedElsewhereText(QStringLiteral("list of print formatting rules"), QString(), e.columns()), vbExclamation);
            // retake comes before showRules because the grid is drawn from m_rules. The return
            // then keeps saved() from being called for a write that was refused.
            m_rules.retake();
            showRules();
            return;
        }
        m_rules.saved(edits);
    });
}

} // namespace qv

#include "moc_frmPrintingRules.cpp"
