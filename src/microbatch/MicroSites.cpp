/*
 * Reads and writes the microbiology site list, each site's row of tab flags and the default number
 * of antibiotics. Sites come out of Lists as items that keep the raw column values beside the
 * trimmed texts, and a delete checks the row against those raw values. The tab functions share one
 * table of column names, whose order ties an index in MicroTabs to a column. The default lives
 * both in an option and in DEFAULTABS, and the second is set only once the first is written or
 * read again.
 */
#include "microbatch/MicroSites.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "db/GuardedWrite.h"
#include "frame/core/Format.h"
#include "frame/core/SystemOptionUpdate.h"
#include "frame/core/basOptions.h"
#include "frame/core/modErrorHandler.h"
#include <QHash>
#include <QStringList>

namespace qv {

namespace MicroSitesFile {
const QString Sites = QStringLiteral("SI");

// MicroSetup's tab columns, in the entry screen's tab order.
constexpr const char* TabColumns[MicroTabCount] = {"Urine", "UrIdent", "Faeces", "cS",  "FOB", "Rota",   "RS",
                                                   "RSV",   "Fluids",  "CDiff",  "OP",  "BC",  "HPylori"};
} // namespace MicroSitesFile

QList<CodeListItem> LoadMicroSites()
{
    QList<CodeListItem> out;
    const auto rows = db::rows(0,
                               "SELECT Code, Text, \"Default\", ListOrder, InUse FROM Lists WHERE ListType = ? "
                               "ORDER BY COALESCE(ListOrder, 0), Code",
                               {MicroSitesFile::Sites});
    for (const db::Row& r : rows) {
        CodeListItem item{r["Code"].trimmed(), r["Text"].trimmed(), std::nullopt};
        item.Number = r["Default"].trimmed();
        // The raw values go along untrimmed, so trimming touches only what is shown and the row
        // can still be compared with what was read.
        item.stored = CodeListItem::Read{r["Code"].value(), r["Text"].value(), r["ListOrder"].value(),
                                         r["Default"].value(), r["InUse"].value()};
        out.append(item);
    }
    return out;
}

void SaveMicroSites(const CodeListGrid& grid)
{
    QList<db::RowEdit> edits = grid.edits(MicroSitesFile::Sites, false);
    if (edits.isEmpty())
        return;
    // A site added goes in with its number (the lower row of a code prevails).
    QHash<QString, QString> numbers;
    // Keys are trimmed capitals, and a later row replaces an earlier one: with one code at rows 2
    // and 5, row 5's number goes in.
    for (const CodeListItem& item : grid.rows())
        if (!item.Code.trimmed().isEmpty())
            numbers.insert(item.Code.trimmed().toUpper(), item.Number);
    for (db::RowEdit& e : edits) {
        if (e.existed)
            continue;
        // The code in the edit's key is looked up as it stands, so it has to be in trimmed
        // capitals to match. An empty number leaves [Default] out of the insert.
        for (const auto& [column, value] : e.key)
            if (column == QLatin1String("Code") && !numbers.value(value.toString()).isEmpty())
                e.set(QStringLiteral("Default"), QVariant(), numbers.value(value.toString()));
    }
    db::Transaction t;
    for (const db::RowEdit& e : edits)
        db::writeEdit(db::Cnxn(0), e);
    t.commit();
}

void DeleteMicroSite(const CodeListItem& site)
{
    // A site that was read is found by its code exactly as stored, blanks included; one without a
    // stored row goes by the code shown, with no loaded values to compare.
    const QVariant code = site.stored ? site.stored->code : QVariant(site.Code);
    db::Values loaded;
    if (site.stored)
        loaded = {{QStringLiteral("Text"), site.stored->text}, {QStringLiteral("Default"), site.stored->colours}};
    db::deleteLoaded(db::Cnxn(0), QStringLiteral("Lists"),
                     {{QStringLiteral("ListType"), MicroSitesFile::Sites}, {QStringLiteral("Code"), code}}, loaded);
}

QStringList MicroSiteTexts()
{
    QStringList out;
    for (const CodeListItem& item : LoadMicroSites())
        out.append(item.Text);
    return out;
}

bool SetDefaultAntibiotics(int number)
{
    // Over the default this program holds: the stored text while it still
    // reads as that number.
    const QString key = QStringLiteral("DefaultABs");
    const int shown = DEFAULTABS;
    const QString stored = GetOptionSetting(key, QStringLiteral("0"));
    try {
        // The third argument is the value expected in the database. With 5 held here, a stored
        // "05" is expected as "05", since it reads as 5; a stored "7" is not, so "5" is expected
        // and the write is refused.
        SaveShownOptionSetting(key, QString::number(number),
                               int(Val(stored)) == shown ? stored : QString::number(shown), QStringLiteral("0"));
    } catch (const db::ChangedElsewhere&) {
        // The default stored now is taken as read: a second reset writes knowingly.
        DEFAULTABS.set(0, int(Val(GetOptionSetting(key, QStringLiteral("0")))));
        throw;
    } catch (const Error& e) {
        LogError(QStringLiteral("MicroSites"), QStringLiteral("SetDefaultAntibiotics"), e.line(), e.description(), e.sql());
        return false;
    }
    // Reached only after the option is written, so the value in memory does not run ahead of the
    // stored one.
    DEFAULTABS.set(0, number);
    return true;
}

QString MicroTabColumn(int tab)
{
    return tab >= 0 && tab < MicroTabCount ? QLatin1String(MicroSitesFile::TabColumns[tab]) : QString();
}

std::optional<db::Row> ReadMicroSetup(const QString& site)
{
    QStringList cols{QStringLiteral("Site")};
    for (const char* c : MicroSitesFile::TabColumns)
        cols.append(QLatin1String(c));
    const auto rows = db::rows(0, QStringLiteral("SELECT %1 FROM MicroSetup WHERE Site = ?").arg(cols.join(", ")), {site});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<MicroTabs> LoadMicroSetup(const QString& site)
{
    const auto row = ReadMicroSetup(site);
    if (!row)
        return std::nullopt;
    MicroTabs tabs{};
    // Column 0 is Site, so tab i is read from column i + 1: tab 0, Urine, comes from column 1.
    for (int i = 0; i < MicroTabCount; ++i)
        tabs[size_t(i)] = (*row)[i + 1].toBool();
    return tabs;
}

void SaveMicroSetup(const QString& site, const MicroTabs& tabs)
{
    db::Values values{{"Site", site}};
    QStringList update;
    for (int i = 0; i < MicroTabCount; ++i) {
        values.append({MicroSitesFile::TabColumns[i], tabs[size_t(i)] ? 1 : 0});
        update.append(QLatin1String(MicroSitesFile::TabColumns[i]));
    }
    // Site finds the row and the update list names the tab columns, so all flags are overwritten
    // without a look at what was stored before.
    db::upsert(db::Cnxn(0), "MicroSetup", {"Site"}, values, update);
}

void SaveMicroSetupEdit(const db::RowEdit& edit, const MicroTabs& shown)
{
    // For a row already stored the edit holds the changed ticks itself, and `shown` is not used.
    if (edit.existed) {
        db::writeEdit(db::Cnxn(0), edit);
        return;
    }
    // A first save stores every tab as shown, ticked or not.
    db::RowEdit e = edit;
    for (int i = 0; i < MicroTabCount; ++i)
        e.set(QLatin1String(MicroSitesFile::TabColumns[i]), QVariant(), shown[size_t(i)] ? 1 : 0);
    db::writeEdit(db::Cnxn(0), e);
}

} // namespace qv
