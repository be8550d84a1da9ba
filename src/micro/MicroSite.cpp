/*
 * Reads and writes a sample's specimen site, site details and current antibiotics, and searches
 * samples by site. A loaded record carries its raw row along, and that row is the baseline for
 * later steps: saving, testing for unsaved changes and predicting the saved record each turn the
 * boxes into one list of six values and compare it with the baseline through changedColumns, so
 * the three agree on what counts as a change. The caller holds the record between load and save
 * and passes it back in; no sample data is kept here.
 */
#include "micro/MicroSite.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"

namespace qv::micro {

namespace MicroSiteFile {

// The columns a save of the site boxes writes, in the order of shownValues.
const QStringList Columns{QStringLiteral("Site"), QStringLiteral("SiteDetails"), QStringLiteral("PCA0"),
                          QStringLiteral("PCA1"), QStringLiteral("PCA2"), QStringLiteral("PCA3")};

// Cuts or pads the list to exactly four entries, so that shownValues yields six values whose
// indexes match Columns. Without the padding, a list of one name would leave now[3] to now[5] out
// of range.
QStringList fourSlots(const QStringList& antibiotics)
{
    QStringList abSlots = antibiotics.mid(0, CurrentAntibioticSlots);
    while (abSlots.size() < CurrentAntibioticSlots)
        abSlots.append(QString());
    return abSlots;
}

// A column of the row as read (null when the record was never read).
QVariant asRead(const MicroSiteRecord& r, const QString& column)
{
    return r.read.has(column) ? r.read[column].value() : QVariant();
}

QString textAsRead(const MicroSiteRecord& r, const QString& column)
{
    return r.read.has(column) ? r.read[column].toString() : QString();
}

QStringList trimmedNames(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

// What the boxes would store, by column: texts are stored trimmed.
QStringList shownValues(const QString& site, const QString& details, const QStringList& antibiotics)
{
    QStringList out{site.trimmed(), details.trimmed()};
    for (const QString& ab : fourSlots(antibiotics))
        out << ab.trimmed();
    return out;
}

// The columns (indexes into Columns) whose boxes differ from the row as
// read: the antibiotics only when the list itself changed, so that a list
// shown as read rewrites no slot.
QList<int> changedColumns(const MicroSiteRecord& loaded, const QStringList& now, const QStringList& antibiotics)
{
    QList<int> out;
    // The stored text is trimmed for the comparison only, so blanks around a stored site are no
    // change and cause no write.
    if (textAsRead(loaded, Columns[0]).trimmed() != now[0])
        out << 0;
    if (textAsRead(loaded, Columns[1]).trimmed() != now[1])
        out << 1;
    // The names are compared without their empty slots first. With PCA0 empty and PCA1 "X", a
    // shown list of "X" counts as unchanged although its slots differ. Once "Y" is added, the
    // slots are compared one by one: PCA0 becomes "X" and PCA1 becomes "Y", so indexes 2 and 3 are
    // returned, while PCA2 and PCA3 stay out because they are still empty.
    if (trimmedNames(antibiotics.mid(0, CurrentAntibioticSlots)) != trimmedNames(loaded.antibiotics))
        for (int i = 2; i < Columns.size(); ++i)
            if (textAsRead(loaded, Columns[i]) != now[i])
                out << i;
    return out;
}

MicroSiteRecord recordOf(const db::Row& r)
{
    MicroSiteRecord rec;
    rec.Site = r["Site"].trimmed();
    rec.SiteDetails = r["SiteDetails"].toString();
    rec.UserName = r["UserName"].toString();
    for (int i = 0; i < CurrentAntibioticSlots; ++i) {
        const QString ab = r[QStringLiteral("PCA%1").arg(i)].toString();
        if (!ab.isEmpty())
            rec.antibiotics.append(ab);
    }
    // The untouched row is kept beside the tidied fields because a save has to hand over each
    // column's old value exactly as it was read, blanks and nulls included.
    rec.read = r;
    return rec;
}

// The record read, with some of its columns replaced.
MicroSiteRecord withColumns(const MicroSiteRecord& loaded, const QList<int>& columns, const QList<QVariant>& values)
{
    // UserName is carried over from the loaded row, so the result keeps the earlier user name even
    // when it stands for a save made by someone else.
    QStringList names{QStringLiteral("UserName")};
    QList<QVariant> held{asRead(loaded, QStringLiteral("UserName"))};
    for (int i = 0; i < Columns.size(); ++i) {
        names << Columns[i];
        // The values are indexed like Columns and not like the list of replaced columns, so there
        // must be an entry at every position that list names.
        held << (columns.contains(i) ? values[i] : asRead(loaded, Columns[i]));
    }
    return recordOf(db::Row(names, held));
}

QList<QVariant> variants(const QStringList& texts)
{
    QList<QVariant> out;
    for (const QString& t : texts)
        out << t;
    return out;
}

} // namespace MicroSiteFile

std::optional<MicroSiteRecord> LoadMicroSiteDetails(qint64 storedId)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT Site, SiteDetails, UserName, PCA0, PCA1, PCA2, PCA3 FROM MicroSiteDetails "
                                   "WHERE SampleID = ?"),
                 {storedId});
    if (rows.isEmpty())
        return std::nullopt;
    return MicroSiteFile::recordOf(rows.first());
}

