/*
 * Moves a sample's demographics between the Demographics table and the screen's boxes. A load
 * keeps the raw row beside the shown values, and storedColumns turns shown values back into column
 * values. A save runs that mapping on the boxes as loaded and as they are now, and writes only the
 * columns where the two differ, guarded by the row read and its Valid mark. The combined saves
 * wrap site details, comments and results in an outer transaction, with the refusal checks ahead
 * of the writes they protect. Validation, the pick lists and the patient feed lookup work beside
 * this.
 */
#include "micro/MicroDemographics.h"
#include "db/Soundex.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include <algorithm>
#include "frame/core/basText.h"
#include "micro/MicroRequests.h"
#include "micro/MicroSite.h"

namespace qv::micro {

namespace MicroDemographicsFile {

// Only the first letter after trimming counts, in either case: "f" and "Female" both give
// "Female". Anything else, blank included, gives an empty text.
QString sexWord(const QString& stored)
{
    const QString s = stored.trimmed().toUpper().left(1);
    if (s == QLatin1String("M"))
        return QStringLiteral("Male");
    if (s == QLatin1String("F"))
        return QStringLiteral("Female");
    return {};
}

QString dmy(const QDate& d)
{
    return d.isValid() ? Format(d, QStringLiteral("dd/mm/yyyy")) : QString();
}

// Midnight stands for "no time recorded", because storedColumns stores a sample date without a
// time as 00:00. Other times lose their seconds: 14:37:25 is shown as 14:37.
QTime shownTime(const QDateTime& dt)
{
    if (!dt.isValid() || dt.time() == QTime(0, 0))
        return {};
    return QTime(dt.time().hour(), dt.time().minute());
}

// Outer blanks are ignored but case counts, so "Smith" against "SMITH" is a difference here and
// none in differsIgnoringCase.
bool textDiffers(const QString& a, const QString& b)
{
    return a.trimmed() != b.trimmed();
}

bool differsIgnoringCase(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) != 0;
}

// Undoes the doubling of single quotes that the feed leaves in a name.
QString singleQuotes(const QString& text)
{
    QString t = text;
    const int at = t.indexOf(QStringLiteral("''"));
    if (at >= 0)
        t.remove(at, 1);
    return t;
}

} // namespace MicroDemographicsFile

// Answers nullopt when the sample has no row. Otherwise the result holds the raw row, the full
// date-times and the values as shown.
std::optional<StoredMicroDemographics> LoadMicroDemographics(qint64 storedId)
{
    const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {storedId});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    StoredMicroDemographics s;
    // The whole row is kept because the shown values lose detail, such as seconds, nulls and the
    // stored form of the sex; a guarded save needs the values exactly as read.
    s.row = r;
    MicroDemographics& d = s.shown;
    d.Chart = r["Chart"].toString();
    // Shown as stored: a save writes only what the user changed.
    d.AandE = r["AandE"].toString();
    d.PatName = r["PatName"].toString();
    s.DoBDateTime = r["DoB"].toDateTime();
    d.DoB = s.DoBDateTime.date();
    d.Age = r["Age"].toString();
    s.Sex = r["Sex"].toString();
    d.Sex = MicroDemographicsFile::sexWord(s.Sex);
    d.Addr0 = r["Addr0"].toString();
    d.Addr1 = r["Addr1"].toString();
    d.Ward = r["Ward"].toString();
    d.Clinician = r["Clinician"].toString();
    d.GP = r["GP"].toString();
    d.ClDetails = r["ClDetails"].toString();
    d.Hospital = r["Hospital"].toString();
    s.SampleDateTime = r["SampleDate"].toDateTime();
    s.RecDateTime = r["RecDate"].toDateTime();
    s.RunDateTime = r["RunDate"].toDateTime();
    d.SampleDate = s.SampleDateTime.date();
    d.SampleTime = MicroDemographicsFile::shownTime(s.SampleDateTime);
    // With no received date stored the box shows the sample date, while RecDateTime stays invalid
    // and so still tells that none was stored.
    d.RecDate = s.RecDateTime.isValid() ? s.RecDateTime.date() : d.SampleDate;
    d.RecTime = MicroDemographicsFile::shownTime(s.RecDateTime);
    d.RunDate = s.RunDateTime.date();
    // A null RooH leaves s.RooH empty and d.Routine at its default, so "not recorded" stays
    // distinct from a stored false.
    if (!r["RooH"].isNull()) {
        s.RooH = r["RooH"].toBool();
        d.Routine = *s.RooH;
    }
    d.Pregnant = r["Pregnant"].toBool();
    d.PenicillinAllergy = r["PenicillinAllergy"].toBool();
    s.Valid = r["Valid"].toBool();
    s.UserName = r["UserName"].toString();
    s.DateTimeDemographics = r["DateTimeDemographics"].toDateTime();
    s.releasedToResultsService = ReleasedToResultsServiceMark(r["ForMicro"].toString());
    return s;
}

