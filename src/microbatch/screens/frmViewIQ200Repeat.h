#pragma once
// The urinalysis analyser's repeat runs of one sample: the user marks one run
// (its rows agree to the minute) and copies it over the sample's main results,
// or deletes every repeat. Opened by the urine tab's "View Repeat", which
// reloads its analyser results once this closes.
#include "frame/widgets/Screen.h"
#include "microbatch/Urinalysis.h"
#include <QSet>

class QLabel;
class QPushButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmViewIQ200Repeat : public Screen {
    Q_OBJECT
public:
    explicit frmViewIQ200Repeat(QWidget* parent = nullptr);

    // The sample number with the microbiology offset; set before showing.
    qint64 SampleID = 0;

    FlexGrid* g;
    QLabel* lblInfo;
    QPushButton* cmdTransfer;
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;

    // Indexes of the marked rows (from 0, below the heading).
    const QSet<int>& marked() const { return m_marked; }

    void FillG();

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    void g_Click();
    void cmdTransfer_Click();
    void cmdDelete_Click();
    void paintMarks();

    bool m_filled = false;
    // The sample's urine results validated or locked when the list was read.
    bool m_closed = false;
    EditRecord* m_urineLocks = nullptr;
    QList<IQ200RepeatRow> m_rows;
    QSet<int> m_marked;
};

} // namespace qv
