// Every screen of the main window that edits stored rows keeps what it loaded
// and leaves it only through its one guard. On the example site, for each
// record a screen's guard watches:
//   1. opened and left unchanged, by Escape and by the close box: no question,
//      no row written (opening a record writes nothing);
//   2. a box typed into, then left: asked once; Cancel stays, No writes
//      nothing, Yes stores (or a check of the screen refuses and says why);
//   3. a text column stored longer than its box, with an outer blank and a
//      CR LF: shown whole, and left byte for byte by a save of another box
//      (of each row holding such a text in turn);
//   4. another workstation's change to one column between load and save: kept
//      by a save of another column, and a save of the same column refused
//      with the one sentence, the typing still on the screen;
//   5. a record a validation locks (a record with its lock, or a screen named
//      in lockRoads), validated at another workstation between load and save:
//      typing on a box the lock closes (a lock may close part of a record),
//      Save by every save button is refused in the lock's sentence, nothing
//      is written, the typing stays, and a second Save is refused too; the
//      screen's own un-validate road then lets the typing be saved.
// And through each door a screen opens (a button that shows a modal screen:
// the phone log, the copy recipients, the notes), the door doing its own work
// (its own save of what it holds) or left unchanged: back on the screen with
// nothing typed, nothing is asked on leaving and a Save writes nothing (the
// screen takes a door's write of a value it holds as loaded).
// Screens that hold edits but are not yet on the edit model stand on the
// list below, which may only shrink; so do the records of a table a
// validation locks that do not yet hold their lock.
#include "EscapeConventions.h"
#include "ExampleSite.h"
#include "SampleScreens.h"
#include "ScreenWalk.h"
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "db/GuardedWrite.h"
#include "db/schema/Schema.h"
#include "db/StatementCount.h"
#include "db/TextAsTyped.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/Settings.h"
#include "frame/core/basOptions.h"
#include "shell/ScreenRegistry.h"
#include "support/TestSupport.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QScopeGuard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QElapsedTimer>

using namespace qv;
using namespace apptest;

namespace tst_editroads {

// Screens of the screen table that hold edits and are not yet on the edit
// model (by objectName). Take a screen off when it adopts it; never add one.
const QStringList notAdopted = {
};

// Records of a table a validation locks (a Valid or Authorised column) that
// do not yet carry their lock, as "<screen>: <record>". Take one off when it
// holds its lock; never add one.
const QStringList lockNotHeld = {
    QStringLiteral("frmEditAll: Endocrinology Details"),
    QStringLiteral("frmEditAll: Blood Gas Details"),
    // A validation closes nothing of these: the endocrinology frame opens
    // again at every load and its save validates the tab anew, and the blood
    // gas tab has no road that lifts a validation.
};

// How a screen holding a record's lock is driven by the fifth round, by the
// round's screen name (or "<screen>: <record>" for one record of it): its
// save buttons (by objectName; none: the guard's save) and its own road that
// lifts the lock (the un-validate button with the user's password). A
// report validated by a mark on another table's row (a case's details) says
// how another workstation sets the mark.
// A record whose lock is kept in rows other than its own (a tab's details,
// closed while the sample's results are valid) says how another workstation
// takes it, and may name the box typed into (a comment stored elsewhere) and
// read what a save stored of it. lockElsewhere is given the record's lock
// column (empty for a lock kept in other rows). `options` sets the site's
// options under which a record holds its lock (a laboratory that validates
// demographics) before the fifth round opens the screen.
struct LockRoad {
    QStringList saveButtons;
    std::function<void(Screen&)> unlock;
    std::function<void(db::Connection&, const EditRecord&, const QString&)> lockElsewhere = {};
    QString typedBox = {};
    std::function<QString(const EditRecord&)> storedTyped = {};
    std::function<void()> options = {};
};
QPushButton* buttonOf(Screen& s, const QString& name)
{
    return s.findChild<QPushButton*>(name);
}
// The results of the record's sample validated, by a statement of the given
// table (a name of this file).
std::function<void(db::Connection&, const EditRecord&, const QString&)> validateSample(const QString& table)
{
    return [table](db::Connection& c, const EditRecord& r, const QString&) {
        db::exec(c, QStringLiteral("UPDATE %1 SET Valid = 1 WHERE SampleID = ?").arg(table), {r.key().value(0).second});
    };
}
// The sample's comment of a department, as stored.
std::function<QString(const EditRecord&)> storedComment(const QString& discipline)
{
    return [discipline](const EditRecord& r) {
        return db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = ?"),
                          {r.key().value(0).second, discipline})
            .toString();
    };
}
const QHash<QString, LockRoad>& lockRoads()
{
    static const QHash<QString, LockRoad> roads = {
        // Details validated where the laboratory validates them (option
        // DEMOVAL); an address typed (the chart number is typed before a name).
        {QStringLiteral("frmEditAll: Demographic Details"),
         {{QStringLiteral("cmdSaveDemographics")},
          [](Screen& s) {
              // A sex the round left unreadable is asked about first: not now.
              if (auto* sex = s.findChild<QLineEdit*>(QStringLiteral("txtSex")); sex && sex->text().trimmed().isEmpty())
                  BoxHook::push(vbNo);
              BoxHook::push(QStringLiteral("secret"));
              buttonOf(s, QStringLiteral("cmdDemoVal"))->click();
          },
          {}, QStringLiteral("taddress_0")}},
        {QStringLiteral("frmEditAll: Biochemistry Details"),
         {{QStringLiteral("cmdSaveBio")},
          [](Screen& s) {
              BoxHook::push(QStringLiteral("secret"));
              buttonOf(s, QStringLiteral("bValidateBio"))->click();
          },
          validateSample(QStringLiteral("BioResults")), QStringLiteral("txtBioComment"),
          storedComment(QStringLiteral("Biochemistry"))}},
        {QStringLiteral("frmEditAll: Immunology Details"),
         {{QStringLiteral("cmdSaveImm_1")},
          [](Screen& s) {
              BoxHook::push(QStringLiteral("secret"));
              buttonOf(s, QStringLiteral("bValidateImm_1"))->click();
          },
          validateSample(QStringLiteral("ImmResults")), QStringLiteral("txtImmComment_1"),
          storedComment(QStringLiteral("Immunology"))}},
        {QStringLiteral("frmEditAll: Externals Details"),
         {{QStringLiteral("cmdSaveImm_2")},
          [](Screen& s) {
              BoxHook::push(QStringLiteral("secret"));
              buttonOf(s, QStringLiteral("bValidateImm_2"))->click();
          },
          validateSample(QStringLiteral("ExtResults"))}},
        {QStringLiteral("frmEditAll (haematology tab)"),
         {{QStringLiteral("cmdHSaveH"), QStringLiteral("cmdSaveHaem")}, [](Screen& s) {
              BoxHook::push(QStringLiteral("secret"));
              buttonOf(s, QStringLiteral("bValidateHaem"))->click();
          }}},
        {QStringLiteral("frmEditMicrobiologyNew"),
         {{QStringLiteral("cmdSaveDemographics"), QStringLiteral("cmdSaveInc")}, [](Screen& s) {
              BoxHook::push(QStringLiteral("secret"));
              buttonOf(s, QStringLiteral("cmdDemoVal"))->click();
          }}},
        {QStringLiteral("frmEditHisto"),
         {{}, [](Screen& s) {
              for (const char* button : {"cmdHVal", "cmdCVal", "cmdDemoVal"})
                  if (QPushButton* b = buttonOf(s, QLatin1String(button)); b && b->text() == QLatin1String("VALID")) {
                      BoxHook::push(QStringLiteral("secret"));
                      b->click();
                  }
          },
          [](db::Connection& c, const EditRecord& r, const QString& mark) {
              db::exec(c, QStringLiteral("UPDATE Demographics SET %1 = 1 WHERE SampleID = ?").arg(db::ident(mark)),
                       {r.key().value(0).second});
          },
          {}, {},
          // The case's details are closed by their Valid where the laboratory validates them.
          [] { qv::DEMOVAL.setAll(true); }}},
        // The analysis' Valid closes its results and the requester and dates
        // of the sample's details.
        {QStringLiteral("frmEditSemen"),
         {{QStringLiteral("cmdSave"), QStringLiteral("cmdSaveHold")},
          [](Screen& s) {
              BoxHook::push(QStringLiteral("secret"));
              buttonOf(s, QStringLiteral("cmdValidate"))->click();
          },
          [](db::Connection& c, const EditRecord& r, const QString&) {
              db::exec(c, QStringLiteral("UPDATE SemenResults SET Valid = 1 WHERE SampleID = ?"), {r.key().value(0).second});
          }}},
    };
    return roads;
}
const LockRoad* roadOf(const QString& name, const QString& record)
{
    if (auto it = lockRoads().constFind(record); it != lockRoads().cend())
        return &*it;
    if (auto it = lockRoads().constFind(name); it != lockRoads().cend())
        return &*it;
    return nullptr;
}

