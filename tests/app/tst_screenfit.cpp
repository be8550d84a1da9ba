// Every screen the main window opens fits a display of 1280 by 800, shows the
// texts of its labels, buttons, column headings, boxes and grid cells whole
// (with the example site and its samples loaded), its boxes a line high even
// at its least height, its grids' first rows and its choices' captions,
// closes by Escape from any
// control, never saves for Enter in a number box and leaves the error log
// empty.
#include "ExampleSite.h"
#include "SampleScreens.h"
#include "ShownWhole.h"
#include "db/StatementCount.h"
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
#include <QFormLayout>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>
#include <functional>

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

using apptest::lineEditRoom;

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
    // A display smaller than the screen squeezes it to its least height:
    // there each box still shows a line of its text (a bar code box
    // flattened to a line is what a small display showed).
    const QSize was = w.size();
    const int least = std::max(w.minimumSizeHint().height(), w.minimumHeight());
    if (w.isWindow() && least < was.height()) {
        w.resize(was.width(), least);
        QApplication::processEvents();
    }
    const QString squeezed = least < was.height() ? QStringLiteral(" at its least height, %1").arg(least) : QString();
    const qsizetype before = out.size();
    // A box is as tall as a line of its text: a framed label (a box the
    // screen fills, a bar code read by a click) and each box of a form's
    // rows, filled or empty; one squeezed by the screen's height shows as a
    // line, and an empty one without its frame leaves its caption beside
    // nothing.
    auto flat = [&](const QWidget* box, int height, int line) {
        if (height < line)
            out.append(QStringLiteral("%1.%2 is %3 high, a line of its text %4")
                           .arg(name, box->objectName())
                           .arg(height)
                           .arg(line));
    };
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->isVisible() && l->frameShape() != QFrame::NoFrame && l->pixmap().isNull() && !l->wordWrap())
            flat(l, l->contentsRect().height(), l->fontMetrics().height());
    for (QFormLayout* f : w.findChildren<QFormLayout*>())
        for (int r = 0; r < f->rowCount(); ++r) {
            QLayoutItem* field = f->itemAt(r, QFormLayout::FieldRole);
            QLayoutItem* caption = f->itemAt(r, QFormLayout::LabelRole);
            QWidget* box = field ? field->widget() : nullptr;
            if (!box || !box->isVisible() || !caption || !caption->widget() || !caption->widget()->isVisible())
                continue;
            const auto* captionLabel = qobject_cast<const QLabel*>(caption->widget());
            if (auto* l = qobject_cast<QLabel*>(box); l && l->frameShape() == QFrame::NoFrame && l->text().trimmed().isEmpty())
                out.append(QStringLiteral("%1.%2 (\"%3\") has no box")
                               .arg(name, box->objectName(), captionLabel ? shownText(captionLabel->text()) : QString()));
            else if (!l && !qobject_cast<QAbstractButton*>(box) && !box->inherits("QGroupBox"))
                flat(box, box->height(), box->fontMetrics().height());
        }
    // A choice the user cannot read is no choice.
    for (QRadioButton* r : w.findChildren<QRadioButton*>())
        if (r->isVisible() && shownText(r->text()).isEmpty() && r->icon().isNull())
            out.append(QStringLiteral("%1.%2 has no caption").arg(name, r->objectName()));
    for (qsizetype k = before; k < out.size(); ++k)
        out[k] += squeezed;
    if (w.size() != was) {
        w.resize(was);
        QApplication::processEvents();
    }
    // A grid shows its first rows whole, up to five, without scrolling: a
    // grid left too short shows two of three age bands behind a scroll bar
    // too small to see.
    for (FlexGrid* g : w.findChildren<FlexGrid*>()) {
        if (!g->isVisible() || g->rows() <= g->fixedRows())
            continue;
        const int shown = std::min(g->rows(), g->fixedRows() + 5);
        int needed = 0;
        for (int r = 0; r < shown; ++r)
            needed += g->rowHeight(r) / FlexGrid::TwipsPerPixel;
        if (needed > g->viewport()->height() + 1)
            out.append(QStringLiteral("%1.%2 shows %3 of its first %4 rows' height")
                           .arg(name, g->objectName())
                           .arg(g->viewport()->height())
                           .arg(needed));
    }
    // A page may scroll down on a small display, never sideways: what lies to
    // the right of it is cut at the window's edge ("Dele" for "Delete").
    for (QScrollArea* a : w.findChildren<QScrollArea*>()) {
        if (a->isVisible() && a->widget() && a->horizontalScrollBar()->maximum() > 0)
            out.append(QStringLiteral("%1.%2 scrolls sideways by %3")
                           .arg(name, a->widget()->objectName().isEmpty() ? a->objectName() : a->widget()->objectName())
                           .arg(a->horizontalScrollBar()->maximum()));
    }
    // The entry screen's department pages show whole at 1280 by 800: their
    // save and validate buttons are never scrolled out of sight.
    if (qobject_cast<frmEditAll*>(&w))
        for (QScrollArea* a : w.findChildren<QScrollArea*>())
            if (a->isVisible() && a->widget() && a->verticalScrollBar()->maximum() > 0)
                out.append(QStringLiteral("%1.%2 scrolls down by %3")
                               .arg(name, a->widget()->objectName().isEmpty() ? a->objectName() : a->widget()->objectName())
                               .arg(a->verticalScrollBar()->maximum()));
    // Cells: a text cut beside spare room in its grid is a column left too
    // narrow, not a grid too small for its screen.
    for (FlexGrid* g : w.findChildren<FlexGrid*>()) {
        if (!g->isVisible())
            continue;
        auto px = [](int twips) { return (twips + FlexGrid::TwipsPerPixel / 2) / FlexGrid::TwipsPerPixel; };
        int used = 0;
        for (int c = 0; c < g->cols(); ++c)
            used += px(g->colWidth(c));
        const int spare = g->viewport()->width() - used;
        // Columns that run past the grid's edge scroll sideways: a column
        // widened there hides nothing that is not hidden already, so no text
        // of it needs to be cut ("2.4" for "12.4", a ward's name, a date).
        const bool scrolls = spare < 0;
        if (spare == 0)
            continue;
        for (int c = 0; c < g->cols(); ++c) {
            if (g->colHidden(c))
                continue;
            const int room = px(g->colWidth(c)) - 6;
            for (int r = g->fixedRows(); r < g->rows() && r < 500; ++r) {
                const QString& t = g->cellText(r, c);
                if (t.isEmpty() || !plainOneLine(t) || g->rowHeight(r) == 0)
                    continue;
                QFont f(g->cellFontName(r, c));
                f.setPointSizeF(g->cellFontSize(r, c));
                f.setBold(g->cellFontBold(r, c));
                f.setItalic(g->cellFontItalic(r, c));
                const int needed = QFontMetrics(f).horizontalAdvance(t);
                if (needed > room + 1 && (scrolls || needed - room <= spare)) {
                    out.append(QStringLiteral("%1.%2 cell %3,%4 \"%5\" needs %6, has %7 %8")
                                   .arg(name, g->objectName())
                                   .arg(r)
                                   .arg(c)
                                   .arg(t)
                                   .arg(needed)
                                   .arg(room)
                                   .arg(scrolls ? QStringLiteral("in a grid that scrolls sideways")
                                                : QStringLiteral("beside %1 spare").arg(spare)));
                    break;
                }
            }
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
// false when the screen is still shown afterwards without having asked
// before closing (entries typed by the checks above are not thrown away
// unasked: "Cancel without Saving?").
bool closesByEscape(QWidget& w)
{
    QWidget* at = w.focusWidget() && w.focusWidget()->isVisible() ? w.focusWidget() : &w;
    const qsizetype boxes = BoxHook::shown().size();
    QTest::keyClick(at, Qt::Key_Escape);
    QApplication::processEvents();
    if (!w.isVisible())
        return true;
    // A question: a text that asks, or a Yes/No box with the question mark
    // icon (a laboratory's own wording without one, "Save Details").
    for (qsizetype i = boxes; i < BoxHook::shown().size(); ++i) {
        const ShownBox& b = BoxHook::shown()[i];
        const long buttons = b.flags & 7;
        if (b.text.trimmed().endsWith(QLatin1Char('?'))
            || ((b.flags & vbQuestion) && (buttons == vbYesNo || buttons == vbYesNoCancel)))
            return true;
    }
    return false;
}

// The misfits of a screen on each page of its tabs that the sample shows,
// pages of tabs within pages included.
QStringList misfitsOnEveryTab(QWidget& w)
{
    QStringList out = misfits(w);
    QSet<QTabWidget*> turned;
    std::function<void()> turnAll = [&] {
        for (QTabWidget* t : w.findChildren<QTabWidget*>()) {
            if (!t->isVisible() || t->window() != &w || turned.contains(t))
                continue;
            turned.insert(t);
            const int was = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i) || !t->isTabEnabled(i))
                    continue;
                t->setCurrentIndex(i);
                QApplication::processEvents();
                for (const QString& m : misfits(w))
                    if (!out.contains(m))
                        out.append(QStringLiteral("%1 (tab \"%2\")").arg(m, t->tabText(i)));
                turnAll();
            }
            t->setCurrentIndex(was);
            QApplication::processEvents();
        }
    };
    turnAll();
    return out;
}

