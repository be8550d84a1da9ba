#pragma once
// Results of biochemistry, immunology, endocrinology and blood gas: one record
// per result of a sample and test code, with its frozen reference range and the
// test-definition attributes the screens need to show, flag, delta-check and
// print it; and the ordered collection that loads and stores them.
//
// Tables: <Prefix>Results holds the first result of a sample and code,
// <Prefix>Repeats every further one (prefix "Bio", "Imm", "End", "Bga" in any
// letter case). <Prefix>DefIndex holds frozen ranges: a result row points at one
// by DefIndex, so later edits of the test definitions no longer change it.
// Flags are worked out at every display and never stored here.
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace db {
class Connection;
}

namespace qv {

namespace results {
struct Patient;
}

struct BIEResult {
    QString SampleID;
    QString Code;
    QString Result;        // as typed or sent: a number, "<5", ">100", or a text
    QString Operator;
    QString Units;
    QString Rundate;       // "dd/mm/yyyy" when loaded
    QString RunTime;       // "dd/mm/yyyy hh:mm" when loaded
    QString Flags;         // the analyser's alarm code of the row
    QString SampleType;
    QString Analyser;
    QString UnitsText;      // when loaded: the text of the units code in the lists ("" when none)
    QString SampleTypeText; // when loaded: the text of the sample type code in the lists ("" when none)
    qint64 DefIndex = 0;   // frozen range row; 0 = none yet
    // Limits (single-precision values held to seven significant digits).
    double Low = 0;
    double FlagLow = 0;
    double PlausibleLow = 0;
    double High = 0;
    double FlagHigh = 0;
    double PlausibleHigh = 0;
    int Printformat = 0;   // decimals of the test
    QString LongName;
    QString ShortName;
    bool DoDelta = false;
    double DeltaLimit = 0;
    QString Category;
    QString Comment;
    QString Pc;            // "P" phoned, "C" checked, "PC" both
    int Valid = 0;         // -1 true, 0 false
    int Printed = 0;       // -1 true, 0 false
    bool Printable = false;
    bool h = false, s = false, o = false, l = false, g = false, J = false;
    bool PrnRR = false;    // immunology: print the reference range
    double NormalLow = 0;
    double NormalHigh = 0;
    QString NormalUsed;
    int CheckTime = 0;     // days back the delta check looks
};

using BIEResultPtr = std::shared_ptr<BIEResult>;

// An ordered list of shared records, positions 1 to Count in the order added.
class BIEResults {
public:
    // Appends the record (shared, not copied) and returns it.
    BIEResultPtr Add(BIEResultPtr record);
    int Count() const { return int(m_items.size()); }
    // The record at a position from 1 to Count; null outside (nothing is logged).
    BIEResultPtr Item(int position) const;
    BIEResultPtr operator()(int position) const { return Item(position); }
    void Clear() { m_items.clear(); }
    // Removes the record at a position; outside the list the error is logged and nothing changes.
    void RemoveItem(int position);

    // Walking the records in list order: for (const BIEResultPtr& r : results).
    QList<BIEResultPtr>::const_iterator begin() const { return m_items.cbegin(); }
    QList<BIEResultPtr>::const_iterator end() const { return m_items.cend(); }

    // The results ("Results") or repeats ("Repeats") of one sample and department
    // on site cn, with their definitions for the patient's age band, the result's
    // sample type and the category (immunology and endocrinology only), in the
    // definitions' print order. A load never writes: a result without a frozen
    // range (DefIndex 0) is shown with the range its save will freeze (the
    // definition's limits for the patient's sex) when the patient's date of
    // birth and sex are known, else without one. v: 1 only valid rows,
    // 2 only unvalidated, 0 either; p: the same for printed. RunDate is not used
    // (the age is taken at the sample's own run date). Nothing when no row
    // qualifies or the load fails (the failure is logged).
    // patient: the sample's patient when the caller has read it already (lists
    // of several departments of one sample); read here when not given.
    static std::optional<BIEResults> Load(const QString& Discipline, const QString& SampleID,
                                          const QString& ResultOrRepeat, int v, int p, int cn = 0,
                                          const QString& Cat = {}, const QString& RunDate = {},
                                          const results::Patient* patient = nullptr);

    // The results or repeats of several samples of one department at once, each
    // sample's as Load gives them (with the sample's category for immunology and
    // endocrinology): the samples' patients, their rows and the department's
    // definitions in a few statements, a few hundred samples a read, whatever the
    // number of samples. A sample without a qualifying row has no entry.
    // onlyCode: when given, only the rows of that test code are read.
    static QHash<qint64, BIEResults> LoadEach(const QString& Discipline, const QList<std::pair<qint64, QString>>& samples,
                                              const QString& ResultOrRepeat, int v, int p, int cn = 0,
                                              const QString& onlyCode = {});

    // Stores every record as a new row on the working site: in the result table
    // when the sample has no result of that code yet, else in the repeat table;
    // then deletes the request row the result satisfies. Stops at the first
    // record that fails (logged); the records before it stay stored. True when
    // every record was stored. Two workstations storing the first result of a
    // code at once are taken one after the other: one row is the result, the
    // other a repeat.
    static bool Save(const QString& Discipline, const BIEResults& records);

    // Freezes the ranges of the sample's results of the department that have
    // none yet, as the load shows them (results::FreezeShownRanges on the site
    // of connection c; Cat as the tab loaded with it, else the sample's own
    // category). Raises.
    static void FreezeRanges(const QString& Discipline, qint64 sample, const QString& Cat, db::Connection& c);

private:
    QList<BIEResultPtr> m_items;
};

} // namespace qv
