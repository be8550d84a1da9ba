#pragma once
// Removal of one sample number from the main tables of the general laboratory,
// and the sample numbers the maintenance screen offers.
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace qv {

// The tables a sample's rows are removed from, in the order of removal
// (Demographics last). Repeats, comments and print requests stay.
const QStringList& SampleTables();

// Removes every row of the sample from the tables above in one transaction:
// all of them or, when any statement fails, none (the failure is raised). The
// results removed keep their archive copies (ArcHaemResults, the audit copies).
void RemoveSampleReferences(qint64 sampleId);

// The tables the screen offers the highest sample number of.
enum class AutoSelectFrom { Haematology, Biochemistry, Coagulation, Externals, Demographics };
// The highest SampleID of that table; none when the table is empty.
std::optional<qint64> HighestSampleID(AutoSelectFrom source);

} // namespace qv
