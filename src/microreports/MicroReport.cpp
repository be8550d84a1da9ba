/*
 * Composes the microbiology report of one sample as formatted text runs, lists the samples of a
 * patient and queues a report for printing. ComposeMicroReport hands one ReportWriter through the
 * section routines in printing order; each reads its own tables and adds its text. The sections
 * run inside trap, so a failed read ends that section and the report goes on with the next. Bold,
 * underline and colour stay set on the writer from one write to the next, which is why sections
 * set them back so often. Sample numbers are the stored ones, offset included, until they are
 * turned into text.
 */
#include "microreports/MicroReport.h"
#include "frame/core/DepartmentOffsets.h"
#include "microreports/BloodCultureBlock.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Observations.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "micro/PrintValidLog.h"
#include <optional>
#include "micro/basMicro.h"
#include "results/PrintQueue.h"
#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace qv {

namespace MicroReportFile {

const QString kModule = QStringLiteral("frmMicroReport");
const QString kMicroModule = QStringLiteral("modNewMicro");
constexpr qint32 Red = 255;

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Rounded to the nearest whole number, because a plain conversion would cut 19999999.9999 to
// 19999999 and every sample number shown would be off by one.
qint64 microOffset()
{
    return qint64(std::llround(MICROOFFSET()));
}

// A section whose letter is not validated says so in red before its own text.
void notValidatedMark(ReportWriter& w, qint64 stored, const QString& letter)
{
    if (ValidStatus4MicroDept(stored, letter))
        return;
    // Bold and red are left on when this returns; a caller that goes on with plain writes has to
    // reset both first.
    w.setBold(true);
    w.setColour(Red);
    w.write(QStringLiteral("Not Validated\n"));
}

// The leading number of an analyser result, as far as it reads as one;
// nothing when the result does not start with a number ("Present", "Few").
std::optional<double> leadingNumber(const QString& text)
{
    // Accepts an optional sign and digits with or without a decimal point: "12 /uL" gives 12 and
    // ".5" gives 0.5, while ">10" gives nothing because the number does not come first. The
    // expression is built once and kept between calls.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? std::optional<double>(m.captured(0).trimmed().toDouble()) : std::nullopt;
}

QString generalDate(const QDateTime& d)
{
    if (!d.isValid())
        return QString();
    // Midnight is taken to mean that no time was stored, so only the date is shown then.
    return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                   : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The details text from a row that carries the site row's and the request
// rows' columns (mID, uID and fID null when the row is missing).
QString detailsOf(const db::Row& r)
{
    // The site decides which request table is looked at, so without a site row the text is empty
    // even when request rows exist.
    if (r["mID"].isNull())
        return QString();
    const QString site = r["Site"].toString();
    // The site always leads, and each part brings its own trailing blank: site "Urine" with
    // details "MSU" and a culture request gives "Urine MSU C & S ".
    QString text = site + QLatin1Char(' ') + r["SiteDetails"].toString() + QLatin1Char(' ');
    if (site.compare(QLatin1String("Urine"), Qt::CaseInsensitive) == 0) {
        if (!r["uID"].isNull()) {
            if (r["uCS"].toBool())
                text += QStringLiteral("C & S ");
            if (r["uPregnancy"].toBool())
                text += QStringLiteral("Pregnancy ");
            if (r["uRedSub"].toBool())
                text += QStringLiteral("Red Sub");
        }
    } else if (site.compare(QLatin1String("Faeces"), Qt::CaseInsensitive) == 0 && !r["fID"].isNull()) {
        // The names are the aliases given in detailColumns, and their order here is the order of
        // the words in the text.
        const std::pair<const char*, const char*> flags[] = {
            {"fCS", "C & S "},   {"fToxinAB", "C. Difficile "}, {"fOP", "O/P "},
            {"fOB", "Occult Blood "}, {"fRota", "Rota "}, {"fAdeno", "Adeno "},
            {"fHPylori", "H.Pylori "}, {"fColi0157", "Coli 0157 "}, {"fssScreen", "S/S Screen "},
            {"fGDH", "GDH "},    {"fPCR", "PCR "}};
        for (const auto& [column, word] : flags) {
            // fOB is not a column of the query; it stands for fOB0, fOB1 and fOB2, and one of them
            // is enough to write the words once. It has to be caught before the name is used to
            // read the row.
            const bool on = QLatin1String(column) == QLatin1String("fOB")
                                ? r["fOB0"].toBool() || r["fOB1"].toBool() || r["fOB2"].toBool()
                                : r[QLatin1String(column)].toBool();
            if (on)
                text += QLatin1String(word);
        }
    }
    return text;
}

// The aliases keep apart columns that the tables share, such as SampleID and CS, and detailsOf
// reads them by these names. A statement using this list must also use detailJoins.
const QString detailColumns = QStringLiteral(
    "m.SampleID AS mID, m.Site, m.SiteDetails, u.SampleID AS uID, u.CS AS uCS, u.Pregnancy AS uPregnancy, "
    "u.RedSub AS uRedSub, f.SampleID AS fID, f.cS AS fCS, f.ToxinAB AS fToxinAB, f.OP AS fOP, f.OB0 AS fOB0, "
    "f.OB1 AS fOB1, f.OB2 AS fOB2, f.Rota AS fRota, f.Adeno AS fAdeno, f.HPylori AS fHPylori, "
    "f.Coli0157 AS fColi0157, f.ssScreen AS fssScreen, f.GDH AS fGDH, f.PCR AS fPCR");
// Joins onto whichever table the statement calls d. They are left joins, so a sample without a
// site or request row is still returned, with nulls in those columns.
const QString detailJoins = QStringLiteral(
    " LEFT JOIN MicroSiteDetails m ON m.SampleID = d.SampleID LEFT JOIN UrineRequests u ON u.SampleID = d.SampleID "
    "LEFT JOIN FaecalRequests f ON f.SampleID = d.SampleID");

// The sample's name-and-value results whose test names start with one of the
// prefixes, keyed by the test name in capitals.
QHash<QString, QString> genericResults(qint64 stored, const QString& where)
{
    // The condition is pasted into the statement as text and not bound, so it must be a fixed one
    // written in the code, as both callers do.
    QHash<QString, QString> out;
    // Names that differ only in case or outer blanks share a key, and the one read later replaces
    // the earlier. Lookups have to be made in capitals.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ? AND (") + where +
                         QStringLiteral(") ORDER BY TestName"),
                  {stored}))
        out.insert(r["TestName"].trimmed().toUpper(), r["Result"].toString());
    return out;
}

} // namespace MicroReportFile

