/*
 * Shows one sample's urine row in edit boxes, writes back what the user changed and lists the
 * urinalysis analyser's results below. page() builds the widgets once, and the methods that touch
 * them need it to have run. load() reads the row into m_row, fills the boxes and then records what
 * they show in m_row.atLoad, the baseline that hasChanges() and boxTyped() compare with. Saving
 * takes two steps: save() writes and holds the written values in m_saving, and takeSaved() makes
 * them the new baseline. The two delete buttons store at once and then load again, so they first
 * ask about unsaved typing.
 */
#include "micro/screens/UrineSection.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "micro/MicroResultRows.h"
#include "micro/MicroSample.h"
#include "micro/screens/ColouredControls.h"
#include "micro/screens/MicroEvents.h"
#include "micro/Isolates.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace UrineSectionFile {

// Back colour of the View Repeat button while the sample has repeats; LoadIQ200() puts the default
// colour back when it has none.
constexpr long RepeatColour = 8831231;
// Colour handed to the message boxes of the two deletes; the first question of the microscopy
// delete uses WarningColour instead.
constexpr long QuestionColour = 12632064;

// Each combo of this tab takes the editable default, so a stored text that is in no list can still
// be shown, and currentText() returns a typed entry just as it does a picked one.
QComboBox* combo(const QString& name, bool editable = true)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

// A box whose typing keeps within `width` characters; what a load shows
// (a count the batch grid stored, an option's HCG level) is shown whole.
QLineEdit* box(const QString& name, int width = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // A width of 0, the default, sets no typing limit.
    if (width > 0)
        LimitTyping(e, width);
    return e;
}

// The ten result columns that load() asks for. shownValues() names the same ten, so a column added
// here needs a box and an entry there too, or it is read but neither compared nor saved.
const QStringList UrineColumns{QStringLiteral("Pregnancy"), QStringLiteral("Bacteria"), QStringLiteral("WCC"),
                               QStringLiteral("RCC"),       QStringLiteral("HCGLevel"), QStringLiteral("Crystals"),
                               QStringLiteral("Casts"),     QStringLiteral("Misc0"),    QStringLiteral("Misc1"),
                               QStringLiteral("Misc2")};

// Replaces the items with the current list texts. Qt selects the first item added to an empty
// combo, so the index goes back to -1; otherwise the first list entry would look like a result of
// the sample.
void fillCombo(QComboBox* c, const QString& listType)
{
    c->clear();
    c->addItems(micro::ListTexts(listType));
    c->setCurrentIndex(-1);
    SetComboDropWidth(c);
}

} // namespace UrineSectionFile

// Creates no widgets: the box pointers stay null until page() runs, which is why hasChanges() and
// revert() test m_page first.
UrineSection::UrineSection(frmEditMicrobiologyNew& screen) : MicroSection(screen, TabUrine) {}

