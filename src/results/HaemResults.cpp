#include "results/HaemResults.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basShared.h"
#include "results/EntryDepartments.h"

namespace qv {

bool HaemRow::flag(const QString& column) const
{
    return Val(text(column)) != 0;
}

std::optional<HaemRow> LoadHaemRow(qint64 sample, int site)
{
    const QList<db::Row> rs = db::rows(site, QStringLiteral("SELECT * FROM HaemResults WHERE SampleID = ?"), {sample});
    if (rs.isEmpty())
        return std::nullopt;
    const db::Row& r = rs.first();
    HaemRow row;
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.name(i).toLower();
        const db::Field f = r[i];
        if (f.isNull())
            row.nulls.insert(name);
        // Pictures and curves are the graph screen's; the tab reads texts only.
        row.values.insert(name, f.value().typeId() == QMetaType::QByteArray ? QString() : f.toString());
    }
    row.runDateTime = r["RunDateTime"].toDateTime();
    return row;
}

std::optional<PreviousHaem> PreviousHaemSample(const DeltaPatient& p)
{
    const std::optional<EarlierSample> e = PreviousSample(TabHaematology, p);
    if (!e)
        return std::nullopt;
    PreviousHaem prev;
    prev.sample = e->sample;
    prev.sampleDate = db::scalar(0, QStringLiteral("SELECT SampleDate FROM Demographics WHERE SampleID = ?"),
                                 {e->sample})
                          .toDate();
    const std::optional<HaemRow> row = LoadHaemRow(e->sample);
    if (!row)
        return std::nullopt;
    prev.row = *row;
    return prev;
}

bool FirstHaemFlagShown(qint64 sample)
{
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT Flags FROM HaemFlags WHERE SampleID = ? ORDER BY DateTime LIMIT 1"), {sample});
    return !rs.isEmpty() && !rs.first()["Flags"].trimmed().isEmpty();
}

bool HaemRepeatsExist(qint64 sample)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM HaemRepeats WHERE SampleID = ? LIMIT 1"), {sample});
}

std::optional<bool> StoredDifferential(qint64 sample)
{
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT prndiff FROM Differentials WHERE RunNumber = ?"), {sample});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first()["prndiff"].toBool();
}

QString HaemConditionOf(const QString& chart)
{
    if (chart.trimmed().isEmpty() || !FitsWidth(chart, ChartWidth))
        return {};
    return db::scalar(0, QStringLiteral("SELECT Condition FROM HaemCondition WHERE Chart = ?"), {chart.trimmed()})
        .trimmed();
}

void MarkHyperchromia(qint64 sample)
{
    db::exec(0,
             QStringLiteral("UPDATE HaemResults SET he = '+' WHERE SampleID = ? AND (he IS NULL OR TRIM(he) = '')"),
             {sample});
}

bool MchcCallsForHyperchromia(const QString& mchc)
{
    const QString t = mchc.trimmed();
    return IsNumeric(t) && static_cast<float>(CDbl(t)) > 36.0f;
}

const QStringList& HaemTextColumns()
{
    static const QStringList c{
        QStringLiteral("basa"),  QStringLiteral("basp"),   QStringLiteral("ch"),       QStringLiteral("eosa"),
        QStringLiteral("eosp"),  QStringLiteral("ESR"),    QStringLiteral("hct"),      QStringLiteral("hdw"),
        QStringLiteral("hgb"),   QStringLiteral("ho"),     QStringLiteral("li"),       QStringLiteral("luca"),
        QStringLiteral("lucp"),  QStringLiteral("lyma"),   QStringLiteral("lymp"),     QStringLiteral("mch"),
        QStringLiteral("mchc"),  QStringLiteral("mcv"),    QStringLiteral("monoa"),    QStringLiteral("monop"),
        QStringLiteral("monospot"), QStringLiteral("mpv"), QStringLiteral("mpxi"),     QStringLiteral("neuta"),
        QStringLiteral("neutP"), QStringLiteral("nrbcP"),  QStringLiteral("plt"),      QStringLiteral("rbc"),
        QStringLiteral("rdwcv"), QStringLiteral("RetA"),   QStringLiteral("RetP"),     QStringLiteral("tasot"),
        QStringLiteral("tra"),   QStringLiteral("Warfarin"), QStringLiteral("Malaria"), QStringLiteral("Sickledex"),
        QStringLiteral("wbc")};
    return c;
}

