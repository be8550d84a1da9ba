/*
 * Builds a screen of six organism frames, each with two stain pick lists, six click-through test
 * boxes and a notes line, and moves their contents between the widgets and the stored isolate
 * rows. The header supplies the sample number, LoadIdent fills the frames and keeps two baselines
 * per isolate: the entry as shown and the row as read. Whether anything is unsaved is found by
 * comparing the boxes with the first baseline, not by a flag, and a save hands over the second so
 * that it is made against what was read. setHeader has to come before the screen is shown, because
 * the first show triggers the load.
 */
#include "micro/screens/frmEditIdentification.h"
#include "frame/widgets/LeaveGuard.h"
#include "micro/screens/IdentRow.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroSample.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace frmEditIdentificationFile {

const QString kModule = QStringLiteral("frmEditIdentification");

// Steps a cycled box on a click or a key press (the key is not typed).
class CycleFilter : public QObject {
public:
    CycleFilter(QObject* parent, std::function<void(QLineEdit*)> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            m_fn(static_cast<QLineEdit*>(o));
            // The release is passed on, so the line edit still does its own mouse handling after
            // the step.
            return false;
        }
        // Only the ZN and indole boxes step on a key (the others on a click only).
        if (e->type() == QEvent::KeyPress && static_cast<QObject*>(o)->property("Tag").toString().isEmpty()) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Keys without text, such as the arrows, pass through. Tab does carry text, so it is
            // excluded by name; otherwise the keyboard could not leave the box.
            if (!k->text().isEmpty() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
                m_fn(static_cast<QLineEdit*>(o));
                return true;
            }
        }
        return false;
    }

private:
    std::function<void(QLineEdit*)> m_fn;
};

} // namespace frmEditIdentificationFile

