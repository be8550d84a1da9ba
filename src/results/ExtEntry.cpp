/*
 * Loads, saves and deletes a sample's referred tests and its nine free-text fields while other
 * workstations may be changing the same rows. Loading keeps each value twice, as stored and as
 * shown: the shown text tells whether the user edited it, the stored value is what a write or
 * deletion is checked against. SaveExtern runs the validation first, then the lines, then the etc
 * row, in one transaction that is committed last. A conflict leaves as db::ChangedElsewhere, which
 * names either the changed tests or Valid as the lock taken.
 */
#include "results/ExtEntry.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "results/ResultSupport.h"

namespace qv {

QList<ExtLine> LoadExtLines(qint64 sample)
{
    QList<ExtLine> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM ExtResults WHERE SampleID = ? ORDER BY OrderList, Analyte"),
                                     {sample})) {
        ExtLine l;
        l.analyte = r["Analyte"].toString();
        l.result = r["Result"].toString().trimmed();
        l.normalRange = r["NormalRange"].toString();
        l.units = r["Units"].toString();
        l.sendTo = r["SendTo"].toString();
        // A null date must become an empty text here, since the save later uses IsDate on these
        // texts to decide what to store.
        l.sentDate = r["SentDate"].isNull() ? QString() : Format(r["SentDate"].toDateTime(), QStringLiteral("dd/mmm/yyyy hh:mm:ss"));
        l.retDate = r["RetDate"].isNull() ? QString() : Format(r["RetDate"].toDateTime(), QStringLiteral("dd/mmm/yyyy"));
        l.sapCode = r["SapCode"].toString().trimmed();
        l.valid = r["Valid"].toInt() == 1;
        l.read = true;
        // These stay untrimmed and untyped because they serve as the row's key and as the expected
        // old values when the line is written or deleted.
        l.storedAnalyte = r["Analyte"].value();
        l.storedResult = r["Result"].value();
        l.storedSapCode = r["SapCode"].value();
        l.storedRetDate = r["RetDate"].value();
        l.storedValid = r["Valid"].value();
        // The shown copies are taken after trimming and formatting, so an untouched line compares
        // equal in SaveExtern and its columns are not written.
        l.shownResult = l.result;
        l.shownSapCode = l.sapCode;
        l.shownRetDate = l.retDate;
        out.append(l);
    }
    return out;
}

std::optional<EtcFields> LoadEtc(qint64 sample)
{
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM etc WHERE SampleID = ?"), {sample});
    if (rs.isEmpty())
        return std::nullopt;
    EtcFields f;
    // Columns etc0 to etc8 fill positions 0 to 8; a null column becomes an empty text, which is
    // why LoadEtcRow exists for callers that need the stored value.
    for (int i = 0; i < 9; ++i)
        f[size_t(i)] = rs.first()[QStringLiteral("etc%1").arg(i)].toString();
    return f;
}

std::optional<db::Row> LoadEtcRow(qint64 sample)
{
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM etc WHERE SampleID = ?"), {sample});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

bool HasLinkResults(qint64 sample)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM QuillonResults WHERE SampleID = ?"), {sample});
}

