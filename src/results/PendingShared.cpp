/*
 * Looks up list codes and names, fills combo boxes, checks entries and stores small per-sample
 * records, with the queries run on site 0. Hospital names are turned into codes through
 * ListCodeFor before GPs, clinicians or wards are searched. The recent-sample list and the
 * observation stores are keyed by user or sample and are read back with their own loaders.
 * NameLostFocus and SexLostFocus share the SexNames table: the first reads it and adds unknown
 * names, the second corrects it.
 */
#include "results/PendingShared.h"
#include "db/Sql.h"
#include "frame/Clock.h"
#include "frame/Globals.h"
#include "frame/basBoxes.h"
#include "frame/basOptions.h"
#include "frame/basText.h"
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace qv {

QString ListCodeFor(const QString& listType, const QString& text)
{
    return db::scalar(0, QStringLiteral("SELECT Code FROM Lists WHERE ListType = ? AND Text = ? LIMIT 1"),
                      {listType, text})
        .trimmed();
}

QString ListText(const QString& listType, const QString& code)
{
    return db::scalar(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? AND Code = ? LIMIT 1"),
                      {listType, code.trimmed()})
        .trimmed();
}

// Accepts either a code or a full name, ignoring case and outer spaces, and returns the stored
// Text. An empty result means blank input, an unsupported kind or no match among the hospital's
// entries in use.
QString QueryKnown(const QString& kind, const QString& typed, const QString& hospital)
{
    const QString t = typed.trimmed().toUpper();
    if (t.isEmpty())
        return {};
    // The table name is joined into the SQL, so it is chosen from two fixed names and never taken
    // from kind itself.
    QString table;
    if (kind == QLatin1String("GP"))
        table = QStringLiteral("GPs");
    else if (kind == QLatin1String("Clin"))
        table = QStringLiteral("Clinicians");
    else
        return {};
    const QString code = ListCodeFor(QStringLiteral("HO"), hospital);
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT Code, Text FROM ") + table
                                              + QStringLiteral(" WHERE HospitalCode = ? AND InUse = 1 ORDER BY ListOrder, Text"),
                                       {code});
    // Rows arrive in list order, so the earliest match wins when two entries share a code or text.
    for (const db::Row& r : rs)
        if (r["Code"].trimmed().toUpper() == t || r["Text"].trimmed().toUpper() == t)
            return r["Text"].toString();
    return {};
}

QString AddressOfGP(const QString& gp)
{
    // The bare word "GP" is treated as no GP chosen, so it is not looked up.
    if (gp.trimmed().isEmpty() || gp.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0)
        return {};
    return db::scalar(0, QStringLiteral("SELECT Addr0 FROM GPs WHERE Text = ? AND InUse = 1 LIMIT 1"), {gp})
        .toString();
}

QString ClinName(const QString& code)
{
    // The code is upper-cased before the query, so "ab1" is searched as "AB1".
    const db::Field f = db::scalar(0, QStringLiteral("SELECT Text FROM Clinicians WHERE Code = ? LIMIT 1"),
                                   {code.trimmed().toUpper()});
    return f.isNull() ? QStringLiteral("?") : f.trimmed();
}

void FillGPsClinWard(QWidget* screen, const QString& hospital)
{
    const QString code = ListCodeFor(QStringLiteral("HO"), hospital);
    const char* names[3] = {"cmbGP", "cmbClinician", "cmbWard"};
    const char* tables[3] = {"GPs", "Clinicians", "Wards"};
    for (int i = 0; i < 3; ++i) {
        // A screen need not have all three boxes; a missing one is skipped and the others are
        // still filled.
        auto* box = screen->findChild<QComboBox*>(QLatin1String(names[i]));
        if (!box)
            continue;
        box->clear();
        // Grouping shows a repeated text once, at its lowest position: the same name with
        // ListOrder 4 and 9 appears once, sorted at 4. ORDER BY 2 refers to that minimum.
        const QList<db::Row> rs = db::rows(
            0, QStringLiteral("SELECT Text, MIN(ListOrder) AS ListOrder FROM ") + QLatin1String(tables[i])
                   + QStringLiteral(" WHERE HospitalCode = ? AND InUse = 1 GROUP BY Text ORDER BY 2, Text"),
            {code});
        for (const db::Row& r : rs)
            box->addItem(i == 2 ? r["Text"].trimmed() : r["Text"].toString());
    }
}

