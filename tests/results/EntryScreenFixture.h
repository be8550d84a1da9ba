#pragma once
// The entry screen as a user opens it in the screen tests: shown, active, on
// a sample, on a tab.
#include "results/screens/frmEditAll.h"
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

namespace entrytest {

inline std::unique_ptr<qv::frmEditAll> openOn(qint64 sample, int tab)
{
    auto f = std::make_unique<qv::frmEditAll>();
    f->show();
    f->activate();
    f->txtSampleID->setText(QString::number(sample));
    f->txtSampleID_LostFocus();
    f->ssTabAll->setCurrentIndex(tab);
    return f;
}

} // namespace entrytest
