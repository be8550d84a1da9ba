#include "micro/MicroOrders.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/MicroResultRows.h"
#include "micro/MicroSample.h"
#include "micro/basMicro.h"
#include "frame/core/basText.h"

namespace qv::micro {

namespace MicroOrdersFile {

QDateTime toSecond(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

db::Values flagValues(qint64 stored, const FaecalOrder& order)
{
    db::Values v{{QStringLiteral("SampleID"), stored}};
    const QStringList& columns = FaecalOrderColumns();
    for (int i = 0; i < FaecalFlagCount; ++i)
        v.append({columns[i], order.flags[size_t(i)] ? 1 : 0});
    return v;
}

} // namespace MicroOrdersFile

bool FaecalOrder::any() const
{
    for (bool f : flags)
        if (f)
            return true;
    return false;
}

const QStringList& FaecalOrderColumns()
{
    static const QStringList c{
        QStringLiteral("cS"),     QStringLiteral("ssScreen"), QStringLiteral("Campylobacter"),
        QStringLiteral("Coli0157"), QStringLiteral("Cryptosporidium"), QStringLiteral("Rota"),
        QStringLiteral("Adeno"),  QStringLiteral("OB0"),      QStringLiteral("OB1"),
        QStringLiteral("OB2"),    QStringLiteral("OP"),       QStringLiteral("ToxinAB"),
        QStringLiteral("HPylori"), QStringLiteral("RedSub"),  QStringLiteral("CDiff"),
        QStringLiteral("GDH"),    QStringLiteral("PCR"),      QStringLiteral("GL")};
    return c;
}

FaecalOrder GetFaecalOrder(qint64 typed)
{
    FaecalOrder out;
    const qint64 stored = StoredMicroNumber(QString::number(typed));
    if (stored == 0)
        return out;
    QStringList select;
    for (const QString& c : FaecalOrderColumns())
        select << QStringLiteral("COALESCE(%1, 0)").arg(c);
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT %1 FROM FaecalRequests WHERE SampleID = ?").arg(select.join(QStringLiteral(", "))),
        {stored});
    if (rows.isEmpty())
        return out;
    for (int i = 0; i < FaecalFlagCount; ++i)
        out.flags[size_t(i)] = rows.first()[i].toInt() != 0;
    return out;
}

std::optional<OrderPatient> LoadOrderPatient(qint64 stored)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT PatName, DoB, Chart, Sex FROM Demographics WHERE SampleID = ?"), {stored});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    OrderPatient p;
    p.name = r[0].toString();
    const QDate dob = r[1].toDate();
    p.dob = dob.isValid() ? dob.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    p.chart = r[2].toString();
    const QString sex = r[3].trimmed().left(1).toUpper();
    p.sex = sex == QLatin1String("M")   ? QStringLiteral("Male")
            : sex == QLatin1String("F") ? QStringLiteral("Female")
                                        : QString();
    return p;
}

void SaveFaecalOrder(qint64 typed, const FaecalOrder& order, const QString& user, const QDateTime& now)
{
    const qint64 stored = StoredMicroNumber(QString::number(typed));
    if (stored == 0)
        return;
    db::Values v = MicroOrdersFile::flagValues(stored, order);
    v.append({QStringLiteral("UserName"), user});
    v.append({QStringLiteral("DateTimeOfRecord"), MicroOrdersFile::toSecond(now)});
    db::upsert(db::Cnxn(0), QStringLiteral("FaecalRequests"), {QStringLiteral("SampleID")}, v);
}

void SaveFaecalOrderScreen(qint64 stored, const FaecalOrder& order, const QString& user)
{
    db::Transaction t;
    db::upsert(db::Cnxn(0), QStringLiteral("FaecalRequests"), {QStringLiteral("SampleID")},
               MicroOrdersFile::flagValues(stored, order));
    SaveInitialMicroSiteDetails(QStringLiteral("Faeces"), stored, QString(), user);
    t.commit();
}

std::optional<UrineOrder> LoadUrineOrder(qint64 stored)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT COALESCE(CS, 0), COALESCE(Pregnancy, 0), COALESCE(RedSub, 0) FROM "
                                   "UrineRequests WHERE SampleID = ?"),
                 {stored});
    if (rows.isEmpty())
        return std::nullopt;
    return UrineOrder{rows.first()[0].toInt() != 0, rows.first()[1].toInt() != 0, rows.first()[2].toInt() != 0};
}

QList<UrinalysisTest> UrinalysisTests()
{
    QList<UrinalysisTest> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, LongName FROM IQ200TestDefinitions WHERE "
                                                       "COALESCE(InUse, 0) <> 0 ORDER BY PrintPriority, Code"),
                                     {}))
        out.append({r[0].toString(), r[1].toString()});
    return out;
}

QStringList RequestedUrinalysis(qint64 stored)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code FROM IQ200Requests WHERE SampleID = ?"), {stored}))
        out << r[0].toString();
    return out;
}

