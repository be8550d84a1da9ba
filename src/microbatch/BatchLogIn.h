#pragma once
// Batch log-in: the tests requested for a run of consecutive microbiology
// numbers, registered before the samples have demographics so that the batch
// screens and the sample screen find their requests. Demographics is never
// written here.
//
// Urine: per number an insert-or-update of UrineRequests (CS, Pregnancy,
// RedSub, UserName), of MicroSiteDetails (site "Urine", the sample type as
// site details) and of Urine (UserName only: results already entered stay).
// Faeces: per number an insert-or-update of FaecalRequests (the fourteen
// flags of the screen's boxes, UserName, DateTimeOfRecord; CDiff, GDH, PCR and
// GL 0 on a new row only) and MicroSiteDetails (site "Faeces"; no site details
// on a new row, a stored row keeping its own).
// Logging a number in again replaces the request flags its screen shows, and
// keeps those it cannot show, unless the sample's demographics are validated
// or it stands under another kind of site.
#include "micro/MicroOrders.h"
#include "microbatch/BatchKit.h"
#include <QString>

namespace qv {

struct UrineLogIn {
    bool cs = false, pregnancy = false, redSub = false;
    QString sampleType = QStringLiteral("MSU"); // MSU, CSU, BSU, SPA, FVU or EMU
    bool anyTest() const { return cs || pregnancy || redSub; }
};

inline constexpr int UrineLogInMax = 150;
inline constexpr int FaecesLogInMax = 100;

// Every number of the checked range, in one transaction: raises and writes
// nothing when a statement fails. The numbers of LogInLeft, as read in the
// transaction (validated or registered after the range was typed included),
// are left as they are and returned.
LogInLeft SaveUrineLogIn(const LogInRange& range, const UrineLogIn& tests, const QString& user);
LogInLeft SaveFaecesLogIn(const LogInRange& range, const micro::FaecalOrder& order, const QString& user,
                          const QDateTime& now);

} // namespace qv
