#include "results/HaemResults.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "db/GuardedWrite.h"
#include "frame/core/Format.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basShared.h"
#include "results/EntryDepartments.h"
#include "results/ResultSupport.h"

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
    row.stored = r;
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
        db::rows(0, QStringLiteral("SELECT Flags FROM HaemFlags WHERE SampleID = ? ORDER BY DateTime NULLS FIRST LIMIT 1"), {sample});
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

namespace haemresults {

// The chart a condition is kept by, trimmed; "" for none: an empty chart, or
// one longer than a chart can be, whose condition could never be shown.
QString conditionChart(const QString& chart)
{
    if (chart.trimmed().isEmpty() || !FitsWidth(chart, ChartWidth))
        return {};
    return chart.trimmed();
}

const QString kConditionRead = QStringLiteral("SELECT Condition FROM HaemCondition WHERE Chart = ?");

// The condition typed, written only over the chart's condition as the tab
// read it: the stored one, held until the save ends, compared as the tab
// shows it (trimmed); none read and one stored since, or one read and none
// stored now, is a change made elsewhere too.
void writeCondition(db::Connection& c, const QString& chart, const std::optional<QString>& read, const QString& typed)
{
    const QString sql = kConditionRead + c.dialect().rowLock();
    const QList<db::Row> rs = db::rows(c, sql, {chart});
    const std::optional<db::Row> stored = rs.isEmpty() ? std::nullopt : std::optional<db::Row>(rs.first());
    const bool asRead = stored ? read && (*stored)["Condition"].trimmed() == read->trimmed() : !read;
    if (!asRead)
        throw db::ChangedElsewhere(QStringLiteral("HaemCondition"), {{QStringLiteral("Chart"), chart}},
                                   {QStringLiteral("Condition")}, sql, __LINE__);
    db::RowEdit e;
    e.table = QStringLiteral("HaemCondition");
    e.key = {{QStringLiteral("Chart"), chart}};
    e.existed = stored.has_value();
    e.set(QStringLiteral("Condition"), stored ? (*stored)["Condition"].value() : QVariant(), typed);
    db::writeEdit(c, e);
}

} // namespace haemresults

std::optional<QString> StoredHaemCondition(const QString& chart)
{
    const QString key = haemresults::conditionChart(chart);
    if (key.isEmpty())
        return std::nullopt;
    const QList<db::Row> rs = db::rows(0, haemresults::kConditionRead, {key});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first()["Condition"].trimmed();
}

