#pragma once
// Copy recipients of a sample's report (SendCopyTo): further wards,
// clinicians or GPs, each by printer or by fax. A line holds a GP, or a ward
// and/or a clinician, never both kinds. Sending the copies is not done here.
#include <QList>
#include <QString>
#include <optional>

namespace qv::history {

struct CopyRecipient {
    QString ward, clinician, gp, device, destination;
    bool named() const;
    bool operator==(const CopyRecipient&) const = default;
};

// The stored recipients of a sample, in the order they were saved.
QList<CopyRecipient> loadCopyTo(qint64 sampleId);
// Replaces the sample's recipients by the named lines (a destination "Use
// Default" is stored empty), in one transaction. With `readAs` (the lines as
// the screen read them), nothing is written when the stored recipients are no
// longer those: false, another workstation changed them meanwhile.
bool saveCopyTo(qint64 sampleId, const QList<CopyRecipient>& lines,
                const std::optional<QList<CopyRecipient>>& readAs = std::nullopt);

// Blank lines between recipients go; exactly one blank line ends the list.
void adjustBlanks(QList<CopyRecipient>& lines);

// A click on a line's device: a device other than "Printer" becomes
// "Printer" (destination emptied); "Printer" becomes "FAX" with the fax
// number of the line's GP, else of its ward, when one is listed. A line
// naming no recipient is left alone.
void toggleDevice(CopyRecipient& line);

// The ward a typed text names among the wards of the hospital (by text or
// code): its trimmed text, "" when none (unasked for a text longer than
// SourceWidth).
QString knownWard(const QString& typed, const QString& hospital);

} // namespace qv::history
