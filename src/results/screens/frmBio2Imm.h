#pragma once
// Validated biochemistry results of the sample on the entry screen, chosen row
// by row (red) and copied onto the immunology (frmBio2Imm) or endocrinology
// (frmBio2End) report. Opened modally by the tabs' "Get Bio Tests" buttons.
#include "frame/widgets/Screen.h"
#include "results/ChemistryStore.h"
#include <QList>
#include <QSet>
#include <QStringList>

class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;
class frmEditAll;

class BioTransferScreen : public Screen {
    Q_OBJECT
public:
    // Lists the validated rows of the entry screen's biochemistry grid.
    void Form_Load(frmEditAll& entry);

    // Turns a row red (chosen) or back to white.
    void grdB2I_Click();
    // Copies the chosen rows, top to bottom, each as listed, all or none;
    // closes when they were copied, stays open after a refusal or a failure.
    void cmdCopy_Click();
    void cmdCancel_Click();

    // The short names of the chosen rows, in grid order.
    QStringList chosen() const;

    FlexGrid* grdB2I;
    QPushButton* cmdCopy;
    QPushButton* cmdCancel;

protected:
    BioTransferScreen(bool toEndocrinology, QWidget* parent);

private:
    bool m_toEnd;
    qint64 m_sample = 0;
    // The result behind each row listed (the row's data is its place here).
    QList<ShownResult> m_listed;
    // The rows chosen (their places in m_listed); red shows them.
    QSet<int> m_chosen;
};

class frmBio2Imm final : public BioTransferScreen {
    Q_OBJECT
public:
    explicit frmBio2Imm(QWidget* parent = nullptr);
};

class frmBio2End final : public BioTransferScreen {
    Q_OBJECT
public:
    explicit frmBio2End(QWidget* parent = nullptr);
    QLabel* Label1;
};

// Sets the entry screen's calculated results, the eGFR of its add row and the
// copies to immunology and endocrinology (ChemistrySideScreens).
void RegisterCalculatedResults();

} // namespace qv