frmEditIdentification::frmEditIdentification(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEditIdentification"));
    setWindowTitle(QStringLiteral("Quorvane - Blood Culture Identification"));
    auto* v = new QVBoxLayout(this);
    header = new SampleHeader;
    v->addWidget(header);

    const QStringList gram = ListTexts(QStringLiteral("GS"));
    const QStringList wet = ListTexts(QStringLiteral("WP"));
    // One filter serves the boxes of all six frames. Only line edits made by the box helper get
    // it, which is what makes the filter's casts to QLineEdit valid.
    auto* cycles = new frmEditIdentificationFile::CycleFilter(this, [this](QLineEdit* b) { boxClicked(b); });
    auto* grid = new QGridLayout;
    v->addLayout(grid, 1);
    // Isolates are numbered from 1 and the arrays have seven places, so the number is the index
    // and place 0 stays null.
    for (int n = 1; n <= 6; ++n) {
        auto* fr = new QGroupBox(QStringLiteral("Organism %1").arg(n));
        fr->setObjectName(QStringLiteral("FrameExtras_%1").arg(n));
        FrameExtras[size_t(n)] = fr;
        auto* g = new QGridLayout(fr);
        auto combo = [&](const QString& name, const QStringList& items) {
            auto* c = new QComboBox;
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setObjectName(QStringLiteral("%1_%2").arg(name).arg(n));
            c->addItems(items);
            // Adding items to an empty combo box selects the first one; clearing the text keeps an
            // untouched isolate from showing a stain nobody chose.
            c->setEditText(QString());
            return c;
        };
        cmbGram[size_t(n)] = combo(QStringLiteral("cmbGram"), gram);
        cmbWetPrep[size_t(n)] = combo(QStringLiteral("cmbWetPrep"), wet);
        SetComboDropWidth(cmbGram[size_t(n)]);
        auto box = [&](const QString& name, const QString& tag) {
            auto* e = new QLineEdit;
            e->setObjectName(QStringLiteral("%1_%2").arg(name).arg(n));
            // The notes are typed freely. Every other box is read-only and changes through the
            // filter, and its tag tells boxClicked which cycle to step; ZN and indole have an
            // empty tag, which also lets them step on a key.
            if (!name.startsWith(QLatin1String("txtNotes"))) {
                e->setReadOnly(true);
                e->setProperty("Tag", tag);
                e->installEventFilter(cycles);
            }
            return e;
        };
        txtZN[size_t(n)] = box(QStringLiteral("txtZN"), {});
        txtIndole[size_t(n)] = box(QStringLiteral("txtIndole"), {});
        txtCoagulase[size_t(n)] = box(QStringLiteral("txtCoagulase"), QStringLiteral("Coa"));
        txtCatalase[size_t(n)] = box(QStringLiteral("txtCatalase"), QStringLiteral("Cat"));
        txtOxidase[size_t(n)] = box(QStringLiteral("txtOxidase"), QStringLiteral("Oxi"));
        txtReincubation[size_t(n)] = box(QStringLiteral("txtReincubation"), QStringLiteral("Rei"));
        txtNotes[size_t(n)] = box(QStringLiteral("txtNotes"), {});
        const QList<QPair<QString, QWidget*>> rows{
            {QStringLiteral("Gram"), cmbGram[size_t(n)]},           {QStringLiteral("Wet Prep"), cmbWetPrep[size_t(n)]},
            {QStringLiteral("ZN"), txtZN[size_t(n)]},               {QStringLiteral("Indole"), txtIndole[size_t(n)]},
            {QStringLiteral("Coagulase"), txtCoagulase[size_t(n)]}, {QStringLiteral("Catalase"), txtCatalase[size_t(n)]},
            {QStringLiteral("Oxidase"), txtOxidase[size_t(n)]},     {QStringLiteral("Reincubation"), txtReincubation[size_t(n)]},
            {QStringLiteral("Notes"), txtNotes[size_t(n)]}};
        int r = 0;
        for (const auto& [caption, w] : rows) {
            g->addWidget(new QLabel(caption), r, 0);
            g->addWidget(w, r++, 1);
        }
        g->setVerticalSpacing(2);
        // Three frames to a row: isolate 5 gives (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1, the middle
        // of the second row.
        grid->addWidget(fr, (n - 1) / 3, (n - 1) % 3);
        for (const auto& [c, type] : {std::pair{cmbGram[size_t(n)], QStringLiteral("GS")},
                                      std::pair{cmbWetPrep[size_t(n)], QStringLiteral("WP")}}) {
            // The handler runs long after this loop has ended, so it captures plain copies of the
            // pair's parts.
            QComboBox* combo = c;
            const QString t = type;
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, n, combo, t] {
                trap(frmEditIdentificationFile::kModule, QStringLiteral("cmbGram_LostFocus"), [&] {
                    // A stain as loaded is left as stored; a code typed becomes its text.
                    const IdentEntry atLoad = m_loadedEntries.value(n);
                    if (combo->currentText() == (t == QLatin1String("GS") ? atLoad.gram : atLoad.wetPrep))
                        return;
                    // Text that matches no code gives an empty result and is left as typed, so a
                    // stain outside the list can still be entered.
                    const QString text = ListTextForCode(t, combo->currentText());
                    if (!text.isEmpty())
                        combo->setEditText(text);
                });
            });
        }
    }
    auto* buttons = new QHBoxLayout;
    cmdViewReports = new QPushButton(QStringLiteral("Reports"));
    cmdViewReports->setObjectName(QStringLiteral("cmdViewReports"));
    cmdSaveMicro = new QPushButton(QStringLiteral("&Save"));
    cmdSaveMicro->setObjectName(QStringLiteral("cmdSaveMicro"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdViewReports);
    buttons->addStretch();
    buttons->addWidget(cmdSaveMicro);
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    setCancelButton(cmdCancel);
    cmdViewReports->setEnabled(bool(MicroSideScreens::printedReports));
    connect(cmdSaveMicro, &QPushButton::clicked, this, [this] { cmdSaveMicro_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdViewReports, &QPushButton::clicked, this, [this] { cmdViewReports_Click(); });
}

// Only marks the entries as not loaded; the new sample's rows are read at the next show event, and
// until then the boxes hold the old ones.
void frmEditIdentification::setHeader(const BloodCultureHeader& h)
{
    header->setHeader(h);
    m_loaded = false;
}

void frmEditIdentification::GetSampleIDWithOffset()
{
    SampleIDWithOffset = StoredMicroNumber(header->header().lblSampleID);
}

// Loaded when the screen opens (and after its own save), not at every
// activation: coming back from the reports viewer keeps unsaved entries.
void frmEditIdentification::showEvent(QShowEvent* e)
{
    Screen::showEvent(e);
    if (!m_loaded) {
        // Set before the load, so a load that fails is not repeated at the next show.
        m_loaded = true;
        LoadIdent();
    }
}

// ZN and indole are recognised by pointer and have their own sequences; the remaining boxes step
// by tag, "Coa" for coagulase for example.
void frmEditIdentification::boxClicked(QLineEdit* b)
{
    for (int n = 1; n <= 6; ++n) {
        if (b == txtZN[size_t(n)]) {
            b->setText(NextZN(b->text()));
            return;
        }
        if (b == txtIndole[size_t(n)]) {
            b->setText(NextIndole(b->text()));
            return;
        }
    }
    b->setText(micro::ClickMe(b->text(), b->property("Tag").toString()));
}

IdentEntry frmEditIdentification::shown(int n) const
{
    return ReadIdentRow(*this, n);
}

void frmEditIdentification::LoadIdent()
{
    trap(frmEditIdentificationFile::kModule, QStringLiteral("LoadIdent"), [&] {
        GetSampleIDWithOffset();
        // All six are cleared first, because only isolates with a stored row are filled below; the
        // others would keep the previous sample's tests.
        for (int n = 1; n <= 6; ++n)
            ClearIdentRow(*this, n);
        m_rowsRead.clear();
        const auto stored = micro::LoadIdentRows(SampleIDWithOffset, 1, 6);
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            ShowIdentRow(*this, it.key(), IdentEntryOf(it.value()));
            m_rowsRead.insert(it.key(), it.value());
        }
    });
    // The baseline is taken from the boxes rather than from the rows, so a value the widgets
    // present differently does not count as an edit.
    for (int n = 1; n <= 6; ++n)
        m_loadedEntries.insert(n, shown(n));
}

