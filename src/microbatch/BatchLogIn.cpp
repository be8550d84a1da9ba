#include "microbatch/BatchLogIn.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/basMicro.h"
#include <QSet>
#include <algorithm>

namespace qv {

namespace BatchLogInFile {

// The typed numbers of the range whose sample's demographics are validated,
// read held to the end of the log-in's transaction.
QSet<qint64> validatedNumbers(db::Transaction& t, const LogInRange& range, qint64 offset)
{
    QSet<qint64> out;
    for (const db::Row& r :
         db::rows(t.connection(),
                  QStringLiteral("SELECT SampleID, Valid FROM Demographics WHERE SampleID BETWEEN ? AND ?")
                      + t.connection().dialect().rowLock(),
                  {range.first + offset, range.last + offset}))
        if (db::lockValueSet(r["Valid"].value()))
            out.insert(r["SampleID"].toLongLong() - offset);
    return out;
}

QList<qint64> ascending(const QSet<qint64>& numbers)
{
    QList<qint64> out(numbers.begin(), numbers.end());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace BatchLogInFile

QList<qint64> SaveUrineLogIn(const LogInRange& range, const UrineLogIn& tests, const QString& user)
{
    const qint64 offset = MicroOffset();
    db::Transaction t;
    const QSet<qint64> validated = BatchLogInFile::validatedNumbers(t, range, offset);
    for (qint64 n = range.first; n <= range.last; ++n) {
        if (validated.contains(n))
            continue;
        const qint64 stored = n + offset;
        db::upsert(db::Cnxn(0), QStringLiteral("UrineRequests"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("CS"), tests.cs ? 1 : 0},
                    {QStringLiteral("Pregnancy"), tests.pregnancy ? 1 : 0},
                    {QStringLiteral("RedSub"), tests.redSub ? 1 : 0},
                    {QStringLiteral("UserName"), user}});
        SaveInitialMicroSiteDetails(QStringLiteral("Urine"), stored, tests.sampleType, user);
        db::upsert(db::Cnxn(0), QStringLiteral("Urine"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), stored}, {QStringLiteral("UserName"), user}},
                   {QStringLiteral("UserName")});
    }
    t.commit();
    return BatchLogInFile::ascending(validated);
}

QList<qint64> SaveFaecesLogIn(const LogInRange& range, const micro::FaecalOrder& order, const QString& user,
                              const QDateTime& now)
{
    const qint64 offset = MicroOffset();
    db::Transaction t;
    const QSet<qint64> validated = BatchLogInFile::validatedNumbers(t, range, offset);
    for (qint64 n = range.first; n <= range.last; ++n) {
        if (validated.contains(n))
            continue;
        micro::SaveFaecalOrder(n, order, user, now);
        SaveInitialMicroSiteDetails(QStringLiteral("Faeces"), n + offset, QString(), user);
    }
    t.commit();
    return BatchLogInFile::ascending(validated);
}

} // namespace qv
