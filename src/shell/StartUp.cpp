#include "shell/StartUp.h"
#include "frame/core/modErrorHandler.h"
#include "frame/core/modDbDesign.h"
#include "db/Connection.h"
#include "frame/core/basOptions.h"
#include "frame/core/modNoConstant.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

namespace qv {

namespace {
std::unique_ptr<QLockFile>& heldLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}
} // namespace

void CheckIDE()
{
    InIDE = false;
}

QString SingleInstanceLockFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // One lock per program file: another copy of the same file is refused.
    const QByteArray id = QCryptographicHash::hash(QCoreApplication::applicationFilePath().toUtf8(),
                                                   QCryptographicHash::Sha1)
                              .toHex()
                              .left(16);
    return folder + QStringLiteral("/quorvane-") + QString::fromLatin1(id) + QStringLiteral(".lock");
}

bool ClaimSingleInstance(const QString& lockFile)
{
    const QString path = lockFile.isEmpty() ? SingleInstanceLockFile() : lockFile;
    auto lock = std::make_unique<QLockFile>(path);
    // A lock is never stale by age: only when the copy that holds it is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    heldLock() = std::move(lock);
    return true;
}

void ReleaseSingleInstance()
{
    heldLock().reset();
}

static std::function<void()>& startUpLoaders()
{
    static std::function<void()> loaders;
    return loaders;
}

void setStartUpLoaders(std::function<void()> loaders)
{
    startUpLoaders() = std::move(loaders);
}

bool StartUp()
{
    if (!ClaimSingleInstance())
        return false;
    ConnectToDatabase();
    // Without the working site's database there is nothing to work on: the reason
    // was shown when it was refused.
    if (!db::Cnxn(0).isOpen()) {
        ReleaseSingleInstance();
        return false;
    }
    // On the server only the schema's owner may change it, not the program's login.
    const bool mayChangeSchema = MayChangeSchema();
    // A new database (the embedded one on its first start) is made whole before
    // anything reads it.
    if (mayChangeSchema)
        CreateMissingTables();
    // Errors kept on this workstation while the database could not take them.
    WriteKeptErrors();
    if (startUpLoaders())
        startUpLoaders()();
    LoadOptions();
    // An older database gets the columns, option rows and tables this version
    // needs; each step logs its own failure. Without the right to, the option
    // rows are added and the administrator is told what the owner must run.
    if (mayChangeSchema)
        RunSchemaUpkeep();
    else
        RunDataUpkeep();
    return true;
}

} // namespace qv