QList<ExtLine> SaveExtern(const ExtSave& s)
{
    // Work is done on a copy, whose rewritten dates go back to the caller; the validation check
    // below still compares the lines as they were passed in.
    QList<ExtLine> lines = s.lines;
    // Sample 0 means no sample is chosen: the lines go back as they came and no transaction is
    // opened.
    if (s.sample == 0)
        return lines;
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // The rows are read with the dialect's row lock inside the transaction, so the check and the
    // update that follows it see the same state.
    if (s.validate && s.linesAsRead) {
        // What is validated is what the tab showed: the rows it read, each
        // with the result read, and those read valid not withdrawn elsewhere
        // since (to be amended there). One read not valid and validated
        // elsewhere since is that workstation's validation, a lock this one
        // does not take over.
        const QList<db::Row> stored =
            db::rows(c, QStringLiteral("SELECT Analyte, Result, Valid FROM ExtResults WHERE SampleID = ?") + c.dialect().rowLock(),
                     {s.sample});
        // Two kinds of conflict are gathered before either is thrown, so the message can name
        // every changed test at once.
        QStringList changed;
        QStringList seen;
        bool lockTaken = false;
        for (const ExtLine& l : s.lines) {
            if (!l.read)
                continue;
            const QString analyte = l.storedAnalyte.toString();
            seen.append(analyte);
            const auto it = std::find_if(stored.begin(), stored.end(),
                                         [&](const db::Row& r) { return r["Analyte"].toString() == analyte; });
            // A row is changed when it is gone, its trimmed result differs, or it was valid when
            // read and no longer is. Read as "5" and not valid, a row now holding "6" counts as
            // changed, while one still holding "5" but now valid sets lockTaken instead.
            if (it == stored.end() || (*it)["Result"].trimmed() != db::Field(l.storedResult).trimmed()
                || (db::lockValueSet(l.storedValid) && !db::lockValueSet((*it)["Valid"].value())))
                changed.append(analyte.trimmed());
            else if (!db::lockValueSet(l.storedValid) && db::lockValueSet((*it)["Valid"].value()))
                lockTaken = true;
        }
        // Rows stored since the tab was read would be validated unseen by the update below, so
        // they count as changes too.
        for (const db::Row& r : stored)
            if (!seen.contains(r["Analyte"].toString()))
                changed.append(r["Analyte"].trimmed());
        const db::Values key{{QStringLiteral("SampleID"), s.sample}};
        // Changed tests are reported ahead of a taken lock: with both present, the user hears
        // about the results first.
        if (!changed.isEmpty())
            throw db::ChangedElsewhere(QStringLiteral("ExtResults"), key, changed, QString(), __LINE__);
        if (lockTaken)
            throw db::ChangedElsewhere(QStringLiteral("ExtResults"), key, {QStringLiteral("Valid")}, QString(), __LINE__,
                                       {QStringLiteral("Valid")});
    }
    // A test already valid keeps who validated it where the tab showed it so.
    if (s.validate)
        db::exec(c, QStringLiteral("UPDATE ExtResults SET Valid = 1, UserName = ? WHERE SampleID = ?%1")
                        .arg(s.linesAsRead ? QStringLiteral(" AND COALESCE(Valid, 0) <> 1") : QString()),
                 {s.userCode, s.sample});
    else if (s.unvalidate)
        db::exec(c, QStringLiteral("UPDATE ExtResults SET Valid = 0, HealthLink = 0 WHERE SampleID = ?"), {s.sample});
    // The save time is cut to whole seconds: 10:15:30.750 is stored as 10:15:30.
    QDateTime now = s.now;
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    int order = 0;
    for (ExtLine& l : lines) {
        ++order;
        if (l.analyte.trimmed().isEmpty())
            continue;
        // A text that is not a date is stored as null, and the line keeps that text; a date loses
        // any time part in both places.
        QVariant ret = db::nullDateTime();
        if (IsDate(l.retDate)) {
            ret = CDate(l.retDate).date();
            l.retDate = Format(CDate(l.retDate).date(), QStringLiteral("dd/mmm/yyyy"));
        }
        // For a line read from its row only edited columns enter the edit, each with its old
        // stored value. The key is the stored analyte, so the row is found even if the line's
        // analyte text differs.
        if (l.read) {
            db::RowEdit e;
            e.table = QStringLiteral("ExtResults");
            e.key = {{"SampleID", s.sample}, {"Analyte", l.storedAnalyte}};
            if (l.result.trimmed() != l.shownResult.trimmed())
                e.set(QStringLiteral("Result"), l.storedResult, l.result.trimmed());
            if (l.retDate.trimmed() != l.shownRetDate.trimmed())
                e.set(QStringLiteral("RetDate"), l.storedRetDate, ret);
            if (l.sapCode.trimmed() != l.shownSapCode.trimmed())
                e.set(QStringLiteral("SapCode"), l.storedSapCode, l.sapCode);
            // Read not valid: written only while still so (the validation and
            // its withdrawal are the roads that move the lock).
            if (!l.valid && !s.validate && !s.unvalidate)
                e.lock = {{QStringLiteral("Valid"), l.storedValid}};
            // Save time and user are handed over apart from the edited columns, since they
            // accompany a change and are not one themselves.
            db::writeEdit(c, e, {{"SaveTime", now}, {"UserName", s.userName}});
            continue;
        }
        QDateTime sent = now;
        // These are the columns an existing row has overwritten. SentDate joins them only when the
        // line carries a date; otherwise the value passed serves a newly added row alone.
        QStringList changed{QStringLiteral("Result"),   QStringLiteral("SendTo"),    QStringLiteral("Units"),
                            QStringLiteral("SapCode"),  QStringLiteral("OrderList"), QStringLiteral("SaveTime"),
                            QStringLiteral("UserName"), QStringLiteral("RetDate")};
        // A new line is sent now; a stored one without a sent date was never
        // sent, and the save does not say it was.
        if (IsDate(l.sentDate)) {
            sent = CDate(l.sentDate);
            changed.append(QStringLiteral("SentDate"));
        }
        l.sentDate = Format(sent, QStringLiteral("dd/mmm/yyyy hh:mm:ss"));
        db::upsert(c, QStringLiteral("ExtResults"), {QStringLiteral("SampleID"), QStringLiteral("Analyte")},
                   {{"SampleID", s.sample},
                    {"Analyte", l.analyte},
                    {"Result", l.result.trimmed()},
                    {"SendTo", l.sendTo.trimmed()},
                    {"Units", l.units},
                    {"SapCode", l.sapCode},
                    {"OrderList", order},
                    {"SaveTime", now},
                    {"UserName", s.userName},
                    {"RetDate", ret},
                    {"SentDate", sent}},
                   changed);
    }
    // With the etc row known, each field that differs from what was shown is set over its old
    // value. Without a row read there is no old value, and existed tells the write that the row
    // should still be absent.
    if (s.etcKnown) {
        db::RowEdit e;
        e.table = QStringLiteral("etc");
        e.key = {{"SampleID", s.sample}};
        e.existed = s.etcRead.has_value();
        for (int i = 0; i < 9; ++i)
            if (s.etc[size_t(i)] != s.etcShown[size_t(i)])
                e.set(QStringLiteral("etc%1").arg(i), s.etcRead ? (*s.etcRead)[size_t(i)] : QVariant(),
                      s.etc[size_t(i)]);
        // A save that itself validates or withdraws validation may change the fields. For a plain
        // save the lock as read is tested first, and only if it was open are the stored rows
        // asked.
        if (e.changed() && !s.validate && !s.unvalidate
            && (s.etcLockedAsRead || results::sampleResultsValid(c, QStringLiteral("ExtResults"), s.sample, true)))
            throw db::ChangedElsewhere(QStringLiteral("ExtResults"), {{QStringLiteral("SampleID"), s.sample}},
                                       {QStringLiteral("Valid")}, QString(), __LINE__, {QStringLiteral("Valid")});
        db::writeEdit(c, e);
        tx.commit();
        return lines;
    }
    // The caller did not say what it read, so all nine fields are written without comparison, over
    // whatever the row holds.
    db::Values etc{{"SampleID", s.sample}};
    QStringList etcColumns;
    for (int i = 0; i < 9; ++i) {
        etc.append({QStringLiteral("etc%1").arg(i), s.etc[size_t(i)]});
        etcColumns.append(QStringLiteral("etc%1").arg(i));
    }
    db::upsert(c, QStringLiteral("etc"), {QStringLiteral("SampleID")}, etc, etcColumns);
    tx.commit();
    return lines;
}