// Fills each list the example can fill, as a user does before reading it:
// the periods over the example's last five weeks, every listed site chosen,
// an analyte with results chosen, a name typed where a name is searched, and
// the list's own search, start or refresh button pressed.
void fillLists(QWidget& w)
{
    const QDate today = QDate::currentDate();
    static const QRegularExpression from(QStringLiteral("^(dt|cal)From(Date)?$"));
    static const QRegularExpression to(QStringLiteral("^(dt|cal)To(Date)?$"));
    for (QDateEdit* d : w.findChildren<QDateEdit*>()) {
        if (d->window() != &w || !d->isEnabled())
            continue;
        if (d->objectName().contains(from))
            d->setDate(today.addDays(-35));
        else if (d->objectName().contains(to))
            d->setDate(today);
    }
    if (auto* sites = w.findChild<QListWidget*>(QStringLiteral("lstSites")))
        for (int k = 0; k < sites->count(); ++k)
            sites->item(k)->setSelected(true);
    if (auto* analyte = w.findChild<QComboBox*>(QStringLiteral("lAnalyte")); analyte && analyte->isVisible()) {
        const int k = analyte->findText(QStringLiteral("Potassium"));
        if (k >= 0) {
            analyte->setCurrentIndex(k);
            Q_EMIT analyte->activated(k);
        }
    }
    // A parameter's definitions: the first test listed chosen, its age bands shown.
    if (auto* tests = w.findChild<QListWidget*>(QStringLiteral("lstParameter"));
        tests && tests->isVisible() && tests->count() > 0 && !tests->currentItem()) {
        tests->setCurrentRow(0);
        Q_EMIT tests->itemClicked(tests->item(0));
    }
    if (auto* name = w.findChild<QLineEdit*>(QStringLiteral("tName")); name && name->isVisible() && name->text().isEmpty())
        name->setText(QStringLiteral("Example"));
    static const QRegularExpression fill(QStringLiteral("^(cmd|b|i)(Search|Start|Recalc|Calc|Refresh|Find|Go)$"));
    for (const QPointer<QAbstractButton> b : w.findChildren<QAbstractButton*>()) {
        if (b && b->window() == &w && b->isVisible() && b->isEnabled() && b->objectName().contains(fill)) {
            b->click();
            QApplication::processEvents();
        }
    }
}

