#pragma once
// The immunology bench's batch screens: the autoimmune panel of the samples of
// a number range (frmImmBatch) and the HIV screen of every number of a range
// (frmBatchHiv).
#include "frame/widgets/Screen.h"
#include "review/ImmunologyBatch.h"
#include <QSet>
#include <array>

class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmImmBatch : public Screen {
    Q_OBJECT
public:
    explicit frmImmBatch(QWidget* parent = nullptr);
    ~frmImmBatch() override;

    void cmdCo_Click();
    void gBio_Click();
    void cmdNeg_Click(int index);
    void cmdSave_Click();

    QLineEdit* txtFrom;
    QLineEdit* txtTo;
    QPushButton* cmdCo;
    FlexGrid* gBio;
    QLineEdit* tInput;
    std::array<QPushButton*, 4> cmdNeg;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rangeBoxLeft(QLineEdit* box);
    bool tInput_Key(int key);
    void tInput_Change();
    void placeBox(int row, int col);
    bool editable(int row, int col) const;
    // A cell's text as entered by the user; it is stored on "Save".
    void enter(int row, int col, const QString& text);

    QList<review::AutoimmuneRow> m_rows; // as listed, one per data row
    QSet<QPair<int, int>> m_entered;      // (row, column) entered since the list was filled
    int m_boxRow = -1, m_boxCol = -1;
    bool m_placing = false;
};

class frmBatchHiv : public Screen {
    Q_OBJECT
public:
    explicit frmBatchHiv(QWidget* parent = nullptr);

    void cmdSet_Click();
    void grdHiv_Click();
    void cmdSave_Click();

    QLineEdit* txtFrom;
    QLineEdit* txtTo;
    QPushButton* cmdSet;
    FlexGrid* grdHiv;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

private:
    void empty();
    QList<review::HivRow> m_rows; // as listed, one per data row
};

} // namespace qv
