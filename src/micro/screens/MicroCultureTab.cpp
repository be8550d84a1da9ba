// The identification tab (2) and the culture-and-sensitivities tab (4) of
// the microbiology sample screen. The handlers are thin: the isolates,
// panels, stored results and reporting rules are widget-free (micro/).
#include "micro/screens/MicroCultureTab.h"
#include "micro/screens/IdentRow.h"
#include "db/GuardedWrite.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroSample.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace MicroCultureTabFile {

// Background of the antibiotic name on rows marked as forced, set in PaintAbGrid.
const QColor ForcedColour(192, 255, 255);

QComboBox* editableCombo()
{
    auto* c = new QComboBox;
    c->setEditable(true);
    // Enter on a typed text would otherwise add it to the drop-down list. The box may still hold a
    // text that is not in its list.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Calls fn on a left click of the box (the key presses are swallowed by
// readOnly for the cycled boxes).
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void(QObject*)> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Returning false passes the click on, so the box also gets its normal handling, such as
        // focus.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            m_fn(watched);
            return false;
        }
        // Only the ZN and indole boxes step on a key (the others on a click only).
        if (e->type() == QEvent::KeyPress && static_cast<QObject*>(watched)->property("Tag").toString().isEmpty()) {
            // Keys without text, such as arrows and Shift, and the two Tab keys go through, so the
            // focus can still be moved. Any other key steps the box once and is swallowed by
            // returning true; Space and Enter carry text and therefore step it too.
            const auto* k = static_cast<QKeyEvent*>(e);
            if (!k->text().isEmpty() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
                m_fn(watched);
                return true;
            }
        }
        return false;
    }

private:
    std::function<void(QObject*)> m_fn;
};

// Places the frame's shared controls of a tab (validation frame, lock
// button, comment boxes, validated and printed marks) around its entry.
QVBoxLayout* frameFor(frmEditMicrobiologyNew& f, int tab, QVBoxLayout* outer)
{
    // A tab without a validation frame puts its entry straight into the outer layout. With one,
    // the entry goes inside it, so disabling the frame disables the entry as well.
    QWidget* frame = f.fraValid[size_t(tab)];
    if (!frame)
        return outer;
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame, 1);
    return inner;
}

// The lock button joins the entry in the inner layout, while the marks form a row in the outer
// one, beneath the frame. A tab may lack any of these controls, so each is tested for null before
// it is added.
void addMarksAndLock(frmEditMicrobiologyNew& f, int tab, QVBoxLayout* inner, QVBoxLayout* outer)
{
    auto* marks = new QHBoxLayout;
    if (QPushButton* lock = f.cmdLock[size_t(tab)])
        inner->addWidget(lock);
    for (QLabel* mark : {f.lblValid[size_t(tab)], f.lblPrinted[size_t(tab)]})
        if (mark)
            marks->addWidget(mark);
    marks->addStretch();
    outer->addLayout(marks);
}

} // namespace MicroCultureTabFile

// ================================================================ tab 2

IdentificationSection::IdentificationSection(frmEditMicrobiologyNew& screen)
    : MicroSection(screen, TabIdentification)
{
}

QWidget* IdentificationSection::page()
{
    // Built on first use. The boxes are null before that, so methods that touch them call page()
    // first or test m_page.
    if (!m_page)
        build();
    return m_page;
}

void IdentificationSection::build()
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("fraSection_%1").arg(tab()));
    auto* v = new QVBoxLayout(m_page);
    QVBoxLayout* inner = MicroCultureTabFile::frameFor(f, tab(), v);
    mnuListsIdentification = new QToolButton;
    mnuListsIdentification->setObjectName(QStringLiteral("mnuListsIdentification"));
    mnuListsIdentification->setText(QStringLiteral("Lists"));
    mnuListsIdentification->setPopupMode(QToolButton::InstantPopup);
    {
        auto* menu = new QMenu(mnuListsIdentification);
        const char* const captions[2] = {"Gram Stains", "Wet Prep"};
        for (int i = 0; i < 2; ++i) {
            QAction* item = menu->addAction(QLatin1String(captions[i]), m_page,
                                            [this, i] { mnuListsIdentificationSub_Click(i); });
            item->setObjectName(QStringLiteral("mnuListsIdentificationSub_%1").arg(i));
        }
        mnuListsIdentification->setMenu(menu);
        enableForOpener(mnuListsIdentification, MicroSideScreens::microLists);
    }
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(mnuListsIdentification);
    inner->addLayout(top);
    auto* grid = new QGridLayout;
    inner->addLayout(grid);
    // Each list is read once and shared by the four organisms.
    const QStringList gram = ListTexts(QStringLiteral("GS"));
    const QStringList wet = ListTexts(QStringLiteral("WP"));
    // One filter serves all the cycled boxes, so the handler has to find out which box it was
    // given. ZN and indole have step functions of their own; a box that matches neither in any of
    // the four rows falls through to ClickMe, which goes by its tag.
    auto* clicks = new MicroCultureTabFile::ClickFilter(m_page, [this](QObject* o) {
        auto* box = static_cast<QLineEdit*>(o);
        // An event filter sees mouse events before a disabled widget discards them, so without
        // this test a click would still change a box in a disabled frame.
        if (!box->isEnabled())
            return;
        for (int n = 1; n <= 4; ++n) {
            if (box == txtZN[size_t(n)])
                box->setText(NextZN(box->text()));
            else if (box == txtIndole[size_t(n)])
                box->setText(NextIndole(box->text()));
            else
                continue;
            f.markResultsChanged();
            return;
        }
        ClickMe(box);
    });
    // The widget arrays are indexed by organism number, 1 to 4, the same numbers that key the
    // stored rows; slot 0 is not filled.
    for (int n = 1; n <= 4; ++n) {
        auto* fr = named(new QGroupBox(QStringLiteral("Organism %1").arg(n)), QStringLiteral("FrameExtras_%1").arg(n));
        FrameExtras[size_t(n)] = fr;
        auto* g = new QGridLayout(fr);
        cmbGram[size_t(n)] = named(MicroCultureTabFile::editableCombo(), QStringLiteral("cmbGram_%1").arg(n));
        cmbWetPrep[size_t(n)] = named(MicroCultureTabFile::editableCombo(), QStringLiteral("cmbWetPrep_%1").arg(n));
        cmbGram[size_t(n)]->addItems(gram);
        cmbWetPrep[size_t(n)]->addItems(wet);
        // The tag does two jobs: ClickMe steps by it, and an empty one tells the filter that keys
        // step the box as well. The boxes are read-only, so their text changes just through a step
        // or a load.
        auto cycled = [&](const QString& name, const QString& tag) {
            auto* e = named(new QLineEdit, name + QStringLiteral("_%1").arg(n));
            e->setReadOnly(true);
            e->setProperty("Tag", tag);
            e->installEventFilter(clicks);
            return e;
        };
        txtZN[size_t(n)] = cycled(QStringLiteral("txtZN"), {});
        txtIndole[size_t(n)] = cycled(QStringLiteral("txtIndole"), {});
        txtCoagulase[size_t(n)] = cycled(QStringLiteral("txtCoagulase"), QStringLiteral("Coa"));
        txtCatalase[size_t(n)] = cycled(QStringLiteral("txtCatalase"), QStringLiteral("Cat"));
        txtOxidase[size_t(n)] = cycled(QStringLiteral("txtOxidase"), QStringLiteral("Oxi"));
        txtReincubation[size_t(n)] = cycled(QStringLiteral("txtReincubation"), QStringLiteral("Rei"));
        txtNotes[size_t(n)] = named(new QLineEdit, QStringLiteral("txtNotes_%1").arg(n));
        int r = 0;
        const QList<QPair<QString, QWidget*>> rows{
            {QStringLiteral("Gram"), cmbGram[size_t(n)]},           {QStringLiteral("Wet Prep"), cmbWetPrep[size_t(n)]},
            {QStringLiteral("ZN"), txtZN[size_t(n)]},               {QStringLiteral("Indole"), txtIndole[size_t(n)]},
            {QStringLiteral("Coagulase"), txtCoagulase[size_t(n)]}, {QStringLiteral("Catalase"), txtCatalase[size_t(n)]},
            {QStringLiteral("Oxidase"), txtOxidase[size_t(n)]},     {QStringLiteral("Reincubation"), txtReincubation[size_t(n)]},
            {QStringLiteral("Notes"), txtNotes[size_t(n)]}};
        for (const auto& [caption, w] : rows) {
            g->addWidget(new QLabel(caption), r, 0);
            g->addWidget(w, r++, 1);
        }
        // Two by two: organism 3 gives row (3 - 1) / 2 = 1 and column (3 - 1) % 2 = 0, which is
        // below organism 1.
        grid->addWidget(fr, (n - 1) / 2, (n - 1) % 2);
        for (QComboBox* c : {cmbGram[size_t(n)], cmbWetPrep[size_t(n)]}) {
            const QString type = c == cmbGram[size_t(n)] ? QStringLiteral("GS") : QStringLiteral("WP");
            QObject::connect(c, &QComboBox::activated, m_page, [this] { f.markResultsChanged(); });
            QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, m_page, [this, c, type] {
                trap(MicroScreenModule, QStringLiteral("cmbGram_LostFocus"), [&] {
                    // A text that is still as loaded is left alone, even if it happens to equal a
                    // list code; only one typed since then is looked up. When the lookup finds
                    // nothing, the typed text stays.
                    if (!m_listsAtLoad.typed(c))
                        return;
                    const QString text = ListTextForCode(type, c->currentText());
                    if (!text.isEmpty())
                        c->setEditText(text);
                });
            });
        }
        QObject::connect(txtNotes[size_t(n)], &QLineEdit::textEdited, m_page, [this] { f.markResultsChanged(); });
    }
    MicroCultureTabFile::addMarksAndLock(f, tab(), inner, v);
}