using namespace MicroReportFile;

// ---- the two-column block ----

void PrintResultLines(ReportWriter& w, ResultLines& lines)
{
    trap(kModule, QStringLiteral("PrintResultLines"), [&] {
        // Both lists are brought to the same length, in the caller's own object, so the loop below
        // can use one index for the two.
        while (lines.SusceptibilityLines.size() < lines.CultureLines.size())
            lines.SusceptibilityLines.append(ResultLine{});
        while (lines.CultureLines.size() < lines.SusceptibilityLines.size())
            lines.CultureLines.append(ResultLine{QString(), blanks(46)});
        for (qsizetype i = 0; i < lines.CultureLines.size(); ++i) {
            const ResultLine& left = lines.CultureLines[i];
            const ResultLine& right = lines.SusceptibilityLines[i];
            // TITLE10 is known in the left column only; a style that is neither this nor BOLD10,
            // including the empty one of a filler line, prints plain.
            const bool title = left.Style == QLatin1String("TITLE10");
            w.AddFormattedText(PadColumn(left.Text, 46) + blanks(4), 10, title || left.Style == QLatin1String("BOLD10"),
                               false, title, 0);
            // Only the right half ends with a line break, which puts both halves on one printed
            // line of 46 + 4 + 34 = 84 characters.
            w.AddFormattedText(PadColumn(right.Text, 34) + QLatin1Char('\n'), 10, right.Style == QLatin1String("BOLD10"),
                               false, false, 0);
        }
    });
}

// ---- the header ----

void FillAssIDs(ReportWriter& w, qint64 stored)
{
    trap(kModule, QStringLiteral("FillAssIDs"), [&] {
        QList<qint64> found;
        const auto follow = [&](const QString& want, const QString& given) {
            // The search starts from the sample itself and everything found so far. The list is
            // built anew on each call, so the backward search already uses what the forward one
            // has just added.
            db::Params ids{stored};
            for (qint64 id : found)
                ids.append(id);
            bool added = false;
            for (const db::Row& r :
                 db::rows(0, QStringLiteral("SELECT %1 FROM AssociatedIDs WHERE %2 IN (%3) ORDER BY %1")
                                 .arg(want, given, db::marks(ids.size())),
                          ids)) {
                const qint64 id = r[want].toLongLong();
                if (!found.contains(id)) {
                    found.append(id);
                    added = true;
                }
            }
            return added;
        };
        // Links are followed in both directions until a round adds nothing. If 1 is linked to 2
        // and 3 is linked to 2, the forward search from 1 finds 2 and the backward search from 1
        // and 2 reaches 3. Links in a circle do not keep it running, because a number already
        // found does not count as added.
        for (bool added = true; added;) {
            const bool forward = follow(QStringLiteral("AssID"), QStringLiteral("SampleID"));
            const bool back = follow(QStringLiteral("SampleID"), QStringLiteral("AssID"));
            added = forward || back;
        }
        if (found.isEmpty())
            return;
        QString line = QStringLiteral("Associated Samples: ");
        // The numbers are listed in the order they were found, each without the offset.
        for (qint64 id : found)
            line += QString::number(id - microOffset()) + QLatin1Char(' ');
        w.write(line + QLatin1Char('\n'));
    });
}

// ---- single tests ----

