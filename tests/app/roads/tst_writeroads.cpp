// Every road that writes holds what it showed, not only Save. On the example
// site, every button of every screen of the screen table, and a click on each
// column of a grid's first row, is pressed on a fresh opening (a sample
// screen on each of its example samples, a list screen on its first row),
// its questions answered Yes (a password with the tester's) and its doors
// closed; a press whose statements write is a road, and the rows it wrote
// (read before and after the press) are what it holds. Each road is then
// taken again with another workstation acting between the load and the press:
//   1. a value the road writes over changed there: the press refuses, or
//      writes round it; the other workstation's value stays;
//   2. a row the road writes, in a table a validation locks, validated there:
//      the press writes nothing more into that row (a print's marks aside).
// Roads not yet holding it stand on the list below, which may only shrink.
// The roads found are written to roads-<engine>.txt among the artefacts, for
// the table of roads (docs/roads.md).
#include "ExampleSite.h"
#include "SampleScreens.h"
#include "ScreenWalk.h"
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "db/TextAsTyped.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"
#include "frame/core/Settings.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "shell/ScreenRegistry.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using namespace qv;
using namespace apptest;

namespace tst_writeroads {

// Roads that do not yet hold what they showed, as "<screen>: <control>
// <what>" (on any of its samples), each with its reason. Take one off when
// it holds; never add one.
const QHash<QString, QString> notHeld = {
};

// Tables a press may write without the user's asking: who is logged on, the
// wards' viewing log, the error log. (A section's lock is a road.)
const QStringList bookkeeping = {QStringLiteral("LoggedOnUsers"), QStringLiteral("ViewedReports"),
                                 QStringLiteral("ErrorLog")};

// A box's answer: Yes or OK to a message, the tester's password to an input
// box (the password boxes of validation and release), any other screen
// closed as it came.
void answer(QDialog& d)
{
    if (auto* m = qobject_cast<fvqxMsgBox*>(&d)) {
        const QList<int> set = fvqxMsgBox::buttonsOfSet(m->DisplayButtons);
        const int k = set.contains(int(vbYes)) ? int(vbYes) : set.contains(int(vbOK)) ? int(vbOK) : set.value(0, 1);
        if (k > 0 && k < 8 && m->b[k])
            m->b[k]->click();
        else
            d.reject();
        return;
    }
    if (auto* i = qobject_cast<fvqxInputBox*>(&d)) {
        i->txtInput->setText(QStringLiteral("secret"));
        i->cmdOK->click();
        return;
    }
    d.reject();
}
void answerEverything()
{
    BoxHook::reset();
    for (int i = 0; i < 16; ++i)
        BoxHook::pushAction(answer);
}

// The one sentence of a refusal: changed, validated or deleted "at another
// workstation", or the state changed since shown.
bool refusalSince(qsizetype from)
{
    for (qsizetype i = from; i < BoxHook::shown().size(); ++i)
        if (BoxHook::shown()[i].text.contains(QLatin1String("another workstation")))
            return true;
    return false;
}

// Hides what a round's presses left open (screens that were not up before
// the round).
void hideOpenedSince(const QList<QPointer<Screen>>& before, Screen* round)
{
    for (const QPointer<Screen>& s : screensUp())
        if (s && s != round && !before.contains(s)) {
            if (s->leaveGuardIfAny())
                s->leaveGuard().drop();
            s->hideScreen();
        }
    BoxHook::reset();
}

void chooseFirstRows(Screen& s);

// The settings store as the test found it: a screen keeps its last tab,
// section and printer there as it closes, and each round opens on what the
// first found.
QByteArray g_settings;
void settingsAsFound()
{
    QFile f(SettingsFile());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(g_settings);
}

// Opens a screen of the screen table on a sample and runs a round on it.
void onScreen(const QString& item, const QString& sample, const std::function<void(Screen&)>& round)
{
    settingsAsFound();
    apptest::onOpened(item, [&](Screen& s) {
        BoxHook::reset();
        const QString typed = sample.isEmpty() ? apptest::exampleSamples(s).value(0) : sample;
        if (!typed.isEmpty())
            apptest::loadSample(s, typed);
        else
            chooseFirstRows(s);
        const QList<QPointer<Screen>> before = screensUp();
        QPointer<Screen> alive(&s);
        round(s);
        hideOpenedSince(before, alive);
        closeAnyway(alive);
    });
}

// The controls a round presses: every named button, and a click on each
// column of the first row of every grid ("grid grdX column 3").
QStringList controlsOf(Screen& s)
{
    QStringList out;
    for (QPushButton* b : s.findChildren<QPushButton*>())
        if (b->window() == &s && !b->objectName().isEmpty() && !out.contains(b->objectName()))
            out.append(b->objectName());
    for (FlexGrid* g : s.findChildren<FlexGrid*>()) {
        if (g->window() != &s || g->objectName().isEmpty())
            continue;
        for (int c = 0; c < g->cols(); ++c) {
            const QString name = QStringLiteral("grid %1 column %2").arg(g->objectName()).arg(c);
            if (!out.contains(name))
                out.append(name);
        }
    }
    return out;
}

// Shows the tab pages that hold a control (a tab reads its rows when first
// shown): what it shows is then loaded.
void showControl(Screen& s, const QString& control)
{
    static const QRegularExpression gridClick(QStringLiteral("^grid (\\S+) column \\d+$"));
    const auto m = gridClick.match(control);
    const QString name = m.hasMatch() ? m.captured(1) : control;
    for (QWidget* w : s.findChildren<QWidget*>(name))
        if (w->window() == &s) {
            bringIntoView(w, s);
            return;
        }
}

// Presses a control as a user does; false when it is not there to press
// (hidden, disabled, a grid without rows or the column hidden).
bool press(Screen& s, const QString& control)
{
    static const QRegularExpression gridClick(QStringLiteral("^grid (\\S+) column (\\d+)$"));
    if (const auto m = gridClick.match(control); m.hasMatch()) {
        FlexGrid* g = nullptr;
        for (FlexGrid* c : s.findChildren<FlexGrid*>(m.captured(1)))
            if (c->window() == &s)
                g = c;
        const int col = m.captured(2).toInt();
        if (!g)
            return false;
        bringIntoView(g, s);
        if (!g->isVisible() || !g->isEnabled() || g->rows() <= g->fixedRows() || col >= g->cols() || g->colWidth(col) == 0)
            return false;
        g->clickCell(g->fixedRows(), col);
        QApplication::processEvents();
        return true;
    }
    QPushButton* b = nullptr;
    for (QPushButton* c : s.findChildren<QPushButton*>(control))
        if (c->window() == &s)
            b = c;
    if (!b)
        return false;
    bringIntoView(b, s);
    if (!b->isVisible() || !b->isEnabled() || b->menu())
        return false;
    b->click();
    QApplication::processEvents();
    return true;
}

// A list screen (one opened on no sample) acts on the row the user chose: its
// first row of each list and grid is chosen before anything is pressed.
void chooseFirstRows(Screen& s)
{
    for (QListWidget* l : s.findChildren<QListWidget*>())
        if (l->window() == &s && l->isVisible() && l->count() > 0 && l->currentRow() < 0)
            l->setCurrentRow(0);
    for (FlexGrid* g : s.findChildren<FlexGrid*>())
        if (g->window() == &s && g->isVisible() && g->rows() > g->fixedRows() && g->colWidth(0) != 0)
            g->clickCell(g->fixedRows(), 0);
    QApplication::processEvents();
}

// A table's rows by their key (the primary key, else its first unique
// index, else a sample's index of two columns or more); a table with none
// of these is not read.
QStringList keyOf(const QString& table)
{
    const db::schema::Table* t = db::schema::find(table);
    if (!t)
        return {};
    if (!t->primaryKey.isEmpty())
        return t->primaryKey;
    for (const db::schema::Index& i : t->indexes)
        if (i.unique && i.where.isEmpty() && i.expression.isEmpty())
            return i.columns;
    // A results table has none: a sample's row of one test.
    for (const db::schema::Index& i : t->indexes)
        if (i.expression.isEmpty() && i.columns.size() > 1
            && i.columns.first().compare(QLatin1String("SampleID"), Qt::CaseInsensitive) == 0)
            return i.columns;
    return {};
}
using Rows = QHash<QString, db::Row>;
QString keyText(const db::Row& r, const QStringList& key)
{
    QStringList parts;
    for (const QString& k : key)
        parts.append(r[k].toString().trimmed().toUpper());
    return parts.join(QLatin1Char('\x1f'));
}
Rows rowsOf(const QString& table)
{
    Rows out;
    const QStringList key = keyOf(table);
    if (key.isEmpty())
        return out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM %1").arg(table)))
        out.insert(keyText(r, key), r);
    return out;
}
// The columns two readings of a row differ in.
QStringList differing(const db::Row& a, const db::Row& b)
{
    QStringList out;
    for (int i = 0; i < a.count(); ++i)
        if (b.has(a.name(i)) && b[a.name(i)].value() != a[i].value())
            out.append(a.name(i));
    return out;
}

// A row locked meanwhile and read again after the press: nothing written
// into it but the marks a print leaves on a locked record (printed, by whom,
// the reference range it printed with).
bool heldLocked(const db::Row& locked, const db::Row& now)
{
    static const QRegularExpression printMark(QStringLiteral("printed|^username$|^defindex$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString& c : differing(locked, now))
        if (!c.contains(printMark))
            return false;
    return true;
}

// The lock a validation takes on a table's rows, if it has one.
QString lockColumn(const QString& table)
{
    const db::schema::Table* t = db::schema::find(table);
    if (!t)
        return {};
    for (const char* c : {"Valid", "Authorised"})
        if (t->hasColumn(QLatin1String(c)))
            return t->column(QLatin1String(c))->name;
    return {};
}

// A column a road writes as a value the user saw, not its stamp (who, when,
// the lock itself, a printed mark).
bool shownValue(const QString& table, const QString& column)
{
    static const QRegularExpression stamp(
        QStringLiteral("date|time|user|operator|^valid$|authoris|printed|guid|^id$|counter|^hyear$|^rowid$"),
        QRegularExpression::CaseInsensitiveOption);
    if (column.contains(stamp) || keyOf(table).contains(column, Qt::CaseInsensitive))
        return false;
    const db::schema::Column* c = db::schema::find(table)->column(column);
    return c && c->type != db::schema::Type::DateTime && c->type != db::schema::Type::Bytes
           && c->type != db::schema::Type::Identity && c->type != db::schema::Type::Guid;
}

struct Road {
    QString item;
    QString sample;
    QString screen;
    QString button;
    // The controls passed over in the same opening before it (not there to
    // press): their tabs were shown, and may have read rows the road acts on.
    QStringList shownBefore;
    QHash<QString, Rows> before;
    QHash<QString, Rows> after;
    QString name() const
    {
        return QStringLiteral("%1%2: %3").arg(screen, sample.isEmpty() ? QString() : QLatin1Char(' ') + sample, button);
    }
};

// A row the road changed or deleted: its table and key.
struct Touched {
    QString table;
    QString key;
    QString column; // a value the road writes over; empty for a deleted row
};
QList<Touched> touched(const Road& r)
{
    QList<Touched> out;
    for (auto t = r.before.cbegin(); t != r.before.cend(); ++t) {
        const Rows& after = r.after.value(t.key());
        for (auto row = t->cbegin(); row != t->cend(); ++row) {
            if (!after.contains(row.key())) {
                out.append({t.key(), row.key(), QString()});
                continue;
            }
            const db::Row& a = after[row.key()];
            if (sameRow(*row, a))
                continue;
            QString column;
            for (int i = 0; i < a.count() && column.isEmpty(); ++i)
                if (row->has(a.name(i)) && (*row)[a.name(i)].value() != a[i].value() && shownValue(t.key(), a.name(i)))
                    column = db::schema::find(t.key())->column(a.name(i))->name;
            out.append({t.key(), row.key(), column});
        }
    }
    return out;
}

// The statement that sets a column of one row from another workstation.
void setElsewhere(db::Connection& c, const QString& table, const db::Row& row, const QString& column,
                  const QVariant& value)
{
    QStringList where;
    db::Params params{value};
    for (const QString& k : keyOf(table)) {
        where.append(db::ident(k) + QStringLiteral(" = ?"));
        params.append(row[k].value());
    }
    db::exec(c, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(table, db::ident(column), where.join(QStringLiteral(" AND "))),
             params);
}

// A value neither loaded nor written by the road.
QVariant elsewhereValue(const QString& table, const QString& column, const QVariant& was, const QVariant& now)
{
    const db::schema::Column* c = db::schema::find(table)->column(column);
    if (c->type == db::schema::Type::Text || c->type == db::schema::Type::TextCS)
        return was.toString() == QLatin1String("Elsewhere") || now.toString() == QLatin1String("Elsewhere")
                   ? QStringLiteral("Elsewhere2")
                   : QStringLiteral("Elsewhere");
    if (c->type == db::schema::Type::Double)
        return was.toDouble() + now.toDouble() + 7.5;
    qint64 v = 7;
    while (v == was.toLongLong() || v == now.toLongLong())
        ++v;
    return v;
}

// The example site's rows of every table, to put back the few tables a press
// wrote (far quicker than making the site again after each).
class ExampleRows {
public:
    void take()
    {
        m_rows.clear();
        for (const db::schema::Table& t : db::schema::tables())
            m_rows.insert(t.name.toLower(), db::rows(0, QStringLiteral("SELECT * FROM %1").arg(t.name)));
    }
    void putBack(const QStringList& tables)
    {
        if (tables.isEmpty())
            return;
        db::Transaction tx;
        bool options = false;
        for (const QString& t : tables) {
            const auto it = m_rows.constFind(t.toLower());
            if (it == m_rows.cend())
                continue;
            options = options || t.compare(QLatin1String("Options"), Qt::CaseInsensitive) == 0;
            db::exec(0, QStringLiteral("DELETE FROM %1").arg(t));
            if (it->isEmpty())
                continue;
            QStringList columns;
            for (int i = 0; i < it->first().count(); ++i)
                columns.append(it->first().name(i));
            QList<db::Params> rows;
            for (const db::Row& r : *it) {
                db::Params p;
                for (int i = 0; i < r.count(); ++i)
                    p.append(r[i].value().typeId() == QMetaType::QString ? db::asTyped(r[i].toString()) : r[i].value());
                rows.append(p);
            }
            db::insertRows(db::Cnxn(0), t, columns, rows);
        }
        tx.commit();
        if (options)
            qv::LoadOptions();
    }

private:
    QHash<QString, QList<db::Row>> m_rows;
};

} // namespace tst_writeroads

using namespace tst_writeroads;

class TestWriteRoads : public QObject {
    Q_OBJECT
private slots:
    void init() { apptest::openSiteWithScreens(); }
    void cleanupTestCase() { clearScreenOpeners(); }

    void everyRoadThatWritesHoldsWhatItShowed()
    {
        const auto restoreSettings = settingsPutBackAfterwards();
        if (QFile f(SettingsFile()); f.open(QIODevice::ReadOnly))
            g_settings = f.readAll();
        QElapsedTimer clock;
        clock.start();
        // A button's own menu, a file or printer dialog is put away.
        QTimer putAway;
        putAway.setInterval(100);
        QObject::connect(&putAway, &QTimer::timeout, [] {
            if (QWidget* p = QApplication::activePopupWidget())
                p->close();
            if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget()); m && !qobject_cast<Screen*>(m))
                m->reject();
        });
        putAway.start();

        // The roads: each control pressed on a fresh opening; the presses that
        // wrote nothing share one, and the tables a press wrote are put back.
        ExampleRows example;
        example.take();
        QList<Road> roads;
        int pressed = 0;
        for (const QString& item : screenOpenerItems()) {
            QStringList samples;
            QString screen;
            onScreen(item, QString(), [&](Screen& s) {
                samples = apptest::exampleSamples(s);
                screen = s.objectName();
            });
            if (samples.isEmpty())
                samples << QString();
            for (const QString& sample : samples) {
                QStringList buttons;
                onScreen(item, sample, [&](Screen& s) { buttons = controlsOf(s); });
                for (int k = 0; k < buttons.size();) {
                    int next = int(buttons.size());
                    bool fresh = true;
                    QStringList wrote;
                    Road* found = nullptr;
                    onScreen(item, sample, [&](Screen& s) {
                        QPointer<Screen> alive(&s);
                        for (int i = k; i < buttons.size() && alive && alive->isVisible(); ++i) {
                            next = i + 1;
                            answerEverything();
                            WriteWatch w(bookkeeping);
                            if (!press(s, buttons[i]))
                                continue;
                            ++pressed;
                            if (w.tables().isEmpty()) {
                                example.putBack(w.all());
                                fresh = false;
                                continue;
                            }
                            wrote = w.all();
                            if (fresh) {
                                roads.append({item, sample, screen, buttons[i], buttons.mid(k, i - k), {}, {}});
                                found = &roads.last();
                                for (const QString& t : w.tables())
                                    found->after.insert(t, rowsOf(t));
                            } else {
                                // A write after other presses: pressed again on a fresh opening.
                                next = i;
                            }
                            break;
                        }
                    });
                    if (!wrote.isEmpty()) {
                        // The rows as the example site holds them, as the press found them.
                        example.putBack(wrote);
                        if (found)
                            for (auto t = found->after.cbegin(); t != found->after.cend(); ++t)
                                found->before.insert(t.key(), rowsOf(t.key()));
                    }
                    k = next;
                }
            }
        }

        // Each road again, with another workstation acting between load and press.
        QStringList faults;
        QStringList held;
        QStringList tried;
        QStringList told;
        QMap<QString, QString> failing;
        QStringList untaken;
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QStringList taken;
        for (const Road& r : roads) {
            // A screen several menu items open is taken once.
            if (taken.contains(r.name()))
                continue;
            taken.append(r.name());
            const QList<Touched> rows = touched(r);
            // One row of each table the road writes: a value it writes over,
            // then its lock.
            QList<QPair<bool, const Touched*>> cases;
            for (const bool lock : {false, true}) {
                QStringList tables;
                for (const Touched& x : rows)
                    if (!tables.contains(x.table)
                        && (lock ? !lockColumn(x.table).isEmpty()
                                       && r.before[x.table][x.key][lockColumn(x.table)].toLongLong() == 0
                                 : !x.column.isEmpty())) {
                        tables.append(x.table);
                        cases.append({lock, &x});
                    }
            }
            for (const auto& [lock, t] : cases) {
                const QString what = lock ? QStringLiteral("over the lock of %1 taken since shown").arg(t->table)
                                          : QStringLiteral("over %1.%2 changed since shown").arg(t->table, t->column);
                bool pressedAgain = false;
                bool heldIt = true;
                QString written;
                QStringList wrote{t->table};
                onScreen(r.item, r.sample, [&](Screen& s) {
                    WriteWatch w(bookkeeping);
                    for (const QString& c : r.shownBefore)
                        showControl(s, c);
                    showControl(s, r.button);
                    const db::Row& was = r.before[t->table][t->key];
                    const QString column = lock ? lockColumn(t->table) : t->column;
                    const QVariant value = lock ? QVariant(1)
                                                : elsewhereValue(t->table, column, was[column].value(),
                                                                 r.after[t->table].value(t->key)[column].value());
                    setElsewhere(other, t->table, was, column, value);
                    const db::Row set = rowsOf(t->table).value(t->key);
                    answerEverything();
                    const qsizetype from = BoxHook::shown().size();
                    const bool pressedIt = press(s, r.button);
                    wrote += w.all();
                    if (!pressedIt)
                        return;
                    pressedAgain = true;
                    const Rows now = rowsOf(t->table);
                    heldIt = now.contains(t->key)
                             && (lock ? heldLocked(set, now[t->key])
                                      : now[t->key][column].value() == set[column].value());
                    written = now.contains(t->key) ? differing(set, now[t->key]).join(QLatin1Char(','))
                                                   : QStringLiteral("deleted");
                    if (heldIt && refusalSince(from))
                        told << r.name() + QLatin1Char(' ') + what;
                });
                wrote.removeDuplicates();
                example.putBack(wrote);
                if (!pressedAgain) {
                    untaken.append(r.name() + QLatin1Char(' ') + what);
                    continue;
                }
                // One entry of the list covers the road on every sample.
                const QString key = QStringLiteral("%1: %2 %3").arg(r.screen, r.button, what);
                tried.append(key);
                if (heldIt)
                    held.append(r.name() + QLatin1Char(' ') + what);
                else if (!failing.contains(key))
                    failing.insert(key, QStringLiteral("%1 writes %2 (%3)").arg(r.name(), what, written));
            }
        }
        putAway.stop();
        openExampleSite(QStringLiteral("Managers"));
        for (auto it = failing.cbegin(); it != failing.cend(); ++it)
            if (!notHeld.contains(it.key()))
                faults.append(*it);
        for (auto it = notHeld.cbegin(); it != notHeld.cend(); ++it)
            if (!tried.contains(it.key()))
                faults.append(QStringLiteral("%1 is on the list but was not found: take it off").arg(it.key()));
            else if (!failing.contains(it.key()))
                faults.append(QStringLiteral("%1 holds it now: take it off the list").arg(it.key()));
        // The roads found, for the table of roads a reader keeps beside the code.
        QFile found(qvtest::artefactsDir() + QStringLiteral("/roads-%1.txt").arg(qvtest::engineName()));
        if (found.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream out(&found);
            for (const Road& r : roads)
                out << r.name() << '\t' << r.item << '\t' << QStringList(r.after.keys()).join(QLatin1Char(',')) << '\n';
            for (const QString& h : held)
                out << "held\t" << h << '\n';
            for (const QString& t : told)
                out << "told\t" << t << '\n';
            for (const QString& u : untaken)
                out << "untaken\t" << u << '\n';
            for (auto it = failing.cbegin(); it != failing.cend(); ++it)
                out << "failing\t" << it.key() << '\t' << *it << '\n';
        }
        qInfo("%d presses, %d roads that write, %d held what they showed, in %lld ms", pressed, int(roads.size()),
              int(held.size()), clock.elapsed());
        QVERIFY(roads.size() > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QV_TEST(TestWriteRoads)
#include "tst_writeroads.moc"