// The Gram stain and wet preparation lists of the tab are filled when the
// screen opens; new entries show from the next opening.
void IdentificationSection::mnuListsIdentificationSub_Click(int index)
{
    trap(MicroScreenModule, QStringLiteral("mnuListsIdentificationSub_Click"),
         [&] { callOpener(MicroSideScreens::microLists, index == 0 ? 3 : 4); });
}

void IdentificationSection::ClickMe(QLineEdit* box)
{
    // The qualified name is needed: inside the class, plain ClickMe means this method, not the
    // function that works out the next text.
    box->setText(micro::ClickMe(box->text(), box->property("Tag").toString()));
    f.markResultsChanged();
}

IdentEntry IdentificationSection::shown(int n) const
{
    return ReadIdentRow(*this, n);
}

void IdentificationSection::clear()
{
    page();
    // Without a state taken at load, hasChanges() answers false, so an emptied tab does not ask to
    // be saved.
    m_atLoad.reset();
    m_listsAtLoad.clear();
    m_loaded.fill(std::nullopt);
    m_written.clear();
    m_stale = false;
    for (int n = 1; n <= 4; ++n)
        ClearIdentRow(*this, n);
}

bool IdentificationSection::load()
{
    // The rows are emptied first, because only organisms with a stored row are filled below; the
    // others would keep the texts of the previous sample.
    clear();
    bool found = false;
    trap(MicroScreenModule, QStringLiteral("LoadIdent"), [&] {
        const auto stored = LoadIdentRows(f.SampleIDWithOffset, 1, 4);
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            ShowIdentRow(*this, it.key(), IdentEntryOf(it.value()));
            // The raw stored values are kept beside the shown texts. save() passes them along, so
            // that a row changed by someone else in the meantime can be noticed.
            m_loaded[size_t(it.key())] = it.value();
        }
        found = !stored.isEmpty();
    });
    // Taken from the boxes and not from the stored rows, so a text that a box shows differently
    // from how it is stored does not count as an edit.
    m_atLoad = state();
    takeListsAsLoaded();
    m_saving.reset();
    return found;
}

void IdentificationSection::takeListsAsLoaded()
{
    // Remembers the texts of the editable lists as they stand; the editingFinished handlers
    // compare with them to tell typed text from loaded text.
    m_listsAtLoad.clear();
    m_listsAtLoad.take(cmbGram);
    m_listsAtLoad.take(cmbWetPrep);
}

// Flattens the tab into 4 times 9 = 36 trimmed texts. save() cuts this string up again by
// position, nine to an organism, so a field added here must also be counted there. Because of the
// trimming, a space added at the end of a box is no change.
QString IdentificationSection::state() const
{
    QStringList parts;
    for (int n = 1; n <= 4; ++n) {
        const IdentEntry e = shown(n);
        for (const QString& t : {e.gram, e.zn, e.wetPrep, e.indole, e.coagulase, e.catalase, e.oxidase,
                                 e.reincubation, e.notes})
            parts << t.trimmed();
    }
    return parts.join(QLatin1Char('|'));
}

bool IdentificationSection::hasChanges() const
{
    // A tab that was not built, or not loaded since it was cleared, has nothing to compare and
    // counts as unchanged.
    return m_page && m_atLoad && state() != *m_atLoad;
}

void IdentificationSection::revert()
{
    if (hasChanges())
        load();
}

void IdentificationSection::takeSaved()
{
    // save() only sets its results aside; here, once they are to be kept, they become the new
    // baseline. If the write is rolled back and this is not called, m_atLoad and m_loaded still
    // describe the stored rows, and the edits still count as changes. When save() found nothing to
    // write, m_saving is empty and the baseline stays.
    if (m_saving) {
        m_atLoad = m_saving;
        takeListsAsLoaded();
    }
    m_saving.reset();
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it)
        m_loaded[size_t(it.key())] = it.value();
    m_written.clear();
}

// Only the isolates whose tests changed since the load are written: another
// isolate's row stored meanwhile at another workstation stays.
void IdentificationSection::save()
{
    page();
    // If nothing was loaded, the list is empty and its size differs from that of the current
    // state, so all four organisms count as changed.
    const QStringList before = m_atLoad ? m_atLoad->split(QLatin1Char('|')) : QStringList();
    const QStringList now = state().split(QLatin1Char('|'));
    QMap<int, IdentEdit> shownTests;
    // Organism n owns the nine parts from (n - 1) * 9; for organism 3 these are parts 18 to 26. A
    // bar typed into a text changes the number of parts and shifts those after it, and then the
    // size test has all four organisms written.
    for (int n = 1; n <= 4; ++n)
        if (before.size() != now.size() || before.mid((n - 1) * 9, 9) != now.mid((n - 1) * 9, 9))
            shownTests.insert(n, {shown(n), m_loaded[size_t(n)]});
    if (shownTests.isEmpty())
        return;
    // The last save was refused because a stored row had changed. The rows are read again as the
    // new comparison values, so this attempt writes over them knowingly. An organism that is no
    // longer stored gets no loaded values.
    if (m_stale) {
        const auto stored = LoadIdentRows(f.SampleIDWithOffset, 1, 4);
        for (auto it = shownTests.begin(); it != shownTests.end(); ++it)
            it->loaded = stored.contains(it.key()) ? std::optional<LoadedValues>(stored.value(it.key())) : std::nullopt;
    }
    // The refusal is noted for the next attempt and thrown on, so the caller still sees a failed
    // save. m_stale is cleared only after a write that went through.
    try {
        SaveIdents(f.SampleIDWithOffset, shownTests, UserName, &m_written);
    } catch (const db::ChangedElsewhere&) {
        m_stale = true;
        throw;
    }
    m_stale = false;
    // The state is put aside and not yet taken as the baseline; takeSaved() does that.
    m_saving = state();
}

void IdentificationSection::setEntryEnabled(bool enabled)
{
    page();
    // The organism frames are disabled one by one and not the whole page, so the Lists menu is not
    // affected.
    for (int n = 1; n <= 4; ++n)
        FrameExtras[size_t(n)]->setEnabled(enabled);
}

void IdentificationSection::fillNames()
{
    trap(MicroScreenModule, QStringLiteral("FillNameUrineIdent"), [&] {
        const QString who = IdentSavedBy(f.shownSample());
        // When nobody is recorded, the text and visibility of the label stay as they are.
        if (!who.isEmpty()) {
            f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
            f.txtWhoSaved->setVisible(true);
        }
    });
}