// The misfits of a list read by run date, filled for each day of the example
// samples as the user picks a day in the calendar of its run date box.
QStringList misfitsOnExampleDays(QWidget& w)
{
    QStringList out;
    static const QRegularExpression runDate(QStringLiteral("^dtRun(Date)?$"));
    for (QDateEdit* d : w.findChildren<QDateEdit*>()) {
        if (d->window() != &w || !d->isVisible() || !d->isEnabled() || !d->calendarPopup()
            || !d->objectName().contains(runDate))
            continue;
        for (int back = 0; back <= 3; ++back) {
            const QDate day = QDate::currentDate().addDays(-back);
            d->setDate(day);
            Q_EMIT d->calendarWidget()->clicked(day);
            QApplication::processEvents();
            for (const QString& m : misfits(w))
                if (!out.contains(m))
                    out.append(QStringLiteral("%1 (run date %2 days back)").arg(m).arg(back));
        }
    }
    return out;
}

// The controls the user can reach with Tab, each once (a box that hands its
// focus to an inner edit line counts as that line).
QList<QWidget*> focusableControls(QWidget& w)
{
    QList<QWidget*> out;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (c->window() != &w || !c->isVisible() || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget* at = c;
        while (at->focusProxy())
            at = at->focusProxy();
        if (!out.contains(at))
            out.append(at);
    }
    return out;
}

QString controlName(const QWidget* c)
{
    QString n = c->objectName();
    for (const QWidget* p = c->parentWidget(); n.isEmpty() && p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty())
            n = QStringLiteral("(in %1)").arg(p->objectName());
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(c->metaObject()->className()), n);
}

