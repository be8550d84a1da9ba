/*
 * Sends a message to the first taker that is set: the hook, then the presenter, then standard
 * error.
 */
#include "frame/core/PlainMessage.h"
#include <cstdio>

namespace qv {

namespace {
PlainMessageHook& hook()
{
    // Built on first use, so it is ready even when called during another file's static
    // initialisation.
    static PlainMessageHook h;
    return h;
}
PlainMessageHook& presenter()
{
    static PlainMessageHook p;
    return p;
}
} // namespace

PlainMessageHook setPlainMessageHook(PlainMessageHook h)
{
    PlainMessageHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

void setPlainMessagePresenter(PlainMessageHook p)
{
    presenter() = std::move(p);
}

void PlainMessage(const QString& text)
{
    if (hook()) {
        hook()(text);
        return;
    }
    if (presenter()) {
        presenter()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace qv
