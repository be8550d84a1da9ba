#pragma once
// The error log screen: the newest rows of ErrorLog with one filter (module,
// procedure or machine), sorted by a click on a heading, deleted by selection
// and exported to a spreadsheet.
//
//   qv::Screen::instance<qv::frmSystemErrorLog>().showModal();
#include "frame/widgets/Screen.h"
#include "frame/core/ErrorLogView.h"
#include <QHash>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qv {

class FlexGrid;

class frmSystemErrorLog : public Screen {
    Q_OBJECT
public:
    // Grid columns.
    enum Column { colBlank, colDateTime, colModule, colProcedure, colLine, colSql, colDescription, colUser,
                  colMachine, colEvent, colApp, colGuid, colCount };

    explicit frmSystemErrorLog(QWidget* parent = nullptr);

    QComboBox* cmbModule;
    QComboBox* cmbProcedure;
    QComboBox* cmbMachine;
    QLabel* lblMaxRecords;
    QSpinBox* udMaxRecords;   // the number of rows listed (50 at first)
    FlexGrid* grdErrors;
    QPushButton* cmdDelete;   // shown while the selection spans several cells
    QPushButton* cmdExcel;
    QPushButton* cmdBack;
    QLabel* lblExcelInfo;

    void Form_Load();
    void FillFilters();
    void FillGrid();
    void cmbFilter_Click(QComboBox* chosen);
    // A mouse button released over the grid, at that cell.
    void grdErrors_MouseUp(int mouseRow, int mouseCol);
    void cmdDelete_Click();
    void cmdExcel_Click();

private:
    bool m_sortToggle = false;
    // The rows listed, by their identifier, as read: Delete removes a row only
    // while it still holds what the list showed.
    QHash<QString, ErrorLogRowShown> m_shown;
};

} // namespace qv
