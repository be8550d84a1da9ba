#include "microbatch/BatchKit.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "micro/MicroSample.h"
#include <cmath>

namespace qv {

namespace BatchKitFile {

// The leading digits of a box as a typed number; 0 when they give no number
// the laboratory could have written on a sample (none, or below 1).
qint64 leadingNumber(const QString& text)
{
    const double v = Val(text);
    if (!(v >= 1) || v > double(micro::MaxStoredMicroNumber))
        return 0;
    return qint64(std::floor(v));
}

} // namespace BatchKitFile

BatchWindow BatchWindow::lastFourDays(const QDate& today)
{
    return BatchWindow{today.addDays(-3), today};
}

QString BatchExportTitle(const QString& section, BatchSelection selection)
{
    return QStringLiteral("Batch Entry\r") + section + QLatin1Char(' ') +
           (selection == BatchSelection::Unresulted ? QStringLiteral("Unresulted Sample Requests")
                                                    : QStringLiteral("Unvalidated Sample Results")) +
           QStringLiteral("\r\r");
}

qint64 MicroOffset()
{
    return qint64(std::llround(MICROOFFSET()));
}

LogInRange CheckLogInRange(const QString& start, const QString& stop, int maxCount)
{
    LogInRange r;
    if (start.trimmed().isEmpty()) {
        r.refusal = QStringLiteral("Enter Start Number");
        return r;
    }
    if (stop.trimmed().isEmpty()) {
        r.refusal = QStringLiteral("Enter Stop Number");
        return r;
    }
    // A number whose stored form would pass the largest sample number could
    // never be found again: it is refused as no number at all.
    auto storable = [](qint64 typed) { return typed > 0 && typed + MicroOffset() <= micro::MaxStoredMicroNumber; };
    r.first = BatchKitFile::leadingNumber(start);
    if (!storable(r.first)) {
        r.refusal = QStringLiteral("Invalid Start Number");
        return r;
    }
    r.last = BatchKitFile::leadingNumber(stop);
    if (!storable(r.last)) {
        r.refusal = QStringLiteral("Invalid Stop Number");
        return r;
    }
    if (r.last < r.first) {
        r.refusal = QStringLiteral("Stop Number must be greater than Start Number");
        return r;
    }
    if (r.count() > maxCount) {
        r.refusal = QStringLiteral("Only %1 numbers per batch!").arg(maxCount);
        r.exclamation = true;
    }
    return r;
}

} // namespace qv
