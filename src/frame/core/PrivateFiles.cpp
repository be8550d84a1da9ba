#include "frame/core/PrivateFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

bool PreparePrivateFile(const QString& path, QFileDevice::Permissions permissions)
{
    QFile f(path);
    if (!f.exists()) {
        // Made with its permissions, so that it is never open to others, not even for a moment.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
            return f.exists() && f.setPermissions(permissions);
        f.close();
    }
    return f.setPermissions(permissions);
}

bool PreparePrivateFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(folder).isDir())
        return true;
    const QString above = QFileInfo(folder).absolutePath();
    if (above != folder && !PreparePrivateFolder(above))
        return false;
    // Made with its permissions, as a private file is.
    return QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
           || QFileInfo(folder).isDir();
}

} // namespace qv
