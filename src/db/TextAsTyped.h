#pragma once
// A text bound as it stands, its leading and trailing blanks kept, where the
// laboratory stores what was typed (a report's layout); every other bound
// text loses them (db::bindable).
#include <QString>
#include <QVariant>

namespace db {

struct TextAsTyped {
    QString text;
};

QVariant asTyped(const QString& text);

} // namespace db

Q_DECLARE_METATYPE(db::TextAsTyped)
