#pragma once
// How a box shows a stored value, what it stores back, and when two of its
// states are the same: the rule every box of an edited record is bound under.
//
// A box's state is the text it holds ("1"/"0" for a tick, a code for a list,
// yyyy-MM-dd for a date). A load paints the stored value as it is: never cut
// to the box, never formatted, never defaulted, so that what a save would
// read back is what was stored. A save stores only the boxes whose state
// differs from their state at load under the box's rule (a text by its
// trimmed text, line ends alike, a number by its value, a list choice by its
// code): a box nobody touched is never written, so what another workstation
// or program stored there stays.
//
// A typed state that cannot be stored as shown is refused with a word, never
// stored as something else: a text or an empty box is never stored as 0.
#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

class BoxRule {
public:
    enum class Kind {
        Text,     // a text, stored trimmed, compared trimmed
        AsTyped,  // a text stored as typed, outer blanks kept (a report's layout)
        Lines,    // a text of several lines: shown with LF, stored with CR LF
        Number,   // a number, stored as the number shown; empty: NULL
        NumberText, // a number kept in a text column as typed; compared by value
        Integer,  // a whole number; empty: NULL
        Flag,     // a tick: "1" or "0", stored 1 or 0
        Code,     // a list choice, compared by its code without regard to case
        Date,     // a day: yyyy-MM-dd, or "" for none (NULL)
        DateTime, // a day and time: yyyy-MM-ddTHH:mm:ss, or "" for none (NULL)
    };

    BoxRule() = default;
    static BoxRule text(int width = 0) { return BoxRule(Kind::Text, width); }
    static BoxRule asTyped(int width = 0) { return BoxRule(Kind::AsTyped, width); }
    static BoxRule lines(int width = 0) { return BoxRule(Kind::Lines, width); }
    static BoxRule number() { return BoxRule(Kind::Number, 0); }
    static BoxRule numberText(int width = 0) { return BoxRule(Kind::NumberText, width); }
    static BoxRule integer() { return BoxRule(Kind::Integer, 0); }
    static BoxRule flag() { return BoxRule(Kind::Flag, 0); }
    static BoxRule code(int width = 0) { return BoxRule(Kind::Code, width); }
    static BoxRule date() { return BoxRule(Kind::Date, 0); }
    static BoxRule dateTime() { return BoxRule(Kind::DateTime, 0); }

    Kind kind() const { return m_kind; }
    // The column's width in characters (0: no limit): a longer typed text is
    // refused; a longer stored one is shown whole.
    int width() const { return m_width; }

    // Own conversions, for a box whose shown form is not its stored value
    // (a code shown by its text, a mark shown as a word). `show` gives the
    // state a stored value paints; `store` the value a state stores (an
    // invalid QVariant with `refusal` set when it cannot be stored).
    BoxRule& showWith(std::function<QString(const QVariant&)> show);
    BoxRule& storeWith(std::function<QVariant(const QString&, QString* refusal)> store);
    BoxRule& compareWith(std::function<bool(const QString&, const QString&)> same);

    // The state a stored value shows as (NULL: an empty box, "0" for a tick).
    QString show(const QVariant& stored) const;
    // The value a state stores. An invalid QVariant when the state cannot be
    // stored as shown; `refusal` then says why ("abc is not a number"), with
    // `label` naming the box.
    QVariant store(const QString& state, QString* refusal = nullptr, const QString& label = {}) const;
    // Whether two states of the box are the same value.
    bool same(const QString& a, const QString& b) const;

private:
    BoxRule(Kind k, int width) : m_kind(k), m_width(width) {}

    Kind m_kind = Kind::Text;
    int m_width = 0;
    std::function<QString(const QVariant&)> m_show;
    std::function<QVariant(const QString&, QString*)> m_store;
    std::function<bool(const QString&, const QString&)> m_same;
};

// A typed number as the laboratory writes it: digits with one point, a sign in
// front; "4,5", "2OO", "150abc" are not numbers. Empty is not a number either.
bool IsPlainNumber(const QString& typed);

// A text with its line ends as the laboratory's other writers store them
// (CR LF), and as a box shows them (LF).
QString StoredLines(const QString& shown);
QString ShownLines(const QString& stored);

// The one sentence of a save refused because another workstation changed the
// record after this one opened it: "The <what> of sample <sample> was changed
// at another workstation after you opened it (<columns>). Nothing was saved;
// your entries are still on the screen."
QString ChangedElsewhereText(const QString& what, const QString& sample, const QStringList& columns);
// The refusal of a save over a record locked since it was read: "Sample N was
// validated at another workstation after you opened it. Nothing was saved;
// your entries are still on the screen." (`word`: "validated", "authorised").
QString LockTakenText(const QString& what, const QString& sample, const QString& word);
// A save that failed for any other reason (a table held by another
// workstation, the connection lost, a value the database refused): "The
// <what> of sample <sample> could not be saved. Nothing was changed."
QString NotSavedText(const QString& what, const QString& sample);
// "was" or "were" for a record's name ("the haematology results were").
QString WasOrWere(const QString& what);

} // namespace qv
