#pragma once
// What the urinalysis analyser's interface program and the urine work station
// read and this system keeps: one `IQ200TestDefinitions` row per parameter
// (codes, names, sample type, units, category, print priority, decimal places,
// three switches, the analyser) and the `UwamRanges` of the work station's
// counts (low, high and symbol of "Crystals" and epithelial cells). No screen
// but their own reads them. Neither table has a key: a row is found by the
// values it was loaded with, and a save writes only the rows changed, each
// only its changed columns over those values, and adds the rows added while
// no stored row has their code (ranges: their test and limits), in one
// transaction (ListedRows.h).
#include "microbatch/ListedRows.h"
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
// code and host code. With `loaded`, each as read too, keyed "0", "1", ... in
// the order returned.
QList<IQ200TestDefinition> LoadIQ200TestDefinitions(EditRows* loaded = nullptr);
// The grid's cells of a definition: the thirteen columns in table order, the
// switches as "Yes" or "No".
QStringList IQ200DefinitionCells(const IQ200TestDefinition& d);
// What a save of the definitions grid writes (one edit per listed row; a
// blank row writes nothing).
QList<db::RowEdit> IQ200DefinitionEdits(const EditRows& loaded, const QList<ListedRow>& rows);
// After a save of the definitions refused because another workstation changed
// them meanwhile: the grid's rows over the definitions stored now, the cells
// the user changed on top (RetakeListedRows); `loaded` then holds the stored
// definitions as read, so that a second Save writes the typing knowingly.
QList<ListedRow> RetakeIQ200TestDefinitions(EditRows& loaded, const QList<ListedRow>& rows);
// Why a definition with `cells` cannot join the listed rows: a row listed
// has its code and host code already ("RBC with host code RBCH is already in
// the list."), or empty. A row added twice could never be saved.
QString IQ200DefinitionAddRefusal(const EditRows& loaded, const QList<ListedRow>& rows, const QStringList& cells);
// The same word for the first row added whose code and host code another
// row listed holds (a cell typed over since), or empty.
QString IQ200DefinitionsRepeated(const EditRows& loaded, const QList<ListedRow>& rows);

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

// Every stored range, by test and low limit. With `loaded`, each as read too,
// keyed "0", "1", ... in that order.
QList<UwamRange> LoadUwamRanges(EditRows* loaded = nullptr);
// What a save of the ranges grid (test, low, high, symbol) writes: one edit
// per listed row; a row without a test writes nothing.
QList<db::RowEdit> UwamRangeEdits(const EditRows& loaded, const QList<ListedRow>& rows);
// The same for the ranges after a refused save.
QList<ListedRow> RetakeUwamRanges(EditRows& loaded, const QList<ListedRow>& rows);
// Why a range with `cells` cannot join the listed rows: a row listed has its
// test and limits already ("Crystals from 1 to 3 is already in the list."),
// or empty; and the same word for the first row added that a row listed
// repeats (a cell typed over since).
QString UwamRangeAddRefusal(const EditRows& loaded, const QList<ListedRow>& rows, const QStringList& cells);
QString UwamRangesRepeated(const EditRows& loaded, const QList<ListedRow>& rows);
// Why the ranges are not saved (empty: they are): a row with its test and an
// empty cell (the save would drop it), or a low limit above the high one when
// both are numbers.
QString UwamRangesRefusal(const QList<UwamRange>& rows);

} // namespace qv
