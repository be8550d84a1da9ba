/*
 * Turns a bottle's type code into a letter, the letter into the first number of a pair of
 * isolates, and readings, isolates and orders into the state and words a screen can show. The
 * order state and the newest-reading map both rest on that letter-to-pair step. The functions keep
 * nothing between calls: what one writes, another finds again through the database. Marking
 * readings valid needs the caller to hand back the list it loaded, because that list is compared
 * with the stored rows before anything is written.
 */
#include "micro/BloodCulture.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/basOptions.h"

namespace qv::micro {

QString BottleLetter(const QString& typeOfTest)
{
    const QString t = typeOfTest.trimmed();
    // A blank code must stop here, since an option set to blank would otherwise equal it and give
    // the reading a bottle.
    if (t.isEmpty())
        return {};
    // Both sides are trimmed, so blanks around an option's value do not matter. The options are
    // tried in turn and the first match wins if two hold the same code.
    const auto is = [&](const QString& option, const QString& fallback) {
        return t.compare(GetOptionSetting(option, fallback).trimmed(), Qt::CaseInsensitive) == 0;
    };
    if (is(QStringLiteral("BcAerobicBottle"), QStringLiteral("BSA")))
        return QStringLiteral("A");
    if (is(QStringLiteral("BcAnarobicBottle"), QStringLiteral("BSN")))
        return QStringLiteral("N");
    if (is(QStringLiteral("BcFanBottle"), QStringLiteral("BFA")))
        return QStringLiteral("F");
    return {};
}

// The match is exact, so a lower-case or padded letter gives 0. The pairs are 1 and 2, 3 and 4, 5
// and 6.
int FirstIsolateOf(const QString& letter)
{
    if (letter == QLatin1String("A"))
        return 1;
    if (letter == QLatin1String("N"))
        return 3;
    if (letter == QLatin1String("F"))
        return 5;
    return 0;
}

QList<BottleReading> LoadBottleReadings(qint64 storedId)
{
    QList<BottleReading> out;
    // COALESCE keeps readings whose Result is null, which a plain <> would drop. NULLS LAST stops
    // a reading without a time from passing as the newest.
    const auto found = db::rows(0,
                                QStringLiteral("SELECT RunDateTime, BottleNumber, TypeOfTest, Result, TTD, Valid FROM "
                                               "BloodCultureResults WHERE SampleID = ? AND COALESCE(Result, '') <> "
                                               "'**' ORDER BY RunDateTime DESC NULLS LAST"),
                                {storedId});
    for (const db::Row& r : found) {
        BottleReading b;
        b.runDateTime = r[QStringLiteral("RunDateTime")].toDateTime();
        b.bottleNumber = r[QStringLiteral("BottleNumber")].toString();
        b.typeOfTest = r[QStringLiteral("TypeOfTest")].toString();
        b.result = r[QStringLiteral("Result")].toString();
        b.ttd = r[QStringLiteral("TTD")].toString();
        b.valid = r[QStringLiteral("Valid")].toBool();
        out << b;
    }
    return out;
}

QString BottleResultText(const QString& result)
{
    if (result == QLatin1String("+"))
        return QStringLiteral("Positive");
    if (result == QLatin1String("-"))
        return QStringLiteral("Negative");
    if (result == QLatin1String("*"))
        return QStringLiteral("Negative to date. Still under Test");
    // An empty result and "**" both end here, as the comparisons above take the whole string.
    return QStringLiteral("Unknown");
}

int IsVitekOrdered(qint64 typedId, qint64 storedId, const QString& letter)
{
    const QString l = letter.trimmed();
    if (l.isEmpty())
        return -1;
    const int first = FirstIsolateOf(l);
    // An isolate outranks the order row. For "N", isolate 3 or 4 gives 2 whatever Programmed
    // holds. A letter without a pair skips this test and is judged by its order alone.
    if (first && db::exists(0,
                            QStringLiteral("SELECT 1 FROM Isolates WHERE SampleID = ? AND IsolateNumber IN (?, ?)"),
                            {storedId, first, first + 1}))
        return 2;
    const auto found = db::rows(
        0, QStringLiteral("SELECT Programmed FROM BactOrders WHERE SampleID = ? AND TestRequested = ?"), {typedId, l});
    return found.isEmpty() ? -1 : found.first()[0].toInt();
}

void OrderBottle(qint64 typedId, const QString& letter)
{
    db::Transaction t;
    // This is SQL text rather than a value, so it goes into the statement through arg() and the
    // database works out the time itself.
    const QString now = db::Cnxn(0).dialect().now();
    const qint64 changed =
        db::exec(0,
                 QStringLiteral("UPDATE BactOrders SET Analyser = 'Observa', Programmed = 0, DateTimeOfRecord = %1 "
                                "WHERE SampleID = ? AND TestRequested = ?")
                     .arg(now),
                 {typedId, letter});
    // The insert runs only when the update touched no row, which keeps a repeated order from
    // adding a second one.
    if (changed == 0)
        db::exec(0,
                 QStringLiteral("INSERT INTO BactOrders (SampleID, Analyser, TestRequested, Programmed, "
                                "DateTimeOfRecord) VALUES (?, 'Observa', ?, 0, %1)")
                     .arg(now),
                 {typedId, letter});
    t.commit();
}

bool SetBottleValid(qint64 storedId, const QString& bottleNumber, bool valid, const QList<BottleReading>& shown)
{
    // Comparison and update share one transaction, and the read asks for row locks, so the rows
    // compared are the rows marked.
    db::Transaction t;
    db::Connection& c = t.connection();
    const db::Dialect& d = c.dialect();
    // The readings have no key of their own: each is found by its row's
    // identity, read here and used before the transaction ends.
    const QList<db::Row> stored = db::rows(
        c,
        QStringLiteral("SELECT %1 AS RowKey, RunDateTime, TypeOfTest, Result, TTD, Valid FROM BloodCultureResults "
                       "WHERE SampleID = ? AND BottleNumber = ? AND COALESCE(Result, '') <> '**'")
                .arg(d.readRowIdentity()) +
            d.rowLock(),
        {storedId, bottleNumber});
    // With equal counts, pairing each stored row with a different listed one proves that neither
    // side has an extra. Two empty lists pass and the answer is true with nothing updated.
    if (stored.size() != shown.size())
        return false;
    // A listed reading can be used once. If the stored rows are X and X but the list holds X and
    // Y, the second X finds no free partner and the mark is refused.
    QList<bool> matched(shown.size(), false);
    QList<QVariant> keys;
    for (const db::Row& r : stored) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < shown.size() && found < 0; ++i)
            if (!matched[i] && shown[i].runDateTime == r[QStringLiteral("RunDateTime")].toDateTime() &&
                shown[i].typeOfTest == r[QStringLiteral("TypeOfTest")].toString() &&
                shown[i].result == r[QStringLiteral("Result")].toString() &&
                shown[i].ttd == r[QStringLiteral("TTD")].toString() &&
                shown[i].valid == r[QStringLiteral("Valid")].toBool())
                found = i;
        if (found < 0)
            return false;
        matched[found] = true;
        keys << d.rowIdentityValue(r[QStringLiteral("RowKey")].value());
    }
    // Updates start only after every row has found its partner, so a refusal above leaves no row
    // half marked.
    for (const QVariant& key : keys)
        db::exec(c,
                 QStringLiteral("UPDATE BloodCultureResults SET Valid = ? WHERE %1 = %2")
                     .arg(d.rowIdentity(), d.boundRowIdentity()),
                 {valid ? 1 : 0, key});
    t.commit();
    return true;
}

