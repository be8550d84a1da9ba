/*
 * Answers the small per-tab and per-sample questions behind the entry screen's buttons, keeping no
 * state between calls. A tab number becomes a department name or a table name, and an empty name
 * means the tab has nothing to offer. The department name then drives the resend pair: one
 * function asks whether a message waits, the other updates it.
 */
#include "results/EntrySideButtons.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Installation.h"
#include "results/EntryDepartments.h"

namespace qv {

QString BarcodeAgeSexDoB(const QString& age, const QString& sex, const QDate& dob)
{
    // The age texts end in their unit ("Yr", "M", "D"): the label carries the number.
    QString years;
    // Reading stops at the first character that is not a digit, so an age starting with a letter
    // gives no number, while the label keeps its blanks.
    for (const QChar c : age.trimmed()) {
        if (!c.isDigit())
            break;
        years.append(c);
    }
    const QString s = sex.trimmed().left(1).toUpper();
    return QStringLiteral("A/S/DOB: ") + years + QLatin1Char(' ') + s + QLatin1Char(' ')
           + (dob.isValid() ? Format(dob, QStringLiteral("yyyymmdd")) : QString());
}

QString AuditTableOfTab(int tab, bool forTheButtonCheck)
{
    switch (tab) {
    case TabDemographics: return QStringLiteral("Demographics");
    case TabBiochemistry:
    case TabCoagulation:
    case TabEndocrinology:
    case TabImmunology: return DepartmentOfTab(tab)->resultTable;
    // DepartmentOfTab is dereferenced directly, so a tab added to these cases needs its department
    // entry first.
    case TabBloodGas: return forTheButtonCheck ? QString() : DepartmentOfTab(tab)->resultTable;
    default: return {};
    }
}

QString CorvexDepartmentOfTab(int tab)
{
    // The demographics tab sends nothing over the link: no resend is offered there.
    switch (tab) {
    case TabBiochemistry: return QStringLiteral("Biochemistry");
    case TabEndocrinology: return QStringLiteral("Endocrinology");
    case TabImmunology: return QStringLiteral("Immunology");
    default: return {};
    }
}

bool CorvexResendOffered(qint64 sampleId, const QString& department)
{
    // A tab without a department is answered here, without a query.
    if (department.isEmpty())
        return false;
    return db::exists(0,
                      QStringLiteral("SELECT 1 FROM CorvexCommunication WHERE SampleID = ? AND Department = ? "
                                     "AND MessageState = 4"),
                      {QString::number(sampleId), department});
}

void CorvexResend(qint64 sampleId, const QString& department)
{
    // The state is not part of the condition, so messages in other states than 4 move to 3 too.
    db::exec(0,
             QStringLiteral("UPDATE CorvexCommunication SET MessageState = 3, Status = 'Request Received' "
                            "WHERE SampleID = ? AND Department = ?"),
             {QString::number(sampleId), department});
}

QString DocumentViewerPath()
{
    return InstallationSetting(QStringLiteral("DocumentViewerPath"),
                               QStringLiteral("C:\\Program Files\\The RovaRudu Group\\Dartviewer\\Dartviewer.exe"))
        .trimmed();
}

} // namespace qv
