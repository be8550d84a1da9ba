/*
 * Runs the faeces worksheet tab: editable cells for three days and three organisms, above a
 * history of one organism at a time. page() builds the controls once and files the cells in
 * m_cells under worksheet names, which loading, comparing and saving all use. load() keeps two
 * baselines: m_atLoad, the texts shown, tells which cells the user changed, and m_read, the row
 * read, goes to SaveWorksheet so that a change made elsewhere is noticed. save() leaves its
 * outcome in m_written, and takeSaved() must follow to make it the new baseline.
 */
#include "micro/screens/FaecesWorksheetSection.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FlexGrid.h"
#include "db/GuardedWrite.h"
#include "micro/FaecesWorksheet.h"
#include "micro/MicroSample.h"
#include "micro/Isolates.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace FaecesWorksheetSectionFile {


// A caption's position in media gives the row number in the cell names, so reordering captions
// would attach stored results to other media.
struct DayLayout {
    int day;
    const char* title;
    QList<const char*> media; // row captions
};

// Indexed by day less one. The columns do not follow the entry rows: STEC has none, and day 2 puts
// DCA second.
const char* const HistoryFormats[] = {
    "<Date/Time   |<XLD        |<DCA        |<SMAC       |<Technician  ",
    "<Date/Time   |<XLD        |<DCA        |<CROMO      |<CAMP       |<Technician  ",
    "<Date/Time   |<CAMP       |<CROMO      |<Technician  ",
};

struct ListMenuItem {
    const char* caption;
    const char* type;
    const char* name;
    const char* names;
};

// page() also goes through this table to fill the cells' lists, so a type left out would lose both
// its menu entry and its cells' choices.
const ListMenuItem ListMenu[] = {
    {"&XLD", "FaecesXLD", "XLD Entry", "XLD Entries"},
    {"&DCA", "FaecesDCA", "DCA Entry", "DCA Entries"},
    {"&SMAC", "FaecesSMAC", "SMAC Entry", "SMAC Entries"},
    {"&CROMO", "FaecesCROMO", "CROMO Entry", "CROMO Entries"},
    {"C&AMP", "FaecesCAMP", "CAMP Entry", "CAMP Entries"},
    {"Day&1 STEC", "FaecesSTEC1", "Day1 STEC Entry", "Day1 STEC Entries"},
    {"Day&2 STEC", "FaecesSTEC2", "Day2 STEC Entry", "Day2 STEC Entries"},
};

} // namespace FaecesWorksheetSectionFile

FaecesWorksheetSection::FaecesWorksheetSection(frmEditMicrobiologyNew& screen) : MicroSection(screen, TabFaeces) {}

