#pragma once
// A sample's comment (Observations) as an edited record: written only when it
// changed and only over what the screen loaded. Every screen that edits a
// comment box of the comment store saves it through here.
#include "db/GuardedWrite.h"
#include <QHash>
#include <QStringList>
#include <optional>

namespace qv {

// A comment box of a sample: the Observations row as it was loaded (none when
// the sample had no comment of the discipline) and the text the box holds.
struct CommentEdit {
    QString discipline;            // "Semen", "Demographic", "Histology", "Cytology"
    std::optional<db::Row> loaded;
    QString now;
    QString label;                 // names it in a refusal: "the semen comment"
};

// The comment as stored: blanks and line breaks trimmed, line ends CR LF.
QString StoredComment(const QString& shown);

// Writes a comment that differs from the one loaded: a new one records the
// user, a changed one keeps who and when, an emptied one deletes its row.
// Raises db::ChangedElsewhere, naming the label, when the stored comment is
// no longer the one loaded (or one was stored meanwhile). Nothing is sent for
// a comment as loaded.
void WriteComment(db::Connection& c, qint64 stored, const CommentEdit& e, const QString& user);

// Writes the comments changed, as WriteComment does, in one transaction (part
// of the caller's when there is one): all of them or, at the first refused,
// none.
void WriteComments(qint64 stored, const QList<CommentEdit>& edits, const QString& user);

// The sample's comment rows of those disciplines, by discipline in lower case:
// one statement.
QHash<QString, db::Row> LoadCommentRows(qint64 stored, const QStringList& disciplines);

// A refusal renamed for the one sentence: the same table and key, the columns
// named as the user knows them.
[[noreturn]] void RefuseAs(const db::ChangedElsewhere& e, const QStringList& names);

} // namespace qv