bool SaveMicroSiteDetails(qint64 storedId, const std::optional<MicroSiteRecord>& loaded, const QString& site,
                          const QString& details, const QStringList& antibiotics, const QString& user)
{
    const QStringList now = MicroSiteFile::shownValues(site, details, antibiotics);
    db::RowEdit edit{QStringLiteral("MicroSiteDetails"), {{QStringLiteral("SampleID"), storedId}}};
    if (!loaded) {
        // A new sample with nothing to say about its specimen keeps no row.
        if (now.join(QString()).trimmed().isEmpty())
            return false;
        // With no row loaded there are no old values to compare: the six columns are all handed
        // over with null as the value before, blank boxes included.
        edit.existed = false;
        for (int i = 0; i < now.size(); ++i)
            edit.set(MicroSiteFile::Columns[i], QVariant(), now[i]);
    } else {
        // The old value comes from the raw row and not from the trimmed record, since a trimmed
        // text could differ from what the database holds and be taken for another workstation's
        // change.
        for (int i : MicroSiteFile::changedColumns(*loaded, now, antibiotics))
            edit.set(MicroSiteFile::Columns[i], MicroSiteFile::asRead(*loaded, MicroSiteFile::Columns[i]), now[i]);
    }
    try {
        return db::writeEdit(db::Cnxn(0), edit, {{QStringLiteral("UserName"), user}});
    } catch (const db::ChangedElsewhere& refused) {
        // The refusal names the boxes as the sample screen labels them.
        QStringList boxes;
        // The four PCA columns share one box, so a refusal over PCA1 and PCA2 gives the single
        // entry "Current Antibiotics".
        for (const QString& column : refused.columns()) {
            const QString box = column.compare(QLatin1String("Site"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Site")
                                : column.compare(QLatin1String("SiteDetails"), Qt::CaseInsensitive) == 0
                                    ? QStringLiteral("Site Details")
                                    : QStringLiteral("Current Antibiotics");
            if (!boxes.contains(box))
                boxes << box;
        }
        // The refusal is raised anew with its table, key, statement and locks taken over
        // unchanged; only the column names give way to box names.
        throw db::ChangedElsewhere(refused.table(), refused.key(), boxes, refused.sql(), refused.line(),
                                   refused.locksTaken());
    }
}

bool MicroSiteDiffers(const std::optional<MicroSiteRecord>& loaded, const QString& site, const QString& details,
                      const QStringList& antibiotics)
{
    const QStringList now = MicroSiteFile::shownValues(site, details, antibiotics);
    // This is the same blank test as in the save; the two have to stay alike, or the screen would
    // offer a save that writes nothing.
    if (!loaded)
        return !now.join(QString()).trimmed().isEmpty();
    return !MicroSiteFile::changedColumns(*loaded, now, antibiotics).isEmpty();
}

std::optional<MicroSiteRecord> MicroSiteAsSaved(const std::optional<MicroSiteRecord>& loaded, const QString& site,
                                                const QString& details, const QStringList& antibiotics)
{
    const QStringList now = MicroSiteFile::shownValues(site, details, antibiotics);
    if (!loaded) {
        if (now.join(QString()).trimmed().isEmpty())
            return std::nullopt;
        // The empty record has no row behind it, so all six columns are replaced and the user name
        // comes out empty.
        return MicroSiteFile::withColumns(MicroSiteRecord{}, {0, 1, 2, 3, 4, 5}, MicroSiteFile::variants(now));
    }
    return MicroSiteFile::withColumns(*loaded, MicroSiteFile::changedColumns(*loaded, now, antibiotics),
                                      MicroSiteFile::variants(now));
}

std::optional<MicroSiteRecord> MicroSiteWithOwnWrite(const std::optional<MicroSiteRecord>& loaded, qint64 storedId)
{
    const std::optional<MicroSiteRecord> stored = LoadMicroSiteDetails(storedId);
    // With only one of the two present, that one is the answer: a row added meanwhile is taken
    // whole, and a loaded record whose row is no longer found is returned as it was. With neither,
    // the result is nothing.
    if (!stored || !loaded)
        return stored ? stored : loaded;
    // Only indexes 0 and 1 are replaced. The four nulls merely fill the list to the length of
    // Columns and are never stored in the record; the antibiotics come from the loaded row, so a
    // later save still notices a change made to them elsewhere.
    return MicroSiteFile::withColumns(*loaded, {0, 1},
                                      {MicroSiteFile::asRead(*stored, QStringLiteral("Site")),
                                       MicroSiteFile::asRead(*stored, QStringLiteral("SiteDetails")), QVariant(),
                                       QVariant(), QVariant(), QVariant()});
}

QStringList MicroSites()
{
    QStringList out;
    // An entry without a list order sorts as 0, and entries of equal order follow by text.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'SI' "
                                                       "ORDER BY COALESCE(ListOrder, 0), Text")))
        out.append(r[0].toString());
    return out;
}

