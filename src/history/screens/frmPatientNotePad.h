#pragma once
// Dated, signed notes about a patient, one list per discipline tab: the
// patient's own notes when the sample's chart number has a value, the
// sample's otherwise.
#include "frame/widgets/Screen.h"
#include "history/NotePad.h"
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qv {

class FlexGrid;
class LeaveGuard;

class frmPatientNotePad : public Screen {
    Q_OBJECT
public:
    explicit frmPatientNotePad(QWidget* parent = nullptr);

    // Set by the opener: the sample as typed, and "General" or "Microbiology".
    QString SampleID;
    QString Caller;

    void cmdAddComments_Click(int index);
    void cmdEdit_Click(int index);
    void cmdDelete_Click(int index);
    void LoadComments();
    history::NoteKey noteKey() const;

    QTabWidget* SSTab;
    std::array<FlexGrid*, 4> grid;
    std::array<QPlainTextEdit*, 4> txtComments;
    std::array<QPushButton*, 4> cmdAddComments;
    std::array<QPushButton*, 4> cmdEdit;
    std::array<QPushButton*, 4> cmdDelete;
    QLabel* lblSampleIDD;
    QLabel* lblChartNoD;
    QLabel* lblSurNameD;
    QLabel* lblForeNameD;
    QLabel* lblAddressD;
    QLabel* lblSexD;
    QLabel* lblDOBD;
    QLabel* lblAgeD;
    QLabel* lblSampleDateD;
    QLabel* lblDemoDateD;
    QPushButton* cmdClose;

protected:
    void Form_Activate() override;

private:
    void Load();
    void LoadDemo();
    void LoadDescipline(int index);
    void addNoteRow(int index, const history::Note& note);
    void removeSelectedRow(int index);
    QString tabCaption(int index) const;
    bool addTyped(int index);
    bool noteTyped(int index) const;

    QString m_chart;
    // The sample whose details were read (the label shows it); empty when none.
    QString m_sampleShown;
    // The text Edit took into each note box: a note taken back unchanged is
    // still stored, so leaving then loses nothing.
    std::array<QString, 4> m_takenForEdit;
    bool m_loaded = false;
    // Each tab's note box alone, for Edit, which replaces only that box.
    std::array<LeaveGuard*, 4> m_boxGuard{};
};

} // namespace qv
