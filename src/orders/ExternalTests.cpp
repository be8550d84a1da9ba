/*
 * Reads and writes the external tests, the addresses they are sent to and the panels that group
 * them, in ExternalDefinitions, ExtAddress and ExtPanels. The refusal functions return the
 * sentence to show, or an empty string if nothing stands in the way. Definitions and addresses
 * carry their row as read, which lets a later save or delete notice that the stored row has
 * changed. Panels refer to tests by name, and a name with a trailing line break counts as the same
 * test. General stands for all departments when panels are listed.
 */
#include "orders/ExternalTests.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/basShared.h"

namespace qv::orders {

namespace {

// The panel lists read General as every department at once. Case and outer blanks are ignored, so
// GENERAL and General are one.
bool isGeneral(const QString& department)
{
    return department.trimmed().compare(QLatin1String("GENERAL"), Qt::CaseInsensitive) == 0;
}

namespace externaltests {
const QString CodeUsed = QStringLiteral("Code already used!\nEnter new Code");

QStringList column(const QString& sql, const db::Params& params = {})
{
    QStringList out;
    for (const db::Row& r : db::rows(0, sql, params))
        out << r[0].toString();
    return out;
}
} // namespace externaltests

// Works on a copy and leaves the caller's definition as typed. Adding and saving both pass through
// it, so the duplicate check compares the same text that is written.
ExtDefinition trimmed(const ExtDefinition& d)
{
    ExtDefinition t = d;
    for (QString* s : {&t.code, &t.name, &t.normalRange, &t.units, &t.sendTo, &t.comment, &t.sampleType})
        *s = s->trimmed();
    return t;
}

// AddExtDefinition and SaveExtDefinitions both take their columns from here, so a new field needs
// its column here and in the SELECT of ExtDefinitions. PrintPriority is not among them;
// SaveExtDefinitions appends it from the row's position.
db::Values definitionValues(const ExtDefinition& d, const QString& department)
{
    return {{QStringLiteral("QlnCode"), d.code},
            {QStringLiteral("Department"), department},
            {QStringLiteral("AnalyteName"), d.name},
            {QStringLiteral("NormalRange"), d.normalRange},
            {QStringLiteral("Units"), d.units},
            {QStringLiteral("SendTo"), d.sendTo},
            {QStringLiteral("Comment"), d.comment},
            {QStringLiteral("InUse"), d.inUse ? 1 : 0},
            {QStringLiteral("SampleType"), d.sampleType}};
}

// A stored name may end in a line break typed into the old editor.
QString withoutLineBreak(QString s)
{
    while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}

// The stored test names of a panel that show as the name given: the tree
// shows them without a trailing line break, and the same test may stand
// there under both spellings.
QStringList storedPanelTestNames(const QString& panel, const QString& test, const QString& department)
{
    QStringList out;
    for (const QString& stored :
         externaltests::column(QStringLiteral("SELECT DISTINCT TestName FROM ExtPanels WHERE PanelName = ? "
                                              "AND Department = ?"),
                               {panel, department}))
        if (withoutLineBreak(stored) == test)
            out << stored;
    return out;
}

} // namespace

QStringList ExtDepartments()
{
    return externaltests::column(QStringLiteral("SELECT DISTINCT Department FROM ExternalDefinitions WHERE Department IS NOT NULL "
                                 "ORDER BY Department"));
}

QList<ExtDefinition> ExtDefinitions(const QString& department)
{
    QList<ExtDefinition> out;
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT QlnCode, AnalyteName, NormalRange, Units, SendTo, Comment, InUse, SampleType "
                                 "FROM ExternalDefinitions WHERE Department = ? "
                                 "ORDER BY COALESCE(AnalyteName, ''), EntryNum"),
                  {department})) {
        ExtDefinition d;
        d.code = r["QlnCode"].toString();
        d.name = r["AnalyteName"].toString();
        d.normalRange = r["NormalRange"].toString();
        d.units = r["Units"].toString();
        d.sendTo = r["SendTo"].toString();
        d.comment = r["Comment"].toString();
        d.inUse = !r["InUse"].isNull() && r["InUse"].toInt() == 1;
        d.sampleType = r["SampleType"].toString();
        // Keeps the row as read beside the fields that may be edited, since a guarded write needs
        // the values as loaded.
        d.stored = r;
        out << d;
    }
    return out;
}

// Sorted by Code and not by the names returned, so that an entry here pairs by position with the
// entry of ExtAddressCodes.
QStringList ExtAddressNames()
{
    return externaltests::column(QStringLiteral("SELECT Addr0 FROM ExtAddress ORDER BY Code"));
}

QStringList ExtAddressCodes()
{
    return externaltests::column(QStringLiteral("SELECT Code FROM ExtAddress ORDER BY Code"));
}

