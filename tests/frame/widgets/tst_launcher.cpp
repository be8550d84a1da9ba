// Outside programs started from a screen: the path from the installation
// settings, the arguments as given and nothing more, a clear message when the
// program cannot be started.
#include "db/Sql.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/ProgramStarter.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Launcher.h"
#include "frame/widgets/basBoxes.h"
#include "support/TestSupport.h"
#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {

const qv::OutsideProgram kViewer{QStringLiteral("DocumentViewer"), QStringLiteral("document viewer")};
const QString kPassword = QStringLiteral("Sw0rdf1sh!");

// The installation file with the database password and, when given, the viewer's path.
void installation(const QString& viewerPath)
{
    // Values are set on top of whatever the file already holds, so the tests rely on init() having
    // removed it first.
    qv::IniFile ini;
    ini.load(qv::InstallationFile());
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("DbLogin"), QStringLiteral("labuser"));
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("DbPassword"), kPassword);
    // A null path, as a default-constructed QString gives, takes the setting out altogether; an
    // empty but non-null string would be written as a value.
    if (viewerPath.isNull())
        ini.removeKey(QStringLiteral("Installation"), kViewer.settingKey);
    else
        ini.setValue(QStringLiteral("Installation"), kViewer.settingKey, viewerPath);
    // QVERIFY returns from this helper only: a failed save marks the running test as failed, but
    // the caller carries on.
    QVERIFY(ini.save(qv::InstallationFile()));
}

// A program file that may be run.
QString programFile(const QString& name, bool executable)
{
    const QString path = qvtest::tempDir() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // The owner's execute bit is the sole difference between a program and a plain file here; the
    // script inside is the same for both.
    f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                : QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Counts only the rows logged under this module and procedure name, so an entry under another name
// would read as 0.
int logRows()
{
    return db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = ? AND ProcedureName = ?",
                      {"Launcher", "LaunchOutsideProgram"})
        .toInt();
}

} // namespace

// Each test writes an installation file, swaps the program starter for a lambda that records or
// counts calls, and then checks the result, the boxes shown and the error log. No outside program
// is really run.
class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // Runs before every test and every data row, so no viewer path carries over from the row
        // before.
        QFile::remove(qv::InstallationFile());
    }
    void cleanupTestCase() { QFile::remove(qv::InstallationFile()); }

    void startsTheProgramWithTheArgumentsGivenAndNoPassword()
    {
        const QString viewer = programFile(QStringLiteral("viewer"), true);
        installation(viewer);
        QString started;
        QStringList given;
        const auto old = qv::setProgramStarter([&](const QString& program, const QStringList& args) {
            started = program;
            given = args;
            return true;
        });
        // Puts the old starter back even when a failed check returns early; otherwise later tests
        // would call a lambda whose captured locals are gone.
        const auto restore = qScopeGuard([&] { qv::setProgramStarter(old); });

        // An argument that a shell would read as a second command stays one argument.
        const QStringList args{QStringLiteral("--sample"), QStringLiteral("4711; rm -rf ~")};
        QVERIFY(qv::LaunchOutsideProgram(kViewer, args));
        QCOMPARE(started, viewer);
        // Compares the whole list, so splitting, quoting or adding an argument fails: two go in
        // and the same two must come out.
        QCOMPARE(given, args);
        for (const QString& a : given) {
            QVERIFY(!a.contains(kPassword, Qt::CaseInsensitive));
            QVERIFY(!a.contains(QStringLiteral("labuser")));
        }
        QVERIFY(qv::BoxHook::shown().isEmpty());
        QCOMPARE(logRows(), 0);
    }

    void aProgramThatCannotStartIsNamedAndLogged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no setting") << "unset";
        QTest::newRow("no such file") << "missing";
        QTest::newRow("not a program") << "plain";
        QTest::newRow("does not start") << "refused";
    }
    void aProgramThatCannotStartIsNamedAndLogged()
    {
        QFETCH(QString, kind);
        QString path;
        // "unset" matches no branch and leaves the path null, which makes installation() remove
        // the setting.
        if (kind == QLatin1String("missing"))
            path = qvtest::tempDir() + QStringLiteral("/no-viewer-here");
        else if (kind == QLatin1String("plain"))
            path = programFile(QStringLiteral("notes.txt"), false);
        else if (kind == QLatin1String("refused"))
            path = programFile(QStringLiteral("viewer2"), true);
        installation(path);
        int starts = 0;
        const auto old = qv::setProgramStarter([&](const QString&, const QStringList&) {
            ++starts;
            return false;
        });
        const auto restore = qScopeGuard([&] { qv::setProgramStarter(old); });

        // The answer is queued before the launch because the message box opens inside that call.
        qv::BoxHook::push(qv::vbOK);
        QVERIFY(!qv::LaunchOutsideProgram(kViewer, {QStringLiteral("4711")}));
        QCOMPARE(qv::BoxHook::texts(), QStringList{qv::OutsideProgramMissingMessage(kViewer)});
        QVERIFY(qv::BoxHook::last().text.contains(QStringLiteral("document viewer")));
        // Only "refused" has an executable file, so only it reaches the starter, once; the other
        // three kinds must be turned down beforehand, with 0 starts.
        QCOMPARE(starts, kind == QLatin1String("refused") ? 1 : 0);
        QCOMPARE(logRows(), 1);
        // The log names the program, never the arguments.
        const QString logged = db::scalar(0, "SELECT ErrorDescription FROM ErrorLog").toString();
        QVERIFY(!logged.contains(QStringLiteral("4711")));
    }
};

QV_TEST(TestLauncher)
#include "tst_launcher.moc"
