/*
 * Builds row edits and change lists from an EditRecord's boxes, and the BoxRules that translate
 * between a stored value and a box's text. What counts as changed is asked of the record or of the
 * box's rule, not judged by raw text. The rule functions start from a stock BoxRule and replace
 * just the steps that differ: showing, storing or comparing.
 */
#include "frame/widgets/RecordEdits.h"
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"
#include <QComboBox>
#include <QLineEdit>

namespace qv {

void BindList(EditRecord& r, QComboBox* box, const QString& column, const BoxRule& rule, const QString& label)
{
    r.bind(box, column, rule, label);
    if (box->lineEdit() && rule.width() > 0)
        LimitTyping(box->lineEdit(), rule.width());
}

db::RowEdit RowEditOf(const EditRecord& r, bool whole)
{
    db::RowEdit e = r.edit();
    if (r.existed() || !whole)
        return e;
    for (const EditRecord::Box& b : r.boxes()) {
        // A change already in the edit wins over the shown value, and a box without a column has
        // nowhere to be stored.
        if (b.column.isEmpty() || e.change(b.column))
            continue;
        // A text the rule refuses comes back as an invalid QVariant, as from BirthDateRule, and
        // its column is left out.
        const QVariant shown = b.rule.store(b.read());
        if (shown.isValid())
            e.set(b.column, QVariant(), shown);
    }
    return e;
}

db::Values UntouchedAsRead(const EditRecord& r)
{
    db::Values out;
    if (!r.existed() || !r.loadedOnce())
        return out;
    QStringList seen;
    for (const EditRecord::Box& b : r.boxes()) {
        // Boxes may share a column, in whatever letter case; it is listed once, and not at all
        // when changed.
        if (b.column.isEmpty() || seen.contains(b.column, Qt::CaseInsensitive) || r.columnChanged(b.column))
            continue;
        seen.append(b.column);
        out.append({b.column, r.loaded(b.column)});
    }
    return out;
}

bool BoxNamedChanged(const EditRecord& r, const QString& name)
{
    for (const EditRecord::Box& b : r.boxes())
        if (b.name == name)
            return r.loadedOnce() && !b.rule.same(b.read(), b.atLoad);
    return false;
}

QStringList ChangedBoxNames(const EditRecord& r)
{
    QStringList out;
    for (const EditRecord::Box& b : r.boxes())
        if (r.loadedOnce() && !b.rule.same(b.read(), b.atLoad))
            out.append(b.name);
    return out;
}

BoxRule BirthDateRule()
{
    BoxRule rule = BoxRule::date();
    rule.showWith([](const QVariant& stored) {
            if (!stored.isValid() || stored.isNull())
                return QString();
            const QDate d = db::Field(stored).toDate();
            return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        })
        .storeWith([](const QString& state, QString* refusal) -> QVariant {
            const QString t = state.trimmed();
            // Empty is a valid answer and becomes a null date; the invalid QVariant further down
            // stands for a refusal.
            if (t.isEmpty())
                return db::nullDateTime();
            if (!IsDate(t)) {
                if (refusal)
                    *refusal = QStringLiteral("%1 is not a date of birth").arg(t);
                return {};
            }
            return CDate(t).date().startOfDay();
        })
        .compareWith([](const QString& a, const QString& b) {
            const QString x = a.trimmed(), y = b.trimmed();
            // Two readable dates are compared by day, so "1/2/1980" equals "01/02/1980"; anything
            // else must match as trimmed text.
            if (x.isEmpty() || y.isEmpty() || !IsDate(x) || !IsDate(y))
                return x == y;
            return CDate(x).date() == CDate(y).date();
        });
    return rule;
}

BoxRule SexRule()
{
    BoxRule rule = BoxRule::text();
    rule.showWith([](const QVariant& stored) {
            // Only the first letter counts: " male" shows as "Male" and is stored as "M", while a
            // letter other than M or F shows empty.
            const QString s = db::Field(stored).trimmed().toUpper();
            return s.startsWith(QLatin1Char('M'))   ? QStringLiteral("Male")
                   : s.startsWith(QLatin1Char('F')) ? QStringLiteral("Female")
                                                    : QString();
        })
        .storeWith([](const QString& state, QString*) -> QVariant { return state.trimmed().left(1).toUpper(); });
    return rule;
}

BoxRule RoutineRule()
{
    BoxRule routine = BoxRule::flag();
    // Showing alone is replaced; storing and comparing stay those of the stock flag rule.
    routine.showWith([](const QVariant& stored) {
        // Not stored: the clock says which.
        if (!stored.isValid() || stored.isNull())
            return IsRoutine(Clock::now()) ? QStringLiteral("1") : QStringLiteral("0");
        return db::Field(stored).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    });
    return routine;
}

BoxRule RunDateRule()
{
    BoxRule runDate = BoxRule::date();
    runDate.storeWith([](const QString& state, QString*) -> QVariant {
        // The state is read as ISO text: "2024-03-05" is stored as the start of that day.
        const QDate d = QDate::fromString(state.trimmed(), Qt::ISODate);
        return d.isValid() ? QVariant(d.startOfDay()) : db::nullDateTime();
    });
    return runDate;
}

} // namespace qv
