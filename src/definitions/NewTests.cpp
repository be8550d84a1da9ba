/*
 * Adds a chemistry test to its department's definitions table and keeps the ordered list of sample
 * categories. The department's name is cut to a prefix, and that prefix picks the table, the
 * analyser options and the category stored. AddNewTest takes a lock, runs the checks inside its
 * transaction and only then inserts one row with default limits. Categories are written by name,
 * so storing a known one changes its position instead of adding a second. Nothing is held here
 * between calls; the state is in the database.
 */
#include "definitions/NewTests.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "definitions/AgeBands.h"
#include "frame/core/Globals.h"

namespace qv {

QString NewTestPrefix(const QString& department)
{
    // Only the first three letters count, in any case: "biochemistry" gives "Bio". The list's own
    // spelling is returned, not the caller's, because the result becomes part of table names in
    // SQL text.
    const QString p = department.left(3);
    for (const char* known : {"Bio", "Imm", "End"})
        if (p.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    return {};
}

QStringList NewTestAnalyserOptions(const QString& department)
{
    const QString p = NewTestPrefix(department);
    if (p.isEmpty())
        return {};
    return {p + "An1", p + "An2", p + "An3"};
}

QString NewTestAnalyserCode(int option, const QString& caption)
{
    // An option outside 0 to 2 gives an empty code, and AddNewTest then leaves the Analyser column
    // out of the row. A caption "BioAn1" at option 0 gives "B"; "BioAn3" at option 2 stays whole.
    if (option < 0 || option > 2)
        return {};
    return option == 2 ? caption : caption.left(1);
}

QString NewTestMessage(NewTestCheck c)
{
    switch (c) {
    case NewTestCheck::NoSampleType: return QStringLiteral("SELECT Sample Type.");
    case NewTestCheck::NoCode: return QStringLiteral("Enter Code.");
    case NewTestCheck::NoShortName: return QStringLiteral("Enter Short Name.");
    case NewTestCheck::NoLongName: return QStringLiteral("Enter Long Name.");
    case NewTestCheck::NoUnits: return QStringLiteral("No Units Selected.\nIs this correct?");
    case NewTestCheck::CodeUsed: return QStringLiteral("Code already used.");
    case NewTestCheck::Ok: break;
    }
    // Ok has no text.
    return {};
}

namespace {

// The result loader reads biochemistry definitions of the empty category, so
// a biochemistry test is stored there whatever the screen shows.
QString storedCategory(const NewTest& t)
{
    return NewTestPrefix(t.department) == QLatin1String("Bio") ? QString() : t.category;
}

QString tableOf(const NewTest& t) { return NewTestPrefix(t.department) + QStringLiteral("TestDefinitions"); }

} // namespace

NewTestChoices NewTestChoicesOf(const QString& department, int site)
{
    NewTestChoices out;
    // The query admits two list types, so whatever is not "ST" is a unit. Blanks and case are put
    // aside because a stored type may carry either.
    for (const db::Row& r : db::rows(site, QStringLiteral("SELECT ListType, Text FROM Lists WHERE ListType IN ('ST', 'UN') "
                                                          "ORDER BY ListOrder, Text")))
        (r["ListType"].trimmed().compare(QLatin1String("ST"), Qt::CaseInsensitive) == 0 ? out.sampleTypes : out.units)
            << r["Text"].trimmed();
    const QString prefix = NewTestPrefix(department);
    if (prefix.isEmpty())
        return out;
    // DISTINCT folds a test's several rows into one entry; a code stored under two long names is
    // still listed twice.
    for (const db::Row& r : db::rows(site, QStringLiteral("SELECT DISTINCT Code, LongName FROM %1TestDefinitions "
                                                          "ORDER BY Code, LongName")
                                               .arg(prefix)))
        out.tests.append({r["Code"].toString(), r["LongName"].trimmed()});
    return out;
}

NewTestCheck CheckNewTest(const NewTest& t, int site)
{
    if (t.sampleType.trimmed().isEmpty())
        return NewTestCheck::NoSampleType;
    // A box of blanks is stored empty (texts lose their outer blanks), so it
    // counts as empty here: a test without a code is found by no result.
    if (t.code.trimmed().isEmpty())
        return NewTestCheck::NoCode;
    if (t.shortName.trimmed().isEmpty())
        return NewTestCheck::NoShortName;
    if (t.longName.trimmed().isEmpty())
        return NewTestCheck::NoLongName;
    // Missing units are a question, not a refusal: once the user agrees, the caller sets
    // unitsConfirmed and the same test passes.
    if (t.units.trimmed().isEmpty() && !t.unitsConfirmed)
        return NewTestCheck::NoUnits;
    // A null category counts as the empty one. The same code in another category does not stop the
    // save.
    if (db::exists(site,
                   QStringLiteral("SELECT 1 FROM %1 WHERE Code = ? AND COALESCE(Category, '') = ?").arg(tableOf(t)),
                   {t.code, storedCategory(t)}))
        return NewTestCheck::CodeUsed;
    return NewTestCheck::Ok;
}

NewTestCheck AddNewTest(const NewTest& t, int site)
{
    // Tested before anything else, since without a prefix there is no table name to lock, query or
    // insert into.
    if (NewTestPrefix(t.department).isEmpty())
        return NewTestCheck::NoCode;
    db::Transaction tx(site);
    // No key holds a code unique in its category: two workstations adding one
    // code at once follow each other here, and the second's check finds the
    // first's test (else one stored result would show on two lines).
    db::holdUntilCommit(tx.connection(), QStringLiteral("quorvane new test ") + tableOf(t));
    // Must come after the lock: checked earlier, the code could be taken by another workstation
    // before the insert.
    const NewTestCheck c = CheckNewTest(t, site);
    if (c != NewTestCheck::Ok)
        return c;
    // One band from day 0 to TopAgeDays covers every age. Without a host code the test's own code
    // is stored as ImmunoCode.
    db::Values v{{"Code", t.code},
                 {"ShortName", t.shortName},
                 {"LongName", t.longName},
                 {"Units", t.units},
                 {"SampleType", t.sampleType},
                 {"Category", storedCategory(t)},
                 {"Hospital", HospName.at(size_t(site))},
                 {"ImmunoCode", t.hostCode.trimmed().isEmpty() ? t.code : t.hostCode},
                 {"AgeFromDays", 0},
                 {"AgeToDays", TopAgeDays},
                 {"PrintPriority", 999},
                 {"DP", 1},
                 {"BarCode", QString("")},
                 {"DoDelta", 0},
                 {"DeltaLimit", 0}};
    if (!t.analyser.isEmpty())
        v.append({"Analyser", t.analyser});
    for (const char* c0 : {"MaleLow", "FemaleLow", "FlagMaleLow", "FlagFemaleLow", "LControlLow", "NControlLow",
                           "HControlLow", "PlausibleLow"})
        v.append({c0, 0});
    for (const char* c9 : {"MaleHigh", "FemaleHigh", "FlagMaleHigh", "FlagFemaleHigh", "LControlHigh",
                           "NControlHigh", "HControlHigh"})
        v.append({c9, 999});
    // Set apart from the loop above because this limit is 9999, not 999.
    v.append({"PlausibleHigh", 9999});
    for (const char* c1 : {"KnownToAnalyser", "Printable", "InUse"})
        v.append({c1, 1});
    for (const char* m : {"H", "S", "L", "O", "G", "J"})
        v.append({m, 0});
    db::insert(tx.connection(), tableOf(t), v);
    tx.commit();
    return NewTestCheck::Ok;
}

QStringList CategoryNames(int site)
{
    QStringList out;
    for (const db::Row& r : db::rows(site, QStringLiteral("SELECT Cat FROM Categorys ORDER BY ListOrder, Cat")))
        out << r["Cat"].trimmed();
    return out;
}

namespace {
// Keyed on the name alone, so a known category only gets a new ListOrder. Both callers open the
// transaction on the same site first and commit afterwards.
void storeCategory(int site, const QString& name, int order)
{
    db::upsert(db::Cnxn(site), QStringLiteral("Categorys"), {"Cat"}, {{"Cat", name}, {"ListOrder", order}});
}
} // namespace

QString AddCategory(const QString& typed, int site)
{
    const QString name = typed.trimmed().toUpper();
    if (name.isEmpty())
        return {};
    // One past the highest position: counting the grid's rows gave the first
    // two names of an empty list the same place.
    db::Transaction tx(site);
    // On an empty table MAX is null and reads as 0, so the first category gets 1. With positions
    // 1, 2 and 5 the new one gets 6.
    const int last = db::scalar(site, QStringLiteral("SELECT MAX(ListOrder) FROM Categorys")).toInt();
    storeCategory(site, name, last + 1);
    tx.commit();
    return name;
}

void SaveCategoryOrder(const QStringList& names, int site)
{
    db::Transaction tx(site);
    // Categories missing from the list keep their old position, which may then equal one given
    // here.
    for (int i = 0; i < names.size(); ++i)
        storeCategory(site, names[i], i + 1);
    tx.commit();
}

} // namespace qv
