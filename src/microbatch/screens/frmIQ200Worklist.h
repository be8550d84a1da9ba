#pragma once
// The urine work list: the validated urine samples the urinalysis analyser
// measured in a window of days and times that need microscopy (a listed ward,
// a child, a pregnancy or a count above its limit), with their counts; samples
// with counts within their limits are listed without them. Printing the list
// marks its samples as work-listed; the export marks nothing.
#include "frame/widgets/Screen.h"
#include "microbatch/Urinalysis.h"
#include <array>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmIQ200Worklist : public Screen {
    Q_OBJECT
public:
    explicit frmIQ200Worklist(QWidget* parent = nullptr);

    QDateEdit* calFrom;
    QDateEdit* calTo;
    QLineEdit* tFromTime;
    QLineEdit* tToTime;
    // 0 new, 1 previous, 2 all work-list samples.
    std::array<QRadioButton*, 3> optDisplay{};
    FlexGrid* grdReport;
    QPushButton* cmdSearch;
    QPushButton* cmdPrint;
    QPushButton* cmdExcel;
    QPushButton* cmdCancel;
    QLabel* lblExcelInfo;

    // The lines of the last search.
    const QList<IQ200WorkListLine>& lines() const { return m_lines; }

    void ClearGrid();

private:
    void cmdSearch_Click();
    void cmdPrint_Click();
    void cmdExcel_Click();
    // The window's two ends as the user set them ("04/May/2001 08:30").
    QString fromText() const;
    QString toText() const;
    QString title() const;
    void printWorkList();

    QList<IQ200WorkListLine> m_lines;
    QString m_from, m_to;
};

} // namespace qv
