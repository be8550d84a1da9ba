/*
 * Edits one comment and hands back either the edited text or the text it was given. setComment
 * keeps the given text in m_given and clears m_saved; Save sets m_saved and hides the screen,
 * after which Comment reads the box, while Exit clears the flag and unloads. F2 and F3 are caught
 * before the text box gets them and depend on Discipline, so that has to be set before the editor
 * is used.
 */
#include "results/screens/frmComment.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Pickers.h"
#include "frame/core/basShared.h"
#include "results/ChemistryView.h"
#include "results/screens/EditAllHooks.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmcomment {
const QString kModule = QStringLiteral("frmComment");
} // namespace frmcomment
}

frmComment::frmComment(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmComment"));
    setWindowTitle(QStringLiteral("Quorvane - Comment"));
    txtComment = new QPlainTextEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    // Tab moves to the buttons instead of putting a tab character into the comment.
    txtComment->setTabChangesFocus(true);
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAutoDefault(false);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(txtComment);
    main->addLayout(buttons);
    resize(460, 220);
    setCancelButton(cmdExit);

    // Returning false lets an event go on to the text box. F2 and F3 are always kept from it, even
    // when the discipline gives them nothing to do.
    new EventHook(txtComment, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_F2 && key != Qt::Key_F3)
            return false;
        txtComment_KeyDown(key);
        return true;
    });
    // A comment typed and then left by Exit, Escape or the close box goes
    // only when the user says so; Save hands it back without a question.
    leaveGuard().watch(
        QStringLiteral("The comment"), [this] { return !m_saved && txtComment->toPlainText() != m_given; },
        [this] { txtComment->setPlainText(m_given); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        // Set before hiding, so the leave guard's test already finds nothing to lose.
        m_saved = true;
        hideScreen();
    });
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        // Without this an earlier Save would still count, and Comment would return the box's text
        // instead of m_given.
        m_saved = false;
        unload();
    });
}

QString frmComment::Comment() const
{
    return m_saved ? txtComment->toPlainText() : m_given;
}

void frmComment::setComment(const QString& text)
{
    // A new comment starts as unsaved: whatever is typed, Comment returns this text until Save.
    // The caret goes to the end, where F2 can act on the last characters.
    m_given = text;
    m_saved = false;
    txtComment->setPlainText(text);
    txtComment->moveCursor(QTextCursor::End);
}

void frmComment::txtComment_KeyDown(int key)
{
    trap(frmcomment::kModule, QStringLiteral("txtComment_KeyDown"), [&] {
        // Blanks and case are ignored, so " imm" counts as immunology.
        const bool immunology = Discipline.trimmed().toUpper() == QLatin1String("IMM");
        if (key == Qt::Key_F2) {
            // Only immunology codes expand; in the other disciplines the code is upper-cased.
            const auto e = ExpandImmComment(txtComment->toPlainText(), txtComment->textCursor().position(),
                                            [immunology](const QString& code) {
                                                return immunology ? ListText(QStringLiteral("IM"), code) : QString();
                                            });
            // Without a result, text and caret stay as they are.
            if (!e)
                return;
            // setPlainText resets the caret and the undo history, so the caret must be placed
            // after it.
            txtComment->setPlainText(e->text);
            placeCaret(txtComment, e->caret);
        } else if (key == Qt::Key_F3 && immunology) {
            // The picker is filled and told which screen and box it serves before it opens, and it
            // lives only until this block ends.
            frmMessages box;
            for (const QString& t : ListTexts(QStringLiteral("IM"), false))
                box.lstComm->addItem(t.trimmed());
            box.f = this;
            box.T = txtComment;
            box.showModal();
        }
    });
}

} // namespace qv

#include "moc_frmComment.cpp"
