/*
 * Ties the boxes of a screen to the columns of one database row and works out what a save has to
 * write. makeBox gives each widget a read and a paint function over plain text, so the rest
 * compares strings whatever the widget is. load paints the row and then takes the state of the
 * boxes as the baseline; changed() compares against it, and changes() and edit() build on that.
 * Loaded values stay in m_values under lower-case column names and serve as old values and lock
 * values. After clear() nothing counts as changed until a baseline is taken again.
 */
#include "frame/widgets/EditRecord.h"
#include "db/SqlError.h"
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QValidator>

namespace qv {

namespace editrecord {

// An option button of a group is turned off by turning on the other one of
// its pair (Qt never unchecks an exclusive button by itself); with more
// than one other, none stays on.
void paintButton(QAbstractButton* k, bool on)
{
    if (on || !k->isChecked()) {
        k->setChecked(on);
        return;
    }
    if (QButtonGroup* g = k->group(); g && g->exclusive()) {
        const QList<QAbstractButton*> others = g->buttons();
        if (others.size() == 2) {
            others.at(others.at(0) == k ? 1 : 0)->setChecked(true);
            return;
        }
        // Exclusivity is lifted for a moment, as the group would otherwise refuse to leave all its
        // buttons off.
        g->setExclusive(false);
        k->setChecked(false);
        g->setExclusive(true);
        return;
    }
    auto* r = qobject_cast<QRadioButton*>(k);
    if (!r || !r->autoExclusive()) {
        k->setChecked(false);
        return;
    }
    // Radio buttons outside an exclusive group exclude each other through their common parent, so
    // the partner is looked for among the parent's direct children.
    QList<QRadioButton*> others;
    if (QWidget* parent = r->parentWidget())
        for (QRadioButton* o : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (o != r && o->autoExclusive())
                others.append(o);
    if (others.size() == 1) {
        others.first()->setChecked(true);
        return;
    }
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
}

QString folded(const QString& column)
{
    return column.toLower();
}

// A list choice: by its code (the item's data, else its text) under a code
// rule, by its text otherwise.
QString comboState(const QComboBox* c, const BoxRule& rule)
{
    // In an editable box the text can differ from the selected item's; the item's code then no
    // longer describes what is shown, and the text itself is the state.
    if (rule.kind() == BoxRule::Kind::Code && c->currentIndex() >= 0 && c->currentText() == c->itemText(c->currentIndex())) {
        const QVariant d = c->currentData();
        if (d.isValid() && !d.toString().isEmpty())
            return d.toString();
    }
    return c->currentText();
}

void paintCombo(QComboBox* c, const BoxRule& rule, const QString& state)
{
    int at = -1;
    if (rule.kind() == BoxRule::Kind::Code)
        for (int i = 0; i < c->count() && at < 0; ++i)
            if (c->itemData(i).toString().compare(state.trimmed(), Qt::CaseInsensitive) == 0 && !state.trimmed().isEmpty())
                at = i;
    // Without a code match the state is looked up as text, ignoring case.
    if (at < 0)
        at = c->findText(state, Qt::MatchFixedString);
    if (c->isEditable()) {
        // The item is selected only when it is spelled exactly like the state: with an entry "AB"
        // and a state "ab" the box gets the text "ab", so reading it back gives what was painted.
        if (at >= 0 && c->itemText(at) == state)
            c->setCurrentIndex(at);
        else
            c->setEditText(state);
        return;
    }
    // A fixed list shows no choice for an empty state or one it does not hold.
    c->setCurrentIndex(state.isEmpty() ? -1 : at);
}

// Refuses an edit that grows a line box past its width; what a load set (by
// setText, which is not validated) stays whole and may be shortened.
class WidthValidator : public QValidator {
public:
    WidthValidator(QLineEdit* box, int width, const QValidator* inner)
        : QValidator(box), m_box(box), m_width(width), m_inner(inner)
    {
        m_last = box->text();
        // textChanged comes after validation, so during validate m_last still holds the text from
        // before the edit.
        connect(box, &QLineEdit::textChanged, this, [this] { m_last = m_box->text(); });
    }
    State validate(QString& input, int& pos) const override
    {
        // What was typed or pasted past the room left is cut, as a box of that
        // length cuts it; a text set by a load (not an edit) stays whole.
        const qsizetype room = std::max<qsizetype>(m_width, m_last.size());
        // With width 10 and a loaded text of 12 characters the room is 12: the text may be
        // shortened to 11, after which the room is 11, and so on down to 10.
        if (input.size() > room && m_box->isModified()) {
            const qsizetype cut = input.size() - room;
            // The surplus is taken from just before the cursor, where the new characters stand. At
            // width 5, typing x into "abcde" after the b gives "abxcde" with pos 3; cut is 1, and
            // "abcde" with pos 2 remains.
            if (pos < cut)
                return Invalid;
            input.remove(pos - cut, cut);
            pos -= int(cut);
        }
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }
    void fixup(QString& input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    QLineEdit* m_box;
    int m_width;
    // The inner validator belongs to someone else; if it is destroyed the pointer turns null and
    // only the width still counts.
    QPointer<const QValidator> m_inner;
    QString m_last;
};

} // namespace editrecord

void LimitTyping(QLineEdit* box, int width)
{
    if (!box || width <= 0)
        return;
    box->setMaxLength(32767); // a stored text longer than the column is shown whole
    // A second call keeps the validator already there, and with it the first width; wrapping it
    // again would nest one width check in another.
    if (dynamic_cast<const editrecord::WidthValidator*>(box->validator()))
        return;
    box->setValidator(new editrecord::WidthValidator(box, width, box->validator()));
}

void LimitTyping(QPlainTextEdit* box, int width)
{
    if (!box || width <= 0)
        return;
    // The text before the latest change, shared with the handler below and freed together with the
    // box.
    auto* last = new QString(box->toPlainText());
    QObject::connect(box, &QObject::destroyed, box, [last] { delete last; });
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, width, last] {
        const QString now = box->toPlainText();
        // Only growth past the width in the focused box is undone, so a long text painted by a
        // load stays whole and can be shortened step by step. The undo raises textChanged again,
        // and that nested call brings last up to date.
        if (now.size() > width && now.size() > last->size() && box->hasFocus()) {
            box->undo();
            return;
        }
        *last = box->toPlainText();
    });
}

EditRecord::EditRecord(QObject* owner, const QString& what) : QObject(owner), m_what(what)
{
    setObjectName(QStringLiteral("record:") + what);
}

EditRecord::Box EditRecord::makeBox(QWidget* w, const QString& column, const BoxRule& rule, const QString& label)
{
    using namespace editrecord;
    // The read and paint functions hold the bare widget pointer, so a bound widget must live as
    // long as the record uses it.
    Box b;
    b.widget = w;
    b.name = w ? w->objectName() : QString();
    b.column = column;
    b.rule = rule;
    b.label = label;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        b.read = [e] { return e->text(); };
        b.paint = [e](const QString& s) { e->setText(s); };
        if (rule.width() > 0 && (rule.kind() == BoxRule::Kind::Text || rule.kind() == BoxRule::Kind::AsTyped
                                 || rule.kind() == BoxRule::Kind::Code || rule.kind() == BoxRule::Kind::NumberText))
            LimitTyping(e, rule.width());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        b.read = [p] { return p->toPlainText(); };
        b.paint = [p](const QString& s) { p->setPlainText(s); };
        LimitTyping(p, rule.width());
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        b.read = [t] { return t->toPlainText(); };
        b.paint = [t](const QString& s) { t->setPlainText(s); };
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        b.read = [c, rule] { return comboState(c, rule); };
        b.paint = [c, rule](const QString& s) { paintCombo(c, rule, s); };
    } else if (auto* k = qobject_cast<QAbstractButton*>(w)) {
        b.read = [k] { return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        b.paint = [k](const QString& s) { paintButton(k, s == QLatin1String("1")); };
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
        if (rule.kind() == BoxRule::Kind::DateTime) {
            // State and paint share the ISO form, to the second; a text that does not parse as a
            // date leaves the box as it was.
            b.read = [d] { return d->dateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); };
            b.paint = [d](const QString& s) {
                const QDateTime v = QDateTime::fromString(s, Qt::ISODate);
                if (v.isValid())
                    d->setDateTime(v);
            };
        } else {
            b.read = [d] { return d->date().toString(Qt::ISODate); };
            b.paint = [d](const QString& s) {
                const QDate v = QDate::fromString(s, Qt::ISODate);
                if (v.isValid())
                    d->setDate(v);
            };
        }
    } else if (auto* sp = qobject_cast<QSpinBox*>(w)) {
        b.read = [sp] { return QString::number(sp->value()); };
        b.paint = [sp](const QString& s) { sp->setValue(s.toInt()); };
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
        b.read = [ds] { return QString::number(ds->value()); };
        b.paint = [ds](const QString& s) { ds->setValue(s.toDouble()); };
    } else {
        // Other kinds of widget, and a null one, read as empty and ignore painting.
        b.read = [] { return QString(); };
        b.paint = [](const QString&) {};
    }
    return b;
}

