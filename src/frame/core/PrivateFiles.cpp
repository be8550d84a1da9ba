#include "frame/core/PrivateFiles.h"
#include <QDir>
#include <QFile>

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
    return QDir().mkpath(path)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace qv
