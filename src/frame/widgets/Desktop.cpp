/*
 * Hands a file or a web address to the desktop, noting it first in one process-wide list, so that
 * a call with nobody at the workstation still leaves a trace and reports true.
 */
#include "frame/widgets/Desktop.h"
#include "frame/widgets/BoxHook.h"
#include <QDesktopServices>
#include <QUrl>

namespace qv {

namespace {
QStringList& opened()
{
    static QStringList l;
    return l;
}
} // namespace

bool openDocument(const QString& path)
{
    opened().append(path);
    if (BoxHook::noPerson())
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool openAddress(const QString& url)
{
    opened().append(url);
    if (BoxHook::noPerson())
        return true;
    return QDesktopServices::openUrl(QUrl(url));
}

QStringList openedDocuments() { return opened(); }
void clearOpenedDocuments() { opened().clear(); }

} // namespace qv
