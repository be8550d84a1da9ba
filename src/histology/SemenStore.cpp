#include "histology/SemenStore.h"
#include "db/Soundex.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "histology/CaseStore.h"
#include "results/PrintQueue.h"
#include <cmath>

namespace qv {

namespace {

const QString MorphResult = QStringLiteral("SemenMorphResult");
const QString MorphDescription = QStringLiteral("SemenMorphDescription");
const char* const MotilityColumns[5] = {"MotilityPro", "MotilityNonPro", "MotilityNonMotile", "Motility",
                                        "MotilitySlow"};

QString timeOf(const QDateTime& t)
{
    if (!t.isValid() || t.time() == QTime(0, 0))
        return {};
    return t.time().toString(QStringLiteral("hh:mm"));
}

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? db::nullText() : QVariant(s);
}

} // namespace

qint64 SemenOffset()
{
    return qint64(std::llround(SEMENOFFSET()));
}

qint64 SemenStoredNumber(qint64 typed)
{
    return typed + SemenOffset();
}

QString SemenMorphologyTitleOption()
{
    return GetOptionSetting(QStringLiteral("SemenMorphologyTitle"), AbnormalFormsTitle);
}

void SaveSemenMorphologyTitleOption(const QString& title)
{
    SaveOptionSetting(QStringLiteral("SemenMorphologyTitle"), title);
}

QString NextMorphologyTitle(const QString& title)
{
    return title == AbnormalFormsTitle ? NormalFormsTitle : AbnormalFormsTitle;
}

std::optional<SemenDemographics> LoadSemenDemographics(qint64 stored)
{
    const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {stored});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    SemenDemographics d;
    if (!r["RooH"].isNull())
        d.RooH = r["RooH"].toInt() != 0;
    d.RunDate = r["RunDate"].toDateTime().date();
    const QDateTime sample = r["SampleDate"].toDateTime();
    d.SampleDate = sample.date();
    d.SampleTime = timeOf(sample);
    const QDateTime rec = r["RecDate"].toDateTime();
    d.RecDate = rec.isValid() ? rec.date() : d.RunDate;
    d.RecTime = timeOf(rec);
    d.Chart = r["Chart"].toString();
    d.AandE = r["AandE"].trimmed();
    d.PatName = r["PatName"].toString();
    d.Addr0 = r["Addr0"].toString();
    d.Addr1 = r["Addr1"].toString();
    const QString sex = r["Sex"].trimmed().toUpper();
    d.Sex = sex.startsWith(QLatin1Char('M'))   ? QStringLiteral("Male")
            : sex.startsWith(QLatin1Char('F')) ? QStringLiteral("Female")
                                               : QString();
    const QDateTime dob = r["DoB"].toDateTime();
    d.DoB = dob.isValid() ? dob.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    d.Age = r["Age"].toString();
    d.Ward = r["Ward"].toString();
    d.Clinician = r["Clinician"].toString();
    d.GP = r["GP"].toString();
    d.ClDetails = r["ClDetails"].toString();
    d.Hospital = r["Hospital"].toString();
    d.Valid = r["Valid"].toInt() != 0;
    return d;
}

std::optional<SemenResult> LoadSemenResult(qint64 stored)
{
    const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM SemenResults WHERE SampleID = ?"), {stored});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    SemenResult s;
    s.Volume = r["Volume"].trimmed();
    s.SemenCount = r["SemenCount"].trimmed();
    s.Consistency = r["Consistency"].trimmed();
    s.SpecimenType = r["SpecimenType"].trimmed();
    bool any = !r["Volume"].isNull() || !r["SemenCount"].isNull() || !r["Consistency"].isNull() ||
               !r["SpecimenType"].isNull();
    for (int i = 0; i < 5; ++i) {
        s.Motility[i] = r[QLatin1String(MotilityColumns[i])].trimmed();
        any = any || !r[QLatin1String(MotilityColumns[i])].isNull();
    }
    s.Valid = r["Valid"].toInt() == 1;
    s.ordered = !any;
    return s;
}

SemenMorphology LoadSemenMorphology(qint64 stored)
{
    SemenMorphology m;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ? "
                                                       "AND TestName IN (?, ?)"),
                                     {stored, MorphResult, MorphDescription})) {
        if (r["TestName"].trimmed().compare(MorphResult, Qt::CaseInsensitive) == 0)
            m.value = r["Result"].toString();
        else
            m.title = r["Result"].toString();
    }
    return m;
}

