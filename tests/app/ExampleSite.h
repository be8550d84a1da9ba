#pragma once
// The example site as setup leaves it, a tester of `group` logged on: what a
// user sees at a first start of the program.
#include "db/Sql.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "support/TestSupport.h"

namespace apptest {

enum class Samples { None, Example };

inline void openExampleSite(const QString& group, Samples samples = Samples::Example)
{
    qvtest::clean();
    qv::loadExampleData(db::Cnxn(0));
    if (samples == Samples::Example)
        qv::loadExampleSamples(db::Cnxn(0));
    qv::HospName = {qv::ExampleSiteName(), QString(), QString()};
    qv::LoadOptions();
    qvtest::logOnTester(group);
}

} // namespace apptest
