/*
 * Turns the text that two analysers store with a sample into values a graph view can draw. For
 * HbA1c, the row's block text is cut at fixed positions into a record, and that record feeds both
 * the peak grid and the chromatogram geometry, so neither parses text itself. For haematology, one
 * row yields either a stored picture or the character-coded curves. Nothing is shared between
 * calls, and the database is read only by the two functions that take a sample number.
 */
#include "history/AnalyserData.h"
#include "history/Cumulative.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basZLib.h"
#include <cmath>

namespace qv::history {

namespace {

// The text at a 1-based position.
QString at(const QString& s, int position, int length)
{
    // Callers count from 1 and QString from 0; a position past the end gives empty text.
    return s.mid(position - 1, length);
}

// The chromatogram's characters count from position 269 as offset 1.
constexpr int kChromStart = 269;

double chromValue(const QString& block, int offset)
{
    return Val(at(block, kChromStart + offset - 1, 3));
}

} // namespace

HbA1cRecord ReadHbA1cBlock(const QString& block)
{
    HbA1cRecord r;
    // 73 skipped characters plus 80 make 153 the least length for which peaks are read.
    if (block.mid(73).length() >= 80) {
        // Five groups of two peaks, 17 characters apart, give the ten entries in record order.
        for (int group : {75, 110, 145, 180, 215})
            for (int s : {group, group + 17}) {
                HbA1cPeak p;
                // The character between minutes and seconds is skipped: "1:23" gives 1 * 60 + 23 =
                // 83.
                p.seconds = int(Val(at(block, s, 1))) * 60 + int(Val(at(block, s + 2, 2)));
                const QString mark = at(block, s + 4, 1);
                if (mark == QLatin1String("S")) {
                    p.name = QStringLiteral("s-A1c");
                    r.sA1cSeconds = p.seconds;
                } else if (mark == QLatin1String("F")) {
                    p.name = QStringLiteral("HbF");
                    r.hbfSeconds = p.seconds;
                } else if (mark == QLatin1String("#")) {
                    p.name = QStringLiteral("L-A1c");
                }
                p.area = Format(Val(at(block, s + 5, 6)));
                p.percent = Format(Val(at(block, s + 12, 4)), QStringLiteral("0.0"));
                r.peaks << p;
            }
    }
    if (!block.mid(kChromStart - 1).isEmpty()) {
        r.hasChromatogram = true;
        // Each height takes three characters in a step of four. The runs hold 40, 40, 38 and 60
        // values, 178 in all, and the two zeros below complete the 180.
        const std::pair<int, int> runs[] = {{2, 158}, {165, 321}, {328, 476}, {491, 727}};
        for (const auto& [from, to] : runs)
            for (int o = from; o <= to; o += 4)
                r.heights << chromValue(block, o);
        r.heights << 0 << 0;
        r.windowStart = chromValue(block, 828);
        r.windowEnd = chromValue(block, 832);
    }
    return r;
}

QList<QStringList> HbA1cGridRows(const HbA1cRecord& r)
{
    QList<QStringList> rows;
    for (int i = 0; i < r.peaks.size(); ++i) {
        const HbA1cPeak& p = r.peaks[i];
        if (p.seconds == 0)
            continue;
        // The number is the peak's place in the record, not in the grid: if the second peak has no
        // time, P1 is followed by P3.
        rows << QStringList{QStringLiteral("P%1").arg(i + 1), p.name, QString::number(p.seconds), p.area, p.percent};
    }
    return rows;
}

std::optional<ChromatogramDrawing> DrawChromatogram(const HbA1cRecord& r)
{
    // Steps 0 to 115 are read below, which takes 116 heights.
    if (!r.hasChromatogram || r.heights.size() < 116)
        return std::nullopt;
    ChromatogramDrawing d;
    double top = 0;
    for (double h : r.heights)
        top = std::max(top, h);
    d.scale = std::floor(top);
    // Seconds become steps on a 180-second axis: 90 seconds is step 57.5, so the first yellow step
    // is 58.
    const double w1 = r.windowStart * 115 / 180;
    const double w2 = r.windowEnd * 115 / 180;
    QPointF previous(0, d.scale - r.heights[0]);
    d.origin = previous;
    bool hbfDone = false, sA1cDone = false;
    for (int k = 1; k <= 115; ++k) {
        // Heights are subtracted from the scale because y grows downwards.
        const QPointF p(k * 179.0 / 115, d.scale - r.heights[k]);
        // A label only for a peak the record has: a time of 0 means none.
        if (!hbfDone && r.hbfSeconds != 0 && p.x() >= r.hbfSeconds) {
            hbfDone = true;
            // The label hangs on the point before the crossing: for 60 seconds, step 39 (x 60.7)
            // is the first to reach it and the anchor is step 38 (x 59.2).
            d.labels << ChromatogramLabel{QStringLiteral("F"), k, previous, false};
        }
        if (!sA1cDone && r.sA1cSeconds != 0 && p.x() >= r.sA1cSeconds) {
            sA1cDone = true;
            d.labels << ChromatogramLabel{QStringLiteral("s-A1c"), k, previous, true};
        }
        d.lines << ChromatogramLine{QLineF(previous, p), w1 < k && k < w2};
        previous = p;
    }
    auto pointAt = [&](double w) {
        // The index is clamped so that a window beyond the curve still reads an existing height; x
        // keeps the unrounded step.
        const int i = std::clamp(int(std::lround(w)), 0, int(r.heights.size()) - 1);
        return QPointF(w * 179 / 115, d.scale - r.heights[i]);
    };
    d.window = QLineF(pointAt(w1), pointAt(w2));
    return d;
}

std::optional<HbA1cRow> HbA1cRowOf(const QString& sampleID)
{
    const QList<db::Row> found = db::rows(0, QStringLiteral("SELECT hba1, hbf, block FROM HbA1c WHERE SampleID = ?"),
                                          {qint64(Val(sampleID))});
    // No row is told apart from a row with blank fields.
    if (found.isEmpty())
        return std::nullopt;
    const db::Row& r = found.first();
    return HbA1cRow{r[QStringLiteral("hba1")].toString(), r[QStringLiteral("hbf")].toString(),
                    r[QStringLiteral("block")].toString()};
}

QList<int> HaemCurve(const QString& text)
{
    // Windows-1252 codes 128 to 159 for the characters it places there.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QList<int> out;
    for (int i = 0; i < 64; ++i) {
        if (i >= text.size()) {
            // Missing characters count as 1, so the result has 64 values even for empty text.
            out << 1;
            continue;
        }
        const char16_t c = text[i].unicode();
        // A character without a single-byte code stays a question mark, 63.
        int code = '?';
        if (c < 128 || (c >= 160 && c < 256)) {
            code = c;
        } else {
            // The place in the table gives the code: the euro sign, at index 0, becomes 128.
            for (int j = 0; j < 32; ++j)
                if (high[j] != 0 && high[j] == c)
                    code = 128 + j;
            if (c >= 128 && c < 160)
                code = c; // stored as the byte itself
        }
        out << code;
    }
    return out;
}

HaemGraphs LoadHaemGraphs(const QString& sampleID, int site)
{
    HaemGraphs g;
    const QList<db::Row> found = db::rows(
        site, QStringLiteral("SELECT Image, gRBC, gWB1, gWB2, gWIC, gPlt, Plt FROM HaemResults WHERE SampleID = ?"),
        {qint64(Val(sampleID))});
    if (found.isEmpty())
        return g;
    const db::Row& r = found.first();
    g.found = true;
    const db::Field image = r[QStringLiteral("Image")];
    if (!image.isNull()) {
        g.picture = true;
        // The column holds the picture text's characters as byte pairs.
        g.pictureText = packBytes(image.toByteArray());
        // Curves stay empty and the platelet axis unfixed when a picture exists.
        return g;
    }
    g.rbc = HaemCurve(r[QStringLiteral("gRBC")].toString());
    for (const char* c : {"gWB1", "gWB2", "gWIC"})
        g.wbc << HaemCurve(r[QLatin1String(c)].toString());
    g.plt = HaemCurve(r[QStringLiteral("gPlt")].toString());
    // Only a count below 100 fixes the axis; a count that is no number is not below it.
    const std::optional<double> plt = leadingNumber(r[QStringLiteral("Plt")].toString());
    g.plateletAxisFixed = plt && *plt < 100;
    return g;
}

} // namespace qv::history
