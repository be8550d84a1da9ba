#pragma once
// A microbiology sample's specimen site, its free-text details and the
// patient's current antibiotics: one MicroSiteDetails row per sample, keyed by
// the stored number (typed number plus the offset). Rows are added or updated,
// never deleted: a row cleared on screen is written back empty.
#include "db/Sql.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::micro {

inline constexpr int CurrentAntibioticSlots = 4;

struct MicroSiteRecord {
    QString Site, SiteDetails, UserName;
    QStringList antibiotics; // PCA0 to PCA3 that are not empty, in order
    // Site, SiteDetails and PCA0 to PCA3 exactly as read: a save writes a
    // column only while it still holds that value.
    db::Row read;
};

// The sample's row (Site trimmed), or nothing.
std::optional<MicroSiteRecord> LoadMicroSiteDetails(qint64 storedId);

// Stores what the screen shows over the row as the screen loaded it
// (`loaded`; none: there was no row): only the site, the details or the
// antibiotics changed since then are written (only the first four
// antibiotics are kept), each over its value as read, so a change another
// workstation made meanwhile to another of them stays, and one made to the
// same raises db::ChangedElsewhere. No row is added when everything is
// blank; a row cleared on screen is written back empty. True when written.
bool SaveMicroSiteDetails(qint64 storedId, const std::optional<MicroSiteRecord>& loaded, const QString& site,
                          const QString& details, const QStringList& antibiotics, const QString& user);
// Whether such a save would write anything.
bool MicroSiteDiffers(const std::optional<MicroSiteRecord>& loaded, const QString& site, const QString& details,
                      const QStringList& antibiotics);
// The row as loaded once such a save has stored what the screen shows: the
// columns written as written, the others as they were read.
std::optional<MicroSiteRecord> MicroSiteAsSaved(const std::optional<MicroSiteRecord>& loaded, const QString& site,
                                                const QString& details, const QStringList& antibiotics);
// After a screen the sample screen opened stored the site and its details
// (an order screen): those two columns as stored now are taken as loaded,
// the antibiotics stay as read.
std::optional<MicroSiteRecord> MicroSiteWithOwnWrite(const std::optional<MicroSiteRecord>& loaded, qint64 storedId);

// The microbiology site list (Lists type "SI") in list order.
QStringList MicroSites();
// True when a typed site is the text or the code of a site list entry.
bool IsKnownSite(const QString& typed);

// The search by site in the sample-number frame: the latest sample of the
// site, the one before the current one, or the one after it. The site is
// compared as a whole (an empty site finds samples stored with an empty site).
enum class SiteStep { Latest, Previous, Next };
std::optional<qint64> FindSampleOfSite(const QString& site, SiteStep step, qint64 currentStoredId);

} // namespace qv::micro