void FillRSVReport(ReportWriter& w, qint64 stored)
{
    trap(kModule, QStringLiteral("FillRSVReport"), [&] {
        const QList<db::Row> r = db::rows(
            0, QStringLiteral("SELECT Result FROM GenericResults WHERE SampleID = ? AND TestName = 'RSV'"), {stored});
        if (r.isEmpty())
            return;
        // Written only once a result is known to exist, so a sample without this test is not
        // reported as unvalidated.
        notValidatedMark(w, stored, QStringLiteral("V"));
        // Takes off the red and bold that the mark may have left, so the result itself prints
        // plain.
        w.setColour(0);
        w.setBold(false);
        w.write(QStringLiteral("RSV Report: ") + r.first()["Result"].toString());
        w.setBold(false);
        w.setUnderline(false);
        w.write(QStringLiteral("\n\n"));
        w.setColour(0);
    });
}

void FillFungalKOHReport(ReportWriter& w, qint64 stored)
{
    trap(kModule, QStringLiteral("FillFungalKOHReport"), [&] {
        const QHash<QString, QString> results =
            genericResults(stored, QStringLiteral("TestName IN ('PneumococcalAT', 'LegionellaAT', 'FungalElements')"));
        // The tests print in this order, since the hash has none of its own. The names are in
        // capitals because genericResults keys them so.
        const std::pair<const char*, const char*> tests[] = {{"PNEUMOCOCCALAT", "Pneumococcal A/T"},
                                                             {"LEGIONELLAAT", "Legionella A/T"},
                                                             {"FUNGALELEMENTS", "Fungal Elements"}};
        for (const auto& [test, label] : tests) {
            if (!results.contains(QLatin1String(test)))
                continue;
            // The three tests share one validation letter, so the mark names the test it belongs
            // to and is repeated for each one present. That is why notValidatedMark is not used
            // here.
            if (!ValidStatus4MicroDept(stored, QStringLiteral("C"))) {
                w.setBold(true);
                w.setColour(Red);
                w.write(QLatin1String(label) + QStringLiteral(" Not Validated\n"));
                w.setColour(0);
                w.setBold(false);
            }
            w.setBold(false);
            w.setUnderline(false);
            w.write(QLatin1String(label) + QStringLiteral(" Report: ") + results.value(QLatin1String(test)) +
                    QStringLiteral("\n\n\n"));
        }
    });
}

// ---- urine ----

bool FillIQ200(ReportWriter& w, qint64 stored)
{
    bool wrote = false;
    // A read that fails half-way answers false, so the Urine block is written after it.
    const bool ran = trap(kMicroModule, QStringLiteral("FillIQ200"), [&] {
        // COALESCE keeps a row whose result is null: compared directly, null <> '[none]' is not
        // true and the row would be dropped.
        const QList<db::Row> rows =
            db::rows(0, QStringLiteral("SELECT ShortName, LongName, Result FROM IQ200 WHERE SampleID = ? AND "
                                       "COALESCE(Result, '') <> '[none]'"),
                     {stored});
        if (rows.isEmpty())
            return;
        const auto line = [&](const QString& name, const QString& result) {
            w.AddFormattedText(blanks(4) + PadResult(name, 26) + PadResult(result, 16) + QLatin1Char('\n'), 10, false, false,
                               false, 0);
        };
        // The analyser's counts are the urine section's results: unvalidated,
        // they carry its mark as the microscopy typed in does.
        notValidatedMark(w, stored, QStringLiteral("U"));
        w.AddFormattedText(QStringLiteral("MICROSCOPY\n"), 9, true, false, false, 0);
        // Set once the heading is out. The caller gets true only if this was reached and nothing
        // failed afterwards.
        wrote = true;
        bool wbc = false, rbc = false, epithelial = false;
        for (const db::Row& r : rows) {
            const QString shortName = r["ShortName"].trimmed();
            const QString longName = r["LongName"].toString();
            const QString result = r["Result"].toString();
            // "5 /uL" is cut to "5". A result that begins with a blank is taken whole, which does
            // no harm because leadingNumber skips blanks in front.
            const qsizetype blank = result.indexOf(QLatin1Char(' '));
            const QString number = blank > 0 ? result.left(blank) : result;
            const bool castOrCrystal = longName.contains(QLatin1String("Cast")) || longName.contains(QLatin1String("Crystal"));
            const bool isWbc = shortName.compare(QLatin1String("WBC"), Qt::CaseInsensitive) == 0;
            const bool isRbc = shortName.compare(QLatin1String("RBC"), Qt::CaseInsensitive) == 0;
            if (castOrCrystal || longName.contains(QLatin1String("Epithelial"))) {
                // A count of none is left out; a finding in words is reported.
                const std::optional<double> n = leadingNumber(number);
                // "0 /uL" is left out, "3 /uL" is printed, and "Present" is printed because it has
                // no number to compare.
                if (!n || *n > 0)
                    line(longName, result);
            } else if (shortName.compare(QLatin1String("BACT"), Qt::CaseInsensitive) != 0 &&
                       shortName.compare(QLatin1String("PC"), Qt::CaseInsensitive) != 0) {
                // Rows named BACT or PC are left out here, while other rows print even with a
                // count of zero.
                line(longName, result);
            }
            // The flags record that a row was read, not that it was printed, so the zero lines
            // below stand in only for rows the query did not return.
            wbc = wbc || isWbc;
            rbc = rbc || isRbc;
            // A long name with both "Epithelial" and "Cast" in it counts as a cast and does not
            // stand for the epithelial cells line.
            epithelial = epithelial || (longName.contains(QLatin1String("Epithelial")) && !castOrCrystal && !isWbc && !isRbc);
        }
        // A WBC stored as "[none]" was filtered out by the query, so it ends up here and is
        // reported as "0 /uL".
        if (!wbc)
            line(QStringLiteral("WBC"), QStringLiteral("0 /uL"));
        if (!rbc)
            line(QStringLiteral("RBC"), QStringLiteral("0 /uL"));
        if (!epithelial)
            line(QStringLiteral("Epithelial Cells"), QStringLiteral("0 /uL"));
    });
    return ran && wrote;
}

