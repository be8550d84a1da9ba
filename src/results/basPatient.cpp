/*
 * Finds a patient by chart or A and E number and fills the entry screen with what is known. Two
 * sources are asked, the feed's rows in PatientIFs and earlier samples in Demographics; when both
 * answer, their times decide which one is taken. The Find functions read the tables and return a
 * FoundPatient without touching the screen, and the Load functions write it into the controls. A
 * screen may lack a control, so pointers are tested before use. The chart path can be limited to
 * the feed by an option.
 */
#include "results/basPatient.h"
#include "db/Sql.h"
#include "frame/Clock.h"
#include "frame/ErrorTrap.h"
#include "frame/Format.h"
#include "frame/SiteRoles.h"
#include "frame/basDates.h"
#include "frame/basOptions.h"
#include "frame/basText.h"
#include "frame/basLibrary.h"
#include "frame/basShared.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace qv {

namespace {

const QString kModule = QStringLiteral("basPatient");

// A null or unreadable date becomes an empty text, which the callers treat as no date of birth.
QString dateText(const db::Field& f)
{
    if (f.isNull())
        return {};
    const QDateTime d = f.toDateTime();
    return d.isValid() ? Format(d.date(), QStringLiteral("dd/mm/yyyy")) : QString();
}

// Drops the seconds, so that 10:15:05 and 10:15:40 count as the same moment when the chart look-up
// compares its sources.
QDateTime toMinute(const QDateTime& d)
{
    return QDateTime(d.date(), QTime(d.time().hour(), d.time().minute()));
}

// Drops minutes and seconds for the coarser comparison of the A and E look-up: 10:05 and 10:50 are
// equal.
QDateTime toHour(const QDateTime& d)
{
    return QDateTime(d.date(), QTime(d.time().hour(), 0));
}

// The feed's newest row of a chart or A and E number (column from code).
std::optional<db::Row> newestFeedRow(const QString& column, const QString& value)
{
    // NULLS LAST keeps a row without an amendment time from being taken ahead of dated ones. The
    // column name is pasted into the statement, so callers must pass a constant; the value is
    // bound.
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM PatientIFs WHERE ") + column
                                              + QStringLiteral(" = ? ORDER BY DateTimeAmended DESC NULLS LAST LIMIT 1"),
                                       {value});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

// The latest sample of a chart or A and E number (newest run date).
std::optional<db::Row> latestSampleRow(const QString& column, const QString& value)
{
    // Of several samples run on the same date, the highest sample number wins.
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE ") + column
                        + QStringLiteral(" = ? ORDER BY RunDate DESC NULLS LAST, SampleID DESC LIMIT 1"),
                 {value});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

// The feed record carries no sample number, age, GP or routine mark here, so those members keep
// their defaults.
FoundPatient fromFeed(const db::Row& r)
{
    FoundPatient p;
    p.source = FoundPatient::Source::Feed;
    p.Chart = r["Chart"].trimmed();
    p.AandE = r["AandE"].trimmed();
    p.PatName = r["PatName"].trimmed();
    p.Sex = r["Sex"].trimmed();
    p.DoB = dateText(r["Dob"]);
    p.Addr0 = r["Address0"].trimmed();
    p.Addr1 = r["Address1"].trimmed();
    p.Ward = r["Ward"].trimmed();
    p.Clinician = r["Clinician"].trimmed();
    p.Entity = r["Entity"].trimmed();
    return p;
}

// Entity is not filled, so for a sample the hospital cannot come from the entity.
FoundPatient fromSample(const db::Row& r)
{
    FoundPatient p;
    p.source = FoundPatient::Source::Sample;
    p.SampleID = r["SampleID"].toLongLong();
    p.Chart = r["Chart"].trimmed();
    p.AandE = r["AandE"].trimmed();
    p.PatName = r["PatName"].trimmed();
    p.Sex = r["Sex"].trimmed();
    p.DoB = dateText(r["DoB"]);
    p.Age = r["Age"].trimmed();
    p.Addr0 = r["Addr0"].trimmed();
    p.Addr1 = r["Addr1"].trimmed();
    p.Ward = r["Ward"].trimmed();
    p.Clinician = r["Clinician"].trimmed();
    p.GP = r["GP"].trimmed();
    // An empty column leaves RooH unset, which the A and E loader tells apart from a stored false.
    if (!r["RooH"].isEmpty())
        p.RooH = r["RooH"].toBool();
    return p;
}

// The first letter decides, in either case: "m" and "Male" both give "Male". Anything else gives
// the caller's fallback, for which the loaders pass the text already in the box.
QString sexWord(const QString& stored, const QString& otherwise)
{
    const QString s = stored.trimmed().toUpper().left(1);
    if (s == QLatin1String("M"))
        return QStringLiteral("Male");
    if (s == QLatin1String("F"))
        return QStringLiteral("Female");
    return otherwise;
}

void setText(QLineEdit* box, const QString& text)
{
    if (box)
        box->setText(text);
}

// An editable box takes any text. A fixed list is searched without regard to case, and a text it
// does not hold gives index -1, which clears the selection.
void setComboText(QComboBox* box, const QString& text)
{
    if (!box)
        return;
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    const int i = box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(i);
}

// Ages in the A and E path are reckoned to this date: the screen's run date, or today when the
// screen has no such control.
QString runDateText(const PatientControls& c)
{
    return c.dtRunDate ? Format(c.dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))
                       : Format(Clock::now().date(), QStringLiteral("dd/mm/yyyy"));
}

