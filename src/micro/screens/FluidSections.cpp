/*
 * Builds and runs three tabs of the microbiology sample screen: fluids and CSF, RSV, and reducing
 * substances. In each section page() creates the widgets once, and it has to run first because
 * clear(), load() and save() use those widgets without checking them. load() reads the stored
 * generic results for f.SampleIDWithOffset and keeps two things: the raw stored values and the
 * state the controls then show. save() compares the controls with that state and writes only what
 * differs, passing the raw value along as the one it expects to replace. What was written waits in
 * m_saving until takeSaved() makes it the new baseline. The fluids tab can also order chemistry on
 * an in-house sample and show that sample's results.
 */
#include "micro/screens/FluidSections.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include "micro/FluidResults.h"
#include "micro/MicroSample.h"
#include "micro/screens/ColouredControls.h"
#include "micro/screens/FluidSiteScreens.h"
#include "micro/screens/MicroEvents.h"
#include "micro/Isolates.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace FluidSectionsFile {

// The low byte is red and the high byte blue, as in Visual Basic colours, so this is yellow; read
// as RGB it would be cyan.
constexpr long vbYellowColour = 0x00FFFF;

// The position in this table is the index shared by txtBioResult, chkBio, m_chemistryShownFrom,
// InHouseLongNames() and the tests of an in-house order. The first six are the fluid tests and the
// last two the CSF tests. Glucose and protein occur in both groups, so only these names tell the
// two apart in storage; reordering one table without the others would file results under the wrong
// test.
const char* const ChemistryNames[8] = {"FluidGlucose", "FluidProtein", "FluidAlbumin", "FluidGlobulin",
                                       "FluidLDH",     "FluidAmylase", "CSFGlucose",   "CSFProtein"};

// One entry of the Lists menu: the menu caption with its shortcut mark, the list type that also
// keys micro::ListTexts, and the singular and plural wording passed to the list editor.
struct FluidList {
    const char* caption;
    const char* type;
    const char* name;
    const char* names;
};
// The row number is the index given to mnuListsFluidsSub_Click, where 7 already means the sites
// screen. Another row needs that index moved, along with the loop in page() and the range check in
// the click handler.
const FluidList FluidLists[7] = {
    {"&Appearance", "FA", "Fluid Appearance", "Fluid Appearances"},
    {"Cell Co&unt", "CC", "Cell Count", "Cell Counts"},
    {"&Gram Stain", "CG", "Gram Stain Result", "Gram Stain Results"},
    {"&ZN Stain", "FluidZN", "ZN Stain Result", "ZN Stain Results"},
    {"&Leishman's Stain", "CL", "Leishman's Stain Result", "Leishman's Stain Results"},
    {"&Wet Prep", "FW", "Wet Prep", "Wet Preps"},
    {"&Crystals", "FC", "Crystal", "Crystals"},
};

QComboBox* combo(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    return c;
}

QLabel* resultLabel(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // An answer label is empty until it is clicked, so the minimum width keeps it wide enough to
    // see and to hit.
    l->setMinimumWidth(140);
    return l;
}

// Keeps the combo's text while its list is filled again.
void fillKeeping(QComboBox* c, const QString& type)
{
    // Taken before clear(), which on an editable combo empties the typed text together with the
    // items.
    const QString kept = c->currentText();
    c->clear();
    for (const QString& text : micro::ListTexts(type))
        c->addItem(text.trimmed());
    // Adding the first item to an empty combo makes it current and puts its text in the edit
    // field. The index is therefore reset first and the kept text put back last; in the other
    // order the reset would wipe it. A text that is not in the new list survives this way too.
    c->setCurrentIndex(-1);
    c->setEditText(kept);
    SetComboDropWidth(c);
}

// Puts the tab's valid and printed marks side by side. The labels belong to the screen and are
// indexed by tab number; a tab may lack either, so null ones are passed over.
void placeMarks(frmEditMicrobiologyNew& f, int tab, QVBoxLayout* v)
{
    auto* marks = new QHBoxLayout;
    for (QLabel* mark : {f.lblValid[size_t(tab)], f.lblPrinted[size_t(tab)]})
        if (mark)
            marks->addWidget(mark);
    marks->addStretch();
    v->addLayout(marks);
}

} // namespace FluidSectionsFile

// ------------------------------------------------------------------ fluids and CSF

FluidsSection::FluidsSection(frmEditMicrobiologyNew& screen) : MicroSection(screen, TabFluids) {}

