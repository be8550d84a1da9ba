#pragma once
// Creatinine clearance: a serum sample and the same patient's timed urine
// sample chosen from the samples of up to seven days, the total urine volume
// typed; shows the clearance and the 24-hour urinary protein, stores them on
// the urine sample and queues the reports of both samples.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "review/CreatClear.h"
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class frmCreatClear : public Screen {
    Q_OBJECT
public:
    explicit frmCreatClear(QWidget* parent = nullptr);

    void SuggestNumbers();
    void calculate();
    void bRefresh_Click();
    void cSerum_Click();
    void cUrine_Click();
    void tvolume_LostFocus();
    void cmdSave_Click();
    void bprintserum_Click();
    void bprinturine_Click();

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* bRefresh;
    QComboBox* cSerum;
    QComboBox* cUrine;
    QLineEdit* tvolume;
    // Index 0 the serum panel, 1 the urine panel.
    std::array<QLabel*, 2> lname;
    std::array<QLabel*, 2> lchart;
    std::array<QLabel*, 2> ldob;
    std::array<QLabel*, 2> lcomment;
    QLabel* lserumdate;
    QLabel* lurinedate;
    QLabel* lsc;
    QLabel* luc;
    QLabel* lup;
    QLabel* lupc;
    QLabel* lcc;
    QLabel* lblSerCreat;
    QLabel* lblUrnCreat;
    QLabel* lblUrnProt;
    QLabel* lblUrnProt24;
    QLabel* lblCreatClear;
    QPushButton* bprintserum;
    QPushButton* bprinturine;
    QPushButton* cmdSave;
    QPushButton* bcancel;

protected:
    void Form_Activate() override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showSerum();
    void showUrine();
    void queue(review::CreatReport which, const QString& procedure);
    // After a refused save or print: both samples as stored now, the values
    // worked out again from the volume in the box.
    void showStoredPair();
    // Yes to the guard's question, and Save: false when nothing was stored.
    bool saveTyped();
    // Before the urine sample whose collection the volume box holds is put
    // away: the typing asked about, then the box emptied. False: the user
    // stays with the pair shown.
    bool putVolumeAway();

    review::CreatUnits m_units;
    review::SerumSide m_serum;
    review::UrineSide m_urine;
    review::CreatValues m_values;
    bool m_listed = false; // the lists were filled since the screen opened
    // The volume typed, against the box after the last save.
    EditRecord* m_typed = nullptr;
    // The urine sample whose collection the volume box holds; 0 while none
    // was chosen with it (a volume typed first is the next urine sample's).
    qint64 m_volumeOf = 0;
};

} // namespace qv
