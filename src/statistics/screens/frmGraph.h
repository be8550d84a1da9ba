#pragma once
// The chart window of the statistics screens: one bar (or point) per source
// row of the caller's grid (beyond twenty, the largest and "Others"), printed
// as a picture across the page.
#include "frame/widgets/Screen.h"
#include <QList>
#include <QStringList>

class QChartView;
class QPushButton;

namespace qv {

class FlexGrid;

class frmGraph : public Screen {
    Q_OBJECT
public:
    explicit frmGraph(QWidget* parent = nullptr);

    // Charts the grid's source rows: every row after the heading but the
    // caller's `closingRows` (its totals and the empty rows between them), each
    // labelled with column 0 and valued from column 1 of a two-column grid,
    // else column 2; titled with the caption of the caller's chosen kind.
    void DrawGraph(const QString& title, FlexGrid* grid, int closingRows);

    void cmdToggle_Click();
    void cmdPrint_Click();
    // Choosing a source's bar or point names the series with its value.
    void selectPoint(int index);

    // 0 and 1 bars, 2 and 3 lines: the toggle's cycle.
    int chartType() const { return m_type; }
    QString title() const { return m_title; }
    QStringList labels() const { return m_labels; }
    QStringList values() const { return m_values; }
    // The bars as charted: every source, or beyond twenty the nineteen
    // largest and "Others" (the rest together), largest first.
    QStringList barLabels() const { return m_barLabels; }
    QStringList barValues() const { return m_barValues; }
    QString seriesName() const { return m_seriesName; }

    QChartView* graChart;
    QPushButton* cmdToggle;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

private:
    void chartedBars();
    void redraw();

    int m_type = 0;
    QString m_title;
    QStringList m_labels;
    QStringList m_values; // as the grid shows them
    QStringList m_barLabels, m_barValues;
    QString m_seriesName;
};

} // namespace qv