const QStringList& HaemFlagColumns()
{
    static const QStringList c{QStringLiteral("casot"),    QStringLiteral("cbad"),   QStringLiteral("cesr"),
                               QStringLiteral("cFilm"),    QStringLiteral("cmalaria"), QStringLiteral("cmonospot"),
                               QStringLiteral("cra"),      QStringLiteral("cretics"), QStringLiteral("csickledex")};
    return c;
}

void SaveHaemRow(const HaemSave& s)
{
    if (s.sample <= 0)
        return;
    auto known = [](const QStringList& list, const QString& name) {
        return list.contains(name, Qt::CaseInsensitive);
    };
    db::Transaction t;
    if (!s.valid && !s.withdraw) {
        const QList<db::Row> stored =
            db::rows(t.connection(),
                     QStringLiteral("SELECT Valid FROM HaemResults WHERE SampleID = ?") + t.connection().dialect().rowLock(),
                     {s.sample});
        if (!stored.isEmpty() && stored.first()["Valid"].toBool())
            throw db::ConcurrencyError(
                QStringLiteral("The haematology results of sample %1 were validated at another workstation since they were read.")
                    .arg(s.sample),
                QString(), 0);
    }
    ArchiveHaem(QString::number(s.sample));

    db::Values v{{QStringLiteral("SampleID"), s.sample}};
    QStringList update;
    for (const auto& [col, text] : s.texts) {
        if (!known(HaemTextColumns(), col))
            continue; // names come from code; anything else is never written
        v.append({col, text});
        if (s.changed.contains(col.toLower()))
            update.append(col);
    }
    for (const auto& [col, on] : s.flags) {
        if (!known(HaemFlagColumns(), col))
            continue;
        v.append({col, on ? 1 : 0});
        update.append(col);
    }
    for (const auto& [col, value] : QList<QPair<QString, QVariant>>{{QStringLiteral("ccoag"), 0},
                                                                    {QStringLiteral("HealthLink"), 0},
                                                                    {QStringLiteral("valid"), s.valid ? 1 : 0},
                                                                    {QStringLiteral("Operator"), s.user}}) {
        v.append({col, value});
        update.append(col);
    }
    // A new row only.
    v.append({QStringLiteral("FAXed"), 0});
    v.append({QStringLiteral("printed"), 0});
    v.append({QStringLiteral("RunDate"), QDateTime(s.runDate, QTime(0, 0))});
    v.append({QStringLiteral("RunDateTime"), s.now});
    db::upsert(t.connection(), QStringLiteral("HaemResults"), {QStringLiteral("SampleID")}, v, update);

    QStringList sets;
    if (s.clearWp)
        sets.append(QStringLiteral("wp = ''"));
    if (s.clearWb)
        sets.append(QStringLiteral("wb = ''"));
    if (!sets.isEmpty())
        db::exec(t.connection(),
                 QStringLiteral("UPDATE HaemResults SET %1 WHERE SampleID = ?").arg(sets.join(QStringLiteral(", "))),
                 {s.sample});

    // A condition without a chart could never be shown again: nothing to keep it by.
    if (!s.condition.trimmed().isEmpty() && !s.chart.trimmed().isEmpty())
        db::upsert(t.connection(), QStringLiteral("HaemCondition"), {QStringLiteral("Chart")},
                   {{QStringLiteral("Chart"), s.chart.trimmed()}, {QStringLiteral("Condition"), s.condition.trimmed()}});
    t.commit();
}

void MarkHaemForResend(qint64 sample)
{
    db::exec(0, QStringLiteral("UPDATE HaemResults SET HealthLink = 0 WHERE SampleID = ?"), {sample});
}

void MarkHaemValidPrinted(qint64 sample)
{
    db::exec(0, QStringLiteral("UPDATE HaemResults SET Printed = 1, Valid = 1 WHERE SampleID = ?"), {sample});
}

void DeleteHaemRequests(qint64 sample)
{
    db::exec(0, QStringLiteral("DELETE FROM HaemRequests WHERE SampleID = ?"), {sample});
}

} // namespace qv
