/*
 * Turns stored values into the text a box holds and back again, and words the refusals shown when
 * a save fails. BoxRule::show paints a value, same decides whether two states mean the same value,
 * and store converts a state or refuses it with an invalid QVariant and a text. Each of the three
 * first hands over to its own function if one was set with showWith, storeWith or compareWith, and
 * otherwise switches on the kind. The line-end and plain-number helpers are shared between these
 * methods, so a change in one shifts both what is stored and what counts as changed.
 */
#include "frame/core/BoxRules.h"
#include "db/Sql.h"
#include "db/TextAsTyped.h"
#include <QDateTime>
#include <QRegularExpression>

namespace qv {

bool IsPlainNumber(const QString& typed)
{
    // Digits are needed on at least one side of the point: "5.", ".5" and "-12.3" pass, while ".",
    // "1e5" and an empty text do not.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return plain.match(typed.trimmed()).hasMatch();
}

QString StoredLines(const QString& shown)
{
    QString s = shown;
    // CR LF must go first: replacing lone CRs before it would turn one line end into two. With all
    // ends reduced to LF, the last step cannot double a CR already there, so "a\r\nb\rc" becomes
    // "a\r\nb\r\nc".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

QString ShownLines(const QString& stored)
{
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString WasOrWere(const QString& what)
{
    // "The haematology results were", "the semen analysis was", "the list of
    // HIV results was": the word before "of" names what it is.
    const QString head = what.section(QStringLiteral(" of "), 0, 0).trimmed();
    const QString last = head.section(QLatin1Char(' '), -1).toLower();
    // A final s counts as plural except after "ss", "is" and "us", so "results" takes "were" but
    // "analysis" and "virus" take "was".
    const bool plural = last.endsWith(QLatin1Char('s')) && !last.endsWith(QLatin1String("ss")) &&
                        !last.endsWith(QLatin1String("is")) && !last.endsWith(QLatin1String("us"));
    return plural ? QStringLiteral("were") : QStringLiteral("was");
}

QString LockTakenText(const QString& what, const QString& sample, const QString& word)
{
    // With a sample number the sentence is about the sample and `what` is not used, so the verb is
    // a fixed "was".
    const QString head = sample.isEmpty() ? QStringLiteral("The %1 %2").arg(what, WasOrWere(what))
                                          : QStringLiteral("Sample %1 was").arg(sample);
    return QStringLiteral("%1 %2 at another workstation after you opened it. Nothing was saved; your entries are "
                          "still on the screen.")
        .arg(head, word.isEmpty() ? QStringLiteral("validated") : word);
}

QString NotSavedText(const QString& what, const QString& sample)
{
    QString s = QStringLiteral("The %1").arg(what);
    if (!sample.isEmpty())
        s += QStringLiteral(" of sample %1").arg(sample);
    return s + QStringLiteral(" could not be saved. Nothing was changed.");
}

QString ChangedElsewhereText(const QString& what, const QString& sample, const QStringList& columns)
{
    QString s = QStringLiteral("The %1").arg(what);
    if (!sample.isEmpty())
        s += QStringLiteral(" of sample %1").arg(sample);
    // The verb follows `what`, not the sample placed between them: "The haematology results of
    // sample 12 were changed".
    s += QStringLiteral(" %1 changed at another workstation after you opened it").arg(WasOrWere(what));
    if (!columns.isEmpty())
        s += QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", ")));
    return s + QStringLiteral(". Nothing was saved; your entries are still on the screen.");
}

BoxRule& BoxRule::showWith(std::function<QString(const QVariant&)> show)
{
    m_show = std::move(show);
    return *this;
}

BoxRule& BoxRule::storeWith(std::function<QVariant(const QString&, QString*)> store)
{
    m_store = std::move(store);
    return *this;
}

BoxRule& BoxRule::compareWith(std::function<bool(const QString&, const QString&)> same)
{
    m_same = std::move(same);
    return *this;
}

namespace boxrules {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// A stored number as it is, in its shortest form: 12.34 stays 12.34, 5.0 is 5.
QString storedNumberText(const QVariant& stored)
{
    // A number held in a text column is returned untouched, so "5.0" stays "5.0" there.
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return db::Field(stored).toString();
}

QString refuse(QString* refusal, const QString& text)
{
    // Callers may pass no refusal pointer; they then learn of the refusal only from the invalid
    // QVariant.
    if (refusal)
        *refusal = text;
    return text;
}

} // namespace boxrules

