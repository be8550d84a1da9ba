/*
 * Loads, saves and deletes a sample's numbered isolates and their identification tests, and
 * supplies the organism lists and click cycles for entering them. Rows are loaded as raw column
 * values, and plain entries are made from them for display. The guarded DeleteIsolate and
 * SaveIdents take those raw values back and refuse if the stored row has changed since.
 * SaveIsolate, SaveIdent and the shorter DeleteIsolate write without that comparison. An isolate's
 * sensitivities are deleted along with it, in the same transaction.
 */
#include "micro/Isolates.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace qv::micro {

namespace IsolatesFile {

// The isolate's validation is read with it: a validation taken at another
// workstation since is part of what a later write holds.
const QStringList IsolateColumns{QStringLiteral("OrganismGroup"), QStringLiteral("OrganismName"),
                                 QStringLiteral("Qualifier"), QStringLiteral("NonReportable"),
                                 QStringLiteral("Valid")};
// SaveIdents pairs these names by index with its list of shown texts, so the two must keep the
// same order.
const QStringList IdentColumns{QStringLiteral("Gram"),      QStringLiteral("ZN"),       QStringLiteral("WetPrep"),
                               QStringLiteral("Indole"),    QStringLiteral("Coagulase"), QStringLiteral("Catalase"),
                               QStringLiteral("Oxidase"),   QStringLiteral("Reincubation"), QStringLiteral("Notes")};

// The rows of a table of the sample whose number column lies in first..last,
// each as read, by number.
QMap<int, LoadedValues> rowsRead(const QString& table, const QString& number, const QStringList& columns,
                                 qint64 sampleId, int first, int last)
{
    // Table and column names are placed in the statement text, since only values can be bound; the
    // callers here pass fixed names. The number is column 0, so columns[i] is read from r[i + 1].
    // Both bounds are included, and numbers without a row have no entry in the map.
    QMap<int, LoadedValues> out;
    const auto found = db::rows(0,
                                QStringLiteral("SELECT %1, %2 FROM %3 WHERE SampleID = ? AND %1 BETWEEN ? AND ? ORDER BY %1")
                                    .arg(number, columns.join(QStringLiteral(", ")), table),
                                {sampleId, first, last});
    for (const db::Row& r : found) {
        LoadedValues v;
        for (int i = 0; i < columns.size(); ++i)
            v.insert(columns[i], r[i + 1].value());
        out.insert(r[0].toInt(), v);
    }
    return out;
}

// A column missing from the row reads the same as a null one: an empty text.
QString textOf(const LoadedValues& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace IsolatesFile

QMap<int, LoadedValues> LoadIsolateRows(qint64 sampleId, int first, int last)
{
    return IsolatesFile::rowsRead(QStringLiteral("Isolates"), QStringLiteral("IsolateNumber"),
                                  IsolatesFile::IsolateColumns, sampleId, first, last);
}

// Valid is loaded but not carried into the entry, so code that needs the validation state has to
// keep the raw row from LoadIsolateRows.
IsolateEntry IsolateEntryOf(const LoadedValues& row)
{
    IsolateEntry e;
    e.group = IsolatesFile::textOf(row, QStringLiteral("OrganismGroup"));
    e.organism = IsolatesFile::textOf(row, QStringLiteral("OrganismName"));
    e.qualifier = IsolatesFile::textOf(row, QStringLiteral("Qualifier"));
    e.nonReportable = db::Field(row.value(QStringLiteral("NonReportable"))).toBool();
    return e;
}

QMap<int, IsolateEntry> LoadIsolates(qint64 sampleId, int first, int last)
{
    QMap<int, IsolateEntry> out;
    const auto rows = LoadIsolateRows(sampleId, first, last);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        out.insert(it.key(), IsolateEntryOf(it.value()));
    return out;
}

// Outer spaces are ignored but case is not: "E. coli " equals "E. coli", while "e. coli" differs.
// Validation plays no part in the comparison.
bool SameIsolate(const IsolateEntry& a, const IsolateEntry& b)
{
    return a.group.trimmed() == b.group.trimmed() && a.organism.trimmed() == b.organism.trimmed() &&
           a.qualifier.trimmed() == b.qualifier.trimmed() && a.nonReportable == b.nonReportable;
}

// The group decides whether the isolate exists: with a blank group the isolate is deleted together
// with its sensitivities, even if an organism name is filled in. Otherwise the row is added or
// overwritten without a check on what is stored. Valid is not among the columns sent.
void SaveIsolate(qint64 sampleId, int isolate, const IsolateEntry& entry, const QString& user)
{
    if (entry.group.trimmed().isEmpty()) {
        DeleteIsolate(sampleId, isolate);
        return;
    }
    db::upsert(db::Cnxn(0), QStringLiteral("Isolates"), {QStringLiteral("SampleID"), QStringLiteral("IsolateNumber")},
               {{QStringLiteral("SampleID"), sampleId},
                {QStringLiteral("IsolateNumber"), isolate},
                {QStringLiteral("OrganismGroup"), entry.group},
                {QStringLiteral("OrganismName"), entry.organism},
                {QStringLiteral("Qualifier"), entry.qualifier},
                {QStringLiteral("UserName"), user},
                {QStringLiteral("NonReportable"), entry.nonReportable ? 1 : 0}});
}

// Deletes whatever is stored, validated or not. The transaction keeps sensitivities from being
// left behind without their isolate.
void DeleteIsolate(qint64 sampleId, int isolate)
{
    db::Transaction t;
    db::exec(0, QStringLiteral("DELETE FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = ?"), {sampleId, isolate});
    db::exec(0, QStringLiteral("DELETE FROM Isolates WHERE SampleID = ? AND IsolateNumber = ?"), {sampleId, isolate});
    t.commit();
}

// Locks and reads the rows first, compares them with what the user was shown, and deletes only
// when every check has passed. `loaded` is the row from LoadIsolateRows, or none if no isolate was
// stored then. `validatedAtLoad` holds the antibiotic codes already validated at that time, in the
// form db::boundKey gives.
void DeleteIsolate(qint64 sampleId, int isolate, const std::optional<LoadedValues>& loaded,
                   const QSet<QString>& validatedAtLoad)
{
    db::Connection& c = db::Cnxn(0);
    // The transaction must begin before the reads, because the row locks taken by them have to
    // last until the deletes.
    db::Transaction t(c);
    const QString lock = c.dialect().rowLock();
    const QStringList valid{QStringLiteral("Valid")};
    const db::Values key{{QStringLiteral("SampleID"), sampleId}, {QStringLiteral("IsolateNumber"), isolate}};
    // A validation taken since the isolate was shown closes it, and so does
    // one taken on any of its sensitivities: the user agreed to remove what
    // was shown, not what was validated meanwhile.
    const QList<db::Row> now = db::rows(
        c,
        QStringLiteral("SELECT %1 FROM Isolates WHERE SampleID = ? AND IsolateNumber = ?")
                .arg(IsolatesFile::IsolateColumns.join(QStringLiteral(", "))) +
            lock,
        {sampleId, isolate});
    // This test comes before the general comparison so that a new validation is reported as such
    // and not as an ordinary edit. An isolate already validated when loaded passes it.
    if (!now.isEmpty() && db::lockValueSet(now.first()[QStringLiteral("Valid")].value()) &&
        !(loaded && db::lockValueSet(loaded->value(QStringLiteral("Valid")))))
        throw db::ChangedElsewhere(QStringLiteral("Isolates"), key, valid, QString(), __LINE__, valid);
    // An isolate not stored when shown and stored since is not the one
    // shown; nor is one changed or deleted since (a blank as read stays a
    // blank whether stored empty or null).
    QStringList changed;
    // A vanished row reports all columns as changed, and one that has appeared reports just the
    // organism name. Otherwise the columns are compared as text, which also catches a validation
    // removed since loading, as Valid is one of them. With nothing loaded and nothing stored, the
    // list stays empty and the deletes go ahead.
    if (loaded && now.isEmpty())
        changed = IsolatesFile::IsolateColumns;
    else if (!loaded && !now.isEmpty())
        changed << QStringLiteral("OrganismName");
    else if (loaded)
        for (const QString& column : IsolatesFile::IsolateColumns)
            if (now.first()[column].value().toString() != loaded->value(column).toString())
                changed << column;
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("Isolates"), key, changed, QString(), __LINE__);
    // A sensitivity stops the delete only if it is validated now and was not when shown. If OXA
    // was validated at load and PEN has been validated since, the exception names PEN.
    for (const db::Row& r :
         db::rows(c,
                  QStringLiteral("SELECT AntibioticCode, Valid FROM Sensitivities WHERE SampleID = ? AND "
                                 "IsolateNumber = ?") +
                      lock,
                  {sampleId, isolate}))
        if (db::lockValueSet(r[1].value()) && !validatedAtLoad.contains(db::boundKey(r[0].toString())))
            throw db::ChangedElsewhere(QStringLiteral("Sensitivities"),
                                       {{QStringLiteral("SampleID"), sampleId},
                                        {QStringLiteral("IsolateNumber"), isolate},
                                        {QStringLiteral("AntibioticCode"), r[0].value()}},
                                       valid, QString(), __LINE__, valid);
    // The row is held since it was read above.
    db::exec(c, QStringLiteral("DELETE FROM Isolates WHERE SampleID = ? AND IsolateNumber = ?"), {sampleId, isolate});
    // By now no validation unknown to the user is left among the sensitivities that were read, so
    // they can go with the isolate.
    db::exec(c, QStringLiteral("DELETE FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = ?"), {sampleId, isolate});
    t.commit();
}

bool IsolateStored(qint64 sampleId, int isolate)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Isolates WHERE SampleID = ? AND IsolateNumber = ?"),
                      {sampleId, isolate});
}