void SaveUrineOrder(qint64 stored, const UrineOrder& order, const QString& urineType, const QStringList& tickedCodes,
                    const QString& user, const QDateTime& now)
{
    db::Transaction t;
    db::upsert(db::Cnxn(0), QStringLiteral("UrineRequests"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), stored},
                {QStringLiteral("CS"), order.cs ? 1 : 0},
                {QStringLiteral("Pregnancy"), order.pregnancy ? 1 : 0},
                {QStringLiteral("RedSub"), order.redSub ? 1 : 0},
                {QStringLiteral("UserName"), user}});
    WriteSampleColumns(QStringLiteral("Urine"), stored, {}, user);
    // A test already requested is not requested again by a second save.
    const QStringList requested = RequestedUrinalysis(stored);
    for (const QString& code : tickedCodes) {
        if (requested.contains(code))
            continue;
        db::insert(db::Cnxn(0), QStringLiteral("IQ200Requests"),
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("Code"), code},
                    {QStringLiteral("DateTime"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()))},
                    {QStringLiteral("SampleType"), QStringLiteral("U")},
                    {QStringLiteral("Programmed"), 0},
                    {QStringLiteral("AnalyserID"), QStringLiteral("UWAM")},
                    {QStringLiteral("Hospital"), QString()}});
    }
    SaveInitialMicroSiteDetails(QStringLiteral("Urine"), stored, urineType, user);
    t.commit();
}

QList<MicroPanel> MicroPanelList()
{
    QList<MicroPanel> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Hospital, PanelName FROM MicroPanels ORDER BY "
                                                       "PanelName, Hospital"),
                                     {}))
        out.append({r[0].toString(), r[1].toString()});
    return out;
}

QList<PanelRequest> PanelRequests(qint64 stored)
{
    QList<PanelRequest> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, COALESCE(Programmed, 0) FROM MicRequests WHERE "
                                                       "SampleID = ? AND SampleType = 'U'"),
                                     {stored}))
        out.append({r[0].toString(), r[1].toInt() != 0});
    return out;
}

bool OrderFitsSite(const QString& site, bool urine)
{
    const QString stored = site.trimmed().toUpper();
    return stored.isEmpty() || stored.contains(urine ? QStringLiteral("URINE") : QStringLiteral("FAECES"));
}

QString MicroOrderRefusal(const MicroOrderScreenSave& s)
{
    if (!s.urine && !s.faecal.any())
        return {};
    const QString stored = GetMicroSite(StoredMicroNumber(QString::number(s.typed)));
    if (!OrderFitsSite(stored, bool(s.urine)))
        return QStringLiteral("This sample's site is %1: %2 tests cannot be ordered on it.")
            .arg(initial2upper(stored), s.urine ? QStringLiteral("urine") : QStringLiteral("faecal"));
    return {};
}

void SaveMicroOrders(const MicroOrderScreenSave& s, const QString& user, const QDateTime& now)
{
    const qint64 stored = StoredMicroNumber(QString::number(s.typed));
    if (stored == 0)
        throw std::invalid_argument("no sample number");
    db::Transaction t;
    if (s.urine) {
        db::upsert(db::Cnxn(0), QStringLiteral("UrineRequests"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("CS"), s.urine->cs ? 1 : 0},
                    {QStringLiteral("Pregnancy"), s.urine->pregnancy ? 1 : 0},
                    {QStringLiteral("RedSub"), s.urine->redSub ? 1 : 0},
                    {QStringLiteral("UserName"), user}});
        WriteSampleColumns(QStringLiteral("Urine"), stored, {}, user);
        SaveInitialMicroSiteDetails(QStringLiteral("Urine"), stored, s.urineType, user);
    } else if (s.faecal.any()) {
        SaveFaecalOrder(s.typed, s.faecal, user, now);
        SaveInitialMicroSiteDetails(QStringLiteral("Faeces"), stored, QString(), user);
        db::upsert(db::Cnxn(0), QStringLiteral("Faeces"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), stored}}, {QStringLiteral("SampleID")});
    }
    db::exec(0, QStringLiteral("DELETE FROM MicRequests WHERE SampleID = ? AND COALESCE(Programmed, 0) = 0"), {stored});
    QStringList taken;
    for (const PanelRequest& r : PanelRequests(stored))
        if (r.taken)
            taken << r.code;
    // A panel the interface has already taken is not ordered a second time.
    const QDateTime at(now.date(), QTime(now.time().hour(), now.time().minute()));
    for (const MicroPanel& p : s.tickedPanels) {
        if (taken.contains(p.name))
            continue;
        taken << p.name;
        db::insert(db::Cnxn(0), QStringLiteral("MicRequests"),
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("Code"), p.name},
                    {QStringLiteral("DateTime"), at},
                    {QStringLiteral("SampleType"), QStringLiteral("U")},
                    {QStringLiteral("Programmed"), 0},
                    {QStringLiteral("AnalyserID"), QStringLiteral("abc")},
                    {QStringLiteral("Hospital"), p.hospital},
                    {QStringLiteral("OrderControl"), QStringLiteral("NW")}});
    }
    t.commit();
}

} // namespace qv::micro
