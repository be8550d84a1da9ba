#pragma once
// The blood-culture identification screen: the bench identification tests of
// isolates 1 to 6 of one sample (the rows the sample screen's identification
// tab shows for 1 to 4). Opened from the blood-culture tab with the
// patient's header filled in; loads when opened and after its own save.
#include "frame/widgets/Screen.h"
#include "micro/Isolates.h"
#include "micro/screens/SampleHeader.h"
#include <QMap>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class frmEditIdentification : public Screen {
    Q_OBJECT
public:
    explicit frmEditIdentification(QWidget* parent = nullptr);

    void setHeader(const BloodCultureHeader& h);
    qint64 SampleIDWithOffset = 0;
    void GetSampleIDWithOffset();
    void LoadIdent();
    // False when the tests could not be stored (the entries stay on show).
    bool SaveIdent();
    // Entries changed since the load or the last save.
    bool unsaved() const;
    void cmdSaveMicro_Click();
    void cmdCancel_Click();
    void cmdViewReports_Click();

    SampleHeader* header;
    std::array<QGroupBox*, 7> FrameExtras{};
    std::array<QComboBox*, 7> cmbGram{}, cmbWetPrep{};
    std::array<QLineEdit*, 7> txtZN{}, txtIndole{}, txtCoagulase{}, txtCatalase{}, txtOxidase{}, txtReincubation{},
        txtNotes{};
    QPushButton* cmdSaveMicro;
    QPushButton* cmdCancel;
    QPushButton* cmdViewReports;

    micro::IdentEntry shown(int n) const;

protected:
    void showEvent(QShowEvent* e) override;
    // Unsaved entries are asked about before the screen closes.
    bool Form_QueryUnload() override;

private:
    void boxClicked(QLineEdit* box);
    bool m_loaded = false;
    QMap<int, micro::IdentEntry> m_loadedEntries;
    // Each isolate's row as read (none: no row), for the save over it.
    QMap<int, std::optional<micro::LoadedValues>> m_rowsRead;
    // After that refusal: the rows as stored now are the rows read; the
    // isolates nobody typed into show them, the typed ones keep the typing.
    void readAgainKeepingTyped();
};

} // namespace qv