void FillMicroscopy(ReportWriter& w, qint64 stored)
{
    // The analyser's counts replace the microscopy typed in; the extra tests
    // (pregnancy, hCG, Bence Jones, fat globules, SG) are reported either way.
    const bool analyser = FillIQ200(w, stored);
    trap(kModule, QStringLiteral("FillMicroscopy"), [&] {
        const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM Urine WHERE SampleID = ?"), {stored});
        if (rows.isEmpty())
            return;
        const db::Row& u = rows.first();
        const auto t = [&](const char* column) { return u[QLatin1String(column)].trimmed(); };
        // Any one of these columns is enough for the typed microscopy block. Pregnancy is among
        // them, so a sample with nothing but a pregnancy result still gets the heading and its
        // cells.
        QString joined;
        for (const char* c : {"Bacteria", "WCC", "RCC", "Crystals", "Casts", "Misc0", "Misc1", "Misc2", "Pregnancy"})
            joined += u[QLatin1String(c)].toString();
        if (analyser) {
            QString extra;
            for (const char* c : {"HCGLevel", "BenceJones", "FatGlobules", "SG", "Pregnancy"})
                extra += t(c);
            // With the analyser's counts printed and no extra test filled in, there is nothing to
            // add, not even the closing line break.
            if (extra.isEmpty())
                return;
        } else if (!joined.trimmed().isEmpty()) {
            const bool dipstick = DIPSTICK();
            // The mark leaves the writer bold and red, so it has to come before the resets that
            // follow.
            notValidatedMark(w, stored, QStringLiteral("U"));
            w.setColour(0);
            w.setBold(false);
            w.setBold(true);
            w.write(QStringLiteral("MICROSCOPY"));
            w.setUnderline(false);
            w.setBold(false);
            w.write(blanks(28));
            if (dipstick) {
                w.setUnderline(true);
                w.write(QStringLiteral("Biochemistry\n"));
                w.setUnderline(false);
            } else {
                w.write(QStringLiteral("\n"));
            }
            // Each line pairs a microscopy cell with a chemistry value. The left labels are all
            // ten characters long so that their colons line up, and the cell is padded to 35 so
            // that the chemistry starts at one position. Without the dipstick option the right
            // half stays empty.
            const std::pair<QString, QString> cells[] = {
                {QStringLiteral("     WCC: ") + LeftOfBar(u["WCC"].toString()), QStringLiteral("          Ph:") + t("pH")},
                {QStringLiteral("     RCC: ") + LeftOfBar(u["RCC"].toString()), QStringLiteral("     Protein: ") + t("Protein")},
                {QStringLiteral("   Casts: ") + t("Casts"), QStringLiteral("     Glucose: ") + t("Glucose")},
                {QStringLiteral("Crystals: ") + t("Crystals"), QStringLiteral("     Ketones: ") + t("Ketones")}};
            for (const auto& [cell, chemistry] : cells)
                w.write(PadColumn(cell, 35) + (dipstick ? chemistry : QString()) + QLatin1Char('\n'));
            if (dipstick) {
                // These three have no microscopy cell beside them; 35 blanks take its place and
                // keep them under the chemistry above.
                w.write(blanks(35) + QStringLiteral("Urobilinogen: ") + t("Urobilinogen") + QLatin1Char('\n'));
                w.write(blanks(35) + QStringLiteral("   Bilirubin: ") + t("Bilirubin") + QLatin1Char('\n'));
                w.write(blanks(35) + QStringLiteral("    Blood Hb: ") + t("BloodHb") + QLatin1Char('\n'));
            }
            if (!QString(t("Misc0") + t("Misc1") + t("Misc2")).isEmpty()) {
                // The first line is written even when Misc0 is empty, because it carries the
                // label. The label is ten characters long, and the ten blanks before Misc1 and
                // Misc2 put them under its value.
                w.write(QStringLiteral("    Misc: ") + t("Misc0") + QLatin1Char('\n'));
                for (const char* c : {"Misc1", "Misc2"})
                    if (!t(c).isEmpty())
                        w.write(blanks(10) + t(c) + QLatin1Char('\n'));
            }
        }
        // The extra tests: labels bold, values plain.
        const auto part = [&](const QString& label, const QString& value) {
            w.setBold(true);
            w.write(label);
            w.setBold(false);
            w.write(value);
        };
        // The extra tests share lines: hCG and fat globules are padded to 20 and end without a
        // break, so that what follows stays beside them. Of these four only Bence Jones ends its
        // own line.
        if (!t("HCGLevel").isEmpty())
            part(blanks(9) + QStringLiteral("hCG:"), QLatin1Char(' ') + PadColumn(t("HCGLevel") + QStringLiteral(" mIU/mL"), 20));
        if (!t("BenceJones").isEmpty())
            part(QStringLiteral(" Bence Jones Protein:"), QLatin1Char(' ') + t("BenceJones") + QLatin1Char('\n'));
        if (!t("FatGlobules").isEmpty())
            part(QStringLiteral(" Fat Globules:"), QLatin1Char(' ') + PadColumn(t("FatGlobules"), 20));
        if (!t("SG").isEmpty())
            part(blanks(17) + QStringLiteral("SG:"), QLatin1Char(' ') + t("SG"));
        const QString pregnancy = t("Pregnancy");
        if (!pregnancy.isEmpty()) {
            w.setBold(false);
            w.write(QStringLiteral("      Pregnancy "));
            w.setBold(true);
            // The code is read in either case, so "p" gives "Positive"; a value that is none of
            // the four codes is printed as it is stored.
            const QString code = pregnancy.toUpper();
            w.write(code == QLatin1String("P")   ? QStringLiteral("Positive")
                    : code == QLatin1String("N") ? QStringLiteral("Negative")
                    : code == QLatin1String("E") ? QStringLiteral("Equivocal")
                    : code == QLatin1String("U") ? QStringLiteral("Specimen Unsuitable")
                                                 : u["Pregnancy"].toString());
        }
        // Closes the line that hCG, fat globules, SG or the pregnancy result leaves open.
        w.write(QStringLiteral("\n"));
        w.setBold(false);
    });
}