void FillMRU(QComboBox* cMRU)
{
    const QList<db::Row> rs = db::rows(
        0, QStringLiteral("SELECT SampleID FROM MRU WHERE UserCode = ? ORDER BY DateTime DESC LIMIT 10"), {UserCode});
    cMRU->clear();
    for (const db::Row& r : rs)
        cMRU->addItem(r["SampleID"].trimmed());
    // Qt selects the first item added to an empty combo box, so the selection is cleared to avoid
    // showing a sample nobody picked.
    if (cMRU->count() > 0)
        cMRU->setCurrentIndex(-1);
}

void UPDATEMRU(const QString& sampleId, QComboBox* cMRU)
{
    const QString s = sampleId.trimmed();
    // An existing row is only re-dated; the insert runs when the update touched no row, which
    // keeps a reopened sample from being listed twice for the user.
    if (db::exec(0, QStringLiteral("UPDATE MRU SET DateTime = ? WHERE SampleID = ? AND UserCode = ?"),
                 {Clock::now(), s, UserCode})
        == 0) {
        db::exec(0, QStringLiteral("INSERT INTO MRU (SampleID, DateTime, UserCode) VALUES (?, ?, ?)"),
                 {s, Clock::now(), UserCode});
    }
    FillMRU(cMRU);
}

void LogTimeOfPrinting(qint64 sampleId, const QString& letter)
{
    // Only the first letter counts, in either case. A letter other than H, B, C or D returns
    // without writing, so the column name is one of four fixed ones.
    const QString l = letter.left(1).toUpper();
    QString column;
    if (l == QLatin1String("H"))
        column = QStringLiteral("DateTimeHaemPrinted");
    else if (l == QLatin1String("B"))
        column = QStringLiteral("DateTimeBioPrinted");
    else if (l == QLatin1String("C"))
        column = QStringLiteral("DateTimeCoagPrinted");
    else if (l == QLatin1String("D"))
        column = QStringLiteral("DateTimeDemographics");
    else
        return;
    // The IS NULL condition keeps the first time: a second print of the same department changes
    // nothing.
    db::exec(0, QStringLiteral("UPDATE Demographics SET ") + column + QStringLiteral(" = ? WHERE SampleID = ? AND ")
                    + column + QStringLiteral(" IS NULL"),
             {Clock::now(), sampleId});
}

bool CheckPhoneLog(const QString& sampleId)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM PhoneLog WHERE SampleID = ?"),
                      {sampleId.trimmed().toLongLong()});
}

// Checks run in a fixed order and stop at the first failure, so the user sees one refusal at a
// time. A blank sex is the exception: it is a question, and answering no lets the remaining checks
// go on.
bool EntriesOK(const QString& sampleId, const QString& name, const QString& sex, const QString& ward,
               const QString& gp)
{
    if (sampleId.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Must have Lab Number."), vbCritical);
        return false;
    }
    if (sex.trimmed().isEmpty()
        && iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) == vbYes)
        return false;
    if (name.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Name not entered."), vbCritical);
        return false;
    }
    if (ward.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Must have Ward entry."), vbCritical);
        return false;
    }
    if (ward.trimmed() == QLatin1String("GP") && gp.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Must have Ward or GP entry."), vbCritical);
        return false;
    }
    return true;
}

