/*
 * Keeps the tests a microbiology sample has referred to outside laboratories, as lines of text
 * cells over the ExtResults table. LoadExternalLines turns rows into cells and can also hand back
 * the raw values read; SaveExternalLines and DeleteExternal take those values back, so that they
 * work on the row the user saw and refuse one of another department. The other functions supply
 * pick lists, the laboratories' addresses, the print request and the links between samples.
 * Functions with a `stored` parameter expect the number with the microbiology offset already
 * added, while the link functions and PreviousSampleOfPatient take the typed number and add it
 * themselves.
 */
#include "micro/MicroExternals.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "micro/MicroSample.h"
#include "results/PrintQueue.h"
#include <QSet>

namespace qv::micro {

namespace MicroExternalsFile {

// Written to new lines and compared in ExternalRefusal. Several SQL texts below spell the same
// value out as a literal, so a change here has to be made there too.
const QString Micro = QStringLiteral("Micro");

// The text has to stay readable by ExternalCellDate, which parses it again on save. The time of
// day is lost here: a value of 5 March 2024 14:30 shows as 05/Mar/2024.
QString dateCell(const db::Field& f)
{
    return f.isNull() ? QString() : Format(f.toDateTime(), QStringLiteral("dd/mmm/yyyy"));
}

// A blank cell and a text that matches none of the known formats both become a database null.
QVariant dateOrNull(const QString& cell)
{
    const QDateTime d = ExternalCellDate(cell);
    return d.isValid() ? QVariant(d) : db::nullDateTime();
}

// The distance between a typed sample number and the number it is stored under: stored = typed +
// offset.
qint64 offset()
{
    return qint64(MICROOFFSET());
}

// The columns a line writes, with the cell each is shown in; dates stored as dates.
struct LineColumn {
    // Also the name the value is looked up by in the loaded row, so the SELECT in
    // LoadExternalLines must return a column of this name.
    const char* column;
    // Index into ExternalLine, which has the test name at 0.
    int cell;
    bool date;
};
// Cells 0, 2 and 8 (test name, normal range, validation mark) have no entry: they are shown, but a
// save does not write them as line columns. The numbers must agree with the cells
// LoadExternalLines fills.
const LineColumn LineColumns[] = {{"Result", 1, false},
                                  {"Units", 3, false},
                                  {"SendTo", 4, false},
                                  {"SentDate", 5, true},
                                  {"RetDate", 6, true},
                                  {"SapCode", 7, false},
                                  {"InterimReportDate", 9, true},
                                  {"InterimReportComment", 10, false},
                                  {"FinalReportDate", 11, true},
                                  {"FinalReportComment", 12, false}};

} // namespace MicroExternalsFile

// Tries the formats in turn; each must match the whole text, so "05/Mar/2024 10:30" fails the
// first and is taken by the second. Slashed numbers are read day first: 05/03/2024 is 5 March. A
// format without a time gives midnight, and an invalid result means blank or unreadable.
QDateTime ExternalCellDate(const QString& cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return {};
    // The C locale keeps the month names English whatever the workstation's language, matching the
    // names dateCell is expected to show.
    for (const char* f : {"dd/MMM/yyyy", "dd/MMM/yyyy HH:mm", "dd/MMM/yyyy HH:mm:ss", "dd/MM/yyyy", "dd/MM/yyyy HH:mm",
                          "dd/MM/yyyy HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime d = QLocale::c().toDateTime(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Returns the sample's lines in OrderList order, then by test. When `read` is given it is emptied
// first and then holds the raw values of each line under its trimmed test name, for the later save
// or delete.
QList<ExternalLine> LoadExternalLines(qint64 stored, QHash<QString, LoadedValues>* read)
{
    QList<ExternalLine> out;
    if (read)
        read->clear();
    for (const db::Row& r : db::rows(
             0,
             QStringLiteral("SELECT Analyte, Result, NormalRange, Units, SendTo, SentDate, RetDate, SapCode, "
                            "COALESCE(Valid, 0), InterimReportDate, InterimReportComment, FinalReportDate, "
                            "FinalReportComment, Department FROM ExtResults WHERE SampleID = ? ORDER BY OrderList, Analyte"),
             {stored})) {
        // The database values are kept rather than the cells, because cells lose times and
        // surrounding blanks and could no longer be compared with what the row holds. Department
        // goes along for ExternalRefusal, and Analyte because it is the row's key exactly as
        // stored.
        if (read) {
            LoadedValues v{{QStringLiteral("Analyte"), r[0].value()}, {QStringLiteral("Department"), r[13].value()}};
            for (const MicroExternalsFile::LineColumn& c : MicroExternalsFile::LineColumns)
                v.insert(QLatin1String(c.column), r[QLatin1String(c.column)].value());
            read->insert(r[0].trimmed(), v);
        }
        ExternalLine l;
        l[0] = r[0].toString();
        l[1] = r[1].trimmed();
        l[2] = r[2].toString();
        l[3] = r[3].toString();
        l[4] = r[4].toString();
        l[5] = MicroExternalsFile::dateCell(r[5]);
        l[6] = MicroExternalsFile::dateCell(r[6]);
        l[7] = r[7].trimmed();
        // Read by position, since the COALESCE expression in the query is given no column name.
        l[8] = r[8].toInt() == 1 ? QStringLiteral("V") : QString();
        l[9] = MicroExternalsFile::dateCell(r[9]);
        l[10] = r[10].toString();
        l[11] = MicroExternalsFile::dateCell(r[11]);
        l[12] = r[12].toString();
        out.append(l);
    }
    return out;
}

// Writes the lines in one transaction. A refusal or failed write on any line throws before the
// commit at the end, so lines handled earlier in the loop are not committed either.
void SaveExternalLines(qint64 stored, const QList<ExternalEdit>& lines, const QString& user, const QDateTime& now)
{
    // Cuts the milliseconds, so the time recorded is in whole seconds and is the same for each
    // line of this save.
    const QDateTime recorded(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    for (const ExternalEdit& line : lines) {
        const ExternalLine& l = line.shown;
        // A line without a test name has no key to be stored under, so it is passed over without a
        // message.
        if (l[0].trimmed().isEmpty())
            continue;
        auto cellValue = [&](const MicroExternalsFile::LineColumn& col) {
            const QString& cell = l[size_t(col.cell)];
            return col.date ? MicroExternalsFile::dateOrNull(cell) : QVariant(cell);
        };
        if (line.read) {
            // Asked before the edit is built, so a row of another department stops the whole save.
            if (const QString why = ExternalRefusal(l[0].trimmed(), line.read, QStringLiteral("edited")); !why.isEmpty())
                throw qv::Error(why);
            // The key is the name as read, not the cell: the row is found even if the cell's text
            // differs, and the edit does not rename the test.
            db::RowEdit e{QStringLiteral("ExtResults"),
                          {{QStringLiteral("SampleID"), stored},
                           {QStringLiteral("Analyte"), line.read->value(QStringLiteral("Analyte"))}}};
            for (const MicroExternalsFile::LineColumn& col : MicroExternalsFile::LineColumns) {
                const size_t i = size_t(col.cell);
                // Leaves out cells unchanged since the load. Without this, a SentDate stored as 5
                // March 14:30 and shown as 05/Mar/2024 would be written back as midnight though
                // nobody touched it. When `atLoad` is absent, each column is written.
                if (line.atLoad && (*line.atLoad)[i] == l[i])
                    continue;
                e.set(QLatin1String(col.column), line.read->value(QLatin1String(col.column)), cellValue(col));
            }
            db::writeEdit(c, e, {{QStringLiteral("UserName"), user}, {QStringLiteral("DateTimeOfRecord"), recorded}});
            continue;
        }
        // A line not read from a row: stored as shown, while no row of the
        // test is stored (one of another department's included).
        db::RowEdit e{QStringLiteral("ExtResults"),
                      {{QStringLiteral("SampleID"), stored}, {QStringLiteral("Analyte"), l[0]}}};
        e.existed = false;
        for (const MicroExternalsFile::LineColumn& col : MicroExternalsFile::LineColumns)
            e.set(QLatin1String(col.column), QVariant(), cellValue(col));
        // Department is supplied only on this path, so editing an existing line leaves its
        // department alone.
        db::writeEdit(c, e, {{QStringLiteral("UserName"), user}, {QStringLiteral("DateTimeOfRecord"), recorded}},
                      {{QStringLiteral("Department"), MicroExternalsFile::Micro}});
    }
    t.commit();
}

// Returns the message to show, or an empty text when the action may go ahead. A line without read
// values passes, having no known department. `action` must fit the sentence: with "edited" and a
// department of Biochemistry it says the test "can be edited only there".
QString ExternalRefusal(const QString& test, const std::optional<LoadedValues>& read, const QString& action)
{
    if (!read)
        return {};
    const QString department = read->value(QStringLiteral("Department")).toString().trimmed();
    // Blanks around the name and letter case do not count, so " micro " passes as the laboratory's
    // own.
    if (department.compare(MicroExternalsFile::Micro, Qt::CaseInsensitive) == 0)
        return {};
    const QString whose = department.isEmpty() ? QStringLiteral("a department without a name")
                                               : QStringLiteral("the ") + department + QStringLiteral(" department");
    // The three texts are filled in by a single arg call, so a percent sign and digit inside a
    // test name are not taken for a placeholder.
    return QStringLiteral("%1 was referred by %2: it can be %3 only there, not with the microbiology referrals. "
                          "Nothing was changed.")
        .arg(test.trimmed(), whose, action);
}

// Throws when the line belongs to another department. Without read values the row is found by the
// name given; with them, by the name as stored, and the Result read is handed on as the loaded
// value.
void DeleteExternal(qint64 stored, const QString& analyte, const std::optional<LoadedValues>& read)
{
    if (const QString why = ExternalRefusal(analyte, read, QStringLiteral("deleted")); !why.isEmpty())
        throw qv::Error(why);
    if (!read) {
        db::exec(0, QStringLiteral("DELETE FROM ExtResults WHERE SampleID = ? AND Department = 'Micro' AND Analyte = ?"),
                 {stored, analyte});
        return;
    }
    db::deleteLoaded(db::Cnxn(0), QStringLiteral("ExtResults"),
                     {{QStringLiteral("SampleID"), stored},
                      {QStringLiteral("Department"), MicroExternalsFile::Micro},
                      {QStringLiteral("Analyte"), read->value(QStringLiteral("Analyte"))}},
                     {{QStringLiteral("Result"), read->value(QStringLiteral("Result"))}});
}

// Nothing is returned when the sample has no demographics row; null dates become invalid ones.
std::optional<ReferredPatient> LoadReferredPatient(qint64 stored)
{
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT PatName, COALESCE(Sex, ''), DoB, AandE, SampleDate FROM Demographics "
                       "WHERE SampleID = ?"),
        {stored});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    ReferredPatient p;
    p.name = r[0].trimmed();
    p.dob = r[2].isNull() ? QDate() : r[2].toDate();
    p.chart = r[3].toString();
    p.sampleDate = r[4].isNull() ? QDate() : r[4].toDate();
    // Only the first letter counts, in either case: "m" and "Male" both show Male, and anything
    // other than M or F shows blank.
    const QString sex = r[1].trimmed().left(1).toUpper();
    p.sex = sex == QLatin1String("M")   ? QStringLiteral("Male")
            : sex == QLatin1String("F") ? QStringLiteral("Female")
                                        : QString();
    return p;
}

QStringList ReferredTestNames()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT AnalyteName FROM ExternalDefinitions WHERE "
                                                       "Department = 'Micro' ORDER BY AnalyteName")))
        out << r[0].toString();
    return out;
}

