#pragma once
#include <QList>
// A microbiology sample as the sample screen keys it: the laboratory types the
// number without the microbiology offset, and every row of the sample is
// stored under the typed number plus MICROOFFSET. The typed number itself is
// kept only in the box, the workstation's last-used number, the recently used
// list and the blood-culture instrument's order queue (BactOrders).
//
// The screen's fourteen tabs: tab 0 the demographics, tabs 1 to 13 the result
// sections, each shown for a specimen site by its column of MicroSetup.
#include <QChar>
#include <QString>
#include <array>

namespace qv::micro {

inline constexpr int MicroTabCount = 14;
inline constexpr qint64 MaxStoredMicroNumber = 2147483647;

enum MicroTab {
    TabDemographics = 0, TabUrine, TabIdentification, TabFaeces, TabCS, TabFOB, TabRotaAdeno, TabRedSub, TabRSV,
    TabFluids, TabCDiff, TabOP, TabBloodCulture, TabHPylori
};

struct MicroTabInfo {
    QString caption;      // the plain caption ("&&" shows one "&")
    QString dataCaption;  // the caption once the section holds data; empty: unchanged
    QChar letter;         // the section letter of the print-validation log; null: none
    QString setupColumn;  // the MicroSetup column that shows the tab; empty: always shown
};

const MicroTabInfo& microTab(int tab);

// The typed number as the box holds it after leaving it: its numeric value
// (leading zeros dropped), 0 for an empty or non-numeric box.
qint64 TypedMicroNumber(const QString& typed);

// The stored number of a typed one: the typed number plus MICROOFFSET; 0 when
// the typed number is 0 or the sum lies above MaxStoredMicroNumber, so that
// nothing is loaded or saved for it.
qint64 StoredMicroNumber(const QString& typed);

// The tabs a specimen site shows: its MicroSetup row's columns; a site without
// a row (a blank site too) shows the demographics and the culture tab only.
std::array<bool, MicroTabCount> TabsForSite(const QString& site);

// The validation and print marks of a section ("V" then "P", each empty when
// not so) from the print-validation log.
struct SectionMarks {
    QString valid, printed;
};
SectionMarks LoadPrintValid(qint64 storedId, QChar letter);

// Every row of the sample's print-validation log: section letter (trimmed),
// validated, printed.
struct PrintValidRow {
    QString letter;
    bool valid = false, printed = false;
};
QList<PrintValidRow> PrintValidMarks(qint64 storedId);

// The sample's whole print-validation log from one read, for a load that
// shows the marks of several sections: marks() answers as LoadPrintValid,
// rows() as PrintValidMarks.
struct PrintValidLogRows {
    struct Entry {
        QString department; // as stored
        SectionMarks marks;
        PrintValidRow row;
    };
    QList<Entry> entries;
    SectionMarks marks(QChar letter) const;
    QList<PrintValidRow> rows() const;
};
PrintValidLogRows LoadPrintValidLog(qint64 storedId);

// The caption a tab shows when its section holds data: "<<Urine>>" with the
// section's marks appended.
QString CaptionWithData(int tab, const SectionMarks& marks);

} // namespace qv::micro
