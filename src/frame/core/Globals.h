#pragma once
// State shared by every screen, set by start-up and log-on.
#include <QString>
#include <array>

namespace qv {

// Site names, index 0 the working site; empty when the site is not configured.
inline std::array<QString, 3> HospName;
// The highest site index whose connection is open.
inline int MaxHospIndex = 0;

// The logged-on user (all empty when nobody is logged on).
inline QString UserName;
inline QString UserCode;
inline QString UserMemberOf;
inline QString UserPassword; // upper-cased, in memory only while logged on
inline int LogOffDelay = 0;     // minutes
inline int LogOffDelaySecs = 0; // seconds

inline bool loggedOn() { return !UserName.isEmpty(); }

} // namespace qv