// Both arguments are read and rewritten: name is tidied, and sex may be cleared, filled in or left
// as it was.
void NameLostFocus(QString& name, QString& sex)
{
    name = initial2upper(QString(name).remove(QLatin1Char(',')));
    const QString f = ParseForeName(name);
    // Without a forename there is nothing to look up, and the sex is cleared even when the lookup
    // option is off.
    if (f.isEmpty()) {
        sex.clear();
        return;
    }
    if (GetOptionSetting(QStringLiteral("EnableSexNamesLookup"), QStringLiteral("0")).trimmed() == QLatin1String("0"))
        return;
    const db::Field s = db::scalar(0, QStringLiteral("SELECT Sex FROM SexNames WHERE Name = ?"), {f});
    // A stored M or F replaces whatever sex was entered; another stored value leaves it alone. For
    // an unknown forename the entered sex is learned instead, as its first letter, so "Female" is
    // stored as "F".
    if (!s.isNull()) {
        const QString u = s.trimmed().toUpper();
        if (u == QLatin1String("M"))
            sex = QStringLiteral("Male");
        else if (u == QLatin1String("F"))
            sex = QStringLiteral("Female");
    } else if (!sex.trimmed().isEmpty()) {
        db::exec(0, QStringLiteral("INSERT INTO SexNames (Name, Sex) VALUES (?, ?)"), {f, sex.left(1)});
    }
}

void SexLostFocus(QLineEdit* sexBox, QLineEdit* nameBox)
{
    const QString s = sexBox->text().trimmed().left(1).toUpper();
    // Only M and F are learned, so a sex such as "Unknown" never reaches SexNames from here.
    if (s.isEmpty()
        || GetOptionSetting(QStringLiteral("EnableSexNamesLookup"), QStringLiteral("0")).trimmed() == QLatin1String("0")
        || (s != QLatin1String("M") && s != QLatin1String("F")))
        return;
    const QString f = ParseForeName(nameBox->text());
    if (f.isEmpty())
        return;
    // The user typed the sex deliberately, so it replaces the stored one; the insert in
    // NameLostFocus covers only names not yet held.
    db::exec(0, QStringLiteral("INSERT INTO SexNames (Name, Sex) VALUES (?, ?) ON CONFLICT (Name) DO UPDATE SET Sex = excluded.Sex"),
             {f, s});
}

bool VerifyUserPassword(const QString& typed)
{
    return !UserName.isEmpty() && !typed.isEmpty() && typed.toUpper() == UserPassword;
}

QMap<QString, QString> LoadObservations(qint64 sampleId, const QStringList& disciplines)
{
    QMap<QString, QString> out;
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT Discipline, Comment FROM Observations WHERE SampleID = ?"), {sampleId});
    for (const db::Row& r : rs) {
        const QString d = r["Discipline"].trimmed();
        // The result is keyed by the caller's spelling, not the stored one, so a caller can look
        // up exactly what it asked for. Disciplines with a blank comment are left out of the map.
        for (const QString& want : disciplines)
            if (want.compare(d, Qt::CaseInsensitive) == 0 && !r["Comment"].trimmed().isEmpty())
                out.insert(want, r["Comment"].toString());
    }
    return out;
}

void SaveObservations(qint64 sampleId, bool overwrite, const QList<QPair<QString, QString>>& pairs)
{
    for (const auto& [discipline, comment] : pairs) {
        const QString t = comment.trimmed();
        // Emptiness is judged after trimming, so a comment of spaces alone also removes the row.
        if (t.isEmpty()) {
            db::exec(0, QStringLiteral("DELETE FROM Observations WHERE SampleID = ? AND Discipline = ?"),
                     {sampleId, discipline});
            continue;
        }
        if (overwrite) {
            db::exec(0, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment, UserName) VALUES (?, ?, ?, ?) "
                                       "ON CONFLICT (SampleID, Discipline) DO UPDATE SET Comment = excluded.Comment"),
                     {sampleId, discipline, t, UserName});
        }
    }
}

} // namespace qv
