#pragma once
// What the tests of the microbiology sample screen share: a clean start with
// one site and its tabs, the screen opened offscreen, a sample number typed
// and left, and a tab's section as its own class.
#include "MicroFixture.h"
#include "frame/widgets/BoxHook.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <memory>

namespace microtest {

// Empty tables, no scripted answers, and the site `code`/`site` (first in the
// list) showing `tabs`.
inline void startWithSite(const QString& code, const QString& site, const QList<int>& tabs)
{
    reset();
    qv::BoxHook::reset();
    addSite(code, site, 1);
    setUpSite(site, tabs);
}

inline std::unique_ptr<qv::frmEditMicrobiologyNew> openScreen()
{
    auto f = std::make_unique<qv::frmEditMicrobiologyNew>();
    f->show();
    f->activate();
    return f;
}

inline void loadSample(qv::frmEditMicrobiologyNew& f, const QString& typed)
{
    f.txtSampleID->setText(typed);
    f.txtSampleID_LostFocus();
}

template <class T>
T& sectionOf(qv::frmEditMicrobiologyNew& f, int tab)
{
    return *static_cast<T*>(f.section(tab));
}

} // namespace microtest
