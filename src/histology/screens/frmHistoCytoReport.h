#pragma once
// The year's histology or cytology cases with a report, newest run first:
// sorted on screen, printed in pages of 75 rows, exported to a spreadsheet.
#include "frame/widgets/Screen.h"
#include "histology/CaseNumbers.h"

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmHistoCytoReport : public Screen {
    Q_OBJECT
public:
    explicit frmHistoCytoReport(QWidget* parent = nullptr);

    CaseDept dept() const;
    void PopulateYear();
    void cmdSearch_Click();
    void cmdPrint_Click();
    void cmdExcel_Click();
    // The number of result rows (the placeholder row not counted).
    int resultRows() const;

    QRadioButton* optHistoSamples;
    QRadioButton* optCytoSamples;
    QComboBox* cmbYear;
    QPushButton* cmdSearch;
    QPushButton* cmdPrint;
    QPushButton* cmdExcel;
    QPushButton* cmdExit;
    FlexGrid* g;
    QFrame* fraProgress;
    QProgressBar* pbProgress;
    QLabel* lblProgress;
    QLabel* lblExcelInfo;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void g_Click();
    void PrintHeaderPortrait(int page, const QString& pages);
    double footerHeight();
    void PrintFooterPortrait();
    void layColumns(int rows);
    void printRow(int row);
    void rule();
    QString title() const;

    bool m_descending = true;
    int m_widths[5] = {}; // the printout's columns, from layColumns
    // What the rows on show were searched for: the printout and the sheet are
    // titled by them, not by a department or year chosen since.
    CaseDept m_shownDept = CaseDept::Histology;
    QString m_shownYear;
};

} // namespace qv
