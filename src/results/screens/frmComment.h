#pragma once
// The comment editor of a result: the entry screen creates one for each edit,
// sets Discipline ("BIO", "IMM", "END") and the comment, shows it modally and
// reads the comment back. "Save" hands back the edited text; "Exit" drops the
// edit, so that the comment reads as it was given.
#include "frame/widgets/Screen.h"
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace qv {

class frmComment : public Screen {
    Q_OBJECT
public:
    explicit frmComment(QWidget* parent = nullptr);

    QString Discipline;
    // The text the editor was given, or the edited one after "Save".
    QString Comment() const;
    void setComment(const QString& text);
    // True when the editor was left with "Save".
    bool saved() const { return m_saved; }

    // F2 upper-cases the three characters before the caret, and for "IMM"
    // expands them when they are an immunology comment code; F3 offers the
    // immunology comments ("IMM" only).
    void txtComment_KeyDown(int key);

    QPlainTextEdit* txtComment;
    QPushButton* cmdSave;
    QPushButton* cmdExit;

private:
    QString m_given;
    bool m_saved = false;
};

} // namespace qv
