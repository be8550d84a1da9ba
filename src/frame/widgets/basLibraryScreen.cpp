// The checks of the sample entry screens that ask the user.
#include "frame/widgets/basLibraryScreen.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/basBoxes.h"

namespace qv {

namespace {
namespace baslibraryscreen {
const QString Module = QStringLiteral("basLibrary");
} // namespace baslibraryscreen
} // namespace

bool EntriesOK(const QString& SampleID, const QString& Name, const QString& Sex, const QString& Ward,
               const QString& GP)
{
    // Set to true only after the last check, so each early return refuses the entries.
    bool ok = false;
    trap(baslibraryscreen::Module, QStringLiteral("EntriesOK"), [&] {
        if (SampleID.trimmed().isEmpty()) {
            iMsg(QStringLiteral("Must have Lab Number."), vbOKOnly + vbCritical);
            return;
        }
        if (Sex.trimmed().isEmpty()) {
            // Any answer but Yes accepts the missing sex, and the checks go on with the name.
            if (iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) ==
                vbYes)
                return;
        }
        if (Name.trimmed().isEmpty()) {
            iMsg(QStringLiteral("Name not entered."), vbOKOnly + vbCritical);
            return;
        }
        if (Ward.trimmed().isEmpty()) {
            iMsg(QStringLiteral("Must have Ward entry."), vbOKOnly + vbCritical);
            return;
        }
        // The ward is compared without regard to case or surrounding blanks: " gp " with an empty
        // GP is refused, while a ward such as "ICU" passes without one. An empty ward never gets
        // this far.
        if (Ward.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 && GP.trimmed().isEmpty()) {
            iMsg(QStringLiteral("Must have Ward or GP entry."), vbOKOnly + vbCritical);
            return;
        }
        ok = true;
    });
    return ok;
}

} // namespace qv