QWidget* FluidsSection::page()
{
    // The page is built once and then handed out again. A second build would put another layout on
    // the screen's fraValid frame and connect new widgets in place of those that hold the results.
    if (m_page)
        return m_page;
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("fraSection_9"));
    auto* v = new QVBoxLayout(m_page);
    QWidget* valid = f.fraValid[size_t(TabFluids)];
    auto* validLayout = new QVBoxLayout(valid);
    fraCSF = new QGroupBox(QStringLiteral("Fluids / CSF"));
    fraCSF->setObjectName(QStringLiteral("fraCSF"));
    auto* g = new QGridLayout(fraCSF);

    // Chemistry and its in-house order.
    auto* external = new QGroupBox(QStringLiteral("External"));
    auto* eg = new QGridLayout(external);
    static const char* const captions[8] = {"Glucose", "Tot Protein", "Albumin", "Globulin",
                                            "LDH",     "Amylase",     "Glucose", "Protein"};
    eg->addWidget(new QLabel(QStringLiteral("Fluids")), 0, 0);
    eg->addWidget(new QLabel(QStringLiteral("CSF")), 7, 0);
    for (int i = 0; i < 8; ++i) {
        chkBio[size_t(i)] = new QCheckBox(QLatin1String(captions[i]));
        chkBio[size_t(i)]->setObjectName(QStringLiteral("chkBio_%1").arg(i));
        txtBioResult[size_t(i)] = new QLineEdit;
        txtBioResult[size_t(i)]->setObjectName(QStringLiteral("txtBioResult_%1").arg(i));
        // textEdited fires for typing only, not for setText(), so filling the fields in load() or
        // clear() does not count as an edit.
        QObject::connect(txtBioResult[size_t(i)], &QLineEdit::textEdited, m_page, [this] { edited(); });
        // Leaves grid row 7 free for the CSF heading: amylase, i = 5, goes to row 6, while CSF
        // glucose, i = 6, goes to row 8.
        const int row = i < 6 ? i + 1 : i + 2;
        eg->addWidget(chkBio[size_t(i)], row, 0);
        eg->addWidget(txtBioResult[size_t(i)], row, 1);
    }
    txtInHouseSID = new QLineEdit;
    txtInHouseSID->setObjectName(QStringLiteral("txtInHouseSID"));
    // The in-house number and the ticks beside the chemistry are the order
    // "Order Tests" places; a result save stores nothing of them, so typing
    // them offers no save and leaving the sample asks nothing about them.
    cmdOrderInHouse = new QPushButton(QStringLiteral("Order Tests"));
    cmdOrderInHouse->setObjectName(QStringLiteral("cmdOrderInHouse"));
    QObject::connect(cmdOrderInHouse, &QPushButton::clicked, m_page, [this] { cmdOrderInHouse_Click(); });
    eg->addWidget(new QLabel(QStringLiteral("In House Sample ID")), 10, 0);
    eg->addWidget(txtInHouseSID, 10, 1);
    eg->addWidget(cmdOrderInHouse, 11, 1);
    g->addWidget(external, 0, 0, 6, 1);

    // Cell counts of three specimens.
    auto* haem = new QGroupBox(QStringLiteral("Cell Counts"));
    auto* hg = new QGridLayout(haem);
    static const char* const rows[4] = {"Red Cells", "White Cells", "Polymorphs %", "Mononuclear %"};
    for (int r = 0; r < 4; ++r) {
        hg->addWidget(new QLabel(QLatin1String(rows[r])), r, 0);
        for (int s = 0; s < 3; ++s) {
            // Three fields to a row, numbered across: row 2 (polymorphs) and specimen column 1
            // give 2 * 3 + 1 = 7, which is stored as CSFHaem7. The stored names rest on this
            // numbering.
            const int i = r * 3 + s;
            txtHaem[size_t(i)] = new QLineEdit;
            txtHaem[size_t(i)]->setObjectName(QStringLiteral("txtHaem_%1").arg(i));
            QObject::connect(txtHaem[size_t(i)], &QLineEdit::textEdited, m_page, [this] { edited(); });
            hg->addWidget(txtHaem[size_t(i)], r, s + 1);
        }
    }
    g->addWidget(haem, 0, 1, 1, 2);

    // Stains and appearance.
    cmbFluidAppearance = {FluidSectionsFile::combo(QStringLiteral("cmbFluidAppearance_0")),
                          FluidSectionsFile::combo(QStringLiteral("cmbFluidAppearance_1"))};
    cmbFluidGram = {FluidSectionsFile::combo(QStringLiteral("cmbFluidGram_0")),
                    FluidSectionsFile::combo(QStringLiteral("cmbFluidGram_1"))};
    cmbZN = FluidSectionsFile::combo(QStringLiteral("cmbZN"));
    cmbFluidLeishmans = FluidSectionsFile::combo(QStringLiteral("cmbFluidLeishmans"));
    cmbFluidWetPrep = FluidSectionsFile::combo(QStringLiteral("cmbFluidWetPrep"));
    cmbFluidCrystals = FluidSectionsFile::combo(QStringLiteral("cmbFluidCrystals"));
    // The array called cmbFluidAppearance holds two different things: element 0 is the cell count,
    // filled from list CC, and element 1 the appearance, filled from list FA. They are stored as
    // FluidAppearance0 and FluidAppearance1.
    const QList<QPair<const char*, QComboBox*>> combos{
        {"Cell Count", cmbFluidAppearance[0]}, {"Appearance", cmbFluidAppearance[1]}, {"Gram Stain", cmbFluidGram[0]},
        {"Gram Stain 2", cmbFluidGram[1]},    {"ZN Stain", cmbZN},                   {"Leishman's", cmbFluidLeishmans},
        {"Wet Prep", cmbFluidWetPrep},        {"Crystals", cmbFluidCrystals}};
    // Row 0 is taken by the cell counts. The eight combos fill rows 1 to 8 and leave r at 9, which
    // is where the antigen box goes below.
    int r = 1;
    for (const auto& [caption, c] : combos) {
        g->addWidget(new QLabel(QLatin1String(caption)), r, 1);
        g->addWidget(c, r++, 2);
        QObject::connect(c, qOverload<int>(&QComboBox::activated), m_page, [this] { edited(); });
        // editTextChanged also fires when code sets the text, as load(), clear() and list refills
        // do. The focus test keeps such changes to a combo the user is not in from counting as
        // edits; a choice from the drop-down comes through activated instead.
        QObject::connect(c, &QComboBox::editTextChanged, m_page, [this, c] {
            if (c->hasFocus())
                edited();
        });
    }

    // Antigen tests, fungal elements and the BAT screen.
    auto* antigens = new QGroupBox(QStringLiteral("Antigen Tests"));
    auto* ag = new QGridLayout(antigens);
    lblPneuAT = FluidSectionsFile::resultLabel(QStringLiteral("lblPneuAT"));
    lblLegionellaAT = FluidSectionsFile::resultLabel(QStringLiteral("lblLegionellaAT"));
    ag->addWidget(new QLabel(QStringLiteral("Pneumococcal")), 0, 0);
    ag->addWidget(lblPneuAT, 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("Legionella")), 1, 0);
    ag->addWidget(lblLegionellaAT, 1, 1);
    onClick(lblPneuAT, [this] { lblPneuAT_Click(lblPneuAT); });
    onClick(lblLegionellaAT, [this] { lblPneuAT_Click(lblLegionellaAT); });
    chkFungal = {new QCheckBox(QStringLiteral("Fungal Elements Seen")),
                 new QCheckBox(QStringLiteral("No Fungal Elements Seen"))};
    for (int i = 0; i < 2; ++i) {
        chkFungal[size_t(i)]->setObjectName(QStringLiteral("chkFungal_%1").arg(i));
        // clicked is emitted for the user's click but not for setChecked(), so unticking the other
        // box in the handler does not call it again.
        QObject::connect(chkFungal[size_t(i)], &QCheckBox::clicked, m_page, [this, i] { chkFungal_Click(i); });
        ag->addWidget(chkFungal[size_t(i)], 2 + i, 0, 1, 2);
    }
    lblBATResult = FluidSectionsFile::resultLabel(QStringLiteral("lblBATResult"));
    onClick(lblBATResult, [this] { lblBATResult_Click(); });
    txtBATComments = new QLineEdit;
    txtBATComments->setObjectName(QStringLiteral("txtBATComments"));
    QObject::connect(txtBATComments, &QLineEdit::textEdited, m_page, [this] { edited(); });
    ag->addWidget(new QLabel(QStringLiteral("BAT Screen")), 4, 0);
    ag->addWidget(lblBATResult, 4, 1);
    ag->addWidget(txtBATComments, 5, 0, 1, 2);
    g->addWidget(antigens, r, 1, 1, 2);

    validLayout->addWidget(fraCSF);
    validLayout->addWidget(new QLabel(QStringLiteral("Fluid Comment")));
    validLayout->addWidget(f.txtFluidComment);
    if (QPushButton* lock = f.cmdLock[size_t(TabFluids)])
        validLayout->addWidget(lock);
    v->addWidget(valid);
    auto* lists = new QToolButton;
    lists->setObjectName(QStringLiteral("mnuListsFluids"));
    lists->setText(QStringLiteral("Lists"));
    lists->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(lists);
    for (int i = 0; i < 7; ++i)
        menu->addAction(QLatin1String(FluidSectionsFile::FluidLists[i].caption), m_page,
                        [this, i] { mnuListsFluidsSub_Click(i); });
    menu->addAction(QStringLiteral("&Sites"), m_page, [this] { mnuListsFluidsSub_Click(7); });
    lists->setMenu(menu);
    FluidSectionsFile::placeMarks(f, TabFluids, v);
    v->addWidget(lists);
    v->addStretch();
    // Comes after the combos are created, since the refill reads the present text of each.
    FillFluidLists();
    return m_page;
}