// DISTINCT, because ExtPanels has a row for each content of a panel and so repeats the panel's
// name.
QStringList ReferredPanelNames()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT PanelName FROM ExtPanels WHERE Department = "
                                                       "'Micro' ORDER BY PanelName")))
        out << r[0].toString();
    return out;
}

// 0 means the name is not a defined microbiology referral; more than 1 means it is defined more
// than once.
qint64 ReferredTestDefinitions(const QString& name)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM ExternalDefinitions WHERE Department = 'Micro' AND "
                                        "AnalyteName = ?"),
                      {name})
        .toLongLong();
}

// The query asks for no particular order, so callers cannot rely on one.
QStringList ReferredPanelContents(const QString& panel)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Content FROM ExtPanels WHERE Department = 'Micro' AND "
                                                       "PanelName = ?"),
                                     {panel}))
        out << r[0].toString();
    return out;
}

// Takes ward, clinician and GP from the stored demographics, so changes not yet saved on a screen
// are not in the request. False means the sample has no demographics row and nothing was queued.
bool QueueReferredMicroPrint(qint64 stored, const QString& printer, const QString& user)
{
    const QList<db::Row> demo =
        db::rows(0, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {stored});
    if (demo.isEmpty())
        return false;
    PrintRequest r;
    r.SampleID = stored;
    r.Department = PrintLetter::MicroReferred;
    r.Initiator = user;
    r.Ward = demo.first()[0].toString();
    r.Clinician = demo.first()[1].toString();
    r.GP = demo.first()[2].toString();
    r.UsePrinter = printer;
    r.time = PrintTime::Workstation;
    QueuePrintRequest(r, PrintReuse::PrintRow);
    return true;
}