QWidget* FaecesWorksheetSection::page()
{
    if (m_page)
        return m_page;
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("fraSection_3"));
    auto* top = new QVBoxLayout(m_page);
    auto* days = new QHBoxLayout;
    const QList<FaecesWorksheetSectionFile::DayLayout> layouts{{1, "Day 1", {"XLD", "DCA", "SMAC", "STEC"}},
                                   {2, "Day 2", {"XLD", "CROMO", "CAMP", "DCA", "STEC"}},
                                   {3, "Day 3", {"CAMP", "CROMO"}}};
    for (const FaecesWorksheetSectionFile::DayLayout& d : layouts) {
        auto* frame = new QGroupBox(QLatin1String(d.title));
        frame->setObjectName(QStringLiteral("Frame2_%1").arg(d.day - 1));
        auto* g = new QGridLayout(frame);
        for (int o = 1; o <= 3; ++o)
            g->addWidget(new QLabel(QStringLiteral("Organism %1").arg(o)), 0, o);
        for (int row = 0; row < d.media.size(); ++row) {
            g->addWidget(new QLabel(QLatin1String(d.media[row])), row + 1, 0);
            for (int o = 1; o <= 3; ++o) {
                // Days 1 and 2 join day, row and organism: day 2, CROMO (row 2), organism 3 is
                // "Day223". Day 3 numbers its cells straight through: CROMO, organism 2 is 1 * 3 +
                // 2 = 5, so "Day35".
                const QString name = d.day == 3 ? QStringLiteral("Day3%1").arg(row * 3 + o)
                                                : QStringLiteral("Day%1%2%3").arg(d.day).arg(row + 1).arg(o);
                auto* c = new QComboBox;
                c->setEditable(true);
                c->setObjectName(d.day == 3 ? QStringLiteral("cmbDay3_%1").arg(row * 3 + o)
                                            : QStringLiteral("cmbDay%1_%2%3").arg(d.day).arg(row + 1).arg(o));
                // activated comes only from a choice made by the user, so filling the lists in
                // code does not mark the results as changed.
                QObject::connect(c, qOverload<int>(&QComboBox::activated), m_page, [this] { f.markResultsChanged(); });
                // editTextChanged also fires when load() or clear() sets the text, so the focus
                // test keeps those from counting as typing.
                QObject::connect(c, &QComboBox::editTextChanged, m_page, [this, c] {
                    if (c->hasFocus())
                        f.markResultsChanged();
                });
                m_cells.insert(name, c);
                g->addWidget(c, row + 1, o);
            }
        }
        days->addWidget(frame);
    }
    top->addLayout(days);

    auto* history = new QHBoxLayout;
    history->addWidget(new QLabel(QStringLiteral("Historical View of Organism")));
    lblViewOrganism = new QLabel(QStringLiteral("1"));
    lblViewOrganism->setObjectName(QStringLiteral("lblViewOrganism"));
    udHistoricalFaecesView = new QSpinBox;
    udHistoricalFaecesView->setObjectName(QStringLiteral("udHistoricalFaecesView"));
    udHistoricalFaecesView->setRange(1, 3);
    udHistoricalFaecesView->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Connected after setRange, which itself moves the value from 0 to 1: a refill at that moment
    // would come before the grids are created below.
    QObject::connect(udHistoricalFaecesView, qOverload<int>(&QSpinBox::valueChanged), m_page, [this](int v) {
        lblViewOrganism->setText(QString::number(v));
        FillHistoricalFaeces();
    });
    history->addWidget(lblViewOrganism);
    history->addWidget(udHistoricalFaecesView);
    auto* lists = new QToolButton;
    lists->setObjectName(QStringLiteral("mnuListsFaeces"));
    lists->setText(QStringLiteral("Lists"));
    lists->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(lists);
    for (int i = 0; i < int(std::size(FaecesWorksheetSectionFile::ListMenu)); ++i)
        menu->addAction(QLatin1String(FaecesWorksheetSectionFile::ListMenu[i].caption), m_page,
                        [this, i] { mnuListsFaecesSub_Click(i); });
    lists->setMenu(menu);
    // Decided once, when the page is built; mnuListsFaecesSub_Click tests the hook again before
    // calling it.
    lists->setEnabled(bool(MicroSideScreens::genericList));
    history->addStretch();
    history->addWidget(lists);
    top->addLayout(history);
    auto* grids = new QHBoxLayout;
    for (int d = 0; d < 3; ++d) {
        grdDay[size_t(d)] = new FlexGrid;
        grdDay[size_t(d)]->setObjectName(QStringLiteral("grdDay_%1").arg(d + 1));
        grdDay[size_t(d)]->setFixedRows(1);
        grdDay[size_t(d)]->setFormatString(QLatin1String(FaecesWorksheetSectionFile::HistoryFormats[d]));
        grdDay[size_t(d)]->setRows(2);
        grids->addWidget(grdDay[size_t(d)]);
    }
    top->addLayout(grids, 1);

    // Must come after the cells are made, since LoadMediumList walks m_cells.
    for (const FaecesWorksheetSectionFile::ListMenuItem& m : FaecesWorksheetSectionFile::ListMenu)
        LoadMediumList(QLatin1String(m.type));
    clear();
    return m_page;
}

void FaecesWorksheetSection::LoadMediumList(const QString& listType)
{
    trap(MicroScreenModule, QStringLiteral("LoadFaecesLists"), [&] {
        const QStringList texts = micro::ListTexts(listType);
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            if (WorksheetMediumList(it.key()) != listType)
                continue;
            QComboBox* c = it.value();
            // The cell keeps its text: a reloaded list is no reason to lose a
            // result the next save would then erase.
            const QString kept = c->currentText();
            c->clear();
            c->addItems(texts);
            // Adding items to an empty combo box selects the first one, which would show as a
            // result nobody entered. The selection is dropped before the kept text goes back.
            c->setCurrentIndex(-1);
            c->setEditText(kept);
        }
    });
}

void FaecesWorksheetSection::mnuListsFaecesSub_Click(int index)
{
    if (index < 0 || index >= int(std::size(FaecesWorksheetSectionFile::ListMenu)) || !MicroSideScreens::genericList)
        return;
    const FaecesWorksheetSectionFile::ListMenuItem& m = FaecesWorksheetSectionFile::ListMenu[index];
    MicroSideScreens::genericList(QLatin1String(m.type), QLatin1String(m.name), QLatin1String(m.names));
    // Read again after the list screen call, so that the cells offer the entries as they now
    // stand.
    LoadMediumList(QLatin1String(m.type));
}

void FaecesWorksheetSection::clear()
{
    for (QComboBox* c : m_cells) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // An unset m_atLoad means nothing is loaded, so hasChanges() answers false and revert() does
    // nothing. A sample loaded without a worksheet row is different: there m_atLoad is set and
    // holds blank texts.
    m_atLoad.reset();
    m_read.reset();
    m_written.reset();
    m_stale = false;
}