// Both Gram combos share list CG. The trap covers the whole run, so a list that fails to load
// leaves the later combos with the lists they had and does not stop page().
void FluidsSection::FillFluidLists()
{
    trap(MicroScreenModule, QStringLiteral("FillFluidLists"), [&] {
        FluidSectionsFile::fillKeeping(cmbFluidAppearance[0], QStringLiteral("CC"));
        FluidSectionsFile::fillKeeping(cmbFluidAppearance[1], QStringLiteral("FA"));
        FluidSectionsFile::fillKeeping(cmbFluidGram[0], QStringLiteral("CG"));
        FluidSectionsFile::fillKeeping(cmbFluidGram[1], QStringLiteral("CG"));
        FluidSectionsFile::fillKeeping(cmbZN, QStringLiteral("FluidZN"));
        FluidSectionsFile::fillKeeping(cmbFluidLeishmans, QStringLiteral("CL"));
        FluidSectionsFile::fillKeeping(cmbFluidWetPrep, QStringLiteral("FW"));
        FluidSectionsFile::fillKeeping(cmbFluidCrystals, QStringLiteral("FC"));
    });
}

// Opens the editor for one fluid list, or the sites screen for index 7. genericList is a hook that
// may be unset, in which case the menu entry does nothing. The combos are refilled after the
// editor returns so that they offer the lists as they now stand, while their typed texts stay.
void FluidsSection::mnuListsFluidsSub_Click(int index)
{
    if (index == 7) {
        frmMicroFluidSites sites;
        sites.showModal();
        return;
    }
    if (index < 0 || index > 6 || !MicroSideScreens::genericList)
        return;
    MicroSideScreens::genericList(QLatin1String(FluidSectionsFile::FluidLists[index].type),
                                  QLatin1String(FluidSectionsFile::FluidLists[index].name),
                                  QLatin1String(FluidSectionsFile::FluidLists[index].names));
    FillFluidLists();
}

