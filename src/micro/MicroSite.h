#pragma once
// A microbiology sample's specimen site, its free-text details and the
// patient's current antibiotics: one MicroSiteDetails row per sample, keyed by
// the stored number (typed number plus the offset). Rows are added or updated,
// never deleted: a row cleared on screen is written back empty.
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::micro {

inline constexpr int CurrentAntibioticSlots = 4;

struct MicroSiteRecord {
    QString Site, SiteDetails, UserName;
    QStringList antibiotics; // PCA0 to PCA3 that are not empty, in order
};

// The sample's row (Site trimmed), or nothing.
std::optional<MicroSiteRecord> LoadMicroSiteDetails(qint64 storedId);

// Stores what the screen shows: only the first four antibiotics are kept; no
// row is added when everything is blank, and a row is written only when the
// site, the details or a slot differs from what is stored. True when written.
bool SaveMicroSiteDetails(qint64 storedId, const QString& site, const QString& details,
                          const QStringList& antibiotics, const QString& user);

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
