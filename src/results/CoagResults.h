#pragma once
// Coagulation results: one record per result row, with the delta-check
// attributes of its test definition, and the ordered collection that loads
// them. A row of CoagResults is identified by sample, code and units (one test
// may be stored in two units); further runs go to CoagRepeats. Codes are short
// numeric texts; old rows may hold the test name instead.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace qv {

struct CoagResult {
    QString Rundate;       // "dd/mm/yyyy" when loaded
    QString RunTime;       // "dd/mm/yyyy hh:mm" when loaded from CoagResults
    QString SampleID;
    QString Code;          // the test code, or on old rows the test name
    QString Result;        // as stored (six characters at most)
    QString Flag;
    QString OperatorCode;
    bool Printed = false;
    bool Valid = false;
    QString Units;
    QString Analyser;      // CoagResults only
    bool Defined = true;   // the code (or test name) has a test definition
    int CheckTime = 0;     // days back the delta check looks
    bool DoDelta = false;
    double DeltaLimit = 0;
};

using CoagResultPtr = std::shared_ptr<CoagResult>;

class CoagResults {
public:
    CoagResultPtr Add(CoagResultPtr record);
    int Count() const { return int(m_items.size()); }
    // The record at a position from 1 to Count; outside the list the error is logged and null returned.
    CoagResultPtr Item(int position) const;
    CoagResultPtr operator()(int position) const { return Item(position); }
    void Clear() { m_items.clear(); }
    // Removes the record at a position (outside the list: logged, nothing changes).
    void Remove(int position);

    QList<CoagResultPtr>::const_iterator begin() const { return m_items.cbegin(); }
    QList<CoagResultPtr>::const_iterator end() const { return m_items.cend(); }

    // The sample's CoagResults rows on a site, each once, with the definition of
    // its code (or test name) for the patient's age band, in print order; a row
    // whose code has no definition at all comes last, without a delta check
    // (Defined false), so that no stored result is hidden. Filters
    // (valid, printed): 1 and 2 valid and unprinted rows, 1 and 0 valid rows, 2 and
    // 0 unvalidated rows, anything else every row. UnitsMatching (the option EXP
    // as "True"/"False") changes nothing. Nothing when no row qualifies or the
    // load fails (logged).
    static std::optional<CoagResults> Load(const QString& SampleID, int ValidFilter, int PrintedFilter,
                                           const QString& UnitsMatching = {}, int site = 0);
    // The sample's CoagRepeats rows on the working site (code, result, units, run date, marks).
    static std::optional<CoagResults> LoadRepeats(const QString& SampleID, int ValidFilter, int PrintedFilter,
                                                  const QString& UnitsMatching = {});
    // Stores each record with a numeric code as a new row (a repeat when the
    // sample already has a row of that code and units) and deletes its request.
    // A result longer than six characters or a code longer than four is never
    // cut to fit: the whole list is refused and the answer says why (empty
    // when stored).
    static QString Save(const CoagResults& records);
    // Deletes the sample's CoagResults rows of that code and units.
    static void DELETE(const QString& SampleID, const QString& Code, const QString& Units);
    // Marks every CoagResults row of the sample printed on that site.
    static void LogAsPrinted(int site, const QString& SampleID);

private:
    QList<CoagResultPtr> m_items;
};

} // namespace qv