// The result controls of this tab report a user's change here, whether it is typed, picked or
// clicked. The in-house number and the order ticks are deliberately not connected to it.
void FluidsSection::edited()
{
    f.ShowUnlock(TabFluids);
}

// Acts on the group box alone. The fluid comment, the lock button and the Lists menu lie outside
// it and are not touched.
void FluidsSection::setEntryEnabled(bool enabled)
{
    fraCSF->setEnabled(enabled);
}

void FluidsSection::clear()
{
    for (QComboBox* c : {cmbFluidAppearance[0], cmbFluidAppearance[1], cmbFluidGram[0], cmbFluidGram[1], cmbZN,
                         cmbFluidLeishmans, cmbFluidWetPrep, cmbFluidCrystals}) {
        // Deselecting comes before blanking the text, so that neither a chosen item nor a typed
        // text from the last sample remains.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    for (QLineEdit* e : txtHaem)
        e->clear();
    for (QLineEdit* e : txtBioResult)
        e->clear();
    // These raw values have to go with the fields. If one from the last sample were left and its
    // display form were typed for the next, shownResults() would return the old raw value in place
    // of the typed one.
    m_chemistryShownFrom.fill(QString());
    m_stored.clear();
    // An empty baseline means that nothing is loaded, and hasChanges() then answers false.
    m_atLoad.clear();
    for (QCheckBox* c : chkBio)
        c->setChecked(false);
    txtInHouseSID->clear();
    for (QLabel* l : {lblPneuAT, lblLegionellaAT, lblBATResult})
        showAnswer(l, QString());
    txtBATComments->clear();
    for (QCheckBox* c : chkFungal)
        c->setChecked(false);
    cmdOrderInHouse->setText(QStringLiteral("Order Tests"));
    setControlColours(cmdOrderInHouse, defaultFore(), defaultBack());
}

// Fills the tab in two passes: first the in-house order with its results, then the results stored
// with the fluid, which overwrite the in-house value for the same test. Returns true if either
// source had something.
bool FluidsSection::load()
{
    bool found = false;
    trap(MicroScreenModule, QStringLiteral("LoadFluids"), [&] {
        clear();
        setEntryEnabled(true);
        // The in-house order and its validated chemistry.
        if (const auto order = LoadInHouseOrder(f.SampleIDWithOffset)) {
            found = true;
            txtInHouseSID->setText(order->inHouseSID);
            cmdOrderInHouse->setText(QStringLiteral("Ordered"));
            setControlColours(cmdOrderInHouse, defaultFore(),
                              StoredColour::fromValue(qint32(FluidSectionsFile::vbYellowColour)));
            for (int i = 0; i < 8; ++i)
                chkBio[size_t(i)]->setChecked(order->tests[size_t(i)]);
            // The order's sample ID is text. Results are looked up only if it converts to an
            // in-house number; otherwise just the ID and the ticks are shown.
            if (const auto inHouse = InHouseNumber(order->inHouseSID)) {
                const QHash<QString, QString> results = InHouseResults(*inHouse);
                for (int i = 0; i < 8; ++i)
                    if (results.contains(InHouseLongNames()[i])) {
                        // The raw value is kept beside its display form so that shownResults() can
                        // give back the raw one while the field is untouched.
                        m_chemistryShownFrom[size_t(i)] = results.value(InHouseLongNames()[i]);
                        txtBioResult[size_t(i)]->setText(ChemistryDisplay(m_chemistryShownFrom[size_t(i)]));
                        found = true;
                    }
            }
        }
        const QHash<QString, QString> stored = LoadGenericResults(f.SampleIDWithOffset);
        if (!stored.isEmpty())
            found = true;
        for (int i = 0; i < 8; ++i)
            if (stored.contains(QLatin1String(FluidSectionsFile::ChemistryNames[i]))) {
                m_chemistryShownFrom[size_t(i)] = stored.value(QLatin1String(FluidSectionsFile::ChemistryNames[i]));
                txtBioResult[size_t(i)]->setText(ChemistryDisplay(m_chemistryShownFrom[size_t(i)]));
            }
        // From here on a name with no stored row yields an empty string, which leaves its control
        // blank.
        for (int i = 0; i < 12; ++i)
            txtHaem[size_t(i)]->setText(stored.value(QStringLiteral("CSFHaem%1").arg(i)));
        cmbFluidAppearance[0]->setEditText(stored.value(QStringLiteral("FluidAppearance0")));
        cmbFluidAppearance[1]->setEditText(stored.value(QStringLiteral("FluidAppearance1")));
        cmbFluidGram[0]->setEditText(stored.value(QStringLiteral("FluidGram")));
        cmbFluidGram[1]->setEditText(stored.value(QStringLiteral("FluidGram(2)")));
        cmbZN->setEditText(stored.value(QStringLiteral("FluidZN")));
        cmbFluidLeishmans->setEditText(stored.value(QStringLiteral("FluidLeishmans")));
        cmbFluidWetPrep->setEditText(stored.value(QStringLiteral("FluidWetPrep")));
        cmbFluidCrystals->setEditText(stored.value(QStringLiteral("FluidCrystals")));
        showAnswer(lblPneuAT, stored.value(QStringLiteral("PneumococcalAT")));
        showAnswer(lblLegionellaAT, stored.value(QStringLiteral("LegionellaAT")));
        const QString fungal = stored.value(QStringLiteral("FungalElements"));
        // Any stored text other than these two leaves both boxes unticked.
        chkFungal[0]->setChecked(fungal == QLatin1String("Seen"));
        chkFungal[1]->setChecked(fungal == QLatin1String("Not Seen"));
        showAnswer(lblBATResult, stored.value(QStringLiteral("BATScreen")));
        txtBATComments->setText(stored.value(QStringLiteral("BATScreenComment")));
        // Kept exactly as read, since save() passes these strings as the values it expects to
        // replace. An in-house result is not among them, and that is how save() recognises one not
        // yet kept with the fluid.
        m_stored = stored;
    });
    // Taken from the controls and outside the trap, so a baseline exists even when reading failed
    // part of the way.
    m_atLoad = shownResults();
    return found;
}

// Lists the 33 results of the tab as they would be stored, in a fixed order. save() and
// hasChanges() compare this list with m_atLoad by position, and save() takes the first eight
// entries to be the chemistry, so the order and the number of entries must not vary with the
// content.
QList<QPair<QString, QString>> FluidsSection::shownResults() const
{
    QList<QPair<QString, QString>> results;
    for (int i = 0; i < 8; ++i) {
        const QString shown = txtBioResult[size_t(i)]->text();
        const QString& from = m_chemistryShownFrom[size_t(i)];
        // An untouched chemistry field gives its raw value. If, say, 5.14 were displayed as 5.1,
        // then 5.1 still in the field returns 5.14, and a save cannot replace the result by its
        // shortened form. Any other text is returned as typed.
        results.append({QLatin1String(FluidSectionsFile::ChemistryNames[i]),
                        !from.isEmpty() && shown == ChemistryDisplay(from) ? from : shown});
    }
    for (int i = 0; i < 12; ++i)
        results.append({QStringLiteral("CSFHaem%1").arg(i), txtHaem[size_t(i)]->text()});
    results.append({QStringLiteral("PneumococcalAT"), m_answers.value(lblPneuAT)});
    results.append({QStringLiteral("LegionellaAT"), m_answers.value(lblLegionellaAT)});
    results.append({QStringLiteral("FungalElements"), chkFungal[0]->isChecked()   ? QStringLiteral("Seen")
                                                      : chkFungal[1]->isChecked() ? QStringLiteral("Not Seen")
                                                                                  : QString()});
    results.append({QStringLiteral("BATScreen"), m_answers.value(lblBATResult)});
    results.append({QStringLiteral("BATScreenComment"), txtBATComments->text()});
    results.append({QStringLiteral("FluidAppearance0"), cmbFluidAppearance[0]->currentText()});
    results.append({QStringLiteral("FluidAppearance1"), cmbFluidAppearance[1]->currentText()});
    results.append({QStringLiteral("FluidGram"), cmbFluidGram[0]->currentText()});
    results.append({QStringLiteral("FluidGram(2)"), cmbFluidGram[1]->currentText()});
    results.append({QStringLiteral("FluidLeishmans"), cmbFluidLeishmans->currentText()});
    results.append({QStringLiteral("FluidWetPrep"), cmbFluidWetPrep->currentText()});
    results.append({QStringLiteral("FluidCrystals"), cmbFluidCrystals->currentText()});
    results.append({QStringLiteral("FluidZN"), cmbZN->currentText()});
    return results;
}

// Only the results that differ from their state at load are written, each
// over the value loaded; a chemistry result shown from the in-house sample
// and not yet kept with the fluid is kept with it.
void FluidsSection::checkAsShown() const
{
    // Pairs each shown result with the value read at load, or with nullopt where no row was
    // stored, and hands them all over, not just the changed ones.
    QList<GenericResultEdit> shown;
    for (const auto& [name, value] : shownResults())
        shown.append({name, m_stored.contains(name) ? std::optional<QString>(m_stored.value(name)) : std::nullopt,
                      value});
    CheckGenericResultsAsRead(f.SampleIDWithOffset, shown);
}

void FluidsSection::save()
{
    // Brings f.SampleIDWithOffset up to date before it is used as the key; zero means there is no
    // sample to save under.
    f.GetSampleIDWithOffset();
    if (f.SampleIDWithOffset == 0)
        return;
    const QList<QPair<QString, QString>> now = shownResults();
    QList<GenericResultEdit> edits;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const auto& [name, value] = now[i];
        // Surrounding blanks do not make a change. An entry beyond the end of m_atLoad has nothing
        // to be compared with and counts as changed.
        const bool typed = i >= m_atLoad.size() || value.trimmed() != m_atLoad[i].second.trimmed();
        // True for a chemistry value that is shown but has no row with the fluid. An in-house
        // glucose of 5.1 equals its baseline, so it is not typed, yet it is written here;
        // hasChanges() does not report it, so on its own it does not mark the tab as changed.
        const bool inHouseOnly = i < 8 && !m_stored.contains(name) && !value.trimmed().isEmpty();
        if (!typed && !inHouseOnly)
            continue;
        edits.append({name, m_stored.contains(name) ? std::optional<QString>(m_stored.value(name)) : std::nullopt,
                      value});
    }
    if (edits.isEmpty())
        return;
    SaveChangedGenericResults(f.SampleIDWithOffset, edits, UserName);
    // Set only once the write call has returned. m_stored and m_atLoad stay as they are until
    // takeSaved(), so the edits still count as changes until then.
    m_saving = edits;
}