// Compares the boxes with the stored values, stopping at the first difference; a sample without a
// stored row counts as changed whatever the boxes hold.
bool MicroDemographicsChanged(const MicroDemographics& d, const std::optional<StoredMicroDemographics>& stored)
{
    if (!stored)
        return true;
    const StoredMicroDemographics& s = *stored;
    const MicroDemographics& o = s.shown;
    // An empty time box is no change, and times are compared to the minute: 14:37 shown against
    // 14:37:25 stored is equal. A time shown where no date-time is stored is a change.
    auto timeDiffers = [](const QTime& shown, const QDateTime& st) {
        return shown.isValid() && (!st.isValid() || Format(shown, QStringLiteral("HH:nn")) !=
                                                        Format(st.time(), QStringLiteral("HH:nn")));
    };
    // A null RooH is compared as false, so an unticked Routine over it is no change.
    if (d.Routine != s.RooH.value_or(false))
        return true;
    if (timeDiffers(d.RecTime, s.RecDateTime) || d.RecDate != s.RecDateTime.date())
        return true;
    if (d.RunDate != s.RunDateTime.date())
        return true;
    if (timeDiffers(d.SampleTime, s.SampleDateTime) || d.SampleDate != s.SampleDateTime.date())
        return true;
    const std::pair<QString, QString> texts[] = {
        {d.Chart, o.Chart},   {d.PatName, o.PatName}, {d.AandE, o.AandE}, {d.Age, o.Age},
        {d.Addr0, o.Addr0},   {d.Addr1, o.Addr1},     {d.Ward, o.Ward},   {d.Clinician, o.Clinician},
        {d.GP, o.GP},         {d.ClDetails, o.ClDetails}, {d.Hospital, o.Hospital}};
    for (const auto& [shown, st] : texts)
        if (MicroDemographicsFile::textDiffers(shown, st))
            return true;
    // With a birth date stored, both another date and an emptied box count as a change; with none
    // stored, only a valid date does.
    if (s.DoBDateTime.isValid() ? d.DoB != s.DoBDateTime.date() : d.DoB.isValid())
        return true;
    // The box holds a word and the column may hold a letter, so only the first letters are
    // compared: "Male" over "M" is equal.
    if (d.Sex.trimmed().left(1).toUpper() != s.Sex.trimmed().left(1).toUpper())
        return true;
    return d.Pregnant != o.Pregnant || d.PenicillinAllergy != o.PenicillinAllergy;
}

