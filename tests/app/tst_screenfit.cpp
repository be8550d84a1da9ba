// Every screen the main window opens fits a display of 1280 by 800, shows the
// texts of its labels, buttons and column headings whole, closes by Escape and
// leaves the error log empty.
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "shell/frmManager.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Screen.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QToolButton>
#include "frame/widgets/FlexGrid.h"
#include <QLineEdit>
#include <QLabel>
#include <QTest>

using namespace qv;

namespace tst_screenfit {

// The display the screens must fit: the test main makes the offscreen
// display 1280 by 800, and this is its free area.
QRect display()
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    return free.width() >= 1280 && free.height() >= 800 ? free : QRect(QPoint(0, 0), QSize(1280, 800));
}

QString shownText(QString t)
{
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

bool plainOneLine(const QString& t)
{
    return !t.isEmpty() && !Qt::mightBeRichText(t) && !t.contains(QLatin1Char('\n'));
}

// What does not fit on one screen: its size and frame, each label, button and
// column heading whose text is cut.
QStringList misfits(QWidget& w)
{
    QStringList out;
    const QString name = w.objectName();
    const QRect screen = display();
    const QSize need = w.minimumSizeHint().expandedTo(w.minimumSize());
    if (need.width() > screen.width() || need.height() > screen.height())
        out.append(QStringLiteral("%1 needs %2x%3").arg(name).arg(need.width()).arg(need.height()));
    if (!screen.contains(w.frameGeometry()))
        out.append(QStringLiteral("%1 lies at %2,%3 %4x%5")
                       .arg(name)
                       .arg(w.frameGeometry().x())
                       .arg(w.frameGeometry().y())
                       .arg(w.frameGeometry().width())
                       .arg(w.frameGeometry().height()));
    auto cut = [&](const QWidget* c, const QString& text, int needed, int room) {
        if (needed > room + 1)
            out.append(QStringLiteral("%1.%2 \"%3\" needs %4, has %5")
                           .arg(name, c->objectName(), text)
                           .arg(needed)
                           .arg(room));
    };
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->textFormat() == Qt::RichText || !plainOneLine(l->text()))
            continue;
        const QString t = shownText(l->text());
        cut(l, l->text(), l->fontMetrics().horizontalAdvance(t), l->contentsRect().width());
    }
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !plainOneLine(b->text()) || qobject_cast<QToolButton*>(b))
            continue;
        const QString t = shownText(b->text());
        int room = 0;
        if (auto* p = qobject_cast<QPushButton*>(b)) {
            QStyleOptionButton o;
            o.initFrom(p);
            o.rect = p->rect();
            room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &o, p).width();
            if (!p->icon().isNull())
                room -= p->iconSize().width() + 4;
        } else if (auto* c = qobject_cast<QCheckBox*>(b)) {
            QStyleOptionButton o;
            o.initFrom(c);
            o.rect = c->rect();
            room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, c).width();
        } else if (auto* r = qobject_cast<QRadioButton*>(b)) {
            QStyleOptionButton o;
            o.initFrom(r);
            o.rect = r->rect();
            room = r->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, r).width();
        } else {
            continue;
        }
        cut(b, b->text(), b->fontMetrics().horizontalAdvance(t), room);
    }
    for (FlexGrid* g : w.findChildren<FlexGrid*>()) {
        if (!g->isVisible() || g->fixedRows() == 0)
            continue;
        for (int c = 0; c < g->cols(); ++c) {
            const QString t = shownText(g->textMatrix(0, c));
            if (g->colHidden(c) || !plainOneLine(t))
                continue;
            cut(g, t, g->fontMetrics().horizontalAdvance(t),
                g->colWidth(c) / FlexGrid::TwipsPerPixel - 6);
        }
    }
    for (QHeaderView* h : w.findChildren<QHeaderView*>()) {
        if (!h->isVisible() || !h->model() || h->orientation() != Qt::Horizontal)
            continue;
        for (int c = 0; c < h->count(); ++c) {
            const QString t = shownText(h->model()->headerData(c, Qt::Horizontal).toString());
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0 || !plainOneLine(t))
                continue;
            cut(h, t, h->fontMetrics().horizontalAdvance(t) + 8, h->sectionSize(c));
        }
    }
    return out;
}

