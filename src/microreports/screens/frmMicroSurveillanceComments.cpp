/*
 * Builds a read-only text box for each kind of comment, then reads and lays the texts anew each
 * time the window is shown. The caller sets SampleID before showing, because the show event itself
 * starts the read through ShowComments. One index k ties a caption, its box and its text together,
 * so the three lists must keep the same order and length.
 */
#include "microreports/screens/frmMicroSurveillanceComments.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "microreports/Surveillance.h"
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

frmMicroSurveillanceComments::frmMicroSurveillanceComments(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Micro Surveillance Comments"));
    tabComments = named(new QTabWidget, QStringLiteral("tabComments"));
    const QStringList& captions = microreports::CommentTabCaptions();
    for (int k = 0; k < microreports::CommentTabCount; ++k) {
        txtComments[k] = named(new QPlainTextEdit, QStringLiteral("txtComments_%1").arg(k));
        txtComments[k]->setReadOnly(true);
        tabComments->addTab(txtComments[k], captions[k]);
    }
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    setCancelButton(cmdExit);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    auto* l = new QVBoxLayout(this);
    l->addWidget(tabComments, 1);
    l->addLayout(buttons);
    resize(640, 420);
}

void frmMicroSurveillanceComments::showEvent(QShowEvent* e)
{
    Screen::showEvent(e);
    ShowComments();
}

// Can be called again for another sample: boxes and tabs are first put back to their starting
// state.
void frmMicroSurveillanceComments::ShowComments()
{
    trap(QStringLiteral("frmMicroSurveillanceComments"), QStringLiteral("ShowComments"), [&] {
        // Emptied before the read, so that a read that fails cannot leave the texts of the sample
        // shown before under the new one.
        for (int k = 0; k < microreports::CommentTabCount; ++k) {
            txtComments[k]->clear();
            tabComments->setTabVisible(k, true);
        }
        const auto texts = microreports::SurveillanceComments(SampleID.toLongLong());
        for (int k = 0; k < microreports::CommentTabCount; ++k) {
            txtComments[k]->setPlainText(texts[size_t(k)]);
            tabComments->setTabVisible(k, !texts[size_t(k)].isEmpty());
        }
    });
}

} // namespace qv

#include "moc_frmMicroSurveillanceComments.cpp"