// Looks in a different table from ExtResults, so lines saved by SaveExternalLines do not count
// here.
bool HasReferralResults(qint64 stored)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM QuillonResults WHERE SampleID = ?"), {stored});
}

QList<ExternalLab> ExternalLabs()
{
    QList<ExternalLab> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT LabName, Address0, Address1, Address2 FROM "
                                                       "MicroExtLabName ORDER BY LabName"),
                                     {}))
        out.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
    return out;
}

// Returns the message to show, or an empty text once the laboratory is stored. The name is trimmed
// only for the blank test; it is compared and stored as typed.
QString AddExternalLab(const ExternalLab& lab)
{
    if (lab.name.trimmed().isEmpty())
        return QStringLiteral("Enter Laboratory Name");
    const QString entered = QStringLiteral("Lab Name already entered!");
    // Opened before the check so that the check and the insert share one transaction; the refusals
    // below return without committing.
    db::Transaction tx;
    if (db::exists(0, QStringLiteral("SELECT 1 FROM MicroExtLabName WHERE LabName = ?"), {lab.name}))
        return entered;
    // Entered at another workstation since the check: refused as if found by it.
    if (!db::writeUnlessTaken(tx.connection(), [&] {
            db::insert(tx.connection(), QStringLiteral("MicroExtLabName"),
                       {{QStringLiteral("LabName"), lab.name},
                        {QStringLiteral("Address0"), lab.address0},
                        {QStringLiteral("Address1"), lab.address1},
                        {QStringLiteral("Address2"), lab.address2}});
        }))
        return entered;
    tx.commit();
    return {};
}