// Lists the identifying details that would be overwritten, each with its old and new text; an
// empty list means there is nothing to ask about.
QList<ConfirmChange> ChangesToConfirm(const MicroDemographics& d, const StoredMicroDemographics& s)
{
    QList<ConfirmChange> out;
    // Each field has its own option, which counts as on when it is not set; a setting other than
    // exactly "True" turns the question off.
    auto asks = [](const char* key) {
        return GetOptionSetting(QLatin1String(key), QStringLiteral("True")) == QLatin1String("True");
    };
    auto check = [&](const char* key, const QString& field, const QString& stored, const QString& shown) {
        // Filling in a blank detail or changing only its case needs no question. Emptying a stored
        // one does: stored "Smith" with an empty box is listed.
        if (asks(key) && !stored.trimmed().isEmpty() && MicroDemographicsFile::differsIgnoringCase(stored, shown))
            out.append({field, stored, shown});
    };
    check("MicroConfirmChangeName", QStringLiteral("Name"), s.shown.PatName.trimmed(), d.PatName);
    // Both dates are compared as dd/mm/yyyy text. A birth date not stored becomes an empty text
    // and so is never asked about.
    check("MicroConfirmChangeDoB", QStringLiteral("DoB"), MicroDemographicsFile::dmy(s.DoBDateTime.date()),
          MicroDemographicsFile::dmy(d.DoB));
    check("MicroConfirmChangeChart", QStringLiteral("Chart"), s.shown.Chart, d.Chart);
    check("MicroConfirmChangeWard", QStringLiteral("Ward"), s.shown.Ward, d.Ward);
    check("MicroConfirmChangeClinician", QStringLiteral("Clinician"), s.shown.Clinician, d.Clinician);
    return out;
}

namespace MicroDemographicsFile {

// The screen's columns as a save stores what the boxes show.
db::Values storedColumns(const MicroDemographics& d, const QDateTime& now)
{
    const QString sex = d.Sex.trimmed().left(1).toUpper();
    // A sample date without a time is stored at midnight, which shownTime turns back into an empty
    // time box.
    const QDateTime sampleDate(d.SampleDate, d.SampleTime.isValid() ? d.SampleTime : QTime(0, 0));
    // A missing received time is filled from `now`, so two results can be compared only when both
    // were made with the same `now`; otherwise RecDate could differ with nothing typed.
    const QTime recTime = d.RecTime.isValid() ? d.RecTime : QTime(now.time().hour(), now.time().minute());
    // The order and number of the columns are the same on every call, and the callers pair two
    // results by index, so no column may be added conditionally. Values are cut here before they
    // are compared: two wards that differ only after the 50th character count as equal.
    return {{QStringLiteral("Chart"), d.Chart},
            {QStringLiteral("AandE"), d.AandE},
            {QStringLiteral("PatName"), d.PatName.trimmed()},
            {QStringLiteral("PatSound"), db::nameSound(d.PatName.trimmed())},
            {QStringLiteral("DoB"), d.DoB.isValid() ? QVariant(d.DoB) : db::nullDateTime()},
            {QStringLiteral("Age"), d.Age},
            {QStringLiteral("Sex"), sex},
            {QStringLiteral("Addr0"), d.Addr0},
            {QStringLiteral("Addr1"), d.Addr1},
            {QStringLiteral("Ward"), d.Ward.left(50)},
            {QStringLiteral("Clinician"), d.Clinician.left(50)},
            {QStringLiteral("GP"), d.GP.left(50)},
            {QStringLiteral("ClDetails"), d.ClDetails.left(MicroClDetailsWidth)},
            {QStringLiteral("Hospital"), d.Hospital},
            {QStringLiteral("SampleDate"), d.SampleDate.isValid() ? QVariant(sampleDate) : db::nullDateTime()},
            {QStringLiteral("RecDate"), d.RecDate.isValid() ? QVariant(QDateTime(d.RecDate, recTime)) : db::nullDateTime()},
            {QStringLiteral("RunDate"), d.RunDate.isValid() ? QVariant(d.RunDate) : db::nullDateTime()},
            {QStringLiteral("RooH"), d.Routine},
            {QStringLiteral("Pregnant"), d.Pregnant},
            {QStringLiteral("PenicillinAllergy"), d.PenicillinAllergy}};
}

} // namespace MicroDemographicsFile

