/*
 * Reads and writes a sample's Urine and Faeces rows and its IQ200 analyser results, and builds the
 * captions and comment texts that go with them. A section reads its row with ReadSampleRow and its
 * caller fills atLoad; WriteSampleEdit then stores only the differences, and TakeAsLoaded makes
 * the saved values the new starting point. CheckSampleRowAsRead and the two deletes compare the
 * database with what was read earlier and raise db::ChangedElsewhere on a difference. Table names
 * go into the SQL as text, so each function that takes one passes it through checkTable first.
 */
#include "micro/MicroResultRows.h"
#include "db/GuardedWrite.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Colours.h"

namespace qv::micro {

namespace MicroResultRowsFile {

void checkTable(const QString& table)
{
    // Only the sample tables of the microbiology sections are written here.
    static const QStringList known{QStringLiteral("Urine"), QStringLiteral("Faeces")};
    // The name is compared with case, so "urine" is refused. The assertion stops a debug build at
    // the wrong call; where assertions are compiled out, the exception keeps the name from
    // reaching the SQL.
    Q_ASSERT(known.contains(table));
    if (!known.contains(table))
        throw std::invalid_argument("not a microbiology sample table");
}

} // namespace MicroResultRowsFile

// The keys are the names as the caller spelled them, unlike ReadSampleRow, whose keys are lower
// case. Without a row the hash is empty, so a lookup gives an empty text, as it does for a null
// column.
QHash<QString, QString> ReadSampleColumns(const QString& table, qint64 stored, const QStringList& columns)
{
    MicroResultRowsFile::checkTable(table);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << db::ident(c);
    QHash<QString, QString> out;
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(quoted.join(QStringLiteral(", ")), table),
        {stored});
    if (rows.isEmpty())
        return out;
    for (int i = 0; i < columns.size(); ++i)
        out.insert(columns[i], rows.first()[i].toString());
    return out;
}

// Compares nothing with an earlier read: whatever these columns hold by now is replaced.
// WriteSampleEdit is the one that checks first.
void WriteSampleColumns(const QString& table, qint64 stored, const ColumnValues& values, const QString& user)
{
    MicroResultRowsFile::checkTable(table);
    db::Values v{{QStringLiteral("SampleID"), stored}};
    v.append(values);
    v.append({QStringLiteral("UserName"), user});
    db::upsert(db::Cnxn(0), table, {QStringLiteral("SampleID")}, v);
}

LoadedSampleRow ReadSampleRow(const QString& table, qint64 stored, const QStringList& columns)
{
    MicroResultRowsFile::checkTable(table);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << db::ident(c);
    LoadedSampleRow out;
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(quoted.join(QStringLiteral(", ")), table),
        {stored});
    if (rows.isEmpty())
        return out;
    // Tells an absent row from one whose columns are all null. atLoad is still empty here; the
    // caller fills it before WriteSampleEdit or CheckSampleRowAsRead has something to compare
    // with.
    out.existed = true;
    for (int i = 0; i < columns.size(); ++i)
        out.values.insert(columns[i].toLower(), rows.first()[i].value());
    return out;
}

// Uses two states of the row: atLoad decides whether a column was changed on the screen, values
// supplies what the database should still hold. With "5" at load, a box showing "5 " is skipped,
// while "7" goes into the edit with the value read as old and "7" as new.
bool WriteSampleEdit(const QString& table, qint64 stored, const LoadedSampleRow& loaded, const ColumnValues& now,
                     const QString& user, const QStringList& alsoWrite)
{
    MicroResultRowsFile::checkTable(table);
    db::RowEdit e;
    e.table = table;
    e.key = {{QStringLiteral("SampleID"), stored}};
    e.existed = loaded.existed;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const auto& [column, value] = now[i];
        // Matched by position, not by name, so `now` must list its columns in the order of atLoad.
        // A column beyond the end of atLoad counts as blank at load.
        const QString was = i < loaded.atLoad.size() ? loaded.atLoad[i].second.toString() : QString();
        if (loaded.existed && value.toString().trimmed() == was.trimmed() &&
            !alsoWrite.contains(column, Qt::CaseInsensitive))
            continue;
        e.set(column, loaded.values.value(column.toLower()), value);
    }
    // A row not stored yet is added only when something is to be stored in it.
    if (!loaded.existed) {
        // For an absent row the loop above put every column into the edit, blank or not, so the
        // edit itself cannot show whether there is something to store. Boxes with nothing but
        // blanks add no row, even for columns named in alsoWrite.
        bool any = false;
        for (const auto& [column, value] : now)
            any = any || !value.toString().trimmed().isEmpty();
        if (!any)
            return false;
    }
    return db::writeEdit(db::Cnxn(0), e, {{QStringLiteral("UserName"), user}});
}

