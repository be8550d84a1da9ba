/*
 * Turns a blood-culture sample's instrument readings, Gram stains and isolate table into the lines
 * of its report block. LoadBloodCultureState does the reading of bottles and Gram stains and folds
 * many readings into one state per bottle; the GetPrintLine functions then work from that state
 * and append to `CultureLines`, so the order they are called in is the order of the report.
 * PrepareSensitivitiesBloodCulture drives them, and leaves out the Gram and susceptibility
 * sections when no bottle is positive. Isolate slots are tied to bottles in pairs, and the culture
 * and Gram lines both rely on that pairing.
 */
#include "microreports/BloodCultureBlock.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basText.h"
#include "micro/BloodCulture.h"
#include "micro/PrintValidLog.h"
#include <QHash>
#include <algorithm>

namespace qv {

namespace BloodCultureBlockFile {

constexpr qint32 Red = 255;

// The bottle of an instrument code through the bottle options; -1 for none.
int bottleIndex(const QString& typeOfTest)
{
    // The enum values returned here serve as indexes into `BloodCultureState::bottles`, so the
    // enum and that array must change together.
    const QString letter = micro::BottleLetter(typeOfTest);
    if (letter == QLatin1String("A"))
        return int(CultureBottle::Aerobic);
    if (letter == QLatin1String("N"))
        return int(CultureBottle::Anaerobic);
    if (letter == QLatin1String("F"))
        return int(CultureBottle::Fan);
    // LoadBloodCultureState drops a reading whose code gives -1, so it neither creates a bottle
    // nor makes one positive.
    return -1;
}

} // namespace BloodCultureBlockFile

bool BloodCultureState::anyPositive() const
{
    // Decides in PrepareSensitivitiesBloodCulture whether the Gram stains and susceptibilities are
    // reported at all.
    return std::any_of(bottles.begin(), bottles.end(), [](const BloodCultureBottle& b) { return b.positive; });
}

BloodCultureState LoadBloodCultureState(qint64 stored)
{
    BloodCultureState s;
    QList<db::Row> readings = db::rows(
        0, QStringLiteral("SELECT TypeOfTest, Result, TTD, RunDateTime FROM BloodCultureResults WHERE SampleID = ?"),
        {stored});
    // Earliest reading first; one without a time before all.
    std::stable_sort(readings.begin(), readings.end(), [](const db::Row& a, const db::Row& b) {
        const QDateTime at = a["RunDateTime"].toDateTime(), bt = b["RunDateTime"].toDateTime();
        // Two readings without a time compare as equal, and the stable sort then leaves them in
        // the order they were read.
        if (at.isValid() != bt.isValid())
            return !at.isValid();
        return at.isValid() && at < bt;
    });
    // The bottle options are read once for each code met, not for each reading.
    QHash<QString, int> bottleOfCode;
    for (const db::Row& r : readings) {
        // Trimmed and upper-cased before the lookup, so "bsa " and "BSA" share one cache entry and
        // one read of the options.
        const QString code = r["TypeOfTest"].trimmed().toUpper();
        if (!bottleOfCode.contains(code))
            bottleOfCode.insert(code, BloodCultureBlockFile::bottleIndex(code));
        const int i = bottleOfCode.value(code);
        if (i < 0)
            continue;
        BloodCultureBottle& b = s.bottles[std::size_t(i)];
        const bool positive = r["Result"].trimmed() == QLatin1String("+");
        // A null time becomes empty text, which BloodCultureIntervalText words as nothing rather
        // than as zero hours.
        const QString ttd = r["TTD"].isNull() ? QString() : Format(r["TTD"].value());
        // A bottle that grew is positive whatever its other readings say, and
        // its time to detection is the one of the reading that grew.
        if (!b.exists || (positive && !b.positive))
            b.interval = ttd;
        // Both flags change only after the interval test above, which needs their earlier values.
        // Readings "-" at 120, "+" at 14 and "+" at 20, in that order, set the interval to 120,
        // replace it with 14 and then keep 14.
        b.exists = true;
        b.positive = b.positive || positive;
    }
    const QList<db::Row> idents =
        db::rows(0, QStringLiteral("SELECT Isolate, Gram FROM UrineIdent WHERE SampleID = ?"), {stored});
    // Tells that rows exist, not that they hold any text: the "GRAM STAIN" heading depends on this
    // flag, while blank stains are skipped line by line.
    s.gramRows = !idents.isEmpty();
    for (const db::Row& r : idents)
        s.gram.insert(r["Isolate"].toInt(), r["Gram"].toString());
    return s;
}

QString BottleName(CultureBottle b)
{
    switch (b) {
    case CultureBottle::Aerobic:
        return QStringLiteral("Bottle A");
    case CultureBottle::Anaerobic:
        return QStringLiteral("Bottle B");
    case CultureBottle::Fan:
        return QStringLiteral("Bottle C");
    }
    return {};
}

CultureBottle BottleOfSlot(int slot)
{
    // There is no range check: the callers here pass 1 to 6, and a number above 4 falls to the FAN
    // bottle.
    return slot <= 2 ? CultureBottle::Aerobic : slot <= 4 ? CultureBottle::Anaerobic : CultureBottle::Fan;
}

QString BloodCultureIntervalText(const QString& interval, bool cultureLine)
{
    if (interval.trimmed().isEmpty())
        return {};
    const double t = Val(interval);
    // The number only picks the range; the stored text itself is printed, so "7.50" reads "7.50
    // hr(s)".
    if (t < 12)
        return interval.trimmed() + (cultureLine ? QStringLiteral(" hour(s)") : QStringLiteral(" hr(s)"));
    if (t < 24)
        return cultureLine ? QStringLiteral("0.5 day") : QStringLiteral("<1 day");
    // Rounding comes before the whole-number division: 47.6 becomes 48 and gives "2 day(s)", while
    // 47.4 becomes 47 and gives "1 day(s)".
    return QString::number(CLng(t) / 24) + QStringLiteral(" day(s)");
}

void GetPrintLineBloodCultureOrganismResult(const BloodCultureState& s, ResultLines& lines)
{
    lines.CultureLines.append(ResultLine{QStringLiteral("BOLD10"), PadColumn(QStringLiteral("RESULT"), 46)});
    for (CultureBottle b : {CultureBottle::Aerobic, CultureBottle::Anaerobic, CultureBottle::Fan}) {
        const BloodCultureBottle& bottle = s.bottle(b);
        if (!bottle.exists)
            continue;
        lines.CultureLines.append(
            ResultLine{QStringLiteral("NORMAL10"),
                       BottleName(b) + (bottle.positive ? QStringLiteral(" Flagged Positive @ ")
                                                        : QStringLiteral(" Flagged Negative @ ")) +
                           BloodCultureIntervalText(bottle.interval, false)});
    }
}

void GetPrintLineBloodCultureBottle(const BloodCultureState& s, int slot, ResultLines& lines)
{
    const CultureBottle b = BottleOfSlot(slot);
    // The bottle's name stands on its odd slot, and ten spaces on the even slot keep the second
    // isolate aligned beneath it.
    const QString label = slot % 2 == 0      ? QString(10, QLatin1Char(' '))
                          : s.bottle(b).exists ? PadColumn(BottleName(b), 10)
                                               : QString();
    // A slot without a stain gives empty text that is then padded with blanks, hence the trim
    // before the test for emptiness.
    const QString gram = PadColumn(s.gram.value(slot), 36);
    if (gram.trimmed().isEmpty())
        return;
    lines.CultureLines.append(
        ResultLine{QStringLiteral("NORMAL10"), label + QLatin1Char(' ') + QString::number(slot) + QStringLiteral(". ") + gram});
}

void GetPrintLineBloodCultureOrganisms(const BloodCultureState& s, const IsolateTable& t, ResultLines& lines)
{
    lines.CultureLines.append(ResultLine{QStringLiteral("BOLD10"), PadColumn(QStringLiteral("CULTURE"), 46)});
    const auto organismAt = [&t](int slot) { return PadColumn(t.Isolates[std::size_t(slot)].OrganismName, 30); };
    // An organism the laboratory recorded for a bottle is reported whatever
    // the instrument flagged, and even when the instrument sent nothing for
    // that bottle; a negative-result wording is not an organism.
    const auto grewOrganism = [&t](int slot) {
        // The slot number is the index itself, without subtracting one, so `Isolates` must reach
        // index 6.
        const IsolateColumn& c = t.Isolates[std::size_t(slot)];
        return !c.OrganismName.isEmpty() &&
               c.OrganismGroup.compare(QLatin1String("Negative Results"), Qt::CaseInsensitive) != 0;
    };
    // Steps through the first slot of each pair: 1, 3 and 5 stand for bottles A, B and C.
    for (int first = 1; first <= 5; first += 2) {
        const CultureBottle b = BottleOfSlot(first);
        const BloodCultureBottle& bottle = s.bottle(b);
        if (!bottle.positive && !grewOrganism(first) && !grewOrganism(first + 1)) {
            // A bottle without growth gives one line, numbered with its first slot.
            if (bottle.exists)
                lines.CultureLines.append(ResultLine{
                    QStringLiteral("NORMAL10"),
                    PadColumn(QString::number(first) + QLatin1Char('.'), 2) +
                        PadColumn(QStringLiteral("No growth at ") + BloodCultureIntervalText(bottle.interval, true), 30) +
                        PadColumn(BottleName(b), 12, 2)});
            // A bottle with no readings and no recorded organism leaves no trace in this section.
            continue;
        }
        for (int slot = first; slot <= first + 1; ++slot) {
            // A positive bottle offers both its slots, a negative-result wording included; any
            // other bottle offers only slots with a real organism. With bottle A negative, a
            // negative wording in slot 1 and an organism in slot 2, only slot 2 is printed.
            if (!bottle.positive && !grewOrganism(slot))
                continue;
            const QString organism = organismAt(slot);
            if (!organism.trimmed().isEmpty())
                lines.CultureLines.append(ResultLine{QStringLiteral("NORMAL10"),
                                                     PadColumn(QString::number(slot) + QLatin1Char('.'), 2) + organism +
                                                         PadColumn(BottleName(b), 12, 2)});
        }
    }
}

void PrepareSensitivitiesBloodCulture(ReportWriter& w, qint64 stored, const IsolateTable& t, ResultLines& lines)
{
    if (!ValidStatus4MicroDept(stored, QStringLiteral("B"))) {
        w.setBold(true);
        w.setColour(BloodCultureBlockFile::Red);
        w.write(QStringLiteral("Not Validated\n"));
    }
    // A sample that is not validated still gets the whole block after the warning.
    const BloodCultureState s = LoadBloodCultureState(stored);
    bool isolates = false;
    for (int k = 1; k <= 6; ++k)
        isolates = isolates || t.ColHasValue(k);
    GetPrintLineBloodCultureOrganismResult(s, lines);
    // With no growth flagged, the culture section still runs if the table holds an isolate, since
    // an organism may have been recorded against a negative bottle. Without isolates the block
    // ends after the "RESULT" lines.
    if (!s.anyPositive()) {
        if (isolates)
            GetPrintLineBloodCultureOrganisms(s, t, lines);
        return;
    }
    if (s.gramRows)
        lines.CultureLines.append(ResultLine{QStringLiteral("BOLD10"), QStringLiteral("GRAM STAIN")});
    for (int slot = 1; slot <= 6; ++slot)
        GetPrintLineBloodCultureBottle(s, slot, lines);
    if (isolates)
        GetPrintLineBloodCultureOrganisms(s, t, lines);
    if (!t.Antibiotics.isEmpty())
        GetPrintLineBloodCultureSensitivities(t, lines);
}

} // namespace qv