EditRecord& EditRecord::bind(QWidget* box, const QString& column, const BoxRule& rule, const QString& label)
{
    m_boxes.append(makeBox(box, column, rule, label));
    return *this;
}

EditRecord& EditRecord::watch(QWidget* box, const BoxRule& rule, const QString& label)
{
    // Without a column the box is not painted by load and adds nothing to changes(), yet an edit
    // in it makes changed() true and refusal() checks it.
    m_boxes.append(makeBox(box, QString(), rule, label));
    return *this;
}

EditRecord& EditRecord::bindCustom(const QString& name, std::function<QString()> state,
                                   std::function<void(const QString&)> paint, const QString& column, const BoxRule& rule,
                                   const QString& label)
{
    Box b;
    b.name = name;
    b.column = column;
    b.rule = rule;
    b.label = label;
    b.read = std::move(state);
    // state has to be callable, since each baseline calls it; paint may be left out, and then
    // neither a load nor revert() alters what the screen shows.
    b.paint = paint ? std::move(paint) : [](const QString&) {};
    m_boxes.append(b);
    return *this;
}

void EditRecord::load(const db::Row& row)
{
    m_values.clear();
    for (int i = 0; i < row.count(); ++i)
        m_values.insert(editrecord::folded(row.name(i)), row[i].value());
    for (Box& b : m_boxes)
        if (!b.column.isEmpty() && row.has(b.column))
            b.paint(b.rule.show(row[b.column].value()));
    // The baseline is read back from the boxes after painting, not taken from the row, so a value
    // that a box shows in its own way does not look like an edit.
    m_existed = true;
    takeState();
}

