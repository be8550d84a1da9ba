#pragma once
// A row that any audited table takes, made from its declaration: the columns
// that must hold a value, and one column outside every unique key to change
// from its first value to its second (a text where the table has one).
// The audit tests of both engines and of the server's login write it, change it
// and delete it, whatever table a declaration marks as audited.
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace auditedrow {

struct AuditedRow {
    QString insert;        // with its values bound
    QList<QVariant> values;
    QString column;        // holds `first`; changed to `second`, then deleted with its row
    QVariant first;
    QVariant second;
};

inline QVariant sampleValue(db::schema::Type t)
{
    using db::schema::Type;
    switch (t) {
    case Type::Integer:
    case Type::BigInt:
        return 7001;
    case Type::Double:
        return 7.5;
    case Type::DateTime:
        return QDateTime(QDate(2026, 1, 5), QTime(10, 0));
    case Type::Bytes:
        return QByteArray("x");
    default:
        return QStringLiteral("7001");
    }
}

inline AuditedRow auditedRow(const db::schema::Table& t)
{
    using db::schema::Column;
    using db::schema::Type;
    AuditedRow out;
    QStringList keyed = t.primaryKey;
    for (const db::schema::Index& ix : t.indexes)
        if (ix.unique)
            keyed += ix.columns;
    for (const bool text : {true, false}) {
        for (const Column& c : t.columns) {
            const bool fits = text ? (c.type == Type::Text || c.type == Type::TextCS)
                                   : (c.type == Type::Integer || c.type == Type::BigInt);
            if (fits && out.column.isEmpty() && !keyed.contains(c.name, Qt::CaseInsensitive)) {
                out.column = c.name;
                out.first = text ? QVariant(QStringLiteral("kept first")) : QVariant(1);
                out.second = text ? QVariant(QStringLiteral("kept second")) : QVariant(2);
            }
        }
    }
    QStringList names, marks;
    for (const Column& c : t.columns) {
        const bool changed = c.name == out.column;
        const bool needed = (c.notNull || t.primaryKey.contains(c.name, Qt::CaseInsensitive))
                            && c.defaultKind == Column::Default::None && c.type != Type::Identity;
        if (!changed && !needed)
            continue;
        names.append(db::ident(c.name));
        marks.append(QStringLiteral("?"));
        out.values.append(changed ? out.first : sampleValue(c.type));
    }
    out.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(t.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return out;
}

} // namespace auditedrow