// Follows links in both directions until no new sample turns up. With links 10-11 and 11-12,
// typing 10 finds 11 through the first and 12 through the second, and returns 10, 11, 12. The
// typed sample is part of the result, but a sample without links gives an empty list.
QList<qint64> LinkedSamples(qint64 typed)
{
    const qint64 off = MicroExternalsFile::offset();
    // Stops links that form a circle from being followed forever. The starting sample is not
    // entered beforehand; it gets in through the first link that names it.
    QSet<qint64> seen;
    QList<qint64> queue{typed + off};
    bool linked = false;
    while (!queue.isEmpty()) {
        const qint64 s = queue.takeFirst();
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT SampleID, AssID FROM AssociatedIDs WHERE SampleID = ? "
                                                           "OR AssID = ?"),
                                         {s, s})) {
            linked = true;
            for (int i = 0; i < 2; ++i) {
                const qint64 n = r[i].toLongLong();
                if (!seen.contains(n)) {
                    seen.insert(n);
                    queue.append(n);
                }
            }
        }
    }
    QList<qint64> out;
    if (!linked)
        return out;
    for (qint64 n : seen)
        out.append(n - off);
    // A QSet has no defined order, so the numbers are sorted for a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

// A pair counts as linked whichever way round it is stored, so linking 11 to 10 after 10 to 11
// adds no second row.
void LinkSamples(qint64 typed, qint64 other)
{
    const qint64 a = typed + MicroExternalsFile::offset(), b = other + MicroExternalsFile::offset();
    if (db::exists(0, QStringLiteral("SELECT 1 FROM AssociatedIDs WHERE (SampleID = ? AND AssID = ?) OR (SampleID = ? "
                                     "AND AssID = ?)"),
                   {a, b, b, a}))
        return;
    db::insert(db::Cnxn(0), QStringLiteral("AssociatedIDs"), {{QStringLiteral("SampleID"), a}, {QStringLiteral("AssID"), b}});
}

// Removes the pair in either direction. The two samples still appear together in LinkedSamples if
// another chain joins them, as 10-12 and 12-11 do after 10-11 is removed.
void UnlinkSamples(qint64 typed, qint64 other)
{
    const qint64 a = typed + MicroExternalsFile::offset(), b = other + MicroExternalsFile::offset();
    db::exec(0, QStringLiteral("DELETE FROM AssociatedIDs WHERE (SampleID = ? AND AssID = ?) OR (SampleID = ? AND "
                               "AssID = ?)"),
             {a, b, b, a});
}

// Looks only at the number directly below: for 1001 it returns 1000 when that sample has the same
// Chart and PatName, otherwise 0. Earlier samples of the patient are not searched for, and 0 also
// means the sample itself has no demographics row.
qint64 PreviousSampleOfPatient(qint64 typed)
{
    const qint64 s = typed + MicroExternalsFile::offset();
    const QList<db::Row> me =
        db::rows(0, QStringLiteral("SELECT Chart, PatName FROM Demographics WHERE SampleID = ?"), {s});
    if (me.isEmpty())
        return 0;
    const bool same = db::exists(0, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ? AND Chart = ? AND "
                                                   "PatName = ?"),
                                 {s - 1, me.first()[0].toString(), me.first()[1].toString()});
    return same ? typed - 1 : 0;
}

} // namespace qv::micro
