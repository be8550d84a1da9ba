#pragma once
// The referral laboratory's viewer program, started for a sample from the
// referred-test screens. It lies in the program's folder and is started
// through the program starter (no shell): the sample, the user and the
// department are its arguments. No password is passed on the command line,
// where every user of the workstation could read it.
#include <QString>
#include <QStringList>

namespace qv {

// The viewer's path: "QuillonViewer.exe" in the program's folder.
QString ReferralViewerPath();
// The arguments for a sample (stored number).
QStringList ReferralViewerArguments(qint64 sampleId, const QString& user, const QString& department);
// Starts the viewer; false when it did not start (logged under the caller's module).
bool StartReferralViewer(qint64 sampleId, const QString& user, const QString& department, const QString& module);

} // namespace qv
