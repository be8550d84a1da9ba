#pragma once
// One name-and-value result of GenericResults (one row per sample and test
// name), as the haematology tab reads "Viscosity37" and the microbiology
// screens read theirs. Without a row every text is empty and both flags false.
#include <QString>

namespace qv {

struct GenericResult {
    QString SampleID, TestName, Result, UserName, HealthLink, TestDateTime, DateTimeOfRecord;
    bool Valid = false;
    bool Printed = false;
};

// A failed read is logged and answers the empty record.
GenericResult LoadGenericResult(const QString& SampleID, const QString& TestName);

} // namespace qv
