#pragma once
// Small builders of the order area's screen controls.
#include <QPushButton>
#include <QString>

namespace qv::orderui {

// The control with the name its screen gives it.
template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// A button that Enter elsewhere on the screen does not press.
inline QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    return b;
}

} // namespace qv::orderui
