#include "frame/core/OptionEdits.h"
#include "db/GuardedWrite.h"
#include "frame/core/SystemOptionUpdate.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/DepartmentOffsets.h"
#include "frame/core/OptionPasswords.h"
#include "frame/core/Passwords.h"
#include "frame/core/basOptions.h"
#include <QSet>

namespace qv {

namespace {

// Finds a row's key as the loaders do: without regard to case or the blanks around it.
const QString kSameKey = QStringLiteral("UPPER(TRIM(Description)) = ?");
const QString kSystemRow = QStringLiteral("(UserName IS NULL OR TRIM(UserName) = '')");

QString normalKey(const QString& key)
{
    return key.trimmed().toUpper();
}

// A user's row needs a user: without one it would become a system row.
void requireUser(const QString& userName)
{
    if (userName.trimmed().isEmpty())
        fail(QStringLiteral("No user is logged on"));
}

} // namespace

namespace optionedits {
// The order in which the option load applies the rows: the last row of a key wins.
const QString kLoadOrder = QStringLiteral("CASE WHEN ListOrder IS NULL THEN 0 ELSE 1 END, ListOrder, OptionID");

// The rows of a key that hold the installation's setting. A system key is
// one setting whatever screen wrote its row: the option editor stamps its
// editor's name in UserName, and the load reads every row of the key. Of a
// key each user keeps his own row of, only the rows of no user.
QString systemRowsOf(const QString& key)
{
    return IsUsersOwnOptionKey(key) ? QStringLiteral(" AND ") + kSystemRow : QString();
}
} // namespace optionedits

bool IsUsersOwnOptionKey(const QString& key)
{
    static const QSet<QString> own = [] {
        QSet<QString> s;
#define QV_OWN(name, kind, type, initial) s.insert(QStringLiteral(#name).toUpper());
        QV_USER_OPTIONS(QV_OWN)
#undef QV_OWN
        return s;
    }();
    const QString k = normalKey(key);
    return own.contains(k) || k.contains(QLatin1Char('.'));
}

QString OptionDisplayValue(const QString& contents)
{
    const QString t = contents.trimmed();
    if (t == QLatin1String("1"))
        return QStringLiteral("True");
    if (t == QLatin1String("0"))
        return QStringLiteral("False");
    return t;
}

QString OptionStoredValue(const QString& display)
{
    if (display == QLatin1String("True"))
        return QStringLiteral("1");
    if (display == QLatin1String("False"))
        return QStringLiteral("0");
    return display;
}

QString TypedOptionValue(const QString& key, const QString& typed)
{
    if (!IsSwitchOption(key))
        return typed;
    const QString t = typed.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return t;
}

QString RefusedOptionValue(const QString& key, const QString& typed)
{
    const QString stored = TypedOptionValue(key, typed);
    if (!IsSwitchOption(key) || stored == QLatin1String("1") || stored == QLatin1String("0"))
        return {};
    return QStringLiteral("%1 is a switch: type True or False (or 1 or 0).").arg(normalKey(key));
}

QString RestartNote(const QString& key)
{
    // The department switches decide the screens' tabs and lists as they load,
    // SHOWIQ200 the urinalysis work list of the menu as the program starts.
    const bool atStart = (normalKey(key).startsWith(QLatin1String("DEPT")) && IsSwitchOption(key))
                         || normalKey(key) == QLatin1String("SHOWIQ200");
    if (!atStart)
        return {};
    return QStringLiteral("%1 is saved. The menus and screens show the change when Quorvane is started again.")
        .arg(normalKey(key));
}

QString RefusedOffsets(const QList<OptionLine>& lines)
{
    QList<QPair<QString, QString>> typed;
    for (const OptionLine& line : lines)
        if (IsDepartmentOffsetKey(line.key))
            typed.append({line.key, line.value});
    if (typed.isEmpty())
        return {};
    QList<QPair<QString, QString>> stored;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Description, Contents FROM Options WHERE UPPER(TRIM("
                                                       "Description)) IN ('SEMENOFFSET', 'MICROOFFSET', 'HISTOOFFSET', "
                                                       "'CYTOOFFSET') ORDER BY ") + optionedits::kLoadOrder))
        stored.append({r[0].toString(), r[1].toString()});
    DepartmentOffsets offsets;
    offsets.apply(stored);
    offsets.apply(typed);
    return offsets.clash();
}

