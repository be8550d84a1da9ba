#pragma once
// Shared look-ups, checks and stores that the entry screens call, held here
// until the frame library carries them; the names and behaviour are those of
// the frame's versions, which replace these.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

namespace qv {

QString ListCodeFor(const QString& listType, const QString& text);
QString ListText(const QString& listType, const QString& code);
QString QueryKnown(const QString& kind, const QString& typed, const QString& hospital);
QString AddressOfGP(const QString& gp);
QString ClinName(const QString& code);
void FillGPsClinWard(QWidget* screen, const QString& hospital);
void FillMRU(QComboBox* cMRU);
void UPDATEMRU(const QString& sampleId, QComboBox* cMRU);
void LogTimeOfPrinting(qint64 sampleId, const QString& letter);
bool CheckPhoneLog(const QString& sampleId);
bool EntriesOK(const QString& sampleId, const QString& name, const QString& sex, const QString& ward,
               const QString& gp);
void NameLostFocus(QString& name, QString& sex);
void SexLostFocus(QLineEdit* sexBox, QLineEdit* nameBox);
bool VerifyUserPassword(const QString& typed);

// The sample's comments of the disciplines (discipline as stored -> comment).
QMap<QString, QString> LoadObservations(qint64 sampleId, const QStringList& disciplines);
// Stores (discipline, comment) pairs; an empty comment removes the discipline's row.
void SaveObservations(qint64 sampleId, bool overwrite, const QList<QPair<QString, QString>>& pairs);

} // namespace qv
