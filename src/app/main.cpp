// Quorvane: laboratory information system.
#include "db/Connection.h"
#include "db/schema/Schema.h"
#include "frame/modDbDesign.h"
#include "frame/modErrorHandler.h"
#include "frame/frmMain.h"
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    db::SiteConfig site;
    site.engine = db::Engine::SQLite;
    site.path = folder + QStringLiteral("/quorvane.db");
    // "--database FILE" opens another embedded database (./run.sh opens the example one).
    const QStringList args = QApplication::arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--database")); i >= 0 && i + 1 < args.size())
        site.path = args[i + 1];
    if (!db::Cnxn(0).open(site)) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvane"),
                              QStringLiteral("The database %1 could not be opened.\n%2").arg(site.path, db::Cnxn(0).lastError()));
        return 1;
    }
    qv::installErrorLogger();
    try {
        db::schema::createMissing(db::Cnxn(0));
    } catch (const std::exception& e) {
        qv::LogError(QStringLiteral("main"), QStringLiteral("main"), 0, QString::fromLocal8Bit(e.what()));
    }
    // An older database gets what this version needs (each step logs its own failure).
    qv::RunSchemaUpkeep();

    frmMain w;
    w.show();
    const int rc = app.exec();
    db::Cnxn(0).close();
    return rc;
}
