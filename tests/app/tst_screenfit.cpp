// Every screen the main window opens fits a display of 1280 by 800, and shows
// the texts of its labels whole.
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
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QTest>

using namespace qv;

namespace {

const QSize SmallDisplay(1280, 800);

// What does not fit on one screen: its size, and each label whose text is cut.
QStringList misfits(QWidget& w)
{
    QStringList out;
    const QSize need = w.minimumSizeHint().expandedTo(w.minimumSize());
    if (need.width() > SmallDisplay.width() || need.height() > SmallDisplay.height())
        out.append(QStringLiteral("%1 needs %2x%3").arg(w.objectName()).arg(need.width()).arg(need.height()));
    if (w.width() > SmallDisplay.width() || w.height() > SmallDisplay.height())
        out.append(QStringLiteral("%1 opens at %2x%3").arg(w.objectName()).arg(w.width()).arg(w.height()));
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText
            || Qt::mightBeRichText(l->text()) || l->text().contains(QLatin1Char('\n')))
            continue;
        QString shown = l->text();
        shown.remove(QLatin1Char('&'));
        const int needed = l->fontMetrics().horizontalAdvance(shown);
        if (needed > l->contentsRect().width() + 1)
            out.append(QStringLiteral("%1.%2 \"%3\" needs %4, has %5")
                           .arg(w.objectName(), l->objectName(), l->text())
                           .arg(needed)
                           .arg(l->contentsRect().width()));
    }
    return out;
}

} // namespace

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

    void everyScreenFitsASmallDisplay()
    {
        QStringList found;
        QStringList seen;
        for (const QString& item : screenOpenerItems()) {
            BoxHook::reset();
            for (int i = 0; i < 6; ++i)
                BoxHook::pushAction([&](QDialog& d) {
                    seen.append(d.objectName());
                    found.append(misfits(d));
                    if (auto* s = qobject_cast<Screen*>(&d))
                        s->unload();
                    else
                        d.reject();
                });
            openScreen(item);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<Screen*>(w); s && s->isVisible()) {
                    seen.append(s->objectName());
                    found.append(misfits(*s));
                    s->unload();
                }
            BoxHook::reset();
        }
        QVERIFY(seen.size() > 50);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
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
