/*
 * Keeps the mean and SD limits of control materials in two tables of like shape, one per
 * department. createControlMaterial lays down a material's rows without limits, readLimits hands
 * them out as rows for a grid, and typeLimit and pasteLimits write back by comparing with what
 * that grid last held. The caller therefore has to keep its loaded values in step with each
 * successful write. saveLimit passes no earlier value to compare with. Nothing is held here
 * between calls; the state is the database and the caller's rows.
 */
#include "review/ControlLimits.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include <QHash>
#include <algorithm>

namespace qv::review {

namespace controllimits {

QString tableOf(LimitsDept dept)
{
    return dept == LimitsDept::Bio ? QStringLiteral("Controls") : QStringLiteral("CoagControls");
}

// Gives the bare column name for the write helpers. `1sd` starts with a digit, so SQL text written
// by hand must put it in double quotes, as readLimits does.
QString columnOf(LimitColumn column)
{
    return column == LimitColumn::Mean ? QStringLiteral("mean") : QStringLiteral("1sd");
}

// An absent limit is bound as a null, so clearing a cell stores NULL and not a limit of 0.
QVariant bound(const std::optional<double>& v)
{
    return v ? QVariant(*v) : db::nullDouble();
}

std::optional<double> read(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.toDouble();
}

} // namespace controllimits

using namespace controllimits;

QStringList controlMaterialNames(LimitsDept dept)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DISTINCT ControlName FROM %1 ORDER BY ControlName").arg(tableOf(dept))))
        out << r[0].trimmed();
    return out;
}

QList<LimitRow> readLimits(LimitsDept dept, const QString& material)
{
    // A code can have several definitions, so the name comes from a one-row subselect that prefers
    // a definition in use. A plain join would list the test once per definition.
    const QString sql =
        dept == LimitsDept::Bio
            ? QStringLiteral("SELECT c.Parameter, c.mean, c.\"1sd\" AS sd, "
                             "(SELECT t.LongName FROM BioTestDefinitions t WHERE t.Code = c.Parameter "
                             "ORDER BY CASE WHEN t.InUse = 1 THEN 0 ELSE 1 END LIMIT 1) AS TestName "
                             "FROM Controls c WHERE c.ControlName = ? ORDER BY c.Parameter")
            : QStringLiteral("SELECT c.Parameter, c.mean, c.\"1sd\" AS sd, "
                             "(SELECT t.TestName FROM CoagTestDefinitions t WHERE t.Code = c.Parameter "
                             "ORDER BY CASE WHEN t.InUse = 1 THEN 0 ELSE 1 END LIMIT 1) AS TestName "
                             "FROM CoagControls c WHERE c.ControlName = ? ORDER BY c.Parameter");
    QList<LimitRow> out;
    for (const db::Row& r : db::rows(0, sql, {material})) {
        LimitRow row;
        row.code = r["Parameter"].trimmed();
        if (!r["TestName"].isNull())
            row.name = r["TestName"].trimmed();
        else
            row.name = dept == LimitsDept::Bio ? QStringLiteral("???") : row.code;
        row.mean = read(r["mean"]);
        row.sd = read(r["sd"]);
        out << row;
    }
    return out;
}

QString materialName(LimitsDept dept, const QString& typed)
{
    // The entry screen knows a control sample by its chart number, which it
    // compares in upper case.
    return dept == LimitsDept::Bio ? typed.trimmed().toUpper() : typed.trimmed();
}

NewMaterial createControlMaterial(LimitsDept dept, const QString& typed)
{
    const QString name = materialName(dept, typed);
    if (name.isEmpty())
        return {NewMaterial::NoName, name};
    db::Transaction tx;
    db::Connection& c = tx.connection();
    const QString table = tableOf(dept);
    // Asked before the insert and again after a lost one. It folds no letter case itself, so a
    // match in another case rests on the database's comparison.
    const auto stored = [&] {
        return db::scalar(c, QStringLiteral("SELECT ControlName FROM %1 WHERE ControlName = ? ORDER BY ControlName LIMIT 1")
                                 .arg(table),
                          {name});
    };
    if (const db::Field existing = stored(); !existing.isNull())
        return {NewMaterial::Exists, existing.trimmed()};
    QList<db::Params> rows;
    for (const db::Row& r : db::rows(c, dept == LimitsDept::Bio
                                            ? QStringLiteral("SELECT DISTINCT Code FROM BioTestDefinitions WHERE InUse = 1 ORDER BY Code")
                                            : QStringLiteral("SELECT DISTINCT Code FROM CoagTestDefinitions WHERE InUse = 1 ORDER BY Code")))
        if (!r[0].trimmed().isEmpty())
            rows << db::Params{name, r[0].trimmed()};
    if (rows.isEmpty())
        return {NewMaterial::NoTestInUse, name};
    // Another workstation making the same material at the same moment wins;
    // this one is told it exists, as if it had been a moment later.
    if (!db::writeUnlessTaken(c, [&] {
            // Only the name and the code are written; the limits stay unset until saveLimit,
            // typeLimit or pasteLimits fills them.
            db::insertRows(c, table, {QStringLiteral("ControlName"), QStringLiteral("Parameter")}, rows);
        })) {
        const db::Field existing = stored();
        return {NewMaterial::Exists, existing.isNull() ? name : existing.trimmed()};
    }
    tx.commit();
    return {NewMaterial::Made, name};
}

