// Look-ups of the reference tables and the recently used samples.
#include "frame/core/basShared.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basText.h"

namespace qv {

namespace {

namespace basshared {
const QString Module = QStringLiteral("basShared");
} // namespace basshared

// Entries without a list order come first, as the laboratory has always seen them.
const QString ByListOrder = QStringLiteral(" ORDER BY (ListOrder IS NOT NULL), ListOrder, Text");

// Bounds the read in newestMRU and the rewrite in RecordMRU, which keeps one fewer old entry to
// leave room for the new sample.
constexpr int MRUSize = 10;

} // namespace

// ---------------------------------------------------------------- code lists

QString ListCodeFor(const QString& ListType, const QString& Text)
{
    // The answer is declared outside the lambda and returned after trap, so a read that fails
    // leaves the empty value in place. The other look-ups here follow the same pattern.
    QString code;
    trap(basshared::Module, QStringLiteral("ListCodeFor"), [&] {
        // InUse is not tested, so an entry out of use still gives its code. Where several entries
        // share the text, list order and then Code decide which one answers.
        code = db::scalar(0, QStringLiteral("SELECT Code FROM Lists WHERE ListType = ? AND Text = ?") + ByListOrder +
                                 QStringLiteral(", Code LIMIT 1"),
                          {ListType, Text})
                   .trimmed();
    });
    return code;
}

QString ListText(const QString& ListType, const QString& Code)
{
    QString text;
    trap(basshared::Module, QStringLiteral("ListText"), [&] {
        text = db::scalar(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? AND Code = ?"), {ListType, Code})
                   .trimmed();
    });
    return text;
}

bool IsItemInList(const QString& Text, const QString& ListType)
{
    bool found = false;
    trap(basshared::Module, QStringLiteral("IsItemInList"), [&] {
        const db::Field f = db::scalar(
            0, QStringLiteral("SELECT Text FROM Lists WHERE InUse = 1 AND ListType = ? AND Text = ?"), {ListType, Text});
        // A missing entry and one whose text is blank both come out empty here, so neither counts
        // as found.
        found = !f.trimmed().isEmpty();
    });
    return found;
}

QStringList ListTexts(const QString& ListType, bool inUseOnly)
{
    QStringList out;
    // The log name follows the flag, so a logged failure shows which of the two kinds of list was
    // being read.
    trap(basshared::Module, inUseOnly ? QStringLiteral("FillGenericList") : QStringLiteral("LoadListGeneric"), [&] {
        const QString sql = QStringLiteral("SELECT Text FROM Lists WHERE ListType = ?") +
                            (inUseOnly ? QStringLiteral(" AND InUse = 1") : QString()) + ByListOrder +
                            QStringLiteral(", Code");
        for (const db::Row& r : db::rows(0, sql, {ListType}))
            out.append(r[0].toString());
    });
    return out;
}

// ---------------------------------------------------------------- other look-ups

QString ClinName(const QString& Code)
{
    // Set before the read, so both an unknown code and a failed query leave "?" as the answer.
    QString name = QStringLiteral("?");
    if (!FitsWidth(Code, SourceWidth))
        return name;
    trap(basshared::Module, QStringLiteral("ClinName"), [&] {
        // One code may occur under several hospitals; the entry without a hospital is preferred,
        // then the lowest HospitalCode.
        const QList<db::Row> found = db::rows(
            0, QStringLiteral("SELECT Text FROM Clinicians WHERE Code = ? ORDER BY HospitalCode NULLS FIRST LIMIT 1"),
            {Code.trimmed().toUpper()});
        // A clinician who is found but has a blank Text gives "", not "?".
        if (!found.isEmpty())
            name = found.first()[0].trimmed();
    });
    return name;
}

QString QueryKnown(const QString& Kind, const QString& Typed, const QString& Hospital)
{
    QString known;
    trap(basshared::Module, QStringLiteral("QueryKnown"), [&] {
        const QString t = Typed.trimmed().toUpper();
        // This return leaves only the lambda; known is still "" and nothing is logged.
        if (t.isEmpty() || !FitsWidth(t, SourceWidth))
            return;
        // The table name is picked from fixed words because it is joined into the SQL; Kind itself
        // never gets there. An unknown Kind is answered quietly, whereas IsFaxable logs an unknown
        // table.
        QString table;
        if (Kind == QLatin1String("GP"))
            table = QStringLiteral("GPs");
        else if (Kind == QLatin1String("Clin"))
            table = QStringLiteral("Clinicians");
        else
            return;
        // ListCodeFor traps its own failure, so an unknown hospital and a failed look-up both give
        // "" here, and the search goes on with that as the hospital code.
        const QString code = ListCodeFor(QStringLiteral("HO"), Hospital);
        // Code and text compare without regard to case; of the entries that
        // match either, the first in list order.
        known = db::scalar(0,
                           QStringLiteral("SELECT Text FROM %1 WHERE HospitalCode = ? AND InUse = 1 "
                                          "AND (Code = ? OR Text = ?)")
                                   .arg(table) +
                               ByListOrder + QStringLiteral(", Code LIMIT 1"),
                           {code, t, t})
                    .toString();
    });
    return known;
}

QString AddressOfGP(const QString& GPName)
{
    QString address;
    const QString name = GPName.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0)
        return address;
    trap(basshared::Module, QStringLiteral("AddressOfGP"), [&] {
        address = db::scalar(0, QStringLiteral("SELECT Addr0 FROM GPs WHERE Text = ? AND InUse = 1") + ByListOrder +
                                    QStringLiteral(", Code LIMIT 1"),
                             {name})
                      .toString();
    });
    return address;
}

// Costs a database read, through AddressOfGP, each time the line is built. The separators stay
// when a part is empty: "1 High St", "", "Ward 2", "Dr A" without an address and "Dr B" give "1
// High St  : Ward 2 : Dr A: Dr B".
QString AddressWardGPLine(const QString& Addr0, const QString& Addr1, const QString& Ward, const QString& GP,
                          const QString& Clinician)
{
    return Addr0.trimmed() + QLatin1Char(' ') + Addr1.trimmed() + QStringLiteral(" : ") + Ward +
           QStringLiteral(" : ") + GP + QLatin1Char(':') + AddressOfGP(GP) + QLatin1Char(' ') + Clinician;
}

QString IsFaxable(const QString& Table, const QString& Name)
{
    QString fax;
    trap(basshared::Module, QStringLiteral("IsFaxable"), [&] {
        QString table;
        if (Table.compare(QLatin1String("Wards"), Qt::CaseInsensitive) == 0)
            table = QStringLiteral("Wards");
        else if (Table.compare(QLatin1String("GPs"), Qt::CaseInsensitive) == 0)
            table = QStringLiteral("GPs");
        else
            fail(QStringLiteral("No fax numbers are kept in %1").arg(Table));
        // Entries without a number are filtered out in the query, so if the first of two entries
        // with the same name has no fax, the second one's number is returned.
        fax = db::scalar(0,
                         QStringLiteral("SELECT Fax FROM %1 WHERE Text = ? AND Fax IS NOT NULL AND Fax <> ''")
                                 .arg(table) +
                             ByListOrder + QStringLiteral(", Code LIMIT 1"),
                         {Name})
                  .trimmed();
    });
    return fax;
}

QString TechNameFor(const QString& Code)
{
    QString name;
    trap(basshared::Module, QStringLiteral("TechNameFor"), [&] {
        name = initial2upper(db::scalar(0, QStringLiteral("SELECT Name FROM Users WHERE Code = ?"), {Code}).toString());
    });
    return name;
}

QString GetHospitalName(const QString& Code, const QString& Department)
{
    QString hospital;
    trap(basshared::Module, QStringLiteral("GetHospitalName"), [&] {
        const QStringList known{QStringLiteral("Bio"), QStringLiteral("Imm"), QStringLiteral("End"),
                                QStringLiteral("Bga"), QStringLiteral("Coag"), QStringLiteral("Haem")};
        // The name is built from the spelling in the known list, not from the argument: " bio"
        // gives "BioTestDefinitions". The caller's text therefore never becomes part of the SQL.
        QString table;
        for (const QString& p : known)
            if (p.compare(Department.trimmed(), Qt::CaseInsensitive) == 0)
                table = p + QStringLiteral("TestDefinitions");
        // An unknown department is logged as an error; a code without a definition just gives "".
        if (table.isEmpty())
            fail(QStringLiteral("No test definitions for the department %1").arg(Department));
        hospital = db::scalar(0, QStringLiteral("SELECT Hospital FROM %1 WHERE Code = ? LIMIT 1").arg(table), {Code})
                       .toString();
    });
    return hospital;
}

QString GetCorvexMapping(const QString& MappingType, const QString& TargetHospital, const QString& SourceValue)
{
    QString target;
    trap(basshared::Module, QStringLiteral("GetCorvexMapping"), [&] {
        // When a value is mapped more than once for the hospital, the row with the lowest Counter
        // wins.
        target = db::scalar(0,
                            QStringLiteral("SELECT TargetValue FROM CorvexMapping WHERE MappingType = ? AND SourceValue = ? "
                                           "AND TargetHospital = ? ORDER BY Counter LIMIT 1"),
                            {MappingType, SourceValue, TargetHospital})
                     .toString();
    });
    return target;
}

bool TabExistsForSite(const QString& Site, int Tab)
{
    bool exists = false;
    // Tested outside the trap, so a blank site is an ordinary "no" and leaves nothing in the log.
    if (Site.trimmed().isEmpty())
        return false;
    trap(basshared::Module, QStringLiteral("TabExistsForSite"), [&] {
        // The position in this array is the tab number less one, so tab 10 reads columns[9],
        // "cDiff". Reordering the names would change what each tab number means to the callers.
        static const char* const columns[] = {"Urine", "UrIdent", "Faeces", "CS",     "FOB", "Rota",   "RS",
                                              "RSV",   "Fluids",  "cDiff",  "OP",     "BC",  "HPylori"};
        // Must come before the array is indexed. The upper bound is the length of the array, so
        // the two have to change together.
        if (Tab < 1 || Tab > 13)
            fail(QStringLiteral("There is no microbiology tab %1").arg(Tab));
        exists = db::scalar(0,
                            QStringLiteral("SELECT %1 FROM MicroSetup WHERE Site = ?")
                                .arg(QLatin1String(columns[Tab - 1])),
                            {Site})
                     .toBool();
    });
    return exists;
}

GPsAndWards GPsWardLists(const QString& Hospital)
{
    GPsAndWards out;
    trap(basshared::Module, QStringLiteral("FillGPsWard"), [&] {
        const QString code = ListCodeFor(QStringLiteral("HO"), Hospital);
        // Grouping by text and order still gives a text one row for each different ListOrder it
        // has, which is why the GP loop below compares neighbours. The same statement serves both
        // tables, with %1 filled in for each.
        const QString sql = QStringLiteral("SELECT Text, ListOrder FROM %1 WHERE HospitalCode = ? AND InUse = 1 "
                                           "GROUP BY Text, ListOrder") +
                            ByListOrder;
        QString before;
        // Without this flag a first row with an empty text would equal the still empty before and
        // be dropped.
        bool first = true;
        for (const db::Row& r : db::rows(0, sql.arg(QStringLiteral("GPs")), {code})) {
            const QString t = r[0].toString();
            // Only neighbours are compared: rows A, A, B give A, B, but A, B, A stays as it is.
            if (first || t != before)
                out.gps.append(t);
            before = t;
            first = false;
        }
        for (const db::Row& r : db::rows(0, sql.arg(QStringLiteral("Wards")), {code}))
            out.wards.append(r[0].trimmed());
    });
    return out;
}

SourceLists GPsClinWardLists(const QString& Hospital)
{
    SourceLists out;
    trap(basshared::Module, QStringLiteral("FillGPsClinWard"), [&] {
        const QString code = ListCodeFor(QStringLiteral("HO"), Hospital);
        // Grouping by text alone gives each text once, at its lowest order: A at 1, B at 2 and A
        // at 3 give A, B. MIN passes over nulls, so a text with orders null and 5 sorts at 5, not
        // among the unordered. The order is written out because ByListOrder sorts on the plain
        // column, which is not grouped here.
        const QString sql = QStringLiteral("SELECT Text, MIN(ListOrder) AS ListOrder FROM %1 "
                                           "WHERE HospitalCode = ? AND InUse = 1 GROUP BY Text "
                                           "ORDER BY (MIN(ListOrder) IS NOT NULL), MIN(ListOrder), Text");
        // The three boxes are filled one after the other, so if the clinicians cannot be read the
        // GPs are kept and the wards stay empty.
        for (const db::Row& r : db::rows(0, sql.arg(QStringLiteral("GPs")), {code}))
            out.gps.append(r[0].toString());
        for (const db::Row& r : db::rows(0, sql.arg(QStringLiteral("Clinicians")), {code}))
            out.clinicians.append(r[0].toString());
        for (const db::Row& r : db::rows(0, sql.arg(QStringLiteral("Wards")), {code}))
            out.wards.append(r[0].trimmed());
    });
    return out;
}

// ---------------------------------------------------------------- recently used samples

namespace {

// One row of the user's list; when is invalid if the stored time is empty.
struct MRUEntry {
    QString sampleID;
    QDateTime when;
};

// Empty times count as the oldest.
const QString NewestFirst = QStringLiteral(" ORDER BY (DateTime IS NULL), DateTime DESC");

// Has no trap of its own, so a failed read goes up to the caller's. RecordMRU depends on this: an
// empty list returned in place of an error would make it delete the user's entries and keep only
// the new sample.
QList<MRUEntry> newestMRU()
{
    QList<MRUEntry> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT SampleID, DateTime FROM MRU WHERE UserCode = ?") +
                                            NewestFirst + QStringLiteral(" LIMIT ?"),
                                     {UserCode, MRUSize}))
        out.append({r[0].trimmed(), r[1].toDateTime()});
    return out;
}

} // namespace