// ---- faeces ----

void FillFaeces(ReportWriter& w, qint64 stored)
{
    trap(kModule, QStringLiteral("FillFaeces"), [&] {
        // Both a request row and a result row are needed; results without a request are not
        // printed.
        if (!db::exists(0, QStringLiteral("SELECT 1 FROM FaecalRequests WHERE SampleID = ?"), {stored}))
            return;
        const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT * FROM Faeces WHERE SampleID = ?"), {stored});
        if (rows.isEmpty())
            return;
        const db::Row& f = rows.first();
        // Bar sends the stored text through LeftOfBar before it is printed, for columns that may
        // hold further fields after a bar; Plain prints the text whole.
        enum Shown { Bar, Plain };
        // The table order is the printing order. The second and third parasite labels have blanks
        // in place of the words, so that their numbers stand under the "(1)".
        const std::tuple<const char*, Shown, const char*> lines[] = {
            {"OB0", Bar, "Occult Blood (1):"},
            {"OB1", Bar, "Occult Blood (2):"},
            {"OB2", Bar, "Occult Blood (3):"},
            {"Rota", Bar, "Rota Virus:"},
            {"Adeno", Bar, "Adeno Virus:"},
            {"ToxinAB", Bar, "C.difficile Toxin A/B:"},
            {"CDiffCulture", Bar, "C.difficile Culture:"},
            {"GDHDetail", Plain, "GDH:"},
            {"PCRDetail", Plain, "PCR:"},
            {"Cryptosporidium", Bar, "Cryptosporidium:"},
            {"GiardiaLambila", Bar, "Giardia Lambila"},
            {"OP0", Plain, "Ova and Parasites (1):"},
            {"OP1", Plain, "                  (2):"},
            {"OP2", Plain, "                  (3):"},
            {"HPylori", Bar, "H.pylori Antigen Test:"}};
        // The heading depends only on the result row being there, so it is printed even if every
        // column turns out blank.
        w.setBold(true);
        w.setColour(0);
        w.setUnderline(false);
        w.write(QStringLiteral("FAECES\n"));
        w.setBold(false);
        for (const auto& [column, shown, label] : lines) {
            const QString kept = f[QLatin1String(column)].toString();
            const QString value = shown == Bar ? LeftOfBar(kept) : kept;
            // The longest labels, such as "C.difficile Toxin A/B:", fill the 22 characters
            // exactly, so their value follows the colon without a blank.
            if (!value.trimmed().isEmpty())
                w.write(PadColumn(QLatin1String(label), 22) + value + QLatin1Char('\n'));
        }
        w.setColour(0);
        w.setUnderline(false);
        w.setBold(false);
    });
}

// ---- fluids and CSF ----