QList<OptionLine> ReadSystemOptions()
{
    // One line a system key: the row the load applies (the last in its
    // order), whoever wrote it. Of a key each user keeps his own row of, the
    // rows of no user.
    QList<OptionLine> out;
    const auto rows = db::rows(0, QStringLiteral("SELECT Description, Contents, UserName FROM Options ORDER BY "
                                                 "UPPER(TRIM(Description)), ") +
                                      optionedits::kLoadOrder);
    for (const db::Row& r : rows) {
        const QString key = normalKey(r[0].toString());
        if (IsUsersOwnOptionKey(key)) {
            if (r[2].toString().trimmed().isEmpty())
                out.append({key, OptionDisplayValue(r[1].toString())});
            continue;
        }
        const OptionLine line{key, OptionDisplayValue(r[1].toString())};
        if (!out.isEmpty() && out.last().key == key && !IsUsersOwnOptionKey(out.last().key))
            out.last() = line;
        else
            out.append(line);
    }
    return out;
}

void UpdateSystemOptions(const QList<OptionLine>& changed)
{
    db::Transaction tx(db::Cnxn(0));
    for (const OptionLine& line : changed) {
        const QString key = normalKey(line.key);
        const QString contents =
            StoredOptionValue(key, IsSwitchOption(key) ? TypedOptionValue(key, line.value) : OptionStoredValue(line.value));
        // Every row of the key the load may apply, so that the value shown is the one used.
        db::exec(0,
                 QStringLiteral("UPDATE Options SET Description = ?, Contents = ? WHERE ") + kSameKey +
                     optionedits::systemRowsOf(key),
                 {key, contents, key});
    }
    tx.commit();
}

void UpdateShownSystemOptions(const QList<ShownOptionLine>& changed)
{
    db::Transaction tx(db::Cnxn(0));
    QList<OptionLine> lines;
    for (const ShownOptionLine& line : changed) {
        const QString key = normalKey(line.key);
        const QString sql = QStringLiteral("SELECT Contents FROM Options WHERE ") + kSameKey +
                            optionedits::systemRowsOf(key) + QStringLiteral(" ORDER BY ") + optionedits::kLoadOrder;
        const QList<db::Row> rows = db::rows(0, sql, {key});
        bool asLoaded = false;
        if (!IsUsersOwnOptionKey(key)) // the row the list showed: the one the load applies
            asLoaded = !rows.isEmpty() && OptionDisplayValue(rows.last()[0].toString()) == line.atLoad;
        else
            for (const db::Row& r : rows)
                asLoaded = asLoaded || OptionDisplayValue(r[0].toString()) == line.atLoad;
        if (!asLoaded)
            throw db::ChangedElsewhere(QStringLiteral("Options"), {{QStringLiteral("Description"), key}}, {key}, sql,
                                       __LINE__);
        lines.append({line.key, line.value});
    }
    UpdateSystemOptions(lines);
    tx.commit();
}

void AddSystemOption(const QString& key, const QString& contents)
{
    // A key that exists is edited where it is (every row the load may apply),
    // never added a second time.
    const QString value = StoredOptionValue(key, TypedOptionValue(key, contents));
    db::Transaction tx(db::Cnxn(0));
    const db::Field id = db::scalar(0,
                                    QStringLiteral("SELECT OptionID FROM Options WHERE ") + kSameKey +
                                        optionedits::systemRowsOf(key) + QStringLiteral(" ORDER BY OptionID LIMIT 1"),
                                    {normalKey(key)});
    if (id.isNull())
        db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES (?, ?)"), {key, value});
    else if (IsUsersOwnOptionKey(key))
        db::exec(0, QStringLiteral("UPDATE Options SET Description = ?, Contents = ? WHERE OptionID = ?"),
                 {key, value, id.toLongLong()});
    else
        db::exec(0, QStringLiteral("UPDATE Options SET Description = ?, Contents = ? WHERE ") + kSameKey,
                 {key, value, normalKey(key)});
    tx.commit();
}

