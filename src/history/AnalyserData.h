#pragma once
// What analysers store beside a sample's results, read for the graph views:
// the HbA1c analyser's record (peak table, chromatogram and A1c window, table
// HbA1c, column block) and the haematology analyser's distribution curves and
// scattergram picture (table HaemResults). Nothing here is written.
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::history {

// ---- HbA1c ----

struct HbA1cPeak {
    int seconds = 0;        // retention time in whole seconds
    QString name;           // "s-A1c", "HbF", "L-A1c" or blank
    QString area;           // as a general number
    QString percent;        // "0.0"
};

struct HbA1cRecord {
    QList<HbA1cPeak> peaks;        // ten when the peak region was read, else none
    int hbfSeconds = 0;            // 0: the record has no HbF peak
    int sA1cSeconds = 0;           // 0: no stable A1c peak
    bool hasChromatogram = false;  // the text goes on past position 268
    QList<double> heights;         // 180 values (the last two 0) when it does
    double windowStart = 0, windowEnd = 0; // the A1c window in seconds
};

// Reads the analyser's record text.
HbA1cRecord ReadHbA1cBlock(const QString& block);

// The rows of the peak grid: "P" and the peak number, the name, the time, the
// area, the percentage, for each peak with a time.
QList<QStringList> HbA1cGridRows(const HbA1cRecord& r);

// The chromatogram as drawn, in its own coordinates: 0 to 179 across, 0 (top)
// to `scale` down.
struct ChromatogramLine {
    QLineF line;
    bool yellow = false;
};
struct ChromatogramLabel {
    QString text;       // "F" or "s-A1c"
    int step = 0;       // the step at which it is placed
    QPointF anchor;     // the point before that step: the label stands above it at this x
    bool widthOfW = false; // placed left by the width of "W" (else of "I")
};
struct ChromatogramDrawing {
    double scale = 0;
    QPointF origin;
    QList<ChromatogramLine> lines;    // one per step 1 to 115
    QList<ChromatogramLabel> labels;
    QLineF window;                    // the yellow line joining the window's ends
};
// Nothing to draw when the record has no chromatogram.
std::optional<ChromatogramDrawing> DrawChromatogram(const HbA1cRecord& r);

// The sample's HbA1c row on the working site: hba1, hbf and block.
struct HbA1cRow {
    QString hba1, hbf, block;
};
std::optional<HbA1cRow> HbA1cRowOf(const QString& sampleID);

// ---- haematology analyser ----

// The channel values of a curve: the first 64 characters as their single-byte
// codes (Windows-1252), a missing or short curve completed with 1.
QList<int> HaemCurve(const QString& text);

struct HaemGraphs {
    bool found = false;        // the sample has a haematology row
    bool picture = false;      // the row holds a picture (not NULL): the picture is shown, not the curves
    QString pictureText;       // the stored compressed picture
    QList<int> rbc;            // gRBC
    QList<QList<int>> wbc;     // gWB1, gWB2, gWIC
    QList<int> plt;            // gPlt
    bool plateletAxisFixed = false; // Plt below 100: the platelet axis runs to 250
};
// Read on the site the sample belongs to: a sample number of another site
// names another patient's sample on this one.
HaemGraphs LoadHaemGraphs(const QString& sampleID, int site = 0);

} // namespace qv::history