// A table whose rows a validation closes to editing.
bool lockable(const QString& table)
{
    const db::schema::Table* t = db::schema::find(table);
    if (!t)
        return false;
    for (const db::schema::Column& c : t->columns)
        if (c.name.compare(QLatin1String("Valid"), Qt::CaseInsensitive) == 0
            || c.name.compare(QLatin1String("Authorised"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The lock's sentence ("... was validated at another workstation after you
// opened it. Nothing was saved ..."), not the sentence of a change.
bool lockToldSince(qsizetype from)
{
    for (qsizetype i = from; i < BoxHook::shown().size(); ++i) {
        const QString& t = BoxHook::shown()[i].text;
        if (t.contains(QLatin1String("at another workstation after you opened it. Nothing was saved"))
            && !t.contains(QLatin1String("changed at another workstation")))
            return true;
    }
    return false;
}

// The user administration opens as the first administrator's form on a site
// without users, and as the manager's screen once there are some.
const QStringList openOnlySometimes = {QStringLiteral("frmFirstAdministrator"), QStringLiteral("frmManager")};

// Tables a screen may write without the user's asking: who is logged on, the
// locks of a batch screen, the wards' viewing log.
const QStringList bookkeeping = {QStringLiteral("LoggedOnUsers"), QStringLiteral("LockStatus"),
                                 QStringLiteral("ViewedReports")};

// A grid or list whose cells the user can edit: edit triggers set and a cell
// that takes an edit (an empty one: the triggers alone, its rows come later).
bool cellsEditable(const QAbstractItemView& v)
{
    const QAbstractItemModel* m = v.model();
    if (v.editTriggers() == QAbstractItemView::NoEditTriggers || !m)
        return false;
    if (m->rowCount() == 0)
        return true;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->flags(m->index(r, c)) & Qt::ItemIsEditable)
                return true;
    return false;
}

// A screen that looks as if it held edits: a save-like button and a box the
// user can type into, a spin box, or a grid whose cells can be edited.
bool holdsEdits(QWidget& w)
{
    static const QRegularExpression save(QStringLiteral("save|update|^ok$|^&?ok$|apply"), QRegularExpression::CaseInsensitiveOption);
    bool button = false, box = false;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (b->window() != &w || !qobject_cast<QPushButton*>(b))
            continue;
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        button = button || b->objectName().contains(save) || t.trimmed().contains(save);
    }
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        box = box || (e->window() == &w && !e->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()));
    for (QPlainTextEdit* e : w.findChildren<QPlainTextEdit*>())
        box = box || (e->window() == &w && !e->isReadOnly());
    for (QTextEdit* e : w.findChildren<QTextEdit*>())
        box = box || (e->window() == &w && !e->isReadOnly());
    for (QAbstractSpinBox* e : w.findChildren<QAbstractSpinBox*>())
        box = box || (e->window() == &w && !e->isReadOnly());
    for (QAbstractItemView* v : w.findChildren<QAbstractItemView*>())
        box = box || (v->window() == &w && cellsEditable(*v));
    return button && box;
}

QList<EditRecord*> recordsOf(Screen& s)
{
    LeaveGuard* g = s.leaveGuardIfAny();
    return g ? g->records() : QList<EditRecord*>{};
}

bool adopted(Screen& s)
{
    LeaveGuard* g = s.leaveGuardIfAny();
    return g && g->watchesAnything();
}

// Changes what a box holds as a user would, under its rule; false when the
// box cannot be changed here.
bool change(const EditRecord::Box& b)
{
    QWidget* w = b.widget;
    const auto kind = b.rule.kind();
    const bool numeric = kind == BoxRule::Kind::Number || kind == BoxRule::Kind::Integer || kind == BoxRule::Kind::NumberText;
    const QString was = b.read();
    const QString text = numeric ? (was.trimmed() == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7"))
                                 : (was.trimmed() == QLatin1String("Q") ? QStringLiteral("R") : QStringLiteral("Q"));
    if (!w) {
        b.paint(text);
    } else if (!w->isEnabled()) {
        return false;
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(text);
        else if (c->count() > 1)
            c->setCurrentIndex((c->currentIndex() + 1) % c->count());
        else
            return false;
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        if (r->isChecked())
            return false;
        r->setChecked(true);
    } else if (auto* k = qobject_cast<QAbstractButton*>(w)) {
        k->setChecked(!k->isChecked());
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
        d->setDate(d->date().addDays(-1));
    } else if (auto* sp = qobject_cast<QSpinBox*>(w)) {
        sp->setValue(sp->value() < sp->maximum() ? sp->value() + 1 : sp->value() - 1);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->isReadOnly() || !e->inputMask().isEmpty())
            return false;
        e->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (p->isReadOnly())
            return false;
        p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (t->isReadOnly())
            return false;
        t->setPlainText(text);
    } else {
        return false;
    }
    return !b.rule.same(b.read(), was);
}

bool isText(const EditRecord::Box& b)
{
    const auto k = b.rule.kind();
    return !b.column.isEmpty() && (k == BoxRule::Kind::Text || k == BoxRule::Kind::Lines || k == BoxRule::Kind::AsTyped)
           && (qobject_cast<QLineEdit*>(b.widget) || qobject_cast<QPlainTextEdit*>(b.widget)
               || qobject_cast<QTextEdit*>(b.widget));
}

// The box a round types into and saves: a free text, comments first, one a
// screen's own checks are least likely to refuse; for the fifth round, one
// the record's lock closes.
const EditRecord::Box* saveBox(const EditRecord& r, const QString& notColumn = {}, const QString& closedBy = {})
{
    const EditRecord::Box* found = nullptr;
    for (const EditRecord::Box& b : r.boxes()) {
        if (!isText(b) || !b.widget || !b.widget->isEnabled() || b.column.compare(notColumn, Qt::CaseInsensitive) == 0
            || (!closedBy.isEmpty() && !r.lockCloses(closedBy, b)))
            continue;
        if (b.column.contains(QLatin1String("comment"), Qt::CaseInsensitive) || b.name.contains(QLatin1String("Com")))
            return &b;
        if (!found)
            found = &b;
    }
    return found;
}

// A question: a text that asks, or a Yes/No box with the question mark icon
// (a laboratory's own wording without one, "Save Details").
qsizetype questionsSince(qsizetype from)
{
    qsizetype n = 0;
    for (qsizetype i = from; i < BoxHook::shown().size(); ++i) {
        const ShownBox& b = BoxHook::shown()[i];
        const long buttons = b.flags & 7;
        if (b.text.trimmed().endsWith(QLatin1Char('?'))
            || ((b.flags & vbQuestion) && (buttons == vbYesNo || buttons == vbYesNoCancel)))
            ++n;
    }
    return n;
}

bool shownSince(qsizetype from, const QString& part)
{
    for (qsizetype i = from; i < BoxHook::shown().size(); ++i)
        if (BoxHook::shown()[i].text.contains(part))
            return true;
    return false;
}

void escape(Screen& s)
{
    QWidget* at = s.focusWidget() && s.focusWidget()->isVisible() ? s.focusWidget() : &s;
    QTest::keyClick(at, Qt::Key_Escape);
    QApplication::processEvents();
}

// A round's screen on a sample of its own, on one of its tabs: the general
// entry screen's tabs edit rows of their own, each read when the tab is shown
// (the haematology tab on the example full blood count, sample 5). Empty: the
// screen's first example sample, on the tab it opens on.
struct Visit {
    QString item;
    QString sample;
    int tab = -1;
    QString where;
    // Rows the visit's sample needs besides the example site's.
    std::function<void()> setUp = {};
};
Visit g_visit;

// Opens a screen of the screen table (with its first example sample) and runs
// a round on it; the round's screen is closed after.
void onScreen(const QString& item, const std::function<void(Screen&)>& round)
{
    onOpened(item, [&](Screen& s) {
        BoxHook::reset();
        const QStringList samples = apptest::exampleSamples(s);
        const QString typed = g_visit.sample.isEmpty() ? samples.value(0) : g_visit.sample;
        if (!typed.isEmpty())
            apptest::loadSample(s, typed);
        if (g_visit.tab >= 0)
            if (auto* tabs = s.findChild<QTabWidget*>(QStringLiteral("ssTabAll")))
                tabs->setCurrentIndex(g_visit.tab);
        QPointer<Screen> alive(&s);
        round(s);
        closeAnyway(alive);
    });
}

// The statement that sets a column of a record's row, by its source.
void storeElsewhere(db::Connection& c, const EditRecord& r, const QString& column, const QVariant& value)
{
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(r.table(), db::ident(column));
    db::Params params{value};
    QStringList where;
    for (const auto& [k, v] : r.key()) {
        where.append(db::ident(k) + QStringLiteral(" = ?"));
        params.append(v);
    }
    db::exec(c, sql + where.join(QStringLiteral(" AND ")), params);
}

QVariant storedValue(const EditRecord& r, const QString& column)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(db::ident(column), r.table());
    db::Params params;
    QStringList where;
    for (const auto& [k, v] : r.key()) {
        where.append(db::ident(k) + QStringLiteral(" = ?"));
        params.append(v);
    }
    return db::scalar(0, sql + where.join(QStringLiteral(" AND ")), params).value();
}