// ================================================================ tab 4

CultureSection::CultureSection(frmEditMicrobiologyNew& screen) : MicroSection(screen, TabCS) {}

QWidget* CultureSection::page()
{
    if (!m_page)
        build();
    return m_page;
}

void CultureSection::build()
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("fraSection_%1").arg(tab()));
    auto* v = new QVBoxLayout(m_page);
    QVBoxLayout* inner = MicroCultureTabFile::frameFor(f, tab(), v);
    fraCS = new QWidget;
    fraCS->setObjectName(QStringLiteral("fraCS"));
    inner->addWidget(fraCS, 1);
    auto* csLayout = new QVBoxLayout(fraCS);
    csLayout->setContentsMargins(0, 0, 0, 0);
    lblCf = new QLabel(QStringLiteral("Cystic fibrosis patient"));
    lblCf->setObjectName(QStringLiteral("lblCf"));
    lblCf->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblCf->setVisible(false);
    // Qt reads a single ampersand as a shortcut mark, so it is doubled to show one.
    mnuCandS = new QPushButton(QStringLiteral("C && S"));
    mnuCandS->setObjectName(QStringLiteral("mnuCandS"));
    {
        auto* menu = new QMenu(mnuCandS);
        // The position in this table is the index mnuCandSSub_Click switches on, so the two must
        // keep the same order. The flag tells whether the opener is set: an item without one is
        // greyed, and the button itself is greyed when no item can be used.
        const std::pair<const char*, bool> items[6] = {
            {"Microbiology Sites", bool(MicroSideScreens::microSites)},
            {"Organism Groups", bool(MicroSideScreens::genericList)},
            {"Organisms", bool(MicroSideScreens::organisms)},
            {"Antibiotics", bool(MicroSideScreens::antibiotics)},
            {"Antibiotic Panels", bool(MicroSideScreens::antibioticPanels)},
            {"Micro Setup", bool(MicroSideScreens::tabSetup)}};
        bool any = false;
        for (int k = 0; k < 6; ++k) {
            QAction* item = menu->addAction(QLatin1String(items[k].first), m_page, [this, k] { mnuCandSSub_Click(k); });
            item->setObjectName(QStringLiteral("mnuCandSSub_%1").arg(k));
            item->setEnabled(items[k].second);
            any = any || items[k].second;
        }
        mnuCandS->setMenu(menu);
        mnuCandS->setEnabled(any);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(lblCf);
    top->addStretch();
    top->addWidget(mnuCandS);
    csLayout->addLayout(top);
    // The four isolates scroll within the tab.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrIsolates"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* isolates = new QGridLayout(holder);
    isolates->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    csLayout->addWidget(scroll, 1);
    for (int n = 1; n <= 4; ++n) {
        auto* box = new QGroupBox(QStringLiteral("Isolate %1").arg(n));
        auto* g = new QGridLayout(box);
        cmbOrgGroup[size_t(n)] = named(MicroCultureTabFile::editableCombo(), QStringLiteral("cmbOrgGroup_%1").arg(n));
        cmbOrgName[size_t(n)] = named(MicroCultureTabFile::editableCombo(), QStringLiteral("cmbOrgName_%1").arg(n));
        cmbQualifier[size_t(n)] = named(MicroCultureTabFile::editableCombo(), QStringLiteral("cmbQualifier_%1").arg(n));
        // The one array here that counts from 0: isolate n has its box at n - 1, and the object
        // name follows that number. The others use 1 to 4.
        chkNonReportable[size_t(n - 1)] =
            named(new QCheckBox(QStringLiteral("Non Reportable")), QStringLiteral("chkNonReportable_%1").arg(n - 1));
        cmdDelete[size_t(n)] = named(new QPushButton(QStringLiteral("Delete")), QStringLiteral("cmdDelete_%1").arg(n));
        cmbABSelect[size_t(n)] = named(new QComboBox, QStringLiteral("cmbABSelect_%1").arg(n));
        cmdUseSecondary[size_t(n)] =
            named(new QPushButton(QStringLiteral("Secondary")), QStringLiteral("cmdUseSecondary_%1").arg(n));
        cmdRemoveSecondary[size_t(n)] =
            named(new QPushButton(QStringLiteral("Remove Secondary")), QStringLiteral("cmdRemoveSecondary_%1").arg(n));
        cmdReportAll[size_t(n)] =
            named(new QPushButton(QStringLiteral("Report All")), QStringLiteral("cmdReportAll_%1").arg(n));
        cmdReportNone[size_t(n)] =
            named(new QPushButton(QStringLiteral("Report None")), QStringLiteral("cmdReportNone_%1").arg(n));
        lblSetAllS[size_t(n)] = named(new QPushButton(QStringLiteral("S")), QStringLiteral("lblSetAllS_%1").arg(n));
        lblSetAllR[size_t(n)] = named(new QPushButton(QStringLiteral("R")), QStringLiteral("lblSetAllR_%1").arg(n));
        for (QPushButton* b : {lblSetAllS[size_t(n)], lblSetAllR[size_t(n)]}) {
            b->setFlat(true);
            b->setMaximumWidth(30);
        }
        auto* grid = named(new FlexGrid, QStringLiteral("grdAB_%1").arg(n));
        grdAB[size_t(n)] = grid;
        grid->setFixedCols(0);
        // Six columns are visible. The other four get width 0 in PaintAbGrid and carry the values
        // for automatic reporting and list order.
        grid->setCols(10);
        grid->setMinimumHeight(160);
        // Four columns, the buttons' row's: "Delete" and "Non Reportable"
        // stand above "Report None", so that two isolates fit side by side.
        g->addWidget(new QLabel(QStringLiteral("Group")), 0, 0);
        g->addWidget(cmbOrgGroup[size_t(n)], 0, 1, 1, 2);
        g->addWidget(cmdDelete[size_t(n)], 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Organism")), 1, 0);
        g->addWidget(cmbOrgName[size_t(n)], 1, 1, 1, 2);
        g->addWidget(chkNonReportable[size_t(n - 1)], 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Qualifier")), 2, 0);
        g->addWidget(cmbQualifier[size_t(n)], 2, 1, 1, 3);
        g->addWidget(grid, 3, 0, 1, 4);
        g->addWidget(cmbABSelect[size_t(n)], 4, 0, 1, 2);
        g->addWidget(lblSetAllS[size_t(n)], 4, 2);
        g->addWidget(lblSetAllR[size_t(n)], 4, 3);
        g->addWidget(cmdUseSecondary[size_t(n)], 5, 0);
        g->addWidget(cmdRemoveSecondary[size_t(n)], 5, 1);
        g->addWidget(cmdReportAll[size_t(n)], 5, 2);
        g->addWidget(cmdReportNone[size_t(n)], 5, 3);
        isolates->addWidget(box, (n - 1) / 2, (n - 1) % 2);

        QObject* ctx = m_page;
        // Wraps a handler so that an error in it is trapped under the name of its procedure. Name
        // and function are captured by value, because the connection outlives this loop.
        auto on = [this](const QString& proc, std::function<void()> fn) {
            return [this, proc, fn] { trap(MicroScreenModule, proc, fn); };
        };
        QObject::connect(cmbOrgGroup[size_t(n)], &QComboBox::activated, ctx,
                         on(QStringLiteral("cmbOrgGroup_Click"), [this, n] { cmbOrgGroup_Click(n); }));
        QObject::connect(cmbOrgGroup[size_t(n)]->lineEdit(), &QLineEdit::editingFinished, ctx,
                         on(QStringLiteral("cmbOrgGroup_LostFocus"), [this, n] { cmbOrgGroup_LostFocus(n); }));
        QObject::connect(cmbOrgName[size_t(n)], &QComboBox::activated, ctx, [this] { edited(); });
        QObject::connect(cmbOrgName[size_t(n)]->lineEdit(), &QLineEdit::editingFinished, ctx,
                         on(QStringLiteral("cmbOrgName_LostFocus"), [this, n] { cmbOrgName_LostFocus(n); }));
        QObject::connect(cmbQualifier[size_t(n)], &QComboBox::activated, ctx, [this] { edited(); });
        QObject::connect(chkNonReportable[size_t(n - 1)], &QCheckBox::clicked, ctx, [this] { edited(); });
        QObject::connect(cmdDelete[size_t(n)], &QPushButton::clicked, ctx,
                         on(QStringLiteral("cmdDelete_Click"), [this, n] { cmdDelete_Click(n); }));
        QObject::connect(cmbABSelect[size_t(n)], &QComboBox::activated, ctx,
                         on(QStringLiteral("cmbABSelect_Click"), [this, n] { cmbABSelect_Click(n); }));
        QObject::connect(cmdUseSecondary[size_t(n)], &QPushButton::clicked, ctx,
                         on(QStringLiteral("cmdUseSecondary_Click"), [this, n] { cmdUseSecondary_Click(n); }));
        QObject::connect(cmdRemoveSecondary[size_t(n)], &QPushButton::clicked, ctx,
                         on(QStringLiteral("cmdRemoveSecondary_Click"), [this, n] { cmdRemoveSecondary_Click(n); }));
        QObject::connect(lblSetAllS[size_t(n)], &QPushButton::clicked, ctx, [this, n] { lblSetAllS_Click(n); });
        QObject::connect(lblSetAllR[size_t(n)], &QPushButton::clicked, ctx,
                         on(QStringLiteral("lblSetAllR_Click"), [this, n] { lblSetAllR_Click(n); }));
        QObject::connect(cmdReportAll[size_t(n)], &QPushButton::clicked, ctx,
                         on(QStringLiteral("cmdReportAll_Click"), [this, n] { cmdReportAll_Click(n); }));
        QObject::connect(cmdReportNone[size_t(n)], &QPushButton::clicked, ctx, [this, n] { cmdReportNone_Click(n); });
        QObject::connect(grid, &FlexGrid::clicked, ctx, on(QStringLiteral("grdAB_Click"), [this, n, grid] {
                             grdAB_Click(n, grid->mouseRow(), grid->mouseCol());
                         }));
        QObject::connect(grid, &FlexGrid::mouseMoved, ctx, [this] { f.pBar->setValue(0); });
        // No rows are loaded yet, so this gives each grid its headings and one blank row.
        showGrid(n);
    }
    // The comment boxes of the frame that live on this tab.
    for (int i = 0; i < 2; ++i) {
        auto* row = new QHBoxLayout;
        // These boxes are members of the main screen that are shown here. They are placed outside
        // fraCS, so disabling that frame does not reach them, while clear() of this section
        // empties both texts.
        row->addWidget(i == 0 ? f.txtMSC : f.txtConC, 1);
        row->addWidget(f.cmdComment[size_t(i)]);
        inner->addLayout(row);
        inner->addWidget(f.cmbComment[size_t(i)]);
    }
    MicroCultureTabFile::addMarksAndLock(f, tab(), inner, v);
    // Done last, because it fills the boxes created above. The trap lets the page come up even
    // when a list cannot be read.
    trap(MicroScreenModule, QStringLiteral("FillOrganisms"), [&] {
        FillOrganisms();
        LoadListQualifier();
    });
}

void CultureSection::edited()
{
    f.markResultsChanged();
}

QString CultureSection::site() const
{
    return f.cmbSite->currentText();
}

PatientCategories CultureSection::patient() const
{
    // Worked out at each call from the date of birth and the pregnancy box. A later change of
    // either affects the next panel that is laid out, not the rows already shown.
    PatientCategories p;
    p.child = IsChild(f.txtDoB->text());
    p.pregnant = f.chkPregnant->isChecked();
    return p;
}

// ---- grids

void PaintAbGrid(FlexGrid* g, const AbRows& rows)
{
    // The row count drops to the heading before it grows again, so that the old cells go. The loop
    // below sets the forced colour and the bold type but does not take them off, so a reused cell
    // could keep the look of the antibiotic that stood there before.
    g->setRows(1);
    g->setFixedRows(1);
    g->setRows(1 + std::max<qsizetype>(1, rows.size()));
    g->clear();
    static const char* const headers[] = {"Antibiotic", "S/R", "Rprt", "Result", "Date/Time", "Operator"};
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                           Qt::AlignLeft, Qt::AlignLeft,    Qt::AlignLeft};
    static const int widths[] = {2000, 450, 510, 900, 1300, 900};
    // The date and time of a result shows whole ("14/12/26 11:05") in the
    // grid's font, whatever the workstation's font makes of the fixed width.
    const int dateTwips =
        (QFontMetrics(g->font()).horizontalAdvance(QStringLiteral("00/00/00 00:00")) + 10) * FlexGrid::TwipsPerPixel;
    for (int c = 0; c < 10; ++c) {
        g->setTextMatrix(0, c, c < 6 ? QLatin1String(headers[c]) : QString());
        // The date column takes the larger of its fixed width and the measured text plus ten
        // pixels. If the text measures 95 pixels at 15 twips each, this is 105 * 15 = 1575, which
        // beats 1300. Columns 6 to 9 get width 0 and are hidden.
        g->setColWidth(c, c == 4 ? std::max(widths[c], dateTwips) : c < 6 ? widths[c] : 0);
        if (c < 6)
            g->setColAlignment(c, aligns[c] | Qt::AlignVCenter);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const AbRow& r = rows[i];
        const int gr = i + 1;
        // The order of this list is the order of the columns. The first six match the headings,
        // the last four the hidden columns.
        const QStringList cells{r.name, r.rsi, r.cpo, r.result, r.dateTime, r.user,
                                r.autoReport, r.autoReportIf, r.autoPriority, r.listOrder};
        for (int c = 0; c < 10; ++c)
            g->setTextMatrix(gr, c, cells[c]);
        // The mark shares its cell with the exclusion text: the picture stands left and the text
        // right. A row without a decision gets no picture, which is different from a cross.
        g->setCellPicture(gr, 2,
                          r.report == ReportMark::Tick    ? GridPicture::SquareTick
                          : r.report == ReportMark::Cross ? GridPicture::SquareCross
                                                          : GridPicture::None,
                          Qt::AlignLeft | Qt::AlignVCenter);
        // What the name cell's look means is kept with it.
        g->setCellData(gr, 0, QVariantMap{{QStringLiteral("forced"), r.forced}, {QStringLiteral("secondary"), r.secondary}});
        if (r.forced)
            g->setCellBackColor(gr, 0, MicroCultureTabFile::ForcedColour);
        if (r.secondary)
            g->setCellFontBold(gr, 0, true);
    }
}

void CultureSection::showGrid(int n)
{
    // The grid is only a painting of m_rows, and grid row k shows entry k - 1. Handlers change the
    // entries and then repaint; nothing is read back from the cells.
    PaintAbGrid(grdAB[size_t(n)], m_rows[size_t(n)]);
}

void CultureSection::FillAbGrid(int n)
{
    // Lays the isolate out afresh from the panel of its group and site, for this patient and with
    // the antibiotics listed as in use. The old rows are replaced, results included, so a caller
    // that may have to go back must copy them first, as cmbOrgGroup_Click does.
    PanelRules rules;
    rules.patient = patient();
    QStringList current;
    for (int i = 0; i < f.lstABsInUse->count(); ++i)
        current << f.lstABsInUse->item(i)->text();
    m_rows[size_t(n)] = PrimaryPanel(cmbOrgGroup[size_t(n)]->currentText(), site(), rules, current);
    showGrid(n);
}

void CultureSection::FillABSelect(int n)
{
    // For a single isolate the antibiotic list is read here. LoadSensitivities uses the other
    // overload, so that one read serves all four.
    FillABSelect(n, AntibioticsInListOrder());
}

void CultureSection::FillABSelect(int n, const QStringList& antibiotics)
{
    QComboBox* c = cmbABSelect[size_t(n)];
    c->clear();
    c->addItems(PickList(m_rows[size_t(n)], antibiotics));
    // addItems on an empty list selects the first entry; -1 takes that back, so the box shows no
    // antibiotic until one is picked.
    c->setCurrentIndex(-1);
}

// ---- lists and isolates

void CultureSection::FillOrganisms()
{
    // The organism names are emptied too and not filled here, since they depend on the group and
    // site; FillOrgNames brings them once a group is known.
    const QStringList groups = ListTexts(QStringLiteral("OR"));
    for (int n = 1; n <= 4; ++n) {
        cmbOrgGroup[size_t(n)]->clear();
        cmbOrgName[size_t(n)]->clear();
        cmbOrgGroup[size_t(n)]->addItems(groups);
        cmbOrgGroup[size_t(n)]->setCurrentIndex(-1);
        SetComboDropWidth(cmbOrgGroup[size_t(n)]);
    }
}

void CultureSection::FillOrgNames(int n)
{
    QComboBox* c = cmbOrgName[size_t(n)];
    // Clearing the list also empties the text, so it is put back afterwards. A name that is not on
    // the new list stays as well.
    const QString kept = c->currentText();
    c->clear();
    c->addItems(OrganismNames(cmbOrgGroup[size_t(n)]->currentText(), site()));
    c->setEditText(kept);
    SetComboDropWidth(c);
}

void CultureSection::LoadListQualifier()
{
    const QStringList q = ListTexts(QStringLiteral("MQ"));
    for (int n = 1; n <= 4; ++n) {
        cmbQualifier[size_t(n)]->clear();
        cmbQualifier[size_t(n)]->addItems(q);
        cmbQualifier[size_t(n)]->setCurrentIndex(-1);
        SetComboDropWidth(cmbQualifier[size_t(n)]);
    }
}

bool CultureSection::LoadIsolates()
{
    // The boxes are blanked first, because only isolates with a stored row are filled below.
    for (int n = 1; n <= 4; ++n) {
        cmbOrgGroup[size_t(n)]->setEditText(QString());
        cmbOrgName[size_t(n)]->setEditText(QString());
        cmbQualifier[size_t(n)]->setEditText(QString());
        chkNonReportable[size_t(n - 1)]->setChecked(false);
    }
    // An empty entry means that the isolate is not stored. prepareSave() relies on this to tell an
    // isolate being removed from one that was not there.
    m_loaded.fill(std::nullopt);
    const auto stored = micro::LoadIsolateRows(f.SampleIDWithOffset, 1, 4);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const int n = it.key();
        const IsolateEntry e = IsolateEntryOf(it.value());
        m_loaded[size_t(n)] = it.value();
        // The group goes in before FillOrgNames, which reads it to choose the names. The organism
        // follows, so that its text is the last one set.
        cmbOrgGroup[size_t(n)]->setEditText(e.group);
        FillOrgNames(n);
        cmbOrgName[size_t(n)]->setEditText(e.organism);
        cmbQualifier[size_t(n)]->setEditText(e.qualifier);
        chkNonReportable[size_t(n - 1)]->setChecked(e.nonReportable);
    }
    return !stored.isEmpty();
}

