#pragma once
// Small builders of the order area's screen controls.
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include <QPushButton>
#include <QString>

namespace qv::orderui {

// A button that Enter elsewhere on the screen does not press.
inline QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    return b;
}

} // namespace qv::orderui