void AddOptionForEveryUser(const QString& key, const QString& contents)
{
    const QString value = StoredOptionValue(key, TypedOptionValue(key, contents));
    db::Transaction tx(db::Cnxn(0));
    const auto users = db::rows(0, QStringLiteral("SELECT Name FROM Users ORDER BY Name"));
    for (const db::Row& u : users)
        SetUserOption(u[0].toString(), key, value);
    tx.commit();
}

void StampOptionChange()
{
    QDateTime now = Clock::now();
    now.setTime(QTime(now.time().hour(), now.time().minute()));
    db::exec(0, QStringLiteral("INSERT INTO UPDATEs (upd, dtime) VALUES (?, ?)"), {QStringLiteral("Option"), now});
}

namespace optionedits {
// A password option read while it still held its password in plain text is
// guarded by its hash instead: the row is compared here, then hashed on the
// server through the road that takes a hash only, so that the plain text is
// never sent to find the row.
void guardPlainPasswordByItsHash(const OptionRowEdit& r, db::ColumnChange& c)
{
    const QString read = c.loaded.toString();
    if (c.column.compare(QLatin1String("Contents"), Qt::CaseInsensitive) != 0 || !IsPasswordOption(r.key)
        || c.loaded.isNull() || read.trimmed().isEmpty() || IsHashedPassword(read))
        return;
    const QString sql = QStringLiteral("SELECT Contents FROM Options WHERE OptionID = ?");
    const db::Field stored = db::scalar(0, sql, {r.optionId});
    if (stored.isNull() || stored.toString() != read)
        throw db::ChangedElsewhere(QStringLiteral("Options"), {{QStringLiteral("OptionID"), r.optionId}},
                                   {normalKey(r.key)}, sql, __LINE__);
    const QString hash = HashPassword(read);
    for (const db::Dialect::Bound& b : db::Cnxn(0).dialect().rehashOptionPassword(hash, r.optionId, read))
        db::exec(0, b.sql, b.values);
    c.loaded = hash;
}
} // namespace optionedits

void UpdateOptionRows(const QList<OptionRowEdit>& rows, const QString& editor)
{
    db::Transaction tx(db::Cnxn(0));
    for (const OptionRowEdit& r : rows) {
        db::RowEdit e{QStringLiteral("Options"), {{QStringLiteral("OptionID"), r.optionId}}};
        e.changes = r.changes;
        for (db::ColumnChange& c : e.changes)
            optionedits::guardPlainPasswordByItsHash(r, c);
        // A user's own row of a key each user keeps stays that user's: its value
        // is set for him, and it is not taken over under the editor's name.
        db::Values stamp{{QStringLiteral("ListOrder"), r.listOrder}};
        if (!IsUsersOwnOptionKey(r.key)
            || db::scalar(tx.connection(), QStringLiteral("SELECT COALESCE(TRIM(UserName), '') FROM Options WHERE OptionID = ?"),
                          {r.optionId})
                   .toString()
                   .isEmpty())
            stamp.prepend({QStringLiteral("UserName"), editor});
        try {
            db::writeEdit(tx.connection(), e, stamp);
        } catch (const db::ChangedElsewhere& changed) {
            throw db::ChangedElsewhere(QStringLiteral("Options"), e.key, {normalKey(r.key)}, changed.sql(), __LINE__);
        }
    }
    tx.commit();
}

