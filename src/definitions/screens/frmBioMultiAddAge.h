#pragma once
// The age bands of one chemistry test for one sample type, hospital and
// category, opened from the versioned definition editor: add a band above the
// top one, move a band's upper age (365-day years, 30-day months), remove a
// band. The rows are changed in place.
#include "definitions/AgeBands.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmBioMultiAddAge : public Screen {
    Q_OBJECT
public:
    explicit frmBioMultiAddAge(QWidget* parent = nullptr);

    QString Analyte;
    QString SampleType;
    QString Hospital;
    QString Category;
    QString Discipline;

    QLabel* lblParameter;
    QLabel* lblDiscipline;
    FlexGrid* grdAges;
    QComboBox* cY;
    QComboBox* cM;
    QComboBox* cD;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    const AgeBands& bands() const { return m_bands; }
    int highlighted() const { return m_highlighted; }

    void grdAges_Click();
    void comboChosen();
    void cmdSave_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    // A new upper age chosen for the highlighted band and not saved.
    bool upperAgeChanged() const;

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    // The checks before an action; false (and a message) when one fails.
    bool checks(bool withCategory);
    bool keyOf(BandSetKey* key) const;
    void fill();
    void showBands();
    void showCombos(bool on);
    int chosenDays() const;

    AgeBands m_bands;
    int m_highlighted = -1;
    bool m_activated = false;
    bool m_combosTouched = false; // an entry was chosen since the band's preset
    bool m_repeated = false;      // the bands listed are more than one analyser's, or one is stored twice
};

} // namespace qv