// Compares what a save would store rather than the raw boxes, so "Male" and "M" are the same sex
// and outer blanks in the name do not count.
bool SameMicroDemographics(const MicroDemographics& a, const MicroDemographics& b)
{
    // One clock reading serves both sides, so two empty received times get the same filled-in
    // value.
    const QDateTime now = QDateTime::currentDateTime();
    return MicroDemographicsFile::storedColumns(a, now) == MicroDemographicsFile::storedColumns(b, now);
}

namespace MicroDemographicsFile {

// The row as loaded with the written columns replaced by their values as
// stored now (read in the save's own transaction); a row loaded absent is
// the row the save inserted.
std::optional<db::Row> rowAsWritten(db::Connection& c, qint64 storedId, const std::optional<db::Row>& loaded,
                                    const QStringList& written)
{
    // Reading back inside the transaction gives the values in the form the database holds them,
    // which is what a later save has to compare with.
    const QList<db::Row> now =
        db::rows(c, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {storedId});
    if (now.isEmpty())
        return loaded;
    if (!loaded)
        return now.first();
    QStringList names;
    QList<QVariant> values = loaded->values();
    // Columns not written keep the value first loaded, even if the table now holds another, so a
    // change made elsewhere is not silently taken as seen by this screen.
    for (int i = 0; i < loaded->count(); ++i) {
        names << loaded->name(i);
        if (written.contains(names.last(), Qt::CaseInsensitive))
            values[i] = now.first()[names.last()];
    }
    return db::Row(names, values);
}

} // namespace MicroDemographicsFile

// Builds the row to use as loaded when typed changes are carried over to a freshly read row. Say
// Ward was read as A, typed as B and is now stored as C: the result holds A, so a later save still
// expects A and the clash with C can show. Columns the user left alone take the fresh value.
db::Row MicroDemographicsTypedOver(const MicroDemographicsEdit& typed, const db::Row& stored,
                                   const MicroDemographics& atLoadNow)
{
    // Without a row at load there are no earlier values to put back, so the fresh row stands as it
    // is.
    if (!typed.loaded)
        return stored;
    const QDateTime now = QDateTime::currentDateTime();
    const db::Values first = MicroDemographicsFile::storedColumns(typed.atLoad, now);
    const db::Values shown = MicroDemographicsFile::storedColumns(typed.now, now);
    const db::Values again = MicroDemographicsFile::storedColumns(atLoadNow, now);
    QStringList names;
    for (int i = 0; i < stored.count(); ++i)
        names << stored.name(i);
    QList<QVariant> values = stored.values();
    for (qsizetype i = 0; i < first.size(); ++i) {
        const QString& column = first[i].first;
        // Skipped are boxes not changed since load and boxes whose typed value is already what the
        // fresh row shows: typing B where B is now stored is no clash.
        if (shown[i].second == first[i].second || shown[i].second == again[i].second || !typed.loaded->has(column))
            continue;
        // Column names are matched without regard to case, since the row's names come from the
        // query and those in storedColumns are written in code.
        for (qsizetype at = 0; at < names.size(); ++at)
            if (names[at].compare(column, Qt::CaseInsensitive) == 0)
                values[at] = (*typed.loaded)[column].value();
    }
    return db::Row(names, values);
}