// The mask is taken off for the clearing, since a masked box keeps its separators in the text, and
// is then put back. It must be read before it is removed.
void emptySampleTime(QLineEdit* box)
{
    if (!box)
        return;
    const QString mask = box->inputMask();
    box->setInputMask(QString());
    box->clear();
    box->setInputMask(mask);
}

} // namespace

// Accepts "True" and "False" in any case, or a number, where "0" is false and "1" or "-1" is true.
// Any other text goes to fail as a type mismatch.
bool EnableiPMSChartOption()
{
    const QString t = GetOptionSetting(QStringLiteral("EnableiPMSChart"), QStringLiteral("0")).trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (!IsNumeric(t))
        fail(QStringLiteral("Type mismatch"));
    return CDbl(t) != 0;
}

// The two empty answers differ: nullopt comes back when the feed alone was asked and has no row,
// while a default FoundPatient means that neither source knows the chart. LoadPatientFromChart
// leaves the patient's boxes untouched for the first and goes on to write blanks for the second.
std::optional<FoundPatient> FindPatientByChart(const QString& chart, bool feedOnly)
{
    const QString c = chart.trimmed();
    const std::optional<db::Row> feed = newestFeedRow(QStringLiteral("Chart"), c);
    if (feedOnly) {
        if (!feed)
            return std::nullopt;
        return fromFeed(*feed);
    }
    const std::optional<db::Row> sample = latestSampleRow(QStringLiteral("Chart"), c);
    if (feed && sample) {
        // The feed wins when its last amendment lies in a later minute than the
        // creation of the chart's newest sample row (none recorded: 1900).
        const db::Field created =
            db::scalar(0, QStringLiteral("SELECT MAX(RecordDateTime) FROM Demographics WHERE Chart = ?"), {c});
        const QDateTime sampleTime =
            created.isNull() ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : created.toDateTime();
        const db::Field amended = (*feed)["DateTimeAmended"];
        // The sample wins a tie and also wins when the feed row has no amendment time. With a
        // sample created at 10:15:05, an amendment at 10:15:40 keeps the sample, and one at
        // 10:16:00 takes the feed.
        FoundPatient p = !amended.isNull() && toMinute(sampleTime) < toMinute(amended.toDateTime())
                             ? fromFeed(*feed)
                             : fromSample(*sample);
        p.bothKnown = true;
        return p;
    }
    if (feed)
        return fromFeed(*feed);
    if (sample)
        return fromSample(*sample);
    return FoundPatient{};
}

