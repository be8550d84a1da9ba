/*
 * Builds each control with its look already set and gives it no parent here, so the caller must
 * place it in a layout or parent that will own it.
 */
#include "microreports/screens/CountWidgets.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/widgets/ControlUtils.h"
#include <QDateEdit>
#include <QLabel>

namespace qv {

QLabel* CountLabel(const QString& name)
{
    auto* l = named(new QLabel, name);
    l->setMinimumWidth(70);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QDateEdit* CountDatePicker(const QString& name, const QDate& date)
{
    auto* d = named(new TypedDateBox(date), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace qv
