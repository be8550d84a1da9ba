#pragma once
// Small text helpers shared by every screen.
#include <QString>

namespace qv {

// The text with leading and trailing spaces removed (tabs and line breaks stay)
// and every single quote doubled. Kept for texts laid out for printing and for
// callers that build a quoted literal for display; SQL takes bound values.
QString AddTicks(const QString& text) noexcept;

} // namespace qv