// Takes the highest sample number that has a hospital; rows with an empty or null hospital are
// passed over.
QString HospitalOfChart(const QString& chart)
{
    return db::scalar(0,
                      QStringLiteral("SELECT Hospital FROM Demographics WHERE Chart = ? AND Hospital <> '' "
                                     "ORDER BY SampleID DESC LIMIT 1"),
                      {chart})
        .trimmed();
}

FoundPatient FindPatientByAandE(const QString& aande)
{
    const QString a = aande.trimmed();
    const std::optional<db::Row> feed = newestFeedRow(QStringLiteral("AandE"), a);
    const std::optional<db::Row> sample = latestSampleRow(QStringLiteral("AandE"), a);
    if (feed && sample) {
        const db::Field saved = (*sample)["DateTimeDemographics"];
        const db::Field amended = (*feed)["DateTimeAmended"];
        // Here the feed wins ties and missing times, the reverse of the chart rule. With an
        // amendment at 10:05, demographics saved at 10:50 still give the feed, and saved at 11:00
        // give the sample.
        FoundPatient p = !saved.isNull() && !amended.isNull() && toHour(amended.toDateTime()) < toHour(saved.toDateTime())
                             ? fromSample(*sample)
                             : fromFeed(*feed);
        p.bothKnown = true;
        return p;
    }
    if (feed)
        return fromFeed(*feed);
    if (sample)
        return fromSample(*sample);
    return FoundPatient{};
}

void LoadPatientFromChart(PatientLookupScreen& frm, bool /*flag*/)
{
    trap(kModule, QStringLiteral("LoadPatientFromChart"), [&] {
        const PatientControls c = frm.patientControls();
        // Disabled before the search, so it stays disabled when nobody is found.
        if (c.bViewBB)
            c.bViewBB->setEnabled(false);
        const bool feedOnly = EnableiPMSChartOption();
        const std::optional<FoundPatient> p = FindPatientByChart(c.txtChart ? c.txtChart->text() : QString(), feedOnly);
        if (!p)
            return;
        setText(c.txtName, initial2upper(p->PatName));
        if (c.txtSex)
            c.txtSex->setText(sexWord(p->Sex, c.txtSex->text()));
        // The forename may tell another sex than the source: then none is shown.
        QString name = c.txtName ? c.txtName->text() : QString();
        QString sex = c.txtSex ? c.txtSex->text() : QString();
        // Works on local copies; the name is not written back, and the sex is used for the
        // comparison below.
        NameLostFocus(name, sex);
        // This also removes a sex left over from before: if the source has none, sexWord keeps
        // "Male" in the box, but "M" differs from an empty text and the box is cleared.
        if (sex.left(1).toUpper() != p->Sex.left(1).toUpper())
            setText(c.txtSex, QString());
        if (!p->DoB.trimmed().isEmpty())
            setText(c.txtDoB, p->DoB);
        if (!p->Entity.isEmpty())
            setComboText(c.cmbHospital, HospitalForEntity(p->Entity).toUpper());
        if (DEMOSHOW()) {
            // The age is taken from the box, so the date of birth must be written first.
            setText(c.txtAge, CalcAge(c.txtDoB ? c.txtDoB->text() : QString(),
                                      Format(Clock::now().date(), QStringLiteral("dd/mm/yyyy"))));
            // With the feed as sole source, ward, clinician and GP stay as they are on the screen.
            if (!feedOnly) {
                setComboText(c.cmbWard, ProperCase(p->Ward));
                setComboText(c.cmbClinician, p->Clinician);
                setComboText(c.cmbGP, p->GP);
            }
        }
        // The hospital of an earlier sample of the chart (none for a patient
        // that no source knows).
        if (!p->Chart.isEmpty()) {
            // Runs after the entity's hospital was set, so the hospital of an earlier sample
            // overrides it.
            const QString h = HospitalOfChart(p->Chart);
            if (!h.isEmpty())
                setComboText(c.cmbHospital, h);
        }
        setText(c.taddress[0], ProperCase(p->Addr0));
        setText(c.taddress[1], ProperCase(p->Addr1));
    });
}

