#pragma once
// What the urinalysis analyser's interface program and the urine work station
// read and this system keeps: one `IQ200TestDefinitions` row per parameter
// (codes, names, sample type, units, category, print priority, decimal places,
// three switches, the analyser) and the `UwamRanges` of the work station's
// counts (low, high and symbol of "Crystals" and epithelial cells). No screen
// but their own reads them; each is saved whole: its rows deleted and the
// grid's written back, in one transaction.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {

struct IQ200TestDefinition {
    QString Code;
    QString HostCode;
    QString SampleType;
    QString LongName;
    QString ShortName;
    QString PrintPriority;
    QString DP;
    QString Units;
    QString Category;
    bool Printable = false;
    bool KnownToAnalyser = false;
    bool InUse = false;
    QString Analyser;
    bool operator==(const IQ200TestDefinition&) const = default;
};

// Each distinct stored definition (texts trimmed; an empty switch is off), by
// code and host code.
QList<IQ200TestDefinition> LoadIQ200TestDefinitions();
// Replaces every stored definition by these, in one transaction: a failure
// leaves the table as it was.
void SaveIQ200TestDefinitions(const QList<IQ200TestDefinition>& rows);

// The choices of the definitions screen's lists, in list order.
struct IQ200DefinitionChoices {
    QList<QPair<QString, QString>> sampleTypes; // code, text of list "ST"
    QStringList units;                          // texts of list "UN"
    QStringList categories;                     // `Categorys.Cat`
    // The code of the first sample type of that text, "" when there is none.
    QString sampleTypeCode(const QString& text) const;
};
IQ200DefinitionChoices LoadIQ200DefinitionChoices();

struct UwamRange {
    QString test;
    QString Low;
    QString High;
    QString symbol;
    bool operator==(const UwamRange&) const = default;
};

// Every stored range, by test and low limit.
QList<UwamRange> LoadUwamRanges();
// Replaces the stored ranges by those whose four cells all hold text (a row
// with an empty cell is dropped), in one transaction.
void SaveUwamRanges(const QList<UwamRange>& rows);
// Why the ranges are not saved (empty: they are): a row with its test and an
// empty cell (the save would drop it), or a low limit above the high one when
// both are numbers.
QString UwamRangesRefusal(const QList<UwamRange>& rows);

} // namespace qv
