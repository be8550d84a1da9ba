/*
 * Recolours the date area of a screen according to whether its dates and times are in sequence.
 * SetDatesColour finds the controls by object name, controlText turns each into text,
 * CheckDateSequence judges the five texts together, and paint applies the answer to the frame and
 * its labels. Nothing is kept between calls, so the colours are only as recent as the last call.
 */
#include "frame/widgets/basDatesScreen.h"
// The date frame of the sample entry screens.
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace qv {

namespace {

// A date picker's date as dd/mm/yyyy, or the text of a box.
QString controlText(const QWidget* w)
{
    // A control the screen does not have counts as an empty text, so the check still runs with the
    // others.
    if (!w)
        return {};
    if (const auto* de = qobject_cast<const QDateTimeEdit*>(w))
        return Format(de->date(), QStringLiteral("dd/mm/yyyy"));
    if (const auto* le = qobject_cast<const QLineEdit*>(w))
        return le->text();
    const QVariant date = w->property("date");
    if (date.typeId() == QMetaType::QDate)
        return Format(date.toDate(), QStringLiteral("dd/mm/yyyy"));
    return w->property("text").toString();
}

void paint(QWidget* w, bool error)
{
    if (!w)
        return;
    QPalette p = w->palette();
    // The normal colour comes from the application's palette, because the widget's own may still
    // hold the red of an earlier call.
    const QColor c = error ? QColor(255, 0, 0) : QApplication::palette().color(QPalette::ButtonText);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
    QFont f = w->font();
    f.setBold(error);
    w->setFont(f);
}

} // namespace

void SetDatesColour(QWidget* frm)
{
    trap(QStringLiteral("basShared"), QStringLiteral("SetDatesColour"), [&] {
        if (!frm)
            return;
        auto child = [&](const char* name) { return frm->findChild<QWidget*>(QLatin1String(name)); };
        const bool ok = CheckDateSequence(controlText(child("dtSampleDate")), controlText(child("dtRecDate")),
                                          controlText(child("dtRunDate")), controlText(child("tSampleTime")),
                                          controlText(child("tRecTime")));
        for (const char* name : {"fraDate", "lblDate_0", "lblDate_1"})
            paint(child(name), !ok);
        if (QWidget* e = child("lblDateError"))
            e->setVisible(!ok);
    });
}

} // namespace qv