// Finds isolates named exactly "Staphylococcus aureus" with an OXA result of R and marks them as
// MRSA in the name. A renamed isolate no longer matches, so a second run does not add the suffix
// twice. A screen must reload the returned numbers, since the guarded DeleteIsolate would
// otherwise see OrganismName as changed.
QList<int> AdjustOrganism(qint64 sampleId, int first, int last)
{
    QList<int> renamed;
    // DISTINCT yields an isolate once even if several OXA rows match it.
    const auto found = db::rows(
        0,
        QStringLiteral("SELECT DISTINCT i.IsolateNumber FROM Isolates i JOIN Sensitivities s ON s.SampleID = "
                       "i.SampleID AND s.IsolateNumber = i.IsolateNumber WHERE i.SampleID = ? AND i.IsolateNumber "
                       "BETWEEN ? AND ? AND i.OrganismName = ? AND s.AntibioticCode = 'OXA' AND s.RSI = 'R'"),
        {sampleId, first, last, QStringLiteral("Staphylococcus aureus")});
    for (const db::Row& r : found) {
        const int n = r[0].toInt();
        db::exec(0, QStringLiteral("UPDATE Isolates SET OrganismName = ? WHERE SampleID = ? AND IsolateNumber = ?"),
                 {QStringLiteral("Staphylococcus aureus (MRSA)"), sampleId, n});
        renamed << n;
    }
    return renamed;
}