QStringList ExtUnitTexts()
{
    return ListTexts(QStringLiteral("UN"), false);
}

// Returns the first reason found: name, code, address, then the database look-up, which runs only
// once those three are filled. A code is taken per department, so the same code may stand under
// two departments.
QString ExtDefinitionRefusal(const ExtDefinition& given, const QString& department)
{
    const ExtDefinition d = trimmed(given);
    if (d.name.isEmpty())
        return QStringLiteral("Enter Test Name");
    if (d.code.isEmpty())
        return QStringLiteral("Enter Test Code");
    if (d.sendTo.isEmpty())
        return QStringLiteral("Enter 'Send To' Address");
    if (db::exists(0, QStringLiteral("SELECT 1 FROM ExternalDefinitions WHERE QlnCode = ? AND Department = ?"),
                   {d.code, department}))
        return externaltests::CodeUsed;
    return {};
}

// A new definition is in use whatever the caller set. The check and the insert share one
// transaction, and both refusals return before the commit. If another workstation stores the code
// between check and insert, writeUnlessTaken gives false and the user gets the same sentence as
// for a code found by the check.
QString AddExtDefinition(const ExtDefinition& given, const QString& department)
{
    ExtDefinition d = trimmed(given);
    d.inUse = true;
    db::Transaction tx;
    if (const QString refusal = ExtDefinitionRefusal(d, department); !refusal.isEmpty())
        return refusal;
    if (!db::writeUnlessTaken(tx.connection(), [&] {
            db::insert(tx.connection(), QStringLiteral("ExternalDefinitions"), definitionValues(d, department));
        }))
        return externaltests::CodeUsed;
    tx.commit();
    return {};
}

// Panels are searched within the department, and the alphabetically first one is named; results
// are matched by the test name alone. RemoveExtDefinition does not ask this itself, so its caller
// has to.
QString ExtRemovalRefusal(const QString& name, const QString& department)
{
    const QList<db::Row> panel =
        db::rows(0, QStringLiteral("SELECT PanelName FROM ExtPanels WHERE Department = ? AND TestName = ? "
                                   "ORDER BY PanelName LIMIT 1"),
                 {department, name});
    if (!panel.isEmpty())
        return QStringLiteral("Cannot Remove %1 from list.\nIt is used in %2 Panel.")
            .arg(name, panel.first()["PanelName"].toString());
    if (db::exists(0, QStringLiteral("SELECT 1 FROM ExtResults WHERE Analyte = ?"), {name}))
        return QStringLiteral("Cannot Remove %1 from list.\nResults are present.").arg(name);
    return {};
}

void RemoveExtDefinition(const db::Values& key, const db::Values& loaded)
{
    db::deleteLoaded(db::Cnxn(0), QStringLiteral("ExternalDefinitions"), key, loaded);
}

// Writes the whole list in one transaction. PrintPriority is the row's position counted from 1,
// and a row without a code is skipped but still uses up its number: codes A, blank, C store 1 and
// 3.
void SaveExtDefinitions(const QString& department, const QList<ExtDefinition>& rows)
{
    db::Transaction tx;
    for (int i = 0; i < rows.size(); ++i) {
        const ExtDefinition d = trimmed(rows[i]);
        if (d.code.isEmpty())
            continue;
        db::Values v = definitionValues(d, department);
        v.append({QStringLiteral("PrintPriority"), i + 1});
        db::upsert(db::Cnxn(0), QStringLiteral("ExternalDefinitions"),
                   {QStringLiteral("QlnCode"), QStringLiteral("Department")}, v);
    }
    tx.commit();
}

// Writes only the edited rows, then numbers the whole list. The edits go first so that the UPDATE
// finds a code they have just added or changed. The entries of order must be codes as stored,
// since they are trimmed only for the blank test.
void SaveExtDefinitionEdits(const QString& department, const QList<db::RowEdit>& edits, const QStringList& order)
{
    db::Transaction tx;
    for (const db::RowEdit& e : edits)
        db::writeEdit(tx.connection(), e);
    for (int i = 0; i < order.size(); ++i)
        if (!order[i].trimmed().isEmpty())
            db::exec(tx.connection(),
                     QStringLiteral("UPDATE ExternalDefinitions SET PrintPriority = ? WHERE QlnCode = ? AND Department = ?"),
                     {i + 1, order[i], department});
    tx.commit();
}

// ---------------------------------------------------------------- addresses

QList<ExtAddressRow> ExtAddresses()
{
    QList<ExtAddressRow> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Addr0, Addr1, addr2, addr3, Phone, FAX "
                                                       "FROM ExtAddress ORDER BY Code")))
        out << ExtAddressRow{r["Code"].toString(),  r["Addr0"].toString(), r["Addr1"].toString(),
                             r["addr2"].toString(), r["addr3"].toString(), r["Phone"].toString(),
                             r["FAX"].toString(), r};
    return out;
}