QHash<QString, QString> FaecesWorksheetSection::shownCells() const
{
    QHash<QString, QString> cells;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        cells.insert(it.key(), it.value()->currentText());
    return cells;
}

bool FaecesWorksheetSection::hasChanges() const
{
    if (!m_page || !m_atLoad)
        return false;
    // Outer blanks do not count: "NAD " over a loaded "NAD" is no change. save() and revert() use
    // the same comparison, so the three agree on which cells differ.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        if (it.value()->currentText().trimmed() != m_atLoad->value(it.key()).trimmed())
            return true;
    return false;
}

void FaecesWorksheetSection::revert()
{
    if (!m_atLoad)
        return;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        if (it.value()->currentText().trimmed() != m_atLoad->value(it.key()).trimmed())
            it.value()->setEditText(m_atLoad->value(it.key()));
}

// Makes the last written row the one the next save is checked against; otherwise that save would
// be compared with the row from before the user's own write. Without a write waiting it changes
// nothing.
void FaecesWorksheetSection::takeSaved()
{
    if (!m_written)
        return;
    m_read = *m_written;
    m_written.reset();
    m_atLoad = shownCells();
}

bool FaecesWorksheetSection::load()
{
    bool has = false;
    trap(MicroScreenModule, QStringLiteral("LoadFaeces"), [&] {
        // Emptied first, because the row fills only the cells it has texts for and the previous
        // sample's results would remain in the others. If the read then raises, m_atLoad stays
        // unset.
        clear();
        const auto row = LoadWorksheetRow(f.SampleIDWithOffset);
        if (row) {
            const QHash<QString, QString> texts = WorksheetTexts(*row);
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                if (QComboBox* c = m_cells.value(it.key()))
                    c->setEditText(it.value());
            has = true;
        }
        m_read = row;
        // Taken from the controls after filling, not from the row, so a newly loaded tab has no
        // changes.
        m_atLoad = shownCells();
    });
    FillHistoricalFaeces();
    return has;
}

void FaecesWorksheetSection::save()
{
    {
        // Called before the number is tested and used; 0 means there is no sample, and nothing is
        // saved.
        f.GetSampleIDWithOffset();
        if (f.SampleIDWithOffset == 0)
            return;
        // Only the cells typed into since the load, each over the value
        // read: a result entered meanwhile at another workstation stays.
        QHash<QString, QString> changed;
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (!m_atLoad || it.value()->currentText().trimmed() != m_atLoad->value(it.key()).trimmed())
                changed.insert(it.key(), it.value()->currentText());
        if (changed.isEmpty())
            return;
        // After a refused save the row in m_read is out of date, and trying again with it would be
        // refused again. The row is read afresh, while m_atLoad stays, so the same typed cells are
        // sent.
        if (m_stale)
            m_read = LoadWorksheetRow(f.SampleIDWithOffset);
        try {
            // Kept apart from m_read until takeSaved() is called.
            m_written = SaveWorksheet(f.SampleIDWithOffset, changed, m_read, UserName, Clock::now());
        } catch (const db::ChangedElsewhere&) {
            // Only noted here for the next attempt; the exception goes on to the caller, and the
            // typed cells are left as they are.
            m_stale = true;
            throw;
        }
        m_stale = false;
    }
    // Brings the new results into the history; the early returns above skip it, as nothing was
    // written.
    FillHistoricalFaeces();
}

void FaecesWorksheetSection::fillNames()
{
    trap(MicroScreenModule, QStringLiteral("FillNameFaecesWorkSheet"), [&] {
        const QString who = WorksheetOperator(f.shownSample()).trimmed();
        // With no operator the box is left untouched, neither emptied nor hidden.
        if (!who.isEmpty()) {
            f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
            f.txtWhoSaved->setVisible(true);
        }
    });
}

void FaecesWorksheetSection::FillHistoricalFaeces()
{
    trap(MicroScreenModule, QStringLiteral("FillHistoricalFaeces"), [&] {
        for (int d = 0; d < 3; ++d) {
            grdDay[size_t(d)]->setRows(2);
            grdDay[size_t(d)]->clear();
            // The headings are set again after clear(), for the rows added below.
            grdDay[size_t(d)]->setFormatString(QLatin1String(FaecesWorksheetSectionFile::HistoryFormats[d]));
        }
        const auto history = WorksheetHistory(f.shownSample(), udHistoricalFaecesView->value());
        for (int d = 0; d < 3; ++d) {
            for (const HistoryLine& line : history[size_t(d)])
                grdDay[size_t(d)]->addItem(line);
            // Lines are added after the blank row 1, which is removed once there are others: three
            // lines make five rows, then four with the heading. With no lines the count stays at 2
            // and the blank row remains.
            if (grdDay[size_t(d)]->rows() > 2)
                grdDay[size_t(d)]->removeItem(1);
        }
    });
}

} // namespace qv
