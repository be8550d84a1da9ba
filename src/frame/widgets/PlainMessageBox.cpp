/*
 * Installs a handler that decides anew for each message whether it goes into a modal box or to the
 * standard error stream.
 */
#include "frame/widgets/PlainMessageBox.h"
#include "frame/core/PlainMessage.h"
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace qv {

void ShowPlainMessagesInBoxes()
{
    setPlainMessagePresenter([](const QString& text) {
        // The cast also gives null when no application object exists yet, so such early messages
        // are printed instead of opening a widget.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quorvane"), text, QMessageBox::Ok);
        box.exec();
    });
}

} // namespace qv
