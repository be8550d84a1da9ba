#include "bench/Cli.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace bench {

QList<db::SiteConfig> DatabaseOptions::sites(const QCommandLineParser& p) const
{
    QList<db::SiteConfig> out;
    if (p.isSet(sqlite)) {
        db::SiteConfig c;
        c.engine = db::Engine::SQLite;
        c.path = QFileInfo(p.value(sqlite)).absoluteFilePath();
        out.append(c);
    }
    if (p.isSet(database)) {
        db::SiteConfig c;
        c.engine = db::Engine::PostgreSQL;
        c.database = p.value(database).trimmed();
        QString host = p.value(server).trimmed();
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && !host.startsWith(QLatin1Char('/'))) {
            bool ok = false;
            const int port = host.mid(colon + 1).toInt(&ok);
            if (ok) {
                c.port = port;
                host.truncate(colon);
            }
        }
        c.host = host;
        c.login = p.value(login).trimmed();
        out.append(c);
    }
    return out;
}

bool validDatabaseName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return valid.match(name).hasMatch();
}

int fail(const char* program, const QString& text, int code)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(text));
    return code;
}

} // namespace bench