void DeleteExtTest(qint64 sample, const QString& analyte)
{
    // No stored value is compared here, unlike in DeleteExtLine: the rows go whatever their result
    // or validation.
    db::exec(0, QStringLiteral("DELETE FROM ExtResults WHERE SampleID = ? AND Analyte = ?"), {sample, analyte});
}

void DeleteExtLine(qint64 sample, const ExtLine& line)
{
    db::Connection& c = db::Cnxn(0);
    const db::Values key{{"SampleID", sample}, {"Analyte", line.storedAnalyte}};
    try {
        db::deleteLoaded(c, QStringLiteral("ExtResults"), key, {{"Result", line.storedResult}, {"Valid", line.storedValid}});
    } catch (const db::ChangedElsewhere& e) {
        // Only a refusal reads the row again: validated since it was read is
        // said as the lock it is, not as a change.
        const QList<db::Row> now =
            db::rows(c, QStringLiteral("SELECT Valid FROM ExtResults WHERE SampleID = ? AND Analyte = ?"),
                     {sample, line.storedAnalyte});
        // The first refusal stands when the line was already valid as read, when the row is gone,
        // or when it is still not valid. What remains is a row validated since, which is reported
        // as a lock.
        if (db::lockValueSet(line.storedValid) || now.isEmpty() || !db::lockValueSet(now.first()["Valid"].value()))
            throw;
        // The statement and line number of the first refusal are carried over, so the new error
        // still points at the deletion that failed.
        throw db::ChangedElsewhere(QStringLiteral("ExtResults"), key, {QStringLiteral("Valid")}, e.sql(), e.line(),
                                   {QStringLiteral("Valid")});
    }
}

} // namespace qv
