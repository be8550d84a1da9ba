#pragma once
// The phone log: each telephoned result is one row of PhoneLog (when, which
// sample, to whom, by whom, for which departments, a comment, the person's
// title and name). Recording a call also appends a sentence about it to the
// sample's comment of each department ticked, in the comment store
// (Observations) and in the open entry screen's comment boxes.
//
// Discipline is eight positions in the order "HBCIGXME": the department's
// letter when ticked, a blank when not.
#include "frame/core/PhoneCommentBoxes.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace qv::history {

inline constexpr int PhoneDepartments = 8;
// The letters of the eight departments in box order.
inline const QString PhoneLetters = QStringLiteral("HBCIGXME");

using qv::PhoneCommentBoxes;

// The comment-store word of a department box ("" for external).
QString phoneDiscipline(int index);
// The eight-position discipline text of the ticked boxes.
QString disciplineText(const std::array<bool, PhoneDepartments>& ticked);

struct PhoneCall {
    qint64 sampleId = 0;     // as stored (microbiology with its offset)
    QDateTime when;          // to the minute
    QString phonedTo;        // the ward's or GP's name
    QString phonedBy;        // the user's name
    QString comment;
    std::array<bool, PhoneDepartments> ticked{};
    QString title;
    QString personName;
};

// The sentence appended to the department comments: comment, " phoned to ",
// whom, " (title name) " when there is a title or name, " at hh:mm on
// dd/MM/yyyy by ", user, ".".
QString callSentence(const PhoneCall& call, const QString& user);
// The user a sentence names: the code with option PhoneLogPrintInitial true,
// else the name.
QString sentenceUser();

// Checks before a save: "Select Discipline." or "Fill in 'Phone To'"; empty when fine.
QString phoneCallRefusal(const PhoneCall& call);

// Records the call: the PhoneLog row and the sentence in the comment store
// for each ticked department whose box (when boxes are given) does not yet
// hold "phoned to", in one transaction; the boxes change only after it
// committed. Raises on failure (nothing is then written).
void savePhoneCall(const PhoneCall& call, PhoneCommentBoxes* boxes);

// ---- the history ----

struct PhoneLogEntry {
    qint64 counter = 0;
    QDateTime when;
    qint64 sampleId = 0;
    QString patName;
    QString discipline;
    QString phonedTo, comment, phonedBy, title, personName;
};

struct PhoneLogFilter {
    enum Kind { None, Dates, Sample } kind = Dates;
    QDate from, to;
    QString sampleText; // a stored sample number as typed
};

QList<PhoneLogEntry> phoneLogEntries(const PhoneLogFilter& f);
// Removes one call (by its Counter); true when a row went.
bool removePhoneLogEntry(qint64 counter);
// The department named by a letter of a history cell ("" for none).
QString phoneLetterName(const QString& letter);

} // namespace qv::history
