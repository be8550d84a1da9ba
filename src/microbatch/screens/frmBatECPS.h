#pragma once
// Faeces culture batch: the E. coli O157 and Campylobacter culture results of
// the samples that requested them; the screen closes after saving.
#include "frame/widgets/Screen.h"
#include "microbatch/FaecesCulture.h"

class QPushButton;

namespace qv {

class FlexGrid;

class frmBatECPS : public Screen {
    Q_OBJECT
public:
    explicit frmBatECPS(QWidget* parent = nullptr);

    FlexGrid* grdCul[2]; // E. coli O157, Campylobacter
    QPushButton* cmdSet[2];
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void load0157();
    void LoadCamp();

protected:
    // Results entered and not saved are asked about before the screen closes.
    bool Form_QueryUnload() override;

private:
    void fill(int i, const QList<CultureBatchRow>& rows);
    void grdCul_Click(int i);
    void cmdSave_Click();
    // The rows whose result the user changed.
    QList<CultureBatchRow> changed(int i) const;

    QList<CultureBatchRow> m_listed[2];
    bool m_saved = false;
};

} // namespace qv
