#include "frame/core/basOptions.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/OptionEdits.h"
#include "frame/core/modErrorHandler.h"
#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>
#include <optional>

namespace qv {

namespace {

namespace basoptions {
const QString kModule = QStringLiteral("basOptions");
} // namespace basoptions

enum class Kind { Flag, Text, Whole, WholeStrict, SmallWhole, Real, RealStrict, TruthStrict, AutoValUrgent, Colour, MinusOne };

[[noreturn]] void badValue(const QString& why)
{
    throw Error(why);
}

qint64 whole(double v, qint64 lo, qint64 hi)
{
    const double r = RoundHalfEven(v, 0);
    if (!std::isfinite(r) || r < double(lo) || r > double(hi))
        badValue(QStringLiteral("Overflow"));
    return qint64(r);
}

double strictNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumeric(t))
        badValue(QStringLiteral("Type mismatch"));
    return CDbl(t);
}

bool truth(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return strictNumber(t) != 0;
}

// Converts one row's Contents into a site's element (raises qv::Error on a bad value).
template <Kind K, class T>
void convert(SiteOption<T>& o, int site, const QString& contents)
{
    if constexpr (K == Kind::Flag)
        o.set(site, contents.trimmed() == QLatin1String("1"));
    else if constexpr (K == Kind::Text)
        o.set(site, contents.trimmed());
    else if constexpr (K == Kind::Colour) {
        if (!contents.trimmed().isEmpty())
            o.set(site, contents.trimmed());
    } else if constexpr (K == Kind::Whole)
        o.set(site, T(whole(Val(contents), INT32_MIN, INT32_MAX)));
    else if constexpr (K == Kind::SmallWhole)
        o.set(site, T(whole(Val(contents), INT16_MIN, INT16_MAX)));
    else if constexpr (K == Kind::WholeStrict)
        o.set(site, T(whole(strictNumber(contents), INT32_MIN, INT32_MAX)));
    else if constexpr (K == Kind::Real)
        o.set(site, Val(contents));
    else if constexpr (K == Kind::RealStrict)
        o.set(site, strictNumber(contents));
    else if constexpr (K == Kind::TruthStrict)
        o.set(site, truth(contents));
    else if constexpr (K == Kind::AutoValUrgent) {
        const double v = Val(contents.trimmed());
        o.set(site, v == 0 ? 0.042 : v);
    }
}

using Apply = std::function<void(int site, const QString& contents)>;

