#pragma once
// The microbiology samples with a section still unvalidated: a sample is
// unfinished in a section while its PrintValidLog row of the section's letter
// holds Valid 0 (an empty Valid is not "unfinished"). Reads PrintValidLog and
// Demographics; writes nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::statistics {

// The sections, numbered 1 to 9 as the screen's options after "All" (0).
constexpr int UnfinishedSectionCount = 9;
// The section's PrintValidLog letter ("Y", "G", "F", "U", "A", "C", "O", "D", "R").
QString UnfinishedSectionLetter(int section);
// The section's name as the "Outstanding" column shows it ("H. Pylori", ... "C & S").
QString UnfinishedSectionName(int section);

struct UnfinishedRow {
    qint64 typed = 0;  // the number as typed on the microbiology screen
    QString section;   // its "Outstanding" name
    QDate runDate;     // invalid when the sample has none
    // "Sample Number", "Outstanding", "Date" (dd/MM/yyyy).
    QStringList cells() const;
};

// The samples run on or after the day (from its midnight) that are unfinished
// in the section, lowest first. Raises on a database failure and for a
// section outside 1 to 9.
QList<UnfinishedRow> ReadUnfinishedSection(int section, const QDate& since);

} // namespace qv::statistics
