/*
 * Lets the user edit the list of microbiology sites in a grid, with the edits held in m_model
 * until they are saved. Handlers change the model first and then call showGrid, which redraws the
 * grid and decides from the model whether Save is visible, so the grid is a view and not the
 * source of the data. FillG loads the model on the first activation and again after a save; a
 * refused save merges a fresh read into it instead. Grid row 0 is the heading, so grid row r
 * stands for model index r - 1.
 */
#include "microbatch/screens/frmMicroSites.h"
#include "microbatch/screens/BatchScreenKit.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "db/GuardedWrite.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/MicroSites.h"
#include <QGroupBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmMicroSitesFile {
const QString Module = QStringLiteral("frmMicroSites");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}
} // namespace frmMicroSitesFile

frmMicroSites::frmMicroSites(QWidget* parent) : Screen(parent)
{
    using frmMicroSitesFile::button;
    setWindowTitle(QStringLiteral("Quorvane - Microbiology - Sites"));

    g = named(new FlexGrid(this), QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(3);
    // The headings also fix the column order the other methods count on: 0 for the code, 1 for the
    // text, 2 for the number of antibiotics. showGrid fills the cells in that order and g_Click
    // gives column 2 a meaning of its own, so a change here has to be made in both.
    g->setFormatString(QStringLiteral("<Code      |^Text                                        |^AB's  "));
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    g->setMinimumSize(480, 320);

    auto* fraAdd = named(new QGroupBox(QStringLiteral("Add New Site"), this), QStringLiteral("fraAdd"));
    txtCode = named(new QLineEdit(fraAdd), QStringLiteral("txtCode"));
    txtText = named(new QLineEdit(fraAdd), QStringLiteral("txtText"));
    // Typing in the add boxes is work the screen asks about; the number is a
    // choice the next add takes.
    m_addBoxes = new EditRecord(this, QStringLiteral("the site being added"));
    m_addBoxes->watch(txtCode, BoxRule::text(5), QStringLiteral("Code"));
    m_addBoxes->watch(txtText, BoxRule::text(50), QStringLiteral("Text"));
    m_addBoxes->loadAbsent();
    cmdAdd = button(fraAdd, "cmdAdd", QStringLiteral("Add"));
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(QStringLiteral("Number of Antibiotics to Report"), fraAdd));
    // Button i stands for i + 1 antibiotics: optABs[0] is captioned 1 and optABs[3] is captioned
    // 4. Qt emits clicked for the user's click but not for setChecked, so a button chosen from
    // code does not bring up the question about the default.
    for (int i = 0; i < 4; ++i) {
        optABs[i] = named(new QRadioButton(QString::number(i + 1), fraAdd), QStringLiteral("optABs_%1").arg(i));
        numbers->addWidget(optABs[i]);
        connect(optABs[i], &QRadioButton::clicked, this, [this, i] { optABs_MouseUp(i); });
    }
    optABs[2]->setChecked(true);
    numbers->addStretch();
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Code"), fraAdd));
    codeRow->addWidget(txtCode);
    codeRow->addWidget(new QLabel(QStringLiteral("Text"), fraAdd));
    codeRow->addWidget(txtText, 1);
    codeRow->addWidget(cmdAdd);
    auto* addLayout = new QVBoxLayout(fraAdd);
    addLayout->addLayout(codeRow);
    addLayout->addLayout(numbers);

    cmdMoveUp = button(this, "cmdMoveUp", QStringLiteral("Move Up"));
    cmdMoveDown = button(this, "cmdMoveDown", QStringLiteral("Move Down"));
    cmdDelete = button(this, "cmdDelete", QStringLiteral("Delete"));
    cmdSave = button(this, "cmdSave", QStringLiteral("Save"));
    cmdSave->setStyleSheet(QStringLiteral("background-color: yellow"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Exit"));

    auto* side = new QVBoxLayout;
    side->addWidget(cmdMoveUp);
    side->addWidget(cmdMoveDown);
    side->addWidget(cmdDelete);
    side->addStretch();
    side->addWidget(cmdSave);
    side->addWidget(cmdPrint);
    side->addWidget(cmdCancel);
    auto* top = new QHBoxLayout;
    top->addWidget(g, 1);
    top->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(fraAdd);
    setCancelButton(cmdCancel);

    // No row is marked yet, and the move and delete handlers work on the marked row. g_Click
    // enables the buttons once a site is chosen.
    setChosenEnabled(false);
    cmdSave->setVisible(false);

    // Every road off the screen (Exit, Escape, the close box) asks only while
    // the grid differs from what was read or the add boxes hold typing; Yes
    // gives the changes up, No stays.
    leaveGuard().watch(m_addBoxes);
    // The revert step changes the model only, so the grid has to be redrawn after it; showGrid
    // then also brings the Save button into line.
    leaveGuard().watch(QStringLiteral("the site list"), [this] { return m_model.changed(); },
                       [this] {
                           m_model.revert();
                           showGrid();
                       });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    new HeldRepeat(cmdMoveUp, [this] { FireUp(); });
    new HeldRepeat(cmdMoveDown, [this] { FireDown(); });
    connect(g, &FlexGrid::clicked, this, &frmMicroSites::g_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmMicroSites::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMicroSites::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmMicroSites::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmMicroSites::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmMicroSites::Form_Activate()
{
    // Only the first activation reads the list. Reading again each time the window came back to
    // the front would replace edits that still wait for Save.
    if (m_filled)
        return;
    m_filled = true;
    FillG();
}

void frmMicroSites::FillG()
{
    trap(frmMicroSitesFile::Module, QStringLiteral("FillG"), [&] {
        // Loading gives the model a new starting point, which is why this is called at the start
        // and after a successful save, and not while edits are pending.
        m_model.load(LoadMicroSites());
        showGrid();
    });
}

void frmMicroSites::showGrid()
{
    QList<QStringList> rows;
    int marked = -1;
    for (const CodeListItem& item : m_model.rows()) {
        // The size is taken before the row is appended, so it equals the row's own index: for the
        // third item it is 2. With no marked item the value stays -1.
        if (item.Marked)
            marked = int(rows.size());
        rows << QStringList{item.Code, item.Text, item.Number};
    }
    ShowListRows(g, rows, marked);
    cmdSave->setVisible(m_model.changed());
}

void frmMicroSites::setChosenEnabled(bool on)
{
    cmdMoveUp->setEnabled(on);
    cmdMoveDown->setEnabled(on);
    cmdDelete->setEnabled(on);
}

// Adds the site to the model only; storage is not touched until Save. A rename question answered
// with No leaves the model and both boxes as they were.
void frmMicroSites::cmdAdd_Click()
{
    trap(frmMicroSitesFile::Module, QStringLiteral("cmdAdd_Click"), [&] {
        QString code = txtCode->text();
        QString text = txtText->text();
        // A site's text is what its samples, panels and tab set-up are kept
        // under: a code added again with another text renames the site for
        // new work only, so the user is asked.
        for (int i = 0; i < m_model.count(); ++i) {
            const CodeListItem& site = m_model.at(i);
            // The question comes last in the condition, so it appears only when the code matches
            // and the text differs, both ignoring case. With EAR listed as "Ear swab", typing
            // "ear" and "Ear canal" asks, while "ear" and "EAR SWAB" does not. An empty text is
            // left for add to deal with.
            if (!site.Code.trimmed().isEmpty() &&
                site.Code.trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0 &&
                site.Text.trimmed().compare(text.trimmed(), Qt::CaseInsensitive) != 0 && !text.trimmed().isEmpty() &&
                iMsg(ReplaceTextQuestion(QStringLiteral("SI"), site.Code.trimmed(), site.Text.trimmed(), text.trimmed(),
                                         QStringLiteral("Rename it to")),
                     vbYesNo + vbQuestion) != vbYes)
                return;
        }
        const bool added = m_model.add(code, text);
        // The boxes are filled from the two variables that were passed to add, so they show the
        // values as they stand after the call. When add refuses, the typing stays there to be
        // corrected.
        txtCode->setText(code);
        txtText->setText(text);
        if (!added)
            return;
        QString number;
        for (int i = 0; i < 4; ++i)
            if (optABs[i]->isChecked())
                number = QString::number(i + 1);
        // The number is set in a second step on the last row, so this relies on add having put the
        // new site at the end of the model.
        m_model.setNumber(m_model.count() - 1, number);
        clearAddBoxes();
        const int byDefault = DEFAULTABS;
        // The range check keeps the index inside the four buttons: a default of 4 selects
        // optABs[3], while 0 or 5 leaves the present choice alone.
        if (byDefault >= 1 && byDefault <= 4)
            optABs[byDefault - 1]->setChecked(true);
        showGrid();
    });
}

void frmMicroSites::clearAddBoxes()
{
    txtCode->clear();
    txtText->clear();
    // The record is started afresh once the boxes are empty; otherwise the leave guard could still
    // count the finished add as unsaved typing.
    m_addBoxes->loadAbsent();
}

// Choosing a number has two effects: the button stays selected for the next add whatever is
// answered, and a Yes also stores the number as the default straight away, apart from the list's
// Save. Choosing the number that is already the default asks nothing.
void frmMicroSites::optABs_MouseUp(int index)
{
    trap(frmMicroSitesFile::Module, QStringLiteral("optABs_MouseUp"), [&] {
        const int n = index + 1;
        if (n == DEFAULTABS)
            return;
        if (iMsg(QStringLiteral("Do you want to reset the Default to %1 ?").arg(n), vbYesNo + vbQuestion) != vbYes)
            return;
        writeOrTell(frmMicroSitesFile::Module, QStringLiteral("optABs_MouseUp"),
                    QStringLiteral("Reset the Default to %1").arg(n), [&] {
                        try {
                            SetDefaultAntibiotics(n);
                        } catch (const db::ChangedElsewhere& e) {
                            iMsg(ChangedElsewhereText(QStringLiteral("default number of antibiotics"), {}, e.columns()),
                                 vbExclamation);
                        }
                    });
    });
}

void frmMicroSites::g_Click()
{
    trap(frmMicroSitesFile::Module, QStringLiteral("g_Click"), [&] {
        const int r = g->mouseRow();
        if (r < 0)
            return;
        if (r == 0) {
            // A click on the heading sorts by that column. A column below 0 is taken as column 0,
            // so the sort falls back to the code.
            m_model.sortBy(std::max(0, g->mouseCol()));
            showGrid();
            return;
        }
        if (r - 1 >= m_model.count())
            return;
        // This comes before the marking, so a click on the number opens the question and leaves
        // the marked row and the buttons as they are.
        if (g->mouseCol() == 2) {
            askNumber(r - 1);
            return;
        }
        m_model.mark(r - 1);
        showGrid();
        setChosenEnabled(true);
    });
}

void frmMicroSites::askNumber(int index)
{
    // The grid is disabled while the question is open, so no other click in it can start a second
    // action. It is enabled again before the answer is looked at, which covers the early returns
    // below.
    g->setEnabled(false);
    const std::optional<QString> answer = iBOXOrCancel(QStringLiteral("Number of Antibiotics to Report?"),
                                                       QStringLiteral("Quorvane"), QString::number(int(DEFAULTABS)));
    g->setEnabled(true);
    // Cancel, or an answer that is no number, leaves the site's number as it was.
    if (!answer)
        return;
    bool ok = false;
    const double value = answer->trimmed().toDouble(&ok);
    if (!ok)
        return;
    // The answer goes through a number and back, which evens out its spelling: "3.0" and " 3 " are
    // both kept as "3".
    m_model.setNumber(index, QString::number(value));
    showGrid();
}

void frmMicroSites::FireUp()
{
    move(true);
}

void frmMicroSites::FireDown()
{
    move(false);
}

void frmMicroSites::move(bool up)
{
    trap(frmMicroSitesFile::Module, up ? QStringLiteral("FireUp") : QStringLiteral("FireDown"), [&] {
        const int i = m_model.marked();
        if (i < 0)
            return;
        const int moved = up ? m_model.moveUp(i) : m_model.moveDown(i);
        // A negative result means the row did not move, for which no redraw is needed.
        if (moved < 0)
            return;
        showGrid();
    });
}

void frmMicroSites::cmdDelete_Click()
{
    trap(frmMicroSitesFile::Module, QStringLiteral("cmdDelete_Click"), [&] {
        const int i = m_model.marked();
        if (i < 0)
            return;
        // Copied out of the model, so the question, the stored delete and the messages all speak
        // of the same site.
        const CodeListItem site = m_model.at(i);
        if (iMsg(QStringLiteral("Delete site %1?").arg(site.Text), vbYesNo + vbQuestion) != vbYes)
            return;
        bool changedElsewhere = false;
        // There are two ways to fail. A write error makes writeOrTell return false; a site changed
        // elsewhere is caught inside and carried out through the flag. Both leave the row in the
        // grid, since it is dropped only after the stored delete has gone through.
        if (!writeOrTell(frmMicroSitesFile::Module, QStringLiteral("cmdDelete_Click"), cmdDelete->text(), [&] {
                try {
                    DeleteMicroSite(site);
                } catch (const db::ChangedElsewhere&) {
                    changedElsewhere = true;
                }
            }))
            return;
        if (changedElsewhere) {
            iMsg(ChangedElsewhereText(QStringLiteral("site %1").arg(site.Text), QString(), {}), vbExclamation);
            return;
        }
        // Only that row leaves the grid: the other edits still wait for Save.
        m_model.drop(i);
        showGrid();
        setChosenEnabled(false);
    });
}

void frmMicroSites::cmdSave_Click()
{
    // Only what changed is written, over what was read, all or nothing. A
    // site changed or deleted at another workstation meanwhile refuses the
    // save in one sentence; the grid then shows the sites as stored now with
    // the user's changes on top, for a second Save. The add boxes keep what
    // they hold.
    bool changedElsewhere = false;
    const bool saved = trap(frmMicroSitesFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        try {
            SaveMicroSites(m_model);
        } catch (const db::ChangedElsewhere& e) {
            // Set before the message and the new read, so that if that read fails too, the user is
            // not also told by TellListNotSaved.
            changedElsewhere = true;
            iMsg(ChangedElsewhereText(QStringLiteral("site list"), QString(), e.columns()), vbExclamation);
            m_model.retake(LoadMicroSites());
            showGrid();
            return;
        }
        // Reads the stored list back as the new starting point. FillG has a trap of its own, so a
        // failure in this read does not make the finished save count as failed.
        FillG();
        txtCode->setFocus();
        setChosenEnabled(false);
    });
    if (!saved && !changedElsewhere)
        TellListNotSaved();
}

void frmMicroSites::cmdPrint_Click()
{
    trap(frmMicroSitesFile::Module, QStringLiteral("cmdPrint_Click"), [&] {
        LinePrinter& p = Printer().newDocument();
        p.printLine();
        p.printLine(QStringLiteral("List of Sites."));
        // Prints from the model, in the order shown, so edits that have not been saved are on the
        // paper too.
        for (const CodeListItem& item : m_model.rows())
            p.printRow({1, 10, 64}, {item.Code, item.Text, item.Number});
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmMicroSites.cpp"
