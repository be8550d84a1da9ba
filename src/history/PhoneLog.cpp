/*
 * Stores telephoned results, files a sentence about each call in the comments of the departments
 * concerned, and lists or deletes the stored calls. phoneCallRefusal holds the checks on a call;
 * savePhoneCall does not run them itself, so they have to come first. savePhoneCall builds one
 * sentence through sentenceUser and callSentence, writes the log row and the comments in one
 * transaction, and changes the boxes on screen last. The history functions work on the same rows,
 * identified by Counter.
 */
#include "history/PhoneLog.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"

namespace qv::history {

// These words are the keys savePhoneCall files the sentence under, so a changed spelling would
// file it elsewhere. An index outside 0 to 7 gives a null string instead of reading past the
// array.
QString phoneDiscipline(int index)
{
    static const char* words[PhoneDepartments] = {"Haematology", "Biochemistry", "Coagulation", "Immunology",
                                                  "BloodGas",    "",             "Demographic", "Endocrinology"};
    return index >= 0 && index < PhoneDepartments ? QString::fromLatin1(words[index]) : QString();
}

QString disciplineText(const std::array<bool, PhoneDepartments>& ticked)
{
    // Blanks keep each letter at its own position: ticks at 0 and 2 give "H C" followed by five
    // blanks.
    QString t;
    for (int i = 0; i < PhoneDepartments; ++i)
        t += ticked[size_t(i)] ? PhoneLetters[i] : QLatin1Char(' ');
    return t;
}

QString sentenceUser()
{
    const QString v = GetOptionSetting(QStringLiteral("PhoneLogPrintInitial"), QStringLiteral("False")).trimmed();
    // The option counts as true when it is the word in either case or a number other than 0:
    // "true" and "1" choose the code, "0" and "False" the name.
    const bool initials = v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || (IsNumeric(v) && Val(v) != 0);
    return initials ? UserCode : UserName;
}

QString callSentence(const PhoneCall& call, const QString& user)
{
    // Trimming drops the joining blank when one part is missing: the title "Dr" without a name
    // gives "(Dr)", and with neither there are no brackets.
    const QString person = QString(call.title + QLatin1Char(' ') + call.personName).trimmed();
    // savePhoneCall looks for the words "phoned to" in a box to tell that a call is already noted
    // there, so the two places must agree.
    QString s = call.comment + QStringLiteral(" phoned to ") + call.phonedTo;
    if (!person.isEmpty())
        s += QStringLiteral(" (") + person + QStringLiteral(") ");
    s += QStringLiteral(" at ") + Format(call.when, QStringLiteral("hh:mm")) + QStringLiteral(" on ") +
         Format(call.when.date(), QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" by ") + user + QLatin1Char('.');
    return s;
}

QString phoneCallRefusal(const PhoneCall& call)
{
    if (!std::any_of(call.ticked.begin(), call.ticked.end(), [](bool b) { return b; }))
        return QStringLiteral("Select Discipline.");
    if (call.phonedTo.trimmed().isEmpty())
        return QStringLiteral("Fill in 'Phone To'");
    return {};
}

void savePhoneCall(const PhoneCall& call, PhoneCommentBoxes* boxes)
{
    const QString sentence = callSentence(call, sentenceUser());
    // The boxes to change once the writes stand, with their new texts.
    QList<QPair<int, QString>> changes;
    {
        db::Transaction t;
        // Seconds are dropped: a call at 14:05:37 is stored as 14:05:00.
        const QDateTime minute(call.when.date(), QTime(call.when.time().hour(), call.when.time().minute()));
        db::exec(0,
                 QStringLiteral("INSERT INTO PhoneLog (DateTime, SampleID, PhonedTo, PhonedBy, Comment, Discipline, "
                                "Title, PersonName) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {minute, call.sampleId, call.phonedTo, call.phonedBy, call.comment, disciplineText(call.ticked),
                  call.title, call.personName});
        // Position 5 is left out because it has no comment-store word; its tick is still kept in
        // Discipline.
        for (int i : {0, 1, 2, 3, 4, 6, 7}) {
            if (!call.ticked[size_t(i)])
                continue;
            QString box;
            if (boxes) {
                const std::optional<QString> shown = boxes->phoneComment(i);
                if (shown) {
                    // This skips the store as well as the box for the department; the PhoneLog row
                    // stands either way.
                    if (shown->contains(QLatin1String("phoned to"), Qt::CaseInsensitive))
                        continue;
                    box = *shown;
                }
            }
            // Anything but 0 counts as a failure. Raising here leaves the block before the commit,
            // so the log row is not kept either.
            if (Observations::Save(QString::number(call.sampleId), false, {{phoneDiscipline(i), sentence}}) != 0)
                qv::fail(QStringLiteral("The call's comment could not be stored."));
            changes << qMakePair(i, box.isEmpty() ? sentence : box + QStringLiteral(". ") + sentence);
        }
        t.commit();
    }
    if (boxes)
        for (const auto& [index, text] : changes)
            if (boxes->phoneComment(index))
                boxes->setPhoneComment(index, text);
}

QList<PhoneLogEntry> phoneLogEntries(const PhoneLogFilter& f)
{
    // The left join keeps calls whose sample has no Demographics row; their patient name is then
    // empty.
    QString sql = QStringLiteral("SELECT P.Counter, P.DateTime, P.SampleID, D.PatName, P.Discipline, P.PhonedTo, "
                                 "P.Comment, P.PhonedBy, P.Title, P.PersonName "
                                 "FROM PhoneLog P LEFT JOIN Demographics D ON D.SampleID = P.SampleID");
    db::Params values;
    if (f.kind == PhoneLogFilter::Dates) {
        sql += QStringLiteral(" WHERE P.DateTime >= ? AND P.DateTime < ?");
        // The upper bound is the midnight after the last day: with 3 May as the end, a call at
        // 23:59 on 3 May is still read. Kind None adds no condition and reads the whole log.
        values << QDateTime(f.from, QTime(0, 0)) << QDateTime(f.to.addDays(1), QTime(0, 0));
    } else if (f.kind == PhoneLogFilter::Sample) {
        // A number typed with anything but digits finds nothing.
        bool ok = false;
        const qint64 id = f.sampleText.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        sql += QStringLiteral(" WHERE P.SampleID = ?");
        values << id;
    }
    // Times are stored to the minute, so Counter settles the order of calls made within the same
    // one.
    sql += QStringLiteral(" ORDER BY P.DateTime, P.Counter");
    QList<PhoneLogEntry> out;
    for (const db::Row& r : db::rows(0, sql, values)) {
        PhoneLogEntry e;
        e.counter = r[QStringLiteral("Counter")].toLongLong();
        e.when = r[QStringLiteral("DateTime")].toDateTime();
        e.sampleId = r[QStringLiteral("SampleID")].toLongLong();
        e.patName = r[QStringLiteral("PatName")].toString();
        e.discipline = r[QStringLiteral("Discipline")].toString();
        e.phonedTo = r[QStringLiteral("PhonedTo")].toString();
        e.comment = r[QStringLiteral("Comment")].toString();
        e.phonedBy = r[QStringLiteral("PhonedBy")].toString();
        e.title = r[QStringLiteral("Title")].toString();
        e.personName = r[QStringLiteral("PersonName")].toString();
        out << e;
    }
    return out;
}

bool removePhoneLogEntry(qint64 counter)
{
    return db::exec(0, QStringLiteral("DELETE FROM PhoneLog WHERE Counter = ?"), {counter}) > 0;
}

QString phoneLetterName(const QString& letter)
{
    // Texts for display, not comment-store keys: "G" gives "Blood Gas" here, while phoneDiscipline
    // files under "BloodGas".
    static const QHash<QString, QString> names{{QStringLiteral("H"), QStringLiteral("Haematology")},
                                               {QStringLiteral("B"), QStringLiteral("Biochemistry")},
                                               {QStringLiteral("C"), QStringLiteral("Coagulation")},
                                               {QStringLiteral("I"), QStringLiteral("Immunology")},
                                               {QStringLiteral("G"), QStringLiteral("Blood Gas")}};
    return names.value(letter.trimmed());
}

} // namespace qv::history
