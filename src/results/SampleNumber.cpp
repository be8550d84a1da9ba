/*
 * Reads typed text as a sample number by its leading number; the range is tested before the
 * fraction is cut, so "0.9" gives nothing, not 0.
 */
#include "results/SampleNumber.h"
#include "frame/core/Format.h"
#include <cmath>

namespace qv {

std::optional<qint64> ParseSampleNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const double v = Val(t);
    // Written as a negated comparison so that NaN is refused too.
    if (!(v >= 1.0) || v > double(MaxSampleNumber))
        return std::nullopt;
    return static_cast<qint64>(std::floor(v));
}

qint64 SampleNumberValue(const QString& typed)
{
    return ParseSampleNumber(typed).value_or(0);
}

} // namespace qv
