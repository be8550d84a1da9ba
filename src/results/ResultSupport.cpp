/*
 * Provides the small shared steps of result handling: reading sample numbers and department names,
 * working out a patient's age and sex, looking up definition texts, and guarding writes against
 * other workstations. Patient data flows from a Demographics row through patientOfRow() and
 * ageInDays() into a Patient. The two hold functions build lock names that last until commit, so
 * they belong inside a transaction and before the check they protect.
 */
#include "results/ResultSupport.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"

namespace qv::results {

// Only plain digits are accepted, so "-5" and "12.0" are refused while " 0012 " gives 12.
std::optional<qint64> sampleNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Eighteen digits always fit a qint64, whose largest value has nineteen, so the conversion
    // below cannot overflow.
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (QChar ch : t)
        if (!ch.isDigit() || ch.unicode() > 127)
            return std::nullopt;
    return t.toLongLong();
}

QString NotASampleNumber(const QString& text)
{
    return QStringLiteral("\"%1\" is not a sample number: nothing was stored").arg(text.trimmed().left(40));
}

Chemistry chemistry(const QString& discipline)
{
    const QString d = discipline.trimmed();
    if (d.compare(QLatin1String("Bio"), Qt::CaseInsensitive) == 0)
        return Chemistry::Bio;
    if (d.compare(QLatin1String("Imm"), Qt::CaseInsensitive) == 0)
        return Chemistry::Imm;
    if (d.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0)
        return Chemistry::End;
    if (d.compare(QLatin1String("Bga"), Qt::CaseInsensitive) == 0)
        return Chemistry::Bga;
    fail(QStringLiteral("Unknown department \"%1\"").arg(discipline));
}

QString prefix(Chemistry d)
{
    switch (d) {
    case Chemistry::Bio: return QStringLiteral("Bio");
    case Chemistry::Imm: return QStringLiteral("Imm");
    case Chemistry::End: return QStringLiteral("End");
    case Chemistry::Bga: return QStringLiteral("Bga");
    }
    // Reached only by a value outside the enumeration, as the switch covers the four departments.
    return {};
}

// The date of birth must be valid, which patientOfRow() checks first. The age is taken at the run
// date, else the sample date, else today.
int ageInDays(const QDate& dob, const QDate& runDate, const QDate& sampleDate, const QDate& today)
{
    const QDate at = runDate.isValid() ? runDate : sampleDate.isValid() ? sampleDate : today;
    const qint64 days = dob.daysTo(at);
    // Day 0 counts as day 1, so a sample run on the day of birth and one run the day after both
    // give 1. A run date before the birth gives a negative age.
    if (days == 0)
        return 1;
    return static_cast<int>(qBound(qint64(-2147483647), days, qint64(2147483647)));
}

// A sample without a Demographics row gives a default Patient; found is set only in
// patientOfRow(), which lets callers that already hold such a row skip this query.
Patient patientOf(db::Connection& c, qint64 sampleId, const QDate& today)
{
    Patient p;
    const auto rs = db::rows(c, QStringLiteral("SELECT DoB, Sex, RunDate, SampleDate FROM Demographics WHERE SampleID = ?"),
                             {sampleId});
    if (rs.isEmpty())
        return p;
    return patientOfRow(rs.first(), today);
}

Patient patientOfRow(const db::Row& r, const QDate& today)
{
    Patient p;
    p.found = true;
    const QDate dob = r["DoB"].toDate();
    if (dob.isValid()) {
        p.dobKnown = true;
        p.ageDays = ageInDays(dob, r["RunDate"].toDate(), r["SampleDate"].toDate(), today);
    }
    // Only the first letter is kept, in upper case, so " female" becomes "F". Other letters are
    // kept as well, and definitionLimits() treats them as neither sex.
    p.sexInitial = r["Sex"].toString().trimmed().toUpper().left(1);
    return p;
}

QString firstText(const QString& module, const QString& procedure, const QString& sql, const db::Params& params,
                  const QString& miss)
{
    // The result starts as the miss text and is replaced only once a row has been read. A row
    // whose first column is blank gives blank text, not the miss text.
    QString out = miss;
    trap(module, procedure, [&] {
        const auto rs = db::rows(0, sql, params);
        if (!rs.isEmpty())
            out = rs.first()[0].trimmed();
    });
    return out;
}

