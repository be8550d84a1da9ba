#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"

namespace qv {

QString NotDoneText(const QString& caption)
{
    // A button's caption carries its accelerator mark ("&Delete", "Save && &Hold");
    // the sentence names it as the user reads it.
    QString plain = caption;
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(plain.trimmed());
}

void TellNotDone(const QString& caption)
{
    iMsg(NotDoneText(caption), vbExclamation);
}

bool changeOrTell(const QString& module, const QString& procedure, const QString& caption, const QString& what,
                  const QString& sample, const std::function<void()>& change, const std::function<void()>& refresh,
                  const QList<const EditRecord*>& records)
{
    return SaveOrTell(module, procedure, what, sample, change, refresh, records, NotDoneText(caption));
}

} // namespace qv