bool FluidsSection::hasChanges() const
{
    if (!m_page || m_atLoad.isEmpty())
        return false;
    const QList<QPair<QString, QString>> now = shownResults();
    for (qsizetype i = 0; i < now.size(); ++i)
        if (i >= m_atLoad.size() || now[i].second.trimmed() != m_atLoad[i].second.trimmed())
            return true;
    return false;
}

// Reads the sample again instead of undoing single fields. As load() begins with clear(), an
// in-house number typed but not ordered is lost as well.
void FluidsSection::revert()
{
    if (hasChanges())
        load();
}

// Makes the last save the new baseline. A blank result leaves m_stored, so the next save expects
// no row for it; the others take their new text. Without a pending save it does nothing, so a
// second call is harmless.
void FluidsSection::takeSaved()
{
    if (!m_saving)
        return;
    for (const GenericResultEdit& e : *m_saving) {
        if (e.now.trimmed().isEmpty())
            m_stored.remove(e.testName);
        else
            m_stored.insert(e.testName, e.now);
    }
    m_atLoad = shownResults();
    m_saving.reset();
}

void FluidsSection::fillNames()
{
    trap(MicroScreenModule, QStringLiteral("FillNameFluids"), [&] {
        const QString who = FluidSavedBy(f.SampleIDWithOffset).trimmed();
        if (!who.isEmpty()) {
            f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
            f.txtWhoSaved->setVisible(true);
        }
    });
    // Stands outside the trap, so it is still called when the name of who saved could not be read.
    f.FillNameValidPrinted(QChar('C'));
}

