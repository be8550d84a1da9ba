#pragma once
// The transfusion department's record of a patient, read from its own
// database (another program's; table PatientDetails) by chart number.
#include <QString>
#include <optional>

namespace qv::history {

struct TransfusionDetails {
    QString name, group, antibodiesReported, antibodyID, procedure, conditions, comment;
};

// The patient's record; nothing when there is none. Raises qv::Error when
// the transfusion database is not configured or cannot be read.
std::optional<TransfusionDetails> TransfusionRecord(const QString& chart);

} // namespace qv::history