// The record's stored row, every column.
db::Row storedRow(const EditRecord& r)
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(r.table());
    db::Params params;
    QStringList where;
    for (const auto& [k, v] : r.key()) {
        where.append(db::ident(k) + QStringLiteral(" = ?"));
        params.append(v);
    }
    return db::rows(0, sql + where.join(QStringLiteral(" AND ")), params).value(0);
}

bool rowStored(const EditRecord& r)
{
    if (r.table().isEmpty() || r.key().isEmpty())
        return false;
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(r.table());
    db::Params params;
    QStringList where;
    for (const auto& [k, v] : r.key()) {
        where.append(db::ident(k) + QStringLiteral(" = ?"));
        params.append(v);
    }
    return db::exists(0, sql + where.join(QStringLiteral(" AND ")), params);
}

// The boxes whose typing Escape gives up by convention: EscapeConventions.h.
using apptest::escapeDropsTyping;

// The boxes of a screen a user types into, in a fixed order: line boxes, text
// boxes and editable lists. Not the editor laid over a grid (it keeps Escape,
// which puts it away), nor a date or number box's own line.
QList<QWidget*> typingBoxes(Screen& s)
{
    QList<QWidget*> out;
    for (QWidget* w : s.findChildren<QWidget*>()) {
        if (w->window() != &s)
            continue;
        bool keeps = false;
        for (QWidget* p = w; p && p != &s && !keeps; p = p->parentWidget())
            keeps = p->property("qvKeepsEscape").toBool() || qobject_cast<QAbstractItemView*>(p) != nullptr;
        if (keeps)
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->isReadOnly() || !e->inputMask().isEmpty() || qobject_cast<QAbstractSpinBox*>(e->parentWidget())
                || qobject_cast<QComboBox*>(e->parentWidget()))
                continue;
            out.append(w);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (!p->isReadOnly())
                out.append(w);
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            if (!t->isReadOnly())
                out.append(w);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable())
                out.append(w);
        }
    }
    return out;
}