bool IsKnownSite(const QString& typed)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Lists WHERE ListType = 'SI' AND (Text = ? OR Code = ?)"),
                      {typed, typed});
}

std::optional<qint64> FindSampleOfSite(const QString& site, SiteStep step, qint64 currentStoredId)
{
    QString sql;
    db::Params params{site};
    // Latest ignores the current number. The other two compare strictly, so the current sample is
    // never its own neighbour: with samples 100, 105 and 110 of a site and 105 current, Previous
    // gives 100 and Next gives 110.
    switch (step) {
    case SiteStep::Latest:
        sql = QStringLiteral("SELECT MAX(SampleID) FROM MicroSiteDetails WHERE Site = ?");
        break;
    case SiteStep::Previous:
        sql = QStringLiteral("SELECT MAX(SampleID) FROM MicroSiteDetails WHERE Site = ? AND SampleID < ?");
        params.append(currentStoredId);
        break;
    case SiteStep::Next:
        sql = QStringLiteral("SELECT MIN(SampleID) FROM MicroSiteDetails WHERE Site = ? AND SampleID > ?");
        params.append(currentStoredId);
        break;
    }
    // MAX and MIN over no matching rows still return one row holding null, so null is what means
    // that no sample was found.
    const db::Field f = db::scalar(0, sql, params);
    if (f.isNull())
        return std::nullopt;
    return f.toLongLong();
}

} // namespace qv::micro
