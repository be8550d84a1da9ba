#pragma once
// What the order screen's tests share: the screen opened and activated as
// the menu or the entry screen opens it, a sample typed in, and the entries
// chosen in a list.
#include "OrderFixture.h"
#include "orders/screens/frmNewOrder.h"
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <memory>

namespace ordertest {

inline std::unique_ptr<qv::frmNewOrder> openScreen(const QString& sample = {}, bool fromEdit = false)
{
    auto f = std::make_unique<qv::frmNewOrder>();
    f->SampleID = sample;
    f->FromEdit = fromEdit;
    f->show();
    f->activateWindow();
    QApplication::setActiveWindow(f.get());
    f->activate();
    return f;
}

inline void loadSample(qv::frmNewOrder& f, const QString& typed)
{
    f.tSampleID->setText(typed);
    f.tSampleID_LostFocus();
}

inline QStringList selected(QListWidget* l)
{
    QStringList out;
    for (QListWidgetItem* it : l->selectedItems())
        out << it->text();
    out.sort();
    return out;
}

} // namespace ordertest