// The column names come from atLoad, but the comparison is with values, the stored state, because
// the box texts may be written differently. With an empty atLoad nothing is checked. The row lock
// lasts only as long as the caller's transaction, so one must be open.
void CheckSampleRowAsRead(const QString& table, qint64 stored, const LoadedSampleRow& loaded)
{
    MicroResultRowsFile::checkTable(table);
    QStringList columns, quoted;
    for (const auto& [column, shown] : loaded.atLoad) {
        columns << column;
        quoted << db::ident(column);
    }
    if (columns.isEmpty())
        return;
    db::Connection& c = db::Cnxn(0);
    const QList<db::Row> rows =
        db::rows(c,
                 QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(quoted.join(QStringLiteral(", ")), table) +
                     c.dialect().rowLock(),
                 {stored});
    QStringList changed;
    if (rows.isEmpty()) {
        // A row that was read and is gone counts as changed in every column; one that was absent
        // then and is absent now is unchanged.
        if (loaded.existed)
            changed = columns;
    } else {
        for (int i = 0; i < columns.size(); ++i) {
            // For a row absent at reading the expected value is null throughout, so a row added
            // since passes while these columns are blank, and a "3" in one of them is reported.
            const QVariant was = loaded.existed ? loaded.values.value(columns[i].toLower()) : QVariant();
            // A blank as read stays a blank whether stored empty or null.
            if (rows.first()[i].value().toString() != was.toString())
                changed << columns[i];
        }
    }
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(table, {{QStringLiteral("SampleID"), stored}}, changed, QString(), __LINE__);
}

// To be called only once the write has succeeded, as the next WriteSampleEdit measures changes
// from here. For a row that existed, only columns already in values are replaced; those not in
// `now`, such as a Valid read along with them, keep the value read.
void TakeAsLoaded(LoadedSampleRow& loaded, const ColumnValues& now)
{
    if (!loaded.existed)
        loaded.values.clear();
    for (const auto& [column, value] : now)
        if (!loaded.existed || loaded.values.contains(column.toLower()))
            loaded.values.insert(column.toLower(), value);
    loaded.existed = true;
    loaded.atLoad = now;
}

