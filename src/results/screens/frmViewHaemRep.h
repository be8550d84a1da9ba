#pragma once
// The haematology repeats viewer: the current result (row 2) and the repeat
// runs (row 4 on) side by side, in the columns of the code list
// "HaemRepeatTests". A repeat row is chosen by a click; Swap and Move put its
// values (FBC/Retics, ESR, as ticked) in place of the current result and
// close the viewer, Delete removes it after asking. A "Y" in column 0 of a
// repeat opens its analyser flags. Each grid row keeps its run as row data.
#include "frame/widgets/Screen.h"
#include "results/HaemRepeatRuns.h"
#include <QList>
#include <functional>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmViewHaemRep : public Screen {
    Q_OBJECT
public:
    explicit frmViewHaemRep(QWidget* parent = nullptr);

    // The entry screen that opened the viewer.
    QWidget* EditForm = nullptr;
    // The sample whose runs are shown, swapped, moved and deleted, as the
    // opener holds it; lSampleID shows it and is never read back.
    void setSample(qint64 sample);

    void FillG();
    void g_Click(int row, int col);
    void bswap_Click();
    void bmove_Click();
    void bdelete_Click();
    // The run of a grid row (null for the headings, the empty row or none).
    const HaemRun* runOfRow(int row) const;

    QLabel* lSampleID;
    QLabel* lname;
    QLabel* lRunDate;
    FlexGrid* g;
    QPushButton* bswap;
    QPushButton* bmove;
    QPushButton* bdelete;
    QPushButton* bcancel;
    QCheckBox* chkFBCRec;
    QCheckBox* chkESR;
    QCheckBox* chkRetics;

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    // Runs a swap, move or delete; a run changed meanwhile is told and the
    // stored runs shown (false).
    bool runsSaved(const QString& procedure, const QString& caption, const std::function<void()>& write);
    void showChoice(bool on);
    qint64 sample() const;
    const HaemRun* currentRun() const;
    HaemCarry carry() const;

    qint64 m_sample = 0;
    QList<HaemRepeatColumn> m_columns;
    QList<HaemRun> m_runs;
    int m_selected = -1;
    bool m_filled = false;
};

} // namespace qv
