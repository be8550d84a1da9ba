#pragma once
// Section locks of the microbiology sample screen: one LockStatus row per
// sample (stored number) and tab, made by the first press of the tab's lock
// button and never deleted. A missing or null Lock reads as unlocked.
#include <QHash>
#include <QtGlobal>

namespace qv {

// True when the sample's section of the tab is locked.
bool IsSectionLocked(qint64 sampleId, int tab);
// The state of every section of the sample that has a row, by tab (one read).
QHash<int, bool> SectionLocks(qint64 sampleId);
// Stores the section's state (one insert-or-update).
void StoreSectionLock(qint64 sampleId, int tab, bool locked);

} // namespace qv
