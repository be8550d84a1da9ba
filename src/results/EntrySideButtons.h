#pragma once
// What the general entry screen's side buttons need without a widget: the
// barcode label's patient line, the audit table of a tab, the inter-laboratory
// link's resend, and where the outside document viewer is installed.
#include <QDate>
#include <QString>

namespace qv {

// "A/S/DOB: ", the age without its unit ("45Yr" and "45 Yr" give 45, "11M"
// gives 11; empty when no age), a blank, the first letter of the sex, a
// blank and the date of birth as yyyyMMdd (empty when none).
QString BarcodeAgeSexDoB(const QString& age, const QString& sex, const QDate& dob);

// The table whose audit copy the Audit Trail button shows on a tab:
// `Demographics` on the demographics tab; the results of biochemistry,
// coagulation, endocrinology and immunology, and of blood gas when the button
// was left showing there; "" on the other tabs.
QString AuditTableOfTab(int tab, bool forTheButtonCheck);

// The link's department of a tab: "Biochemistry", "Endocrinology" or
// "Immunology" on tabs 2, 4 and 6; "" elsewhere.
QString CorvexDepartmentOfTab(int tab);
// True when the link holds a message of the sample and department waiting to
// be sent again (state 4).
bool CorvexResendOffered(qint64 sampleId, const QString& department);
// Hands every message of the sample and department back to the link as a
// received request (state 3, "Request Received"), in one statement.
void CorvexResend(qint64 sampleId, const QString& department);

// The document viewer's program: the installation setting
// "DocumentViewerPath", else its usual place.
QString DocumentViewerPath();
inline const QString DocumentViewerMissing =
    QStringLiteral("Dart client not installed on this machine. Please contact you system administrator");

} // namespace qv