void EditRecord::loadAbsent()
{
    m_values.clear();
    m_existed = false;
    // The boxes are not emptied: what they hold now becomes the baseline, so defaults for a new
    // record have to be set before this call to count as unchanged.
    takeState();
}

void EditRecord::keepLoaded(const QString& column, const QVariant& value)
{
    m_values.insert(editrecord::folded(column), value);
}

void EditRecord::takeWritten(const db::RowEdit& written)
{
    // The written values become the loaded ones, so that the next edit gives them as its old
    // values; then the baseline moves to what the boxes show.
    for (const db::ColumnChange& c : written.changes)
        keepLoaded(c.column, c.now);
    takeState();
}

void EditRecord::takeState()
{
    for (Box& b : m_boxes)
        b.atLoad = b.read();
    m_loadedOnce = true;
}

void EditRecord::clear()
{
    m_values.clear();
    m_loadedOnce = false;
    m_existed = true;
}

bool EditRecord::changed(const Box& b) const
{
    return m_loadedOnce && !b.rule.same(b.read(), b.atLoad);
}

bool EditRecord::changed() const
{
    for (const Box& b : m_boxes)
        if (changed(b))
            return true;
    return false;
}

bool EditRecord::boxChanged(const QWidget* box) const
{
    for (const Box& b : m_boxes)
        if (b.widget == box)
            return changed(b);
    return false;
}

bool EditRecord::columnChanged(const QString& column) const
{
    // Several boxes may share a column; one changed box among them is enough.
    for (const Box& b : m_boxes)
        if (b.column.compare(column, Qt::CaseInsensitive) == 0 && changed(b))
            return true;
    return false;
}

QString EditRecord::labelOf(const Box& b) const
{
    if (!b.label.isEmpty())
        return b.label;
    return b.column.isEmpty() ? b.name : b.column;
}