QList<db::Row> ReadOptionsFiltered(bool byType, const QString& type, bool byCategory, const QString& category)
{
    QString sql = QStringLiteral("SELECT * FROM Options");
    db::Params params;
    QStringList where;
    if (byType) {
        where.append(QStringLiteral("OptType = ?"));
        params.append(type);
    }
    if (byCategory) {
        where.append(QStringLiteral("optCategory = ?"));
        params.append(category);
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += byCategory ? QStringLiteral(" ORDER BY CASE WHEN ListOrder IS NULL THEN 0 ELSE 1 END, ListOrder, OptionID")
                      : QStringLiteral(" ORDER BY OptionID");
    return db::rows(0, sql, params);
}

static QStringList distinctOf(const QString& column)
{
    QStringList out;
    const auto rows = db::rows(0, QStringLiteral("SELECT DISTINCT %1 FROM Options WHERE COALESCE(%1, '') <> '' "
                                                 "ORDER BY %1").arg(column));
    for (const db::Row& r : rows)
        out.append(r[0].toString());
    return out;
}

QStringList OptionTypes()
{
    return distinctOf(QStringLiteral("OptType"));
}

QStringList OptionCategories()
{
    return distinctOf(QStringLiteral("optCategory"));
}

QList<OptionLine> ReadUserOptions(const QString& userName)
{
    QList<OptionLine> out;
    const auto rows = db::rows(0,
                               QStringLiteral("SELECT Description, Contents FROM Options WHERE UserName = ? "
                                              "ORDER BY Description, OptionID"),
                               {userName});
    for (const db::Row& r : rows)
        out.append({r[0].trimmed(), OptionDisplayValue(r[1].toString())});
    return out;
}

void UpdateUserOptions(const QString& userName, const QList<OptionLine>& lines)
{
    requireUser(userName);
    const QString user = userName.trimmed();
    db::Transaction tx(db::Cnxn(0));
    for (const OptionLine& line : lines)
        db::exec(0,
                 QStringLiteral("UPDATE Options SET Description = ?, Contents = ?, UserName = ? WHERE ") + kSameKey +
                     QStringLiteral(" AND UserName = ?"),
                 {line.key.trimmed(), OptionStoredValue(line.value), user, normalKey(line.key), user});
    tx.commit();
}

void UpdateShownUserOptions(const QString& userName, const QList<ShownOptionLine>& changed)
{
    requireUser(userName);
    const QString user = userName.trimmed();
    db::Transaction tx(db::Cnxn(0));
    QList<OptionLine> lines;
    for (const ShownOptionLine& line : changed) {
        const QString key = normalKey(line.key);
        const QString sql =
            QStringLiteral("SELECT Contents FROM Options WHERE ") + kSameKey + QStringLiteral(" AND UserName = ?");
        bool asLoaded = false;
        for (const db::Row& r : db::rows(0, sql, {key, user}))
            asLoaded = asLoaded || OptionDisplayValue(r[0].toString()) == line.atLoad;
        if (!asLoaded)
            throw db::ChangedElsewhere(QStringLiteral("Options"), {{QStringLiteral("Description"), key}}, {key}, sql,
                                       __LINE__);
        lines.append({line.key, line.value});
    }
    UpdateUserOptions(user, lines);
    tx.commit();
}

void SetShownUserOptions(const QString& userName, const QList<ShownOptionLine>& lines)
{
    requireUser(userName);
    db::Transaction tx(db::Cnxn(0));
    QList<ShownOptionLine> written;
    for (const ShownOptionLine& line : lines) {
        const QString sql = QStringLiteral("SELECT Contents FROM Options WHERE ") + kSameKey +
                            QStringLiteral(" AND UserName = ? ORDER BY OptionID LIMIT 1");
        const QList<db::Row> found = db::rows(0, sql, {normalKey(line.key), userName});
        const QString now = found.isEmpty() ? QString() : found.first()[0].trimmed();
        if (!found.isEmpty() && now != line.atLoad.trimmed()) {
            // Changed here too, to another value: the one changed elsewhere is not written over.
            if (line.value.trimmed() != line.atLoad.trimmed() && line.value.trimmed() != now)
                throw db::ChangedElsewhere(QStringLiteral("Options"), {{QStringLiteral("Description"), normalKey(line.key)}},
                                           {normalKey(line.key)}, sql, __LINE__);
            continue; // changed elsewhere only: that value stays
        }
        written.append(line);
    }
    for (const ShownOptionLine& line : written)
        SetUserOption(userName, line.key, line.value);
    tx.commit();
}

void SaveShownOptionSettings(const QList<ShownOptionLine>& lines, const QString& defaultValue)
{
    db::Transaction tx(db::Cnxn(0));
    QList<ShownOptionLine> written;
    for (const ShownOptionLine& line : lines) {
        const QString now = OptionSettingOrRaise(line.key, defaultValue);
        if (now != line.atLoad) {
            // Changed here too, to another value: the one changed elsewhere is not written over.
            if (line.value != line.atLoad && line.value != now)
                throw db::ChangedElsewhere(QStringLiteral("Options"), {{QStringLiteral("Description"), line.key}},
                                           {line.key}, QString(), __LINE__);
            continue; // changed elsewhere only: that value stays
        }
        written.append(line);
    }
    for (const ShownOptionLine& line : written)
        if (!SaveOptionSetting(line.key, line.value))
            fail(QStringLiteral("The option %1 could not be saved").arg(line.key));
    tx.commit();
}

void SaveShownOptionSetting(const QString& key, const QString& value, const QString& atLoad, const QString& defaultValue)
{
    // The screen calls this for a value the user chose, even one that is the
    // value read: the key is written unless another workstation set it to
    // another value meanwhile. A screen shows the value trimmed; a key with no
    // row holds nobody's value, and the save adds it.
    db::Transaction tx(db::Cnxn(0));
    const QString sql = QStringLiteral("SELECT OptionID FROM Options WHERE Description = ? LIMIT 1");
    const bool stored = !db::scalar(0, sql, {key}).isNull();
    const QString now = OptionSettingOrRaise(key, defaultValue).trimmed();
    if (stored && now != atLoad.trimmed() && now != value.trimmed())
        throw db::ChangedElsewhere(QStringLiteral("Options"), {{QStringLiteral("Description"), key}}, {key}, sql,
                                   __LINE__);
    if (!SaveOptionSetting(key, value))
        fail(QStringLiteral("The option %1 could not be saved").arg(key));
    tx.commit();
}

void ReplaceUserOption(const QString& userName, const QString& key, const QString& contents)
{
    requireUser(userName);
    db::Transaction tx(db::Cnxn(0));
    db::exec(0, QStringLiteral("DELETE FROM Options WHERE ") + kSameKey + QStringLiteral(" AND UserName = ?"),
             {normalKey(key), userName});
    db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents, UserName) VALUES (?, ?, ?)"),
             {key, contents, userName});
    tx.commit();
}

