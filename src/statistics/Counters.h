#pragma once
// The counting records of the source statistics: per requesting source, the
// samples and tests counted while a count walks its rows (`Counter` in
// `Counters`), and per clinician and ward the four counts under the letters
// E, F, S and T (`Counterb` in `Counterbs`). They live for one count and are
// never stored.
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace qv::statistics {

struct Counter {
    QString Name;
    qint32 testCount = 0;
    qint32 SampleCount = 0;
};

// The records in the order added, positions from 1. A record added stays the
// caller's too: both see the same counts.
class Counters {
public:
    // Appends without looking for a record of the same name (the caller searches first).
    std::shared_ptr<Counter> Add(std::shared_ptr<Counter> NewC);
    // No record for a position outside the collection, and nothing logged.
    std::shared_ptr<Counter> Item(int position) const;
    void RemoveItem(int position);
    // The records in order, for a for-each walk.
    const QList<std::shared_ptr<Counter>>& records() const { return m_items; }

private:
    QList<std::shared_ptr<Counter>> m_items;
};

struct Counterb {
    QString Clinician;
    QString Ward;
    qint32 ESRCounter = 0;
    qint32 FBCCounter = 0;
    qint32 SampleCounter = 0;
    qint32 TestCounter = 0;
};

// One record per clinician and ward, in the order each pair was first counted.
class Counterbs {
public:
    void Clear();
    // Counts one event for the pair, matched upper-cased and trimmed: "E" ESR,
    // "F" FBC, "S" sample, "T" test; any other letter counts nothing, though a
    // new pair still gets its record. `times` counts that many events at once.
    void Add(const QString& Clinician, const QString& Ward, const QString& Which, qint32 times = 1);
    // No record, and the error logged, for a position outside the collection.
    std::shared_ptr<Counterb> Item(int position) const;
    int Count() const { return int(m_items.size()); }
    const QList<std::shared_ptr<Counterb>>& records() const { return m_items; }

private:
    QList<std::shared_ptr<Counterb>> m_items;
    // Each record's position by its pair as matched: a month's grouped rows
    // (a thousand pairs and more) each find their record without a walk.
    QHash<std::pair<QString, QString>, qsizetype> m_at;
};

} // namespace qv::statistics
