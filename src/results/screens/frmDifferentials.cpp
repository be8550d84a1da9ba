/*
 * Counts a white cell differential by key press, works out each row's absolute from the white
 * count and saves the table for a sample. The text boxes hold the working table: readTable
 * collects it, showTable writes it back, and a counted key passes through both around
 * m_counter.press. SampleID, LoadDiff, HaemValidated and the white count must be set before
 * Form_Load, which uses them. m_stored is the state that Form_QueryUnload compares with, and
 * m_counter.total is the running key count, which has to be reset whenever the counts are cleared.
 */
#include "results/screens/frmDifferentials.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include "frame/widgets/Beep.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllHooks.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmdifferentials {
const QString kModule = QStringLiteral("frmDifferentials");
} // namespace frmdifferentials
}

frmDifferentials::frmDifferentials(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmDifferentials"));
    setWindowTitle(QStringLiteral("Quorvane - Differentials"));
    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(QStringLiteral("Key")), 0, 0);
    rows->addWidget(new QLabel(QStringLiteral("Count %")), 0, 2);
    rows->addWidget(new QLabel(QStringLiteral("Count #")), 0, 3);
    // tCount holds two boxes for each row: the percentage at i and the absolute at i + DiffRows.
    // With 15 rows, row 3 uses tCount 3 and tCount 18.
    for (int i = 0; i < DiffRows; ++i) {
        auto make = [this](const QString& name, int max) {
            auto* e = new QLineEdit(this);
            e->setObjectName(name);
            // A max of 0 leaves Qt's own limit in place. A key is one character, and three
            // characters are enough for a count of "100".
            if (max > 0)
                e->setMaxLength(max);
            return e;
        };
        tKey[size_t(i)] = make(QStringLiteral("tKey_%1").arg(i), 1);
        tCell[size_t(i)] = make(QStringLiteral("tCell_%1").arg(i), 0);
        tCount[size_t(i)] = make(QStringLiteral("tCount_%1").arg(i), 3);
        // An absolute is worked out, never typed: a high white count gives
        // "10.0" or "150.0", which a box of three or four characters would cut.
        tCount[size_t(i + DiffRows)] = make(QStringLiteral("tCount_%1").arg(i + DiffRows), 0);
        rows->addWidget(tKey[size_t(i)], i + 1, 0);
        rows->addWidget(tCell[size_t(i)], i + 1, 1);
        rows->addWidget(tCount[size_t(i)], i + 1, 2);
        rows->addWidget(tCount[size_t(i + DiffRows)], i + 1, 3);
        // Rows 11 to 14 load and save like the others but are not shown.
        if (i > 10)
            for (QLineEdit* e : {tKey[size_t(i)], tCell[size_t(i)], tCount[size_t(i)], tCount[size_t(i + DiffRows)]})
                e->hide();
        // A count typed by hand shows the absolute of that count.
        QLineEdit* count = tCount[size_t(i)];
        QLineEdit* absolute = tCount[size_t(i + DiffRows)];
        // textEdited fires for typing but not for setText, so showTable can write a count without
        // having its absolute recalculated here.
        connect(count, &QLineEdit::textEdited, this,
                [this, absolute](const QString& t) { absolute->setText(DiffAbsolute(t, m_wbc)); });
        QLineEdit* key = tKey[size_t(i)];
        // textChanged also fires for setText, so loaded keys are upper-cased too. Setting "A" for
        // "a" fires it once more, but then the text equals its upper case and the chain ends.
        connect(key, &QLineEdit::textChanged, this, [key](const QString& t) {
            if (t != t.toUpper())
                key->setText(t.toUpper());
        });
    }
    showTable(DefaultDiffTable());
    // Read back from the boxes, which may have altered the defaults, so that a screen closed
    // before Form_Load shows no change.
    m_stored = readTable();
    lWBC = new QLabel(this);
    lWBC->setObjectName(QStringLiteral("lWBC"));
    lblOper = new QLabel(this);
    lblOper->setObjectName(QStringLiteral("lblOper"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cPrint = new QCheckBox(QStringLiteral("Print"), Frame1);
    cPrint->setObjectName(QStringLiteral("cPrint"));
    oEnter[0] = new QRadioButton(QStringLiteral("Enter Results"), Frame1);
    oEnter[0]->setObjectName(QStringLiteral("oEnter_0"));
    oEnter[1] = new QRadioButton(QStringLiteral("Change keys or wording"), Frame1);
    oEnter[1]->setObjectName(QStringLiteral("oEnter_1"));
    // Key presses count from the start. With the other choice they type into the boxes, as
    // changing a key or a wording needs.
    oEnter[0]->setChecked(true);
    oSaveSettings = new QCheckBox(QStringLiteral("Save Key Settings"), Frame1);
    oSaveSettings->setObjectName(QStringLiteral("oSaveSettings"));
    oSaveSettings->setChecked(true);
    auto* frame = new QVBoxLayout(Frame1);
    for (QWidget* w : std::initializer_list<QWidget*>{cPrint, oEnter[0], oEnter[1], oSaveSettings})
        frame->addWidget(w);
    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    bSave = button(QStringLiteral("bSave"), QStringLiteral("Save"));
    bCancel = button(QStringLiteral("bCancel"), QStringLiteral("Exit"));
    bClear = button(QStringLiteral("bClear"), QStringLiteral("Clear All Results"));
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("WBC")));
    side->addWidget(lWBC);
    side->addWidget(new QLabel(QStringLiteral("Differentiated By :")));
    side->addWidget(lblOper);
    side->addWidget(Frame1);
    side->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{bSave, bClear, bCancel})
        side->addWidget(w);
    auto* main = new QHBoxLayout(this);
    main->addLayout(rows, 1);
    main->addLayout(side);
    setCancelButton(bCancel);

    // The screen sees every key before the box with the focus.
    auto preview = [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Arrows and function keys carry no text. They pass, as do Tab, Backtab and Escape, so
        // moving the focus and leaving still work during a count.
        if (k->text().isEmpty() || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Escape)
            return false;
        return Form_KeyPress(k->text());
    };
    new EventHook(this, preview);
    // A key goes first to the widget with the focus, so each focusable child needs the hook as
    // well. The loop sees only widgets that exist by now; one created later would miss it.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            new EventHook(w, preview);
    connect(bSave, &QPushButton::clicked, this, [this] { bSave_Click(); });
    connect(bClear, &QPushButton::clicked, this, [this] { bClear_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Takes the text as it stands, untrimmed, and includes the rows that are hidden.
DiffTable frmDifferentials::readTable() const
{
    DiffTable t;
    for (int i = 0; i < DiffRows; ++i) {
        DiffRow& r = t[size_t(i)];
        r.key = tKey[size_t(i)]->text();
        r.cell = tCell[size_t(i)]->text();
        r.count = tCount[size_t(i)]->text();
        r.absolute = tCount[size_t(i + DiffRows)]->text();
    }
    return t;
}

void frmDifferentials::showTable(const DiffTable& t)
{
    for (int i = 0; i < DiffRows; ++i) {
        const DiffRow& r = t[size_t(i)];
        tKey[size_t(i)]->setText(r.key);
        tCell[size_t(i)]->setText(r.cell);
        tCount[size_t(i)]->setText(r.count);
        tCount[size_t(i + DiffRows)]->setText(r.absolute);
    }
}

void frmDifferentials::LoadDefaultDiffTitles()
{
    trap(frmdifferentials::kModule, QStringLiteral("LoadDefaultDiffTitles"), [&] {
        // Covers percentages and absolutes, since both are in tCount. Clearing comes first so that
        // the table passed on below carries no counts.
        for (QLineEdit* c : tCount)
            c->clear();
        m_counter.total = 0;
        showTable(LoadDifferentialTitles(readTable()));
    });
}

// Stores and shows the white count but leaves the absolutes on screen alone; they follow when a
// table is loaded or a count is typed.
void frmDifferentials::setWBC(const QString& wbc)
{
    m_wbc = wbc;
    lWBC->setText(wbc);
}

// The titles are loaded first because they are the table LoadDifferential is given. They stay on
// screen when LoadDiff is off, the sample number is not numeric or no differential is found.
void frmDifferentials::Form_Load()
{
    trap(frmdifferentials::kModule, QStringLiteral("Form_Load"), [&] {
        LoadDefaultDiffTitles();
        if (LoadDiff) {
            bool ok = false;
            const qint64 n = SampleID.trimmed().toLongLong(&ok);
            if (ok) {
                if (const auto d = LoadDifferential(n, readTable())) {
                    lblOper->setText(TechNameFor(d->operatorCode));
                    cPrint->setChecked(d->print);
                    // The absolutes shown are the ones a save stores: of the
                    // white count now, not of the count they were stored with.
                    DiffTable rows = d->rows;
                    for (DiffRow& r : rows) {
                        // A row needs both a cell name and a count. A count of 60 beside a blank
                        // name gets an empty absolute.
                        const bool counted = !r.cell.trimmed().isEmpty() && !r.count.trimmed().isEmpty();
                        r.absolute = counted ? DiffAbsolute(r.count, m_wbc) : QString();
                    }
                    showTable(rows);
                }
            }
        }
        // Taken once the boxes are filled, so only changes made after loading count as unsaved.
        m_stored = readTable();
        const bool open = !HaemValidated;
        bSave->setEnabled(open);
        Frame1->setEnabled(open);
        bClear->setEnabled(open);
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->setReadOnly(!open);
    });
}

// Returns true when the key has been dealt with and must not reach the box with the focus.
bool frmDifferentials::Form_KeyPress(const QString& text)
{
    bool taken = false;
    trap(frmdifferentials::kModule, QStringLiteral("Form_KeyPress"), [&] {
        // A full count is tested before the mode, and further keys are refused with a beep until
        // the total is reset.
        if (m_counter.total >= 100) {
            Beep();
            taken = true;
            return;
        }
        if (!oEnter[0]->isChecked() || HaemValidated)
            return;
        // Set before the press is examined, so in counting mode a key that matches no row is not
        // typed into a box either.
        taken = true;
        // The counter works on the boxes' present content; its own rows could lack a count typed
        // by hand since the last key.
        m_counter.rows = readTable();
        if (m_counter.press(text, m_wbc) == DiffCounter::Press::Full) {
            Beep();
            return;
        }
        showTable(m_counter.rows);
        // The key that completes the hundred is counted and shown, and then beeps. The next one is
        // stopped by the test at the top.
        if (m_counter.reachedHundred)
            Beep();
    });
    return taken;
}

void frmDifferentials::bClear_Click()
{
    trap(frmdifferentials::kModule, QStringLiteral("bClear_Click"), [&] {
        // Keys and cell names stay. m_stored is not touched, so clearing counts that were loaded
        // is treated as an unsaved change on leaving.
        for (QLineEdit* c : tCount)
            c->clear();
        m_counter.total = 0;
    });
}

void frmDifferentials::bSave_Click()
{
    trap(frmdifferentials::kModule, QStringLiteral("bSave_Click"), [&] {
        bool ok = false;
        const qint64 n = SampleID.trimmed().toLongLong(&ok);
        if (!ok || n <= 0)
            return;
        const DiffTable t = readTable();
        if (const QString why = DiffCountRefusal(t); !why.isEmpty()) {
            iMsg(why, vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        // Added up from the table, not taken from m_counter.total, so counts typed by hand are
        // included.
        const qint64 total = DifferentialTotal(t);
        if (total == 0) {
            iMsg(QStringLiteral("You must enter a\nDifferential first."), vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        // A total of 98 asks first and 100 does not; any answer but yes returns to the screen with
        // the counts kept.
        if (total < 100 && iMsg(QStringLiteral("Diff less than 100%. Continue"), vbYesNo) != vbYes)
            return;
        // A failed save keeps the counts typed and the screen open.
        if (!writeOrTell(frmdifferentials::kModule, QStringLiteral("bSave_Click"), bSave->text(), [&] {
                SaveDifferential(n, t, m_wbc, cPrint->isChecked(), oSaveSettings->isChecked(), UserCode);
            }))
            return;
        // Must come before unload, or Form_QueryUnload would find the saved rows changed and ask
        // about them.
        m_stored = t;
        if (onSaved)
            onSaved();
        unload();
    });
}

bool frmDifferentials::Form_QueryUnload()
{
    if (HaemValidated)
        return true;
    const DiffTable shown = readTable();
    bool changed = false;
    for (int i = 0; i < DiffRows; ++i) {
        const DiffRow& a = shown[size_t(i)];
        const DiffRow& b = m_stored[size_t(i)];
        // Absolutes are left out because they follow from the counts. Counts are compared trimmed,
        // so "12 " and "12" are the same.
        changed = changed || a.key != b.key || a.cell != b.cell || a.count.trimmed() != b.count.trimmed();
    }
    return !changed
           || iMsg(QStringLiteral("The differential has not been saved.\nLeave it without saving?"), vbYesNo + vbQuestion)
                  == vbYes;
}

void frmDifferentials::Form_Unload()
{
    // The next use starts counting from zero, and loads a stored differential only if LoadDiff is
    // set again.
    m_counter.total = 0;
    LoadDiff = false;
}

} // namespace qv

#include "moc_frmDifferentials.cpp"
