/*
 * Tidies text and patient details typed on the entry screens, and keeps a store of forenames with
 * their sex that fills in the sex box. The name handler reads that store and adds only forenames
 * it lacks, while the sex handler overwrites what is stored, so a correction typed in the sex box
 * wins. Both depend on the same option, read afresh on each call. A separate lookup gathers the
 * feed's rows for a typed number and lets read errors reach its caller.
 */
#include "frame/core/basLibrary.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/core/modErrorHandler.h"

namespace qv {

// Only the space character is trimmed, by moving two indexes inward: " O'Neill " becomes
// "O''Neill". For a text of spaces alone the first loop runs to the end and the result is empty.
QString AddTicks(const QString& text) noexcept
{
    try {
        qsizetype b = 0, e = text.size();
        while (b < e && text[b] == QLatin1Char(' '))
            ++b;
        while (e > b && text[e - 1] == QLatin1Char(' '))
            --e;
        QString s = text.mid(b, e - b);
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return s;
    } catch (...) {
        LogError(QStringLiteral("basLibrary"), QStringLiteral("AddTicks"), 0, QStringLiteral("AddTicks failed"));
        return {};
    }
}

// ---------------------------------------------------------------- patient entry checks

namespace {

namespace baslibrary {
const QString Module = QStringLiteral("basLibrary");
} // namespace baslibrary

// Off when the option is missing, blank or cannot be read, since each of these gives the default
// "0".
bool sexNamesLookup()
{
    return Val(GetOptionSetting(QStringLiteral("EnableSexNamesLookup"), QStringLiteral("0"))) != 0;
}

} // namespace

void NameLostFocus(QString& Name, QString& Sex)
{
    trap(baslibrary::Module, QStringLiteral("NameLostFocus"), [&] {
        QString n = Name;
        n.remove(QLatin1Char(','));
        // Assigned before any database work, so a failed lookup still leaves the tidied name in
        // the box.
        Name = initial2upper(n);
        const QString f = ParseForeName(Name);
        if (f.isEmpty()) {
            Sex.clear();
            return;
        }
        if (!sexNamesLookup())
            return;
        const QList<db::Row> found = db::rows(0, QStringLiteral("SELECT Sex FROM SexNames WHERE Name = ?"), {f});
        // A stored row ends the work whatever it holds: a value other than M or F leaves the typed
        // sex alone and is not replaced here.
        if (!found.isEmpty()) {
            const QString s = found.first()[0].trimmed().toUpper();
            if (s == QLatin1String("M"))
                Sex = QStringLiteral("Male");
            else if (s == QLatin1String("F"))
                Sex = QStringLiteral("Female");
            return;
        }
        // Learn the forename's sex from what was typed (only a male or female sex).
        const QString first = Sex.trimmed().left(1).toUpper();
        // The conflict clause keeps a row that another station added since the read above.
        if (first == QLatin1String("M") || first == QLatin1String("F"))
            db::exec(0, QStringLiteral("INSERT INTO SexNames (Name, Sex) VALUES (?, ?) ON CONFLICT (Name) DO NOTHING"),
                     {f, first});
    });
}

void SexLostFocus(const QString& Sex, const QString& Name)
{
    trap(baslibrary::Module, QStringLiteral("SexLostFocus"), [&] {
        if (Sex.trimmed().isEmpty() || !sexNamesLookup())
            return;
        const QString first = Sex.trimmed().left(1).toUpper();
        if (first != QLatin1String("M") && first != QLatin1String("F"))
            return;
        const QString f = ParseForeName(Name);
        if (f.isEmpty())
            return;
        // The sex last typed with a forename is the one kept.
        db::upsert(db::Cnxn(0), QStringLiteral("SexNames"), {QStringLiteral("Name")},
                   {{QStringLiteral("Name"), f}, {QStringLiteral("Sex"), first}});
    });
}

DemogMatches FindDemographicMatches(const QString& id)
{
    DemogMatches m;
    if (id.trimmed().isEmpty())
        return m;
    // A column name cannot be a bound value, so it comes from this fixed list, while the number
    // itself is bound.
    const struct {
        const char* column;
        DemogMatch* match;
    } columns[] = {{"Chart", &m.chart}, {"AandE", &m.aandE}};
    for (const auto& c : columns) {
        // Of several rows of a column the last, the most recently amended, is shown.
        const QList<db::Row> found =
            db::rows(0,
                     QStringLiteral("SELECT PatName, Dob, Address0, Address1 FROM PatientIFs WHERE %1 = ? "
                                    "ORDER BY (DateTimeAmended IS NOT NULL), DateTimeAmended")
                         .arg(QLatin1String(c.column)),
                     {id});
        // Each row overwrites the one before, so the query's order decides which is shown; rows
        // never amended sort first. The count runs over both columns: two Chart rows and one AandE
        // row give 3.
        for (const db::Row& r : found) {
            c.match->matched = true;
            c.match->name = initial2upper(r[QStringLiteral("PatName")].toString());
            const QDateTime dob = r[QStringLiteral("Dob")].toDateTime();
            c.match->dob = dob.isValid() ? Format(dob, QStringLiteral("dd/MM/yyyy")) : QString();
            c.match->address = initial2upper(r[QStringLiteral("Address0")].toString()) + QLatin1Char(' ') +
                               initial2upper(r[QStringLiteral("Address1")].toString());
            ++m.rows;
        }
    }
    return m;
}

} // namespace qv
