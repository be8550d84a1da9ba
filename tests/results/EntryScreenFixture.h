#pragma once
// The entry screen as a user opens it in the screen tests: shown, active, on
// a sample, on a tab.
#include "results/screens/frmEditAll.h"
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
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

// The screen shown and the active window, so that focus moves between its boxes.
inline std::unique_ptr<qv::frmEditAll> openScreen()
{
    auto f = std::make_unique<qv::frmEditAll>();
    f->show();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f.get()))
        qWarning("The entry screen did not become the active window");
    f->activate();
    return f;
}

// The sample number typed and its box left.
inline void loadSample(qv::frmEditAll& f, qint64 n)
{
    f.txtSampleID->setText(QString::number(n));
    f.txtSampleID_LostFocus();
}

} // namespace entrytest