// Shows each tab of the screen once (a tab may build or fill its page when
// first shown), then the first again.
void showEveryTab(Screen& s)
{
    for (QTabWidget* tabs : s.findChildren<QTabWidget*>()) {
        if (tabs->window() != &s)
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i) && tabs->isTabEnabled(i) && i != tabs->currentIndex()) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
            }
        if (tabs->isTabVisible(was) && tabs->isTabEnabled(was))
            tabs->setCurrentIndex(was);
    }
    QApplication::processEvents();
}

void setBoxText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
}

// Does a dialog's own work as a user would: on the edit model, every box its
// records watch that is empty or unticked is filled or ticked (a department
// ticked, whom a call went to), and its own save stores what it holds;
// otherwise, or after, it is left. Says what was done ("frmPhoneLog saved").
QString workTheDoor(QDialog& d)
{
    auto* sc = qobject_cast<Screen*>(&d);
    if (!sc || qobject_cast<fvqxMsgBox*>(&d)) {
        d.reject();
        return {};
    }
    QString done = sc->objectName();
    if (LeaveGuard* g = sc->leaveGuardIfAny(); g && g->watchesAnything()) {
        for (EditRecord* r : g->records())
            for (const EditRecord::Box& b : r->boxes()) {
                if (!b.widget || !b.widget->isEnabled())
                    continue;
                if (auto* k = qobject_cast<QCheckBox*>(b.widget.data()); k && !k->isChecked())
                    k->setChecked(true);
                else if (auto* c = qobject_cast<QComboBox*>(b.widget.data());
                         c && c->isEditable() && c->isVisible() && c->currentText().trimmed().isEmpty())
                    c->setEditText(QStringLiteral("Q"));
            }
        if (g->changed()) {
            for (int i = 0; i < 4; ++i)
                BoxHook::push(vbOK);
            done += g->saveChanged() ? QStringLiteral(" saved") : QStringLiteral(" refused its save");
            g->drop();
        }
    }
    if (sc->isVisible())
        sc->unload();
    if (sc->isVisible())
        sc->hideScreen();
    return done;
}

} // namespace tst_editroads

using namespace tst_editroads;

class TestEditRoads : public QObject {
    Q_OBJECT
private slots:
    void init() { apptest::openSiteWithScreens(); }
    void cleanupTestCase() { clearScreenOpeners(); }

