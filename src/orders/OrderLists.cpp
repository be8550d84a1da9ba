/*
 * Reads the panel and test lists the order screen offers and works out which entries a panel
 * stands for. ReadOrderLists fills the lists, sorted by sample type and in the order the queries
 * give. For a chosen panel, PanelMembers reads its contents and EntriesForMembers turns them into
 * positions in a list, comparing by long name; for the Imm and EndSerum lists it needs the tables
 * from ReadNameTable. The remaining functions choose and store the coagulation analyser and read a
 * sample's urgent flag and yes-or-no options. Nothing is cached here, so a list is as fresh as the
 * call that read it.
 */
#include "orders/OrderLists.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/SystemOptionUpdate.h"
#include "results/basBiochemistry.h"
#include "results/basEndocrinology.h"

namespace qv::orders {

namespace {

namespace orderlists {
QString site()
{
    return HospName[0];
}
} // namespace orderlists

// The first occurrence keeps its place, so the order of the query decides the order on screen.
// Repeats arise when stored names differ only in surrounding blanks. The comparison respects case:
// "Na" and "NA" both stay.
void addOnce(QStringList& list, const QString& name)
{
    const QString n = name.trimmed();
    if (!n.isEmpty() && !list.contains(n))
        list.append(n);
}

// Used for type codes and names read from the database, where padding or case may differ from the
// text compared with.
bool sameText(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The name column of a definition table as the screen shows names.
QString nameColumn(bool longNames)
{
    // The result is put into SQL text as a column name, so it must remain one of these fixed names
    // and never come from input.
    return longNames ? QStringLiteral("LongName") : QStringLiteral("ShortName");
}

} // namespace

QStringList ReadCoagList()
{
    QStringList out;
    // A test can have several definition rows; grouping gives it one line, placed by its lowest
    // PrintPriority. Rows with priorities 5 and 2 put the test at 2, and equal priorities fall
    // back to the name.
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT TestName FROM CoagTestDefinitions "
                                                         "WHERE Hospital = ? AND InUse = 1 GROUP BY TestName "
                                                         "ORDER BY MIN(PrintPriority), TestName"),
                                       {orderlists::site()});
    for (const db::Row& r : rs)
        if (r["TestName"].toString().trimmed().toUpper() != QLatin1String("FIB"))
            addOnce(out, r["TestName"].toString());
    return out;
}

// A fixed list in display order, with "Bad" last and only when BADRES() is set. HaemEntryFor in
// OrderBarcodes.cpp returns these same spellings.
QStringList HaemEntries()
{
    QStringList e{QStringLiteral("FBC"),      QStringLiteral("ESR"),       QStringLiteral("Retics"),
                  QStringLiteral("Monospot"), QStringLiteral("Malaria"),   QStringLiteral("Sickledex"),
                  QStringLiteral("Asot")};
    if (BADRES())
        e << QStringLiteral("Bad");
    return e;
}

