/*
 * Tells the user in one warning box that a read failed and the screen does not show its result.
 */
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/basBoxes.h"

namespace qv {

void TellFailedRead(const QString& what)
{
    iMsg(QStringLiteral("%1 could not be read from the database; what the screen shows is not its result. "
                        "Please try again.")
             .arg(what),
         vbExclamation);
}

} // namespace qv
