/*
 * Holds the fixed table of the sample screen's tabs and answers questions about a sample from it:
 * which tabs a site shows, and which caption and marks a tab carries. Typed sample numbers are
 * turned into stored ones by adding MICROOFFSET, and the PrintValidLog lookups expect that stored
 * number. The section letter in the tab table links a tab to its PrintValidLog rows, and
 * CaptionWithData joins the marks found there to the caption.
 */
#include "micro/MicroSample.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include <cmath>

namespace qv::micro {

// The entries stand in the order of the tab numbers, so a new tab must go in at its own index.
// at() throws for a number outside the table, and a negative one becomes a huge size_t and throws
// too.
const MicroTabInfo& microTab(int tab)
{
    static const std::array<MicroTabInfo, MicroTabCount> tabs{{
        {QStringLiteral("Demographics"), QString(), QChar(), QString()},
        {QStringLiteral("Urine"), QStringLiteral("<<Urine>>"), QChar('U'), QStringLiteral("Urine")},
        {QStringLiteral("Identification"), QString(), QChar(), QStringLiteral("UrIdent")},
        {QStringLiteral("Faeces"), QStringLiteral("<<Faeces>>"), QChar(), QStringLiteral("Faeces")},
        {QStringLiteral("C && S"), QStringLiteral("<<C && S>>"), QChar('D'), QStringLiteral("cS")},
        {QStringLiteral("FOB"), QStringLiteral("<<FOB>>"), QChar('F'), QStringLiteral("FOB")},
        {QStringLiteral("Rota/Adeno"), QStringLiteral("<<Rota/Adeno>>"), QChar('A'), QStringLiteral("Rota")},
        {QStringLiteral("Red/Sub"), QStringLiteral("<<R/S>>"), QChar('R'), QStringLiteral("RS")},
        {QStringLiteral("RSV"), QStringLiteral("<<RSV>>"), QChar('V'), QStringLiteral("RSV")},
        {QStringLiteral("Fluids"), QStringLiteral("<<Fluids>>"), QChar('C'), QStringLiteral("Fluids")},
        {QStringLiteral("C.diff"), QStringLiteral("<<C.diff>>"), QChar('G'), QStringLiteral("CDiff")},
        {QStringLiteral("OP"), QStringLiteral("<<OP>>"), QChar('O'), QStringLiteral("OP")},
        {QStringLiteral("Blood Culture"), QStringLiteral("<<Blood Culture>>"), QChar('B'), QStringLiteral("BC")},
        {QStringLiteral("H.Pylori"), QStringLiteral("<<H.Pylori>>"), QChar('Y'), QStringLiteral("HPylori")},
    }};
    return tabs.at(size_t(tab));
}

qint64 TypedMicroNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    if (!IsNumeric(t))
        return 0;
    const double v = CDbl(t);
    // Written as !(v > 0) so that a NaN is refused as well. The upper bound is tested before the
    // cast, because converting a double that does not fit into qint64 is undefined.
    if (!(v > 0) || v > double(MaxStoredMicroNumber))
        return 0;
    // Fractions are cut off: "12.7" gives 12, and "0.5" gives 0, which callers take as no number.
    return qint64(std::floor(v));
}

qint64 StoredMicroNumber(const QString& typed)
{
    const qint64 n = TypedMicroNumber(typed);
    if (n == 0)
        return 0;
    // The range is checked again because the offset can carry a valid typed number past the
    // maximum. With an offset of 1000, for example, 25 is stored as 1025.
    const double stored = double(n) + MICROOFFSET();
    if (stored < 1 || stored > double(MaxStoredMicroNumber))
        return 0;
    return qint64(std::llround(stored));
}

std::array<bool, MicroTabCount> TabsForSite(const QString& site)
{
    std::array<bool, MicroTabCount> shown{};
    shown[TabDemographics] = true;
    QStringList columns;
    // Every tab after Demographics needs a setupColumn, as each name goes into the select. Column
    // t - 1 of the row therefore belongs to tab t.
    for (int t = 1; t < MicroTabCount; ++t)
        columns << microTab(t).setupColumn;
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT %1 FROM MicroSetup WHERE Site = ?").arg(columns.join(QStringLiteral(", "))),
                 {site});
    // A site without a setup row still gets C && S beside Demographics; a row with every column
    // off leaves Demographics alone.
    if (rows.isEmpty()) {
        shown[TabCS] = true;
        return shown;
    }
    for (int t = 1; t < MicroTabCount; ++t)
        shown[size_t(t)] = rows.first()[t - 1].toBool();
    return shown;
}

namespace MicroSampleFile {

SectionMarks sectionMarks(const db::Field& valid, const db::Field& printed)
{
    SectionMarks m;
    if (valid.toBool())
        m.valid = QStringLiteral("V");
    if (printed.toBool())
        m.printed = QStringLiteral("P");
    return m;
}

} // namespace MicroSampleFile

QList<PrintValidRow> PrintValidMarks(qint64 storedId)
{
    return LoadPrintValidLog(storedId).rows();
}

// Reads all sections of the sample in one query, so that marks() can then answer for each tab
// without another; LoadPrintValid runs a query for its one letter. The row flags need a stored
// value of exactly 1, while the marks go by toBool.
PrintValidLogRows LoadPrintValidLog(qint64 storedId)
{
    PrintValidLogRows log;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Department, Valid, Printed FROM PrintValidLog WHERE SampleID = ?"),
                                     {storedId}))
        log.entries.append({r[0].toString(),
                            MicroSampleFile::sectionMarks(r[1], r[2]),
                            {r[0].trimmed(), r[1].toInt() == 1, r[2].toInt() == 1}});
    return log;
}

SectionMarks PrintValidLogRows::marks(QChar letter) const
{
    if (letter.isNull())
        return {};
    // One row per sample and section; the section compared as the database does.
    for (const Entry& e : entries)
        if (e.department.compare(QString(letter), Qt::CaseInsensitive) == 0)
            return e.marks;
    return {};
}

QList<PrintValidRow> PrintValidLogRows::rows() const
{
    QList<PrintValidRow> out;
    for (const Entry& e : entries)
        out.append(e.row);
    return out;
}

SectionMarks LoadPrintValid(qint64 storedId, QChar letter)
{
    if (letter.isNull())
        return {};
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Valid, Printed FROM PrintValidLog WHERE SampleID = ? AND Department = ?"),
        {storedId, QString(letter)});
    if (rows.isEmpty())
        return {};
    return MicroSampleFile::sectionMarks(rows.first()["Valid"], rows.first()["Printed"]);
}

// For a tab with data: C && S validated and printed gives "<<C && S>>VP". Faeces has no letter and
// shows its data caption without marks, and Identification, which has no data caption, keeps its
// plain one.
QString CaptionWithData(int tab, const SectionMarks& marks)
{
    const MicroTabInfo& t = microTab(tab);
    if (t.dataCaption.isEmpty())
        return t.caption;
    if (t.letter.isNull())
        return t.dataCaption;
    return t.dataCaption + marks.valid + marks.printed;
}

} // namespace qv::micro