QStringList ReadMRU()
{
    QStringList out;
    trap(basshared::Module, QStringLiteral("FillMRU"), [&] {
        for (const MRUEntry& e : newestMRU())
            out.append(e.sampleID);
    });
    return out;
}

void RecordMRU(const QString& SampleID)
{
    trap(basshared::Module, QStringLiteral("UPDATEMRU"), [&] {
        const QString sample = SampleID.trimmed();
        // A blank number leaves before the transaction is opened, so the list is untouched.
        if (sample.isEmpty())
            return;
        const QDateTime now = Clock::now();
        // Opened before the list is read, so that the read and the write that depends on it belong
        // to one transaction.
        db::Transaction tx;
        const QList<MRUEntry> held = newestMRU();
        bool listed = false;
        // Only the ten newest are compared. A sample held in an older row counts as not listed;
        // the rewrite below deletes that row, so the sample still ends up in the list once.
        for (const MRUEntry& e : held)
            listed = listed || e.sampleID == sample;
        // The order of the list comes from DateTime alone, so a new time is enough to move a
        // listed sample to the top.
        if (listed) {
            db::exec(0, QStringLiteral("UPDATE MRU SET DateTime = ? WHERE SampleID = ? AND UserCode = ?"),
                     {now, sample, UserCode});
        } else {
            // The user's list is rewritten as the nine newest and the new sample,
            // in one transaction, so a failure leaves it as it was.
            db::exec(0, QStringLiteral("DELETE FROM MRU WHERE UserCode = ?"), {UserCode});
            QList<db::Params> rows;
            for (const MRUEntry& e : held) {
                // Counts the rows kept, not those read, so a skipped blank takes no place. Ten
                // held entries without blanks keep the newest nine, and the new sample makes ten;
                // if one of the ten is blank, the other nine all stay.
                if (rows.size() == MRUSize - 1)
                    break;
                if (e.sampleID.isEmpty())
                    continue;
                // An empty time is written back as a null, so the entry still counts as the oldest
                // on the next read.
                rows.append({e.sampleID, e.when.isValid() ? QVariant(e.when) : db::nullDateTime(), UserCode});
            }
            rows.append({sample, now, UserCode});
            db::insertRows(db::Cnxn(0), QStringLiteral("MRU"),
                           {QStringLiteral("SampleID"), QStringLiteral("DateTime"), QStringLiteral("UserCode")}, rows);
        }
        // Both branches end here; an error raised earlier skips the commit and goes to the trap,
        // which logs it.
        tx.commit();
    });
}

} // namespace qv
