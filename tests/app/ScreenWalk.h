#pragma once
// What the walks over the screens of the screen table share: the example
// site with the screens registered, a screen opened and a round run on it,
// the round's screen closed whatever it typed, the tab pages that hold a
// control, and the tables the statements of a press wrote.
#include "ExampleSite.h"
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "db/schema/Schema.h"
#include "frame/core/Settings.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "shell/ScreenRegistry.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>

namespace apptest {

// The example site, a manager logged on, every screen of the screen table
// to be opened, and every box shown recorded.
inline void openSiteWithScreens()
{
    openExampleSite(QStringLiteral("Managers"));
    qv::clearScreenOpeners();
    qv::RegisterScreens();
    qv::BoxHook::setRecording(true);
}

// Whether the table is one of `tables` (case aside).
inline bool namedIn(const QStringList& tables, const QString& table)
{
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The tables written by the statements sent while it lives, each once by its
// name in the schema. `bookkeeping` are the tables a press may write without
// the user's asking: tables() leaves them out, all() has them too.
class WriteWatch {
public:
    explicit WriteWatch(QStringList bookkeeping)
        : m_bookkeeping(std::move(bookkeeping))
    {
        db::recordStatements([this](const QString& sql, const QList<QVariant>&) {
            static const QRegularExpression write(QStringLiteral("^\\s*(INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+(\\w+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
            const auto m = write.match(sql);
            if (!m.hasMatch())
                return;
            const db::schema::Table* t = db::schema::find(m.captured(2));
            const QString name = t ? t->name : m.captured(2);
            if (!m_all.contains(name))
                m_all.append(name);
            if (!namedIn(m_bookkeeping, name) && !m_tables.contains(name))
                m_tables.append(name);
        });
    }
    ~WriteWatch() { db::recordStatements({}); }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;
    const QStringList& tables() const { return m_tables; }
    // Every table written, the bookkeeping too.
    const QStringList& all() const { return m_all; }
    bool wrote(const QString& table) const { return namedIn(m_tables, table); }

private:
    QStringList m_bookkeeping;
    QStringList m_tables;
    QStringList m_all;
};

// Closes a round's screen, throwing away what it typed.
inline void closeAnyway(const QPointer<qv::Screen>& s)
{
    using namespace qv;
    if (!s || !s->isVisible())
        return;
    BoxHook::reset();
    for (int i = 0; i < 4; ++i)
        BoxHook::push(vbNo);
    if (s->leaveGuardIfAny())
        s->leaveGuard().drop();
    s->unload();
    QApplication::processEvents();
    if (s && s->isVisible())
        s->hideScreen();
    BoxHook::reset();
}

// The screens on view.
inline QList<QPointer<qv::Screen>> screensUp()
{
    QList<QPointer<qv::Screen>> up;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<qv::Screen*>(w); s && s->isVisible())
            up.append(s);
    return up;
}

// Opens the screen of a screen table item and runs `run` once on it: on the
// screen as it is shown modally, else on the first screen on view beside
// the others.
inline void onOpened(const QString& item, const std::function<void(qv::Screen&)>& run)
{
    using namespace qv;
    bool ran = false;
    auto once = [&](Screen& s) {
        ran = true;
        run(s);
    };
    BoxHook::reset();
    for (int i = 0; i < 6; ++i)
        BoxHook::pushAction([&](QDialog& d) {
            if (auto* s = qobject_cast<Screen*>(&d); s && !ran)
                once(*s);
        });
    openScreen(item);
    if (!ran)
        for (const QPointer<Screen>& s : screensUp())
            if (s && s->isVisible() && !ran)
                once(*s);
    BoxHook::reset();
}

// Shows the tab pages that hold the control.
inline void bringIntoView(QWidget* w, qv::Screen& s)
{
    QList<QPair<QTabWidget*, QWidget*>> pages;
    for (QWidget* p = w; p && p != &s; p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                pages.prepend({tabs, p});
    for (const auto& [tabs, page] : pages)
        if (tabs->currentWidget() != page && tabs->isTabEnabled(tabs->indexOf(page)))
            tabs->setCurrentWidget(page);
    QApplication::processEvents();
}

// Two readings of a row hold the same values.
inline bool sameRow(const db::Row& a, const db::Row& b)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i)
        if (a[i].value() != b[i].value())
            return false;
    return true;
}

// The screens and their doors keep their last sample, tab and printer in the
// settings store as they close: a walk over them puts the store back as it
// was, so the next test starts from it.
inline auto settingsPutBackAfterwards()
{
    QFile settings(qv::SettingsFile());
    QByteArray before = settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
    return qScopeGuard([before] {
        QFile f(qv::SettingsFile());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(before);
    });
}

// What a box shows, as the user sees it.
inline QString boxText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* k = qobject_cast<QAbstractButton*>(w))
        return k->isChecked() ? QStringLiteral("checked") : QStringLiteral("clear");
    return {};
}

} // namespace apptest
