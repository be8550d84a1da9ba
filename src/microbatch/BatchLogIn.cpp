#include "microbatch/BatchLogIn.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/basMicro.h"

namespace qv {

void SaveUrineLogIn(const LogInRange& range, const UrineLogIn& tests, const QString& user)
{
    const qint64 offset = MicroOffset();
    db::Transaction t;
    for (qint64 n = range.first; n <= range.last; ++n) {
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
}

void SaveFaecesLogIn(const LogInRange& range, const micro::FaecalOrder& order, const QString& user,
                     const QDateTime& now)
{
    const qint64 offset = MicroOffset();
    db::Transaction t;
    for (qint64 n = range.first; n <= range.last; ++n) {
        micro::SaveFaecalOrder(n, order, user, now);
        SaveInitialMicroSiteDetails(QStringLiteral("Faeces"), n + offset, QString(), user);
    }
    t.commit();
}

} // namespace qv
