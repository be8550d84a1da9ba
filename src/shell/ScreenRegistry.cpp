/*
 * Keeps one map from item name to callable for the whole program; setting a name again replaces
 * its opener, and an empty function takes the name out, so a name found in the map has something
 * to call.
 */
#include "shell/ScreenRegistry.h"
#include <QHash>

namespace qv {

namespace {
QHash<QString, ScreenOpener>& openers()
{
    static QHash<QString, ScreenOpener> h;
    return h;
}
} // namespace

void setScreenOpener(const QString& item, ScreenOpener open)
{
    if (open)
        openers().insert(item, std::move(open));
    else
        openers().remove(item);
}

bool hasScreenOpener(const QString& item)
{
    return openers().contains(item);
}

bool openScreen(const QString& item, const QString& arg)
{
    const auto it = openers().constFind(item);
    if (it == openers().constEnd())
        return false;
    // A copy: the opener may replace itself while its screen is open.
    const ScreenOpener open = it.value();
    open(arg);
    return true;
}

QStringList screenOpenerItems()
{
    QStringList items = openers().keys();
    // The hash gives its keys in no fixed order.
    items.sort();
    return items;
}

void clearScreenOpeners()
{
    openers().clear();
}

} // namespace qv