CultureGrid CultureSection::shownCulture() const
{
    // Gathers the boxes, the rows, the user's answers and the values as read into one value
    // without widgets. The save writes from it, and CultureState() turns it into the text that
    // hasChanges() compares.
    CultureGrid grid;
    grid.sample = f.SampleIDWithOffset;
    grid.panelSite = site();
    for (int n = 1; n <= 4; ++n) {
        CultureIsolate& i = grid.isolates[n];
        i.entry.group = cmbOrgGroup[size_t(n)]->currentText();
        i.entry.organism = cmbOrgName[size_t(n)]->currentText();
        i.entry.qualifier = cmbQualifier[size_t(n)]->currentText();
        i.entry.nonReportable = chkNonReportable[size_t(n - 1)]->isChecked();
        i.rows = m_rows[size_t(n)];
        // Both answers come from questions asked earlier: keepStored when the removal of an
        // isolate was refused, dropUnshown when the user gave up results that the new panel does
        // not show.
        i.keepStored = m_keep.contains(n);
        i.dropUnshown = m_dropUnshown.contains(n);
        i.loaded = m_loaded[size_t(n)];
        i.loadedRows = m_loadedRows[size_t(n)];
    }
    grid.asRead = true;
    return grid;
}

void CultureSection::SaveCulture(CultureValidation choice)
{
    if (m_stale)
        readStoredAgain();
    CultureGrid written;
    try {
        // The write happens once, when the loop fetches its list. The isolates that come back get
        // the MRSA name in their box, so the screen shows it before takeSaved() takes the new
        // baseline.
        for (int n : micro::SaveCulture(shownCulture(), choice, UserName, &written))
            cmbOrgName[size_t(n)]->setEditText(QStringLiteral("Staphylococcus aureus (MRSA)"));
    } catch (const db::ChangedElsewhere&) {
        m_stale = true;
        throw;
    }
    // Reached only after the write succeeded. What was written waits in m_written until
    // takeSaved() takes it over; after an exception the earlier values stay in place.
    m_stale = false;
    m_written = written;
}

