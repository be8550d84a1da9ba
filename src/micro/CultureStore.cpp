#include "micro/CultureStore.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/Sensitivities.h"

namespace qv::micro {

namespace CultureStoreFile {

// Writes isolate n over its row as read; answers the row as now stored. An
// emptied isolate goes with its sensitivities, both as the screen read them.
std::optional<LoadedValues> writeIsolate(db::Connection& c, qint64 sample, int n, CultureIsolate& isolate,
                                         bool showsQualifier, const QString& user)
{
    const db::Values key{{QStringLiteral("SampleID"), sample}, {QStringLiteral("IsolateNumber"), n}};
    const IsolateEntry& e = isolate.entry;
    if (e.group.trimmed().isEmpty()) {
        if (!isolate.loaded)
            return std::nullopt;
        db::Values held;
        for (auto it = isolate.loaded->cbegin(); it != isolate.loaded->cend(); ++it)
            held.append({it.key(), it.value()});
        db::deleteLoaded(c, QStringLiteral("Isolates"), key, held);
        // The user agreed to remove the results the grid showed: one changed,
        // validated or added at another workstation since refuses the save.
        DeleteIsolateSensitivities(c, sample, n, isolate.loadedRows);
        return std::nullopt;
    }
    db::RowEdit edit{QStringLiteral("Isolates"), key};
    edit.existed = isolate.loaded.has_value();
    LoadedValues after = isolate.loaded.value_or(LoadedValues());
    const IsolateEntry before = IsolateEntryOf(after);
    auto text = [&](const QString& column, const QString& was, const QString& now) {
        if (edit.existed && was.trimmed() == now.trimmed())
            return;
        edit.set(column, after.value(column), now);
        after.insert(column, now);
    };
    text(QStringLiteral("OrganismGroup"), before.group, e.group);
    text(QStringLiteral("OrganismName"), before.organism, e.organism);
    // The blood-culture screen shows no qualifier: a stored one stays.
    if (showsQualifier)
        text(QStringLiteral("Qualifier"), before.qualifier, e.qualifier);
    if (!edit.existed || before.nonReportable != e.nonReportable) {
        edit.set(QStringLiteral("NonReportable"), after.value(QStringLiteral("NonReportable")), e.nonReportable ? 1 : 0);
        after.insert(QStringLiteral("NonReportable"), e.nonReportable ? 1 : 0);
    }
    db::writeEdit(c, edit, {{QStringLiteral("UserName"), user}});
    return after;
}

// The values of a row as read against those stored now: the columns read
// that differ (a blank read matches a blank stored, empty or null).
QStringList differing(const LoadedValues& read, const LoadedValues& now)
{
    QStringList out;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const auto stored = now.constFind(it.key());
        if (stored == now.cend())
            continue;
        if (it.value().toString() != stored.value().toString())
            out << it.key();
    }
    return out;
}

void checkAsRead(const CultureGrid& grid)
{
    const QMap<int, LoadedValues> stored =
        LoadIsolateRows(grid.sample, grid.isolates.firstKey(), grid.isolates.lastKey());
    for (auto it = grid.isolates.cbegin(); it != grid.isolates.cend(); ++it) {
        const db::Values key{{QStringLiteral("SampleID"), grid.sample}, {QStringLiteral("IsolateNumber"), it.key()}};
        const bool storedNow = stored.contains(it.key());
        if (storedNow != it->loaded.has_value())
            throw db::ChangedElsewhere(QStringLiteral("Isolates"), key, {QStringLiteral("OrganismName")}, QString(),
                                       __LINE__);
        if (storedNow) {
            const QStringList changed = differing(*it->loaded, stored.value(it.key()));
            if (!changed.isEmpty())
                throw db::ChangedElsewhere(QStringLiteral("Isolates"), key, changed, QString(), __LINE__);
        }
        if (storedNow || !it->loadedRows.isEmpty())
            CheckSensitivitiesAsRead(db::Cnxn(0), grid.sample, it.key(), it->loadedRows);
    }
}

} // namespace CultureStoreFile

