#pragma once
// Lactose, urea, screen and purity readings of up to four organisms and the
// selenite broth of samples with a positive plate or selenite; the screen
// closes after saving. No menu opens it.
#include "frame/widgets/Screen.h"
#include "microbatch/FaecesCulture.h"

class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmBatLactose : public Screen {
    Q_OBJECT
public:
    explicit frmBatLactose(QWidget* parent = nullptr);

    FlexGrid* grdLact;
    // Index k = 1 to 5 (0 unused): the set buttons of group k.
    QPushButton* bu[LactoseGroups + 1] = {};
    QPushButton* bl[LactoseGroups + 1] = {};
    QPushButton* br[LactoseGroups + 1] = {};
    QPushButton* bp[LactoseGroups + 1] = {};
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void FillG();
    // The rows whose cells differ from what was listed.
    QList<LactoseBatchRow> changedRows() const;

private:
    void grdLact_Click();
    void setColumn(int col, const QString& value);
    void cmdSave_Click();
    // Save and Yes to the guard's question: false when nothing was written.
    bool saveRows();
    // The cells back as listed (No to the guard's question).
    void showListed();
    // After a save refused because a row changed elsewhere: the rows listed
    // again, the cells the user set put back over them.
    void relistKeepingTyped();
    // The rows of m_listed into the grid.
    void showRows();

    QList<LactoseBatchRow> m_listed; // as listed, or as last saved
};

} // namespace qv