// Builds the tab on the first call and returns the same widget afterwards. The lists are filled
// before clear(), and the page ends up empty with m_loadedOnce false, so nothing counts as changed
// before the first load().
QWidget* UrineSection::page()
{
    if (m_page)
        return m_page;
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("fraSection_1"));
    auto* v = new QVBoxLayout(m_page);
    // The validation frame, the specimen comment box, the lock button and the valid and printed
    // labels belong to the screen f; adding them to these layouts moves them into this page.
    QWidget* valid = f.fraValid[size_t(TabUrine)];
    auto* validLayout = new QVBoxLayout(valid);

    fraMicroscopy = new QGroupBox(QStringLiteral("Microscopy"));
    fraMicroscopy->setObjectName(QStringLiteral("fraMicroscopy"));
    auto* g = new QGridLayout(fraMicroscopy);
    txtBacteria = UrineSectionFile::box(QStringLiteral("txtBacteria"));
    // Hidden but still live: load() fills it, the NAD button sets it, and its text is compared and
    // saved like that of the visible boxes.
    txtBacteria->setVisible(false);
    txtWCC = UrineSectionFile::box(QStringLiteral("txtWCC"));
    txtRCC = UrineSectionFile::box(QStringLiteral("txtRCC"));
    refuseColourSeparator(txtWCC, 10);
    refuseColourSeparator(txtRCC, 10);
    cmbCrystals = UrineSectionFile::combo(QStringLiteral("cmbCrystals"));
    cmbCasts = UrineSectionFile::combo(QStringLiteral("cmbCasts"));
    for (int i = 0; i < 3; ++i)
        cmbMisc[size_t(i)] = UrineSectionFile::combo(QStringLiteral("cmbMisc_%1").arg(i));
    cmdNADMicro = new QPushButton(QStringLiteral("NAD"));
    cmdNADMicro->setObjectName(QStringLiteral("cmdNADMicro"));
    cmdDeleteMicroscopy = new QPushButton(QStringLiteral("X"));
    cmdDeleteMicroscopy->setObjectName(QStringLiteral("cmdDeleteMicroscopy"));
    cmdDeleteMicroscopy->setToolTip(QStringLiteral("Remove all microscopy results"));
    // A label uses row r and its box the same row, with r++ moving down afterwards: WCC is on 0,
    // RCC on 1, crystals on 2, casts on 3, the three Misc boxes on 4 to 6, and the buttons on 7.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("WCC")), r, 0);
    g->addWidget(txtWCC, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("RCC")), r, 0);
    g->addWidget(txtRCC, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Crystals")), r, 0);
    g->addWidget(cmbCrystals, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Casts")), r, 0);
    g->addWidget(cmbCasts, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Misc")), r, 0);
    for (QComboBox* c : cmbMisc)
        g->addWidget(c, r++, 1);
    g->addWidget(txtBacteria, r, 1);
    g->addWidget(cmdNADMicro, r, 0);
    g->addWidget(cmdDeleteMicroscopy, r++, 2);

    fraPregnancy = new QGroupBox(QStringLiteral("Pregnancy"));
    fraPregnancy->setObjectName(QStringLiteral("fraPregnancy"));
    auto* p = new QHBoxLayout(fraPregnancy);
    txtPregnancy = UrineSectionFile::box(QStringLiteral("txtPregnancy"), 20);
    txtPregnancy->setToolTip(QStringLiteral("P-Positive N-Negative E-Equivocal I-Inconclusive U-Unsuitable"));
    // Read-only to the keyboard: the value changes through the click that steps through
    // ListPregnancy, which also keeps the HCG level and the comment in step.
    txtPregnancy->setReadOnly(true);
    txtHCGLevel = UrineSectionFile::box(QStringLiteral("txtHCGLevel"), 5);
    p->addWidget(txtPregnancy);
    p->addWidget(txtHCGLevel);
    p->addWidget(new QLabel(QStringLiteral("IU/L")));

    cmbUrineComment = UrineSectionFile::combo(QStringLiteral("cmbUrineComment"));
    validLayout->addWidget(fraMicroscopy);
    validLayout->addWidget(fraPregnancy);
    validLayout->addWidget(new QLabel(QStringLiteral("Urine Specimen Comment")));
    validLayout->addWidget(f.txtUrineComment);
    validLayout->addWidget(cmbUrineComment);
    // The screen may have no lock button for this tab, so the pointer is tested before it is laid
    // out.
    if (QPushButton* lock = f.cmdLock[size_t(TabUrine)])
        validLayout->addWidget(lock);
    v->addWidget(valid);

    fraIQ200 = new QGroupBox(QStringLiteral("Urinalysis"));
    fraIQ200->setObjectName(QStringLiteral("fraIQ200"));
    auto* iq = new QVBoxLayout(fraIQ200);
    grdIQ200 = new FlexGrid;
    grdIQ200->setObjectName(QStringLiteral("grdIQ200"));
    grdIQ200->setCols(4);
    grdIQ200->setRows(2);
    grdIQ200->setFixedRows(1);
    grdIQ200->setFormatString(QStringLiteral("|<Name                 |<Result    |<Unit     "));
    cmdDeleteIQ200 = new QPushButton(QStringLiteral("X"));
    cmdDeleteIQ200->setObjectName(QStringLiteral("cmdDeleteIQ200"));
    cmdDeleteIQ200->setToolTip(QStringLiteral("Remove IQ200 results for this sample"));
    cmdIQ200Repeats = new QPushButton(QStringLiteral("View Repeat"));
    cmdIQ200Repeats->setObjectName(QStringLiteral("cmdIQ200Repeats"));
    iq->addWidget(grdIQ200);
    auto* iqButtons = new QHBoxLayout;
    iqButtons->addWidget(cmdDeleteIQ200);
    iqButtons->addWidget(cmdIQ200Repeats);
    iq->addLayout(iqButtons);
    // Any setting other than "0" shows the frame, and an unset option counts as "0". load() asks
    // the frame whether it is hidden, so switching it off here also stops the analyser results
    // from being read.
    fraIQ200->setVisible(GetOptionSetting(QStringLiteral("SHOWIQ200"), QStringLiteral("0")) != QLatin1String("0"));
    v->addWidget(fraIQ200);

    auto* lists = new QToolButton;
    lists->setObjectName(QStringLiteral("mnuListsUrine"));
    lists->setText(QStringLiteral("Lists"));
    lists->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(lists);
    // The position in this array is the index given to mnuListsUrineSub_Click(). The "-" holds
    // place 6 for the separator, so Pregnancy arrives there as 7; moving a caption means
    // renumbering the cases.
    static const char* const captions[9] = {"&Bacteria", "&WCC",  "&RCC", "Cr&ystals", "&Casts",
                                            "&Miscellaneous", "-", "Pre&gnancy", "HCG &Level"};
    for (int i = 0; i < 9; ++i) {
        if (i == 6)
            menu->addSeparator();
        else
            menu->addAction(QLatin1String(captions[i]), m_page, [this, i] { mnuListsUrineSub_Click(i); });
    }
    lists->setMenu(menu);
    v->addWidget(lists);

    auto* marks = new QHBoxLayout;
    marks->addWidget(f.lblValid[size_t(TabUrine)]);
    marks->addWidget(f.lblPrinted[size_t(TabUrine)]);
    marks->addStretch();
    v->addLayout(marks);
    v->addStretch();

    // Handlers.
    onClick(txtPregnancy, [this] { txtPregnancy_Click(); });
    onClick(txtWCC, [this] { txtWCC_Click(); });
    onClick(txtRCC, [this] { txtRCC_Click(); });
    // textEdited comes from typing only and not from setText(), so showing a loaded row does not
    // raise the unlock. The handlers that set text by program call ShowUnlock() themselves.
    QObject::connect(txtWCC, &QLineEdit::textEdited, m_page, [this] { f.ShowUnlock(TabUrine); });
    QObject::connect(txtRCC, &QLineEdit::textEdited, m_page, [this] { f.ShowUnlock(TabUrine); });
    QObject::connect(txtHCGLevel, &QLineEdit::textEdited, m_page, [this] { f.ShowUnlock(TabUrine); });
    // textChanged, unlike textEdited, also follows setText(), so the cell caption keeps up with
    // loads, clicks and the NAD button as well as with typing.
    QObject::connect(txtWCC, &QLineEdit::textChanged, m_page, [this] { showCells(); });
    QObject::connect(txtRCC, &QLineEdit::textChanged, m_page, [this] { showCells(); });
    for (QComboBox* c : {cmbCasts, cmbCrystals, cmbMisc[0], cmbMisc[1], cmbMisc[2]}) {
        // activated is sent for a choice by the user and not for the setEditText() calls of load()
        // and clear().
        QObject::connect(c, qOverload<int>(&QComboBox::activated), m_page, [this] { f.ShowUnlock(TabUrine); });
        onLostFocus(c, [this, c] { expandCode(c); });
    }
    onLostFocus(txtRCC, [this] { expandCode(txtRCC); });
    onLostFocus(cmbUrineComment, [this] { cmbUrineComment_LostFocus(); });
    QObject::connect(cmdNADMicro, &QPushButton::clicked, m_page, [this] { cmdNADMicro_Click(); });
    QObject::connect(cmdDeleteMicroscopy, &QPushButton::clicked, m_page, [this] { cmdDeleteMicroscopy_Click(); });
    QObject::connect(cmdDeleteIQ200, &QPushButton::clicked, m_page, [this] { cmdDeleteIQ200_Click(); });
    QObject::connect(cmdIQ200Repeats, &QPushButton::clicked, m_page, [this] { cmdIQ200Repeats_Click(); });
    fillLists();
    clear();
    ClearIQ200();
    return m_page;
}

// Fills two kinds of list: drop-down items for the combos, and the member lists kept for the boxes
// that step to their next value on a click.
void UrineSection::fillLists()
{
    trap(MicroScreenModule, QStringLiteral("FillLists"), [&] {
        UrineSectionFile::fillCombo(cmbCasts, QStringLiteral("CA"));
        UrineSectionFile::fillCombo(cmbCrystals, QStringLiteral("CR"));
        for (QComboBox* c : cmbMisc)
            UrineSectionFile::fillCombo(c, QStringLiteral("MI"));
        UrineSectionFile::fillCombo(cmbUrineComment, QStringLiteral("UC"));
        LoadListGenericColour(ListWW, QStringLiteral("WW"));
        LoadListGenericColour(ListRR, QStringLiteral("RR"));
        loadListPregnancy();
        loadListBacteria();
    });
}

void UrineSection::loadListPregnancy()
{
    // The list starts with an empty text, so blank is among the values handed to
    // CycleControlValue() and a result picked by mistake can be cycled away.
    ListPregnancy = QStringList{QString()};
    ListPregnancy << micro::ListTexts(QStringLiteral("PG"));
}

void UrineSection::loadListBacteria()
{
    ListBacteria = QStringList{QString()};
    ListBacteria << micro::ListTexts(QStringLiteral("BB"));
}

// Opens the editor for one list. For the lists held as members, the copy is read again only when
// callOpener() returns true; otherwise the copy in use stands.
void UrineSection::mnuListsUrineSub_Click(int index)
{
    trap(MicroScreenModule, QStringLiteral("mnuListsUrineSub_Click"), [&] {
        switch (index) {
        case 0:
            if (callOpener(MicroSideScreens::genericList, QStringLiteral("BB"), QStringLiteral("Bacteria Entry"),
                           QStringLiteral("Bacteria Entries")))
                loadListBacteria();
            break;
        case 1:
            if (callOpener(MicroSideScreens::colourList, QStringLiteral("WW"), QStringLiteral("WCC Entry"),
                           QStringLiteral("WCC Entries")))
                LoadListGenericColour(ListWW, QStringLiteral("WW"));
            break;
        case 2:
            if (callOpener(MicroSideScreens::colourList, QStringLiteral("RR"), QStringLiteral("RCC Entry"),
                           QStringLiteral("RCC Entries")))
                LoadListGenericColour(ListRR, QStringLiteral("RR"));
            break;
        case 3: callOpener(MicroSideScreens::microLists, 6); break;
        case 4: callOpener(MicroSideScreens::microLists, 5); break;
        case 5: callOpener(MicroSideScreens::microLists, 7); break;
        case 7:
            if (callOpener(MicroSideScreens::genericList, QStringLiteral("PG"), QStringLiteral("Pregnancy Entry"),
                           QStringLiteral("Pregnancy Entries")))
                loadListPregnancy();
            break;
        default: break;
        }
    });
}

// Switches the two entry groups and the comment box together; the urinalysis group is left as it
// is.
void UrineSection::setEntryEnabled(bool enabled)
{
    fraMicroscopy->setEnabled(enabled);
    fraPregnancy->setEnabled(enabled);
    f.txtUrineComment->setEnabled(enabled);
}

// Empties the boxes and forgets what was loaded. With m_loadedOnce false, hasChanges() answers no,
// so the emptied boxes are not taken for deletions the user made. Dropping m_iq200Shown keeps a
// later delete from working on the previous sample's results.
void UrineSection::clear()
{
    m_loadedOnce = false;
    m_iq200Shown.clear();
    for (QLineEdit* e : {txtBacteria, txtPregnancy, txtHCGLevel})
        e->clear();
    clearColoured(txtWCC);
    clearColoured(txtRCC);
    for (QComboBox* c : {cmbCrystals, cmbCasts, cmbMisc[0], cmbMisc[1], cmbMisc[2]}) {
        // A typed entry belongs to no list index, so the text is emptied explicitly besides
        // resetting the index.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

// Clears and enables the tab, reads the row and fills the boxes. Returns true only when the row
// exists and UrineHasResults() confirms it; a sample without a row leaves the boxes empty and
// gives false.
bool UrineSection::load()
{
    bool has = false;
    trap(MicroScreenModule, QStringLiteral("LoadUrine"), [&] {
        clear();
        setEntryEnabled(true);
        // The row's validation is read with it: the microscopy delete holds it.
        m_row = ReadSampleRow(QStringLiteral("Urine"), f.SampleIDWithOffset,
                              UrineSectionFile::UrineColumns + QStringList{QStringLiteral("Valid")});
        // The values are keyed by lower-case column name, hence toLower(); a column that was not
        // delivered becomes an empty string here.
        QHash<QString, QString> row;
        for (const QString& c : UrineSectionFile::UrineColumns)
            row.insert(c, m_row.values.value(c.toLower()).toString());
        if (m_row.existed) {
            txtPregnancy->setText(PregnancyWord(row.value(QStringLiteral("Pregnancy"))));
            txtBacteria->setText(row.value(QStringLiteral("Bacteria")).trimmed());
            showColoured(txtWCC, row.value(QStringLiteral("WCC")));
            showColoured(txtRCC, row.value(QStringLiteral("RCC")));
            txtHCGLevel->setText(row.value(QStringLiteral("HCGLevel")).trimmed());
            cmbCrystals->setEditText(row.value(QStringLiteral("Crystals")).trimmed());
            cmbCasts->setEditText(row.value(QStringLiteral("Casts")).trimmed());
            for (int i = 0; i < 3; ++i)
                cmbMisc[size_t(i)]->setEditText(row.value(QStringLiteral("Misc%1").arg(i)).trimmed());
            has = UrineHasResults(f.SampleIDWithOffset);
        }
        // isHidden() reports the explicit hiding done in page(). isVisible() would also be false
        // while the tab is merely not on show, and the results would then be skipped.
        if (!fraIQ200->isHidden()) {
            LoadIQ200();
            if (IQ200ResultsPresent) {
                QList<AnalyserResult> rows;
                // Row 0 is the heading, so the results start at 1. This runs after the counts are
                // shown, because their change already puts the manual caption into lblCells and
                // the analyser's caption has to replace it.
                for (int r = 1; r < grdIQ200->rows(); ++r)
                    rows.append({grdIQ200->textMatrix(r, 0), grdIQ200->textMatrix(r, 1), grdIQ200->textMatrix(r, 2),
                                 grdIQ200->textMatrix(r, 3)});
                f.lblCells->setText(AnalyserCellsCaption(rows));
            }
        }
    });
    // The baseline is taken from the filled boxes and not from the raw row. Trimming and the
    // change of a pregnancy code to its word therefore do not look like edits.
    m_row.atLoad = shownValues();
    // A fresh load makes its own baseline, so values still waiting from an earlier save must not
    // be taken over by a later takeSaved().
    m_saving.reset();
    m_loadedOnce = true;
    return has;
}

// Gives the boxes in the form they are saved in, the two counts with their colour put back into
// stored form. The order must stay fixed, since hasChanges() and boxTyped() compare two such lists
// by position.
ColumnValues UrineSection::shownValues() const
{
    return {{QStringLiteral("Pregnancy"), txtPregnancy->text()},
            {QStringLiteral("Bacteria"), txtBacteria->text()},
            {QStringLiteral("WCC"), StoredColouredOrEmpty(shownColoured(txtWCC))},
            {QStringLiteral("RCC"), StoredColouredOrEmpty(shownColoured(txtRCC))},
            {QStringLiteral("HCGLevel"), txtHCGLevel->text()},
            // The lists as their text reads: a typed entry is a result as a picked one is.
            {QStringLiteral("Crystals"), cmbCrystals->currentText()},
            {QStringLiteral("Casts"), cmbCasts->currentText()},
            {QStringLiteral("Misc0"), cmbMisc[0]->currentText()},
            {QStringLiteral("Misc1"), cmbMisc[1]->currentText()},
            {QStringLiteral("Misc2"), cmbMisc[2]->currentText()}};
}

// Compares trimmed texts by position, so "Nil " against a loaded "Nil" is no change. A value with
// no partner in the baseline counts as changed, and a tab not built or not loaded never does.
bool UrineSection::hasChanges() const
{
    if (!m_page || !m_loadedOnce)
        return false;
    const ColumnValues now = shownValues();
    for (qsizetype i = 0; i < now.size(); ++i)
        if (i >= m_row.atLoad.size() || now[i].second.toString().trimmed() != m_row.atLoad[i].second.toString().trimmed())
            return true;
    return false;
}

// Drops the typing by reading the row again; a tab without changes is left alone, which spares the
// reads.
void UrineSection::revert()
{
    if (m_page && hasChanges())
        load();
}

// Second half of a save: the values held by save() become the baseline. Without a successful save
// before it, m_saving is empty and the baseline stays as it was.
void UrineSection::takeSaved()
{
    if (m_saving)
        TakeAsLoaded(m_row, *m_saving);
    m_saving.reset();
}

// Only the boxes changed since the load are written, each over the value
// loaded; an untouched count or list entry is left as stored.
void UrineSection::checkAsShown() const
{
    CheckSampleRowAsRead(QStringLiteral("Urine"), f.SampleIDWithOffset, m_row);
}

// Works out the stored sample number first and writes nothing when it is 0. m_row goes along with
// the new values so that the write can tell what was loaded from what was changed.
void UrineSection::save()
{
    f.GetSampleIDWithOffset();
    if (f.SampleIDWithOffset == 0)
        return;
    const ColumnValues now = shownValues();
    // Only a write that reports true is remembered, and the baseline does not move yet. Until
    // takeSaved() runs, hasChanges() still reports the edits, so they are not lost sight of if the
    // rest of the save fails.
    if (WriteSampleEdit(QStringLiteral("Urine"), f.SampleIDWithOffset, m_row, now, UserName))
        m_saving = now;
}

// Shows who saved the row; with no name stored, txtWhoSaved is left as it was. The validation and
// print names are filled in either case.
void UrineSection::fillNames()
{
    trap(MicroScreenModule, QStringLiteral("FillNameUrine"), [&] {
        const QString who = ReadSampleColumns(QStringLiteral("Urine"), f.SampleIDWithOffset, {QStringLiteral("UserName")})
                                .value(QStringLiteral("UserName"))
                                .trimmed();
        if (!who.isEmpty()) {
            f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
            f.txtWhoSaved->setVisible(true);
        }
    });
    f.FillNameValidPrinted(QChar('U'));
}

// Leaves the heading and one blank row, which LoadIQ200() counts on. The headings are set again
// after clear(), and column 0, which holds the result code, gets no width so that it stays
// readable by program but out of sight.
void UrineSection::ClearIQ200()
{
    grdIQ200->setRows(2);
    grdIQ200->clear();
    grdIQ200->setFormatString(QStringLiteral("|<Name                 |<Result    |<Unit     "));
    grdIQ200->setColWidth(0, 0);
}

// Refills the grid and keeps the same results in m_iq200Shown, so that the delete can name exactly
// what the user saw.
void UrineSection::LoadIQ200()
{
    trap(MicroScreenModule, QStringLiteral("LoadIQ200"), [&] {
        ClearIQ200();
        IQ200ResultsPresent = false;
        m_iq200Shown = LoadIQ200Results(f.SampleIDWithOffset);
        for (const AnalyserResult& r : m_iq200Shown)
            grdIQ200->addItem(QStringList{r.code, r.name, r.result, r.unit});
        // The cleared grid has 2 rows. Two results make it 4, so the blank row 1 goes and 3
        // remain; with no result it stays at 2, the blank row is kept and IQ200ResultsPresent
        // remains false.
        if (grdIQ200->rows() > 2) {
            grdIQ200->removeItem(1);
            IQ200ResultsPresent = true;
        }
        const bool repeats = IQ200RepeatCount(f.SampleIDWithOffset) > 0;
        cmdIQ200Repeats->setEnabled(repeats);
        setControlColours(cmdIQ200Repeats, defaultFore(),
                          repeats ? StoredColour::fromValue(qint32(UrineSectionFile::RepeatColour)) : defaultBack());
    });
}

void UrineSection::showCells()
{
    f.lblCells->setText(ManualCellsCaption(txtWCC->text(), txtRCC->text()));
}

// Steps to the next result and brings the HCG level and the specimen comment into line with it:
// NEGATIVE takes the low option, POSITIVE the high one, and another result adds its comment if it
// has one.
void UrineSection::txtPregnancy_Click()
{
    // The level belongs to the result being left. It is emptied first, since only two of the
    // results put a new one in.
    txtHCGLevel->clear();
    // Must come before the cycling: the comment to take out is found from the old result, which is
    // still in the box only here.
    f.txtUrineComment->setPlainText(
        WithoutText(f.txtUrineComment->toPlainText(), PregnancyComment(txtPregnancy->text())));
    CycleControlValue(ListPregnancy, txtPregnancy);
    const QString now = txtPregnancy->text().toUpper();
    if (now == QLatin1String("NEGATIVE"))
        txtHCGLevel->setText(GetOptionSetting(QStringLiteral("HCGLevelLOW"), QString()));
    else if (now == QLatin1String("POSITIVE"))
        txtHCGLevel->setText(GetOptionSetting(QStringLiteral("HCGLevelHIGH"), QString()));
    else if (const QString comment = PregnancyComment(now); !comment.isEmpty())
        f.txtUrineComment->setPlainText(WithAppended(f.txtUrineComment->toPlainText(), comment));
    // setText() sends no textEdited, so the unlock has to be raised by hand.
    f.ShowUnlock(TabUrine);
}

// Steps through ListWW as held in memory, so a change to the list takes effect once
// LoadListGenericColour() has filled it again.
void UrineSection::txtWCC_Click()
{
    cycleColoured(txtWCC, ListWW);
    f.ShowUnlock(TabUrine);
}

void UrineSection::txtRCC_Click()
{
    cycleColoured(txtRCC, ListRR);
    f.ShowUnlock(TabUrine);
}

// Overwrites the microscopy boxes without asking, the hidden bacteria box included. Only the first
// Misc box is set; the other two keep their text. Nothing is stored until the tab is saved.
void UrineSection::cmdNADMicro_Click()
{
    txtBacteria->setText(QStringLiteral("Nil"));
    txtWCC->setText(QStringLiteral("Nil"));
    txtRCC->setText(QStringLiteral("Nil"));
    cmbCrystals->setEditText(QStringLiteral("None seen"));
    cmbCasts->setEditText(QStringLiteral("None seen"));
    cmbMisc[0]->setEditText(QStringLiteral("-"));
    f.ShowUnlock(TabUrine);
}

// Tells whether one column's box differs from the baseline, ignoring outer spaces. Before a load,
// or for a column name it does not find, the answer is true, so the caller goes on and treats the
// text as typed.
bool UrineSection::boxTyped(const QString& column) const
{
    if (!m_loadedOnce)
        return true;
    const ColumnValues now = shownValues();
    for (qsizetype i = 0; i < now.size() && i < m_row.atLoad.size(); ++i)
        if (now[i].first == column)
            return now[i].second.toString().trimmed() != m_row.atLoad[i].second.toString().trimmed();
    return true;
}

void UrineSection::expandCode(QWidget* w)
{
    trap(MicroScreenModule, QStringLiteral("ExpandCode"), [&] {
        // A value as loaded is left as stored: only a code typed is expanded.
        QString column = w == txtRCC ? QStringLiteral("RCC") : w == cmbCasts ? QStringLiteral("Casts")
                                                         : w == cmbCrystals ? QStringLiteral("Crystals") : QString();
        for (int i = 0; i < 3; ++i)
            if (w == cmbMisc[size_t(i)])
                column = QStringLiteral("Misc%1").arg(i);
        // A box with no column of its own skips this test and is always expanded.
        if (!column.isEmpty() && !boxTyped(column))
            return;
        if (w == txtRCC) {
            txtRCC->setText(ExpandListCode(QStringLiteral("RR"), txtRCC->text()));
            return;
        }
        // The RCC box is a line edit and has been dealt with above; what remains must be a combo,
        // and any other widget is ignored.
        auto* c = qobject_cast<QComboBox*>(w);
        if (!c)
            return;
        // Casts and crystals codes are looked up upper-cased; a text that is no
        // code stays as typed.
        auto upperCode = [&](const QString& type) {
            const QString code = c->currentText().toUpper();
            const QString text = ExpandListCode(type, code);
            // With "ab" typed, the code looked up is "AB". If "AB" comes back unchanged there is
            // no such entry, and the box keeps "ab" instead of being turned into capitals.
            c->setEditText(text == code ? c->currentText() : text);
        };
        if (c == cmbCasts)
            upperCode(QStringLiteral("CA"));
        else if (c == cmbCrystals)
            upperCode(QStringLiteral("CR"));
        else
            c->setEditText(ExpandListCode(QStringLiteral("MI"), c->currentText()));
    });
}

// Adds the chosen or typed text, expanded if it is a code, to the end of the specimen comment.
// trimmed() removes the joining space when the comment was empty: "" and "Repeat" give "Repeat".
void UrineSection::cmbUrineComment_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("cmbUrineComment_LostFocus"), [&] {
        const QString typed = cmbUrineComment->currentText();
        if (typed.isEmpty())
            return;
        f.txtUrineComment->setPlainText(
            QString(f.txtUrineComment->toPlainText() + QLatin1Char(' ') + ExpandListCode(QStringLiteral("UC"), typed))
                .trimmed());
        // The combo is emptied once its text is used; otherwise the next time focus leaves it the
        // same comment would be added again.
        cmbUrineComment->setCurrentIndex(-1);
        cmbUrineComment->setEditText(QString());
        // Setting the comment by program is not typing, so the change is reported to the screen
        // here.
        f.markResultsChanged();
    });
}

// Passes four gates in turn: unsaved typing, the confirmation, the password and the check against
// the state as read. A refusal at any of the first three returns with nothing deleted.
void UrineSection::cmdDeleteMicroscopy_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdDeleteMicroscopy_Click"), [&] {
        // The sample is shown again after the delete: what was typed and not
        // saved is asked about first.
        if (!f.askToSaveChanges())
            return;
        if (iMsg(QStringLiteral("You are about to remove all Microscopy results for this Sample.\r\nYou will not be "
                                "able to undo this action.\r\n\r\nDo you want to proceed?"),
                 vbYesNo + vbQuestion, QStringLiteral("Confirmation Required"), WarningColour) != vbYes) {
            iMsg(QStringLiteral("Action cancelled"), vbInformation, QStringLiteral("Quorvane"),
                 UrineSectionFile::QuestionColour);
            return;
        }
        const QString typed =
            iBOX(QStringLiteral("Please enter your password."), QStringLiteral("Confirmation Required"), QString(), true);
        if (!VerifyUserPassword(typed)) {
            iMsg(QStringLiteral("Incorrect Password"), vbInformation, QStringLiteral("Quorvane"),
                 UrineSectionFile::QuestionColour);
            return;
        }
        // The findings go only as shown: not over a change or a validation
        // made at another workstation since, nor into a section validated or
        // locked since. Refused, the sample is shown as stored.
        const SectionAsRead asRead = f.sectionAsRead(TabUrine);
        changeOrTell(
            MicroScreenModule, QStringLiteral("cmdDeleteMicroscopy_Click"),
            QStringLiteral("Remove all Microscopy results"), QStringLiteral("urine"), f.txtSampleID->text(),
            [&] { StoreSectionResults(asRead, [&] { DeleteUrineMicroscopy(f.shownSample(), m_row); }); }, {},
            {f.sectionLocksRecord()});
        // Runs whether the delete was stored or refused, as the result of changeOrTell() is not
        // used: either way the whole sample is shown from what is stored.
        f.LoadAllDetails();
    });
}