// After a save refused because another workstation changed a row: the rows
// as stored now become the rows read, so the next save writes what is shown
// over them knowingly.
void CultureSection::readStoredAgain()
{
    const auto stored = micro::LoadIsolateRows(f.SampleIDWithOffset, 1, 4);
    for (int n = 1; n <= 4; ++n) {
        // An isolate's validation stays as first read: one taken meanwhile
        // is no value to write over knowingly.
        const std::optional<QVariant> validRead =
            m_loaded[size_t(n)] ? std::optional<QVariant>(m_loaded[size_t(n)]->value(QStringLiteral("Valid")))
                                : std::nullopt;
        m_loaded[size_t(n)] = stored.contains(n) ? std::optional<LoadedValues>(stored.value(n)) : std::nullopt;
        // An example: the isolate was read as not validated, and another workstation has validated
        // it since. The new row says validated, but the old value is put back, so the next save
        // still meets a difference and does not write over the validation.
        if (m_loaded[size_t(n)] && validRead && !db::lockValueSet(*validRead))
            m_loaded[size_t(n)]->insert(QStringLiteral("Valid"), *validRead);
        // The earlier rows are passed in along with the isolate, so the new reading can take
        // account of what was read before.
        m_loadedRows[size_t(n)] = SensitivityRowsReadAgain(f.SampleIDWithOffset, n, m_loadedRows[size_t(n)]);
    }
}

int CultureSection::LoadSensitivities()
{
    // The result is the highest isolate number for which a panel was found, or 0 when there was
    // none.
    int last = 0;
    lblCf->setVisible(IsCystic(f.SampleIDWithOffset));
    // Enabled first and disabled again below if the section is locked. Otherwise the lock of one
    // sample would carry over to the next.
    fraCS->setEnabled(true);
    // The four grids and their pick lists in a few reads.
    QMap<int, QString> groups;
    // The groups are taken from the boxes, so LoadIsolates() has to run before this.
    for (int n = 1; n <= 4; ++n)
        groups.insert(n, cmbOrgGroup[size_t(n)]->currentText());
    const auto grids = LoadSensitivityGrids(f.SampleIDWithOffset, groups, site(), true);
    const QStringList antibiotics = AntibioticsInListOrder();
    for (int n = 1; n <= 4; ++n) {
        m_rows[size_t(n)] = grids.value(n).rows;
        m_loadedRows[size_t(n)] = grids.value(n).stored;
        m_validatedRows[size_t(n)] = grids.value(n).validated;
        // Remembers the group each grid was laid out for. When the user refuses a change of group,
        // the box goes back to this text.
        m_gridGroup[size_t(n)] = groups.value(n);
        if (grids.value(n).panelFound)
            last = n;
        showGrid(n);
        FillABSelect(n, antibiotics);
    }
    f.SetUnlockButtons(false);
    if (f.LoadLockStatus(TabCS))
        fraCS->setEnabled(false);
    return last;
}

