#pragma once
// Automatic comment rules (table AutoComments): "when the result of this test
// is greater than 6.5, add this comment". A rule belongs to a discipline word
// and a test's short name, compares the result with one or two values, is
// active through a period of run dates, and adds either a generic comment
// (to the sample's comment of the discipline) or a result comment (on the
// result row while it is neither valid nor printed).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

struct AutoCommentRule {
    QString discipline, parameter, criteria, value0, value1, comment;
    QDateTime dateStart, dateEnd;
    std::optional<int> listOrder;
    QDateTime dateTimeOfRecord;
    int commentType = 0; // 0 generic, 1 result comment
};

inline const QStringList NumericCriteria = {QStringLiteral("Present"),      QStringLiteral("Equal to"),
                                            QStringLiteral("Less than"),    QStringLiteral("Greater than"),
                                            QStringLiteral("Between"),      QStringLiteral("Not between")};
inline const QStringList TextCriteria = {QStringLiteral("Starts with"), QStringLiteral("Contains Text")};

// The table prefix of a discipline word ("Bio", "Imm", "End", "Coag"); empty
// for any other word.
QString AutoCommentPrefix(const QString& discipline);

// A result counts as a number when it reads as one and is not just ".", "+" or "-".
bool AutoCommentNumeric(const QString& result);
// Whether the criterion fires for the result; an empty or non-numeric value
// compares as 0.
bool RuleFires(const QString& criteria, const QString& value0, const QString& value1, const QString& result);
// Active from the start day's midnight through the whole end day.
bool RuleActiveAt(const AutoCommentRule& rule, const QDateTime& runTime);

// Judges the discipline's rules against the sample's results, writes the
// result comments and appends the new generic comments to the sample's
// comment (one transaction), and returns the generic comments added, one a
// line (empty when none or on failure, which is logged).
QString CheckAutoComments(const QString& sampleID, const QString& discipline);

// ---- the editor ----

// The distinct short names of the discipline's test definitions, by name.
QStringList AutoCommentTests(const QString& discipline);
// The rules of a test: by ListOrder (rules without one first), then when written.
QList<AutoCommentRule> LoadAutoCommentRules(const QString& discipline, const QString& parameter);
void AddAutoCommentRule(const AutoCommentRule& rule);
// Position n (from 1) for the n-th rule shown (the rule of the test with its
// criterion, values and comment), each only while it holds the position read with the list (its
// listOrder): a rule moved, changed or removed at another workstation since
// raises db::ChangedElsewhere and nothing is written. One transaction.
void SaveListOrder(const QString& discipline, const QString& parameter, const QList<AutoCommentRule>& shown);
// A rule added and the list's order stored in one transaction (SaveListOrder).
void AddAutoCommentRuleInOrder(const AutoCommentRule& rule, const QList<AutoCommentRule>& shown);
// Removes the rules of the test equal to this one in criterion, both values,
// comment, both dates and type.
void DeleteAutoCommentRule(const AutoCommentRule& rule);

} // namespace qv