void FillFluidReport(ReportWriter& w, qint64 stored, const QString& site)
{
    trap(kModule, QStringLiteral("FillFluidReport"), [&] {
        // One read fetches the results for all three parts below: appearance, chemistry and the
        // cell counts by specimen.
        const QHash<QString, QString> results =
            genericResults(stored, QStringLiteral("TestName LIKE 'CSF%' OR TestName LIKE 'Fluid%'"));
        if (results.isEmpty())
            return;
        // The same validation letter as in FillFungalKOHReport, so these results and those tests
        // are validated together.
        notValidatedMark(w, stored, QStringLiteral("C"));
        w.setColour(0);
        w.setBold(false);
        w.setUnderline(true);
        w.setBold(true);
        w.write(site + QStringLiteral(" Report:\n"));
        w.setBold(false);
        w.setUnderline(false);
        // Writes nothing for a test without a row, so the tables below can name tests that a
        // sample may not have. The name is put in capitals to fit the keys of the hash.
        const auto show = [&](const QString& test, const QString& label, const QString& units) {
            const auto it = results.constFind(test.toUpper());
            if (it == results.constEnd())
                return;
            w.setBold(false);
            w.write(blanks(14) + PadColumn(label, 15));
            w.setBold(true);
            w.write(*it + QLatin1Char(' ') + units + QLatin1Char('\n'));
            w.setBold(false);
        };
        const std::pair<const char*, const char*> appearance[] = {
            {"FluidAppearance0", "Cell Count"}, {"FluidAppearance1", "Appearance"}, {"FluidGram", "Gram"},
            {"FluidGram(2)", "Gram(2)"},        {"FluidLeishmans", "Leishmans"},    {"FluidZN", "ZN"},
            {"FluidWetPrep", "Wet Prep"},       {"FluidCrystals", "Crystals"}};
        for (const auto& [test, label] : appearance)
            show(QLatin1String(test), QLatin1String(label), QString());
        w.write(QStringLiteral("\n"));
        // Fluid and CSF tests have separate names but share the labels for glucose and protein;
        // whichever are stored are printed.
        const std::tuple<const char*, const char*, const char*> chemistry[] = {
            {"FluidGlucose", "Glucose", "mmol/L"}, {"FluidProtein", "Protein", "g/L"}, {"FluidAlbumin", "Albumin", "g/L"},
            {"FluidGlobulin", "Globulin", "g/L"},  {"FluidLDH", "LDH", "IU/L"},        {"FluidAmylase", "Amylase", "IU/L"},
            {"CSFGlucose", "Glucose", "mmol/L"},   {"CSFProtein", "Protein", "g/L"}};
        for (const auto& [test, label, units] : chemistry)
            show(QLatin1String(test), QLatin1String(label), QLatin1String(units));
        w.write(QStringLiteral("\n"));
        // The table of counts is printed only if at least one key begins with "CSFH"; CSFGLUCOSE
        // and CSFPROTEIN do not bring it on.
        bool counts = false;
        for (auto it = results.constBegin(); it != results.constEnd(); ++it)
            counts = counts || it.key().startsWith(QLatin1String("CSFH"));
        if (!counts)
            return;
        w.setBold(false);
        w.write(blanks(12));
        w.setUnderline(true);
        w.write(QStringLiteral("Specimen         1         2         3             \n"));
        w.setUnderline(false);
        // The number is the index of the first specimen's count, and the three specimens follow
        // one another: the WCC row starts at 3, so its second specimen is CSFHAEM4. The rows
        // together cover 0 to 11.
        const std::tuple<const char*, int, const char*> cellRows[] = {{"                 RCC   ", 0, "/cmm"},
                                                                     {"                 WCC   ", 3, "/cmm"},
                                                                     {"         Polymorphic   ", 6, "%"},
                                                                     {"       Mononucleated   ", 9, "%"}};
        for (const auto& [label, first, unit] : cellRows) {
            w.write(QLatin1String(label));
            // ShowReportForHaem: a missing count keeps its 10 blanks, so the specimens stay in their columns.
            QString cells = blanks(6);
            for (int k = first; k < first + 3; ++k) {
                const auto it = results.constFind(QStringLiteral("CSFHAEM%1").arg(k));
                cells += it == results.constEnd() ? blanks(10) : PadResult(*it, 10);
            }
            // The label of 23 characters and the 6 blanks put the first cell at position 29, right
            // under the "1" of the heading (12 blanks, then 17 characters). Each further cell is
            // 10 wide, as the heading's numbers are spaced.
            w.setBold(true);
            w.write(cells);
            w.setBold(false);
            w.write(QLatin1String(unit) + QLatin1Char('\n'));
        }
    });
}

// ---- comments ----

void GetPrintLineComments(ReportWriter& w, qint64 stored, const QString& discipline)
{
    trap(kMicroModule, QStringLiteral("GetPrintLineComments"), [&] {
        // Loads a single discipline per call, so the order of the comments on the report is the
        // order in which the caller asks for them.
        const std::optional<Observations> obs = Observations::Load(double(stored), {discipline});
        if (!obs)
            return;
        for (const Observation& ob : *obs)
            // Every line of the comment: a comment cut after its eighth line
            // would hide what the laboratory wrote at its end.
            for (const QString& line : FillCommentLines(ob.Comment, int(ob.Comment.size()), 80))
                if (!line.trimmed().isEmpty())
                    w.AddFormattedText(PadColumn(line, 80) + QLatin1Char('\n'), 10, false, false, false, 0);
    });
}

// ---- the report ----

