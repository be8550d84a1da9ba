#pragma once
// Small builders of the order area's screen controls.
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include <QPushButton>
#include <QString>

namespace qv::orderui {

using qv::named;

// A button that Enter elsewhere on the screen does not press.
inline QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    return b;
}

// Closing an editor with unsaved changes asks first; true when it may close.
inline bool closeWithoutSaving(bool unsaved)
{
    return !unsaved || iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
}

} // namespace qv::orderui
