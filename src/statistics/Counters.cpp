/*
 * Keeps two in-memory lists of shared count records, one filled by the caller and one that builds
 * its own records per clinician and ward. Positions passed in run from 1 and are checked, then
 * lowered by one for the list. The second list has a hash of list indexes beside it, so both must
 * change together.
 */
#include "statistics/Counters.h"
#include "frame/core/modErrorHandler.h"

namespace qv::statistics {

std::shared_ptr<Counter> Counters::Add(std::shared_ptr<Counter> NewC)
{
    // A null record is not stored, but it is still returned, so the result alone is no proof that
    // anything was added.
    if (NewC)
        m_items.append(NewC);
    return NewC;
}

std::shared_ptr<Counter> Counters::Item(int position) const
{
    if (position < 1 || position > m_items.size())
        return nullptr;
    return m_items[position - 1];
}

void Counters::RemoveItem(int position)
{
    if (position < 1 || position > m_items.size()) {
        LogError(QStringLiteral("Counters"), QStringLiteral("RemoveItem"), 0,
                 QStringLiteral("No record at position %1").arg(position));
        return;
    }
    // Later records move down one position, so a loop that removes as it goes has to run from the
    // last position to the first.
    m_items.removeAt(position - 1);
}

void Counterbs::Clear()
{
    m_items.clear();
    m_at.clear();
}

void Counterbs::Add(const QString& Clinician, const QString& Ward, const QString& Which, qint32 times)
{
    // The hash compares exactly, so " Smith " and "SMITH" meet in one record only through this
    // step.
    const QString clinician = Clinician.trimmed().toUpper();
    const QString ward = Ward.trimmed().toUpper();
    auto count = [&Which, times](Counterb& c) {
        if (Which == QLatin1String("E"))
            c.ESRCounter += times;
        else if (Which == QLatin1String("F"))
            c.FBCCounter += times;
        else if (Which == QLatin1String("S"))
            c.SampleCounter += times;
        else if (Which == QLatin1String("T"))
            c.TestCounter += times;
    };
    std::pair<QString, QString> pair{clinician, ward};
    if (const auto at = m_at.constFind(pair); at != m_at.cend()) {
        count(*m_items[*at]);
        return;
    }
    auto c = std::make_shared<Counterb>();
    c->Clinician = clinician;
    c->Ward = ward;
    count(*c);
    // The size before the append is the new record's index: with three records stored, the fourth
    // gets 3. Appending first would make every lookup miss by one.
    m_at.insert(std::move(pair), m_items.size());
    m_items.append(c);
}

std::shared_ptr<Counterb> Counterbs::Item(int position) const
{
    if (position < 1 || position > m_items.size()) {
        LogError(QStringLiteral("Counterbs"), QStringLiteral("Item"), 0,
                 QStringLiteral("No record at position %1").arg(position));
        return nullptr;
    }
    return m_items[position - 1];
}

} // namespace qv::statistics