OrderLists ReadOrderLists(bool longNames)
{
    OrderLists l;
    l.coag = ReadCoagList();
    // Read once, so every row below is sorted against the same serum type.
    const QString bioST = BioST();

    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PanelName FROM HaePanels WHERE Hospital = ? "
                                                       "GROUP BY PanelName ORDER BY MIN(ListOrder), PanelName"),
                                     {orderlists::site()}))
        addOnce(l.haePanels, r["PanelName"].toString());

    // Grouping by name and type together lets a panel defined for both serum and urine appear in
    // both lists.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PanelName, PanelType FROM Panels WHERE Hospital = ? "
                                                       "GROUP BY PanelName, PanelType "
                                                       "ORDER BY MIN(ListOrder), PanelName"),
                                     {orderlists::site()})) {
        const QString type = r["PanelType"].toString();
        // The configured serum type is tested before the fixed codes, so it takes precedence if it
        // equals one of them. A panel of a type not named here is shown in no list.
        if (sameText(type, bioST))
            addOnce(l.serumPanels, r["PanelName"].toString());
        else if (sameText(type, QStringLiteral("U")))
            addOnce(l.urinePanels, r["PanelName"].toString());
        else if (sameText(type, QStringLiteral("PL")))
            addOnce(l.plasmaPanels, r["PanelName"].toString());
    }

    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PanelName FROM IPanels WHERE Hospital = ? "
                                                       "GROUP BY PanelName ORDER BY MIN(ListOrder), PanelName"),
                                     {orderlists::site()}))
        addOnce(l.immPanels, r["PanelName"].toString());

    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PanelName, PanelType FROM EndPanels WHERE Hospital = ? "
                                                       "GROUP BY PanelName, PanelType "
                                                       "ORDER BY MIN(ListOrder), PanelName"),
                                     {orderlists::site()})) {
        const QString type = r["PanelType"].toString();
        if (sameText(type, QStringLiteral("S")))
            addOnce(l.endSerumPanels, r["PanelName"].toString());
        else if (sameText(type, QStringLiteral("PL")))
            addOnce(l.endPlasmaPanels, r["PanelName"].toString());
    }

    const QString name = nameColumn(longNames);
    // COALESCE keeps tests with a NULL Analyser, because NULL <> '4' is not true in SQL and would
    // drop them. Analyser 4 tests are left out here and can appear under immunology below.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT %1 AS Name, SampleType FROM BioTestDefinitions "
                                    "WHERE COALESCE(Analyser, '') <> '4' AND KnownToAnalyser = 1 AND InUse = 1 "
                                    "GROUP BY %1, SampleType ORDER BY MIN(PrintPriority), %1")
                         .arg(name))) {
        const QString type = r["SampleType"].toString();
        // Stays null for a sample type without a list of its own, and such a test is skipped.
        QStringList* list = nullptr;
        if (sameText(type, bioST))
            list = &l.serumTests;
        else if (sameText(type, QStringLiteral("PL")))
            list = &l.plasmaTests;
        else if (sameText(type, QStringLiteral("U")))
            list = &l.urineTests;
        else if (sameText(type, QStringLiteral("FL")))
            list = &l.fluidTests;
        else if (sameText(type, QStringLiteral("C")))
            list = &l.csfTests;
        if (list)
            addOnce(*list, r["Name"].toString());
    }

    // Without this department both endocrinology test lists stay empty, though its panels were
    // read above regardless.
    if (DEPTEND()) {
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT %1 AS Name, SampleType FROM EndTestDefinitions "
                                                           "WHERE InUse = 1 GROUP BY %1, SampleType "
                                                           "ORDER BY MIN(PrintPriority), %1")
                                                .arg(name))) {
            // Any type other than PL counts as serum here, a blank one included, so no
            // endocrinology test in use is lost for its type.
            if (sameText(r["SampleType"].toString(), QStringLiteral("PL")))
                addOnce(l.endPlasmaTests, r["Name"].toString());
            else
                addOnce(l.endSerumTests, r["Name"].toString());
        }
    }

    // The immunology list has two sources: the department's own definitions when it is switched
    // on, otherwise this site's analyser 4 tests from biochemistry.
    if (DEPTIMM()) {
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT %1 AS Name FROM ImmTestDefinitions WHERE InUse = 1 "
                                                           "GROUP BY %1 ORDER BY MIN(PrintPriority), %1")
                                                .arg(name)))
            addOnce(l.immTests, r["Name"].toString());
    } else {
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT %1 AS Name FROM BioTestDefinitions "
                                                           "WHERE Hospital = ? AND Analyser = '4' "
                                                           "AND KnownToAnalyser = 1 AND InUse = 1 "
                                                           "GROUP BY %1 ORDER BY MIN(PrintPriority), %1")
                                                .arg(name),
                                         {orderlists::site()}))
            addOnce(l.immTests, r["Name"].toString());
    }
    return l;
}

QStringList PanelMembers(PanelList list, const QString& panelName)
{
    QString sql;
    // The parameters must line up with the question marks. The panel name is always first, and
    // only the Serum query has a second mark, filled by BioST(); the other types are written into
    // the SQL or, for EndSerum and Imm, not restricted.
    db::Params params{panelName};
    switch (list) {
    case PanelList::Serum:
        sql = QStringLiteral("SELECT Content FROM Panels WHERE PanelName = ? AND PanelType = ?");
        params << BioST();
        break;
    case PanelList::Plasma:
        sql = QStringLiteral("SELECT Content FROM Panels WHERE PanelName = ? AND PanelType = 'PL'");
        break;
    case PanelList::Urine:
        sql = QStringLiteral("SELECT Content FROM Panels WHERE PanelName = ? AND PanelType = 'U'");
        break;
    case PanelList::EndPlasma:
        sql = QStringLiteral("SELECT Content FROM EndPanels WHERE PanelName = ? AND PanelType = 'PL'");
        break;
    case PanelList::EndSerum:
        sql = QStringLiteral("SELECT Content FROM EndPanels WHERE PanelName = ?");
        break;
    case PanelList::Imm:
        sql = QStringLiteral("SELECT Content FROM IPanels WHERE PanelName = ?");
        break;
    }
    QStringList out;
    // Sorted by content, which also sets the order of the positions EntriesForMembers returns.
    for (const db::Row& r : db::rows(0, sql + QStringLiteral(" ORDER BY Content"), params))
        addOnce(out, r["Content"].toString());
    return out;
}

// Accepts either form of a name: with the pair T4 and Thyroxine, both texts give "Thyroxine". The
// match is exact in case and blanks, the first pair that fits wins, and an unknown text gives "".
QString NameTable::longNameFor(const QString& text) const
{
    for (const auto& [shortName, longName] : shortAndLong)
        if (longName == text || shortName == text)
            return longName;
    return {};
}

// Only "End", in any case, selects the endocrinology table; any other department reads the
// immunology one. The sort matters because longNameFor takes the first match, so the lowest
// PrintPriority decides when two tests share a short name.
NameTable ReadNameTable(const QString& department)
{
    const QString table = department.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("EndTestDefinitions")
                              : QStringLiteral("ImmTestDefinitions");
    NameTable t;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT ShortName, LongName FROM %1 ORDER BY PrintPriority, Code").arg(table)))
        t.shortAndLong.append({r["ShortName"].toString().trimmed(), r["LongName"].toString().trimmed()});
    return t;
}