bool CultureSection::ApplyExclusionABRule()
{
    bool changed = false;
    for (int n = 1; n <= 4; ++n) {
        // ApplyReportLimit takes marks off within the rows and says whether it had to; the message
        // comes once for each isolate over the limit. The return value of this method means
        // something else: that the number of rows changed, not that a mark did.
        const AbRows before = m_rows[size_t(n)];
        if (ApplyReportLimit(m_rows[size_t(n)]))
            iMsg(QStringLiteral("You have selected more than 23 antibiotics to report. Extra low priority "
                                "antibiotics will automatically be deselected"),
                 vbOKOnly, QStringLiteral("Quorvane"));
        showGrid(n);
        changed = changed || before.size() != m_rows[size_t(n)].size();
    }
    return changed;
}

bool CultureSection::QueryGent()
{
    QList<AbRows> grids;
    for (int n = 1; n <= 4; ++n)
        grids << m_rows[size_t(n)];
    const QString ward = f.cmbWard->currentText();
    // False covers two cases, no reminder due for this ward and these rows, and a reminder
    // answered with No. True means that the user said Yes.
    if (!GentamicinReminderDue(ward, grids))
        return false;
    return iMsg(GentamicinQuestion(ward), vbYesNo, QStringLiteral("Quorvane")) == vbYes;
}

// ---- the section

void CultureSection::clear()
{
    page();
    // With no state from a load, the emptied tab has no changes to report until load() runs again.
    m_atLoad.reset();
    for (int n = 1; n <= 4; ++n) {
        cmbOrgGroup[size_t(n)]->setEditText(QString());
        cmbOrgName[size_t(n)]->setEditText(QString());
        cmbQualifier[size_t(n)]->setEditText(QString());
        cmbABSelect[size_t(n)]->setCurrentIndex(-1);
        chkNonReportable[size_t(n - 1)]->setChecked(false);
        m_rows[size_t(n)].clear();
        showGrid(n);
    }
    f.txtMSC->clear();
    f.txtConC->clear();
    // The answers given for one sample must not apply to the next: an agreement to drop results,
    // or to keep an isolate, goes with the sample it was given for.
    m_prepared = false;
    m_keep.clear();
    m_dropUnshown.clear();
    m_gridGroup.fill(QString());
    m_loaded.fill(std::nullopt);
    for (auto& rows : m_loadedRows)
        rows.clear();
    for (auto& codes : m_validatedRows)
        codes.clear();
    m_written.reset();
    m_stale = false;
    m_namesAtLoad.clear();
}

bool CultureSection::load()
{
    page();
    bool found = false;
    // The isolates come first, because the grids are laid out for the groups then on the screen.
    // Each step has a trap of its own, so the sensitivities are still tried when the isolates
    // fail.
    trap(MicroScreenModule, QStringLiteral("LoadIsolates"), [&] { found = LoadIsolates(); });
    trap(MicroScreenModule, QStringLiteral("LoadSensitivities"), [&] { LoadSensitivities(); });
    m_prepared = false;
    m_keep.clear();
    m_dropUnshown.clear();
    // Taken last, once boxes and rows stand as loaded, so that filling them does not count as
    // editing.
    m_atLoad = CultureState(shownCulture());
    takeNamesAsLoaded();
    return found;
}

void CultureSection::takeNamesAsLoaded()
{
    m_namesAtLoad.clear();
    m_namesAtLoad.take(cmbOrgGroup);
    m_namesAtLoad.take(cmbOrgName);
}

bool CultureSection::askToRemoveIsolate()
{
    return ConfirmIsolateRemoval();
}

bool ConfirmIsolateRemoval()
{
    // Both steps are needed, a Yes and then the user's password. Either one failing returns false
    // after a message, and nothing has been changed by then.
    if (iMsg(QStringLiteral("You are about to remove this Organism and all its Sensitivities.\r\n"
                            "You will not be able to undo this action.\r\n\r\nDo you want to proceed?"),
             vbYesNo, QStringLiteral("Confirmation Required"), WarningColour) != vbYes) {
        iMsg(QStringLiteral("Action cancelled"), vbInformation, QStringLiteral("Quorvane"));
        return false;
    }
    const QString typed = iBOX(QStringLiteral("Please enter your password."), QStringLiteral("Confirmation Required"),
                               QString(), true);
    if (!VerifyUserPassword(typed)) {
        iMsg(QStringLiteral("Incorrect Password"), vbInformation, QStringLiteral("Quorvane"));
        return false;
    }
    return true;
}

bool CultureSection::prepareSave()
{
    page();
    // Earlier answers are dropped and the questions asked afresh, since the isolates may have been
    // edited in between.
    m_keep.clear();
    m_prepared = false;
    bool ok = true;
    trap(MicroScreenModule, QStringLiteral("SaveMicro"), [&] {
        // Antibiotics without a code are stored under "???": two of them on
        // one isolate would overwrite each other.
        for (int n = 1; n <= 4; ++n) {
            // One antibiotic without a code can be stored; the list comes back filled when several
            // on the same isolate would share the key. The message names them, joined with "and",
            // and the save stops at the first isolate affected.
            const QStringList shared = SharedUnknownCodes(m_rows[size_t(n)]);
            if (!shared.isEmpty()) {
                iMsg(QStringLiteral("Isolate %1: %2 have no antibiotic code and cannot be saved together.")
                         .arg(n)
                         .arg(shared.join(QStringLiteral(" and "))),
                     vbExclamation, QStringLiteral("Quorvane"));
                ok = false;
                return;
            }
        }
        // An emptied group deletes a stored isolate: the same question and
        // password as the Delete button; a refusal keeps the stored isolate.
        for (int n = 1; n <= 4; ++n)
            if (cmbOrgGroup[size_t(n)]->currentText().trimmed().isEmpty() && m_loaded[size_t(n)] &&
                !askToRemoveIsolate())
                m_keep.insert(n);
    });
    // Remembered so that beforeWrite() and save() do not ask the same questions twice.
    m_prepared = ok;
    return ok;
}

bool CultureSection::beforeWrite()
{
    page();
    // False stops the save when the rows cannot be stored as they are.
    if (!m_prepared && !prepareSave())
        return false;
    ApplyExclusionABRule();
    // Tells save() that the report limit was applied here, so it does not go over the rows and
    // show its message a second time.
    m_limitApplied = true;
    return true;
}

bool CultureSection::hasChanges() const
{
    // Compares the whole tab as one text. An edit that is undone by hand therefore no longer
    // counts as a change.
    return m_page && m_atLoad && CultureState(shownCulture()) != *m_atLoad;
}

void CultureSection::revert()
{
    if (hasChanges())
        load();
}

void CultureSection::takeSaved()
{
    // What was written becomes what was read. Without this, the next save would compare the stored
    // rows with values from before the last one and take the user's own change for another
    // workstation's.
    if (m_written) {
        for (auto it = m_written->isolates.cbegin(); it != m_written->isolates.cend(); ++it) {
            m_loaded[size_t(it.key())] = it->loaded;
            m_loadedRows[size_t(it.key())] = it->loadedRows;
        }
        m_written.reset();
        // The results given up were dealt with by that save, so the agreement is used up.
        m_dropUnshown.clear();
    }
    if (m_page) {
        m_atLoad = CultureState(shownCulture());
        takeNamesAsLoaded();
    }
}

void CultureSection::save()
{
    page();
    // Also works when beforeWrite() was not called. Here a refusal has to be raised as an error,
    // since save() returns nothing that could tell its caller.
    if (!m_prepared && !prepareSave())
        fail(QStringLiteral("The culture results were not saved"));
    if (!m_limitApplied)
        ApplyExclusionABRule();
    // Used up by this save, so the next one checks the limit anew.
    m_limitApplied = false;
    SaveCulture(CultureValidation::Keep);
    // Reached after a successful write. A save that throws leaves the answers standing, so trying
    // again does not repeat the questions.
    m_prepared = false;
    m_keep.clear();
}

void CultureSection::saveForValidation(bool validating)
{
    page();
    if (!m_prepared && !prepareSave())
        fail(QStringLiteral("The culture results were not saved"));
    // The results and the change of validation go through the same write, so they cannot be stored
    // one without the other here. Validate sets the validation, Withdraw takes it back, and an
    // ordinary save passes Keep.
    SaveCulture(validating ? CultureValidation::Validate : CultureValidation::Withdraw);
    m_prepared = false;
    m_keep.clear();
}