QString BoxRule::show(const QVariant& stored) const
{
    using namespace boxrules;
    // An own function also receives NULL values, since it runs before the null checks below.
    if (m_show)
        return m_show(stored);
    switch (m_kind) {
    case Kind::Flag:
        // NULL paints "0", the same state as a stored 0, so a tick has no third state.
        return !isNull(stored) && db::Field(stored).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Number:
    case Kind::Integer:
    case Kind::NumberText:
        return isNull(stored) ? QString() : storedNumberText(stored);
    case Kind::Lines:
        return isNull(stored) ? QString() : ShownLines(stored.toString());
    case Kind::Date: {
        if (isNull(stored))
            return {};
        const QDate d = db::Field(stored).toDate();
        return d.isValid() ? d.toString(Qt::ISODate) : QString();
    }
    case Kind::DateTime: {
        if (isNull(stored))
            return {};
        const QDateTime d = db::Field(stored).toDateTime();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
    }
    default:
        return isNull(stored) ? QString() : db::Field(stored).toString();
    }
}

QVariant BoxRule::store(const QString& state, QString* refusal, const QString& label) const
{
    using namespace boxrules;
    // The own function gets the state untrimmed, and neither the width check nor the label applies
    // to it.
    if (m_store)
        return m_store(state, refusal);
    const QString t = state.trimmed();
    const QString named = label.isEmpty() ? QStringLiteral("The box") : label;
    if (m_width > 0 && (m_kind == Kind::Text || m_kind == Kind::AsTyped || m_kind == Kind::Lines
                        || m_kind == Kind::Code || m_kind == Kind::NumberText)) {
        // The length is measured on the form that would be stored. For Lines each line end counts
        // as two characters, so "ab" and "cd" on two lines take 6, not 5; for AsTyped the outer
        // blanks count too.
        const QString kept = m_kind == Kind::AsTyped ? state : m_kind == Kind::Lines ? StoredLines(t) : t;
        if (kept.size() > m_width) {
            refuse(refusal, QStringLiteral("%1 holds at most %2 characters: this one has %3. Please shorten it.")
                                .arg(named)
                                .arg(m_width)
                                .arg(kept.size()));
            return {};
        }
    }
    switch (m_kind) {
    case Kind::Text:
    case Kind::Code:
        return t;
    case Kind::AsTyped:
        return db::asTyped(state);
    case Kind::Lines:
        return StoredLines(t);
    case Kind::Flag:
        return t == QLatin1String("1") ? 1 : 0;
    case Kind::Number:
        // An empty box is a valid state that stores NULL without setting a refusal, unlike the
        // invalid QVariant returned for a bad number.
        if (t.isEmpty())
            return db::nullDouble();
        if (!IsPlainNumber(t)) {
            refuse(refusal, QStringLiteral("%1 is not a number").arg(t));
            return {};
        }
        return t.toDouble();
    case Kind::NumberText:
        // No number test is made for this kind: "<5" is stored as that text, and same then
        // compares it as text.
        return t;
    case Kind::Integer: {
        if (t.isEmpty())
            return db::nullInt();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // The conversion also fails for "4.0" and for values beyond 64 bits, so these are refused
        // rather than rounded or cut.
        if (!ok) {
            refuse(refusal, QStringLiteral("%1 is not a whole number").arg(t));
            return {};
        }
        return n;
    }
    case Kind::Date: {
        if (t.isEmpty())
            return db::nullDateTime();
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid()) {
            refuse(refusal, QStringLiteral("%1 is not a date").arg(t));
            return {};
        }
        return d;
    }
    case Kind::DateTime: {
        if (t.isEmpty())
            return db::nullDateTime();
        const QDateTime d = QDateTime::fromString(t, Qt::ISODate);
        if (!d.isValid()) {
            refuse(refusal, QStringLiteral("%1 is not a date").arg(t));
            return {};
        }
        return d;
    }
    }
    return t;
}

bool BoxRule::same(const QString& a, const QString& b) const
{
    if (m_same)
        return m_same(a, b);
    switch (m_kind) {
    case Kind::AsTyped:
        // Outer blanks are part of the value here, so adding one leading space already makes the
        // state different.
        return a == b;
    case Kind::Lines:
        // Both sides are brought to LF first, so a text with CR LF ends equals the same text as a
        // box shows it.
        return ShownLines(a).trimmed() == ShownLines(b).trimmed();
    case Kind::Code:
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    case Kind::Number:
    case Kind::NumberText:
    case Kind::Integer: {
        const QString x = a.trimmed(), y = b.trimmed();
        // "5.0" and "5" are equal by value. If either side is not a plain number the texts decide,
        // which keeps an empty box different from "0".
        if (IsPlainNumber(x) && IsPlainNumber(y))
            return x.toDouble() == y.toDouble();
        return x == y;
    }
    default:
        return a.trimmed() == b.trimmed();
    }
}

} // namespace qv
