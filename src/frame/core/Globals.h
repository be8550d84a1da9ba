#pragma once
// State shared by every screen, set by start-up and log-on.
#include <QString>
#include <array>

namespace qv {

// Site names, index 0 the working site; empty when the site is not configured.
inline std::array<QString, 3> HospName;
// The highest site index whose connection is open.
inline int MaxHospIndex = 0;

// The logged-on user (all empty when nobody is logged on). The password is
// never kept: a screen that wants it again asks for it and checks it at once.
inline QString UserName;
inline QString UserCode;
inline QString UserMemberOf;
inline int LogOffDelay = 0;     // minutes
inline int LogOffDelaySecs = 0; // seconds

inline bool loggedOn() { return !UserName.isEmpty(); }

} // namespace qv