// What the error log took since it was last emptied; empties it.
QStringList takeLoggedErrors()
{
    QStringList logged;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ModuleName, ProcedureName, ErrorLineNumber, "
                                                       "ErrorDescription FROM ErrorLog")))
        logged.append(QStringLiteral("%1 %2 %3 \"%4\"")
                          .arg(r["ModuleName"].toString(), r["ProcedureName"].toString(),
                               r["ErrorLineNumber"].toString(), r["ErrorDescription"].toString()));
    db::exec(0, QStringLiteral("DELETE FROM ErrorLog"));
    return logged;
}

// Presses Escape where the user would (the focused control, else the screen);
// false when the screen is still shown afterwards.
bool closesByEscape(QWidget& w)
{
    QWidget* at = w.focusWidget() && w.focusWidget()->isVisible() ? w.focusWidget() : &w;
    QTest::keyClick(at, Qt::Key_Escape);
    QApplication::processEvents();
    return !w.isVisible();
}

} // namespace tst_screenfit

using namespace tst_screenfit;

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        loadExampleData(db::Cnxn(0));
        loadExampleSamples(db::Cnxn(0));
        HospName = {ExampleSiteName(), QString(), QString()};
        LoadOptions();
        qvtest::logOnTester(QStringLiteral("Managers"));
        clearScreenOpeners();
        RegisterScreens();
    }
    void cleanupTestCase() { clearScreenOpeners(); }

    // Every screen of the main window opens wholly on the display with its
    // captions whole, closes by Escape and writes nothing to the error log.
    void everyScreenFitsASmallDisplayAndClosesByEscape()
    {
        QStringList found;
        QStringList seen;
        takeLoggedErrors();
        auto check = [&](const QString& item, QWidget& d) {
            QApplication::processEvents(); // the layouts take what the screen filled on showing
            seen.append(d.objectName());
            found.append(misfits(d));
            if (!closesByEscape(d)) {
                found.append(QStringLiteral("%1 (%2) does not close by Escape").arg(d.objectName(), item));
                if (auto* s = qobject_cast<Screen*>(&d))
                    s->unload();
                else if (auto* q = qobject_cast<QDialog*>(&d))
                    q->reject();
            }
        };
        for (const QString& item : screenOpenerItems()) {
            BoxHook::reset();
            for (int i = 0; i < 6; ++i)
                BoxHook::pushAction([&](QDialog& d) { check(item, d); });
            openScreen(item);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<Screen*>(w); s && s->isVisible())
                    check(item, *s);
            BoxHook::reset();
            for (const QString& e : takeLoggedErrors())
                found.append(QStringLiteral("%1 logged %2").arg(item, e));
        }
        QVERIFY(seen.size() > 50);
        for (const QString& f : found)
            qInfo("%s", qPrintable(f));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 misfits, listed above").arg(found.size())));
    }

    // The administrator's view of the log-on screen, with its user list.
    void theUserAdministrationFits()
    {
        AddUser(QStringLiteral("Administrator"), QStringLiteral("AD"), QStringLiteral("root99"),
                QStringLiteral("Administrators"), 10, QDate::currentDate());
        frmManager f;
        f.Administrator = true;
        f.show();
        f.cmbUserName->setEditText(QStringLiteral("Administrator"));
        f.txtPassword->setText(QStringLiteral("root99"));
        f.cmdOK_Click();
        QVERIFY(f.adminView());
        QVERIFY2(misfits(f).isEmpty(), qPrintable(misfits(f).join(QLatin1Char('\n'))));
    }
};

QV_TEST(TestScreenFit)
#include "tst_screenfit.moc"
