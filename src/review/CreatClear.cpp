/*
 * Pairs a serum and a urine sample of one patient, works out the creatinine clearance and the
 * 24-hour urine protein, and stores or prints them. Samples are suggested by period or by patient,
 * readSerumSide and readUrineSide load the two sides, calculateCreat works on them, and
 * saveCreatResults or queueCreatReport takes the outcome. Figures travel as formatted text, so the
 * calculation uses the rounded values on screen. Both writers check the pair first and, inside
 * their transaction, check that the stored results still give the same text.
 */
#include "review/CreatClear.h"
#include "db/GuardedWrite.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "results/PrintQueue.h"
#include "results/ResultSupport.h"
#include "review/UrineExcretion.h"
#include <QHash>
#include <algorithm>
#include <cstdlib>

namespace qv::review {

namespace creatclear {

QString dateText(const db::Field& f)
{
    return f.isNull() ? QString() : f.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// The period as stored run times are compared: from the first day's midnight up
// to the midnight after the last day.
db::Params period(const QDate& from, const QDate& to)
{
    // The end is exclusive: 3 to 5 March binds 3 March 00:00 and 6 March 00:00, so a run at 23:59
    // on the 5th counts and one at the next midnight does not.
    return {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
}

// Drops codes that are blank. Callers stop when nothing is left, because an IN list without a
// single mark is not valid SQL.
QStringList nonEmpty(const QStringList& codes)
{
    QStringList out;
    for (const QString& c : codes)
        if (!c.trimmed().isEmpty())
            out << c.trimmed();
    return out;
}

QStringList sampleTexts(const QList<db::Row>& rows)
{
    QStringList out;
    for (const db::Row& r : rows)
        out << QString::number(r[0].toLongLong());
    return out;
}

// The samples of the codes run in the period, each once, by number.
QStringList samplesWithCodes(const QStringList& wanted, const QDate& from, const QDate& to)
{
    const QStringList codes = nonEmpty(wanted);
    if (codes.isEmpty())
        return {};
    // The values must stand in the order of the question marks: the two ends of the period, then
    // the codes.
    db::Params params = period(from, to);
    for (const QString& c : codes)
        params << c;
    return sampleTexts(db::rows(0,
                                QStringLiteral("SELECT DISTINCT SampleID FROM BioResults WHERE RunTime >= ? AND RunTime < ? "
                                               "AND Code IN (%1) ORDER BY SampleID")
                                    .arg(db::marks(codes.size())),
                                params));
}

QStringList samplesOfPatient(const CreatPanel& patient, const QStringList& wanted, const QDate& from, const QDate& to)
{
    const QStringList codes = nonEmpty(wanted);
    // The name and date of birth are the patient: without a known date of birth
    // no sample is taken for the same patient.
    if (codes.isEmpty() || patient.name.trimmed().isEmpty() || !patient.dobDate.isValid())
        return {};
    db::Params params = period(from, to);
    for (const QString& c : codes)
        params << c;
    // The date of birth is matched as a one-day range, so a time of day stored with it does not
    // hide the sample.
    params << patient.name << QDateTime(patient.dobDate, QTime(0, 0)) << QDateTime(patient.dobDate.addDays(1), QTime(0, 0));
    return sampleTexts(db::rows(
        0,
        QStringLiteral("SELECT DISTINCT r.SampleID FROM BioResults r JOIN Demographics d ON d.SampleID = r.SampleID "
                       "WHERE r.RunTime >= ? AND r.RunTime < ? AND r.Code IN (%1) "
                       "AND d.PatName = ? AND d.DoB >= ? AND d.DoB < ? ORDER BY r.SampleID")
            .arg(db::marks(codes.size())),
        params));
}

// The sample number is kept even when Demographics has no row, so a number in the panel does not
// prove the sample is known. The name and date of birth then stay empty and samePatient refuses
// it. The panel's comment is not read here.
CreatPanel readPanel(qint64 sampleId)
{
    CreatPanel p;
    p.sampleId = sampleId;
    const QList<db::Row> rs = db::rows(
        0, QStringLiteral("SELECT RunDate, Chart, PatName, DoB FROM Demographics WHERE SampleID = ?"), {sampleId});
    if (rs.isEmpty())
        return p;
    const db::Row& r = rs.last();
    p.runDate = dateText(r["RunDate"]);
    p.chart = r["Chart"].toString();
    p.name = r["PatName"].toString();
    p.dob = dateText(r["DoB"]);
    if (!r["DoB"].isNull())
        p.dobDate = r["DoB"].toDate();
    return p;
}

// The sample's latest result of each code given, by folded code.
QHash<QString, db::Field> resultsOf(qint64 sampleId, const QStringList& wanted)
{
    QHash<QString, db::Field> out;
    const QStringList codes = nonEmpty(wanted);
    if (codes.isEmpty())
        return out;
    db::Params params{sampleId};
    for (const QString& c : codes)
        params << c;
    const QList<db::Row> rs = db::rows(0,
                                       QStringLiteral("SELECT Code, Result FROM BioResults WHERE SampleID = ? AND Code IN (%1) "
                                                      "ORDER BY RunTime NULLS FIRST")
                                           .arg(db::marks(codes.size())),
                                       params);
    // Each insert replaces the one before it for the same code. With rows in run time order,
    // undated first, a result from 11:00 therefore replaces one from 09:00.
    for (const db::Row& r : rs)
        out.insert(db::boundKey(r["Code"].toString()), r["Result"]);
    return out;
}

// An unset code, a missing row and a null result all give an empty text, which calculateCreat
// treats as no value.
QString shown(const QHash<QString, db::Field>& results, const QString& code, const QString& pattern)
{
    if (code.trimmed().isEmpty())
        return {};
    const auto it = results.constFind(db::boundKey(code));
    if (it == results.cend() || it->isNull())
        return {};
    return Format(it->toString(), pattern);
}

void refuseUnlessPair(const SerumSide& serum, const UrineSide& urine)
{
    const QString why = creatPairRefusal(serum, urine);
    if (!why.isEmpty())
        fail(why);
}

// Updates the urine sample's result of the code, or adds it.
void writeCalculatedResult(db::Connection& c, qint64 sampleId, const QString& code, const QString& value,
                           const QString& units, const QDateTime& now)
{
    // The run time is cut to the whole minute, so 14:35:42 is stored as 14:35:00.
    const QDateTime runTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    const QDateTime runDate(now.date(), QTime(0, 0));
    // The code is held before the update is tried; otherwise two writers could both find no row
    // and each insert one.
    results::holdResultCode(c, results::Chemistry::Bio, sampleId, code);
    // A recalculated value replaces the old one in place and clears its valid, printed and
    // HealthLink marks, which belonged to the earlier figure.
    const qint64 changed = db::exec(c,
                                    QStringLiteral("UPDATE BioResults SET RunDate = ?, RunTime = ?, Result = ?, Units = ?, "
                                                   "SampleType = 'U', Valid = 0, Printed = 0, HealthLink = 0 "
                                                   "WHERE SampleID = ? AND Code = ?"),
                                    {runDate, runTime, value, units, sampleId, code});
    if (changed == 0)
        db::insert(c, QStringLiteral("BioResults"),
                   {{"SampleID", sampleId},
                    {"RunDate", runDate},
                    {"RunTime", runTime},
                    {"Code", code},
                    {"Result", value},
                    {"Units", units},
                    {"SampleType", "U"},
                    {"Valid", 0},
                    {"Printed", 0},
                    {"HealthLink", 0}});
}

// The pair's record of the calculation, every value as shown.
void writeCreatinineRow(db::Connection& c, const SerumSide& serum, const UrineSide& urine, const CreatValues& values)
{
    // Keyed by the serum and urine numbers together, so printing the same pair again overwrites
    // its record. The comment is cut to 30 characters.
    db::Values row{{"SerumNumber", serum.panel.sampleId},
                   {"UrineNumber", urine.panel.sampleId},
                   {"urinevolume", values.volume},
                   {"serumcreat", serum.creat},
                   {"urinecreat", urine.creat},
                   {"urineprol", urine.prot},
                   {"urinepro24hr", values.prot24},
                   {"ccl", values.clearance},
                   {"Name", urine.panel.name},
                   {"Chart", urine.panel.chart},
                   {"Comment", urine.panel.comment.left(30)}};
    if (urine.panel.dobDate.isValid())
        row.append(qMakePair(QStringLiteral("Dob"), QVariant(QDateTime(urine.panel.dobDate, QTime(0, 0)))));
    db::upsert(c, QStringLiteral("Creatinine"), {QStringLiteral("SerumNumber"), QStringLiteral("UrineNumber")}, row);
}

} // namespace creatclear

using namespace creatclear;

CreatUnits creatClearUnits()
{
    const QStringList codes = nonEmpty({BIOCODEFORCREAT(), BIOCODEFORUCREAT(), BIOCODEFORUPROT(), BIOCODEFORCREATCLEAR(),
                                        BIOCODEFOR24UPROT()});
    QHash<QString, QString> units;
    if (!codes.isEmpty()) {
        db::Params params;
        for (const QString& c : codes)
            params << c;
        // The last row read of a code names its units: rows out of use first.
        const QList<db::Row> rs = db::rows(0,
                                           QStringLiteral("SELECT Code, Units FROM BioTestDefinitions WHERE Code IN (%1) "
                                                          "ORDER BY COALESCE(InUse, 0), AgeFromDays NULLS FIRST")
                                               .arg(db::marks(codes.size())),
                                           params);
        for (const db::Row& r : rs)
            units.insert(db::boundKey(r["Code"].toString()), r["Units"].toString());
    }
    auto of = [&](const QString& code) { return code.trimmed().isEmpty() ? QString() : units.value(db::boundKey(code)); };
    // The fields are filled by position: the 24-hour protein comes before the clearance here, the
    // reverse of the code list above.
    return {of(BIOCODEFORCREAT()), of(BIOCODEFORUCREAT()), of(BIOCODEFORUPROT()), of(BIOCODEFOR24UPROT()),
            of(BIOCODEFORCREATCLEAR())};
}

// Counts the days between the ends, in either direction: 1 to 7 March is 6 and accepted, 1 to 8
// March is 7 and too long.
bool creatPeriodTooLong(const QDate& from, const QDate& to)
{
    return std::abs(from.daysTo(to)) > 6;
}

CreatSampleLists suggestCreatSamples(const QDate& from, const QDate& to)
{
    // Too long a period gives two empty lists without a query. A short period with its ends
    // reversed gets past this test but matches no run time.
    if (creatPeriodTooLong(from, to))
        return {};
    return {samplesWithCodes({BIOCODEFORCREAT()}, from, to),
            samplesWithCodes({BIOCODEFORUCREAT(), BIOCODEFORUPROT()}, from, to)};
}

// Compares the folded name and the date of birth; the chart number plays no part. A sample number
// of 0 means no sample is chosen.
bool samePatient(const CreatPanel& a, const CreatPanel& b)
{
    return a.sampleId != 0 && b.sampleId != 0 && !a.name.trimmed().isEmpty()
        && db::boundKey(a.name) == db::boundKey(b.name) && a.dobDate.isValid() && a.dobDate == b.dobDate;
}

SerumSide readSerumSide(qint64 sampleId)
{
    SerumSide s;
    s.panel = readPanel(sampleId);
    s.creat = shown(resultsOf(sampleId, {BIOCODEFORCREAT()}), BIOCODEFORCREAT(), QStringLiteral("####.0"));
    // Set even when no creatinine was found, so a result that arrives afterwards counts as a
    // change in refuseUnlessAsRead.
    s.read = true;
    return s;
}

UrineSide readUrineSide(qint64 sampleId)
{
    UrineSide u;
    u.panel = readPanel(sampleId);
    const auto results = resultsOf(sampleId, {BIOCODEFORUCREAT(), BIOCODEFORUPROT()});
    u.creat = shown(results, BIOCODEFORUCREAT(), QStringLiteral("#0.0"));
    u.prot = shown(results, BIOCODEFORUPROT(), QStringLiteral("#0.00"));
    u.read = true;
    return u;
}

// Either urine test is enough for a sample to be listed, and the length of the period is not
// limited as it is in suggestCreatSamples.
QStringList urineSamplesOf(const CreatPanel& patient, const QDate& from, const QDate& to)
{
    return samplesOfPatient(patient, {BIOCODEFORUPROT(), BIOCODEFORUCREAT()}, from, to);
}

QStringList serumSamplesOf(const CreatPanel& patient, const QDate& from, const QDate& to)
{
    return samplesOfPatient(patient, {BIOCODEFORCREAT()}, from, to);
}

QString creatPairRefusal(const SerumSide& serum, const UrineSide& urine)
{
    // Tested first because samePatient also fails on a number of 0, and the user would then be
    // told the patients differ.
    if (serum.panel.sampleId == 0 || urine.panel.sampleId == 0)
        return CreatMessages::ChooseBoth;
    if (!samePatient(serum.panel, urine.panel))
        return CreatMessages::NotSamePatient;
    return {};
}

CreatValues calculateCreat(const SerumSide& serum, const UrineSide& urine, const QString& volume, int factor)
{
    CreatValues v;
    v.volume = volume;
    if (!creatPairRefusal(serum, urine).isEmpty())
        return v;
    const double V = timedVolume(volume);
    const double up = Val(urine.prot);
    const double uc = Val(urine.creat);
    const double sc = Val(serum.creat);
    // A missing protein reads as 0 and leaves the text empty. A protein of 0.15 with V at 2000
    // gives 0.15 x 2000 / 1000, shown as "0.300".
    if (up != 0 && V != 0)
        v.prot24 = Format(up * V / 1000, QStringLiteral("0.000"));
    // The zero tests also keep the serum value from dividing by zero. With urine 8.0, factor 1000,
    // V 1800 and serum 90.0 this is 14400000 / 129600 = 111.1, shown as "111".
    if (uc != 0 && sc != 0 && V != 0)
        v.clearance = Format(uc * factor * V / (sc * 1440), QStringLiteral("##0"));
    return v;
}

namespace creatclear {

// The values are worked out from the creatinines and protein shown: one
// changed at another workstation since they were read would store, or print,
// a clearance the samples no longer give. Such a write is refused (raises
// db::ChangedElsewhere naming what changed). Run inside the write's
// transaction.
void refuseUnlessAsRead(const SerumSide& serum, const UrineSide& urine)
{
    QStringList changed;
    // Reads again through the same function and compares formatted text, so a change lost in the
    // rounding, such as 88.04 to 88.0, is no change. A side not marked as read is not compared.
    if (serum.read && readSerumSide(serum.panel.sampleId).creat != serum.creat)
        changed << QStringLiteral("Serum Creatinine");
    if (urine.read) {
        const UrineSide stored = readUrineSide(urine.panel.sampleId);
        if (stored.creat != urine.creat)
            changed << QStringLiteral("Urine Creatinine");
        if (stored.prot != urine.prot)
            changed << QStringLiteral("Urine Protein");
    }
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("BioResults"), {{QStringLiteral("SampleID"), urine.panel.sampleId}},
                                   changed, QString(), __LINE__);
}

} // namespace creatclear

int saveCreatResults(const SerumSide& serum, const UrineSide& urine, const CreatValues& values,
                     const CreatUnits& units, const QDateTime& now)
{
    refuseUnlessPair(serum, urine);
    struct Write {
        QString code, value, units;
    };
    QList<Write> writes;
    // A result is written only when its code is set and its shown value is not zero, so a
    // clearance that rounds to "0" is left out.
    for (const Write& w : {Write{BIOCODEFORCREATCLEAR().trimmed(), values.clearance, units.creatClear},
                           Write{BIOCODEFOR24UPROT().trimmed(), values.prot24, units.urineProt24}})
        if (!w.code.isEmpty() && Val(w.value) != 0)
            writes << w;
    if (writes.isEmpty())
        return 0;
    // Codes held in one order, so two saves of the sample cannot wait on each other.
    std::sort(writes.begin(), writes.end(),
              [](const Write& a, const Write& b) { return db::boundKey(a.code) < db::boundKey(b.code); });
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    for (const Write& w : writes)
        writeCalculatedResult(c, urine.panel.sampleId, w.code, w.value, w.units, now);
    // The reads behind this check use connection 0, the one the transaction is on. It comes before
    // the commit, so when it raises, the results just written are not kept.
    refuseUnlessAsRead(serum, urine);
    tx.commit();
    return int(writes.size());
}

// Works without a save beforehand: it records the pair in Creatinine and queues the report in one
// transaction, but stores no result under the urine sample.
void queueCreatReport(const SerumSide& serum, const UrineSide& urine, const CreatValues& values, CreatReport which,
                      const QString& user)
{
    refuseUnlessPair(serum, urine);
    const bool ofSerum = which == CreatReport::Serum;
    PrintRequest r;
    r.SampleID = ofSerum ? serum.panel.sampleId : urine.panel.sampleId;
    r.Department = ofSerum ? PrintLetter::CreatClearSerum : PrintLetter::CreatClearUrine;
    r.Initiator = user;
    r.time = PrintTime::Workstation;
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // The pair's record and the report carry the values worked out from the
    // samples as shown, as a Save would store them.
    refuseUnlessAsRead(serum, urine);
    writeCreatinineRow(c, serum, urine, values);
    // Ward, clinician and GP come from the sample the report is for, so the serum and urine
    // reports of one pair can carry different ones.
    const QList<db::Row> d = db::rows(c, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"),
                                      {r.SampleID});
    r.Ward = d.isEmpty() ? QString() : d.last()["Ward"].toString();
    r.Clinician = d.isEmpty() ? QString() : d.last()["Clinician"].toString();
    r.GP = d.isEmpty() ? QString() : d.last()["GP"].toString();
    // Queued before the commit, so if queueing raises, the pair's record is not kept either.
    QueuePrintRequest(r, PrintReuse::PrintRow);
    tx.commit();
}

QString creatPrintRefusal(qint64 urineSample, const QStringList& changed)
{
    return QStringLiteral("The creatinine clearance of sample %1 was changed at another workstation after you opened it "
                          "(%2). Nothing was printed; the screen now shows the samples as stored, with the values "
                          "worked out again from the volume in the box.")
        .arg(urineSample)
        .arg(changed.join(QStringLiteral(", ")));
}

} // namespace qv::review
