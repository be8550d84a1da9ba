#pragma once
// Opening a document with the desktop's default program. With nobody at the
// workstation (tests) the document is only recorded.
#include <QString>
#include <QStringList>

namespace qv {

bool openDocument(const QString& path);
// Opens a web address in the desktop's browser; false when none opens it.
bool openAddress(const QString& url);
// Documents opened (or recorded) since the last clear, oldest first.
QStringList openedDocuments();
void clearOpenedDocuments();

} // namespace qv