QString HaemConditionOf(const QString& chart)
{
    return StoredHaemCondition(chart).value_or(QString());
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
    const bool existed = s.loaded.has_value();
    auto loaded = [&](const QString& column) {
        return existed && s.loaded->has(column) ? (*s.loaded)[column].value() : QVariant();
    };
    auto loadedFlag = [&](const QString& column) {
        return existed && s.loaded->has(column) && Val((*s.loaded)[column].toString()) != 0;
    };
    const QString validColumn = QStringLiteral("Valid");
    db::RowEdit e;
    e.table = QStringLiteral("HaemResults");
    e.key = {{QStringLiteral("SampleID"), s.sample}};
    e.existed = existed;
    const bool wasValid = loadedFlag(validColumn);
    if (s.withdraw) {
        // The un-validate button lifts the lock and writes nothing else: what
        // was typed meanwhile stays on the tab for its Save.
        if (!existed || !wasValid)
            return;
        e.set(validColumn, loaded(validColumn), 0);
    } else {
        for (const auto& [col, text] : s.texts) {
            if (!known(HaemTextColumns(), col))
                continue; // names come from code; anything else is never written
            if (!existed || s.changed.contains(col.toLower()))
                e.set(col, loaded(col), text);
        }
        for (const auto& [col, on] : s.flags) {
            if (!known(HaemFlagColumns(), col))
                continue;
            if (!existed || loadedFlag(col) != on)
                e.set(col, loaded(col), on ? 1 : 0);
        }
        // A white-count channel the tab no longer shows is emptied; one
        // already empty is left as it is.
        for (const auto& [clear, col] : {std::pair<bool, const char*>{s.clearWp, "wp"}, {s.clearWb, "wb"}}) {
            const QString c = QLatin1String(col);
            if (existed && clear && !loaded(c).toString().trimmed().isEmpty())
                e.set(c, loaded(c), QString(QLatin1String("")));
        }
        // A save that does not validate keeps the validation as read.
        if (!existed || (s.valid && !wasValid))
            e.set(validColumn, loaded(validColumn), s.valid ? 1 : 0);
    }
    const bool validating = existed && s.valid && !wasValid;
    if (existed && !e.change(validColumn)) {
        // The validation as read is the row's lock, but for the warfarin dose
        // alone: the coagulation tab keeps it whatever the haematology
        // validation.
        bool doseOnly = e.changed();
        for (const db::ColumnChange& ch : e.changes)
            doseOnly = doseOnly && ch.column.compare(QLatin1String("Warfarin"), Qt::CaseInsensitive) == 0;
        if (doseOnly)
            e.unchanged.append({validColumn, loaded(validColumn)});
        else
            e.lock.append({validColumn, loaded(validColumn)});
    }
    if (validating) {
        // What is validated is what the tab showed: every value as read.
        for (const QStringList* list : {&HaemTextColumns(), &HaemFlagColumns()})
            for (const QString& col : *list)
                if (!e.change(col))
                    e.unchanged.append({col, loaded(col)});
    }

    const bool conditionChanged = WritesHaemCondition(s);
    if (!e.changed() && !conditionChanged && s.commentEdits.isEmpty())
        return;
    db::Transaction t;
    // A comment a validation closed is refused before anything is written.
    CheckCommentLocks(t.connection(), s.sample, s.commentEdits, s.commentLocks);
    if (e.changed()) {
        if (existed)
            ArchiveHaem(QString::number(s.sample));
        // The resend marks go back to 0 where they were set: a row not yet
        // sent keeps them as they are.
        db::Values stamps{{QStringLiteral("Operator"), s.user}};
        for (const char* col : {"ccoag", "HealthLink"})
            if (!existed || db::lockValueSet(loaded(QLatin1String(col))))
                stamps.append({QLatin1String(col), 0});
        try {
            db::writeEdit(t.connection(), e, stamps,
                          {{QStringLiteral("FAXed"), 0},
                           {QStringLiteral("printed"), 0},
                           {QStringLiteral("RunDate"), QDateTime(s.runDate, QTime(0, 0))},
                           {QStringLiteral("RunDateTime"), s.now}});
        } catch (const db::ChangedElsewhere& x) {
            // A validation refused by one made at another workstation meanwhile says so.
            if (!validating)
                throw;
            results::raiseValidationRefusal(t.connection(), x, validColumn);
        }
    }
    if (conditionChanged)
        haemresults::writeCondition(t.connection(), haemresults::conditionChart(s.chart), s.conditionLoaded,
                                    s.condition.trimmed());
    for (const CommentEdit& c : s.commentEdits)
        WriteComment(t.connection(), s.sample, c, s.userName);
    t.commit();
}

bool WritesHaemCondition(const HaemSave& s)
{
    // A condition without a chart could never be shown again: nothing to keep
    // it by. An emptied box keeps the stored one.
    const QString typed = s.condition.trimmed();
    return !s.withdraw && !typed.isEmpty() && !haemresults::conditionChart(s.chart).isEmpty()
           && typed != s.conditionLoaded.value_or(QString()).trimmed();
}

void MarkHaemForResend(qint64 sample)
{
    db::exec(0, QStringLiteral("UPDATE HaemResults SET HealthLink = 0 WHERE SampleID = ? AND COALESCE(HealthLink, 0) <> 0"),
             {sample});
}

void MarkHaemPrinted(qint64 sample)
{
    db::exec(0, QStringLiteral("UPDATE HaemResults SET Printed = 1 WHERE SampleID = ? AND COALESCE(Printed, 0) <> 1"),
             {sample});
}

void DeleteHaemRequests(qint64 sample)
{
    db::exec(0, QStringLiteral("DELETE FROM HaemRequests WHERE SampleID = ?"), {sample});
}

} // namespace qv
