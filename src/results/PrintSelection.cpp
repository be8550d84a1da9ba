/*
 * Turns the marks on a result tab's rows into stored PrintInhibit rows, and works out the marks
 * those rows start with. The starting marks come from each row's status and, for immunology, from
 * the allergy panels in IPanels; this step only reads. Saving replaces the stored rows for one
 * sample and discipline, then reports whether the request still has something to print. Both
 * directions depend on the same discipline codes, and a tab without one has no selection to save.
 */
#include "results/PrintSelection.h"
#include <optional>
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Globals.h"
#include "results/PrintQueue.h"
#include <QSet>

namespace qv {

QString InhibitDiscipline(int tab)
{
    switch (tab) {
    case 2:
        return QStringLiteral("Bio");
    case 3:
        return QStringLiteral("Coa");
    case 4:
        return QStringLiteral("End");
    case 6:
        return QStringLiteral("Imm");
    default:
        return QString();
    }
}

PrintSelectionOutcome SavePrintInhibit(qint64 SampleID, int tab, const QList<PrintSelectionRow>& rows,
                                       const QString& comment)
{
    PrintSelectionOutcome out;
    const QString discipline = InhibitDiscipline(tab);
    // The outcome still has its default print = true here, so haematology (tab 1), for example,
    // goes on to print with nothing stored.
    if (discipline.isEmpty())
        return out;

    bool ticked = false;
    QList<db::Params> crossed;
    // A row marked None counts on neither side: it is not stored as crossed out, and it does not
    // make the report worth printing.
    for (const PrintSelectionRow& r : rows) {
        if (r.mark == PrintMark::Cross)
            crossed.append({SampleID, discipline, r.Parameter});
        else if (r.mark == PrintMark::Tick)
            ticked = true;
    }
    // Every test ticked: the delete alone, which needs no transaction of its own.
    std::optional<db::Transaction> tx;
    // With crossed rows there are two statements, and the delete must not stand without the
    // insert, or tests the user crossed out would be printed.
    if (!crossed.isEmpty())
        tx.emplace();
    db::exec(0, QStringLiteral("DELETE FROM PrintInhibit WHERE SampleID = ? AND Discipline = ?"),
             {SampleID, discipline});
    db::insertRows(db::Cnxn(0), QStringLiteral("PrintInhibit"),
                   {QStringLiteral("SampleID"), QStringLiteral("Discipline"), QStringLiteral("Parameter")}, crossed);
    if (tx)
        tx->commit();

    // A comment alone is enough: with every row crossed out and a comment typed, print is true. By
    // now the crosses are stored whichever way this falls.
    out.print = ticked || !comment.trimmed().isEmpty();
    if (!out.print)
        out.message = PrintMessages::NothingToPrint;
    return out;
}

QList<PrintMark> InitialPrintMarks(const QString& discipline, const QList<PrintMarkRow>& rows, int site)
{
    QList<PrintMark> marks;
    for (const PrintMarkRow& r : rows)
        marks.append(r.mark);
    if (rows.isEmpty() || rows.first().test.trimmed().isEmpty())
        return marks;

    const bool bio = discipline.compare(QLatin1String("Bio"), Qt::CaseInsensitive) == 0;
    const bool imm = discipline.compare(QLatin1String("Imm"), Qt::CaseInsensitive) == 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PrintMarkRow& r = rows.at(i);
        if (imm && r.mark != PrintMark::None)
            continue;
        const bool printed = r.status.contains(QLatin1Char('P'), Qt::CaseInsensitive);
        // The condition groups as printed, or biochemistry with a red cell. Status "VP" gives a
        // cross and "V" a tick, but "V" with a red cell on biochemistry gives a cross.
        marks[i] = printed || (bio && r.redPrintCell) ? PrintMark::Cross : PrintMark::Tick;
    }
    if (!imm)
        return marks;

    // A negative allergy screen leaves the single allergens of its panel off
    // the report; the panels of every negative screen come in one read.
    QStringList panels;
    // The long name of a negative screen serves as the panel name to look up. Repeats are dropped,
    // so each name is bound once.
    for (const PrintMarkRow& r : rows)
        if (r.test.toUpper().contains(QLatin1Char('X')) && r.result.trimmed().toUpper() == QLatin1String("NEGATIVE")
            && !panels.contains(r.longName))
            panels.append(r.longName);
    QSet<QString> allergens;
    if (!panels.isEmpty()) {
        // The hospital is bound first because its placeholder comes before the IN list, which has
        // one mark per panel name.
        db::Params params{HospName[0]};
        for (const QString& name : panels)
            params.append(name);
        const QList<db::Row> contents =
            db::rows(site,
                     QStringLiteral("SELECT Content FROM IPanels WHERE PanelType = 'AL' AND Hospital = ? "
                                    "AND PanelName IN (%1)")
                         .arg(db::marks(panels.size())),
                     params);
        for (const db::Row& p : contents)
            allergens.insert(p[QStringLiteral("Content")].trimmed().toUpper());
    }
    if (allergens.isEmpty())
        return marks;
    // This pass runs last and overrides even a tick the row already carried. Names are matched
    // trimmed and in upper case, and tests containing "X" keep their mark.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PrintMarkRow& r = rows.at(i);
        if (!r.test.toUpper().contains(QLatin1Char('X')) && allergens.contains(r.longName.trimmed().toUpper()))
            marks[i] = PrintMark::Cross;
    }
    return marks;
}

} // namespace qv
