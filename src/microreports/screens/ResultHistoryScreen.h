#pragma once
// The isolate and sensitivity history screens: one sample's rows of a result
// table, its repeat rows and its audit copies, each in its own grid, read
// again from the database every time the screen becomes active.
#include "frame/widgets/Screen.h"
#include "microreports/ChangeHistory.h"
#include <array>

class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class ResultHistoryScreen : public Screen {
    Q_OBJECT
public:
    // The number as typed (without offset), shown in lblSampleID; the grids
    // are read for this number, never for the label's text.
    void setSampleID(const QString& typed);

    // The three grids, current first; a failed read is logged and the next still runs.
    void FillGrids();

    QLabel* lblSampleID;
    FlexGrid* grdCurrent;
    FlexGrid* grdRepeat;
    FlexGrid* grdArc;
    QPushButton* cmdCancel;

protected:
    using Rows = QList<QStringList> (*)(qint64, HistoryGrid);
    using Headings = QString (*)(HistoryGrid);
    ResultHistoryScreen(const QString& caption, const QString& module, Rows rows, Headings headings, QWidget* parent);
    void Form_Activate() override { FillGrids(); }

private:
    void fill(FlexGrid* grid, HistoryGrid which, const QString& procedure);

    QString m_typed;
    QString m_module;
    Rows m_rows;
    Headings m_headings;
};

} // namespace qv
