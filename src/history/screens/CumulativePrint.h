#pragma once
// The printed cumulative report of a history screen, on the current printer:
// a heading with the patient, then the sample headings and the test rows of
// the newest samples in fixed-width cells, cut into pages.
#include "history/Cumulative.h"
#include <QStringList>

namespace qv {

struct CumulativePrintout {
    QString title;          // "Cumulative Biochemistry Report"
    QString name;
    QString dob;            // as the label holds it
    QString chart;
    bool chartLine = true;
    bool sampleTypeColumn = false; // a column of sample types before the range
    int typeWidth = 9;
    int rangeWidth = 9;
    QString rangeHeading = QStringLiteral("Ref Range"); // over the range column in the RUN TIME row
    bool centredHeadings = false;  // sample-type and range heading cells centred
    QList<history::CumulativeSample> samples; // the printed columns, newest first
    struct Row {
        QString name;
        QString sampleType;
        QString range;
        QStringList cells;  // one per printed sample, the grid's texts
    };
    QList<Row> rows;
};

// The printed columns of a grid: the newest `maxSamples` samples and each
// row's cells of them.
CumulativePrintout cumulativePrintout(const history::CumulativeGrid& grid, int maxSamples);

void printCumulativeReport(const CumulativePrintout& report);

} // namespace qv
