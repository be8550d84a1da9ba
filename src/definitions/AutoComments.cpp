/*
 * Turns stored rules into comments on a sample's results, and maintains those rules for an editor.
 * CheckAutoComments drives the first half: it loads and sorts the discipline's rules, finds the
 * code of each rule's test, then puts the matching result rows through RuleActiveAt and RuleFires
 * before writing to the result or to the sample's comment. The editor half loads the rules of one
 * test in order, adds and deletes them, and renumbers them. Both halves build rules with ruleOf
 * and order them with ruleBefore. Position and values must come back to the save as they were
 * loaded, because the updates find their row by them.
 */
#include "definitions/AutoComments.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Observations.h"
#include <QHash>
#include <algorithm>

namespace qv {

namespace {

const QString kModule = QStringLiteral("modAutoComments");

// IsNumeric is asked first so that CDbl is not given text that is no number. A "Greater than" rule
// with an empty value thus compares with 0: a result of 0.1 fires, 0 does not.
double valueOf(const QString& text)
{
    return IsNumeric(text) ? CDbl(text) : 0.0;
}

AutoCommentRule ruleOf(const db::Row& r)
{
    AutoCommentRule a;
    a.discipline = r["Discipline"].toString();
    a.parameter = r["Parameter"].toString();
    a.criteria = r["Criteria"].trimmed();
    a.value0 = r["Value0"].toString();
    a.value1 = r["Value1"].toString();
    a.comment = r["Comment"].toString();
    a.dateStart = r["DateStart"].toDateTime();
    a.dateEnd = r["DateEnd"].toDateTime();
    // A null position leaves listOrder empty instead of turning it into 0. ruleBefore sorts on
    // that difference, and SaveListOrder needs it to compare the stored position with the one
    // loaded.
    if (!r["ListOrder"].isNull())
        a.listOrder = r["ListOrder"].toInt();
    a.dateTimeOfRecord = r["DateTimeOfRecord"].toDateTime();
    a.commentType = r["CommentType"].toInt();
    return a;
}

// Rules without a position first, then by position, then as written.
bool ruleBefore(const AutoCommentRule& a, const AutoCommentRule& b)
{
    // Exactly one of the two has a position here, so the answer is true when that one is b.
    if (a.listOrder.has_value() != b.listOrder.has_value())
        return !a.listOrder.has_value();
    // Both have a position or both lack one by now, so testing a alone is enough before reading
    // *b.listOrder.
    if (a.listOrder && *a.listOrder != *b.listOrder)
        return *a.listOrder < *b.listOrder;
    // Reached for two rules without a position or with the same one: the older record comes first.
    return a.dateTimeOfRecord < b.dateTimeOfRecord;
}

// An invalid date is written as null. Inserting and deleting both go through here, so a rule saved
// without a date can be matched again when it is deleted.
QVariant dateValue(const QDateTime& d) { return d.isValid() ? QVariant(d) : db::nullDateTime(); }

} // namespace

// The result is pasted into table names such as BioResults, which cannot be bound as parameters.
// Only the four fixed prefixes can reach the SQL text, and callers stop on an empty one. A new
// discipline needs a Results and a TestDefinitions table under its prefix.
QString AutoCommentPrefix(const QString& discipline)
{
    const QString d = discipline.trimmed();
    if (d.compare(QLatin1String("Biochemistry"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Bio");
    if (d.compare(QLatin1String("Immunology"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Imm");
    if (d.compare(QLatin1String("Endocrinology"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("End");
    if (d.compare(QLatin1String("Coagulation"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Coag");
    return QString();
}

// Decides which family of criteria can apply to a result, and assures RuleFires that its own CDbl
// call on the same trimmed text will not throw.
bool AutoCommentNumeric(const QString& result)
{
    const QString t = result.trimmed();
    if (t == QLatin1String(".") || t == QLatin1String("+") || t == QLatin1String("-") || !IsNumeric(t))
        return false;
    try {
        // The converted value is dropped; the call only finds out whether the conversion throws
        // for text that IsNumeric accepted.
        CDbl(t);
    } catch (const Error&) {
        return false;
    }
    return true;
}

// Splits on the kind of criterion first: the numeric ones need a numeric result, the text ones a
// result that is not numeric. A result of "12" therefore never fires "Starts with" 1, and
// "Positive" never fires "Present". An unknown criterion does not fire.
bool RuleFires(const QString& criteria, const QString& value0, const QString& value1, const QString& result)
{
    const QString c = criteria.trimmed();
    const bool numeric = AutoCommentNumeric(result);
    if (NumericCriteria.contains(c, Qt::CaseInsensitive)) {
        if (!numeric)
            return false;
        const double x = CDbl(result.trimmed());
        const double v0 = valueOf(value0);
        const double v1 = valueOf(value1);
        if (c.compare(QLatin1String("Present"), Qt::CaseInsensitive) == 0)
            return true;
        if (c.compare(QLatin1String("Equal to"), Qt::CaseInsensitive) == 0)
            return x == v0;
        if (c.compare(QLatin1String("Less than"), Qt::CaseInsensitive) == 0)
            return x < v0;
        if (c.compare(QLatin1String("Greater than"), Qt::CaseInsensitive) == 0)
            return x > v0;
        // Both limits are excluded: with 3.5 and 5.0, a result of 4.2 fires and 3.5 does not.
        if (c.compare(QLatin1String("Between"), Qt::CaseInsensitive) == 0)
            return v0 < x && x < v1;
        // A result equal to a limit does not fire here either: with 3.5 and 5.0, 3.5 is neither
        // below 3.5 nor above 5.0. Any word added to NumericCriteria without its own branch above
        // would end up on this line.
        return x < v0 || x > v1; // Not between
    }
    if (numeric)
        return false;
    if (c.compare(QLatin1String("Contains Text"), Qt::CaseInsensitive) == 0)
        return result.contains(value0, Qt::CaseInsensitive);
    // Every text starts with the empty string, so an empty value is ruled out first; otherwise
    // such a rule would fire on each non-numeric result.
    if (c.compare(QLatin1String("Starts with"), Qt::CaseInsensitive) == 0)
        return !value0.isEmpty() && result.trimmed().startsWith(value0, Qt::CaseInsensitive);
    return false;
}

// A missing start, end or run time makes the rule inactive rather than open-ended.
bool RuleActiveAt(const AutoCommentRule& rule, const QDateTime& runTime)
{
    if (!rule.dateStart.isValid() || !rule.dateEnd.isValid() || !runTime.isValid())
        return false;
    // The end's time of day is dropped and the limit becomes the next midnight, itself excluded.
    // With an end of 31 March 14:00, a run on 31 March at 23:59 is inside and one on 1 April at
    // 00:00 is outside.
    const QDateTime endOfPeriod(rule.dateEnd.date().addDays(1), QTime(0, 0));
    return runTime >= rule.dateStart && runTime < endOfPeriod;
}

// Everything runs inside trap, so an early return from the lambda is an ordinary end with nothing
// to add, while a failure makes ok false and the text built so far is dropped. Rules form the
// outer loop and result rows the inner one, which gives the comment lines the order of the sorted
// rules.
QString CheckAutoComments(const QString& sampleID, const QString& discipline)
{
    QString built;
    const bool ok = trap(kModule, QStringLiteral("CheckAutoComments"), [&] {
        const QString prefix = AutoCommentPrefix(discipline);
        if (prefix.isEmpty())
            return;
        QList<AutoCommentRule> rules;
        for (const db::Row& r :
             db::rows(0, QStringLiteral("SELECT * FROM AutoComments WHERE Discipline = ?"), {discipline.trimmed()}))
            rules << ruleOf(r);
        if (rules.isEmpty())
            return;
        // By test, then position, then as written: the comment lines come in that order.
        std::stable_sort(rules.begin(), rules.end(), [](const AutoCommentRule& a, const AutoCommentRule& b) {
            // Tests are grouped by name regardless of case. ruleBefore alone would mix them, since
            // positions count from 1 within each test.
            const int byTest = a.parameter.compare(b.parameter, Qt::CaseInsensitive);
            return byTest != 0 ? byTest < 0 : ruleBefore(a, b);
        });

        // The code of each rule's test: its first in-use definition.
        const QString definitions = prefix + QStringLiteral("TestDefinitions");
        const QString results = prefix + QStringLiteral("Results");
        QHash<QString, QString> codes;
        for (const AutoCommentRule& rule : rules) {
            const QString key = rule.parameter.trimmed().toUpper();
            // Several rules often share a test, so its code is looked up once. A test without a
            // definition is stored with an empty code, which also spares a second query and makes
            // the loop below skip its rules.
            if (codes.contains(key))
                continue;
            const auto found = db::rows(0,
                                        QStringLiteral("SELECT Code FROM %1 WHERE ShortName = ? AND InUse = 1 "
                                                       "ORDER BY COALESCE(PrintPriority, 0), Code LIMIT 1")
                                            .arg(definitions),
                                        {rule.parameter});
            codes.insert(key, found.isEmpty() ? QString() : found.first()["Code"].toString());
        }
        const qint64 sample = sampleID.trimmed().toLongLong();
        const QList<db::Row> rows = db::rows(
            0, QStringLiteral("SELECT Code, Result, RunTime, Valid, Printed FROM %1 WHERE SampleID = ?").arg(results),
            {sample});
        if (rows.isEmpty())
            return;

        // The comments already stored for the discipline are joined into one text, used only to
        // see whether a rule's comment is there already.
        QString existing;
        if (const auto obs = Observations::Load(sample, {discipline.trimmed()}))
            for (const Observation& o : *obs)
                existing += o.Comment;

        // Opened after the reads, so the early returns above leave no transaction behind. Result
        // comments and the sample's comment are then committed together.
        db::Transaction tx(0);
        for (const AutoCommentRule& rule : rules) {
            const QString code = codes.value(rule.parameter.trimmed().toUpper());
            if (code.isEmpty())
                continue;
            for (const db::Row& r : rows) {
                if (r["Code"].trimmed().compare(code.trimmed(), Qt::CaseInsensitive) != 0)
                    continue;
                // A result row without a run time fails here, because RuleActiveAt refuses an
                // invalid one.
                if (!RuleActiveAt(rule, r["RunTime"].toDateTime()))
                    continue;
                if (!RuleFires(rule.criteria, rule.value0, rule.value1, r["Result"].toString()))
                    continue;
                const QString output = rule.comment;
                if (output.trimmed().isEmpty())
                    continue;
                if (rule.commentType == 0) {
                    // A rule that fires on two result rows adds its line once, and a second run
                    // does not repeat a stored line. The search is for text anywhere: "High" is
                    // not added where "High glucose" already stands.
                    if (!built.contains(output) && !existing.contains(output))
                        built += output + QLatin1Char('\n');
                } else if (rule.commentType == 1 && !r["Valid"].toBool() && !r["Printed"].toBool()) {
                    // Valid and Printed were read before the transaction, so the update tests them
                    // again and leaves a row alone that was validated or printed since. The
                    // comment is cut to 100 characters. It replaces what the row held, so of
                    // several rules firing on one result the last in order remains.
                    db::exec(0,
                             QStringLiteral("UPDATE %1 SET Comment = ? WHERE SampleID = ? AND Code = ? "
                                            "AND COALESCE(Valid, 0) = 0 AND COALESCE(Printed, 0) = 0")
                                 .arg(results),
                             {output.left(100), sample, r["Code"].toString()});
                }
            }
        }
        // Stored ahead of the commit, so that a failure here also keeps the result comments above
        // from being committed.
        if (!built.trimmed().isEmpty()
            && Observations::Save(sampleID.trimmed(), false, {{discipline.trimmed(), built}}) != 0)
            fail(QStringLiteral("The sample's comment could not be stored"));
        tx.commit();
    });
    return ok ? built.trimmed() : QString();
}

// ---- the editor ----

QStringList AutoCommentTests(const QString& discipline)
{
    // An unknown discipline gives an empty list, without a query on a table that has no prefix.
    const QString prefix = AutoCommentPrefix(discipline);
    if (prefix.isEmpty())
        return {};
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT ShortName FROM %1TestDefinitions "
                                                       "WHERE ShortName IS NOT NULL ORDER BY ShortName")
                                            .arg(prefix)))
        if (!r["ShortName"].trimmed().isEmpty())
            out << r["ShortName"].toString();
    return out;
}

// Sorting is done here with ruleBefore, so the editor shows the rules of a test in the same order
// CheckAutoComments applies them.
QList<AutoCommentRule> LoadAutoCommentRules(const QString& discipline, const QString& parameter)
{
    QList<AutoCommentRule> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT * FROM AutoComments WHERE Discipline = ? AND Parameter = ?"),
                                     {discipline, parameter}))
        out << ruleOf(r);
    std::stable_sort(out.begin(), out.end(), ruleBefore);
    return out;
}

// The rule's listOrder and dateTimeOfRecord are not written. A position is given afterwards by
// SaveListOrder, as AddAutoCommentRuleInOrder does.
void AddAutoCommentRule(const AutoCommentRule& a)
{
    db::insert(db::Cnxn(0), QStringLiteral("AutoComments"),
               {{QStringLiteral("Discipline"), a.discipline},
                {QStringLiteral("Parameter"), a.parameter},
                {QStringLiteral("Criteria"), a.criteria},
                {QStringLiteral("Value0"), a.value0},
                {QStringLiteral("Value1"), a.value1},
                {QStringLiteral("Comment"), a.comment},
                {QStringLiteral("DateStart"), dateValue(a.dateStart)},
                {QStringLiteral("DateEnd"), dateValue(a.dateEnd)},
                {QStringLiteral("CommentType"), a.commentType}});
}

// Positions come from the place in the list, not from the old numbers: three rules loaded with no
// position, 1 and 2 are stored as 1, 2 and 3. The loaded listOrder serves only as the value the
// row must still hold.
void SaveListOrder(const QString& discipline, const QString& parameter, const QList<AutoCommentRule>& shown)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(0);
    for (int i = 0; i < shown.size(); ++i) {
        // An entry without a criterion is passed over but still uses up its number: with the
        // second of three empty, the others get 1 and 3.
        if (shown[i].criteria.isEmpty())
            continue;
        // The rule by its criterion, values and comment (two rules may share
        // a comment), at the place read.
        QString sql = QStringLiteral("UPDATE AutoComments SET ListOrder = ? WHERE Discipline = ? AND Parameter = ? "
                                     "AND Criteria = ? AND COALESCE(Value0, '') = ? AND COALESCE(Value1, '') = ? "
                                     "AND Comment = ? AND ");
        db::Params params{i + 1, discipline, parameter, shown[i].criteria, shown[i].value0, shown[i].value1, shown[i].comment};
        db::appendSameAsLoaded(c.dialect(), QStringLiteral("ListOrder"),
                               shown[i].listOrder ? QVariant(*shown[i].listOrder) : QVariant(), sql, params);
        // No row matched means the rule or its position is no longer as loaded. The throw leaves
        // before the commit, so positions already updated in this loop are not kept.
        if (db::exec(c, sql, params) < 1)
            throw db::ChangedElsewhere(QStringLiteral("AutoComments"),
                                       {{QStringLiteral("Parameter"), parameter}, {QStringLiteral("Comment"), shown[i].comment}},
                                       {QStringLiteral("ListOrder")}, sql, __LINE__);
    }
    tx.commit();
}

void AddAutoCommentRuleInOrder(const AutoCommentRule& rule, const QList<AutoCommentRule>& shown)
{
    db::Transaction tx(0);
    // The insert comes first because SaveListOrder must find a row for each rule in shown, the new
    // one included. A failed renumbering also leaves the new rule uncommitted.
    AddAutoCommentRule(rule);
    SaveListOrder(rule.discipline, rule.parameter, shown);
    tx.commit();
}

void DeleteAutoCommentRule(const AutoCommentRule& a)
{
    // IS NOT DISTINCT FROM treats two nulls as equal. With a plain = a rule stored without a start
    // or end date would never match and could not be deleted.
    db::exec(0,
             QStringLiteral("DELETE FROM AutoComments WHERE Discipline = ? AND Parameter = ? AND Criteria = ? "
                            "AND COALESCE(Value0, '') = ? AND COALESCE(Value1, '') = ? AND COALESCE(Comment, '') = ? "
                            "AND DateStart IS NOT DISTINCT FROM ? AND DateEnd IS NOT DISTINCT FROM ? "
                            "AND COALESCE(CommentType, 0) = ?"),
             {a.discipline, a.parameter, a.criteria, a.value0.trimmed(), a.value1.trimmed(), a.comment.trimmed(),
              dateValue(a.dateStart), dateValue(a.dateEnd), a.commentType});
}

} // namespace qv