QStringList ListTexts(const QString& listType)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? ORDER BY ListOrder"), {listType}))
        out << r[0].toString();
    return out;
}

// A blank code returns at once, so it cannot pick up a list entry that happens to have a blank
// code.
QString ListTextForCode(const QString& listType, const QString& code)
{
    if (code.trimmed().isEmpty())
        return {};
    return db::scalar(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? AND Code = ?"), {listType, code})
        .toString();
}

// The site matters only for "Negative Results", whose entries are kept per site. For other groups
// it is ignored, and DISTINCT merges a name repeated with the same ListOrder; with different
// orders the name appears once for each. ListOrder is selected because a DISTINCT query can
// generally sort only by selected columns.
QStringList OrganismNames(const QString& group, const QString& site)
{
    QList<db::Row> found;
    if (group == QLatin1String("Negative Results"))
        found = db::rows(0,
                         QStringLiteral("SELECT Name, ListOrder FROM Organisms WHERE GroupName = ? AND Site = ? "
                                        "ORDER BY ListOrder"),
                         {group, site});
    else
        found = db::rows(0,
                         QStringLiteral("SELECT DISTINCT Name, ListOrder FROM Organisms WHERE GroupName = ? "
                                        "ORDER BY ListOrder"),
                         {group});
    QStringList out;
    for (const db::Row& r : found)
        out << r[0].toString();
    return out;
}

// As with ListTextForCode, a blank code gives an empty name without a query.
QString OrganismNameForCode(const QString& code)
{
    if (code.trimmed().isEmpty())
        return {};
    return db::scalar(0, QStringLiteral("SELECT Name FROM Organisms WHERE Code = ?"), {code}).toString();
}

// For "E. coli O157" the comment is due until it contains the option text. COLI is found in any
// case, but the option text must appear in the comment exactly. An empty option text turns the
// prompt off.
bool EColiCommentDue(const QString& optionText, const QString& organism, const QString& comment)
{
    return !optionText.isEmpty() && organism.toUpper().contains(QLatin1String("COLI")) &&
           organism.contains(QLatin1String("157")) && !comment.contains(optionText);
}

bool IdentEntry::saveable() const
{
    // Joining the texts tests all nine at once: a single non-blank one makes the entry worth
    // storing, while spaces alone do not. SaveIdent and SaveIdents delete the row of an entry that
    // fails this.
    return !QString(gram + zn + wetPrep + indole + coagulase + catalase + oxidase + reincubation + notes).trimmed().isEmpty();
}

QMap<int, LoadedValues> LoadIdentRows(qint64 sampleId, int first, int last)
{
    return IsolatesFile::rowsRead(QStringLiteral("UrineIdent"), QStringLiteral("Isolate"), IsolatesFile::IdentColumns,
                                  sampleId, first, last);
}

// Notes are trimmed here and the eight test results are kept as stored.
IdentEntry IdentEntryOf(const LoadedValues& row)
{
    auto t = [&](const char* column) { return IsolatesFile::textOf(row, QLatin1String(column)); };
    IdentEntry e;
    e.gram = t("Gram");
    e.zn = t("ZN");
    e.wetPrep = t("WetPrep");
    e.indole = t("Indole");
    e.coagulase = t("Coagulase");
    e.catalase = t("Catalase");
    e.oxidase = t("Oxidase");
    e.reincubation = t("Reincubation");
    e.notes = t("Notes").trimmed();
    return e;
}

QMap<int, IdentEntry> LoadIdent(qint64 sampleId, int first, int last)
{
    QMap<int, IdentEntry> out;
    const auto rows = LoadIdentRows(sampleId, first, last);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        out.insert(it.key(), IdentEntryOf(it.value()));
    return out;
}

// Overwrites or deletes the row without comparing it with what was loaded; SaveIdents is the
// variant that does.
void SaveIdent(qint64 sampleId, int isolate, const IdentEntry& e, const QString& user)
{
    if (!e.saveable()) {
        db::exec(0, QStringLiteral("DELETE FROM UrineIdent WHERE SampleID = ? AND Isolate = ?"), {sampleId, isolate});
        return;
    }
    db::upsert(db::Cnxn(0), QStringLiteral("UrineIdent"), {QStringLiteral("SampleID"), QStringLiteral("Isolate")},
               {{QStringLiteral("SampleID"), sampleId},
                {QStringLiteral("Isolate"), isolate},
                {QStringLiteral("Gram"), e.gram},
                {QStringLiteral("ZN"), e.zn},
                {QStringLiteral("WetPrep"), e.wetPrep},
                {QStringLiteral("Indole"), e.indole},
                {QStringLiteral("Coagulase"), e.coagulase},
                {QStringLiteral("Catalase"), e.catalase},
                {QStringLiteral("Oxidase"), e.oxidase},
                {QStringLiteral("Reincubation"), e.reincubation},
                {QStringLiteral("Notes"), e.notes},
                {QStringLiteral("UserName"), user}});
}

// Saves several isolates in one transaction, so a refusal on one of them keeps none. For each
// isolate, only the columns whose trimmed text differs from the row loaded are set. `written` may
// be null; otherwise it receives the new rows, which the caller needs as the loaded values of its
// next save.
void SaveIdents(qint64 sampleId, const QMap<int, IdentEdit>& entries, const QString& user,
                QMap<int, std::optional<LoadedValues>>* written)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    QMap<int, std::optional<LoadedValues>> now;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const int n = it.key();
        const IdentEntry& e = it->shown;
        const std::optional<LoadedValues>& loaded = it->loaded;
        const db::Values key{{QStringLiteral("SampleID"), sampleId}, {QStringLiteral("Isolate"), n}};
        // Same order as IdentColumns, so that shown[i] is the text for IdentColumns[i] in the loop
        // below.
        const QStringList shown{e.gram,     e.zn,      e.wetPrep,      e.indole, e.coagulase,
                                e.catalase, e.oxidase, e.reincubation, e.notes};
        if (!e.saveable()) {
            // Every test emptied: the row goes, while it still holds what was read.
            if (loaded) {
                // All nine columns are passed as read, nulls included, so a change to any one of
                // them since loading stops the delete.
                db::Values held;
                for (const QString& column : IsolatesFile::IdentColumns)
                    held.append({column, loaded->value(column)});
                db::deleteLoaded(c, QStringLiteral("UrineIdent"), key, held);
            }
            // Having no row is recorded explicitly, so the caller can tell an emptied isolate from
            // one that was not part of this save.
            now.insert(n, std::nullopt);
            continue;
        }
        db::RowEdit edit{QStringLiteral("UrineIdent"), key};
        edit.existed = loaded.has_value();
        LoadedValues after = loaded.value_or(LoadedValues());
        for (int i = 0; i < IsolatesFile::IdentColumns.size(); ++i) {
            const QString& column = IsolatesFile::IdentColumns[i];
            // Each column is visited once, so `after` still holds the value loaded at this point.
            // It is overwritten below only after `before` has been taken.
            const QVariant before = after.value(column);
            if (IsolatesFile::textOf(after, column).trimmed() == shown[i].trimmed())
                continue;
            edit.set(column, before, shown[i]);
            after.insert(column, shown[i]);
        }
        db::writeEdit(c, edit, {{QStringLiteral("UserName"), user}});
        now.insert(n, after);
    }
    t.commit();
    // Filled only after the commit: if an exception leaves the function earlier, the caller's map
    // still describes what it had loaded.
    if (written)
        *written = now;
}

