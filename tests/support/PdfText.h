#pragma once
// The text of a printed PDF as pdftotext lays it out, for tests that read a
// printout; empty when it cannot be read.
#include <QProcess>
#include <QString>

namespace qvtest {

inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qvtest