void UrineSection::cmdDeleteIQ200_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdDeleteIQ200_Click"), [&] {
        // The tab is shown again after the delete: what was typed and not
        // saved is asked about first.
        if (!f.askToSaveChanges())
            return;
        if (iMsg(QStringLiteral("This will delete current IQ200 results, Do you want to proceed?"), vbYesNo + vbQuestion,
                 QStringLiteral("Quorvane"), UrineSectionFile::QuestionColour) != vbYes)
            return;
        if (!VerifyUserPassword(iBOX(QStringLiteral("Password required"), QStringLiteral("Quorvane"), QString(), true)))
            return;
        // Only the results shown go, and not from a section validated or
        // locked at another workstation since; refused, the tab shows what
        // is stored.
        const SectionAsRead asRead = f.sectionAsRead(TabUrine);
        changeOrTell(
            MicroScreenModule, QStringLiteral("cmdDeleteIQ200_Click"), cmdDeleteIQ200->toolTip(),
            QStringLiteral("urinalysis"), f.txtSampleID->text(),
            [&] { StoreSectionResults(asRead, [&] { DeleteIQ200(f.SampleIDWithOffset, m_iq200Shown); }); }, {},
            {f.sectionLocksRecord()});
        // Only this tab is read again, after a stored or a refused delete alike; that also renews
        // m_iq200Shown for the next delete.
        load();
    });
}

void UrineSection::cmdIQ200Repeats_Click()
{
    if (!viewRepeats)
        return;
    viewRepeats(f.shownSample());
    // The grid, the repeat count and the button's colour are read again once the viewer call
    // returns.
    LoadIQ200();
}

} // namespace qv
