#include "microbatch/Organisms.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include <QHash>
#include <QSet>

namespace qv {

namespace OrganismsFile {
const QString Generic = QStringLiteral("Generic");

QStringList listTexts(const QString& type)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, "SELECT Text FROM Lists WHERE ListType = ? ORDER BY COALESCE(ListOrder, 0), Code", {type}))
        out.append(r["Text"].trimmed());
    return out;
}

constexpr MicroListType Types[MicroListTypeCount] = {
    {"Organism Groups", "OR", "Organisms."}, {"Ovae", "OV", "Ova."},
    {"Gram Stains", "GS", "Gram Stains."},   {"Wet Preps", "WP", "Wet Preps."},
    {"Casts", "CA", "Casts."},               {"Crystals", "CR", "Crystals."},
    {"Miscellaneous", "MI", "Miscellaneous."}, {"Qualifiers", "MQ", "Qualifiers"},
};
} // namespace OrganismsFile

QStringList OrganismGroups()
{
    return OrganismsFile::listTexts(QStringLiteral("OR"));
}

QStringList OrganismSites()
{
    return QStringList{OrganismsFile::Generic} + OrganismsFile::listTexts(QStringLiteral("SI"));
}

QList<Organism> LoadOrganisms(const QString& group)
{
    QList<Organism> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, Name, ShortName, ReportName, Site, MystriaName FROM Organisms "
                                     "WHERE GroupName = ? ORDER BY COALESCE(ListOrder, 0), Name",
                                     {group}))
        out.append(Organism{r["Code"].toString(), r["Name"].toString(), r["ShortName"].toString(),
                            r["ReportName"].toString(), r["Site"].toString(), r["MystriaName"].toString()});
    return out;
}

void SaveOrganisms(const QString& group, const QList<Organism>& rows)
{
    db::Transaction t;
    QSet<QString> kept;
    for (int i = 0; i < rows.size(); ++i) {
        const Organism& o = rows[i];
        if (o.Name.trimmed().isEmpty())
            continue;
        kept.insert(o.Name);
        const QString site = o.Site.isEmpty() ? OrganismsFile::Generic : o.Site;
        const db::Params values{o.Code, o.ShortName, o.ReportName, site, i + 1, o.MystriaName, o.Name, group};
        const qint64 updated = db::exec(0,
                                        "UPDATE Organisms SET Code = ?, ShortName = ?, ReportName = ?, Site = ?, "
                                        "ListOrder = ?, MystriaName = ? WHERE Name = ? AND GroupName = ?",
                                        values);
        if (updated == 0)
            db::insert(db::Cnxn(0), "Organisms",
                       {{"Code", o.Code},
                        {"Name", o.Name},
                        {"ShortName", o.ShortName},
                        {"ReportName", o.ReportName},
                        {"GroupName", group},
                        {"Site", site},
                        {"ListOrder", i + 1},
                        {"MystriaName", o.MystriaName}});
    }
    // Organisms taken off the list leave the group.
    QStringList gone;
    for (const db::Row& r : db::rows(0, "SELECT DISTINCT Name FROM Organisms WHERE GroupName = ?", {group}))
        if (!kept.contains(r["Name"].toString()))
            gone.append(r["Name"].toString());
    for (const QString& name : gone)
        db::exec(0, "DELETE FROM Organisms WHERE GroupName = ? AND Name = ?", {group, name});
    t.commit();
}

QList<NegativeResult> LoadNegativeResults(const QString& site)
{
    QList<NegativeResult> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, Name FROM Organisms WHERE GroupName = ? AND "
                                     "COALESCE(Site, '') = ? ORDER BY COALESCE(ListOrder, 0), Name",
                                     {NegativeResultsGroup, site}))
        out.append(NegativeResult{r["Code"].toString(), r["Name"].toString()});
    return out;
}

QStringList NegativeResultTexts()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT DISTINCT Name FROM Organisms WHERE GroupName = ? ORDER BY Name",
                                     {NegativeResultsGroup}))
        out.append(r["Name"].toString());
    return out;
}

bool AddNegativeResult(const QString& site, QString code, QString text)
{
    code = code.trimmed().toUpper();
    text = text.trimmed();
    if (code.isEmpty() || text.isEmpty())
        return false;
    db::Transaction t;
    const qint64 updated = db::exec(0,
                                    "UPDATE Organisms SET Name = ?, ListOrder = 999 WHERE GroupName = ? AND "
                                    "COALESCE(Site, '') = ? AND Code = ?",
                                    {text, NegativeResultsGroup, site, code});
    if (updated == 0)
        db::insert(db::Cnxn(0), "Organisms",
                   {{"Code", code}, {"Name", text}, {"GroupName", NegativeResultsGroup}, {"Site", site},
                    {"ListOrder", 999}});
    t.commit();
    return true;
}

void DeleteNegativeResult(const QString& site, const QString& code, const QString& name)
{
    db::exec(0, "DELETE FROM Organisms WHERE GroupName = ? AND COALESCE(Site, '') = ? AND Code = ? AND Name = ?",
             {NegativeResultsGroup, site, code, name});
}

void SaveNegativeResultOrder(const QString& site, const QStringList& names)
{
    db::Transaction t;
    for (int i = 0; i < names.size(); ++i)
        db::exec(0, "UPDATE Organisms SET ListOrder = ? WHERE GroupName = ? AND COALESCE(Site, '') = ? AND Name = ?",
                 {i + 1, NegativeResultsGroup, site, names[i]});
    t.commit();
}

const MicroListType* microListType(int option)
{
    if (option < 1 || option > MicroListTypeCount)
        return nullptr;
    return &OrganismsFile::Types[option - 1];
}

QString MicroListAddCaption(int option)
{
    const MicroListType* t = microListType(option);
    if (!t)
        return QStringLiteral("Add New ");
    const QString caption = QLatin1String(t->caption);
    return QStringLiteral("Add New ") + caption.left(caption.size() - 1);
}

void SaveMicroCodeList(const QString& listType, QList<CodeListItem> rows)
{
    // An earlier row of a code listed again keeps its place but is not written.
    QHash<QString, int> last;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].Code.trimmed().isEmpty())
            last.insert(rows[i].Code.trimmed(), i);
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].Code.trimmed().isEmpty() && last.value(rows[i].Code.trimmed()) != i)
            rows[i] = CodeListItem{};
    SaveCodeList(listType, rows);
}

} // namespace qv