namespace frmEditIdentificationFile {

// Lists the entry's tests in a fixed order so that two entries compare in one step. A test added
// to the screen must be added here too, or a change to it alone would be neither asked about nor
// saved.
QStringList fields(const IdentEntry& e)
{
    return QStringList{e.gram, e.zn, e.wetPrep, e.indole, e.coagulase, e.catalase, e.oxidase, e.reincubation, e.notes};
}

} // namespace frmEditIdentificationFile

bool frmEditIdentification::unsaved() const
{
    for (int n = 1; n <= 6; ++n)
        if (frmEditIdentificationFile::fields(shown(n)) != frmEditIdentificationFile::fields(m_loadedEntries.value(n)))
            return true;
    return false;
}

bool frmEditIdentification::Form_QueryUnload()
{
    // The question comes only when something differs; Yes closes and gives the entries up.
    return !unsaved() || iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
}

bool frmEditIdentification::SaveIdent()
{
    GetSampleIDWithOffset();
    // No sample, like no changes below, counts as success with nothing written; false is kept for
    // a save that did not go through.
    if (SampleIDWithOffset == 0)
        return true;
    // Only the isolates whose tests changed since the load, each test over
    // the value read: another isolate's row, or another test, stored
    // meanwhile at another workstation stays.
    QMap<int, IdentEdit> shownTests;
    // If only isolate 3's notes were altered, the map holds key 3 alone, with its nine tests as
    // shown and its row as read. An isolate that had no row passes an empty optional.
    for (int n = 1; n <= 6; ++n)
        if (frmEditIdentificationFile::fields(shown(n)) != frmEditIdentificationFile::fields(m_loadedEntries.value(n)))
            shownTests.insert(n, {shown(n), m_rowsRead.value(n)});
    if (shownTests.isEmpty())
        return true;
    return SaveOrTell(
        frmEditIdentificationFile::kModule, QStringLiteral("SaveIdent"), QStringLiteral("identification tests"),
        header->header().lblSampleID, [&] { SaveIdents(SampleIDWithOffset, shownTests, UserName); },
        [&] { readAgainKeepingTyped(); }, {}, QStringLiteral("The identification tests could not be saved."));
}

void frmEditIdentification::readAgainKeepingTyped()
{
    const auto stored = micro::LoadIdentRows(SampleIDWithOffset, 1, 6);
    for (int n = 1; n <= 6; ++n) {
        const IdentEntry now = stored.contains(n) ? IdentEntryOf(stored.value(n)) : IdentEntry{};
        // This comparison needs the old baseline, so it must precede the insert below. With A
        // loaded, B typed and C now stored, the box keeps B and the baseline becomes C; the
        // isolate still counts as unsaved and the next save is made over C.
        if (frmEditIdentificationFile::fields(shown(n)) == frmEditIdentificationFile::fields(m_loadedEntries.value(n)))
            ShowIdentRow(*this, n, now);
        m_loadedEntries.insert(n, now);
        m_rowsRead.insert(n, stored.contains(n) ? std::optional<LoadedValues>(stored.value(n)) : std::nullopt);
    }
}

void frmEditIdentification::cmdSaveMicro_Click()
{
    if (!SaveIdent())
        return;
    // Reloading clears the boxes, so it may follow only a successful save. It also renews both
    // baselines, which the next save is compared with.
    LoadIdent();
}

void frmEditIdentification::cmdCancel_Click()
{
    unload();
}

void frmEditIdentification::cmdViewReports_Click()
{
    GetSampleIDWithOffset();
    // The opener is tested again at the press, since the button's state was settled once, when the
    // screen was built. Nothing is saved first: the viewer gets the sample number, not the entries
    // on show.
    if (SampleIDWithOffset != 0 && MicroSideScreens::printedReports)
        MicroSideScreens::printedReports(SampleIDWithOffset, QStringLiteral("N"));
}

} // namespace qv

#include "moc_frmEditIdentification.cpp"