void SetUserOption(const QString& userName, const QString& key, const QString& contents)
{
    requireUser(userName);
    db::Transaction tx(db::Cnxn(0));
    const db::Field id = db::scalar(0,
                                    QStringLiteral("SELECT OptionID FROM Options WHERE ") + kSameKey +
                                        QStringLiteral(" AND UserName = ? ORDER BY OptionID LIMIT 1"),
                                    {normalKey(key), userName});
    if (id.isNull())
        db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents, UserName) VALUES (?, ?, ?)"),
                 {key, contents, userName});
    else
        db::exec(0, QStringLiteral("UPDATE Options SET Description = ?, Contents = ?, UserName = ? WHERE OptionID = ?"),
                 {key, contents, userName, id.toLongLong()});
    tx.commit();
}

QList<TabOrderRow> ReadTabOrder(const QString& userName, const QString& form)
{
    QList<TabOrderRow> out;
    const auto rows = db::rows(0,
                               QStringLiteral("SELECT Description, Contents FROM Options WHERE Description LIKE ? "
                                              "ESCAPE '\\' AND UserName = ? ORDER BY OptionID"),
                               {db::likeStarts(form + QLatin1Char('.')), userName});
    for (const db::Row& r : rows) {
        const QString key = r[0].toString();
        out.append({Link(key, 1), Link(key, 2), int(r[1].trimmed().toDouble())});
    }
    std::stable_sort(out.begin(), out.end(), [](const TabOrderRow& a, const TabOrderRow& b) { return a.position < b.position; });
    return out;
}

void SaveTabOrder(const QString& userName, const QList<QPair<QString, QString>>& formAndControl)
{
    requireUser(userName);
    db::Transaction tx(db::Cnxn(0));
    for (int i = 0; i < formAndControl.size(); ++i) {
        const QString key = formAndControl[i].first + QLatin1Char('.') + formAndControl[i].second;
        ReplaceUserOption(userName, key, QString::number(i));
    }
    if (!formAndControl.isEmpty())
        ReplaceUserOption(userName, QStringLiteral("SETFOC"), formAndControl.first().second);
    tx.commit();
}

QString Link(const QString& key, int part)
{
    const QString k = key.trimmed();
    const qsizetype dot = k.indexOf(QLatin1Char('.'));
    if (part == 1)
        return dot < 0 ? k : k.left(dot);
    return dot < 0 ? QString() : k.mid(dot + 1);
}

} // namespace qv
