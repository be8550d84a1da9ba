/*
 * Loads and saves the comments of a sample, one Observations row per discipline. WriteComments
 * puts a list of edits through one transaction, and WriteComment chooses for each between update,
 * delete, insert and nothing, from whether a row was loaded and whether the new text is empty. A
 * ChangedElsewhere raised on the way is thrown again with the comment's label in place of the
 * column names.
 */
#include "frame/core/CommentEdits.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/BoxRules.h"

namespace qv {

QString StoredComment(const QString& shown)
{
    return StoredLines(shown.trimmed());
}

void RefuseAs(const db::ChangedElsewhere& e, const QStringList& names)
{
    // A record locked since it was read stays a lock in the renamed refusal,
    // so the user is told it was validated, not changed.
    throw db::ChangedElsewhere(e.table(), e.key(), names, e.sql(), e.line(), e.locksTaken());
}

void WriteComment(db::Connection& c, qint64 stored, const CommentEdit& e, const QString& user)
{
    const QString now = StoredComment(e.now);
    try {
        if (e.loaded) {
            const db::Row& r = *e.loaded;
            const QString was = r["Comment"].toString();
            if (was == now)
                return;
            // The key takes the discipline as the loaded row spells it, not as the edit names it.
            const db::Values key{{QStringLiteral("SampleID"), stored},
                                 {QStringLiteral("Discipline"), r["Discipline"].toString()}};
            // Emptying a loaded comment removes its row; the loaded text goes along with the
            // delete.
            if (now.isEmpty()) {
                db::deleteLoaded(c, QStringLiteral("Observations"), key, {{QStringLiteral("Comment"), r["Comment"].value()}});
                return;
            }
            db::RowEdit edit{QStringLiteral("Observations"), key};
            edit.set(QStringLiteral("Comment"), r["Comment"].value(), now);
            db::writeEdit(c, edit);
            return;
        }
        // No row and no text: nothing is added, so blank comments leave no empty rows.
        if (now.isEmpty())
            return;
        db::RowEdit add{QStringLiteral("Observations"),
                        {{QStringLiteral("SampleID"), stored}, {QStringLiteral("Discipline"), e.discipline}}};
        add.existed = false;
        add.set(QStringLiteral("Comment"), QVariant(), now);
        db::writeEdit(c, add, {}, {{QStringLiteral("UserName"), user}});
    } catch (const db::ChangedElsewhere& refused) {
        RefuseAs(refused, {e.label.isEmpty() ? e.discipline : e.label});
    }
}

QHash<QString, db::Row> LoadCommentRows(qint64 stored, const QStringList& disciplines)
{
    QHash<QString, db::Row> out;
    if (disciplines.isEmpty())
        return out;
    QStringList marks;
    db::Params params{stored};
    for (const QString& d : disciplines) {
        marks.append(QStringLiteral("?"));
        params.append(d);
    }
    // Rows are keyed by trimmed, lower-case discipline, so look them up in that form. If two rows
    // share a key, the later one read replaces the earlier.
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT * FROM Observations WHERE SampleID = ? AND Discipline IN (%1)")
                                         .arg(marks.join(QStringLiteral(", "))),
                                     params))
        out.insert(r["Discipline"].trimmed().toLower(), r);
    return out;
}

void WriteComments(qint64 stored, const QList<CommentEdit>& edits, const QString& user)
{
    if (edits.isEmpty())
        return;
    db::Transaction t(db::Cnxn(0), db::Nesting::Join);
    for (const CommentEdit& e : edits)
        WriteComment(t.connection(), stored, e, user);
    // Reached only when each edit went through; a refusal throws past the commit.
    t.commit();
}

} // namespace qv