// Label and m_answers have to change together: shownResults() and the click handlers read the
// answer from m_answers, not from the label.
void FluidsSection::showAnswer(QLabel* l, const QString& text)
{
    m_answers.insert(l, text);
    l->setText(text);
}

// Serves both antigen labels. NextAntigen works out the next answer from the present one, so
// repeated clicks step through the answers.
void FluidsSection::lblPneuAT_Click(QLabel* label)
{
    showAnswer(label, NextAntigen(m_answers.value(label)));
    edited();
}

void FluidsSection::lblBATResult_Click()
{
    showAnswer(lblBATResult, NextBATResult(m_answers.value(lblBATResult)));
    edited();
}

// With two boxes, 1 - index is the other one: clicking 0 unticks 1. Clicking a ticked box leaves
// both empty, which shownResults() gives as an empty result.
void FluidsSection::chkFungal_Click(int index)
{
    chkFungal[size_t(1 - index)]->setChecked(false);
    edited();
}

// Checks in turn that the number is valid, that at least one test is ticked, that this sample has
// stored patient details and that another patient's details may be replaced. Each failed check
// returns before anything is placed.
void FluidsSection::cmdOrderInHouse_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdOrderInHouse_Click"), [&] {
        // Only a general-laboratory sample number is taken.
        const auto inHouse = InHouseNumber(txtInHouseSID->text());
        if (!inHouse) {
            iMsg(QStringLiteral("Enter In House Sample ID"), vbCritical, QStringLiteral("Quorvane - Error"));
            return;
        }
        InHouseOrder order;
        order.inHouseSID = txtInHouseSID->text().trimmed();
        for (int i = 0; i < 8; ++i)
            order.tests[size_t(i)] = chkBio[size_t(i)]->isChecked();
        if (!order.any()) {
            iMsg(QStringLiteral("Nothing to do!"), vbExclamation);
            cmdOrderInHouse->setText(QStringLiteral("Order Tests"));
            setControlColours(cmdOrderInHouse, defaultFore(), defaultBack());
            return;
        }
        f.GetSampleIDWithOffset();
        // The in-house sample takes this sample's patient: without stored
        // details it would be a request for nobody.
        if (!LoadMicroDemographics(f.SampleIDWithOffset)) {
            iMsg(QStringLiteral("Save the patient's details before ordering tests."), vbExclamation);
            return;
        }
        // Another patient's details are not overwritten without asking.
        if (InHouseHoldsOtherPatient(f.SampleIDWithOffset, *inHouse) &&
            iMsg(QStringLiteral("Sample %1 holds another patient's details.\nCopy this patient to it and order the "
                                "tests?")
                     .arg(*inHouse),
                 vbYesNo + vbQuestion) != vbYes)
            return;
        // A trap of its own, so that a failure comes back as false and the user can be told and
        // the button reset; the outer trap would end the handler without either.
        const bool ordered = trap(MicroScreenModule, QStringLiteral("cmdOrderInHouse_Click"), [&] {
            PlaceInHouseOrder(f.SampleIDWithOffset, *inHouse, order, UserName, Clock::now());
        });
        if (!ordered) {
            iMsg(QStringLiteral("The tests could not be ordered; nothing was ordered."), vbExclamation);
            cmdOrderInHouse->setText(QStringLiteral("Order Tests"));
            setControlColours(cmdOrderInHouse, defaultFore(), defaultBack());
            return;
        }
        cmdOrderInHouse->setText(QStringLiteral("Ordered"));
        setControlColours(cmdOrderInHouse, defaultFore(),
                          StoredColour::fromValue(qint32(FluidSectionsFile::vbYellowColour)));
    });
}