QString BottleChangedText(const QString& sample, const QString& bottle)
{
    // Both values go in through one arg() call, so a bottle number that contains "%2" is not
    // itself replaced.
    return QStringLiteral("The readings of bottle %1 of sample %2 were changed after you opened it. Nothing was "
                          "marked; the bottle is shown as it stands now.")
        .arg(bottle, sample);
}

void SaveBloodCultureRequest(qint64 typedId, const QString& user)
{
    // The time is rebuilt from hour, minute and second to drop the milliseconds: 10:15:30.482 is
    // stored as 10:15:30. Renewing a request also sets Programmed back to 0.
    const QDateTime now = Clock::now();
    db::upsert(db::Cnxn(0), QStringLiteral("BloodCultureRequests"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), typedId},
                {QStringLiteral("RequestedDateTime"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))},
                {QStringLiteral("RequestedBy"), user},
                {QStringLiteral("Programmed"), 0}});
}

bool BloodCultureRequested(qint64 typedId)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM BloodCultureRequests WHERE SampleID = ?"), {typedId});
}

QString BottleSummary::caption() const
{
    // "*" is caught first because its full wording is too long for a caption: type "BSA" with "*"
    // gives "BSA Neg to date", with "+" it gives "BSA Positive".
    const QString word = result == QLatin1String("*") ? QStringLiteral("Neg to date") : BottleResultText(result);
    return typeOfTest + QStringLiteral(" ") + word;
}

QMap<int, BottleSummary> NewestBottleReadings(qint64 storedId)
{
    QMap<int, BottleSummary> out;
    const auto found = db::rows(0,
                                QStringLiteral("SELECT TypeOfTest, Result FROM BloodCultureResults WHERE SampleID = ? "
                                               "ORDER BY RunDateTime DESC NULLS LAST"),
                                {storedId});
    for (const db::Row& r : found) {
        const QString type = r[QStringLiteral("TypeOfTest")].toString();
        const int first = FirstIsolateOf(BottleLetter(type));
        // A type with no letter shares key 5 with the FAN bottle, so only the newer of the two is
        // kept there.
        const int index = first ? first : 5;
        // Rows arrive newest first, so the first one for a key stays: "+" at 12:00 is kept over
        // "-" at 08:00.
        if (!out.contains(index))
            out.insert(index, {type, r[QStringLiteral("Result")].toString()});
    }
    return out;
}

bool AddNegativeIsolate(qint64 storedId, int isolate)
{
    // A row already at this number is left as it is, whatever organism it holds.
    if (db::exists(0, QStringLiteral("SELECT 1 FROM Isolates WHERE SampleID = ? AND IsolateNumber = ?"),
                   {storedId, isolate}))
        return false;
    db::insert(db::Cnxn(0), QStringLiteral("Isolates"),
               {{QStringLiteral("SampleID"), storedId},
                {QStringLiteral("IsolateNumber"), isolate},
                {QStringLiteral("OrganismGroup"), QStringLiteral("Negative Results")},
                {QStringLiteral("OrganismName"), QStringLiteral("Sterile after 5 days")}});
    return true;
}

int BactOrderCount(qint64 typedId)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM BactOrders WHERE SampleID = ?"), {typedId}).toInt();
}

} // namespace qv::micro
