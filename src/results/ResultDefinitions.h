#pragma once
// The test definitions a chemistry result is placed and shown against, read
// once for any number of results: the definition of the result's code, sample
// type and category whose age band holds the patient's age (the read site's
// where two sites' rows hold the band), and the limits of the patient's sex
// that a result without a frozen range is shown with. The result loads of
// several samples and the abnormal lists place their results here, so a list
// judges a result against the range the entry screen shows it with.
#include "db/Sql.h"
#include "frame/core/DefIndex.h"
#include "results/ResultSupport.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

namespace qv::results {

class ResultDefinitions {
public:
    // The department's definition rows that count for results (a retired
    // version left out; a test switched out of use still counts), in one
    // statement on c; siteName is the read site's. With onlyCode, only the
    // rows of that test code (as the column compares it): enough to place
    // the results of a read of that code alone. Raises.
    ResultDefinitions(Chemistry dept, db::Connection& c, const QString& siteName, const QString& onlyCode = {});
    ResultDefinitions(const ResultDefinitions&) = delete;
    ResultDefinitions& operator=(const ResultDefinitions&) = delete;

    const QList<db::Row>& rows() const { return m_rows; }

    // The places in rows() of the definitions a result is placed against, in
    // the order read: the code, sample type and category (keys as
    // db::boundKey gives them) equal, the age band holding the age; where one
    // of them is the read site's, only the site's. A result without a sample
    // type (NULL) is placed against none: the caller leaves it out.
    using Placing = QVarLengthArray<int, 4>;
    Placing placing(const QString& codeKey, const QString& typeKey, const QString& categoryKey, int ageDays) const;

    // Of the places given, the first in the definitions' print order (no
    // print priority last; the order given on equal ones): the definition a
    // list of one test shows the result with. -1 when none is given.
    int firstInPrintOrder(const Placing& places) const;

private:
    struct Entry {
        int row = 0;
        QString typeKey, categoryKey;
        bool usable = false; // band, sample type and category all stored
        bool ownSite = false;
        qint64 from = 0, to = 0;
    };
    struct Priority {
        bool none = true;
        qint64 value = 0;
    };
    QList<db::Row> m_rows;
    QList<Priority> m_priority; // by place in m_rows
    QHash<QString, QList<Entry>> m_ofCode;
    // The code placed last: a list of one test asks for it on every row.
    mutable QString m_lastCode;
    mutable const QList<Entry>* m_lastEntries = nullptr;
};

// The limits a result without a frozen range is shown with: the definition
// row's for the patient's sex (the female low and male high pair for any
// other sex or none), each taken as its freeze will keep it.
FrozenRanges definitionLimits(const db::Row& definition, const QString& sexInitial);

} // namespace qv::results