QString newMaterialRefusal(LimitsDept dept, const NewMaterial& made)
{
    switch (made.outcome) {
    case NewMaterial::Exists:
        return QStringLiteral("The control \"%1\" exists already: choose it from the list.").arg(made.name);
    case NewMaterial::NoTestInUse:
        // Both texts go in through one arg call, so a typed name that itself contains "%1" is not
        // substituted again.
        return QStringLiteral("No %1 test is in use: the control \"%2\" was not made.")
            .arg(dept == LimitsDept::Bio ? QStringLiteral("biochemistry") : QStringLiteral("coagulation"), made.name);
    case NewMaterial::Made:
    case NewMaterial::NoName:
        break;
    }
    return {};
}

// Judges the text character by character: "-1.5" passes, "1-" fails because the minus is not
// first, and "1.2.3" fails because a second point falls through to the digit check. An empty text
// passes, so a cell can be cleared.
bool limitTextAccepted(const QString& text)
{
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('-') && i == 0)
            continue;
        if (ch == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString limitTextRefusal()
{
    return QStringLiteral("Mean and 1 SD take numbers only.");
}

// The whole text must pass before Val sees it, so "12a" gives no value instead of a partial
// number. "-.5" gives -0.5.
std::optional<double> cellValue(const QString& text)
{
    const QString t = text.trimmed();
    if (!limitTextAccepted(t) || std::none_of(t.cbegin(), t.cend(), [](QChar ch) { return ch.isDigit(); }))
        return std::nullopt;
    return Val(t);
}

void saveLimit(LimitsDept dept, const QString& material, const QString& code, LimitColumn column,
               std::optional<double> value)
{
    db::upsert(db::Cnxn(0), tableOf(dept), {QStringLiteral("ControlName"), QStringLiteral("Parameter")},
               {{"ControlName", material}, {"Parameter", code}, {columnOf(column), bound(value)}}, {columnOf(column)});
}

// `loaded` must follow each write: after 4.2 is changed to 4.5, typing 4.6 has to come with 4.5 as
// loaded, or this workstation's own write looks like a change made elsewhere.
void typeLimit(LimitsDept dept, const QString& material, const QString& code, LimitColumn column,
               std::optional<double> loaded, std::optional<double> value)
{
    db::RowEdit e{tableOf(dept), {{QStringLiteral("ControlName"), material}, {QStringLiteral("Parameter"), code}}};
    e.set(columnOf(column), loaded ? QVariant(*loaded) : QVariant(), bound(value));
    db::writeEdit(db::Cnxn(0), e);
}

void pasteLimits(LimitsDept dept, const QString& material, const QList<LimitRow>& shown,
                 const QList<LimitRow>& copied)
{
    QHash<QString, LimitRow> byCode;
    for (const LimitRow& r : copied)
        byCode.insert(db::boundKey(r.code), r);
    QList<db::RowEdit> edits;
    for (const LimitRow& target : shown) {
        const auto it = byCode.constFind(db::boundKey(target.code));
        if (it == byCode.cend())
            continue;
        // Both values go over what the grid showed, the same pasted value
        // too: another workstation's change to it is not written over.
        db::RowEdit e{tableOf(dept), {{QStringLiteral("ControlName"), material}, {QStringLiteral("Parameter"), target.code}}};
        // A copied limit that is absent is pasted too: a block row with mean 4.2 and no SD, put
        // over 4.0 and 0.1, leaves mean 4.2 and the SD NULL.
        e.set(columnOf(LimitColumn::Mean), target.mean ? QVariant(*target.mean) : QVariant(), bound(it->mean));
        e.set(columnOf(LimitColumn::Sd), target.sd ? QVariant(*target.sd) : QVariant(), bound(it->sd));
        edits << e;
    }
    if (edits.isEmpty())
        return;
    // The edits of all tests share this transaction, so a refusal on a later test does not leave
    // the earlier ones pasted.
    db::Transaction tx;
    db::writeEdits(tx.connection(), edits);
    tx.commit();
}

QString pasteRefusal(const QString& material, const QStringList& changed)
{
    return QStringLiteral("The limits of control %1 were changed at another workstation after the grid was drawn (%2). "
                          "Nothing was pasted; the grid now shows the limits as stored, and the copied values are "
                          "still held: press Paste Data again to write them over these.")
        .arg(material, changed.join(QStringLiteral(", ")));
}

} // namespace qv::review
