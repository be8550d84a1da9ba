#pragma once
// 24-hour urine excretion: a timed urine sample typed by number; its stored
// concentrations shown locked, missing ones typed, the volume and the
// collection period; the amounts excreted and the nitrogen worked out, stored
// as biochemistry results of the sample and its report queued.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "review/UrineExcretion.h"
#include <QStringList>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

class frm24hrUrine : public Screen {
    Q_OBJECT
public:
    explicit frm24hrUrine(QWidget* parent = nullptr);

    void txtSampleID_LostFocus();
    void txtVolume_LostFocus();
    void Calculate();
    void cmdSave_Click();
    void cmdPrint_Click();

    QLineEdit* txtSampleID;
    QLineEdit* tName;
    QLineEdit* tChart;
    QLineEdit* tDoB;
    QLabel* lRunDate;
    QLabel* lRunTime;
    QLineEdit* txtVolume;
    QLineEdit* tUnits;
    QSpinBox* udHours;
    std::array<QLabel*, review::kUrineRows> l;
    // The concentrations of rows 0 to 8 (the nitrogen has none).
    std::array<QLineEdit*, review::kUrineAnalytes> tmmol;
    std::array<QLineEdit*, review::kUrineRows> tper24;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    review::UrineConcentrations concentrations() const;
    // Yes to the guard's question, and Save: false when nothing was stored.
    bool saveTyped();
    void showConcentration(int row);
    void paintSample(const review::UrineSample& s, bool another);
    // The sample on show read again (its number left again).
    void readSampleAgain(const review::UrineSample& s);
    // After a save refused: the sample as stored now, the typing kept on top
    // but for the concentrations the sample now holds, which are shown as
    // stored; answers the labels of those that were typed.
    QStringList showStoredAgain();

    qint64 m_sampleId = 0; // the sample loaded; 0 before the first
    review::UrineConcentrations m_rows;
    review::UrineAmounts m_amounts;
    QString m_hours = QStringLiteral("24"); // the collection period, as stored or set by udHours; tUnits shows it
    // What is typed: the concentrations and the volume, against what the
    // screen showed after its last load or save.
    EditRecord* m_typed = nullptr;
};

} // namespace qv