// Answers whether anything was written. Each changed column goes into the edit with the value read
// and the value to store, so the write can be checked against what the user saw.
bool SaveMicroDemographicsEdit(qint64 storedId, const MicroDemographicsEdit& e, const QString& user,
                               const QDateTime& now, std::optional<db::Row>* asLoaded)
{
    const db::Values before = MicroDemographicsFile::storedColumns(e.atLoad, now);
    const db::Values after = MicroDemographicsFile::storedColumns(e.now, now);
    db::RowEdit edit;
    edit.table = QStringLiteral("Demographics");
    edit.key = {{QStringLiteral("SampleID"), storedId}};
    // Without a loaded row the edit is for a new one, and the loop below then leaves no column
    // out.
    edit.existed = e.loaded.has_value();
    // Demographics validated since they were read are never written over, not
    // even by a second save; the validation road lifts it (and takes its own
    // write as loaded, SetMicroDemographicsValid).
    if (e.loaded && e.loaded->has(QStringLiteral("Valid")))
        edit.lock = {{QStringLiteral("Valid"), (*e.loaded)[QStringLiteral("Valid")].value()}};
    for (qsizetype i = 0; i < after.size(); ++i) {
        const auto& [column, value] = after[i];
        // A box as it was at load is not written: the value stored stays,
        // whatever the box shows of it (a longer text, another case).
        if (edit.existed && before[i].second == value)
            continue;
        // The value read comes from the raw row, not from the mapped boxes, because the mapping
        // trims, cuts and reformats. It is null when there is no row or the row lacks the column.
        const QVariant loaded = e.loaded && e.loaded->has(column) ? (*e.loaded)[column].value() : QVariant();
        edit.set(column, loaded, value);
    }
    // Validated details take no save but the un-validation's, also when
    // another workstation validated them after they were read.
    if (e.loaded && e.loaded->has(QStringLiteral("Valid")))
        edit.lock = {{QStringLiteral("Valid"), (*e.loaded)[QStringLiteral("Valid")].value()}};
    db::Transaction t;
    const bool written = db::writeEdit(t.connection(), edit, {{QStringLiteral("Operator"), user.left(20)}});
    // The caller's copy is refreshed before the commit, so a second save compares with this save's
    // values. When nothing was written it gets back the row as loaded.
    if (asLoaded) {
        QStringList columns = edit.columns();
        if (written)
            columns << QStringLiteral("Operator");
        *asLoaded = written ? MicroDemographicsFile::rowAsWritten(t.connection(), storedId, e.loaded, columns) : e.loaded;
    }
    t.commit();
    // The entry is made only when something was written, so a save without changes leaves no
    // trace.
    if (written)
        LogTimeOfPrinting(QString::number(storedId), QStringLiteral("D"));
    return written;
}

// Stores every column as shown, adding or updating the row by SampleID. It takes no loaded row and
// so compares with none; SaveMicroDemographicsEdit is the one that does.
void SaveMicroDemographics(qint64 storedId, const MicroDemographics& d, const QString& user, const QDateTime& now)
{
    db::Values values{{QStringLiteral("SampleID"), storedId}};
    values.append(MicroDemographicsFile::storedColumns(d, now));
    values.append({QStringLiteral("Operator"), user.left(20)});
    db::Transaction t;
    db::upsert(db::Cnxn(0), QStringLiteral("Demographics"), {QStringLiteral("SampleID")}, values);
    t.commit();
    LogTimeOfPrinting(QString::number(storedId), QStringLiteral("D"));
}

// Stores the site details first and then the demographics, inside one outer transaction. Without
// `demographics` only the site part is saved and `asLoaded` is left untouched.
void SaveMicroSampleDetails(qint64 storedId, const std::optional<MicroSiteRecord>& siteLoaded, const QString& site,
                            const QString& siteDetails,
                            const QStringList& antibiotics, const std::optional<MicroDemographicsEdit>& demographics,
                            const QString& user, const QDateTime& now, std::optional<db::Row>* asLoaded)
{
    db::Transaction t;
    // The site boxes close with the demographics they stand among: nothing
    // of them is written over demographics validated since they were read.
    if (demographics && demographics->loaded && demographics->loaded->has(QStringLiteral("Valid")) &&
        MicroSiteDiffers(siteLoaded, site, siteDetails, antibiotics)) {
        // This edit names no column to change, only the key and the Valid value read, so it serves
        // purely as a check. It is needed because the site boxes may have changed while no
        // demographic box did.
        db::RowEdit held{QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), storedId}}};
        held.lock = {{QStringLiteral("Valid"), (*demographics->loaded)[QStringLiteral("Valid")].value()}};
        db::checkAsLoaded(t.connection(), held);
    }
    SaveMicroSiteDetails(storedId, siteLoaded, site, siteDetails, antibiotics, user);
    if (demographics)
        SaveMicroDemographicsEdit(storedId, *demographics, user, now, asLoaded);
    t.commit();
}