// ------------------------------------------------------------------ RSV

RSVSection::RSVSection(frmEditMicrobiologyNew& screen) : MicroSection(screen, TabRSV) {}

QWidget* RSVSection::page()
{
    if (m_page)
        return m_page;
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("fraSection_8"));
    auto* v = new QVBoxLayout(m_page);
    QWidget* valid = f.fraValid[size_t(TabRSV)];
    auto* validLayout = new QVBoxLayout(valid);
    fraRSV = new QGroupBox(QStringLiteral("RSV"));
    fraRSV->setObjectName(QStringLiteral("fraRSV"));
    auto* g = new QHBoxLayout(fraRSV);
    lblRSV = FluidSectionsFile::resultLabel(QStringLiteral("lblRSV"));
    g->addWidget(new QLabel(QStringLiteral("RSV")));
    g->addWidget(lblRSV);
    onClick(lblRSV, [this] { lblRSV_Click(); });
    validLayout->addWidget(fraRSV);
    v->addWidget(valid);
    if (QPushButton* lock = f.cmdLock[size_t(TabRSV)])
        v->addWidget(lock);
    FluidSectionsFile::placeMarks(f, TabRSV, v);
    v->addStretch();
    // lblRSV_Click() steps through ListRSV, so the list is loaded while the page is being built.
    LoadListGenericColour(ListRSV, QStringLiteral("RSV"));
    clearColoured(lblRSV);
    return m_page;
}

void RSVSection::setEntryEnabled(bool enabled)
{
    fraRSV->setEnabled(enabled);
}

void RSVSection::clear()
{
    clearColoured(lblRSV);
    m_loaded.reset();
    m_atLoad.clear();
}

// A blank label gives an empty string and not the composed form, so a cell without text cannot
// pass for a result.
QString RSVSection::shownResult() const
{
    const ColouredCell c = shownColoured(lblRSV);
    return c.text.trimmed().isEmpty() ? QString() : c.compose();
}

bool RSVSection::load()
{
    bool has = false;
    trap(MicroScreenModule, QStringLiteral("LoadRSV"), [&] {
        clear();
        const QHash<QString, QString> stored = LoadGenericResults(f.SampleIDWithOffset);
        if (stored.contains(QStringLiteral("RSV"))) {
            m_loaded = stored.value(QStringLiteral("RSV"));
            showColoured(lblRSV, *m_loaded);
            has = true;
        }
    });
    // Composed again from the label, while m_loaded keeps the stored text. If the two are written
    // differently, the tab still does not look changed, and save() still names the exact stored
    // text as the one to replace.
    m_atLoad = shownResult();
    return has;
}

// Only a result clicked to another than the one loaded is written, and only
// over the one loaded.
void RSVSection::checkAsShown() const
{
    // Names the value read at load, or nullopt if there was none; the new value is left empty, as
    // nothing is written here.
    CheckGenericResultsAsRead(f.SampleIDWithOffset, {{QStringLiteral("RSV"), m_loaded, QString()}});
}

void RSVSection::save()
{
    f.GetSampleIDWithOffset();
    if (f.SampleIDWithOffset == 0)
        return;
    const QString now = shownResult();
    if (now == m_atLoad)
        return;
    SaveChangedGenericResults(f.SampleIDWithOffset, {{QStringLiteral("RSV"), m_loaded, now}}, UserName);
    m_saving = now;
}

bool RSVSection::hasChanges() const
{
    return m_page && shownResult() != m_atLoad;
}

void RSVSection::revert()
{
    // Shows the value kept from load again without reading the store. With none stored, the empty
    // string blanks the label.
    if (hasChanges())
        showColoured(lblRSV, m_loaded.value_or(QString()));
}

void RSVSection::takeSaved()
{
    if (!m_saving)
        return;
    // An empty result counts as no stored row, so the next save expects none.
    m_loaded = m_saving->isEmpty() ? std::nullopt : m_saving;
    m_atLoad = *m_saving;
    m_saving.reset();
}

// The same as an ordinary save, so an unchanged result writes nothing.
void RSVSection::saveWithOthers()
{
    save();
}

void RSVSection::fillNames()
{
    trap(MicroScreenModule, QStringLiteral("FillNameR"), [&] {
        const QString who = GenericSavedBy(f.SampleIDWithOffset, QStringLiteral("RSV")).trimmed();
        if (!who.isEmpty()) {
            f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
            f.txtWhoSaved->setVisible(true);
        }
    });
    f.FillNameValidPrinted(QChar('V'));
}

// Reloads the choices only; the result now on the label is left as it is, even if it is no longer
// in the list.
void RSVSection::listEdited(const QString& listType)
{
    if (listType == QLatin1String("RSV"))
        LoadListGenericColour(ListRSV, listType);
}

void RSVSection::lblRSV_Click()
{
    cycleColoured(lblRSV, ListRSV);
    f.ShowUnlock(TabRSV);
}

