#pragma once
// What the case screen's tests start from: empty tables, the sources lists,
// both departments switched on with five histology specimens, the offsets,
// and the year the screen opens with.
#include "results/EntryFixture.h"
#include "frame/core/Settings.h"
#include "frame/core/basOptions.h"

namespace histotest {

inline void setUpCaseScreen(int histologyOffset = 10000000)
{
    entrytest::reset();
    entrytest::addSources();
    qv::DEPTHISTO.setAll(true);
    qv::DEPTCYTO.setAll(true);
    qv::HISTOSAMPS.setAll(5);
    qv::HISTOOFFSET.setAll(histologyOffset);
    qv::CYTOOFFSET.setAll(40000000);
    qv::SaveSetting("StartUp", "LastYear", "2026");
}

} // namespace histotest
