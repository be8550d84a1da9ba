#pragma once
// The haematology analysers' warning flags, without widgets: the CELL-DYN bit
// mask, the ADVIA two-letter codes and the ADVIA 60 lines decoded to texts,
// the extended flags with the laboratory's flag type, the morphology columns
// of a run, and which flag rows belong to a run (those stamped in the run's
// minute). The flag rows are written by the analyser programs; the repeat
// viewer moves them (HaemRepeatRuns.h).
#include "results/HaemResults.h"
#include <QDateTime>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// The names of the bits 0 to 25 set in a CELL-DYN mask (higher bits ignored).
QStringList CellDynFlagNames(qint64 mask);
// The text of an ADVIA flag code (trimmed, upper case); an unknown code is
// returned as it is. The repeat screen's table has no "AS".
QString FlagCodeToText(const QString& code, bool repeatScreen = false);
// The codes of an ADVIA flag text, each two letters followed by one separator.
QStringList AdviaFlagTexts(const QString& flags, bool repeatScreen = false);
// The lines of an ADVIA 60 flag text: each piece ended by a carriage return
// (and its line feed), a two-character piece as its code's text; text after
// the last carriage return is a flag too.
QStringList Advia60FlagTexts(const QString& flags);

// A morphology flag of a run: the list line ("Left Shift +") and the grid
// line (the same, but for immature granulocytes the fixed text alone).
struct MorphFlag {
    QString listText;
    QString gridText;
};
QList<MorphFlag> MorphFlags(const HaemRow& row);

// The flag rows of a run's minute: from the minute (seconds dropped) to the next.
struct RunMinute {
    QDateTime from, to; // from <= DateTime < to
};
RunMinute MinuteOf(const QDateTime& run);

struct HaemFlagRow {
    QString Flags;
    QString FlagType;
    QDateTime DateTime;
};
// The sample's current flag rows (HaemFlags), earliest first.
QList<HaemFlagRow> CurrentHaemFlags(qint64 sample);
// The sample's repeat flag rows (HaemFlagsRep) of a run's minute, or of every run.
QList<HaemFlagRow> RepeatHaemFlags(qint64 sample, const std::optional<QDateTime>& run);
// A repeat run's row (HaemRepeats) by its run time.
std::optional<HaemRow> LoadHaemRepeatRow(qint64 sample, const QDateTime& run);

// "Y" when flags exist for the run: a row of the flag table (repeat: HaemFlagsRep,
// else HaemFlags) in the run's minute, or, with option HAEMAN1 "ADVIA" and
// EnableAdviaOldFlags 1, a morphology column of the run filled; else "".
QString HaemFlagsExist(bool repeat, qint64 sample, const QDateTime& run, const HaemRow& row);
// What the flag mark of every run of a sample rests on, read once for the
// whole grid (a fixed number of statements however many runs): the minutes
// holding current and repeat flag rows, and whether filled morphology
// columns mark a run (option HAEMAN1 "ADVIA" with EnableAdviaOldFlags 1).
struct HaemFlagMarks {
    QSet<QDateTime> current, repeats; // run minutes with flag rows
    bool morphologyMarks = false;
    // "Y" or "", as HaemFlagsExist answers.
    QString mark(bool repeat, const QDateTime& run, const HaemRow& row) const;
};
HaemFlagMarks ReadHaemFlagMarks(qint64 sample);

// What a flag screen lists: system flags (List1), morphology flags (List2)
// and the grid rows (flag, kind, analyser's flag type).
struct HaemFlagListing {
    QStringList system;
    QStringList morphology;
    QList<QStringList> grid;
};
// The current result's flags by option HAEMAN1: "CELLDYN" the mask, "ADVIA"
// the codes, extended flags and morphology, "ADVIA60" the lines and morphology.
HaemFlagListing ListCurrentHaemFlags(qint64 sample, qint64 mask);
// A repeat run's flags: by HAEMAN1 for a run of analyser 1, else by HAEMAN2
// (whose ADVIA branch lists no extended flags).
HaemFlagListing ListRepeatHaemFlags(qint64 sample, const QDateTime& run, const QString& analyser);

} // namespace qv