    // No screen loses what is typed into one of its boxes on Escape without
    // a question: typing a box's road takes elsewhere (a picker whose text
    // goes into a comment, a code that adds a test) is work the guard asks
    // about. The boxes whose typing Escape gives up by convention stand on a
    // list above.
    void escapeLosesNoTypingWithoutAQuestion()
    {
        const auto restoreSettings = settingsPutBackAfterwards();
        QStringList faults;
        QStringList excepted;
        int typedInto = 0;
        for (const QString& item : screenOpenerItems()) {
            // A sample screen on each of its example samples: each shows the
            // tabs and sections of its own departments.
            QStringList samples;
            onScreen(item, [&](Screen& s) { samples = apptest::exampleSamples(s); });
            if (samples.isEmpty())
                samples << QString();
            for (const QString& sample : samples) {
            g_visit = {item, sample, -1, QString()};
            QString screenName;
            int count = 0;
            onScreen(item, [&](Screen& s) {
                screenName = s.objectName();
                showEveryTab(s);
                count = int(typingBoxes(s).size());
            });
            for (int k = 0; k < count;) {
                int next = count;
                onScreen(item, [&](Screen& s) {
                    QPointer<Screen> alive(&s);
                    showEveryTab(s);
                    for (int i = k; i < count && alive && alive->isVisible(); ++i) {
                        next = i + 1;
                        const QList<QWidget*> boxes = typingBoxes(s);
                        if (i >= boxes.size())
                            break;
                        QWidget* box = boxes[i];
                        bringIntoView(box, s);
                        if (!alive || !box->isVisible() || !box->isEnabled())
                            continue;
                        const QString name = screenName + QLatin1Char('.') + box->objectName();
                        const QString was = boxText(box);
                        box->setFocus();
                        // A list that completes what is typed takes the first
                        // letter of an item of its own.
                        auto* list = qobject_cast<QComboBox*>(box);
                        QWidget* keys = list ? list->lineEdit() : box;
                        const QString item = list && list->count() > 0 ? list->itemText(0).trimmed() : QString();
                        QTest::keyClicks(keys, item.isEmpty() ? QStringLiteral("Q") : item.left(1));
                        QApplication::processEvents();
                        if (!alive || !alive->isVisible() || boxText(box) == was)
                            continue;
                        ++typedInto;
                        const qsizetype from = BoxHook::shown().size();
                        escape(s);
                        if (!alive || !alive->isVisible()) {
                            if (questionsSince(from) == 0)
                                (escapeDropsTyping.contains(name) ? excepted : faults)
                                    .append(QStringLiteral("%1 typed into, lost on Escape without a question").arg(name));
                            break;
                        }
                        setBoxText(box, was);
                        if (s.leaveGuardIfAny())
                            s.leaveGuard().drop();
                    }
                });
                k = next;
            }
            }
        }
        g_visit = {};
        // No screen stays loaded for the next test to take up with this one's state.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* sc = qobject_cast<Screen*>(w); sc && !sc->isUnloaded()) {
                closeAnyway(sc);
                if (!sc->isUnloaded())
                    sc->deleteLater();
            }
        QApplication::processEvents();
        for (const QString& e : escapeDropsTyping)
            if (!openOnlySometimes.contains(e.section(QLatin1Char('.'), 0, 0))
                && !excepted.join(QLatin1Char('\n')).contains(e + QLatin1Char(' ')))
                faults.append(QStringLiteral("%1 is on the list but keeps its typing or was not typed into").arg(e));
        qInfo("%d boxes typed into", typedInto);
        for (const QString& f : faults)
            qInfo("%s", qPrintable(f));
        QVERIFY(typedInto > 100);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }

    // A door's own write (the phone log's sentence in a comment the screen
    // shows) is taken as loaded by the screen: with nothing typed, leaving
    // asks nothing and a Save writes nothing.
    void aDoorsWorkIsNotTakenForTyping()
    {
        const auto restoreSettings = settingsPutBackAfterwards();
        QStringList faults;
        QStringList walked;
        QList<Visit> visits;
        for (const QString& item : screenOpenerItems()) {
            bool onModel = false;
            QString name;
            onScreen(item, [&](Screen& s) {
                onModel = adopted(s);
                name = s.objectName();
            });
            if (!onModel)
                continue;
            visits.append({item, QString(), -1, QString()});
            if (name == QLatin1String("frmEditAll"))
                visits.append({item, QStringLiteral("5"), qv::TabHaematology, QStringLiteral(" (haematology tab)")});
        }
        for (const Visit& visit : visits) {
            g_visit = visit;
            QElapsedTimer clock;
            clock.start();
            const QString& item = visit.item;
            QString name;
            QStringList buttons;
            onScreen(item, [&](Screen& s) {
                name = s.objectName() + visit.where;
                for (QPushButton* b : s.findChildren<QPushButton*>())
                    if (b->window() == &s && !b->objectName().isEmpty() && !buttons.contains(b->objectName()))
                        buttons.append(b->objectName());
            });
            // The doors: the buttons whose click asks for a modal screen (a
            // button's own menu, a file or printer dialog is put away).
            QStringList doors;
            QTimer putAway;
            putAway.setInterval(100);
            QObject::connect(&putAway, &QTimer::timeout, [] {
                if (QWidget* p = QApplication::activePopupWidget())
                    p->close();
                if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget()); m && !qobject_cast<Screen*>(m))
                    m->reject();
            });
            putAway.start();
            bool discoveryWrote = false;
            for (int k = 0; k < buttons.size();) {
                int next = int(buttons.size());
                onScreen(item, [&](Screen& s) {
                    QPointer<Screen> alive(&s);
                    for (int i = k; i < buttons.size() && alive && alive->isVisible(); ++i) {
                        next = i + 1;
                        QPushButton* b = s.findChild<QPushButton*>(buttons[i]);
                        if (!b)
                            continue;
                        bringIntoView(b, s);
                        if (!alive || !b->isVisible() || !b->isEnabled())
                            continue;
                        if (b->menu())
                            continue;
                        BoxHook::reset();
                        WriteWatch writes(bookkeeping);
                        b->click();
                        QApplication::processEvents();
                        discoveryWrote = discoveryWrote || !writes.tables().isEmpty();
                        for (const ShownBox& shown : BoxHook::shown())
                            if (!QStringList{QStringLiteral("iMsg"), QStringLiteral("iBOX"), QStringLiteral("iTIME"),
                                             QStringLiteral("fvqxDBox"), s.objectName()}
                                     .contains(shown.kind)
                                && !doors.contains(buttons[i]))
                                doors.append(buttons[i]);
                        BoxHook::reset();
                    }
                });
                k = next;
            }
            putAway.stop();
            if (discoveryWrote)
                apptest::openExampleSite(QStringLiteral("Managers"));
            bool doorsWrote = false;
            for (const QString& door : doors) {
                onScreen(item, [&](Screen& s) {
                    QPointer<Screen> alive(&s);
                    QPushButton* b = s.findChild<QPushButton*>(door);
                    if (!b)
                        return;
                    bringIntoView(b, s);
                    if (!alive || !b->isVisible() || !b->isEnabled())
                        return;
                    QString worked;
                    BoxHook::reset();
                    BoxHook::pushAction([&](QDialog& d) { worked = workTheDoor(d); });
                    {
                        WriteWatch writes(bookkeeping);
                        b->click();
                        QApplication::processEvents();
                        doorsWrote = doorsWrote || !writes.tables().isEmpty();
                    }
                    BoxHook::reset();
                    if (!alive || !alive->isVisible() || worked.isEmpty())
                        return;
                    const QString through = QStringLiteral("%1 through %2 (%3)").arg(name, door, worked);
                    walked.append(through);
                    if (s.leaveGuard().changed())
                        faults.append(QStringLiteral("%1, nothing typed: changed (%2)")
                                          .arg(through, s.leaveGuard().changedParts().join(QStringLiteral(", "))));
                    {
                        WriteWatch writes(bookkeeping);
                        for (int i = 0; i < 4; ++i)
                            BoxHook::push(vbOK);
                        s.leaveGuard().saveChanged();
                        if (!writes.tables().isEmpty())
                            faults.append(QStringLiteral("%1, nothing typed: a Save wrote %2")
                                              .arg(through, writes.tables().join(QStringLiteral(", "))));
                        BoxHook::reset();
                    }
                    escape(s);
                    if (questionsSince(0) > 0)
                        faults.append(QStringLiteral("%1, nothing typed: leaving asked \"%2\"").arg(through, BoxHook::last().text));
                    if (alive && alive->isVisible())
                        faults.append(QStringLiteral("%1, nothing typed: Escape left it open").arg(through));
                });
            }
            if (doorsWrote)
                apptest::openExampleSite(QStringLiteral("Managers"));
            qInfo("%s: %lld buttons, doors %s, %lld ms", qPrintable(name), qlonglong(buttons.size()),
                  qPrintable(doors.join(QLatin1Char(' '))), qlonglong(clock.elapsed()));
        }
        g_visit = {};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* sc = qobject_cast<Screen*>(w); sc && !sc->isUnloaded()) {
                closeAnyway(sc);
                if (!sc->isUnloaded())
                    sc->deleteLater();
            }
        QApplication::processEvents();
        qInfo("%s", qPrintable(QStringLiteral("doors walked: %1").arg(walked.join(QStringLiteral("; ")))));
        for (const QString& f : faults)
            qInfo("%s", qPrintable(f));
        QVERIFY(walked.join(QLatin1Char(' ')).contains(QLatin1String("frmPhoneLog saved")));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }

    void everyEditingScreenKeepsWhatItLoaded()
    {
        QStringList faults;
        QStringList seenNames;
        QStringList adoptedNames;
        QStringList holdingEdits;
        // Which screens hold edits, and which are on the edit model.
        QHash<QString, QString> nameOf;
        for (const QString& item : screenOpenerItems()) {
            onScreen(item, [&](Screen& s) {
                nameOf.insert(item, s.objectName());
                seenNames.append(s.objectName());
                if (adopted(s))
                    adoptedNames.append(s.objectName());
                else if (holdsEdits(s))
                    holdingEdits.append(s.objectName());
            });
        }
        for (const QString& n : holdingEdits)
            if (!notAdopted.contains(n) && !adoptedNames.contains(n))
                faults.append(QStringLiteral("%1 holds edits but is not on the edit model").arg(n));
        for (const QString& n : notAdopted) {
            if (adoptedNames.contains(n))
                faults.append(QStringLiteral("%1 is on the edit model: take it off the list").arg(n));
            else if (!seenNames.contains(n) && !openOnlySometimes.contains(n))
                faults.append(QStringLiteral("%1 is on the list but no screen of that name opened").arg(n));
        }

        // Records by "<screen>: <record>": every one seen, those of a stored
        // row of a table a validation locks holding their lock, and not.
        QStringList seenRecords, held, notHeld;
        int lockRoundsRun = 0;
        QList<Visit> visits;
        bool entryTabs = false;
        for (const QString& item : screenOpenerItems()) {
            visits.append({item, QString(), -1, QString()});
            if (nameOf.value(item) == QLatin1String("frmEditAll") && !entryTabs) {
                entryTabs = true;
                visits.append({item, QStringLiteral("5"), qv::TabHaematology, QStringLiteral(" (haematology tab)")});
                // The chemistry tabs' details on samples of their own, each
                // with a specimen condition stored; the referred tests'
                // fields on the first sample, with a test sent out.
                visits.append({item, QStringLiteral("1"), qv::TabBiochemistry, QStringLiteral(" (biochemistry tab)"), [] {
                                   db::insert(db::Cnxn(0), QStringLiteral("Masks"), {{"SampleID", 1}, {"h", 0}, {"s", 0}, {"l", 0},
                                                                           {"o", 1}, {"g", 0}, {"J", 0}});
                               }});
                visits.append({item, QStringLiteral("3"), qv::TabImmunology, QStringLiteral(" (immunology tab)"), [] {
                                   db::insert(db::Cnxn(0), QStringLiteral("ImmMasks"), {{"SampleID", 3}, {"h", 0}, {"s", 0}, {"l", 0},
                                                                              {"o", 1}, {"g", 0}, {"J", 0}});
                               }});
                visits.append({item, QStringLiteral("1"), qv::TabExternals, QStringLiteral(" (externals tab)"), [] {
                                   db::insert(db::Cnxn(0), QStringLiteral("ExtResults"),
                                              {{"SampleID", 1}, {"Analyte", "Vitamin D"}, {"Result", ""}, {"Valid", 0},
                                               {"OrderList", 1}});
                                   db::insert(db::Cnxn(0), QStringLiteral("etc"), {{"SampleID", 1}, {"etc0", "Sent by courier"}});
                               }});
            }
        }
        for (const Visit& visit : visits) {
            const QString& item = visit.item;
            g_visit = visit;
            if (!adoptedNames.contains(nameOf.value(item)))
                continue;
            if (visit.setUp)
                visit.setUp();
            // The general entry screen where the laboratory validates the
            // patient's details, so that they hold their lock.
            if (nameOf.value(item) == QLatin1String("frmEditAll"))
                qv::DEMOVAL.setAll(true);
            const QString name = nameOf.value(item) + visit.where;
            // 1. Opened and left unchanged: nothing asked, nothing written.
            for (const char* road : {"Escape", "close box"}) {
                WriteWatch writes(bookkeeping);
                const qsizetype from = BoxHook::shown().size();
                bool closed = false;
                onScreen(item, [&](Screen& s) {
                    QPointer<Screen> alive(&s);
                    if (QByteArray(road) == "Escape")
                        escape(s);
                    else
                        s.close();
                    QApplication::processEvents();
                    closed = !alive || !alive->isVisible();
                });
                if (questionsSince(from) > 0)
                    faults.append(QStringLiteral("%1: left unchanged by %2, asked \"%3\"").arg(name, road, BoxHook::last().text));
                if (!closed)
                    faults.append(QStringLiteral("%1: left unchanged by %2, stayed open").arg(name, road));
                if (!writes.tables().isEmpty())
                    faults.append(QStringLiteral("%1: opened and left unchanged by %2, wrote %3")
                                      .arg(name, road, writes.tables().join(QStringLiteral(", "))));
            }

            // 2. Typed into: every bound box is seen as a change; leaving asks
            // once; Cancel stays; No writes nothing; Yes stores.
            onScreen(item, [&](Screen& s) {
                for (EditRecord* r : recordsOf(s))
                    for (const EditRecord::Box& b : r->boxes()) {
                        if (!b.widget || !b.widget->isEnabled())
                            continue;
                        const QString was = b.read();
                        if (!change(b))
                            continue;
                        if (!r->changed() || !s.leaveGuard().changed())
                            faults.append(QStringLiteral("%1: %2 typed into is not a change").arg(name, b.name));
                        b.paint(was);
                        if (r->boxChanged(b.widget))
                            faults.append(QStringLiteral("%1: %2 typed back is still a change").arg(name, b.name));
                    }
            });
            bool typedSomewhere = false;
            bool asksToDrop = false;
            {
                WriteWatch writes(bookkeeping);
                onScreen(item, [&](Screen& s) {
                    QPointer<Screen> alive(&s);
                    const EditRecord::Box* box = nullptr;
                    for (EditRecord* r : recordsOf(s))
                        if (!box)
                            box = saveBox(*r);
                    if (!box || !change(*box))
                        return;
                    typedSomewhere = true;
                    const QString typedText = box->read();
                    // A guard that only offers to give the changes up ("Cancel
                    // without Saving?") stays on No and leaves on Yes.
                    const bool dropOnly = s.leaveGuard().asksToDrop();
                    asksToDrop = asksToDrop || dropOnly;
                    qsizetype from = BoxHook::shown().size();
                    // The close box pressed while the question is up waits
                    // for its answer: the screen stays, and stays on Cancel.
                    bool closedWhileAsked = false;
                    BoxHook::pushAction([&](QDialog& d) {
                        if (alive)
                            alive->close();
                        QApplication::processEvents();
                        closedWhileAsked = !alive || !alive->isVisible();
                        if (auto* box = qobject_cast<fvqxMsgBox*>(&d))
                            if (QPushButton* b = box->b[dropOnly ? vbNo : vbCancel])
                                b->click();
                    });
                    escape(s);
                    if (closedWhileAsked)
                        faults.append(QStringLiteral("%1: typed into %2, the close box while asked closed it").arg(name, box->name));
                    if (!alive || !alive->isVisible()) {
                        faults.append(QStringLiteral("%1: typed into %2, closed by Escape on Cancel").arg(name, box->name));
                        return;
                    }
                    // Staying leaves the screen as it was: the typing still
                    // shown, and still a change the next road asks about.
                    if (box->read() != typedText)
                        faults.append(QStringLiteral("%1: typed \"%2\" into %3, shows \"%4\" after Escape and Cancel")
                                          .arg(name, typedText, box->name, box->read()));
                    if (!s.leaveGuard().changed())
                        faults.append(QStringLiteral("%1: typed into %2, no change after Escape and Cancel").arg(name, box->name));
                    if (questionsSince(from) != 1)
                        faults.append(QStringLiteral("%1: typed into %2 and left by Escape, %3 questions")
                                          .arg(name, box->name)
                                          .arg(questionsSince(from)));
                    from = BoxHook::shown().size();
                    BoxHook::push(dropOnly ? vbYes : vbNo);
                    s.close();
                    QApplication::processEvents();
                    if (alive && alive->isVisible())
                        faults.append(QStringLiteral("%1: typed into %2, No on the close box kept it open").arg(name, box->name));
                    if (questionsSince(from) != 1)
                        faults.append(QStringLiteral("%1: typed into %2 and closed, %3 questions")
                                          .arg(name, box->name)
                                          .arg(questionsSince(from)));
                });
                if (!writes.tables().isEmpty())
                    faults.append(QStringLiteral("%1: typed into, left with No, wrote %2").arg(name, writes.tables().join(QStringLiteral(", "))));
            }
            if (typedSomewhere && !asksToDrop) {
                WriteWatch writes(bookkeeping);
                QString table, boxName;
                bool refusedWithAWord = false;
                onScreen(item, [&](Screen& s) {
                    QPointer<Screen> alive(&s);
                    for (EditRecord* r : recordsOf(s))
                        if (const EditRecord::Box* box = table.isEmpty() ? saveBox(*r) : nullptr; box && change(*box)) {
                            table = r->table();
                            boxName = box->name;
                        }
                    const qsizetype from = BoxHook::shown().size();
                    BoxHook::push(vbYes);
                    escape(s);
                    refusedWithAWord = alive && alive->isVisible() && BoxHook::shown().size() > from + 1;
                });
                if (!refusedWithAWord && !writes.wrote(table))
                    faults.append(QStringLiteral("%1: typed into %2, Yes on leaving stored nothing in %3").arg(name, boxName, table));
            }

            // 3. Long texts with an outer blank and a line break: shown whole,
            // kept byte for byte by a save of another box.
            struct Long {
                QString table;
                db::Values key;
                QString column;
                QString text;
            };
            QList<Long> longs;
            onScreen(item, [&](Screen& s) {
                for (EditRecord* r : recordsOf(s)) {
                    if (!rowStored(*r))
                        continue;
                    for (const EditRecord::Box& b : r->boxes())
                        if (isText(b)) {
                            const int width = b.rule.width() > 0 ? b.rule.width() : 20;
                            QString text = QStringLiteral(" Stored %1").arg(QString(width, QLatin1Char('w')));
                            if (b.rule.kind() == BoxRule::Kind::Lines || qobject_cast<QLineEdit*>(b.widget) == nullptr)
                                text += QStringLiteral("\r\nsecond line");
                            longs.append({r->table(), r->key(), b.column, text});
                        }
                }
            });
            for (const Long& l : longs) {
                QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(l.table, db::ident(l.column));
                db::Params params{db::asTyped(l.text)};
                QStringList where;
                for (const auto& [k, v] : l.key) {
                    where.append(db::ident(k) + QStringLiteral(" = ?"));
                    params.append(v);
                }
                db::exec(0, sql + where.join(QStringLiteral(" AND ")), params);
            }
            if (!longs.isEmpty()) {
                // Another box changed and saved: the screen's first, then one of
                // each other row holding a long text, saved alone.
                QStringList tables;
                for (const Long& l : longs)
                    if (!tables.contains(l.table, Qt::CaseInsensitive))
                        tables.append(l.table);
                for (qsizetype round = 0; round < tables.size(); ++round)
                    onScreen(item, [&](Screen& s) {
                        QPointer<Screen> alive(&s);
                        if (round == 0)
                            for (EditRecord* r : recordsOf(s))
                                for (const EditRecord::Box& b : r->boxes())
                                    for (const Long& l : longs)
                                        if (l.table.compare(r->table(), Qt::CaseInsensitive) == 0 && l.column == b.column
                                            && b.read() != b.rule.show(QVariant(l.text)))
                                            faults.append(QStringLiteral("%1: %2 stored long shows \"%3\"").arg(name, b.name, b.read()));
                        bool changedOne = false;
                        for (EditRecord* r : recordsOf(s))
                            if (round == 0 || r->table().compare(tables[round], Qt::CaseInsensitive) == 0)
                                for (const EditRecord::Box& b : r->boxes())
                                    if (!changedOne && !isText(b) && b.widget && b.widget->isEnabled() && change(b))
                                        changedOne = true;
                        if (!changedOne)
                            return;
                        BoxHook::push(vbYes);
                        escape(s);
                    });
                for (const Long& l : longs) {
                    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(db::ident(l.column), l.table);
                    db::Params params;
                    QStringList where;
                    for (const auto& [k, v] : l.key) {
                        where.append(db::ident(k) + QStringLiteral(" = ?"));
                        params.append(v);
                    }
                    const QString stored = db::scalar(0, sql + where.join(QStringLiteral(" AND ")), params).toString();
                    if (stored != l.text)
                        faults.append(QStringLiteral("%1: %2.%3 stored long became \"%4\"").arg(name, l.table, l.column, stored));
                }
            }

            // 4. Another workstation changes a column between load and save.
            db::Connection other;
            if (!qvtest::openSecond(other)) {
                faults.append(QStringLiteral("no second connection"));
                break;
            }
            onScreen(item, [&](Screen& s) {
                QPointer<Screen> alive(&s);
                for (EditRecord* r : recordsOf(s)) {
                    if (!alive || !rowStored(*r))
                        continue;
                    const EditRecord::Box* typed = saveBox(*r);
                    const EditRecord::Box* kept = typed ? saveBox(*r, typed->column) : nullptr;
                    if (!typed || !kept)
                        continue;
                    storeElsewhere(other, *r, kept->column, QStringLiteral("Elsewhere"));
                    if (!change(*typed))
                        continue;
                    const QString typedText = typed->read();
                    BoxHook::push(vbOK);
                    if (!s.leaveGuard().saveChanged())
                        continue; // a check of the screen refused it
                    if (storedValue(*r, kept->column).toString() != QLatin1String("Elsewhere"))
                        faults.append(QStringLiteral("%1: a save of %2 wrote over %3 changed elsewhere")
                                          .arg(name, typed->column, kept->column));
                    // The same column changed elsewhere, then typed here.
                    storeElsewhere(other, *r, typed->column, QStringLiteral("Elsewhere too"));
                    if (!change(*typed))
                        continue;
                    const QString again = typed->read();
                    const qsizetype from = BoxHook::shown().size();
                    BoxHook::push(vbOK);
                    if (s.leaveGuard().saveChanged())
                        faults.append(QStringLiteral("%1: a save of %2 went over its change made elsewhere").arg(name, typed->column));
                    else if (!shownSince(from, QStringLiteral("changed at another workstation after you opened it")))
                        faults.append(QStringLiteral("%1: a save of %2 changed elsewhere was refused without the sentence").arg(name, typed->column));
                    if (typed->read() != again)
                        faults.append(QStringLiteral("%1: the refused save of %2 lost the typing").arg(name, typed->column));
                    if (storedValue(*r, typed->column).toString() != QLatin1String("Elsewhere too"))
                        faults.append(QStringLiteral("%1: the refused save of %2 wrote it").arg(name, typed->column));
                    Q_UNUSED(typedText);
                }
            });

            // 5. The record's lock taken at another workstation between load and save.
            QList<QPair<QString, QString>> lockRounds; // record, save button ("" the guard's save)
            if (const auto& options = lockRoads().value(name).options)
                options();
            onScreen(item, [&](Screen& s) {
                for (EditRecord* r : recordsOf(s)) {
                    const QString record = nameOf.value(item) + QStringLiteral(": ") + r->what();
                    if (!seenRecords.contains(record))
                        seenRecords.append(record);
                    // Judged on a stored row only: a lock is read with the row.
                    if (!rowStored(*r))
                        continue;
                    if (r->lockColumns().isEmpty()) {
                        if (lockable(r->table()) && !notHeld.contains(record))
                            notHeld.append(record);
                        continue;
                    }
                    if (!held.contains(record))
                        held.append(record);
                    if (db::lockValueSet(r->loaded(r->lockColumns().first())))
                        continue;
                    const LockRoad* road = roadOf(name, record);
                    const QStringList buttons = road ? road->saveButtons : QStringList();
                    if (buttons.isEmpty())
                        lockRounds.append({r->what(), QString()});
                    for (const QString& b : buttons)
                        lockRounds.append({r->what(), b});
                }
            });
            QStringList roadless;
            for (const auto& [what, button] : lockRounds)
                if (!roadOf(name, nameOf.value(item) + QStringLiteral(": ") + what) && !roadless.contains(what)) {
                    roadless.append(what);
                    faults.append(QStringLiteral("%1: %2 holds its lock, but lockRoads names no road to lift it").arg(name, what));
                }
            for (const auto& [what, button] : lockRounds) {
                const LockRoad* road = roadOf(name, nameOf.value(item) + QStringLiteral(": ") + what);
                if (!road)
                    continue;
                onScreen(item, [&](Screen& s) {
                    QPointer<Screen> alive(&s);
                    EditRecord* r = nullptr;
                    for (EditRecord* each : recordsOf(s))
                        if (each->what() == what)
                            r = each;
                    const QString lock = r ? r->lockColumns().value(0) : QString();
                    const EditRecord::Box* typed = nullptr;
                    if (r && !road->typedBox.isEmpty()) {
                        for (const EditRecord::Box& b : r->boxes())
                            if (b.name == road->typedBox)
                                typed = &b;
                    } else if (r) {
                        typed = saveBox(*r, {}, lock);
                    }
                    if (!typed) {
                        faults.append(QStringLiteral("%1: no box of %2 to type into").arg(name, what));
                        return;
                    }
                    // Typed as a user types, so that the screen offers its saves.
                    QWidget* box = typed->widget ? typed->widget.data() : s.findChild<QWidget*>(typed->name);
                    if (auto* line = qobject_cast<QLineEdit*>(box); line && !line->isReadOnly()) {
                        line->setFocus();
                        line->selectAll();
                        QTest::keyClicks(line, line->text().trimmed() == QLatin1String("Q") ? "R" : "Q");
                    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box); text && !text->isReadOnly()) {
                        text->setFocus();
                        text->moveCursor(QTextCursor::End);
                        QTest::keyClicks(text, "Q");
                    } else if (!change(*typed)) {
                        return;
                    }
                    const QString typedText = typed->read();
                    ++lockRoundsRun;
                    const QString by = button.isEmpty() ? QStringLiteral("the guard's save") : button;
                    if (road->lockElsewhere)
                        road->lockElsewhere(other, *r, lock);
                    else
                        storeElsewhere(other, *r, lock, 1);
                    const db::Row locked = storedRow(*r);
                    const QString storedBefore = road->storedTyped ? road->storedTyped(*r) : QString();
                    qsizetype from = BoxHook::shown().size();
                    BoxHook::push(vbOK);
                    if (button.isEmpty()) {
                        s.leaveGuard().saveChanged();
                    } else if (QPushButton* b = buttonOf(s, button); b && b->isEnabled()) {
                        b->click();
                    } else {
                        faults.append(QStringLiteral("%1: %2 is not offered for the typing").arg(name, by));
                        return;
                    }
                    if (!alive)
                        return;
                    if (!lockToldSince(from))
                        faults.append(QStringLiteral("%1: %2 on %3 validated elsewhere was refused without the lock's sentence")
                                          .arg(name, by, what));
                    if (!sameRow(storedRow(*r), locked) || (road->storedTyped && road->storedTyped(*r) != storedBefore))
                        faults.append(QStringLiteral("%1: %2 wrote %3 validated elsewhere").arg(name, by, what));
                    if (typed->read() != typedText)
                        faults.append(QStringLiteral("%1: %2 refused on %3 lost the typing").arg(name, by, what));
                    from = BoxHook::shown().size();
                    BoxHook::push(vbOK);
                    if (s.leaveGuard().saveChanged() || !lockToldSince(from))
                        faults.append(QStringLiteral("%1: a second save of %2 validated elsewhere was not refused in the lock's sentence")
                                          .arg(name, what));
                    if (!sameRow(storedRow(*r), locked) || (road->storedTyped && road->storedTyped(*r) != storedBefore))
                        faults.append(QStringLiteral("%1: a second save wrote %2 validated elsewhere").arg(name, what));
                    // Leaving offers only to give the typing up.
                    if (!s.leaveGuard().question().contains(QLatin1String("at another workstation, so your entries cannot be saved")))
                        faults.append(QStringLiteral("%1: leaving %2 validated elsewhere asks \"%3\"")
                                          .arg(name, what, s.leaveGuard().question()));
                    road->unlock(s);
                    if (!alive)
                        return;
                    if (typed->read() != typedText)
                        faults.append(QStringLiteral("%1: un-validating %2 lost the typing").arg(name, what));
                    BoxHook::push(vbOK);
                    const bool saved = s.leaveGuard().saveChanged();
                    const QString stored = road->storedTyped ? road->storedTyped(*r) : storedValue(*r, typed->column).toString();
                    if (!saved || stored != typed->rule.store(typedText).toString())
                        faults.append(QStringLiteral("%1: after un-validating %2, its typing was not saved (stored \"%3\", last told \"%4\")")
                                          .arg(name, what, stored, BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text));
                });
            }
            apptest::openExampleSite(QStringLiteral("Managers"));
        }
        g_visit = {};
        for (const QString& n : notHeld)
            if (!lockNotHeld.contains(n))
                faults.append(QStringLiteral("%1 saves a record a validation locks without its lock").arg(n));
        for (const QString& n : lockNotHeld) {
            if (held.contains(n))
                faults.append(QStringLiteral("%1 holds its lock: take it off the list").arg(n));
            else if (!seenRecords.contains(n))
                faults.append(QStringLiteral("%1 is on the lock list but no such record was seen").arg(n));
        }
        qInfo("%s", qPrintable(QStringLiteral("records seen: %1").arg(seenRecords.join(QStringLiteral(", ")))));
        qInfo("%s", qPrintable(QStringLiteral("holding their lock: %1 (%2 rounds with the lock taken elsewhere)")
                                   .arg(held.join(QStringLiteral(", ")))
                                   .arg(lockRoundsRun)));
        qInfo("%s", qPrintable(QStringLiteral("on the edit model: %1").arg(adoptedNames.join(QStringLiteral(", ")))));
        for (const QString& f : faults)
            qInfo("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }
};

QV_TEST(TestEditRoads)
#include "tst_editroads.moc"
