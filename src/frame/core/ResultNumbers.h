#pragma once
// The number a stored or typed result text holds, or none. A result may be a
// word ("NV", "Not", "Haemolysed", "Positive"), a qualified value ("<5",
// ">12.0") or a sign with nothing after it; none of these is ever drawn,
// flagged, compared, calculated or stored as 0. Every place that turns a
// result text into a number asks here.
#include <QString>
#include <optional>

namespace qv {

// The number a shown result stands for: the number it is, or the number after
// a leading "<" or ">" (">12.0" stands for 12); none for anything else ("NV",
// "Not", "Positive", "*****", "", "12 H", "<").
std::optional<double> chartNumber(const QString& shown);
// The number a stored result begins with, blanks aside (Val's number: "12.5 H"
// gives 12.5); none when it begins with none ("Haemolysed", "", ">", "<5").
std::optional<double> leadingNumber(const QString& text);
// The number a haematology value is flagged by: after its first ">" when it
// holds one (">100" flags as 100), else its leading number; none when no
// number stands there ("Clumped", "Not", ">"), which takes no flag.
std::optional<double> haemFlagNumber(const QString& value);

} // namespace qv