// Does all the work of one button press in a fixed order: section checks, the demographic comment
// check, comments, details, then results. An exception from any step leaves before the outer
// commit.
void SaveMicroSample(const MicroSampleWrites& w, const std::function<void()>& results,
                     std::optional<db::Row>* demographicsAsLoaded)
{
    db::Transaction t;
    if (w.section)
        CheckSectionAsRead(*w.section, w.sectionWrite);
    // The section the button itself validates or withdraws takes its
    // comment with it, checked above.
    for (const SectionAsRead& s : w.commentSections)
        if (!w.section || w.section->tab != s.tab)
            CheckSectionAsRead(s, SectionWrite::Results);
    // The demographic comment is closed with the validated details it
    // stands among: refused as validated, and nothing of the button's work kept.
    const bool demographicComment = std::any_of(w.comments.cbegin(), w.comments.cend(), [](const CommentEdit& e) {
        return e.discipline.compare(QLatin1String("Demographic"), Qt::CaseInsensitive) == 0;
    });
    // Valid is read afresh within the transaction, not taken from the loaded row, so a validation
    // made at another workstation in the meantime is seen too.
    if (demographicComment
        && db::lockValueSet(db::scalar(t.connection(), QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = ?"),
                                       {w.stored})
                                .value()))
        throw db::ChangedElsewhere(QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), w.stored}},
                                   {QStringLiteral("Valid")}, QString(), __LINE__, {QStringLiteral("Valid")});
    for (const CommentEdit& e : w.comments)
        WriteComment(t.connection(), w.stored, e, w.user);
    if (w.details)
        SaveMicroSampleDetails(w.stored, w.siteLoaded, w.site, w.siteDetails, w.antibiotics, w.demographics, w.user, w.now,
                               demographicsAsLoaded);
    // The caller's result writes run as the last step before the commit, so an exception they
    // throw also keeps the comments and details from being committed. An empty function is
    // skipped.
    if (results)
        results();
    t.commit();
}

