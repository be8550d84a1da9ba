#include "db/SqliteFunctions.h"
#include "db/Soundex.h"
// Built into the program, and into the loadable extension (src/sqlite/), where
// every call goes through the routines of the library that loaded it.
#ifdef QV_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif
#include <cstring>
#include <mutex>

namespace db {
namespace {

bool isAscii(const unsigned char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] & 0x80)
            return false;
    return true;
}

// Case-insensitive order, folding beyond ASCII. Texts are compared byte by byte
// while both are ASCII (folding an ASCII letter gives its small letter, so an
// ASCII difference decides as the full folding would); the first byte beyond
// ASCII in either sends the whole comparison to the full folding. Every index
// on a text column is ordered by this, so each comparison is one pass.
int nocaseCompare(void*, int n1, const void* p1, int n2, const void* p2)
{
    auto a = static_cast<const unsigned char*>(p1);
    auto b = static_cast<const unsigned char*>(p2);
    const int n = n1 < n2 ? n1 : n2;
    int i = 0;
    for (; i < n; ++i) {
        int x = a[i], y = b[i];
        if ((x | y) & 0x80)
            break;
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y)
            return x - y;
    }
    if (i == n)
        return n1 - n2;
    const QString x = QString::fromUtf8(reinterpret_cast<const char*>(a), n1);
    const QString y = QString::fromUtf8(reinterpret_cast<const char*>(b), n2);
    return x.compare(y, Qt::CaseInsensitive);
}

QString argText(sqlite3_value* v)
{
    const auto* t = sqlite3_value_text(v);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, argText(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, argText(argv[0]).toLower());
}

void fnSoundex(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    // A search by sound runs this on many stored names: plain ASCII ones are
    // coded from their bytes, without converting them.
    const auto* t = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    if (t && isAscii(t, n)) {
        char code[4];
        sqlite3_result_text(ctx, code, soundexOfAscii(reinterpret_cast<const char*>(t), n, code), SQLITE_TRANSIENT);
        return;
    }
    resultText(ctx, soundex(argText(argv[0])));
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto* user = static_cast<const QString*>(sqlite3_user_data(ctx));
    resultText(ctx, user ? *user : QString());
}

// LIKE with % and _, an optional escape character, case folded beyond ASCII.
bool likeMatch(const QString& p, int pi, const QString& s, int si, QChar esc)
{
    while (pi < p.size()) {
        QChar c = p[pi];
        if (!esc.isNull() && c == esc && pi + 1 < p.size()) {
            if (si >= s.size() || p[pi + 1].toCaseFolded() != s[si].toCaseFolded())
                return false;
            pi += 2; ++si;
            continue;
        }
        if (c == QLatin1Char('%')) {
            while (pi < p.size() && p[pi] == QLatin1Char('%'))
                ++pi;
            if (pi == p.size())
                return true;
            for (int k = si; k <= s.size(); ++k)
                if (likeMatch(p, pi, s, k, esc))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (c != QLatin1Char('_') && c.toCaseFolded() != s[si].toCaseFolded())
            return false;
        ++pi; ++si;
    }
    return si == s.size();
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
    }
    // like(pattern, text): SQLite passes the pattern first.
    sqlite3_result_int(ctx, likeMatch(argText(argv[0]), 0, argText(argv[1]), 0, esc) ? 1 : 0);
}

} // namespace

#ifndef QV_SQLITE_EXTENSION
void tuneSqliteLibrary()
{
    static std::once_flag once;
    // Refused (and harmless) once the library has started.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
#endif

bool registerSqliteFunctions(sqlite3* h, const QString* auditUser)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = true;
    ok &= sqlite3_create_collation_v2(h, TextCollation, SQLITE_UTF8, nullptr, nocaseCompare, nullptr) == SQLITE_OK;
    // A file the upkeep has not yet brought over still declares its text
    // columns NOCASE, with indexes ordered by this folding: read it as written.
    ok &= sqlite3_create_collation_v2(h, "NOCASE", SQLITE_UTF8, nullptr, nocaseCompare, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, fnUpper, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, fnLower, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "soundex", 1, flags, nullptr, fnSoundex, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "like", 2, flags, nullptr, fnLike, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "like", 3, flags, nullptr, fnLike, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "qv_user", 0, SQLITE_UTF8, const_cast<QString*>(auditUser), fnUser,
                                     nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

} // namespace db