// The sort puts the lowest isolate number first, so the name comes from that row and not from the
// latest save.
QString IdentSavedBy(qint64 sampleId)
{
    return db::scalar(0, QStringLiteral("SELECT UserName FROM UrineIdent WHERE SampleID = ? ORDER BY Isolate"),
                      {sampleId})
        .trimmed();
}

// The cycle is empty, not seen, seen, and back to empty. Text outside the cycle is cleared as
// well, unlike in NextIndole.
QString NextZN(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("No acid fast bacilli seen");
    if (text == QLatin1String("No acid fast bacilli seen"))
        return QStringLiteral("Acid fast bacilli seen");
    return {};
}

// The cycle is empty, Pending, Positive, Negative and back to empty. Text typed by hand is
// returned unchanged, so a click does not lose it.
QString NextIndole(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Pending");
    if (text == QLatin1String("Pending"))
        return QStringLiteral("Positive");
    if (text == QLatin1String("Positive"))
        return QStringLiteral("Negative");
    if (text == QLatin1String("Negative"))
        return {};
    return text;
}

// The tag matters only when the text is Pending. Coa, Cat and Oxi run through empty, Pending,
// Negative, Positive and back to empty; Rei goes from Pending to Done and then to empty. With
// another tag, Pending stays as it is. Case and outer spaces are ignored in the comparison, and
// unknown text comes back untouched.
QString ClickMe(const QString& text, const QString& tag)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return QStringLiteral("Pending");
    if (t == QLatin1String("PENDING")) {
        if (tag == QLatin1String("Coa") || tag == QLatin1String("Cat") || tag == QLatin1String("Oxi"))
            return QStringLiteral("Negative");
        if (tag == QLatin1String("Rei"))
            return QStringLiteral("Done");
        return QStringLiteral("Pending");
    }
    if (t == QLatin1String("NEGATIVE"))
        return QStringLiteral("Positive");
    if (t == QLatin1String("DONE") || t == QLatin1String("POSITIVE"))
        return {};
    return text;
}

} // namespace qv::micro
