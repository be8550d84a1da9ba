#pragma once
// The manual differential counter: while "Enter Results" is chosen every key
// typed on the screen counts one cell of the row whose key it is (the key
// never reaches a box); the screen beeps at 100 cells and then takes no more.
// "Change keys or wording" lets the keys through to the boxes. Save stores the
// count for the sample (and, ticked, the keys and names for the laboratory).
// The opener sets SampleID, LoadDiff, HaemValidated and the white count
// (setWBC), runs Form_Load() and shows the screen modally.
#include "frame/widgets/Screen.h"
#include "results/Differentials.h"
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class frmDifferentials : public Screen {
    Q_OBJECT
public:
    explicit frmDifferentials(QWidget* parent = nullptr);

    QString SampleID;
    bool LoadDiff = false;
    // The haematology result is validated: the screen only shows.
    bool HaemValidated = false;
    // Runs after a save (the entry screen's "Film" button turns blue).
    std::function<void()> onSaved;

    // The white count on the haematology tab: the absolutes are worked out
    // from it and the save stores it. lWBC shows it and is never read back.
    void setWBC(const QString& wbc);
    void Form_Load();
    void LoadDefaultDiffTitles();
    // A key typed on the screen; true when it was taken (not passed to a box).
    bool Form_KeyPress(const QString& text);
    void bClear_Click();
    void bSave_Click();
    qint64 runningTotal() const { return m_counter.total; }

    std::array<QLineEdit*, DiffRows> tKey{};
    std::array<QLineEdit*, DiffRows> tCell{};
    std::array<QLineEdit*, DiffRows * 2> tCount{};
    QLabel* lWBC;
    QLabel* lblOper;
    QGroupBox* Frame1;
    QCheckBox* cPrint;
    std::array<QRadioButton*, 2> oEnter{};
    QCheckBox* oSaveSettings;
    QPushButton* bSave;
    QPushButton* bCancel;
    QPushButton* bClear;

protected:
    // Cells counted and not saved are a film counted again: Exit, Escape and
    // closing ask first.
    bool Form_QueryUnload() override;
    void Form_Unload() override;

private:
    QString m_wbc;
    DiffTable readTable() const;
    void showTable(const DiffTable& t);

    DiffCounter m_counter;
    // The table as loaded or saved; anything else on show is unsaved work.
    DiffTable m_stored;
};

} // namespace qv