MicroReport ComposeMicroReport(qint64 stored)
{
    MicroReport report;
    ReportWriter w;
    QString site;
    bool found = false;
    // Reads the sample and writes the head of the report. A missing site row, or a site that is
    // not in the list, gives no row and leaves found false, as does a failed read.
    trap(kModule, QStringLiteral("FillResultMicro"), [&] {
        // The site must be one of the specimen sites, matched as a whole name.
        const QList<db::Row> rows = db::rows(
            0, QStringLiteral("SELECT d.Valid, d.ClDetails, m.Site, m.PCA0, m.PCA1, m.PCA2, m.PCA3 FROM Demographics d "
                              "JOIN MicroSiteDetails m ON m.SampleID = d.SampleID WHERE d.SampleID = ? AND EXISTS "
                              "(SELECT 1 FROM Lists l WHERE l.ListType = ? AND l.Text = m.Site)"),
            {stored, QStringLiteral("SI")});
        if (rows.isEmpty())
            return;
        // Set before anything is written, so if a later step of the head fails, the sections below
        // are still composed.
        found = true;
        const db::Row& r = rows.first();
        site = r["Site"].toString();
        report.clinicalDetails = r["ClDetails"].toString();
        // Only the outer blanks go: four empty fields give an empty text and no line, while an
        // empty field between two filled ones leaves two blanks.
        const QString antibiotics = QStringList{r["PCA0"].toString(), r["PCA1"].toString(), r["PCA2"].toString(),
                                                r["PCA3"].toString()}
                                        .join(QLatin1Char(' '))
                                        .trimmed();
        if (r["Valid"].toInt() == 0) {
            w.setBold(true);
            w.setColour(Red);
            w.write(blanks(20));
            w.setUnderline(true);
            w.write(QStringLiteral("DEMOGRAPHICS NOT VALIDATED\n"));
            w.setBold(false);
            w.setColour(0);
        }
        w.setUnderline(false);
        FillAssIDs(w, stored);
        if (!antibiotics.isEmpty())
            w.write(QStringLiteral("Current Antibiotics:") + antibiotics + QLatin1Char('\n'));
        w.setUnderline(false);
        w.setBold(false);
        // Tested without its outer blanks but written as stored; the same text is also handed back
        // in the report.
        if (!report.clinicalDetails.trimmed().isEmpty()) {
            w.write(QStringLiteral("Clinical Details:"));
            w.setBold(true);
            w.write(report.clinicalDetails + QLatin1Char('\n'));
            w.setUnderline(false);
            w.setBold(false);
        }
    });
    // An unknown sample gives a report without any runs, not even the comments heading, which a
    // caller can use to tell it from a sample with few results.
    if (!found) {
        report.clinicalDetails.clear();
        return report;
    }
    FillRSVReport(w, stored);
    QString details;
    // If this read fails, details stays empty and the branch below goes to the microscopy.
    trap(kModule, QStringLiteral("FillResultMicro"), [&] { details = LoadOutstandingMicro(stored); });
    // The text begins with the site, so a faeces site comes here. Any other site goes to
    // FillMicroscopy, which writes nothing when there are neither analyser nor urine rows.
    if (details.contains(QLatin1String("Faeces")))
        FillFaeces(w, stored);
    else
        FillMicroscopy(w, stored);
    FillFungalKOHReport(w, stored);
    FillFluidReport(w, stored, site);
    const bool bloodCulture = site.trimmed().toUpper() == QLatin1String("BLOOD CULTURE");
    ResultLines lines;
    IsolateTable isolates;
    // Has a trap of its own: on a failure the table stays empty, and the block and the comments
    // are still composed.
    trap(kModule, QStringLiteral("FillG"), [&] { isolates = FillG(stored); });
    if (bloodCulture)
        trap(kModule, QStringLiteral("PrepareSensitivitiesBloodCulture"),
             [&] { PrepareSensitivitiesBloodCulture(w, stored, isolates, lines); });
    else
        trap(kMicroModule, QStringLiteral("PrepareSensitivitiesOther"),
             [&] { PrepareSensitivitiesOther(isolates, lines); });
    // Has to wait until both columns are complete, because it evens out their lengths before it
    // writes the first line.
    PrintResultLines(w, lines);
    w.AddFormattedText(QStringLiteral("COMMENTS\n"), 10, true, false, false, 0);
    // The order is the printing order. The blood culture list is shorter, and the consultant's
    // comment is added last for either kind.
    const QStringList disciplines =
        bloodCulture ? QStringList{QStringLiteral("Demographic"), QStringLiteral("MicroCS")}
                     : QStringList{QStringLiteral("Demographic"), QStringLiteral("CSFFluid"), QStringLiteral("MicroGeneral"),
                                   QStringLiteral("Semen"), QStringLiteral("MicroCS")};
    for (const QString& d : disciplines + QStringList{QStringLiteral("MicroConsultant")})
        GetPrintLineComments(w, stored, d);
    // Taken over only at the end, after the last section has written to the writer.
    report.runs = w.runs();
    return report;
}

// ---- the patient's samples ----