DefinitionTexts::DefinitionTexts(const QString& module, const QString& procedure, const QString& table,
                                 const QStringList& byColumns, const QString& wanted, const QStringList& keys,
                                 const QString& miss)
    : m_by(byColumns.size()), m_miss(miss)
{
    if (keys.isEmpty() || byColumns.isEmpty())
        return;
    trap(module, procedure, [&] {
        QStringList matches;
        db::Params params;
        for (const QString& column : byColumns) {
            matches << QStringLiteral("%1 IN (%2)").arg(column, db::marks(keys.size()));
            // The keys are bound again for each column, in the order of the IN lists: two columns
            // and three keys make six values.
            for (const QString& key : keys)
                params << key;
        }
        const QString sql = QStringLiteral("SELECT %1, %2, InUse FROM %3 WHERE %4")
                                .arg(byColumns.join(QStringLiteral(", ")), wanted, table,
                                     matches.join(QStringLiteral(" OR ")));
        for (const db::Row& r : db::rows(0, sql, params)) {
            QList<QVariant> row;
            // Each kept row holds the key columns at 0 to m_by - 1, the wanted text at m_by and
            // InUse at m_by + 1, the layout text() relies on.
            for (qsizetype i = 0; i <= m_by + 1; ++i)
                row << r[int(i)].value();
            m_rows << row;
        }
    });
}

// A definition with InUse 1 wins and ends the search; otherwise the first matching row read is
// used. The miss text is returned only when no row matches, not when the matching row's text is
// blank.
QString DefinitionTexts::text(const QString& key) const
{
    const QList<QVariant>* any = nullptr;
    for (const QList<QVariant>& r : m_rows) {
        bool holds = false;
        for (qsizetype i = 0; i < m_by && !holds; ++i)
            holds = !r[i].isNull() && QString::compare(r[i].toString(), key, Qt::CaseInsensitive) == 0;
        if (!holds)
            continue;
        if (!r[m_by + 1].isNull() && r[m_by + 1].toInt() == 1) {
            any = &r;
            break;
        }
        if (!any)
            any = &r;
    }
    return any ? (*any)[m_by].toString().trimmed() : m_miss;
}

// "True" in any case and any number but zero count as true, so "1" and "-1" do, while "0" and
// "yes" do not.
bool truthText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    return IsNumeric(t) && CDbl(t) != 0;
}

// This always throws. The refusal goes on unchanged if it already names a lock or does not concern
// the validation column.
void raiseValidationRefusal(db::Connection& c, const db::ChangedElsewhere& refused, const QString& validColumn)
{
    if (refused.lockTaken() || !refused.columns().contains(validColumn, Qt::CaseInsensitive))
        throw refused;
    // Table and key come from the refused edit, names from code.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(db::ident(validColumn), refused.table());
    db::Params params;
    QStringList where;
    for (const auto& [column, value] : refused.key()) {
        where.append(db::ident(column) + QStringLiteral(" = ?"));
        params.append(value);
    }
    const QList<db::Row> now = db::rows(c, sql + where.join(QStringLiteral(" AND ")), params);
    // The row is read again to learn why the edit was refused. Only if it still exists and is now
    // validated is the refusal raised anew with the validation column named as the lock taken.
    if (now.isEmpty() || !db::lockValueSet(now.first()[0].value()))
        throw refused;
    throw db::ChangedElsewhere(refused.table(), refused.key(), refused.columns(), refused.sql(), refused.line(),
                               {validColumn});
}

// The code is trimmed and put in lower case, so " GLU " and "glu" share one hold. Every writer of
// the same result must build the name here, or the hold does not keep them apart.
void holdResultCode(db::Connection& c, Chemistry dept, qint64 sampleId, const QString& code)
{
    db::holdUntilCommit(c, QStringLiteral("quorvane results %1 %2 %3")
                               .arg(prefix(dept), QString::number(sampleId), code.trimmed().toLower()));
}

// The name differs from that of holdResultCode(), so holding a sample's table does not stand in
// for holding one of its codes.
void holdSampleRows(db::Connection& c, const QString& table, qint64 sampleId)
{
    db::holdUntilCommit(c, QStringLiteral("quorvane sample %1 %2").arg(table.trimmed().toLower(), QString::number(sampleId)));
}

bool sampleResultsValid(db::Connection& c, const QString& table, qint64 sampleId, bool every)
{
    if (!every)
        return db::exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND Valid = 1").arg(table), {sampleId});
    // The count above zero makes a sample without rows answer false. A NULL in Valid counts as not
    // valid: rows of 1, 1 and NULL give a sum of 2 against a count of 3, so the answer is false.
    return db::scalar(c,
                      QStringLiteral("SELECT CASE WHEN COUNT(*) > 0 AND COUNT(*) = SUM(CASE WHEN Valid = 1 THEN 1 ELSE 0 "
                                     "END) THEN 1 ELSE 0 END FROM %1 WHERE SampleID = ?")
                          .arg(table),
                      {sampleId})
               .toInt()
           == 1;
}

} // namespace qv::results
