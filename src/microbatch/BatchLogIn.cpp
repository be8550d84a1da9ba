#include "microbatch/BatchLogIn.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/basMicro.h"
#include <QSet>
#include <algorithm>

namespace qv {

namespace BatchLogInFile {

// The numbers of the range the log-in leaves as they were, read held to the
// end of its transaction: one read of the demographics, one of the sections'
// validations (a request taken off a validated section would hide its tab),
// one of the sites.
LogInLeft leftAlone(db::Transaction& t, const LogInRange& range, qint64 offset, bool urine)
{
    db::Connection& c = t.connection();
    const db::Params between{range.first + offset, range.last + offset};
    LogInLeft out;
    QSet<qint64> validated;
    for (const char* table : {"Demographics", "PrintValidLog"})
        for (const db::Row& r : db::rows(c,
                                         QStringLiteral("SELECT SampleID, Valid FROM %1 WHERE SampleID BETWEEN ? AND ?")
                                                 .arg(QLatin1String(table))
                                             + c.dialect().rowLock(),
                                         between))
            if (db::lockValueSet(r["Valid"].value()))
                validated.insert(r["SampleID"].toLongLong());
    for (const qint64 stored : validated)
        out.validated.append(stored - offset);
    std::sort(out.validated.begin(), out.validated.end());
    for (const db::Row& r : db::rows(c,
                                     QStringLiteral("SELECT SampleID, Site FROM MicroSiteDetails WHERE SampleID BETWEEN "
                                                    "? AND ? ORDER BY SampleID")
                                         + c.dialect().rowLock(),
                                     between)) {
        const qint64 stored = r["SampleID"].toLongLong();
        if (!validated.contains(stored) && !micro::OrderFitsSite(r["Site"].toString(), urine))
            out.otherSite.append({stored - offset, r["Site"].trimmed()});
    }
    return out;
}

// The faeces log-in's boxes: the faecal order's first fourteen flags.
constexpr int FaecalBoxCount = 14;

bool left(const LogInLeft& l, qint64 n)
{
    if (l.validated.contains(n))
        return true;
    for (const auto& s : l.otherSite)
        if (s.first == n)
            return true;
    return false;
}

} // namespace BatchLogInFile

LogInLeft SaveUrineLogIn(const LogInRange& range, const UrineLogIn& tests, const QString& user)
{
    const qint64 offset = MicroOffset();
    db::Transaction t;
    const LogInLeft left = BatchLogInFile::leftAlone(t, range, offset, true);
    for (qint64 n = range.first; n <= range.last; ++n) {
        if (BatchLogInFile::left(left, n))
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
    return left;
}

LogInLeft SaveFaecesLogIn(const LogInRange& range, const micro::FaecalOrder& order, const QString& user,
                          const QDateTime& now)
{
    const qint64 offset = MicroOffset();
    db::Transaction t;
    const LogInLeft left = BatchLogInFile::leftAlone(t, range, offset, false);
    // The order's first fourteen flags are the screen's boxes and replace what
    // is stored; C. diff culture, GDH, PCR and Giardia are ordered only on the
    // order screens, so a number logged in again keeps them as ordered there
    // (a new number starts with them not requested).
    const QStringList& columns = micro::FaecalOrderColumns();
    QStringList replaced;
    for (int i = 0; i < BatchLogInFile::FaecalBoxCount; ++i)
        replaced << columns[i];
    replaced << QStringLiteral("UserName") << QStringLiteral("DateTimeOfRecord");
    const QDateTime recorded(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    for (qint64 n = range.first; n <= range.last; ++n) {
        if (BatchLogInFile::left(left, n))
            continue;
        db::Values v{{QStringLiteral("SampleID"), n + offset}};
        for (int i = 0; i < micro::FaecalFlagCount; ++i)
            v.append({columns[i], i < BatchLogInFile::FaecalBoxCount && order.flags[size_t(i)] ? 1 : 0});
        v.append({QStringLiteral("UserName"), user});
        v.append({QStringLiteral("DateTimeOfRecord"), recorded});
        db::upsert(db::Cnxn(0), QStringLiteral("FaecalRequests"), {QStringLiteral("SampleID")}, v, replaced);
        // The site details of a faeces sample are typed on the sample screen;
        // this screen has none to give, so a sample logged in again keeps them.
        db::upsert(db::Cnxn(0), QStringLiteral("MicroSiteDetails"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), n + offset},
                    {QStringLiteral("Site"), QStringLiteral("Faeces")},
                    {QStringLiteral("SiteDetails"), QString()},
                    {QStringLiteral("UserName"), user}},
                   {QStringLiteral("Site"), QStringLiteral("UserName")});
    }
    t.commit();
    return left;
}

} // namespace qv