QString ExtAddressRefusal(const ExtAddressRow& a)
{
    if (a.addr0.trimmed().isEmpty())
        return QStringLiteral("First line of Address must be filled.");
    if (a.code.trimmed().isEmpty())
        return QStringLiteral("Code must be entered.");
    return {};
}

bool ExtAddressExists(const QString& code)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM ExtAddress WHERE Code = ?"), {code.trimmed()});
}

namespace {
namespace externaltests {

// The columns besides Code that decide whether an address is unchanged. Save, delete and the
// ChangedElsewhere report share this list; a column left out of it could be changed elsewhere
// without being noticed.
const QStringList& addressColumns()
{
    static const QStringList columns{QStringLiteral("Addr0"), QStringLiteral("Addr1"), QStringLiteral("addr2"),
                                     QStringLiteral("addr3"), QStringLiteral("Phone"), QStringLiteral("FAX")};
    return columns;
}

db::Values addressAsRead(const db::Row& asRead)
{
    db::Values loaded;
    for (const QString& c : addressColumns())
        loaded.append({c, asRead[c].value()});
    return loaded;
}

} // namespace externaltests
} // namespace

// An empty asRead means that no stored address was chosen: the upsert then goes by code and
// replaces a row already stored under it. Otherwise the UPDATE takes effect only while the row
// still has the values in asRead. The code is stored trimmed and in capitals, so abc becomes ABC.
void SaveExtAddress(const ExtAddressRow& a, const db::Row& asRead)
{
    const db::Values values{{QStringLiteral("Code"), a.code.trimmed().toUpper()},
                            {QStringLiteral("Addr0"), a.addr0},
                            {QStringLiteral("Addr1"), a.addr1},
                            {QStringLiteral("addr2"), a.addr2},
                            {QStringLiteral("addr3"), a.addr3},
                            {QStringLiteral("Phone"), a.phone},
                            {QStringLiteral("FAX"), a.fax}};
    if (asRead.count() == 0) {
        db::upsert(db::Cnxn(0), QStringLiteral("ExtAddress"), {QStringLiteral("Code")}, values);
        return;
    }
    // The address chosen from the list: replaced only as the list showed it.
    db::Connection& c = db::Cnxn(0);
    // The question marks are filled by position, so params is built in the order of the text: the
    // seven new values, the code as read, then the comparison values.
    QStringList set;
    db::Params params;
    for (const auto& [column, value] : values) {
        set.append(db::ident(column) + QStringLiteral(" = ?"));
        params.append(value);
    }
    // The row is found by the code as read and not by the one typed, since the SET part may change
    // Code itself.
    const db::Values key{{QStringLiteral("Code"), asRead["Code"].value()}};
    QString sql = QStringLiteral("UPDATE ExtAddress SET %1 WHERE Code = ?").arg(set.join(QStringLiteral(", ")));
    params.append(asRead["Code"].value());
    for (const auto& [column, value] : externaltests::addressAsRead(asRead)) {
        sql += QStringLiteral(" AND ");
        db::appendSameAsLoaded(c.dialect(), column, value, sql, params);
    }
    // No row updated means that the address was changed or deleted since it was read. It is
    // reported by exception and not inserted anew.
    if (db::exec(c, sql, params) < 1)
        throw db::ChangedElsewhere(QStringLiteral("ExtAddress"), key, externaltests::addressColumns(), sql, __LINE__);
}

void DeleteExtAddress(const db::Row& asRead)
{
    db::deleteLoaded(db::Cnxn(0), QStringLiteral("ExtAddress"), {{QStringLiteral("Code"), asRead["Code"].value()}},
                     externaltests::addressAsRead(asRead));
}

// ---------------------------------------------------------------- panels

QString ExtTreeKey(const QString& name)
{
    // Files a name under its first character after trimming: ferritin goes under F, 17-OHP under
    // #1. An empty name, or one starting with anything else, goes to ExtOtherNode.
    const QString t = name.trimmed();
    if (t.isEmpty())
        return ExtOtherNode;
    const QChar c = t.at(0).toUpper();
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return QString(c);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return QStringLiteral("#") + c;
    return ExtOtherNode;
}

QStringList ExtPanelDepartments()
{
    QStringList out{QStringLiteral("General")};
    for (const QString& d : ExtDepartments())
        if (!isGeneral(d))
            out << d;
    return out;
}