const QHash<QString, Apply>& systemKeys()
{
    static const QHash<QString, Apply> keys = [] {
        QHash<QString, Apply> h;
#define QV_KEY(name, kind, type, initial) \
    h.insert(QStringLiteral(#name), [](int s, const QString& c) { convert<Kind::kind>(name, s, c); });
        QV_SYSTEM_OPTIONS(QV_KEY)
#undef QV_KEY
        return h;
    }();
    return keys;
}

const QHash<QString, Apply>& userKeys()
{
    static const QHash<QString, Apply> keys = [] {
        QHash<QString, Apply> h;
#define QV_KEY(name, kind, type, initial) \
    h.insert(QStringLiteral(#name), [](int s, const QString& c) { convert<Kind::kind>(name, s, c); });
        QV_USER_OPTIONS(QV_KEY)
#undef QV_KEY
        return h;
    }();
    return keys;
}

// The rows of one site in list order (rows without an order first, then by
// order, ties in the order they were added); raises when they cannot be read.
QString rowsRead(const QString& where)
{
    return QStringLiteral("SELECT Description, Contents FROM Options%1 "
                          "ORDER BY CASE WHEN ListOrder IS NULL THEN 0 ELSE 1 END, ListOrder, OptionID")
        .arg(where);
}

// Converts each row of a known key on its own: a bad value is logged and passed over.
void applyRows(int site, const QString& procedure, const QHash<QString, Apply>& keys, const QList<db::Row>& rows,
               const QString& sql)
{
    for (const db::Row& r : rows) {
        const QString key = r[0].toString().trimmed().toUpper();
        const auto it = keys.constFind(key);
        if (it == keys.constEnd())
            continue;
        const QString contents = r[1].toString();
        try {
            (*it)(site, contents);
        } catch (const Error& e) {
            LogError(basoptions::kModule, procedure, 0,
                     QStringLiteral("%1: %2 (site %3, value \"%4\"); the option keeps its value.")
                         .arg(e.description(), key)
                         .arg(site)
                         .arg(contents),
                     sql);
        }
    }
}

void logFailedRead(const QString& procedure, const Error& e)
{
    LogError(basoptions::kModule, procedure, e.line(), e.description(), e.sql());
}

} // namespace

bool IsSwitchOption(const QString& key)
{
    static const QSet<QString> switches = [] {
        QSet<QString> s;
#define QV_SWITCH(name, kind, type, initial) \
    if (Kind::kind == Kind::Flag)              \
        s.insert(QStringLiteral(#name).toUpper());
        QV_SYSTEM_OPTIONS(QV_SWITCH)
        QV_READ_OPTIONS(QV_SWITCH)
        QV_USER_OPTIONS(QV_SWITCH)
#undef QV_SWITCH
        return s;
    }();
    return switches.contains(key.trimmed().toUpper());
}

namespace {
namespace basoptions {
const QString& settingRead()
{
    static const QString sql =
        QStringLiteral("SELECT Contents FROM Options WHERE Description = ? ORDER BY OptionID LIMIT 1");
    return sql;
}
} // namespace basoptions
} // namespace

QString OptionSettingOrRaise(const QString& Description, const QString& Default)
{
    const db::Field f = db::scalar(0, basoptions::settingRead(), {Description});
    if (f.isNull() || f.toString().trimmed().isEmpty())
        return Default;
    return f.toString();
}

QString GetOptionSetting(const QString& Description, const QString& Default)
{
    const QString& sql = basoptions::settingRead();
    try {
        return OptionSettingOrRaise(Description, Default);
    } catch (const Error& e) {
        LogError(basoptions::kModule, QStringLiteral("GetOptionSetting"), e.line(), e.description(), e.sql().isEmpty() ? sql : e.sql());
    } catch (const std::exception& e) {
        LogError(basoptions::kModule, QStringLiteral("GetOptionSetting"), 0, QString::fromLocal8Bit(e.what()), sql);
    }
    return Default;
}

// Of a key each user keeps his own row of (IsUsersOwnOptionKey), only the row
// of no user is set: the users' own rows keep their values.
bool SaveOptionSetting(const QString& Description, const QString& Contents)
{
    try {
        db::Transaction tx(db::Cnxn(0));
        // Every row of the key, but none of a user's own rows of it.
        const QString rows = IsUsersOwnOptionKey(Description) ? QStringLiteral(" AND (UserName IS NULL OR TRIM(UserName) = '')")
                                                        : QString();
        if (db::exec(0, QStringLiteral("UPDATE Options SET Contents = ? WHERE Description = ?") + rows,
                     {Contents, Description})
            == 0)
            db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES (?, ?)"), {Description, Contents});
        tx.commit();
        return true;
    } catch (const Error& e) {
        LogError(basoptions::kModule, QStringLiteral("SaveOptionSetting"), e.line(), e.description(), e.sql());
    } catch (const std::exception& e) {
        LogError(basoptions::kModule, QStringLiteral("SaveOptionSetting"), 0, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool SaveOptionSettingFull(const QString& Description, const QString& Contents, const QString& Details,
                           const QString& optCategory, const QString& OptType, qint16 ListOrder)
{
    try {
        db::Transaction tx(db::Cnxn(0));
        const int order = ListOrder;
        // Every row of the key, but of a key each user keeps his own row of,
        // only the writer's and the one of no user: another user's setting is
        // neither changed nor taken over under the writer's name.
        db::Params params{Contents, UserName, order, OptType, Details, optCategory, Description};
        QString rows;
        if (IsUsersOwnOptionKey(Description)) {
            rows = QStringLiteral(" AND (UserName IS NULL OR TRIM(UserName) = '' OR UserName = ?)");
            params.append(UserName);
        }
        if (db::exec(0,
                     QStringLiteral("UPDATE Options SET Contents = ?, UserName = ?, ListOrder = ?, OptType = ?, "
                                    "Details = ?, optCategory = ? WHERE Description = ?")
                         + rows,
                     params)
            == 0)
            db::exec(0,
                     QStringLiteral("INSERT INTO Options (Description, Contents, UserName, ListOrder, OptType, Details, "
                                    "optCategory) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {Description, Contents, UserName, order, OptType, Details, optCategory});
        tx.commit();
        return true;
    } catch (const Error& e) {
        LogError(basoptions::kModule, QStringLiteral("SaveOptionSetting"), e.line(), e.description(), e.sql());
    } catch (const std::exception& e) {
        LogError(basoptions::kModule, QStringLiteral("SaveOptionSetting"), 0, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void InitOptions()
{
#define QV_RESET(name, kind, type, initial) name.reset();
    QV_SYSTEM_OPTIONS(QV_RESET)
    QV_READ_OPTIONS(QV_RESET)
#undef QV_RESET
}

void InitUserOpts()
{
#define QV_RESET(name, kind, type, initial) name.reset();
    QV_USER_OPTIONS(QV_RESET)
#undef QV_RESET
}

// Everything is read first: a site whose rows cannot be read keeps its last
// load's values.
void LoadOptions()
{
    const QString procedure = QStringLiteral("LoadOptions");
    // Everything is read before any value changes: a reload that cannot read
    // the store (the server restarting) keeps the values of the last load, so
    // that the department switches and the sample number offsets never fall to
    // nothing while the program runs.
    struct Read {
        const char* key;
        QString value;
    };
    std::array<Read, 10> read{{{"ALLOWCOPYDEMOGRAPHICS", {}},
                               {"MicroANA", {}},
                               {"BioMask", {}},
                               {"HistView", {}},
                               {"MicroScreen", {}},
                               {"MicroSpecific", {}},
                               {"BioValFore", {}},
                               {"BioST", {}},
                               {"RTFView", {}},
                               {"PhoneLog", {}}}};
    std::array<std::optional<QList<db::Row>>, db::MaxSites> siteRows;
    try {
        if (!db::Cnxn(0).isOpen())
            throw Error(QStringLiteral("The working site's database is not open"));
        for (Read& r : read)
            r.value = OptionSettingOrRaise(QLatin1String(r.key),
                                           qstrcmp(r.key, "BioST") == 0 ? QString() : QStringLiteral("1"));
    } catch (const Error& e) {
        logFailedRead(procedure, e);
        return;
    }
    for (int s = 0; s <= MaxHospIndex && s < db::MaxSites; ++s) {
        if (!db::Cnxn(s).isOpen()) {
            if (s > 0)
                siteRows[size_t(s)].emplace(); // a site that did not open has the defaults
            continue;
        }
        try {
            siteRows[size_t(s)] = db::rows(db::Cnxn(s), rowsRead({}));
        } catch (const Error& e) {
            logFailedRead(procedure, e);
        }
    }
    if (!siteRows[0])
        return;

    // Read on the working site; every site's element takes its value.
    const auto flag = [&](int i) { return read[size_t(i)].value == QLatin1String("1"); };
    ALLOWCOPYDEMOGRAPHICS.setAll(flag(0));
    MicroANA.setAll(flag(1));
    BioMask.setAll(flag(2));
    HistView.setAll(flag(3));
    MicroScreen.setAll(flag(4) ? -1 : 0);
    MicroSpecific.setAll(flag(5));
    BioValFore.setAll(flag(6));
    BioST.setAll(read[7].value);
    RTFView.setAll(flag(8));
    PhoneLog.setAll(flag(9));

    for (int s = 0; s < db::MaxSites; ++s) {
        // A further site that could not be read keeps the values of its last load.
        if (s > MaxHospIndex || siteRows[size_t(s)]) {
#define QV_RESET_SITE(name, kind, type, value) name.set(s, name.initial());
            QV_SYSTEM_OPTIONS(QV_RESET_SITE)
#undef QV_RESET_SITE
        }
        if (siteRows[size_t(s)])
            applyRows(s, procedure, systemKeys(), *siteRows[size_t(s)], rowsRead({}));
    }
}

void LoadUserOpts()
{
    InitUserOpts();
    if (UserName.trimmed().isEmpty())
        return; // nobody logged on: the defaults
    // A site that cannot be read keeps the defaults: never another user's values.
    for (int s = 0; s <= MaxHospIndex && s < db::MaxSites; ++s) {
        if (!db::Cnxn(s).isOpen())
            continue;
        const QString sql = rowsRead(QStringLiteral(" WHERE UserName = ?"));
        try {
            applyRows(s, QStringLiteral("LoadUserOpts"), userKeys(), db::rows(db::Cnxn(s), sql, {UserName}), sql);
        } catch (const Error& e) {
            logFailedRead(QStringLiteral("LoadUserOpts"), e);
        }
    }
}

} // namespace qv
