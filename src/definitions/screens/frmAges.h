#pragma once
// The age bands of one test of one department: move a band's upper age (the
// later bands follow), append a band after the last, remove a band. The
// caller sets Discipline, Analyte, SampleType, Cat and Analyser, shows the
// screen and refills its own bands when it closes.
#include "definitions/AgeBands.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmAges : public Screen {
    Q_OBJECT
public:
    explicit frmAges(QWidget* parent = nullptr);

    QString Discipline;
    QString Analyte;
    QString SampleType;
    QString Cat;
    QString Analyser;

    QLabel* lblParameter;
    QLabel* lblSampleType;
    FlexGrid* grdAge;
    QComboBox* cmbYear;
    QComboBox* cmbMonth;
    QComboBox* cmbDay;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

    const AgeBands& bands() const { return m_bands; }
    // The selected band's index, -1 when none.
    int selected() const { return m_selected; }

    void grdAge_Click();
    void pickerChosen(QComboBox* picker);
    void cmdSave_Click();
    // A new upper age picked for the selected band and not saved.
    bool upperAgeChanged() const;
    void cmdAdd_Click();
    void cmdRemove_Click();

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    // Save, and the guard's Yes: false when the bound was refused (the
    // pickers stay for another choice).
    bool saveUpperAge();
    // The days the pickers hold, under the department's rule.
    int pickedDays(const BandSetKey& key) const;
    bool keyOf(BandSetKey* key) const;
    QString procedure(const char* verb) const;
    void listBands();
    void showBands();
    void select(int index);
    void showPickers(bool on);

    AgeBands m_bands;
    int m_selected = -1;
    bool m_activated = false;
    bool m_pickersTouched = false;
};

} // namespace qv
