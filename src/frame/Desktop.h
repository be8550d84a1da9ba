#pragma once
// Opening a document with the desktop's default program. With nobody at the
// workstation (tests) the document is only recorded.
#include <QString>
#include <QStringList>

namespace qv {

bool openDocument(const QString& path);
// Documents opened (or recorded) since the last clear, oldest first.
QStringList openedDocuments();
void clearOpenedDocuments();

} // namespace qv