// Escape pressed in each control the user can reach must come through to the
// screen's own Escape: its cancel or exit button pressed, or the screen asked
// to close. The screen is held open here (its close refused) so that the next
// control can be tried; the controls that keep Escape to themselves are
// named. A screen that hides itself for Escape ends the round.
QStringList escapeKeptFrom(QWidget& w)
{
    struct HoldOpen : QObject {
        bool closeAsked = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::Close)
                return false;
            closeAsked = true;
            e->ignore();
            return true;
        }
    } holdOpen;
    QStringList out;
    QPointer<QWidget> screen(&w);
    QObject watch;
    bool pressed = false;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        QObject::connect(b, &QAbstractButton::clicked, &watch, [&pressed] { pressed = true; });
    w.installEventFilter(&holdOpen);
    for (const QPointer<QWidget> c : focusableControls(w)) {
        if (!screen || !w.isVisible())
            break;
        if (!c || !c->isVisible() || !c->isEnabled())
            continue;
        c->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (!screen || w.focusWidget() != c)
            continue;
        holdOpen.closeAsked = pressed = false;
        QTest::keyClick(c, Qt::Key_Escape);
        QApplication::processEvents();
        if (screen && w.isVisible() && !holdOpen.closeAsked && !pressed)
            out.append(QStringLiteral("%1: Escape kept by %2").arg(w.objectName(), controlName(c)));
    }
    if (screen)
        w.removeEventFilter(&holdOpen);
    return out;
}

// A box for a sample or another number the user types or scans.
bool isNumberBox(const QLineEdit* e)
{
    static const QRegularExpression names(QStringLiteral("sampleid|number|^t(xt)?(from|to|start|stop)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return e->echoMode() == QLineEdit::Normal && !e->isReadOnly() && e->objectName().contains(names)
           && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget());
}

// A number typed and Enter pressed in each number box must never save: the
// save buttons pressed that way are named.
QStringList enterSavesFrom(QWidget& w)
{
    static const QRegularExpression save(QStringLiteral("save"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QObject watch;
    QString pressed;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->objectName().contains(save) || shownText(b->text()).contains(save))
            QObject::connect(b, &QAbstractButton::clicked, &watch, [&pressed, b] { pressed = b->objectName(); });
    QList<QPointer<QLineEdit>> boxes;
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        if (e->window() == &w && isNumberBox(e))
            boxes.append(e);
    for (const QPointer<QLineEdit>& e : boxes) {
        if (!e || !w.isVisible() || !e->isVisible() || !e->isEnabled())
            continue;
        e->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (w.focusWidget() != e)
            continue;
        pressed.clear();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("1"));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        if (!pressed.isEmpty())
            out.append(QStringLiteral("%1: Enter in %2 pressed %3").arg(w.objectName(), e->objectName(), pressed));
        if (!w.isVisible()) {
            out.append(QStringLiteral("%1: Enter in %2 closed the screen").arg(w.objectName(), e->objectName()));
            break;
        }
    }
    return out;
}

} // namespace tst_screenfit

