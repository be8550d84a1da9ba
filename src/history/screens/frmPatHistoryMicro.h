#pragma once
// The recent samples of one specimen site with the organisms grown, across
// all patients, opened from the microbiology entry screen when a site is
// chosen; a click on a lab number opens that patient's microbiology report.
#include "frame/widgets/Screen.h"
#include "history/MicroSiteHistory.h"

class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmPatHistoryMicro : public Screen {
    Q_OBJECT
public:
    explicit frmPatHistoryMicro(QWidget* parent = nullptr);

    // The specimen site listed; set before the screen is shown.
    QString StrSite;
    // Accepted from the caller and not kept.
    void setEditScreen(QWidget*) {}

    // ---- handlers ----
    void FillG();
    void g_Click();

    // The sample of a grid row (null for the heading or the empty row).
    const history::MicroSiteSample* sampleAt(int gridRow) const;

    // ---- controls ----
    FlexGrid* g;
    QPushButton* bCancel;
    QLabel* lblInfo;

protected:
    void Form_Activate() override;

private:
    void LocalFillG();

    QList<history::MicroSiteSample> m_samples;
    bool m_loaded = false;
};

} // namespace qv