void LoadPatientFromAandE(PatientLookupScreen& frm, bool flag)
{
    trap(kModule, QStringLiteral("LoadPatientFromAandE"), [&] {
        const PatientControls c = frm.patientControls();
        // With a blank number nothing on the screen changes, not even the button below.
        if (!c.txtAandE || c.txtAandE->text().trimmed().isEmpty())
            return;
        if (c.bViewBB)
            c.bViewBB->setEnabled(false);
        const FoundPatient p = FindPatientByAandE(c.txtAandE->text());
        const bool demoShow = DEMOSHOW();
        switch (p.source) {
        case FoundPatient::Source::None:
            // An unknown number empties the patient's boxes but leaves the chart and the typed
            // number alone.
            setText(c.txtName, QString());
            setText(c.taddress[0], QString());
            setText(c.taddress[1], QString());
            setText(c.txtSex, QString());
            setText(c.txtDoB, QString());
            setText(c.txtAge, QString());
            if (demoShow) {
                setComboText(c.cmbWard, QStringLiteral("GP"));
                setComboText(c.cmbClinician, QString());
                setComboText(c.cmbGP, QString());
            }
            if (c.txtDemographicComment)
                c.txtDemographicComment->clear();
            emptySampleTime(c.tSampleTime);
            break;
        case FoundPatient::Source::Feed: {
            setText(c.txtChart, p.Chart);
            setText(c.txtAandE, p.AandE);
            setText(c.txtName, initial2upper(p.PatName));
            setText(c.txtSex, p.Sex);
            setText(c.txtDoB, p.DoB);
            setText(c.txtAge, CalcAge(p.DoB, runDateText(c)));
            if (demoShow) {
                setComboText(c.cmbWard, p.Ward.isEmpty() ? QStringLiteral("Accident & Emergency") : p.Ward);
                // A "?" from ClinName means that it has no name to offer, and the feed's own text
                // is shown instead.
                const QString clin = ClinName(p.Clinician);
                setComboText(c.cmbClinician, ProperCase(clin == QLatin1String("?") ? p.Clinician : clin));
            } else if (p.bothKnown) {
                // Chosen over an earlier sample, the feed's ward is taken as it stands.
                setComboText(c.cmbWard, p.Ward);
            }
            setText(c.taddress[0], ProperCase(p.Addr0));
            setText(c.taddress[1], ProperCase(p.Addr1));
            break;
        }
        case FoundPatient::Source::Sample: {
            // The current time decides between routine and out of hours, unless flag is false and
            // the screen shows the very sample that was found: then its stored mark, if there is
            // one, is kept.
            bool routine = IsRoutine(Clock::now());
            if (!flag && c.txtSampleID && p.RooH && c.txtSampleID->text().trimmed().toLongLong() == p.SampleID)
                routine = *p.RooH;
            if (c.cRooH[0] && c.cRooH[1])
                (routine ? c.cRooH[0] : c.cRooH[1])->setChecked(true);
            setText(c.txtName, initial2upper(p.PatName));
            setText(c.taddress[0], ProperCase(p.Addr0));
            setText(c.taddress[1], ProperCase(p.Addr1));
            if (c.txtSex)
                c.txtSex->setText(sexWord(p.Sex, c.txtSex->text()));
            setText(c.txtChart, p.Chart);
            setText(c.txtAandE, p.AandE);
            // The stored age stands when the date of birth is no date; otherwise it is replaced
            // below by one reckoned to the run date.
            setText(c.txtAge, p.Age);
            setText(c.txtDoB, p.DoB);
            if (IsDate(p.DoB))
                setText(c.txtAge, CalcAge(p.DoB, runDateText(c)));
            if (demoShow) {
                setComboText(c.cmbWard, p.Ward.isEmpty() ? QStringLiteral("Accident & Emergency") : ProperCase(p.Ward));
                setComboText(c.cmbClinician, ProperCase(p.Clinician));
                setComboText(c.cmbGP, ProperCase(p.GP));
            }
            break;
        }
        }
    });
}

} // namespace qv