SemenComments LoadSemenComments(qint64 stored)
{
    SemenComments c;
    if (const auto obs = Observations::Load(double(stored), {QStringLiteral("Semen"), QStringLiteral("Demographic")}))
        for (const Observation& o : *obs) {
            if (o.Discipline.compare(QLatin1String("Semen"), Qt::CaseInsensitive) == 0)
                c.semen = o.Comment;
            else if (o.Discipline.compare(QLatin1String("Demographic"), Qt::CaseInsensitive) == 0)
                c.demographic = o.Comment;
        }
    return c;
}

QDateTime SemenDateTime(const QDate& date, const QString& time)
{
    if (!date.isValid())
        return {};
    if (ClassifyTime(time) == TimeBoxState::Valid)
        return QDateTime(date, QTime::fromString(time.trimmed(), QStringLiteral("hh:mm")));
    return date.startOfDay();
}

void SaveSemenSample(const SemenSave& s)
{
    db::Transaction t(0);
    if (s.comments) {
        if (Observations::Save(QString::number(s.stored), true,
                               {{QStringLiteral("Semen"), s.comments->semen.trimmed()},
                                {QStringLiteral("Demographic"), s.comments->demographic.trimmed()}}) != 0)
            fail(QStringLiteral("The comments could not be stored."));
    }
    if (s.demographics) {
        const SemenDemographics& d = *s.demographics;
        db::Values v{{QStringLiteral("SampleID"), s.stored},
                     {QStringLiteral("RooH"), d.RooH.value_or(true) ? 1 : 0},
                     {QStringLiteral("RunDate"), d.RunDate.startOfDay()},
                     {QStringLiteral("SampleDate"), SemenDateTime(d.SampleDate, d.SampleTime)},
                     {QStringLiteral("RecDate"), SemenDateTime(d.RecDate, d.RecTime)},
                     {QStringLiteral("Chart"), d.Chart},
                     {QStringLiteral("AandE"), d.AandE},
                     {QStringLiteral("PatName"), d.PatName.trimmed()},
                     {QStringLiteral("PatSound"), db::nameSound(d.PatName.trimmed())},
                     {QStringLiteral("Addr0"), d.Addr0},
                     {QStringLiteral("Addr1"), d.Addr1},
                     {QStringLiteral("Sex"), d.Sex.left(1)},
                     {QStringLiteral("DoB"), [&]() -> QVariant {
                          const QDate dob = QDate::fromString(d.DoB.trimmed(), QStringLiteral("dd/MM/yyyy"));
                          return dob.isValid() ? QVariant(dob.startOfDay()) : db::nullDateTime();
                      }()},
                     {QStringLiteral("Age"), d.Age},
                     {QStringLiteral("Ward"), d.Ward.left(50)},
                     {QStringLiteral("Clinician"), d.Clinician.left(50)},
                     {QStringLiteral("GP"), d.GP.left(50)},
                     {QStringLiteral("ClDetails"), d.ClDetails.left(30)},
                     {QStringLiteral("Hospital"), s.hospital}};
        if (s.demographicsMode == 0 || s.demographicsMode == 1)
            v.append({QStringLiteral("Valid"), s.demographicsMode});
        if (!db::exists(0, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?"), {s.stored})) {
            db::Values add = v;
            add.append({QStringLiteral("Fasting"), 0});
            add.append({QStringLiteral("Faxed"), 0});
            db::insert(db::Cnxn(0), QStringLiteral("Demographics"), add);
        } else {
            db::upsert(db::Cnxn(0), QStringLiteral("Demographics"), {QStringLiteral("SampleID")}, v);
        }
        // The demographics time, once.
        QDateTime now = Clock::now();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        db::exec(0, QStringLiteral("UPDATE Demographics SET DateTimeDemographics = ? WHERE SampleID = ? "
                                   "AND DateTimeDemographics IS NULL"),
                 {now, s.stored});
    }
    if (s.results) {
        const SemenResult& r = *s.results;
        bool valid = r.Valid;
        if (s.keepValid && !valid)
            valid = db::scalar(0, QStringLiteral("SELECT Valid FROM SemenResults WHERE SampleID = ?"), {s.stored}).toInt() == 1;
        db::Values v{{QStringLiteral("SampleID"), s.stored},
                     {QStringLiteral("Volume"), r.Volume.left(5)},
                     {QStringLiteral("SemenCount"), r.SemenCount.left(50)},
                     {QStringLiteral("Consistency"), r.Consistency},
                     {QStringLiteral("SpecimenType"), r.SpecimenType},
                     {QStringLiteral("Valid"), valid ? 1 : 0},
                     {QStringLiteral("UserName"), s.user}};
        for (int i = 0; i < 5; ++i)
            v.append({QLatin1String(MotilityColumns[i]), r.Motility[i].left(5)});
        db::upsert(db::Cnxn(0), QStringLiteral("SemenResults"), {QStringLiteral("SampleID")}, v);
    }
    if (s.morphologyValue) {
        const QString value = s.morphologyValue->trimmed().isEmpty() ? QString() : s.morphologyValue->left(50);
        if (value.isEmpty()) {
            db::exec(0, QStringLiteral("DELETE FROM GenericResults WHERE SampleID = ? AND TestName IN (?, ?)"),
                     {s.stored, MorphResult, MorphDescription});
        } else {
            for (const auto& [name, result] : {std::pair{MorphResult, value},
                                               std::pair{MorphDescription, s.morphologyTitle.value_or(QString())}})
                db::upsert(db::Cnxn(0), QStringLiteral("GenericResults"),
                           {QStringLiteral("SampleID"), QStringLiteral("TestName")},
                           {{QStringLiteral("SampleID"), s.stored},
                            {QStringLiteral("TestName"), name},
                            {QStringLiteral("Result"), result},
                            {QStringLiteral("UserName"), s.user}});
        }
    }
    if (s.print) {
        PrintRequest p;
        p.SampleID = s.stored;
        p.Department = QStringLiteral("Z");
        p.Ward = s.demographics ? s.demographics->Ward : QString();
        p.Clinician = s.demographics ? s.demographics->Clinician : QString();
        p.GP = s.demographics ? s.demographics->GP : QString();
        p.Initiator = s.user;
        p.UsePrinter = s.printer;
        p.time = PrintTime::Keep;
        QueuePrintRequest(p, PrintReuse::PrintRow);
    }
    t.commit();
}

QString SemenActionRefusal(SemenAction a, const SemenCheckInput& in)
{
    const bool print = a == SemenAction::Print || a == SemenAction::PrintHold;
    if (in.number.trimmed().isEmpty())
        return QStringLiteral("Must have Lab Number.");
    if (print || !in.name.trimmed().isEmpty()) {
        // Print alone takes a ward of blanks as entered.
        const bool noWard = a == SemenAction::Print ? in.ward.isEmpty() : in.ward.trimmed().isEmpty();
        if (noWard)
            return QStringLiteral("Must have Ward entry.");
        if (in.ward.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 &&
            (a == SemenAction::Print ? in.gp.isEmpty() : in.gp.trimmed().isEmpty()))
            return print ? QStringLiteral("Must have Ward or GP entry.") : QStringLiteral("Must have GP entry.");
    }
    if ((a == SemenAction::Save || a == SemenAction::SaveHold) && in.runDate.isValid() && in.sampleDate.isValid() &&
        in.runDate < in.sampleDate)
        return QStringLiteral("Sample Date After Run Date. Please Amend!");
    return {};
}

bool AsksSex(SemenAction a)
{
    return a == SemenAction::Print || a == SemenAction::PrintHold;
}

bool ConfirmsHospital(SemenAction a)
{
    return a == SemenAction::Save || a == SemenAction::SaveHold || a == SemenAction::Validate;
}

void OrderSemenAnalysis(qint64 stored)
{
    if (db::exists(0, QStringLiteral("SELECT 1 FROM SemenResults WHERE SampleID = ?"), {stored}))
        return;
    db::insert(db::Cnxn(0), QStringLiteral("SemenResults"), {{QStringLiteral("SampleID"), stored}});
}

std::optional<qint64> AdjacentSemenSample(qint64 stored, bool next)
{
    const db::Field f = db::scalar(
        0, next ? QStringLiteral("SELECT SampleID FROM SemenResults WHERE SampleID > ? ORDER BY SampleID LIMIT 1")
                : QStringLiteral("SELECT SampleID FROM SemenResults WHERE SampleID < ? ORDER BY SampleID DESC LIMIT 1"),
        {stored});
    if (f.isNull())
        return std::nullopt;
    return f.toLongLong();
}

bool HasEarlierSemen(const QString& name, qint64 stored)
{
    if (name.trimmed().isEmpty())
        return false;
    return db::exists(0, QStringLiteral("SELECT 1 FROM Demographics d JOIN SemenResults s ON s.SampleID = d.SampleID "
                                        "WHERE d.PatName = ? AND d.SampleID < ?"),
                      {name, stored});
}

bool HasSemenAudit(qint64 stored)
{
    for (const QString& table : {QStringLiteral("SemenResultsAudit"), QStringLiteral("DemographicsAudit")})
        if (db::tableExists(db::Cnxn(0), table) &&
            db::exists(0, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ?").arg(table), {stored}))
            return true;
    return false;
}

} // namespace qv