using namespace tst_screenfit;
using apptest::exampleSamples;
using apptest::loadSample;

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        apptest::openExampleSite(QStringLiteral("Managers"));
        clearScreenOpeners();
        RegisterScreens();
    }
    void cleanupTestCase() { clearScreenOpeners(); }

    // Every screen of the main window opens wholly on the display with its
    // captions and cells whole, closes by Escape from any control, saves
    // nothing for Enter in a number box and writes nothing to the error log.
    void everyScreenFitsASmallDisplayAndClosesByEscape()
    {
        QStringList found;
        QStringList seen;
        takeLoggedErrors();
        std::function<void(const QString&, QWidget&)> check;
        check = [&](const QString& item, QWidget& d) {
            QApplication::processEvents(); // the layouts take what the screen filled on showing
            seen.append(d.objectName());
            found.append(misfits(d));
            // Filled as the example can fill it, and judged again: a list's boxes
            // answer nothing meanwhile, and the checks of later screens wait.
            const QPointer<QWidget> filling(&d);
            const int waiting = BoxHook::pending();
            BoxHook::reset();
            fillLists(d);
            BoxHook::reset();
            for (int i = 0; i < waiting; ++i)
                BoxHook::pushAction([&](QDialog& next) { check(item, next); });
            if (!filling)
                return;
            QApplication::processEvents();
            // Every tab of a filled list: a result tab behind the first is read too.
            for (const QString& m : misfitsOnEveryTab(d))
                if (!found.contains(m))
                    found.append(QStringLiteral("%1 (filled)").arg(m));
            for (const QString& typed : exampleSamples(d)) {
                loadSample(d, typed);
                for (const QString& m : misfitsOnEveryTab(d))
                    found.append(QStringLiteral("%1 (sample %2)").arg(m, typed));
            }
            if (exampleSamples(d).isEmpty())
                found.append(misfitsOnExampleDays(d));
            const QPointer<QWidget> alive(&d);
            found.append(escapeKeptFrom(d));
            if (!alive)
                return;
            found.append(enterSavesFrom(d));
            if (!alive)
                return;
            // The checks of later screens wait while this one is left: a
            // question on leaving is the screen's own, not the next screen.
            const int laterChecks = BoxHook::pending();
            BoxHook::reset();
            const bool closed = closesByEscape(d);
            for (int i = 0; i < laterChecks; ++i)
                BoxHook::pushAction([&](QDialog& next) { check(item, next); });
            if (!closed) {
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

    // Opening a screen of the main window, and every screen it opens as it
    // shows, then closing it, sends no statement that writes.
    void openingAScreenWritesNothing()
    {
        QStringList found;
        QString shownItem;
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE"))
                found.append(QStringLiteral("%1: %2").arg(shownItem, sql.simplified().left(100)));
        });
        QStringList seen;
        auto closeIt = [&seen](QDialog& d) {
            seen.append(d.objectName());
            if (auto* s = qobject_cast<Screen*>(&d))
                s->unload();
            else
                d.reject();
        };
        for (const QString& item : screenOpenerItems()) {
            shownItem = item;
            BoxHook::reset();
            for (int i = 0; i < 6; ++i)
                BoxHook::pushAction(closeIt);
            openScreen(item);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<Screen*>(w); s && s->isVisible())
                    s->unload();
            BoxHook::reset();
        }
        db::recordStatements({});
        QVERIFY(seen.size() > 50);
        QVERIFY(seen.contains(QStringLiteral("frmBatchERA")));
        for (const QString& f : found)
            qInfo("%s", qPrintable(f));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 writes, listed above").arg(found.size())));
    }

    // A date typed by keys into a date box showing day, month and year (in
    // figures, or the month by its name) is the date typed on every screen,
    // and a day the month does not have is refused with a word, the box
    // keeping its date: the box is the toolkit's, whose typing is the same
    // everywhere (a plain date box turns 15/11/2026 typed into 15/12/2026, and
    // 31/04/2026 into another day). The screens' own date boxes not yet made
    // by the toolkit stand on a list that may only shrink.
    void everyFiguresDateBoxTakesTheDayTyped()
    {
        static const QStringList notYetTheToolkits = {};
        QStringList found;
        QStringList exempted;
        int checked = 0;
        const QDate typedDay(2026, 11, 15);
        const QDate held(2026, 1, 1);
        const auto typeInto = [](const QPointer<QDateEdit>& box, const QString& typed) {
            box->setDate(QDate(2026, 1, 1));
            box->setFocus();
            box->setCurrentSection(QDateTimeEdit::DaySection);
            BoxHook::reset();
            QTest::keyClicks(box, typed);
            if (box)
                QTest::keyClick(box, Qt::Key_Tab);
        };
        auto check = [&](QDialog& d) {
            QApplication::processEvents();
            for (QDateEdit* box : d.findChildren<QDateEdit*>()) {
                const QString format = box->displayFormat();
                if (box->window() != &d || !box->isVisible() || !box->isEnabled() || box->isReadOnly()
                    || (format != QLatin1String("dd/MM/yyyy") && format != QLatin1String("dd/MMM/yyyy")))
                    continue;
                ++checked;
                const QPointer<QDateEdit> alive(box);
                QStringList faults;
                typeInto(alive, QStringLiteral("15/11/2026"));
                BoxHook::reset();
                if (!alive)
                    continue;
                if (box->date() != typedDay)
                    faults << QStringLiteral("typed 15/11/2026 holds %1").arg(box->date().toString(QStringLiteral("dd/MM/yyyy")));
                typeInto(alive, QStringLiteral("31/04/2026"));
                bool told = false;
                for (const ShownBox& b : BoxHook::shown())
                    told = told || b.text == QLatin1String("31/04/2026 is not a date");
                BoxHook::reset();
                if (!alive)
                    continue;
                if (box->date() != held || !told)
                    faults << QStringLiteral("typed 31/04/2026 holds %1%2")
                                  .arg(box->date().toString(QStringLiteral("dd/MM/yyyy")),
                                       told ? QString() : QStringLiteral(", nothing said"));
                for (const QString& f : faults) {
                    const QString fault = QStringLiteral("%1: %2 %3").arg(d.objectName(), box->objectName(), f);
                    (notYetTheToolkits.contains(d.objectName()) ? exempted : found).append(fault);
                }
            }
            if (auto* s = qobject_cast<Screen*>(&d)) {
                if (s->leaveGuardIfAny())
                    s->leaveGuard().drop();
                s->unload();
            } else {
                d.reject();
            }
        };
        for (const QString& item : screenOpenerItems()) {
            BoxHook::reset();
            for (int i = 0; i < 6; ++i)
                BoxHook::pushAction(check);
            openScreen(item);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<Screen*>(w); s && s->isVisible()) {
                    if (s->leaveGuardIfAny())
                        s->leaveGuard().drop();
                    s->unload();
                }
            BoxHook::reset();
        }
        for (const QString& e : exempted)
            qInfo("not yet the toolkit's date box: %s", qPrintable(e));
        for (const QString& f : found)
            qInfo("%s", qPrintable(f));
        qInfo("%d date boxes typed into", checked);
        QVERIFY(checked > 30);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 date boxes, listed above").arg(found.size())));
    }

    // The box check itself: what a user would see cut is found, an empty
    // free-entry box, an up-down beside its buddy and a cell of a grid whose
    // columns fill it are not.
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
        QTest::newRow("a cell cut beside spare grid room") << 5 << "Dr Example Physician" << 400 << true;
        QTest::newRow("a cell cut in a grid its columns fill") << 6 << "Dr Example Physician" << 400 << false;
        QTest::newRow("a cell cut in a grid that scrolls sideways") << 7 << "Dr Example Physician" << 400 << true;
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
        } else if (kind == 4) {
            auto* u = new QSpinBox(&w);
            u->setRange(1990, 2100);
            u->setValue(text.toInt());
            box = u;
        } else {
            auto* g = new FlexGrid(&w);
            g->setFixedCols(0);
            g->setCols(2);
            g->setRows(2);
            g->setTextMatrix(0, 0, QStringLiteral("Source"));
            g->setTextMatrix(1, 0, text);
            g->setColWidth(0, 60 * FlexGrid::TwipsPerPixel);
            g->setColWidth(1, (kind == 5 ? 60 : 500) * FlexGrid::TwipsPerPixel);
            box = g;
        }
        box->setObjectName(QStringLiteral("box"));
        box->setGeometry(0, 0, width, kind >= 5 ? 100 : box->sizeHint().height());
        w.resize(400, 100);
        w.show();
        QApplication::processEvents();
        // Columns that fill the grid to its edge, not past it.
        if (kind == 6) {
            auto* g = static_cast<FlexGrid*>(box);
            g->setColWidth(1, (g->viewport()->width() - 60) * FlexGrid::TwipsPerPixel);
            QApplication::processEvents();
        }
        const QStringList found = misfits(w);
        QVERIFY2(found.isEmpty() != cut, qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The administrator's view of the log-on screen, with its user list,
    // opened from the small log-on view wherever that stood: it lies on the
    // display with room for a window manager's title bar and border on
    // either side, which the window manager adds only after it is placed.
    void theUserAdministrationFits_data()
    {
        QTest::addColumn<int>("logOnAt"); // the log-on view's top, from the display's
        QTest::newRow("log-on view at the top") << 0;
        QTest::newRow("log-on view in the middle") << 350;
        QTest::newRow("log-on view at the bottom") << 680;
    }
    void theUserAdministrationFits()
    {
        QFETCH(int, logOnAt);
        AddUser(QStringLiteral("Administrator"), QStringLiteral("AD"), QStringLiteral("root99"),
                QStringLiteral("Administrators"), 10, QDate::currentDate());
        frmManager f;
        f.Administrator = true;
        f.show();
        f.move(display().left() + 100, display().top() + logOnAt);
        QApplication::processEvents();
        f.cmbUserName->setEditText(QStringLiteral("Administrator"));
        f.txtPassword->setText(QStringLiteral("root99"));
        f.cmdOK_Click();
        QVERIFY(f.adminView());
        QVERIFY2(misfits(f).isEmpty(), qPrintable(misfits(f).join(QLatin1Char('\n'))));
        constexpr int windowManagersFrame = 40;
        const QRect frame = f.frameGeometry();
        QVERIFY2(display().adjusted(0, windowManagersFrame, 0, -windowManagersFrame).contains(frame),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    }
};

QV_TEST(TestScreenFit)
#include "tst_screenfit.moc"
