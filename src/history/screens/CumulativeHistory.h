#pragma once
// The frame every cumulative history screen shares: the patient labels, the
// result-count choice, "Ignore chart number", the date range, the sample list,
// the result grid `g` with its fetching panel and legend, the trend chart `pb`
// with its plot dates, the printer choice and the previous-samples count, the
// export, and the inactivity close.
//
// A member screen derives from it and gives its own reads:
//   fillSamples(countText)  the sample list (mutableGrid().samples) for a
//                           count text that resultCountLimit accepts (or any
//                           text, where unknownCountShowsNoSamples()); false
//                           when none (the sample columns are then cleared)
//   fillRows(progress)      the test rows and their cells (grid().rows...)
//   exportTitle()           the title lines of the export
//   printReport()           the cumulative report on the current printer
// and, where its grid or chart differ, paintGrid(), chartMinDays(),
// chartSetsTest(). Every activation refills the screen.
#include "frame/widgets/Screen.h"
#include "history/Cumulative.h"
#include <QColor>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace qv {

class FlexGrid;

// The back and fore colours of a flagged result cell as the site's colour
// options give them; white and black for a cell without a flag.
std::pair<QColor, QColor> flagColours(history::CumulativeFlag flag);

// The chart box: draws a point table (twips) and reports where the pointer is.
class CumulativeChartBox : public QWidget {
    Q_OBJECT
public:
    explicit CumulativeChartBox(QWidget* parent = nullptr);
    void setTable(const history::ChartTable& t);
    const history::ChartTable& table() const { return m_table; }
    int widthTwips() const;
    int heightTwips() const;
    void clearChart();

Q_SIGNALS:
    void pointerMoved(int xTwips, int yTwips);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    history::ChartTable m_table;
};

class CumulativeHistory : public Screen {
    Q_OBJECT
public:
    explicit CumulativeHistory(QWidget* parent = nullptr);

    // What the opener sets before the modal show (Tn "" is the working site):
    // kept, and shown by the patient labels; the screen never reads them back.
    void setPatient(const QString& chart, const QString& name, const QString& dob, const QString& sex,
                    const QString& aandE, const QString& tn);
    // The patient the opener handed over, with "Ignore chart number".
    history::CumulativeKey patient() const;
    // The patient with the sex of the newest sample shown (none without
    // samples), as the per-sample collection fills take it.
    history::CumulativeKey patientBySample() const;
    const history::CumulativeGrid& grid() const { return m_grid; }
    const history::ChartTable& chartTable() const { return pb->table(); }

    // ---- handlers ----
    void FillSequence();
    void cmbResultCount_Change();
    void chkChartNumber_Click();
    void cmdRefresh_Click();
    void DrawChart();
    void FillCombos();
    void cmdExcel_Click();
    void cmdPrint_Click();
    void pb_MouseMove(int xTwips, int yTwips);

    // ---- patient labels ----
    QLabel* lblName;
    QLabel* lblDoB;
    QLabel* lblChart;
    QLabel* lblSex;
    QLabel* lblAandE;
    QLabel* Tn;
    // ---- choices ----
    QComboBox* cmbResultCount;
    QCheckBox* chkChartNumber;
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* cmdRefresh;
    // ---- grids ----
    FlexGrid* gDem;
    FlexGrid* g;
    QProgressBar* pnlFetching;
    QGroupBox* fraHL;
    QLabel* Lbl1;
    // ---- chart ----
    QGroupBox* Frame1;
    QComboBox* cmbPlotFrom;
    QComboBox* cmbPlotTo;
    QPushButton* cmdGo;
    CumulativeChartBox* pb;
    QLabel* lblMaxVal;
    QLabel* lblMeanVal;
    QLabel* lblTest;
    // ---- print, export, exit ----
    QGroupBox* Frame2;
    QPushButton* cmdPrint;
    QComboBox* cmbPrinter;
    QSpinBox* udPrevious;
    QLabel* lblPrevious;
    QPushButton* cmdExcel;
    QLabel* lblExcelInfo;
    QPushButton* bcancel;
    QProgressBar* PBar;

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    virtual bool fillSamples(const QString& countText) = 0;
    virtual void fillRows(const std::function<void(int, int)>& progress) = 0;
    virtual QString exportTitle() const = 0;
    virtual void printReport() = 0;
    // Lays grid() into g; the default: NV marks in row 0, headings in rows 1
    // to 3, tests from row 4 with code, short name and range before the samples.
    virtual void paintGrid();
    // The chart's smallest span that is not drawn (days).
    virtual int chartMinDays() const { return 0; }
    virtual bool chartSetsTest() const { return true; }
    // The grid column whose text names the charted test.
    virtual int chartTestColumn() const { return 1; }
    // Run at every activation before the fill (a member that resets its range).
    virtual void beforeActivationFill() {}
    // The date-range refresh refuses a From after the To.
    virtual bool checksDateOrder() const { return true; }
    // A result-count text that is none of the offered counts shows no samples
    // (fillSamples gets it); otherwise it fills nothing and the grid stays.
    virtual bool unknownCountShowsNoSamples() const { return false; }
    // The first column of g holding a sample.
    virtual int firstSampleColumn() const { return 3; }
    // The module name errors are logged under.
    QString moduleName() const { return objectName(); }

    // How a member with a heading block of its own lays grid() into g: the
    // heading rows, the widths of the columns before firstSampleColumn(), the
    // column holding the headings down from row 0, further fixed captions,
    // and the texts down each sample column from row 0 and along each test row
    // from column 0.
    struct GridCaption {
        int row = 0;
        int col = 0;
        QString text;
    };
    struct GridLook {
        int headingRows = 4;
        QList<int> leadWidths;
        int headingColumn = 0;
        QStringList headings;
        QList<GridCaption> captions;
        int sampleWidth = 1500;
        std::function<QStringList(const history::CumulativeSample&)> sampleTexts;
        std::function<QStringList(const history::CumulativeRow&)> rowTexts;
        bool tips = false; // a cell that is no number shows its text as a tip
    };
    void paintGridAs(const GridLook& look);
    // Writes the test rows of grid() into g from grid row `firstRow`: the
    // leading texts from column 0, then the cells from firstSampleColumn()
    // with their colours (a cell without its own, by its flag) and underline.
    void paintTestRows(int firstRow, const std::function<QStringList(const history::CumulativeRow&)>& leading,
                       bool tips = false);

    history::CumulativeGrid& mutableGrid() { return m_grid; }
    // The grid row of grid().rows[0]: a member laying its test rows itself says
    // where, so that the chart finds the results of the row clicked.
    void testRowsFrom(int gridRow) { m_testRowFrom = gridRow; }
    // The count of previous samples shown (lblPrevious shows it).
    int previousShown() const { return m_previousShown; }
    // A fresh grid on the samples; false, leaving the grid as it is, when there are none.
    bool startGrid(const QList<history::CumulativeSample>& samples);
    void clearSampleColumns();
    // Makes the printer chosen in cmbPrinter the current one (when installed).
    void choosePrinter();
    // Shows g and the fetching panel from the ninth sample column; the share done.
    void setFetchingProgress(int column, int columns);

private:
    void FillResultGrid();
    void FillgDemRows();

    history::CumulativeGrid m_grid;
    int m_testRowFrom = 4;
    // The patient as the opener handed it (ignoreChart is the box's).
    history::CumulativeKey m_patient;
    int m_previousShown = 0;
};

} // namespace qv