QStringList DemographicCommentTexts()
{
    QStringList out;
    // Entries without a ListOrder sort as 0, and equal positions are ordered by Code, which keeps
    // the list's order stable.
    for (const db::Row& r : db::rows(
             0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'DE' ORDER BY COALESCE(ListOrder, 0), Code")))
        out << r[0].toString();
    return out;
}

// Accepts either the ward's name or its code and answers the name, trimmed, for wards in use at
// that hospital; the text is empty when none matches.
QString WardInUse(const QString& hospitalCode, const QString& typed)
{
    // A text that does not fit the width is answered as no match, without a query.
    if (!FitsWidth(typed, SourceWidth))
        return {};
    return db::scalar(
               0,
               QStringLiteral("SELECT Text FROM Wards WHERE InUse = 1 AND HospitalCode = ? AND (Text = ? OR Code = ?)"),
               {hospitalCode, typed, typed})
        .trimmed();
}

// Marks the row validated only while the details the user is looking at are still the stored ones.
// False means that the sample has no row, and nothing is written then.
bool ValidateMicroDemographicsAsShown(qint64 storedId, const MicroDemographicsEdit& e, const QString& user,
                                      const QDateTime& now)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    // Valid is read here and given to the edit as its old value, so the check on that column
    // compares with the current state and not with the one at load.
    const QList<db::Row> rs =
        db::rows(c, QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = ?"), {storedId});
    if (rs.isEmpty())
        return false;
    db::RowEdit edit;
    edit.table = QStringLiteral("Demographics");
    edit.key = {{QStringLiteral("SampleID"), storedId}};
    // Validated meanwhile elsewhere is no reason to refuse: the row ends validated either way.
    edit.set(QStringLiteral("Valid"), rs.first()[QStringLiteral("Valid")].value(), 1);
    const db::Values before = MicroDemographicsFile::storedColumns(e.atLoad, now);
    const db::Values after = MicroDemographicsFile::storedColumns(e.now, now);
    // Boxes that still show what was read are listed with the raw value read, as columns that must
    // not have moved. A box changed since load is left out, and without a loaded row nothing is
    // listed.
    for (qsizetype i = 0; e.loaded && i < after.size(); ++i) {
        const QString& column = after[i].first;
        // The received time a box without one would store is the time now, not a detail shown.
        if (before[i].second == after[i].second && e.loaded->has(column)
            && column.compare(QLatin1String("RecDate"), Qt::CaseInsensitive) != 0)
            edit.unchanged.append({column, (*e.loaded)[column].value()});
    }
    db::writeEdit(c, edit, {{QStringLiteral("UserName"), user}});
    t.commit();
    return true;
}

// Sets or lifts the mark by SampleID alone, whatever the row holds, and answers false when there
// is no such row.
bool SetMicroDemographicsValid(qint64 storedId, bool valid, const QString& user, std::optional<db::Row>* asLoaded)
{
    db::Transaction t;
    const bool set = db::exec(t.connection(), QStringLiteral("UPDATE Demographics SET Valid = ?, UserName = ? WHERE SampleID = ?"),
                              {valid ? 1 : 0, user, storedId}) > 0;
    // `asLoaded` is both read and replaced: only Valid and UserName take their new values. Without
    // this the next save would lock on the old Valid value and clash with the screen's own
    // validation.
    if (set && asLoaded)
        *asLoaded = MicroDemographicsFile::rowAsWritten(t.connection(), storedId, *asLoaded,
                                                        {QStringLiteral("Valid"), QStringLiteral("UserName")});
    t.commit();
    return set;
}

std::optional<FeedPatient> FindFeedPatient(const QString& kind, const QString& number)
{
    // A column name cannot be bound as a parameter, so it is picked from two fixed names and only
    // the number is bound. Any kind other than "AandE" searches by chart.
    const QString column = kind.compare(QLatin1String("AandE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("AandE")
                                                                                          : QStringLiteral("Chart");
    if (!FitsWidth(number, column == QLatin1String("AandE") ? AandEWidth : ChartWidth))
        return std::nullopt;
    // Several feed rows can carry the same number; the one amended last is taken, and rows without
    // an amendment time come after all dated ones.
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT Chart, Mrn, PatName, Dob, Sex, Address0, Address1, Ward, Clinician FROM PatientIFs "
                       "WHERE %1 = ? ORDER BY DateTimeAmended DESC NULLS LAST LIMIT 1")
            .arg(column),
        {number});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    FeedPatient p;
    // A patient whose chart number is blank is given the Mrn in its place.
    p.Chart = r["Chart"].trimmed().isEmpty() ? r["Mrn"].toString() : r["Chart"].toString();
    p.PatName = initial2upper(MicroDemographicsFile::singleQuotes(r["PatName"].toString()));
    // The birth date is handed over as dd/mm/yyyy text, empty when the feed has none.
    p.DoB = r["Dob"].isNull() ? QString() : MicroDemographicsFile::dmy(r["Dob"].toDateTime().date());
    p.Sex = MicroDemographicsFile::sexWord(r["Sex"].toString());
    p.Addr0 = initial2upper(MicroDemographicsFile::singleQuotes(r["Address0"].toString()).trimmed());
    p.Addr1 = initial2upper(r["Address1"].trimmed());
    p.Ward = initial2upper(r["Ward"].toString());
    p.Clinician = initial2upper(r["Clinician"].toString());
    return p;
}

} // namespace qv::micro