QList<int> SaveCulture(const CultureGrid& shown, CultureValidation choice, const QString& user, CultureGrid* written)
{
    if (shown.isolates.isEmpty())
        return {};
    db::Connection& c = db::Cnxn(0);
    // Part of a caller's save when there is one (all of it or nothing).
    db::Transaction t(c, db::Nesting::Join);
    CultureGrid grid = shown;
    // A validation validates the culture shown: every isolate and grid row
    // still as read, or nothing is validated.
    if (choice == CultureValidation::Validate && grid.asRead)
        CultureStoreFile::checkAsRead(grid);
    if (!grid.asRead) {
        const QMap<int, LoadedValues> stored =
            LoadIsolateRows(grid.sample, grid.isolates.firstKey(), grid.isolates.lastKey());
        for (auto it = grid.isolates.begin(); it != grid.isolates.end(); ++it) {
            it->loaded = stored.contains(it.key()) ? std::optional<LoadedValues>(stored.value(it.key())) : std::nullopt;
            // An emptied isolate's rows too: they go as read now.
            it->loadedRows = it->loaded || !it->entry.group.trimmed().isEmpty()
                                 ? StoredSensitivityRows(grid.sample, it.key())
                                 : QHash<QString, LoadedValues>();
        }
        grid.asRead = true;
    }
    // The panels the grids were laid out from become the site's own when its
    // first culture of the group is stored (an empty group box's too, as the
    // report reads a column without an isolate as the empty group).
    QStringList groups;
    for (const CultureIsolate& isolate : grid.isolates)
        groups << isolate.entry.group;
    CopyGenericPanels(grid.panelSite, groups);
    // The antibiotics' codes of every isolate's grid in one read (a kept
    // isolate without a group too: its rows shown are validated).
    QList<const AbRows*> grids;
    for (const CultureIsolate& isolate : grid.isolates)
        grids << &isolate.rows;
    const QHash<QString, QString> codes = AntibioticCodesOf(grids);
    // An isolate or a grid row is written only where the user changed it:
    // rewriting one nobody touched would put the saver's name on it, leave an
    // audit copy of a change never made, and undo what another workstation
    // stored meanwhile.
    for (auto it = grid.isolates.begin(); it != grid.isolates.end(); ++it) {
        const int n = it.key();
        CultureIsolate& isolate = it.value();
        const bool emptied = isolate.entry.group.trimmed().isEmpty();
        if (emptied && isolate.keepStored)
            continue;
        const bool organismChanged =
            !isolate.loaded || IsolateEntryOf(*isolate.loaded).organism.trimmed() != isolate.entry.organism.trimmed();
        isolate.loaded = CultureStoreFile::writeIsolate(c, grid.sample, n, isolate, !grid.bloodCulture, user);
        if (emptied) {
            isolate.loadedRows.clear();
            continue;
        }
        if (isolate.dropUnshown)
            DropUnshownResults(grid.sample, n, isolate.rows, isolate.loadedRows);
        SaveSensitivityRows(grid.sample, n, isolate.rows, isolate.entry.organism, user, grid.bloodCulture,
                            isolate.loadedRows, organismChanged, &codes);
    }
    QList<int> renamed;
    switch (choice) {
    case CultureValidation::Keep:
        if (!grid.bloodCulture)
            renamed = AdjustOrganism(grid.sample, grid.isolates.firstKey(), grid.isolates.lastKey());
        break;
    case CultureValidation::Validate: {
        // What is validated is what the grids show.
        QMap<int, QStringList> shownCodes;
        for (auto it = grid.isolates.cbegin(); it != grid.isolates.cend(); ++it) {
            QStringList& codesShown = shownCodes[it.key()];
            for (const AbRow& r : it->rows) {
                if (r.name.trimmed().isEmpty())
                    continue;
                const QString code = codes.value(db::boundKey(r.name));
                codesShown << (code.isEmpty() ? QStringLiteral("???") : code);
            }
        }
        MarkShownSensitivitiesValid(c, grid.sample, shownCodes, user);
        // The save's own validation is taken as read.
        for (auto it = grid.isolates.begin(); it != grid.isolates.end(); ++it)
            for (const QString& code : shownCodes.value(it.key()))
                if (const auto row = it->loadedRows.find(db::boundKey(code)); row != it->loadedRows.end())
                    row->insert(QStringLiteral("Valid"), 1);
        break;
    }
    case CultureValidation::Withdraw:
        MarkSensitivitiesValid(grid.sample, false, user);
        for (CultureIsolate& isolate : grid.isolates)
            for (LoadedValues& row : isolate.loadedRows)
                row.insert(QStringLiteral("Valid"), 0);
        break;
    }
    t.commit();
    if (written) {
        for (int n : renamed) {
            CultureIsolate& isolate = grid.isolates[n];
            isolate.entry.organism = QStringLiteral("Staphylococcus aureus (MRSA)");
            if (isolate.loaded)
                isolate.loaded->insert(QStringLiteral("OrganismName"), isolate.entry.organism);
        }
        *written = grid;
    }
    return renamed;
}

QString CultureState(const CultureGrid& grid)
{
    QStringList parts;
    for (auto it = grid.isolates.cbegin(); it != grid.isolates.cend(); ++it) {
        const IsolateEntry& e = it->entry;
        parts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(it.key())
                     .arg(e.group.trimmed(), e.organism.trimmed(), e.qualifier.trimmed())
                     .arg(e.nonReportable);
        for (const AbRow& r : it->rows)
            parts << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(r.name.trimmed(), r.rsi.trimmed(), r.cpo.trimmed(), r.result.trimmed())
                         .arg(int(r.report))
                         .arg(r.forced)
                         .arg(r.secondary);
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace qv::micro
