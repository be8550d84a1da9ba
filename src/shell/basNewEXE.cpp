/*
 * Finds the newest stamped program file in the program folder and hands over to the updater.
 * CheckNewEXE walks the folder and asks ProgramFileVersion about each candidate, which searches
 * the file's bytes for the stamp prefix and lets parseStamp read the numbers behind it. Scan
 * results and the folder override live in function-local statics, so they last for the whole run
 * and are shared by every caller.
 */
#include "shell/basNewEXE.h"
#include "frame/core/AppInfo.h"
#include "frame/core/ErrorTrap.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// Two steps are needed: QV_STR expands its argument before QV_STR2 turns it into text. With one
// step the stamp would hold the macro's name instead of its number.
#define QV_STR2(x) #x
#define QV_STR(x) QV_STR2(x)

namespace qv {

namespace {

// The version stamp of this program file: found by CheckNewEXE in the files
// of the program folder without running them.
[[gnu::used]] const char kVersionStamp[] = "\n<quorvane-program-version " QV_STR(QV_VERSION_MAJOR) "." QV_STR(
    QV_VERSION_MINOR) "." QV_STR(QV_VERSION_PATCH) ">\n";

const QByteArray& stampPrefix()
{
    // Assembled at run time so that the prefix alone is not a second stamp.
    static const QByteArray p = QByteArray("\n<quorvane-") + QByteArray("program-version ");
    return p;
}

QString& folderOverride()
{
    // Empty means no override, and ProgramFolder() then gives the folder of the running
    // executable.
    static QString f;
    return f;
}

struct CachedVersion {
    // No file has size -1, so a new cache entry never matches and the file is scanned.
    qint64 size = -1;
    QDateTime modified;
    std::optional<ProgramVersion> version;
};

std::optional<ProgramVersion> parseStamp(const QByteArray& data, qsizetype at)
{
    // At most five digits a part, so toInt() cannot overflow. The closing > is required, which
    // rejects a stamp cut off at the end of a block.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})>"));
    const QByteArray tail = data.mid(at, 20);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(tail));
    if (!m.hasMatch())
        return std::nullopt;
    return ProgramVersion{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

} // namespace

QString ProgramVersion::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

ProgramVersion RunningProgramVersion()
{
    // appVersionText() is "major-minor-revision" (tests may stand in another).
    const QStringList parts = appVersionText().split(QLatin1Char('-'));
    // Missing parts count as 0: "4-2" gives 4.2.0.
    return {parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()};
}

QByteArray ProgramVersionStamp(const ProgramVersion& v)
{
    return stampPrefix() + v.text().toLatin1() + QByteArray(">\n");
}

std::optional<ProgramVersion> ProgramFileVersion(const QString& path)
{
    // The updater check runs at each activation of the main window, so a file is read again only
    // when its size or modification time has changed.
    static QHash<QString, CachedVersion> cache;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    CachedVersion& c = cache[info.absoluteFilePath()];
    if (c.size == info.size() && c.modified == info.lastModified())
        return c.version;
    c = {info.size(), info.lastModified(), std::nullopt};

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read in blocks that overlap by a stamp's length, so a stamp across two
    // blocks is found.
    constexpr qint64 block = 1 << 20;
    // The prefix is 27 bytes and the longest numbers with their > are 18 (99999.99999.99999>), 45
    // together. The 51 bytes carried over therefore keep a cut stamp whole for the next round.
    const qsizetype overlap = stampPrefix().size() + 24;
    QByteArray carry;
    while (!f.atEnd()) {
        QByteArray data = carry + f.read(block);
        qsizetype at = 0;
        while ((at = data.indexOf(stampPrefix(), at)) >= 0) {
            if (auto v = parseStamp(data, at + stampPrefix().size())) {
                c.version = v;
                return v;
            }
            // A prefix without valid numbers behind it is passed over and the search goes on.
            at += stampPrefix().size();
        }
        carry = data.right(overlap);
    }
    (void)kVersionStamp;
    return std::nullopt;
}

QString ProgramFolder()
{
    return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void setProgramFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString CheckNewEXE(const QString& AppName)
{
    QString best;
    trap(QStringLiteral("basNewEXE"), QStringLiteral("CheckNewEXE"), [&] {
        const QDir folder(ProgramFolder());
        if (!folder.exists())
            fail(QStringLiteral("The program folder %1 cannot be read").arg(folder.path()));
        const QString running = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        // Starting from the running version means an equal or older file is never chosen. Parts
        // compare as numbers, major first: from 4.9.0, a file with 4.10.0 wins over one with
        // 4.9.5. Of two files with the same version the first by name stays.
        ProgramVersion newest = RunningProgramVersion();
        const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& f : entries) {
            if (!f.fileName().startsWith(AppName, Qt::CaseInsensitive))
                continue;
#ifdef Q_OS_WIN
            if (f.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0)
                continue;
#endif
            if (!running.isEmpty() && f.canonicalFilePath() == running)
                continue;
            const std::optional<ProgramVersion> v = ProgramFileVersion(f.filePath());
            if (v && *v > newest) {
                newest = *v;
                best = f.absoluteFilePath();
            }
        }
    });
    return best;
}

bool StartUpdater()
{
    return trap(QStringLiteral("basNewEXE"), QStringLiteral("StartUpdater"), [] {
        // With a folder given, findExecutable looks only there and not along the PATH.
        const QString updater = QStandardPaths::findExecutable(QStringLiteral("Fernstart"), {ProgramFolder()});
        if (updater.isEmpty())
            fail(QStringLiteral("The updater Fernstart is not in the program folder %1").arg(ProgramFolder()));
        const QStringList args{QStringLiteral("Quorvane")};
        const bool started = StartProgram(updater, args);
        if (!started)
            fail(QStringLiteral("The updater %1 did not start").arg(updater));
    });
}

} // namespace qv