QStringList ExtPanelTestNames(const QString& department)
{
    QStringList names =
        isGeneral(department)
            ? externaltests::column(QStringLiteral("SELECT AnalyteName FROM ExternalDefinitions WHERE AnalyteName IS NOT NULL "
                                    "ORDER BY AnalyteName"))
            : externaltests::column(QStringLiteral("SELECT AnalyteName FROM ExternalDefinitions WHERE AnalyteName IS NOT NULL "
                                    "AND Department = ? ORDER BY AnalyteName"),
                     {department});
    // trimmed() also takes off a trailing line break, so the names match those that ExtPanelTree
    // shows.
    for (QString& n : names)
        n = n.trimmed();
    return names;
}

QList<ExtPanel> ExtPanelTree(const QString& department)
{
    const QString sql = QStringLiteral("SELECT PanelName, TestName FROM ExtPanels %1 GROUP BY PanelName, TestName "
                                       "ORDER BY PanelName, TestName");
    const QList<db::Row> rows = isGeneral(department)
                                    ? db::rows(0, sql.arg(QString()))
                                    : db::rows(0, sql.arg(QStringLiteral("WHERE Department = ?")), {department});
    QList<ExtPanel> out;
    for (const db::Row& r : rows) {
        // The query sorts by panel, so comparing with the last entry is enough to see a new one.
        // Under General, panels of the same name from several departments become one entry.
        const QString panel = r["PanelName"].toString();
        if (out.isEmpty() || out.last().name != panel)
            out.append({panel, {}});
        const QString test = withoutLineBreak(r["TestName"].toString());
        if (!out.last().tests.contains(test))
            out.last().tests << test;
    }
    return out;
}

// Under General the tree shows the panels of every department, so a test added there joins the
// department that has the panel: one stored only under Biochemistry gets the row in Biochemistry.
// A panel not stored anywhere stays with the department shown. The return value is the department
// written to.
QString AddExtPanelTest(const QString& panel, const QString& test, const QString& shownDepartment)
{
    QString department = shownDepartment;
    if (isGeneral(shownDepartment)
        && !db::exists(0, QStringLiteral("SELECT 1 FROM ExtPanels WHERE PanelName = ? AND Department = ?"),
                       {panel, shownDepartment})) {
        const QString owner = ExtPanelDepartmentOf(panel);
        if (!owner.isEmpty())
            department = owner;
    }
    // The test tree shows names without the line break an older editor
    // stored with some; the definition is found under either spelling.
    QString code;
    // The IN list fetches the four spellings, and the comparison without the line break picks the
    // match, lowest EntryNum first. If none matches, code stays empty and the row is still
    // inserted.
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT AnalyteName, QlnCode FROM ExternalDefinitions "
                                 "WHERE AnalyteName IN (?, ?, ?, ?) ORDER BY EntryNum"),
                  {test, QString(test + QStringLiteral("\r\n")), QString(test + QLatin1Char('\n')),
                   QString(test + QLatin1Char('\r'))}))
        if (db::boundKey(withoutLineBreak(r["AnalyteName"].toString())) == db::boundKey(test)) {
            code = r["QlnCode"].toString();
            break;
        }
    db::insert(db::Cnxn(0), QStringLiteral("ExtPanels"),
               {{QStringLiteral("PanelName"), panel},
                {QStringLiteral("Content"), code},
                {QStringLiteral("TestName"), test},
                {QStringLiteral("Department"), department}});
    return department;
}

int RemoveExtPanelTest(const QString& panel, const QString& test, const QString& department)
{
    // Both spellings of a test go together, otherwise the tree would still show the name after a
    // removal. General is not widened here as it is in ExtPanelTree, so the caller passes the
    // department that holds the rows.
    db::Transaction tx;
    int removed = 0;
    for (const QString& stored : storedPanelTestNames(panel, test, department))
        removed += int(db::exec(tx.connection(),
                                QStringLiteral("DELETE FROM ExtPanels WHERE PanelName = ? AND TestName = ? "
                                               "AND Department = ?"),
                                {panel, stored, department}));
    tx.commit();
    return removed;
}

int RemoveExtPanel(const QString& panel, const QString& department)
{
    return int(db::exec(0, QStringLiteral("DELETE FROM ExtPanels WHERE PanelName = ? AND Department = ?"),
                        {panel, department}));
}

// Without a test, gives the first department in sort order that has the panel; with one, the first
// whose panel contains it, line breaks aside. The result is empty if there is none, which
// AddExtPanelTest relies on.
QString ExtPanelDepartmentOf(const QString& panel, const QString& test)
{
    if (test.isEmpty())
        return db::scalar(0, QStringLiteral("SELECT Department FROM ExtPanels WHERE PanelName = ? "
                                            "ORDER BY Department LIMIT 1"),
                          {panel})
            .toString();
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Department, TestName FROM ExtPanels WHERE PanelName = ? "
                                                       "ORDER BY Department"),
                                     {panel}))
        if (db::boundKey(withoutLineBreak(r["TestName"].toString())) == db::boundKey(test))
            return r["Department"].toString();
    return QString();
}

} // namespace qv::orders
