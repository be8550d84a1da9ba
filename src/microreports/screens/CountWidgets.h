#pragma once
// The controls the microbiology count screens share: a sunken label that shows
// a count, and a date picker with its calendar.
#include <QDate>
#include <QString>

class QDateEdit;
class QLabel;

namespace qv {

QLabel* CountLabel(const QString& name);
QDateEdit* CountDatePicker(const QString& name, const QDate& date);

} // namespace qv