QStringList EditRecord::changedLabels() const
{
    QStringList out;
    for (const Box& b : m_boxes)
        if (changed(b) && !out.contains(labelOf(b)))
            out.append(labelOf(b));
    return out;
}

QList<QWidget*> EditRecord::changedBoxes() const
{
    QList<QWidget*> out;
    for (const Box& b : m_boxes)
        if (changed(b) && b.widget)
            out.append(b.widget);
    return out;
}

QString EditRecord::refusal(QWidget** box) const
{
    for (const Box& b : m_boxes) {
        // Unchanged boxes are skipped, so a stored value the rule would refuse does not stop the
        // saving of other edits. An invalid QVariant from store() is the sign of a refusal.
        if (!changed(b))
            continue;
        QString why;
        if (!b.rule.store(b.read(), &why, labelOf(b)).isValid()) {
            // Set on a refusal only; the caller's pointer is otherwise left as it was.
            if (box)
                *box = b.widget;
            return why;
        }
    }
    return {};
}

db::ColumnChanges EditRecord::changes() const
{
    db::ColumnChanges out;
    for (const Box& b : m_boxes) {
        if (b.column.isEmpty() || !changed(b))
            continue;
        // A column is written once: of several changed boxes bound to it, the first in binding
        // order gives the value.
        bool seen = false;
        for (const db::ColumnChange& c : out)
            seen = seen || c.column.compare(b.column, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        QString why;
        const QVariant now = b.rule.store(b.read(), &why, labelOf(b));
        // A screen asks refusal() before its save; a value that cannot be
        // stored as shown is never written as something else.
        if (!now.isValid())
            throw Error(why);
        out.append({b.column, loaded(b.column), now});
    }
    return out;
}

db::RowEdit EditRecord::edit(const QString& table, const db::Values& key) const
{
    db::RowEdit e;
    e.table = table;
    e.key = key;
    e.existed = m_existed;
    e.changes = changes();
    // Only a lock the row was read with: a column the load did not read would
    // be taken for NULL and refuse every save. A lock of part of the record
    // goes only with an edit of a box it closes.
    for (const Lock& l : m_locks)
        if (m_values.contains(editrecord::folded(l.column)) && (l.closes.isEmpty() || closedChanged(l)))
            e.lock.append({l.column, m_values.value(editrecord::folded(l.column))});
    return e;
}

void EditRecord::lockWith(const QString& column, const QString& word)
{
    lockWith(column, word, {});
}

void EditRecord::lockWith(const QString& column, const QString& word, const QStringList& closes)
{
    // Each column has one lock; naming it again replaces its word and its list of closed boxes.
    for (Lock& l : m_locks)
        if (l.column.compare(column, Qt::CaseInsensitive) == 0) {
            l.word = word;
            l.closes = closes;
            return;
        }
    m_locks.append({column, word, closes});
}

bool EditRecord::closedBy(const Lock& l, const Box& b) const
{
    // An empty list closes the whole record. Otherwise a box is known by its column, or by its
    // name when it has none.
    if (l.closes.isEmpty())
        return true;
    return l.closes.contains(b.column.isEmpty() ? b.name : b.column, Qt::CaseInsensitive);
}

bool EditRecord::closedChanged(const Lock& l) const
{
    for (const Box& b : m_boxes)
        if (changed(b) && closedBy(l, b))
            return true;
    return false;
}

QStringList EditRecord::lockColumns() const
{
    // Only the locks whose column was among the loaded values, as in edit().
    QStringList out;
    for (const Lock& l : m_locks)
        if (m_values.contains(editrecord::folded(l.column)))
            out.append(l.column);
    return out;
}

bool EditRecord::lockCloses(const QString& lockColumn, const Box& box) const
{
    for (const Lock& l : m_locks)
        if (l.column.compare(lockColumn, Qt::CaseInsensitive) == 0)
            return closedBy(l, box);
    return false;
}

bool EditRecord::locked() const
{
    if (!m_existed)
        return false;
    // A lock whose own column has been changed on the screen does not count, so that the record
    // can be unlocked by an edit. The closes list is not looked at here, so this can be true while
    // lockedWord() is empty.
    for (const Lock& l : m_locks)
        if (db::lockValueSet(m_values.value(editrecord::folded(l.column))) && !columnChanged(l.column))
            return true;
    return false;
}

QString EditRecord::lockWord(const QString& column) const
{
    for (const Lock& l : m_locks)
        if (l.column.compare(column, Qt::CaseInsensitive) == 0)
            return l.word;
    return {};
}

QString EditRecord::lockedWord() const
{
    if (!m_existed)
        return {};
    for (const Lock& l : m_locks) {
        if (!db::lockValueSet(m_values.value(editrecord::folded(l.column))) || columnChanged(l.column))
            continue;
        // A lock of part of the record: an open box changed can still be saved.
        bool refuses = true;
        // With no edit at all the lock refuses. If it closes QTY alone, a change of QTY refuses
        // too, but once NOTE is also changed there is something open to save and no word is given;
        // edit() still sends the lock because of QTY.
        for (const Box& b : m_boxes)
            refuses = refuses && (!changed(b) || closedBy(l, b));
        if (refuses)
            return l.word;
    }
    return {};
}

db::ColumnChange EditRecord::changeOf(const QString& column, const QVariant& now) const
{
    return {column, loaded(column), now};
}

QVariant EditRecord::loaded(const QString& column) const
{
    // A column that was not loaded gives an invalid QVariant.
    return m_values.value(editrecord::folded(column));
}

QString EditRecord::stateAtLoad(const QWidget* box) const
{
    for (const Box& b : m_boxes)
        if (b.widget == box)
            return b.atLoad;
    return {};
}

QString EditRecord::state(const QWidget* box) const
{
    for (const Box& b : m_boxes)
        if (b.widget == box)
            return b.read();
    return {};
}

void EditRecord::revert()
{
    for (Box& b : m_boxes)
        if (changed(b))
            b.paint(b.atLoad);
}

void EditRecord::reloadKeepingTyped(const db::Row& stored, bool existed, const std::function<void()>& paintOwn)
{
    // What was typed is noted before anything is painted, since changed() depends on the old
    // baseline. Both lists run parallel to m_boxes, so paintOwn must not bind further boxes.
    QList<bool> typed;
    QStringList kept;
    for (const Box& b : m_boxes) {
        typed.append(changed(b));
        kept.append(b.read());
    }
    m_values.clear();
    for (int i = 0; i < stored.count(); ++i)
        m_values.insert(editrecord::folded(stored.name(i)), stored[i].value());
    m_existed = existed;
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        Box& b = m_boxes[i];
        if (!b.column.isEmpty() && stored.has(b.column))
            b.paint(b.rule.show(stored[b.column].value()));
    }
    // Lets the screen paint what the row's columns do not cover, before the baseline is taken, so
    // that it does not count as an edit.
    if (paintOwn)
        paintOwn();
    // The baseline has to come before the typed texts return. Loaded 5, typed 7, now stored 6: the
    // baseline becomes 6, the box shows 7 again and still counts as changed. Taken afterwards, it
    // would be 7 and the edit would be lost to the save.
    for (Box& b : m_boxes)
        b.atLoad = b.read();
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        if (typed[i])
            m_boxes[i].paint(kept[i]);
}

void EditRecord::readAgainKeepingTyped(const db::Row& stored, bool existed, const std::function<void()>& paintOwn)
{
    // The columns typed into and the values they were typed over.
    QList<std::pair<QString, QVariant>> over;
    // Noted before the reload replaces m_values; a record that did not exist has no earlier values
    // to keep.
    if (m_existed && m_loadedOnce)
        for (const Box& b : m_boxes)
            if (!b.column.isEmpty() && changed(b))
                over.append({b.column, loaded(b.column)});
    reloadKeepingTyped(stored, existed, paintOwn);
    // With the row gone there is no stored value left for the edits to stand against.
    if (!m_existed)
        return;
    // Puts back the value the user typed over, so in the case of 5, 7 and 6 changes() gives 5 as
    // the old value, not the 6 the user has not edited. If the stored value now equals the typed
    // one, the column is no longer changed and keeps the newly read value.
    for (const auto& [column, value] : std::as_const(over))
        if (columnChanged(column))
            keepLoaded(column, value);
}

} // namespace qv
