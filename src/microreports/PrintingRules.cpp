#include "microreports/PrintingRules.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace qv {

QStringList PrintingRuleTypes()
{
    return {QStringLiteral("Organisms"), QStringLiteral("Generic Results")};
}

QStringList PrintingRuleNames(const QString& type)
{
    QStringList out;
    if (type != QLatin1String("Organisms"))
        return out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Name FROM Organisms ORDER BY Name")))
        out.append(r["Name"].toString());
    return out;
}

QList<PrintingRule> LoadPrintingRules(const QString& type)
{
    QList<PrintingRule> out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT TestName, Criteria, Type, Bold, Italic, Underline FROM PrintingRules "
                                    "WHERE Type = ? ORDER BY Counter"),
                  {type})) {
        PrintingRule rule;
        rule.TestName = r["TestName"].toString();
        rule.Criteria = r["Criteria"].toString();
        rule.Type = r["Type"].toString();
        rule.Bold = r["Bold"].toInt() != 0;
        rule.Italic = r["Italic"].toInt() != 0;
        rule.Underline = r["Underline"].toInt() != 0;
        out.append(rule);
    }
    return out;
}

QString PrintingRuleRefusal(const PrintingRule& rule, const QList<PrintingRule>& shown)
{
    if (rule.TestName.isEmpty())
        return QStringLiteral("Please select test name");
    if (rule.Criteria.isEmpty())
        return QStringLiteral("Please enter criteria");
    if (!rule.Bold && !rule.Italic && !rule.Underline)
        return QStringLiteral("Please select atleast one formatting option");
    for (const PrintingRule& r : shown)
        if (r.TestName == rule.TestName)
            return QStringLiteral("Rule already exists");
    // The name is the table's key: a stored rule of the other type, not on
    // show, would be taken over by this one at the save.
    const QList<db::Row> stored =
        db::rows(0, QStringLiteral("SELECT Type FROM PrintingRules WHERE TestName = ?"), {rule.TestName});
    for (const db::Row& r : stored)
        if (r["Type"].trimmed().compare(rule.Type.trimmed(), Qt::CaseInsensitive) != 0)
            return QStringLiteral("Rule already exists");
    return {};
}

void SavePrintingRules(const QList<PrintingRule>& rules)
{
    // The name is the key, compared as the table compares it (any case): of
    // rules sharing a name the last shown is the one stored.
    QList<db::Params> rows;
    QStringList keys;
    for (const PrintingRule& r : rules) {
        const QString name = r.TestName.trimmed();
        if (name.isEmpty())
            continue;
        const db::Params row{name, r.Criteria, r.Type, int(r.Bold), int(r.Italic), int(r.Underline)};
        const qsizetype at = keys.indexOf(name.toCaseFolded());
        if (at >= 0) {
            rows[at] = row;
        } else {
            keys.append(name.toCaseFolded());
            rows.append(row);
        }
    }
    if (rows.isEmpty())
        return;
    db::Transaction tx;
    db::upsertRows(tx.connection(), QStringLiteral("PrintingRules"), {QStringLiteral("TestName")},
                   {QStringLiteral("TestName"), QStringLiteral("Criteria"), QStringLiteral("Type"),
                    QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline")},
                   rows);
    tx.commit();
}

} // namespace qv