QVariant StoredColouredOrNull(const ColouredCell& cell)
{
    if (cell.text.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return cell.compose();
}

QString StoredColouredOrEmpty(const ColouredCell& cell)
{
    return cell.text.trimmed().isEmpty() ? QString() : cell.compose();
}

// Letters are compared with case: "p" comes back as "p". PregnancyComment expects the word, not
// the letter: "E" must first become "Equivocal" to get its comment.
QString PregnancyWord(const QString& stored)
{
    if (stored == QLatin1String("P"))
        return QStringLiteral("Positive");
    if (stored == QLatin1String("N"))
        return QStringLiteral("Negative");
    if (stored == QLatin1String("I"))
        return QStringLiteral("Inconclusive");
    if (stored == QLatin1String("E"))
        return QStringLiteral("Equivocal");
    return stored;
}

bool UrineHasResults(qint64 stored)
{
    static const QStringList columns{
        QStringLiteral("WCC"),      QStringLiteral("RCC"),       QStringLiteral("Pregnancy"),
        QStringLiteral("Bacteria"), QStringLiteral("HCGLevel"),  QStringLiteral("BenceJones"),
        QStringLiteral("SG"),       QStringLiteral("FatGlobules"), QStringLiteral("pH"),
        QStringLiteral("Protein"),  QStringLiteral("Glucose"),   QStringLiteral("Ketones"),
        QStringLiteral("Urobilinogen"), QStringLiteral("Bilirubin"), QStringLiteral("BloodHb"),
        QStringLiteral("Crystals"), QStringLiteral("Casts"),     QStringLiteral("Misc0"),
        QStringLiteral("Misc1"),    QStringLiteral("Misc2")};
    const QHash<QString, QString> row = ReadSampleColumns(QStringLiteral("Urine"), stored, columns);
    // Tests for blank text, not for a number, so a stored "0" counts as a result. Without a row
    // the hash is empty and the answer is false.
    for (const QString& v : row)
        if (!v.trimmed().isEmpty())
            return true;
    return false;
}

QString PregnancyComment(const QString& result)
{
    const QString r = result.toUpper();
    if (r == QLatin1String("EQUIVOCAL"))
        return QStringLiteral("Please repeat specimen in 24-48 hours.");
    if (r == QLatin1String("INCONCLUSIVE"))
        return QStringLiteral("Inconclusive - Please repeat.");
    if (r == QLatin1String("SPECIMEN UNSUITABLE"))
        return QStringLiteral("Specimen Unsuitable - Please repeat.");
    return {};
}

// Removes the text with exact case and leaves the blanks around it. Taking "B" out of "A B" leaves
// "A ", and WithAppended then adds the next text without a second blank.
QString WithoutText(const QString& comment, const QString& text)
{
    QString out = comment;
    if (!text.isEmpty())
        out.remove(text);
    return out;
}

QString WithAppended(const QString& comment, const QString& text)
{
    if (comment.isEmpty() || comment.endsWith(QLatin1Char(' ')))
        return comment + text;
    return comment + QLatin1Char(' ') + text;
}

// An unknown code is kept as typed, so free text passes through unchanged. A code that is found
// with an empty Text gives the empty text, not the code.
QString ExpandListCode(const QString& listType, const QString& code)
{
    if (code.isEmpty())
        return code;
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? AND Code = ?"), {listType, code});
    return rows.isEmpty() ? code : rows.first()[0].toString();
}

QString ManualCellsCaption(const QString& wcc, const QString& rcc)
{
    const bool w = !wcc.trimmed().isEmpty();
    const bool r = !rcc.trimmed().isEmpty();
    if (w && r)
        return QStringLiteral("White Cells ") + wcc + QString(9, QLatin1Char(' ')) + QStringLiteral("Red Cells ") + rcc;
    if (w)
        return QStringLiteral("White Cells ") + wcc;
    if (r)
        return QStringLiteral("Red Cells ") + rcc;
    return {};
}

// COALESCE keeps rows whose Result is null: a plain comparison of null with '[none]' is not true
// in SQL and would drop them. The query sets no order, so callers must not rely on one.
QList<AnalyserResult> LoadIQ200Results(qint64 stored)
{
    QList<AnalyserResult> out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT TestCode, LongName, Result, Unit FROM IQ200 WHERE SampleID = ? AND "
                                    "COALESCE(Result, '') <> '[none]'"),
                  {stored}))
        out.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
    return out;
}

// When several results match the same kind, the last one wins. Red and white cells go by the exact
// code, epithelial cells by a part of the name, compared with case.
QString AnalyserCellsCaption(const QList<AnalyserResult>& results)
{
    QString red, white, epithelial;
    for (const AnalyserResult& r : results) {
        if (r.code == QLatin1String("RBC"))
            red = QStringLiteral("Red Cells ") + r.result;
        else if (r.code == QLatin1String("WBC"))
            white = QStringLiteral("White Cells ") + r.result;
        else if (r.name.contains(QLatin1String("Epithelial")))
            epithelial = QStringLiteral("Epithelial Cells ") + r.result;
    }
    const QString gap(5, QLatin1Char(' '));
    // Both gaps are added whatever was found: without a matching result the caption is ten blanks,
    // not an empty text.
    return red + gap + white + gap + epithelial;
}