void CultureSection::setEntryEnabled(bool enabled)
{
    page();
    // Covers the isolates and the menu button at the top; the comment boxes lie outside this
    // frame.
    fraCS->setEnabled(enabled);
}

void CultureSection::fillNames()
{
    trap(MicroScreenModule, QStringLiteral("FillNameSensitivities"), [&] {
        const QString who = SensitivitiesSavedBy(f.shownSample());
        if (!who.isEmpty()) {
            f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
            f.txtWhoSaved->setVisible(true);
        }
    });
    MicroSection::fillNames();
}

// ---- handlers

// The tab's lists are not refilled afterwards: what was added there shows
// from the next opening of this screen.
void CultureSection::mnuCandSSub_Click(int index)
{
    trap(MicroScreenModule, QStringLiteral("mnuCandSSub_Click"), [&] {
        switch (index) {
        case 0: callOpener(MicroSideScreens::microSites); break;
        case 1:
            // "OR" is the list FillOrganisms reads for the group boxes.
            callOpener(MicroSideScreens::genericList, QStringLiteral("OR"), QStringLiteral("Organism Group"),
                       QStringLiteral("Organism Groups"));
            break;
        case 2: callOpener(MicroSideScreens::organisms); break;
        case 3: callOpener(MicroSideScreens::antibiotics); break;
        case 4: callOpener(MicroSideScreens::antibioticPanels); break;
        case 5: callOpener(MicroSideScreens::tabSetup); break;
        default: break;
        }
    });
}

// A new group lays the grid out afresh from its panel: the old group's
// stored results the new panel does not show would stay stored, hidden, and
// be reported under the new organism. They are given up only when the user
// agrees; otherwise the group and the grid stay as they were.
bool CultureSection::agreeToDropUnshown(int n)
{
    // The rows must already be those of the new panel when this runs. If five results are stored
    // and the new panel shows three of these antibiotics, the other two are returned and named in
    // the question.
    const QList<UnshownResult> gone = UnshownResults(m_rows[size_t(n)], m_loadedRows[size_t(n)]);
    if (gone.isEmpty()) {
        // An agreement from an earlier change of group is withdrawn when the present panel shows
        // everything that is stored.
        m_dropUnshown.remove(n);
        return true;
    }
    const QString stored = m_loaded[size_t(n)] ? IsolateEntryOf(*m_loaded[size_t(n)]).group : QString();
    if (iMsg(UnshownResultsQuestion(n, stored, cmbOrgGroup[size_t(n)]->currentText(), gone), vbYesNo,
             QStringLiteral("Quorvane")) != vbYes)
        return false;
    // Nothing is deleted yet. The answer travels with shownCulture() and takes effect at the save.
    m_dropUnshown.insert(n);
    return true;
}

void CultureSection::cmbOrgGroup_Click(int n)
{
    // The new panel is laid out before the question, because the question depends on what it
    // leaves out. The copy brings the rows back when the user refuses. By then the box already
    // shows the new group, so the old name comes from m_gridGroup.
    const AbRows before = m_rows[size_t(n)];
    FillAbGrid(n);
    if (!agreeToDropUnshown(n)) {
        cmbOrgGroup[size_t(n)]->setEditText(m_gridGroup[size_t(n)]);
        m_rows[size_t(n)] = before;
        showGrid(n);
        return;
    }
    m_gridGroup[size_t(n)] = cmbOrgGroup[size_t(n)]->currentText();
    // Both lists depend on what has just changed: the antibiotics still to be picked on the rows,
    // the organism names on the group.
    FillABSelect(n);
    FillOrgNames(n);
    edited();
    grdAB[size_t(n)]->setVisible(true);
}

// A group or organism as loaded is left as stored; a code typed becomes its
// name, and an E. coli O157 entered brings its comment.
void CultureSection::cmbOrgGroup_LostFocus(int n)
{
    if (!m_namesAtLoad.typed(cmbOrgGroup[size_t(n)]))
        return;
    // An empty answer means that the text is not a code of the list, and it stays as typed.
    const QString text = ListTextForCode(QStringLiteral("OR"), cmbOrgGroup[size_t(n)]->currentText());
    if (!text.isEmpty())
        cmbOrgGroup[size_t(n)]->setEditText(text);
}

void CultureSection::cmbOrgName_LostFocus(int n)
{
    QComboBox* c = cmbOrgName[size_t(n)];
    if (!m_namesAtLoad.typed(c))
        return;
    // The code is replaced first, so that the comment rule below sees the full organism name and
    // not the code.
    const QString name = OrganismNameForCode(c->currentText());
    if (!name.isEmpty())
        c->setEditText(name);
    // The rule gets the configured text, the organism and the comment already in the box. Without
    // a sample number no comment is added.
    const QString option = GetOptionSetting(QStringLiteral("MicrobiologyEColi0157Comment"), QString());
    if (f.SampleIDWithOffset != 0 && EColiCommentDue(option, c->currentText(), f.txtMSC->toPlainText()))
        f.appendRuleComment(QStringLiteral("MicroCS"), option, QStringLiteral("E. coli O157"));
}

bool CultureSection::changeResults(const QString& procedure, const QString& caption,
                                   const std::function<void()>& change)
{
    // Used for changes that are stored at once instead of waiting for the save. The state of the
    // section as it was read goes along, and a section that no longer matches it is refused and
    // shown again. Callers change their rows only when this returns true, so the screen does not
    // run ahead of what is stored.
    const SectionAsRead asRead = f.sectionAsRead(TabCS);
    // A change that fails for another reason is told too: it must not look done.
    return changeOrTell(
        MicroScreenModule, procedure, caption, QStringLiteral("culture"), f.txtSampleID->text(),
        [&] { StoreSectionResults(asRead, change); }, [this] { f.showSectionStateAgain(TabCS); },
        {f.sectionLocksRecord()});
}

bool CultureSection::recordForced(int n, const QStringList& names, bool report, const QString& caption)
{
    const qint64 id = f.shownSample();
    // All the names go into one change, so a group of antibiotics is recorded together or not at
    // all.
    return changeResults(QStringLiteral("SetAsForced"), caption, [&] {
        for (const QString& name : names)
            SetAsForced(id, n, name, report);
    });
}

void CultureSection::cmdDelete_Click(int n)
{
    // The sample is shown again after the delete: what was typed and not
    // saved is asked about first.
    if (!f.askToSaveChanges())
        return;
    if (!askToRemoveIsolate())
        return;
    // The isolate goes only while it holds what was read, and its
    // sensitivities only as the grid read them: one changed, validated or
    // added at another workstation meanwhile is refused in one sentence.
    // Nor from a culture validated or locked at another workstation since.
    changeResults(QStringLiteral("cmdDelete_Click"), cmdDelete[size_t(n)]->text(), [&] {
        // The delete works on a copy, so m_loadedRows still holds what was read if the change
        // fails.
        QHash<QString, LoadedValues> rows = m_loadedRows[size_t(n)];
        // The sensitivities go before the isolate they belong to, within the same change.
        DeleteIsolateSensitivities(db::Cnxn(0), f.shownSample(), n, rows);
        DeleteIsolate(f.shownSample(), n, m_loaded[size_t(n)], m_validatedRows[size_t(n)]);
    });
    // Everything is read again whether or not the delete went through, so after a refusal the
    // screen shows what is stored.
    f.LoadAllDetails();
}