// ------------------------------------------------------------------ reducing substances

RedSubSection::RedSubSection(frmEditMicrobiologyNew& screen) : MicroSection(screen, TabRedSub) {}

QWidget* RedSubSection::page()
{
    if (m_page)
        return m_page;
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("fraSection_7"));
    auto* v = new QVBoxLayout(m_page);
    QWidget* valid = f.fraValid[size_t(TabRedSub)];
    auto* validLayout = new QVBoxLayout(valid);
    fraRedSub = new QGroupBox(QStringLiteral("Reducing Substances"));
    fraRedSub->setObjectName(QStringLiteral("fraRedSub"));
    auto* g = new QHBoxLayout(fraRedSub);
    // These captions are also the stored values: shownResult() returns the ticked box's text and
    // load() looks for a box with the same text. Changing even the space before the percent sign
    // would leave older results without a matching box.
    static const char* const captions[6] = {"0 %", "0.25 %", "0.5 %", "0.75 %", "1 %", "2 %"};
    for (int i = 0; i < 6; ++i) {
        chkRS[size_t(i)] = new QCheckBox(QLatin1String(captions[i]));
        chkRS[size_t(i)]->setObjectName(QStringLiteral("chkRS_%1").arg(i));
        QObject::connect(chkRS[size_t(i)], &QCheckBox::clicked, m_page, [this, i] { chkRS_Click(i); });
        g->addWidget(chkRS[size_t(i)]);
    }
    validLayout->addWidget(fraRedSub);
    v->addWidget(valid);
    if (QPushButton* lock = f.cmdLock[size_t(TabRedSub)])
        v->addWidget(lock);
    FluidSectionsFile::placeMarks(f, TabRedSub, v);
    v->addStretch();
    return m_page;
}

void RedSubSection::setEntryEnabled(bool enabled)
{
    fraRedSub->setEnabled(enabled);
}

void RedSubSection::clear()
{
    for (QCheckBox* c : chkRS)
        c->setChecked(false);
    m_loaded.reset();
    m_atLoad.clear();
    // Drops a write that takeSaved() has not yet taken over, so it cannot become the baseline of
    // what is loaded next.
    m_saving.reset();
}

// The first ticked box from the left decides; chkRS_Click() keeps it to one at most. No tick gives
// an empty string.
QString RedSubSection::shownResult() const
{
    for (QCheckBox* c : chkRS)
        if (c->isChecked())
            return c->text();
    return {};
}

bool RedSubSection::hasChanges() const
{
    return m_page && shownResult() != m_atLoad;
}

void RedSubSection::revert()
{
    // Loads again, so the tick returns to the result as stored now, not as it was at the first
    // load.
    if (hasChanges())
        load();
}

void RedSubSection::takeSaved()
{
    if (!m_saving)
        return;
    m_loaded = m_saving->isEmpty() ? std::nullopt : m_saving;
    m_atLoad = *m_saving;
    m_saving.reset();
}

bool RedSubSection::load()
{
    bool has = false;
    trap(MicroScreenModule, QStringLiteral("LoadRedSub"), [&] {
        clear();
        const QHash<QString, QString> stored = LoadGenericResults(f.SampleIDWithOffset);
        if (!stored.contains(QStringLiteral("RedSub")))
            return;
        const QString value = stored.value(QStringLiteral("RedSub"));
        // Kept before a box is looked for. A stored 3 % ticks no box, so m_atLoad becomes empty
        // while m_loaded holds 3 %, and load() still reports a result. If the user then ticks 1 %,
        // the save names 3 % as the value to replace.
        m_loaded = value;
        for (QCheckBox* c : chkRS)
            if (c->text() == value) {
                c->setChecked(true);
                break;
            }
        has = true;
    });
    m_atLoad = shownResult();
    return has;
}

void RedSubSection::checkAsShown() const
{
    CheckGenericResultsAsRead(f.SampleIDWithOffset, {{QStringLiteral("RedSub"), m_loaded, QString()}});
}

void RedSubSection::save()
{
    {
        f.GetSampleIDWithOffset();
        if (f.SampleIDWithOffset == 0)
            return;
        // Only a tick changed since the load is written, over the result
        // loaded: a result no box shows is not deleted by a save.
        const QString value = shownResult();
        if (value == m_atLoad)
            return;
        SaveChangedGenericResults(f.SampleIDWithOffset, {{QStringLiteral("RedSub"), m_loaded, value}}, UserName);
        m_saving = value;
    }
}

void RedSubSection::fillNames()
{
    trap(MicroScreenModule, QStringLiteral("FillNameR"), [&] {
        const QString who = GenericSavedBy(f.SampleIDWithOffset, QStringLiteral("RedSub")).trimmed();
        if (!who.isEmpty()) {
            f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
            f.txtWhoSaved->setVisible(true);
        }
    });
    f.FillNameValidPrinted(QChar('R'));
}

// Makes the boxes exclusive but, unlike radio buttons, lets a click on the ticked one clear it.
// Saving then writes an empty result over the loaded one.
void RedSubSection::chkRS_Click(int index)
{
    for (int i = 0; i < 6; ++i)
        if (i != index)
            chkRS[size_t(i)]->setChecked(false);
    f.ShowUnlock(TabRedSub);
}

} // namespace qv
