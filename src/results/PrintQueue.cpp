/*
 * Turns print, fax and re-print actions into rows of PrintPending. The routines build a
 * PrintRequest and pass it to QueuePrintRequest, which checks it, takes a lock, freezes the shown
 * ranges, then overwrites a matching row or adds one. Routines that also change result flags or
 * print times open a transaction first, and the request joins it, so flags and request are
 * committed together. An empty letter in the returned EntryQueued tells the caller that nothing
 * was queued.
 */
#include "results/PrintQueue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include "frame/core/basOptions.h"
#include "results/ChemistryStore.h"
#include "results/RangeFreeze.h"

namespace qv {

namespace {

// The workstation's time to the second, as the request rows have always carried it.
QDateTime workstationNow()
{
    QDateTime t = Clock::now();
    const QTime tm = t.time();
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:15:30.742
    // becomes 10:15:30.000.
    t.setTime(QTime(tm.hour(), tm.minute(), tm.second()));
    return t;
}

// Divides the reuse rules in two: these two require a fax number, and the others refuse one.
bool isFaxRule(PrintReuse reuse)
{
    return reuse == PrintReuse::SameFax || reuse == PrintReuse::AnyFax;
}

QString text(const std::optional<QString>& v)
{
    return v.value_or(QString());
}

// Stamps the department's first print time on the sample's Demographics row.
void stampFirstPrint(qint64 sampleId, const QString& letter)
{
    LogTimeOfPrinting(QString::number(sampleId), letter);
}

// The first print-row request every entry-screen button writes.
PrintRequest entryRequest(qint64 sampleId, const QString& letter, const RequestSources& s, const QString& printer,
                          PrintTime time)
{
    // Fields not set here, such as FaxNumber, PrintAction and Hyear, stay unset and so are not
    // written. A caller that needs one sets it on the returned request, as QueueEntryFax does.
    PrintRequest r;
    r.SampleID = sampleId;
    r.Department = letter;
    r.Initiator = UserName;
    r.Ward = s.Ward;
    r.Clinician = s.Clinician;
    r.GP = s.GP;
    r.UsePrinter = printer;
    r.time = time;
    return r;
}

} // namespace

bool IsDepartmentLetter(const QString& letter)
{
    static const QString letters = QStringLiteral("HBCDEIJWQGSRTXVKMNZPY");
    // The length test is needed because contains would also accept an empty string or a run such
    // as "HB". Lower-case letters are refused.
    return letter.size() == 1 && letters.contains(letter, Qt::CaseSensitive);
}

// The lock name holds both sample and letter, so sample 1234 with letter B waits only for another
// request for that same pair. Each writer that should be serialised must build the name here.
QString PrintRequestLock(qint64 sampleId, const QString& letter)
{
    return QStringLiteral("quorvane print request %1 %2").arg(sampleId).arg(letter);
}

// Writes one request and reports the row's Counter and whether an existing row was reused. The
// combinations of rule, fax number and time are checked before the database is touched. Reuse
// depends on the rule: the search starts from sample and letter, and each rule narrows it further,
// except NewRow, which skips it.
QueuedRequest QueuePrintRequest(const PrintRequest& r, PrintReuse reuse, int site)
{
    if (r.SampleID <= 0)
        fail(QStringLiteral("Print request without a sample number"));
    if (!IsDepartmentLetter(r.Department))
        fail(QStringLiteral("Print request with an unknown department letter \"%1\"").arg(r.Department));
    // A fax number of spaces counts as none.
    const bool hasFax = !text(r.FaxNumber).trimmed().isEmpty();
    if (isFaxRule(reuse) && !hasFax)
        fail(QStringLiteral("Fax request without a fax number"));
    if (!isFaxRule(reuse) && hasFax)
        fail(QStringLiteral("Print request carrying a fax number"));
    if (r.time == PrintTime::Given && !r.pTime.isValid())
        fail(QStringLiteral("Print request without its time"));
    // Server and Keep leave no time known here, so there would be nothing to search by.
    if (reuse == PrintReuse::PrintRowSameTime && r.time != PrintTime::Workstation && r.time != PrintTime::Given)
        fail(QStringLiteral("A request matched by its time must carry the time"));

    db::Connection& c = db::Cnxn(site);
    const QDateTime when = r.time == PrintTime::Given ? r.pTime : workstationNow();

    // The columns written, with their values; pTime from the server is an expression.
    db::Values values;
    values.append({QStringLiteral("SampleID"), r.SampleID});
    values.append({QStringLiteral("Department"), r.Department});
    // An unset field is left out of the statement, so a reused row keeps its old value in that
    // column. A field set to empty text is still written and replaces the old value.
    auto add = [&](const char* column, const auto& v) {
        if (v)
            values.append({QString::fromLatin1(column), QVariant(*v)});
    };
    add("Initiator", r.Initiator);
    add("Ward", r.Ward);
    add("Clinician", r.Clinician);
    add("GP", r.GP);
    add("UsePrinter", r.UsePrinter);
    add("FaxNumber", r.FaxNumber);
    add("NoOfCopies", r.NoOfCopies);
    add("FinalInterim", r.FinalInterim);
    add("PrintAction", r.PrintAction);
    add("Hyear", r.Hyear);
    add("UseConnection", r.UseConnection);
    // With Keep, neither this nor the server expression applies, so pTime is not written and a
    // reused row keeps the time it had.
    if (r.time == PrintTime::Workstation || r.time == PrintTime::Given)
        values.append({QStringLiteral("pTime"), when});
    // The server's time is an SQL expression and cannot be bound as a value, so it is added to the
    // text of the update or insert below.
    const bool serverTime = r.time == PrintTime::Server;

    // Part of the caller's transaction where there is one: a request is never
    // given up alone while the rest of the print goes on.
    db::Transaction tx(c, db::Nesting::Join);
    // Two workstations printing one sample's report at once: the second waits
    // for the first's row and overwrites it, as it would a row queued earlier,
    // instead of both finding none and queuing the report twice.
    if (reuse != PrintReuse::NewRow)
        db::holdUntilCommit(c, PrintRequestLock(r.SampleID, r.Department));
    // What goes out is what was shown: the results of the report's departments
    // keep the ranges they carry now, on the site that holds the sample.
    for (const results::Chemistry dept : results::FrozenDepartmentsOfLetter(r.Department))
        results::FreezeShownRanges(dept, {r.SampleID}, r.UseConnection.value_or(site));

    // The row to overwrite: the search always carries the letter that is written.
    QString where = QStringLiteral("SampleID = ? AND Department = ?");
    // Parameters must be appended in the order their question marks join the condition.
    db::Params params{r.SampleID, r.Department};
    // A row counts as a print row when its fax number is NULL or empty, so a print never
    // overwrites a waiting fax.
    const QString printRow = QStringLiteral(" AND COALESCE(FaxNumber, '') = ''");
    switch (reuse) {
    case PrintReuse::PrintRow:
        where += printRow;
        break;
    case PrintReuse::PrintRowSameAction:
        where += printRow + QStringLiteral(" AND COALESCE(PrintAction, '') = ?");
        // An unset action is compared as empty text, which is also what COALESCE makes of a NULL
        // column.
        params.append(text(r.PrintAction));
        break;
    case PrintReuse::PrintRowSameTime:
        where += printRow + QStringLiteral(" AND pTime >= ? AND pTime < ?");
        // The window is half open and one second long: a request for 10:15:30 matches a stored
        // 10:15:30.400 but not 10:15:31.
        params.append(when);
        params.append(when.addSecs(1));
        // The year narrows the match only when the request carries one.
        if (r.Hyear) {
            where += QStringLiteral(" AND COALESCE(Hyear, '') = ?");
            params.append(*r.Hyear);
        }
        break;
    case PrintReuse::SameFax:
        where += QStringLiteral(" AND FaxNumber = ?");
        // The number is known to be present, because a fax rule without one was refused above.
        params.append(*r.FaxNumber);
        break;
    case PrintReuse::AnyFax:
        where += QStringLiteral(" AND COALESCE(FaxNumber, '') <> ''");
        break;
    case PrintReuse::NewRow:
        where.clear();
        break;
    }

    // The matching row is overwritten in the same statement that finds it;
    // only when there is none is a row added.
    QueuedRequest out;
    // An empty condition, left by NewRow, goes straight to the insert.
    if (!where.isEmpty()) {
        QStringList sets;
        db::Params setParams;
        for (const auto& [name, value] : values) {
            sets.append(name + QStringLiteral(" = ?"));
            setParams.append(value);
        }
        if (serverTime)
            sets.append(QStringLiteral("pTime = ") + c.dialect().now());
        // Where several rows match, only the one with the lowest Counter is overwritten: of 12 and
        // 15, row 12 changes and 15 stays. The SET values come before the search values in the
        // parameters because their question marks come first in the text.
        const db::Field reused =
            db::scalar(c, QStringLiteral("UPDATE PrintPending SET ") + sets.join(QStringLiteral(", ")) +
                              QStringLiteral(" WHERE Counter = (SELECT Counter FROM PrintPending WHERE ") + where +
                              QStringLiteral(" ORDER BY Counter LIMIT 1) RETURNING Counter"),
                       setParams + params);
        // No Counter returned means no row matched, and the insert below takes over.
        if (!reused.isNull()) {
            out.Counter = reused.toLongLong();
            out.reused = true;
        }
    }
    if (!out.reused) {
        QStringList names;
        QStringList marks;
        db::Params insParams;
        for (const auto& [name, value] : values) {
            names.append(name);
            marks.append(QStringLiteral("?"));
            insParams.append(value);
        }
        if (serverTime) {
            names.append(QStringLiteral("pTime"));
            marks.append(c.dialect().now());
        }
        out.Counter = db::scalar(c, QStringLiteral("INSERT INTO PrintPending (%1) VALUES (%2) RETURNING Counter")
                                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                 insParams)
                          .toLongLong();
    }
    tx.commit();
    return out;
}

// ---- department print routines ----

QueuedRequest QueueDepartmentReport(qint64 storedSampleID, const QString& letter, int site)
{
    PrintRequest r;
    r.SampleID = storedSampleID;
    r.Department = letter;
    r.Initiator = UserName;
    // The three sources are set to empty text, not left unset, so that without a Demographics row
    // a reused request does not keep the sources of the earlier one.
    r.Ward = QString();
    r.GP = QString();
    r.Clinician = QString();
    const QList<db::Row> demo = db::rows(
        site, QStringLiteral("SELECT Ward, GP, Clinician FROM Demographics WHERE SampleID = ?"), {storedSampleID});
    if (!demo.isEmpty()) {
        r.Ward = demo.first()[QStringLiteral("Ward")].toString();
        r.GP = demo.first()[QStringLiteral("GP")].toString();
        r.Clinician = demo.first()[QStringLiteral("Clinician")].toString();
    }
    r.time = PrintTime::Workstation;
    // A pending microbiology row may be the consultant's render ("SaveTemp")
    // or a release: a plain report reuses only a row without a print action.
    const PrintReuse reuse = letter == PrintLetter::Micro ? PrintReuse::PrintRowSameAction : PrintReuse::PrintRow;
    return QueuePrintRequest(r, reuse, site);
}

namespace {
// Runs the report inside trap under the given module and procedure names. The queued row's Counter
// is dropped, so the callers below learn nothing about the outcome.
void departmentRoutine(const char* module, const char* procedure, qint64 sampleId, const QString& letter)
{
    trap(QString::fromLatin1(module), QString::fromLatin1(procedure),
         [&] { QueueDepartmentReport(sampleId, letter); });
}
} // namespace

void PrintResultHaemWin(qint64 SampleID)
{
    departmentRoutine("basHaematology", "PrintResultHaemWin", SampleID, PrintLetter::Haem);
}

void PrintResultBioWin(qint64 SampleID)
{
    departmentRoutine("basBiochemistry", "PrintResultBioWin", SampleID, PrintLetter::Bio);
}

void PrintResultCWin(qint64 SampleID)
{
    departmentRoutine("basBiochemistry", "PrintResultCWin", SampleID, PrintLetter::Coag);
}

void PrintResultEndWin(qint64 SampleID)
{
    departmentRoutine("basEndocrinology", "PrintResultEndWin", SampleID, PrintLetter::End);
}

void PrintResultImmWin(qint64 SampleID)
{
    departmentRoutine("basImmunology", "PrintResultImmWin", SampleID, PrintLetter::Imm);
}

void PrintResultBGA(qint64 SampleID)
{
    // Queues under PrintLetter::BloodGasRoutine, while tab 5 of the entry screen and the blood gas
    // re-print use PrintLetter::BloodGas.
    departmentRoutine("basBloodGas", "PrintResultBGA", SampleID, PrintLetter::BloodGasRoutine);
}

// ---- the general entry screen ----

QString TabLetter(int tab)
{
    // The position is the tab number: 1 is haematology, 2 biochemistry, 3 coagulation, and so on
    // to 7, external. The checks on tabs 1 to 3 further down rely on this order. Tab 0 and numbers
    // out of range give an empty letter.
    static const QStringList letters{QString(),       PrintLetter::Haem,     PrintLetter::Bio,
                                     PrintLetter::Coag, PrintLetter::End,    PrintLetter::BloodGas,
                                     PrintLetter::Imm,  PrintLetter::External};
    return tab >= 0 && tab < letters.size() ? letters.at(tab) : QString();
}

QString PrintLetterForTab(int tab, bool isAllergy)
{
    QString l = TabLetter(tab);
    // Only the immunology tab has variants, and the allergy choice is tested before the REALIMM
    // setting, so it wins when both apply.
    if (l == PrintLetter::Imm) {
        if (isAllergy)
            l = PrintLetter::Allergy;
        else if (REALIMM())
            l = PrintLetter::ImmReal;
    }
    return l;
}

// Differs from the print letter in three ways: the external tab cannot be faxed, tabs 1 to 3 share
// the combined letter when FAXCOM is on, and there is no allergy variant.
QString FaxLetterForTab(int tab)
{
    QString l = TabLetter(tab);
    if (l == PrintLetter::External)
        return QString();
    if (FAXCOM() && (l == PrintLetter::Haem || l == PrintLetter::Bio || l == PrintLetter::Coag))
        return PrintLetter::CombinedFax;
    if (l == PrintLetter::Imm && REALIMM())
        l = PrintLetter::ImmReal;
    return l;
}

// Runs in a fixed order: save the selection, let the caller prepare, update the flags, then queue.
// A tab without a letter returns before a transaction is opened.
EntryQueued QueueEntryPrint(const EntryPrint& p, const PrepareStep& prepare, const std::optional<EntrySelection>& selection)
{
    EntryQueued out;
    const QString letter = PrintLetterForTab(p.tab, p.isAllergy);
    if (letter.isEmpty())
        return out;
    db::Transaction tx;
    if (selection) {
        const PrintSelectionOutcome chosen = SavePrintInhibit(p.SampleID, p.tab, selection->rows, selection->comment);
        // The selection was saved even though it leaves nothing to print, so it is committed
        // before returning. The message tells the caller why no request was made.
        if (!chosen.print) {
            tx.commit();
            out.message = chosen.message;
            return out;
        }
    }
    // A step that returns false ends the work without a commit and without a message; the empty
    // letter is the only sign.
    if (prepare && !prepare())
        return out;
    if (p.tab == 1)
        db::exec(0, QStringLiteral("UPDATE HaemResults SET Printed = 1 WHERE SampleID = ?"), {p.SampleID});
    // A held coagulation print leaves the Printed flags as they are. Holding also makes the
    // request take the server's time instead of the workstation's.
    if (p.tab == 3 && !p.hold)
        db::exec(0, QStringLiteral("UPDATE CoagResults SET Printed = 0 WHERE SampleID = ?"), {p.SampleID});
    if (p.tab >= 1 && p.tab <= 3)
        stampFirstPrint(p.SampleID, letter);
    QueuePrintRequest(
        entryRequest(p.SampleID, letter, p.sources, p.printer, p.hold ? PrintTime::Server : PrintTime::Workstation),
        PrintReuse::PrintRow);
    tx.commit();
    out.letter = letter;
    return out;
}

void ValidateBloodGasForPrint(qint64 SampleID, const QStringList& shownCodes, const QString& userCode)
{
    ValidateShownBloodGas(db::Cnxn(0), SampleID, shownCodes, userCode, true);
}

// Passes the shown results themselves, where ValidateBloodGasForPrint passes only their codes.
void ValidateBloodGasForPrintAsShown(qint64 SampleID, const QList<ShownResult>& shown, const QString& userCode)
{
    ValidateShownBloodGas(db::Cnxn(0), SampleID, shown, userCode, true);
}

EntryQueued QueueEntryFax(const EntryFax& f, const PrepareStep& prepare)
{
    EntryQueued out;
    const QString letter = FaxLetterForTab(f.tab);
    if (letter.isEmpty())
        return out;
    // The number is checked before the transaction opens and before prepare runs, so a bad number
    // changes nothing. The trimmed form from the check is what gets stored.
    const FaxNumberCheck number = CheckFaxNumber(f.faxNumber);
    if (!number.ok)
        fail(QStringLiteral("Fax request with an unusable fax number"));
    db::Transaction tx;
    if (prepare && !prepare())
        return out;
    const bool combined = letter == PrintLetter::CombinedFax;
    // A combined fax names the caller's printer; a single-department fax carries the fixed word
    // "Fax" in that column.
    PrintRequest r =
        entryRequest(f.SampleID, letter, f.sources, combined ? f.printer : QStringLiteral("Fax"), PrintTime::Workstation);
    r.FaxNumber = number.number;
    // A combined fax stamps no print time, since its letter does not stand for one of the three
    // departments.
    if (!combined && f.tab >= 1 && f.tab <= 3)
        stampFirstPrint(f.SampleID, letter);
    // Only a waiting fax to the same number is overwritten, so sending the report to a second
    // number adds a second row.
    QueuePrintRequest(r, PrintReuse::SameFax);
    tx.commit();
    out.letter = letter;
    return out;
}

EntryQueued QueueBioReprint(qint64 SampleID, const RequestSources& sources, const QString& printer)
{
    db::Transaction tx;
    stampFirstPrint(SampleID, PrintLetter::Bio);
    // Puts validated results back in the state to be printed. A row with Valid 1 and Printed 1
    // gets Printed 0, a row already at 1 and 0 is skipped, and rows with Valid 0 or NULL are
    // untouched. IS DISTINCT FROM compares a NULL Code as a value, where <> would yield NULL and
    // drop the row.
    db::exec(0,
             QStringLiteral("UPDATE BioResults SET Printed = 0, Valid = 1 "
                            "WHERE SampleID = ? AND Valid <> 0 AND Code IS DISTINCT FROM ? "
                            "AND (Valid <> 1 OR COALESCE(Printed, 0) <> 0)"),
             {SampleID, BIOBAD()});
    QueuePrintRequest(entryRequest(SampleID, PrintLetter::Bio, sources, printer, PrintTime::Workstation),
                      PrintReuse::PrintRow);
    tx.commit();
    return {PrintLetter::Bio, {}};
}

namespace {
namespace printqueue {
// Declared ahead of its body so that the two public wrappers can call it. The type of the last
// argument selects which form of ValidateShownBloodGas is used: codes alone or full results.
template <typename Shown>
EntryQueued queueChemistryReprint(int index, qint64 SampleID, const RequestSources& sources, const QString& printer,
                                  const Shown& bloodGas);
} // namespace printqueue
} // namespace

EntryQueued QueueChemistryReprint(int index, qint64 SampleID, const RequestSources& sources, const QString& printer,
                                  const QStringList& bloodGasCodes)
{
    return printqueue::queueChemistryReprint(index, SampleID, sources, printer, bloodGasCodes);
}

EntryQueued QueueChemistryReprintAsShown(int index, qint64 SampleID, const RequestSources& sources,
                                         const QString& printer, const QList<ShownResult>& bloodGas)
{
    return printqueue::queueChemistryReprint(index, SampleID, sources, printer, bloodGas);
}

namespace {
namespace printqueue {
// The index chooses table and letter: 0 endocrinology, 1 immunology, 2 blood gas. Validation, flag
// update and request then share one transaction, with the blood gas validation first so that the
// update sees its outcome.
template <typename Shown>
EntryQueued queueChemistryReprint(int index, qint64 SampleID, const RequestSources& sources, const QString& printer,
                                  const Shown& bloodGasCodes)
{
    QString table;
    QString letter;
    QString onlyValid = QStringLiteral(" AND Valid <> 0");
    // Endocrinology and immunology re-prints leave pTime unwritten; only blood gas sets a new
    // time.
    PrintTime time = PrintTime::Keep;
    switch (index) {
    case 0:
        table = QStringLiteral("EndResults");
        letter = PrintLetter::End;
        break;
    case 1:
        table = QStringLiteral("ImmResults");
        letter = REALIMM() ? PrintLetter::ImmReal : PrintLetter::Imm;
        break;
    case 2:
        table = QStringLiteral("BgaResults");
        letter = PrintLetter::BloodGas;
        time = PrintTime::Workstation;
        break;
    default:
        // An index outside 0 to 2 is refused here, before there is a table name to put into the
        // SQL.
        fail(QStringLiteral("No re-print for index %1").arg(index));
    }
    db::Transaction tx;
    // The blood gas re-print validates the tests on show, as its tab's Validate does.
    if (index == 2)
        ValidateShownBloodGas(db::Cnxn(0), SampleID, bloodGasCodes, UserCode, true);
    // A row already valid and waiting to be printed is left as it is.
    db::exec(0,
             QStringLiteral("UPDATE %1 SET Printed = 0, Valid = 1 WHERE SampleID = ?%2 "
                            "AND (COALESCE(Valid, 0) <> 1 OR COALESCE(Printed, 0) <> 0)")
                 .arg(table, onlyValid),
             {SampleID});
    QueuePrintRequest(entryRequest(SampleID, letter, sources, printer, time), PrintReuse::PrintRow);
    tx.commit();
    return {letter, {}};
}

} // namespace printqueue
} // namespace

// Changes no result flags, so it needs no transaction of its own beyond the one inside
// QueuePrintRequest.
EntryQueued QueueUnvalidatedReport(qint64 SampleID, const RequestSources& sources, const QString& printer)
{
    QueuePrintRequest(entryRequest(SampleID, PrintLetter::Unvalidated, sources, printer, PrintTime::Workstation),
                      PrintReuse::PrintRow);
    return {PrintLetter::Unvalidated, {}};
}

EntryQueued QueueCoagPrintAll(qint64 SampleID, const RequestSources& sources, const QString& printer,
                              const PrepareStep& prepare)
{
    db::Transaction tx;
    // When the caller's step declines, nothing is queued and no result is marked printed.
    if (prepare && !prepare())
        return {};
    QueuePrintRequest(entryRequest(SampleID, PrintLetter::CoagAll, sources, printer, PrintTime::Keep),
                      PrintReuse::PrintRow);
    // The tab's step validated what it shows; a result it could not show is
    // neither validated nor marked printed here.
    db::exec(0, QStringLiteral("UPDATE CoagResults SET Printed = 1 WHERE SampleID = ? AND COALESCE(Valid, 0) <> 0"),
             {SampleID});
    tx.commit();
    return {PrintLetter::CoagAll, {}};
}

// ---- checks ----

bool SexMissing(const QString& sex)
{
    return sex.trimmed().isEmpty();
}

// Returns the first refusal that applies, or an empty string when the sources will do. The ward
// "GP", in either case, also needs a GP named; for another ward the GP may be blank.
QString SourceRefusal(const QString& sampleText, const QString& ward, const QString& gp)
{
    if (sampleText.trimmed().isEmpty())
        return PrintMessages::NoLabNumber;
    if (ward.trimmed().isEmpty())
        return PrintMessages::NoWard;
    if (ward.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 && gp.trimmed().isEmpty())
        return PrintMessages::NoWardOrGP;
    return QString();
}

// The trimmed number is returned even when it is refused, with a message saying why. Length is
// counted in characters: "123" is too short and "1234" passes.
FaxNumberCheck CheckFaxNumber(const QString& typed)
{
    FaxNumberCheck out;
    out.number = typed.trimmed();
    if (out.number.isEmpty())
        out.message = PrintMessages::NoFaxNumber;
    else if (!IsNumeric(out.number) || out.number.size() <= 3)
        out.message = PrintMessages::BadFaxNumber;
    else
        out.ok = true;
    return out;
}

// The ward decides the source: "GP" reads the number of the named GP, who must be in use, and
// another ward reads its own entry whether in use or not. Ordering by Code makes the choice
// repeatable when a name occurs twice in one hospital.
QString DefaultFaxNumber(const QString& ward, const QString& gp, const QString& hospitalCode, int site)
{
    db::Field fax;
    if (ward.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0)
        fax = db::scalar(site,
                         QStringLiteral("SELECT Fax FROM GPs WHERE Text = ? AND HospitalCode = ? AND InUse = 1 "
                                        "ORDER BY Code LIMIT 1"),
                         {gp, hospitalCode});
    else
        fax = db::scalar(site,
                         QStringLiteral("SELECT Fax FROM Wards WHERE Text = ? AND HospitalCode = ? "
                                        "ORDER BY Code LIMIT 1"),
                         {ward, hospitalCode});
    return fax.trimmed();
}

} // namespace qv
