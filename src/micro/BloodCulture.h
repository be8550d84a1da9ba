#pragma once
// Blood-culture bottles: the readings the instrument's interface writes
// (BloodCultureResults, read only here but for Valid), the identification
// orders of a bottle (BactOrders, "A" aerobic, "N" anaerobic, "F" FAN) and
// the blood-culture request. BactOrders and BloodCultureRequests carry the
// typed sample number; the readings and isolates the stored one.
// Widget-free; reads and writes throw on a database failure.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace qv::micro {

struct BottleReading {
    QDateTime runDateTime;
    QString bottleNumber, typeOfTest, result, ttd;
    bool valid = false;
};

// The bottle letter of a type code from the bottle options (BcAerobicBottle
// "BSA", BcAnarobicBottle "BSN", BcFanBottle "BFA"), compared without regard
// to case; empty for any other code.
QString BottleLetter(const QString& typeOfTest);

// The first isolate number of a bottle letter's pair (A 1, N 3, F 5); 0 for none.
int FirstIsolateOf(const QString& letter);

// The sample's readings other than "**", newest first.
QList<BottleReading> LoadBottleReadings(qint64 storedId);

// The words of a reading: "Positive", "Negative", "Negative to date. Still
// under Test" or "Unknown".
QString BottleResultText(const QString& result);

// The order state of a bottle letter: -1 no order, 0 requested, 1 ordered,
// 2 resulted (an isolate of the bottle's pair exists, ordered or not).
int IsVitekOrdered(qint64 typedId, qint64 storedId, const QString& letter);

// Orders the bottle on the identification instrument: one order row per
// sample and letter, set back to not taken with the server's time.
void OrderBottle(qint64 typedId, const QString& letter);

// Stores the validity of the bottle's readings the tab shows (`shown`: the
// bottle's readings as listed, "**" ones never among them), in one
// transaction. False, nothing written, when the bottle's readings stored now
// are not those listed: a reading the instrument added, changed or withdrew
// since, or a mark set at another workstation, is never accepted unseen.
bool SetBottleValid(qint64 storedId, const QString& bottleNumber, bool valid, const QList<BottleReading>& shown);
// The refusal of such a mark: "The readings of bottle B1 of sample 300 were
// changed after you opened it. Nothing was marked; the bottle is shown as it
// stands now."
QString BottleChangedText(const QString& sample, const QString& bottle);

// The blood-culture request of the typed number, added or renewed.
void SaveBloodCultureRequest(qint64 typedId, const QString& user);
bool BloodCultureRequested(qint64 typedId);

// The newest reading of each bottle of the blood-culture screen, by the
// first isolate of its pair (1 aerobic, 3 anaerobic, 5 FAN and any other
// type), every reading counted ("**" included).
struct BottleSummary {
    QString typeOfTest, result;
    // The caption over the bottle's isolates: the type and the result word
    // ("Neg to date" for "*").
    QString caption() const;
};
QMap<int, BottleSummary> NewestBottleReadings(qint64 storedId);

// A negative bottle's first isolate, when it has none: "Negative Results",
// "Sterile after 5 days". True when it was added.
bool AddNegativeIsolate(qint64 storedId, int isolate);

// Order rows of the typed number (any bottle or the whole sample).
int BactOrderCount(qint64 typedId);

} // namespace qv::micro
