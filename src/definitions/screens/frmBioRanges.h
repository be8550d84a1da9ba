#pragma once
// The versioned editor of a chemistry department's test definitions: five
// tabs (codes, normal and flag ranges, plausible/auto-validation/delta,
// masks, print sequence) of the selection chosen by the filters. A click on a
// cell changes it and saves the test as a new version; the print sequence is
// rewritten in place when a move button is released.
#include "definitions/VersionedDefinitions.h"
#include "frame/widgets/Screen.h"
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

class FlexGrid;
class HeldRepeat;

class frmBioRanges : public Screen {
    Q_OBJECT
public:
    explicit frmBioRanges(QWidget* parent = nullptr);

    // The tab shown and filled at load.
    int ViewTab = 0;

    std::array<QRadioButton*, 3> optDiscipline{};  // Biochemistry, Immunology, Endocrinology
    std::array<QRadioButton*, 2> optLongOrShort{}; // Long Names, Short Names
    QComboBox* cmbSampleType;
    QComboBox* cmbCategory;
    QComboBox* cmbHospital;
    QTabWidget* SSTab1;
    FlexGrid* gCodes;
    FlexGrid* gNormal;
    FlexGrid* gPlausible;
    FlexGrid* gMasks;
    FlexGrid* gSequence;
    QPushButton* bMoveUp;
    QPushButton* bMoveDown;
    QPushButton* cmdAddAgeSpecific;
    QPushButton* cmdExcel;
    QPushButton* cmdCancel;
    QLabel* lblExcelInfo;

    const QString& expandedTest() const { return m_expanded; }

    void FillCurrentTab();
    void FillCodes();
    void FillNormal(int keepTopRow = 0);
    void FillPlausible();
    void FillMasks();
    void FillSequence();
    void gCodes_Click();
    void gNormal_Click();
    void gPlausible_Click();
    void gMasks_Click();
    void gSequence_Click();
    void cmdAddAgeSpecific_Click();
    void cmdExcel_Click();
    void SaveSequence();

protected:
    void Form_Activate() override;

private:
    QString prefix() const;
    DefinitionSelection selection();
    VersionedTest testOf(FlexGrid* g, int row);
    void disciplineChosen(int index);
    void namesView();
    void move(int step);
    // The answer to a prompt about a cell; none when cancelled or empty.
    std::optional<QString> ask(const QString& prompt, const QString& current);
    void toggle(FlexGrid* g, int row, int col);
    void saveCodes(int row);
    void notSaved();
    void saveNormal(int row);
    void savePlausible(int row);
    void saveMasks(int row);

    QStringList m_units;
    QString m_expanded;
    int m_marked = -1; // the highlighted row of the print sequence
    bool m_loaded = false;
};

// The long name in the add button's caption: after "&Add ", cut at the first " Age".
QString LongNameFromAddCaption(const QString& caption);

} // namespace qv