QList<int> EntriesForMembers(PanelList list, const QStringList& entries, const QStringList& members, bool longNames,
                             const NameTable& immNames, const NameTable& endNames)
{
    // The long name of each entry, worked out once; the definitions of the
    // entries in one read, however many the list has.
    const bool bio = list == PanelList::Serum || list == PanelList::Plasma || list == PanelList::Urine;
    // Entries already shown by long name need no lookup, so an empty list is passed instead, as it
    // is for definitions of the other discipline.
    const QStringList lookedUp = longNames ? QStringList() : entries;
    const results::DefinitionTexts bioLong = BioLongNamesFor(bio ? lookedUp : QStringList());
    const results::DefinitionTexts endLong = EndLongNamesFor(list == PanelList::EndPlasma ? lookedUp : QStringList());
    // Must receive exactly one text per entry, blank when unknown, because its index is used below
    // as the position in the list.
    QStringList entryLong;
    for (const QString& e : entries) {
        switch (list) {
        case PanelList::Serum:
        case PanelList::Plasma:
        case PanelList::Urine:
            entryLong << (longNames ? e : bioLong.text(e));
            break;
        case PanelList::EndPlasma:
            entryLong << (longNames ? e : endLong.text(e));
            break;
        case PanelList::EndSerum:
            entryLong << endNames.longNameFor(e);
            break;
        case PanelList::Imm:
            entryLong << immNames.longNameFor(e);
            break;
        }
    }
    QList<int> out;
    // The result follows the members, not the list: entries Na and K with long names Sodium and
    // Potassium, and members Potassium then Sodium, give 1, 0. Members are taken as long names as
    // they stand, except for EndSerum and Imm, where they may be short and are resolved first.
    for (const QString& m : members) {
        QString member = m;
        if (list == PanelList::EndSerum)
            member = endNames.longNameFor(m);
        else if (list == PanelList::Imm)
            member = immNames.longNameFor(m);
        // An entry without a known long name is blank in entryLong, so a blank member would match
        // it and select an unrelated test.
        if (member.trimmed().isEmpty())
            continue;
        for (int i = 0; i < entryLong.size(); ++i)
            if (sameText(entryLong[i], member)) {
                // Two members can resolve to the same entry; it is returned once, so a caller that
                // toggles entries does not switch it back off.
                if (!out.contains(i))
                    out << i;
                break;
            }
    }
    return out;
}

// The ESCAPE clause makes the backslash the escape character of the pattern from likeStarts.
// Options with blank contents give no name.
QStringList CoagAnalyserNames()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Contents FROM Options WHERE Description LIKE ? ESCAPE '\\' "
                                                       "ORDER BY Description"),
                                     {db::likeStarts(QStringLiteral("CoagAnalyserName"))}))
        if (!r["Contents"].toString().trimmed().isEmpty())
            out << r["Contents"].toString().trimmed();
    return out;
}

QString CoagAnalyserShown(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    // A stored default is shown even when it is not among the names; the first name stands in only
    // when the default is blank.
    const QString def = GetOptionSetting(QStringLiteral("CoagAnalyserDefault"), QString()).trimmed();
    return def.isEmpty() ? names.first() : def;
}

void StoreCoagAnalyser(const QString& name, const QString& shown)
{
    // The screen showed the stored text trimmed, or the first analyser when
    // none was stored: the guard takes the stored text while it still shows so.
    const QString key = QStringLiteral("CoagAnalyserDefault");
    // Read again at the moment of storing, to learn the exact text behind what was shown. Stored
    // "A1 " with "A1" shown passes "A1 " on as the expected value. Stored "B2" with "A1" shown
    // passes "A1", which differs from what is stored.
    const QString stored = GetOptionSetting(key, QString());
    const bool asShown = stored.trimmed() == shown || stored.trimmed().isEmpty();
    SaveShownOptionSetting(key, name, asShown ? stored : shown);
}

// Steps to the following name and wraps round: of three names, the last has index 2, and (2 + 1) %
// 3 gives 0. A name not in the list is returned unchanged, which also covers an empty list, where
// the remainder would divide by zero.
QString NextCoagAnalyser(const QStringList& names, const QString& shown)
{
    const int i = names.indexOf(shown);
    if (i < 0)
        return shown;
    return names.at((i + 1) % names.size());
}

// Only the value 1 counts as urgent; a value that does not convert to a number becomes 0 and reads
// as not urgent.
bool SampleIsUrgent(qint64 sample)
{
    return db::scalar(0, QStringLiteral("SELECT Urgent FROM Demographics WHERE SampleID = ?"), {sample}).toInt() == 1;
}

// True for the word "True" in any case or for a number other than zero, so "-1" is true while "0",
// "Yes" and a blank are not. IsNumeric is tested first so that CDbl is only given text that is a
// number.
bool OptionTruth(const QString& contents)
{
    const QString t = contents.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    return IsNumeric(t) && CDbl(t) != 0;
}

} // namespace qv::orders
