#pragma once
// Urine microscopy batch entry: white and red cells, crystals, casts and
// three miscellaneous findings of many samples in one grid, with their
// take-out and validation marks, saved at once.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/modListColours.h"
#include "microbatch/UrineBatch.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmBatchUrine : public Screen {
    Q_OBJECT
public:
    explicit frmBatchUrine(QWidget* parent = nullptr);
    ~frmBatchUrine() override;

    enum Column {
        ColNumber = 0, ColNormal, ColWCC, ColRCC, ColCrystals, ColCasts, ColMisc0, ColMisc1, ColMisc2, ColDisplay,
        ColValid
    };

    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QRadioButton* optUnResulted;
    QRadioButton* optNotValid;
    QPushButton* bsearch;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdXL;
    QLabel* lblExcelInfo;
    FlexGrid* grdUrn;
    QLineEdit* txtInput;
    QListWidget* lstU;

    void FillG();
    // The list of a column heading: "Crystals" CR, "Casts" CA, "Miscellaneous" MI.
    void FillU(const QString& heading);
    // Stores the changed rows and lists again; false when nothing could be stored.
    bool SaveDetails();
    // The rows the user changed since they were listed.
    QList<UrineBatchEdit> changedRows() const;
    // After a refused save: the rows as stored now under what the user typed.
    void rereadKeepingTyped();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void grdUrn_Click();
    bool txtInput_Key(int key, Qt::KeyboardModifiers mods);
    void txtInput_Click();
    void txtInput_LostFocus();
    bool lstU_Key(int key, Qt::KeyboardModifiers mods);
    void lstU_DblClick();

    // The value of a result cell, kept with its colours, and shown.
    void setCell(int row, int col, const QString& text);
    void setColouredCell(int row, int col, const ColouredCell& cell);
    // The count in the box into its cell, on a key that moves the box on.
    void takeBox(int row, int col);
    QString cellText(int row, int col) const;
    void openBox(int row, int col);
    void openList(int row, int col);
    void placeList(int row, int col);
    void hideEditors();
    int lastRow() const;
    // A road that lists again (Search, the selection): the changes asked about first.
    void listAgain();

    ColourList m_ww, m_rr;
    QList<UrineBatchRow> m_listed;    // as listed, one per data row
    QList<UrineMicroscopy> m_shown;   // as the grid shows them now
    QList<bool> m_validRead;          // section U as last read, against which a Valid cell is the user's
    int m_entryRow = -1, m_entryCol = -1;
    bool m_skip = false;              // the next grid click only clears it
    bool m_moving = false;            // the screen itself moves the box or the list
    StoredColour m_boxFore, m_boxBack; // the colours the entry box carries
    // The count typed in the entry box, against the cell it opened on; what
    // reached the grid is in changedRows().
    EditRecord* m_entry = nullptr;
};

} // namespace qv
