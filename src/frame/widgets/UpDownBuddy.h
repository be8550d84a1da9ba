#pragma once
// An up-down control beside the number box it steps: its arrows write their
// value into the box (in the screen's own form), and the number the box holds
// (typed, or put there by the screen) is where the arrows step from next, not
// the value they last showed.
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace qv {

// A whole number `box` comes to hold within the arrows' range becomes their
// value, without writing it back into the box.
inline void ArrowsStepFromTyped(QSpinBox* arrows, QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::textChanged, arrows, [arrows](const QString& text) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok || n < arrows->minimum() || n > arrows->maximum())
            return;
        const QSignalBlocker quiet(arrows);
        arrows->setValue(n);
    });
}

} // namespace qv