void CultureSection::grdAB_Click(int n, int row, int col)
{
    if (!fraCS->isEnabled())
        return;
    edited();
    FlexGrid* g = grdAB[size_t(n)];
    AbRows& rows = m_rows[size_t(n)];
    // An empty grid still has one blank row, which has no entry behind it.
    if (row < 1 || row > rows.size() || col < 0)
        return;
    // A reference into m_rows, so setting it changes the isolate itself. It is invalid once a row
    // is removed, and the removal branch below returns without using it again.
    AbRow& r = rows[row - 1];
    const qint64 id = f.shownSample();
    if (col == 0 && r.forced) {
        // The grid is disabled while the question is open, so that another click on it is not
        // taken up.
        g->setEnabled(false);
        const bool remove = iMsg(QStringLiteral("Remove ") + r.name.trimmed() + QStringLiteral(" from List?"), vbYesNo,
                                 QStringLiteral("Quorvane")) == vbYes;
        // The stored result goes only while it is as read: one entered or
        // changed at another workstation meanwhile is refused in one sentence.
        if (remove && changeResults(QStringLiteral("grdAB_Click"),
                                    QStringLiteral("Remove ") + r.name.trimmed() + QStringLiteral(" from List"), [&] {
                DeleteSensitivities(id, n, {r.name.trimmed()}, m_loadedRows[size_t(n)]);
            })) {
            rows.removeAt(row - 1);
            showGrid(n);
            FillABSelect(n);
        }
        g->setEnabled(true);
        return;
    }
    if (col == 1) {
        static const QStringList cycle{QString(), QStringLiteral("R"), QStringLiteral("S"), QStringLiteral("I")};
        const int at = cycle.indexOf(r.rsi);
        r.rsi = at < 0 || at == 3 ? QString() : cycle[at + 1];
        QComboBox* org = cmbOrgName[size_t(n)];
        // A new result can bring another organism name with it. The box is set only when the name
        // differs.
        const QString renamed = OxacillinLink(r.rsi, r.name, org->currentText());
        if (renamed != org->currentText())
            org->setEditText(renamed);
        // Without an S/R result there is nothing to report or to suppress, so the mark is taken
        // off altogether.
        if (r.rsi.isEmpty()) {
            r.report = ReportMark::None;
        } else if (AutoReportAwaitsQuestion(r)) {
            // Painted before the question, so the user sees the new result while deciding.
            showGrid(n);
            const bool report = iMsg(ExcludedReportQuestion(r.cpo, r.name), vbYesNo + vbQuestion) == vbYes;
            // The tick shows the mark as recorded: one that could not be
            // recorded (told) leaves the row crossed, as a No does.
            r.report = report && recordForced(n, {r.name}, true, ReportCaption(r.name, true)) ? ReportMark::Tick
                                                                                            : ReportMark::Cross;
        } else {
            r.report = AutoReportAB(r) ? ReportMark::Tick : ReportMark::Cross;
        }
    } else if (col == 2) {
        // False means that the user said No or the mark could not be recorded; the row is
        // unchanged then and needs no repaint.
        if (!TurnReportMark(r, [&](bool report) {
                return recordForced(n, {r.name}, report, ReportCaption(r.name, report));
            }))
            return;
    }
    showGrid(n);
    g->setLeftCol(0);
}

bool TurnReportMark(AbRow& r, const std::function<bool(bool report)>& record)
{
    // A cross and an empty mark both turn into a tick, and a tick turns into a cross. The question
    // is asked only on the way to a tick, and only for an antibiotic with an exclusion.
    const bool report = r.report != ReportMark::Tick;
    if (report && !r.cpo.isEmpty() && iMsg(ExcludedReportQuestion(r.cpo, r.name), vbYesNo + vbQuestion) != vbYes)
        return false;
    // Recorded before the row is changed, so a failed record leaves the mark as it was.
    if (!record(report))
        return false;
    r.report = report ? ReportMark::Tick : ReportMark::Cross;
    return true;
}

void CultureSection::cmbABSelect_Click(int n)
{
    const QString name = cmbABSelect[size_t(n)]->currentText();
    if (name.isEmpty())
        return;
    // The antibiotic joins the end of the rows. Refilling the pick list afterwards keeps it in
    // step with the rows, and the new row is stored with the next save.
    m_rows[size_t(n)] << PickedRow(f.SampleIDWithOffset, n, name);
    showGrid(n);
    FillABSelect(n);
    edited();
}

void CultureSection::cmdUseSecondary_Click(int n)
{
    PanelRules rules;
    rules.patient = patient();
    // The rows already on the grid are passed in with the group, site and patient. When nothing
    // comes back, the grid and the change mark stay untouched.
    const AbRows added = SecondaryPanel(f.shownSample(), n,
                                        cmbOrgGroup[size_t(n)]->currentText(), site(), rules, m_rows[size_t(n)]);
    if (added.isEmpty())
        return;
    m_rows[size_t(n)] << added;
    showGrid(n);
    FillABSelect(n);
    edited();
}

void CultureSection::cmdRemoveSecondary_Click(int n)
{
    const qint64 id = f.shownSample();
    AbRows& rows = m_rows[size_t(n)];
    // The names are collected first, because the stored results have to go before the rows may
    // leave the grid.
    QStringList secondary;
    for (const AbRow& r : rows)
        if (r.secondary)
            secondary << r.name;
    // Together, and only while each stored result is as read.
    if (!changeResults(QStringLiteral("cmdRemoveSecondary_Click"), cmdRemoveSecondary[size_t(n)]->text(),
                       [&] { DeleteSensitivities(id, n, secondary, m_loadedRows[size_t(n)]); }))
        return;
    // From the end backwards, so that a removal does not shift the rows still to be visited. Going
    // forwards, removing row 2 would move row 3 into its place and the loop would step over it.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (rows[i].secondary)
            rows.removeAt(i);
    showGrid(n);
    FillABSelect(n);
}

void CultureSection::lblSetAllS_Click(int n)
{
    // Every named row becomes S and is crossed, so none is reported until it is ticked. This
    // changes the rows alone and is stored with the next save.
    for (AbRow& r : m_rows[size_t(n)])
        if (!r.name.isEmpty()) {
            r.rsi = QStringLiteral("S");
            r.report = ReportMark::Cross;
        }
    showGrid(n);
    edited();
}

void CultureSection::lblSetAllR_Click(int n)
{
    blockReport(n, BlockReport::SetAllResistant);
}

void CultureSection::cmdReportAll_Click(int n)
{
    blockReport(n, BlockReport::ReportAll);
}

// The rows without an exclusion are ticked at once; the excluded ones only
// after one question that names them all.
void CultureSection::blockReport(int n, BlockReport block)
{
    AbRows& rows = m_rows[size_t(n)];
    // The rows are changed in place. What comes back are the positions of the excluded ones, which
    // wait for the question below; when there are none, the method is done.
    const QList<int> excluded = ApplyBlockReport(rows, block);
    showGrid(n);
    edited();
    if (excluded.isEmpty() || iMsg(ExcludedReportQuestion(rows, excluded), vbYesNo + vbQuestion) != vbYes)
        return;
    // The excluded rows are recorded together and ticked only once stored;
    // a failure (told) leaves them crossed.
    QStringList names;
    for (int i : excluded)
        names << rows[i].name;
    const QString caption = block == BlockReport::SetAllResistant ? QStringLiteral("Set All Resistant")
                                                                   : cmdReportAll[size_t(n)]->text();
    if (!recordForced(n, names, true, caption))
        return;
    for (int i : excluded)
        rows[i].report = ReportMark::Tick;
    showGrid(n);
}

void CultureSection::cmdReportNone_Click(int n)
{
    // The S/R results stay; only the marks change. Unlike a tick set or taken off in the grid,
    // this records nothing at once and waits for the save.
    for (AbRow& r : m_rows[size_t(n)])
        if (!r.name.isEmpty())
            r.report = ReportMark::Cross;
    showGrid(n);
    edited();
}

std::unique_ptr<MicroSection> CreateIdentificationSection(frmEditMicrobiologyNew& screen)
{
    return std::make_unique<IdentificationSection>(screen);
}

std::unique_ptr<MicroSection> CreateCultureSection(frmEditMicrobiologyNew& screen)
{
    // The hook lets the main screen ask the gentamicin question without knowing this class. It
    // captures nothing and finds the section through the screen it is given; if tab 4 holds no
    // section of this type, the answer is No.
    MicroScreenHooks::queryGentamicin = [](frmEditMicrobiologyNew& f) {
        auto* s = dynamic_cast<CultureSection*>(f.section(TabCS));
        return s && s->QueryGent();
    };
    return std::make_unique<CultureSection>(screen);
}

} // namespace qv
