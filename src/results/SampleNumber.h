#pragma once
// Sample numbers as the general entry screen takes them: whole numbers from 1
// to 2147483647, held as 64-bit integers.
#include <QString>
#include <optional>

namespace qv {

inline constexpr qint64 MaxSampleNumber = 2147483647;

// The sample number a typed or pasted text stands for: the number the text
// begins with ("0042" is 42, "12.7" is 12, "00123.9" is 123); nothing when the
// text is empty or that number lies below 1 or above MaxSampleNumber.
std::optional<qint64> ParseSampleNumber(const QString& typed);

// The numeric value of the sample box as the saves read it: the whole part of
// the number the text begins with, 0 when there is none or it is out of range.
qint64 SampleNumberValue(const QString& typed);

} // namespace qv
