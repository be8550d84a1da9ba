#pragma once
// The widths of the free texts a user types that are then looked up. A box
// takes no more, and its look-up answers "not found" to a longer text without
// asking the server: no stored value is that long, and comparing one (a name
// of some thousands of characters) holds a server process for seconds.
#include <QString>

namespace qv {

// A patient's chart number, accident-and-emergency number and name.
inline constexpr int ChartWidth = 50;
inline constexpr int AandEWidth = 50;
inline constexpr int PatNameWidth = 50;
// A sample's ward, clinician and GP: a sample keeps at most 50 characters of each.
inline constexpr int SourceWidth = 50;

// Whether the typed text, trimmed as every look-up trims it, fits the width.
inline bool FitsWidth(const QString& typed, int width)
{
    return typed.trimmed().size() <= width;
}

} // namespace qv
