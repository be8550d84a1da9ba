#pragma once
// What the definition screens' tests share: a screen opened as the menu opens
// it, and code-list rows to fill its boxes.
#include "db/Sql.h"
#include "support/TestSupport.h"
#include <functional>
#include <memory>

template <class T>
std::unique_ptr<T> openScreen(std::function<void(T&)> before = {})
{
    auto f = std::make_unique<T>();
    if (before)
        before(*f);
    f->show();
    f->activate();
    return f;
}

inline void addRow(const QString& type, const QString& code, const QString& text, int order,
                   const QVariant& colours = db::nullText())
{
    db::insert(qvtest::conn(), "Lists",
               {{"ListType", type}, {"Code", code}, {"Text", text}, {"ListOrder", order}, {"InUse", 1},
                {"Default", colours}});
}
