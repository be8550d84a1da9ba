#pragma once
// The patient-administration feed (PatientIFs, read only) looked up by a
// number typed on the case screen, which may be a chart, NOPAS, MRN or A and E
// number.
#include <QString>
#include <array>
#include <optional>

namespace qv {

// The kinds of number, in the order they are tried.
enum class FeedKind { Chart = 1, NOPAS = 2, MRN = 3, AandE = 4 };

struct FeedKindMatch {
    bool matched = false;
    QString name, address, dob; // of the kind's last row; dob dd/MM/yyyy or ""
};
struct FeedKindMatches {
    std::array<FeedKindMatch, 5> kind; // index by FeedKind; 0 unused
    int rows = 0;                      // every row found, of every kind
    // The one kind found when exactly one row was found.
    std::optional<FeedKind> single() const;
};
FeedKindMatches FindFeedKinds(const QString& number);

// The patient of the first feed row whose column of that kind holds the number.
struct FeedPatient {
    QString Chart, AandE, NOPAS, PatName, DoB, Sex, Addr0, Addr1, Ward, Clinician;
};
std::optional<FeedPatient> ReadFeedPatient(FeedKind kind, const QString& number);

} // namespace qv