QString LoadOutstandingMicro(qint64 stored)
{
    // The site table is read as d and joined to itself as m, so that the shared columns and joins
    // fit here as they do in MicroReportSamples, where d is Demographics.
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT ") + detailColumns + QStringLiteral(" FROM MicroSiteDetails d") +
                        detailJoins + QStringLiteral(" WHERE d.SampleID = ?"),
                 {stored});
    return rows.isEmpty() ? QString() : detailsOf(rows.first());
}

QList<MicroReportSample> MicroReportSamples(const MicroReportPatient& p)
{
    QList<MicroReportSample> out;
    const DepartmentOffsets bands = DepartmentOffsets::current();
    // Without a microbiology offset no number is a microbiology one.
    if (bands.micro <= 0)
        return out;
    const qint64 offset = microOffset();
    QString sql = QStringLiteral("SELECT d.SampleID, d.HYear, d.RunDate, d.SampleDate, d.Addr0, d.Addr1, ") +
                  detailColumns + QStringLiteral(" FROM Demographics d") + detailJoins +
                  QStringLiteral(" WHERE d.PatName = ? AND d.SampleID > ?");
    // Conditions are added to the statement piece by piece, and each bound value must be appended
    // in the same order as its question mark.
    db::Params params{p.name, offset};
    // An end of zero or less means no upper limit in the statement. Both limits are exclusive: a
    // number equal to the offset or to the end is not read.
    if (const qint64 end = bands.microbiologyEnd(); end > 0) {
        sql += QStringLiteral(" AND d.SampleID < ?");
        params.append(end);
    }
    // An empty value matches only samples where the column is empty too; it does not mean any
    // value. A patient without a chart number is therefore not given the samples of a namesake who
    // has one. The column name goes in as text, so it must come from the code.
    const auto match = [&](const QString& column, const QString& value) {
        if (value.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND (d.%1 IS NULL OR d.%1 = '')").arg(column);
        } else {
            sql += QStringLiteral(" AND d.%1 = ?").arg(column);
            params.append(value);
        }
    };
    match(QStringLiteral("Chart"), p.chart);
    match(QStringLiteral("Sex"), p.sex);
    // A date of birth that is empty or cannot be read matches only samples stored without one.
    const QDateTime dob = CDate(p.dob);
    if (dob.isValid()) {
        sql += QStringLiteral(" AND d.DoB = ?");
        params.append(dob.date().startOfDay());
    } else {
        sql += QStringLiteral(" AND d.DoB IS NULL");
    }
    // Samples without a run date are put last explicitly, since databases differ in where they
    // sort nulls. The rest run from newest to oldest, the higher number first within the same run
    // date.
    sql += QStringLiteral(" ORDER BY CASE WHEN d.RunDate IS NULL THEN 1 ELSE 0 END, d.RunDate DESC, d.SampleID DESC");
    for (const db::Row& r : db::rows(0, sql, params)) {
        MicroReportSample s;
        s.stored = r["SampleID"].toLongLong();
        // Rows with HYear filled are passed over, and the number is checked once more against the
        // department's own rule, besides the limits in the statement.
        if (!r["HYear"].trimmed().isEmpty() || !bands.isMicrobiology(s.stored))
            continue;
        s.number = QString::number(s.stored - offset);
        s.runDate = r["RunDate"].toDateTime();
        s.runDateText = generalDate(s.runDate);
        s.sampleDate = r["SampleDate"].toDateTime();
        // A missing sample date is said in words, unlike a missing run date, which gives an empty
        // text. The time is shown to the minute, and midnight again counts as no time.
        s.sampleDateText = !s.sampleDate.isValid()               ? QStringLiteral("Not Specified")
                           : s.sampleDate.time() == QTime(0, 0) ? s.sampleDate.toString(QStringLiteral("dd/MM/yyyy"))
                                                                : s.sampleDate.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        s.details = detailsOf(r);
        // The age is that on the run date, not today's; without a run date it is left as it was.
        if (s.runDate.isValid())
            s.age = CalcAge(p.dob, s.runDate.toString(QStringLiteral("dd/MM/yyyy")));
        s.address = r["Addr0"].toString() + QLatin1Char(' ') + r["Addr1"].toString();
        out.append(s);
    }
    return out;
}

void QueueMicroReportPrint(qint64 stored, const QString& ward, const QString& clinician, const QString& gp,
                           const QString& user)
{
    PrintRequest p;
    // The queue gets the stored number with its offset, not the shorter one shown in
    // MicroReportSample::number.
    p.SampleID = stored;
    p.Department = PrintLetter::Micro;
    p.Ward = ward;
    p.Clinician = clinician;
    p.GP = gp;
    p.Initiator = user;
    p.UsePrinter = QString();
    p.NoOfCopies = 1;
    p.FinalInterim = QStringLiteral("F");
    p.time = PrintTime::Workstation;
    // No PrintAction: only a row without one is reused, so a report held for
    // the consultant is never turned into a plain print.
    QueuePrintRequest(p, PrintReuse::PrintRowSameAction);
}

} // namespace qv