// Counts rows, with the same filter as LoadIQ200Results.
qint64 IQ200RepeatCount(qint64 stored)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM IQ200Repeats WHERE SampleID = ? AND "
                                        "COALESCE(Result, '') <> '[none]'"),
                      {stored})
        .toLongLong();
}

// `loaded` must come from a read that included Valid and all the columns below; one left out is
// expected to be null, and a value stored in it is then reported as a change.
void DeleteUrineMicroscopy(qint64 stored, const LoadedSampleRow& loaded)
{
    static const QStringList microscopy{QStringLiteral("Bacteria"), QStringLiteral("WCC"),   QStringLiteral("RCC"),
                                        QStringLiteral("Crystals"), QStringLiteral("Casts"), QStringLiteral("Misc0"),
                                        QStringLiteral("Misc1"),    QStringLiteral("Misc2")};
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    QStringList quoted;
    for (const QString& column : microscopy)
        quoted << db::ident(column);
    // Read with the row lock, so that the row cannot change between the comparison and the UPDATE.
    // Valid comes first in the select, which puts finding i at position i + 1.
    const QList<db::Row> rows =
        db::rows(c,
                 QStringLiteral("SELECT Valid, %1 FROM Urine WHERE SampleID = ?").arg(quoted.join(QStringLiteral(", "))) +
                     c.dialect().rowLock(),
                 {stored});
    // Nothing stored: nothing to remove.
    if (rows.isEmpty()) {
        t.commit();
        return;
    }
    const db::Values key{{QStringLiteral("SampleID"), stored}};
    const QStringList valid{QStringLiteral("Valid")};
    const db::Row& now = rows.first();
    // The user agreed to remove the results shown: not results validated or
    // changed at another workstation since.
    if (db::lockValueSet(now[0].value()) && !db::lockValueSet(loaded.values.value(QStringLiteral("valid"))))
        throw db::ChangedElsewhere(QStringLiteral("Urine"), key, valid, QString(), __LINE__, valid);
    QStringList changed;
    for (qsizetype i = 0; i < microscopy.size(); ++i) {
        const QVariant was = loaded.existed ? loaded.values.value(microscopy[i].toLower()) : QVariant();
        // A blank as read stays a blank whether stored empty or null.
        if (now[int(i) + 1].value().toString() != was.toString())
            changed << microscopy[i];
    }
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("Urine"), key, changed, QString(), __LINE__);
    db::exec(c,
             QStringLiteral("UPDATE Urine SET Bacteria = NULL, WCC = NULL, RCC = NULL, Crystals = NULL, Casts = NULL, "
                            "Misc0 = NULL, Misc1 = NULL, Misc2 = NULL WHERE SampleID = ?"),
             {stored});
    t.commit();
}

void DeleteIQ200(qint64 stored, const QList<AnalyserResult>& shown)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    // The results removed are those shown: a result the analyser added or
    // changed since is not the user's to remove unseen.
    auto texts = [](const QList<AnalyserResult>& results) {
        QStringList out;
        // The unit separator keeps fields apart, so that "A" and "BC" do not join to the same text
        // as "AB" and "C".
        for (const AnalyserResult& r : results)
            out << QStringList{r.code, r.name, r.result, r.unit}.join(QChar(0x1f));
        // Neither list has a fixed order, so both are sorted; only a differing set of results
        // counts as a change.
        out.sort();
        return out;
    };
    if (texts(LoadIQ200Results(stored)) != texts(shown))
        throw db::ChangedElsewhere(QStringLiteral("IQ200"), {{QStringLiteral("SampleID"), stored}},
                                   {QStringLiteral("Result")}, QString(), __LINE__);
    // Has no filter on Result, so the sample's '[none]' rows, which were neither shown nor
    // compared, go as well.
    db::exec(c, QStringLiteral("DELETE FROM IQ200 WHERE SampleID = ?"), {stored});
    t.commit();
}

} // namespace qv::micro
