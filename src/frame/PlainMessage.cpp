/*
 * Delivers a message by the first way that applies: the hook if one is set, the terminal when
 * there is no QApplication, else a modal box that waits for the user.
 */
#include "frame/PlainMessage.h"
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace qv {

namespace {
PlainMessageHook& hook()
{
    // Held inside the function so that it is built on first use, whatever the order of static
    // initialisation.
    static PlainMessageHook h;
    return h;
}
} // namespace

PlainMessageHook setPlainMessageHook(PlainMessageHook h)
{
    PlainMessageHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

void PlainMessage(const QString& text)
{
    if (hook()) {
        hook()(text);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No screen (a command-line tool): the message goes to the terminal.
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quorvane"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace qv
