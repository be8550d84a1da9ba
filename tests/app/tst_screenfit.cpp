// Every screen the main window opens fits a display of 1280 by 800, shows the
// texts of its labels, buttons, column headings and boxes whole, closes by
// Escape and leaves the error log empty.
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
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>
#include "frame/widgets/FlexGrid.h"
#include "histology/screens/frmEditHisto.h"
#include "histology/screens/frmEditSemen.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "results/screens/frmEditAll.h"
#include <QTabWidget>
#include <QLineEdit>
#include <QLabel>
#include <QPointer>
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

// The widest text a date box can show: a full date in its own format, the
// month names of a whole year tried.
QString widestDate(const QDateTimeEdit* d)
{
    const QFontMetrics fm = d->fontMetrics();
    QString widest = d->text();
    for (int m = 1; m <= 12; ++m) {
        const QString t = d->locale().toString(QDateTime(QDate(2028, m, 28), QTime(23, 58, 58)), d->displayFormat());
        if (fm.horizontalAdvance(t) > fm.horizontalAdvance(widest))
            widest = t;
    }
    return widest;
}

// The width a line edit gives its text: the style's text area less the
// margins the line edit keeps on either side of its text.
int lineEditRoom(const QLineEdit* e)
{
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = e->rect();
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    o.features = QStyleOptionFrame::None;
    const QMargins m = e->textMargins();
    return e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).width() - m.left() - m.right() - 4;
}

// What does not fit on one screen: its size and frame, each label, button,
// column heading and box whose text is cut.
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
    // Boxes: a line edit shows its text (a free-entry box left empty has
    // nothing to cut); the line edits inside spin, date and editable combo
    // boxes are the boxes' text areas, and a date box must hold any full date.
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->echoMode() != QLineEdit::Normal)
            continue;
        QWidget* box = e;
        QString t = e->displayText();
        if (auto* d = qobject_cast<QDateTimeEdit*>(e->parentWidget())) {
            box = d;
            t = widestDate(d);
        } else if (e->text().isEmpty()) {
            continue;
        } else if (auto* p = e->parentWidget(); qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) {
            box = p;
        }
        const int room = lineEditRoom(e);
        // An up-down beside its buddy box shows its arrows only.
        if (room <= 0 && qobject_cast<QSpinBox*>(box))
            continue;
        cut(box, t, e->fontMetrics().horizontalAdvance(t), room);
    }
    for (QComboBox* c : w.findChildren<QComboBox*>()) {
        if (!c->isVisible() || c->isEditable() || c->currentText().isEmpty())
            continue;
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.rect = c->rect();
        o.editable = false;
        o.frame = c->hasFrame();
        int room = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width() - 2;
        if (!c->itemIcon(c->currentIndex()).isNull())
            room -= c->iconSize().width() + 4;
        cut(c, c->currentText(), c->fontMetrics().horizontalAdvance(c->currentText()), room);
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

// The example samples a sample screen is checked on, as typed in its number
// box: the general entry screen's biochemistry, a urine and a wound swab with
// their cultures, this year's histology case, the semen sample.
QStringList exampleSamples(QWidget& w)
{
    if (qobject_cast<frmEditAll*>(&w) || qobject_cast<frmEditSemen*>(&w) || qobject_cast<frmEditHisto*>(&w))
        return {QStringLiteral("1")};
    if (qobject_cast<frmEditMicrobiologyNew*>(&w))
        return {QStringLiteral("1"), QStringLiteral("2")};
    return {};
}

// Loads a sample as the user does: the number typed and Enter pressed.
void loadSample(QWidget& w, const QString& typed)
{
    if (auto* h = qobject_cast<frmEditHisto*>(&w))
        h->txtYear->setText(QString::number(QDate::currentDate().year()));
    auto* number = w.findChild<QLineEdit*>(QStringLiteral("txtSampleID"));
    if (!number)
        return;
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, typed);
    QTest::keyClick(number, Qt::Key_Return);
    QApplication::processEvents();
}

// The misfits of a screen on each page of its tabs that the sample shows.
QStringList misfitsOnEveryTab(QWidget& w)
{
    QStringList out = misfits(w);
    for (QTabWidget* t : w.findChildren<QTabWidget*>()) {
        if (!t->isVisible() || t->window() != &w)
            continue;
        const int was = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            if (i == was || !t->isTabVisible(i) || !t->isTabEnabled(i))
                continue;
            t->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString& m : misfits(w))
                if (!out.contains(m))
                    out.append(QStringLiteral("%1 (tab \"%2\")").arg(m, t->tabText(i)));
        }
        t->setCurrentIndex(was);
        QApplication::processEvents();
    }
    return out;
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
            for (const QString& typed : exampleSamples(d)) {
                loadSample(d, typed);
                for (const QString& m : misfitsOnEveryTab(d))
                    found.append(QStringLiteral("%1 (sample %2)").arg(m, typed));
            }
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
            // A screen left open beside the others (modeless) is checked here;
            // closing it deletes its pop-ups, which are windows of their own.
            QList<QPointer<Screen>> open;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<Screen*>(w); s && s->isVisible())
                    open.append(s);
            for (const QPointer<Screen>& s : open)
                if (s && s->isVisible())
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

    // The box check itself: what a user would see cut is found, an empty
    // free-entry box and an up-down beside its buddy are not.
    void aBoxTooNarrowForItsTextIsFound_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a name in a narrow box") << 0 << "Example General Hospital" << 60 << true;
        QTest::newRow("a name in a wide box") << 0 << "Example General Hospital" << 300 << false;
        QTest::newRow("an empty free-entry box") << 0 << "" << 20 << false;
        QTest::newRow("a date box too narrow for a full date") << 1 << "" << 70 << true;
        QTest::newRow("a date box holding any date") << 1 << "" << 160 << false;
        QTest::newRow("a drop-down list too narrow for its choice") << 2 << "Non Reportable" << 60 << true;
        QTest::newRow("an editable list too narrow for its text") << 3 << "Penicillin" << 50 << true;
        QTest::newRow("an up-down beside its buddy") << 4 << "2026" << 20 << false;
    }
    void aBoxTooNarrowForItsTextIsFound()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, cut);
        QWidget w;
        w.setObjectName(QStringLiteral("fixture"));
        QWidget* box = nullptr;
        if (kind == 0) {
            box = new QLineEdit(text, &w);
        } else if (kind == 1) {
            auto* d = new QDateEdit(QDate(2026, 12, 15), &w);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            box = d;
        } else if (kind == 2 || kind == 3) {
            auto* c = new QComboBox(&w);
            c->setEditable(kind == 3);
            c->addItems({QStringLiteral("S"), text});
            c->setCurrentIndex(1);
            box = c;
        } else {
            auto* u = new QSpinBox(&w);
            u->setRange(1990, 2100);
            u->setValue(text.toInt());
            box = u;
        }
        box->setObjectName(QStringLiteral("box"));
        box->setGeometry(0, 0, width, box->sizeHint().height());
        w.resize(400, 100);
        w.show();
        QApplication::processEvents();
        const QStringList found = misfits(w);
        QVERIFY2(found.isEmpty() != cut, qPrintable(found.join(QLatin1Char('\n'))));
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
