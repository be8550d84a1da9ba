/*
 * Works out how much of each analyte a timed urine collection holds and stores it with the
 * sample's biochemistry. loadUrineSample fills the screen's rows, volume and hours, calculateUrine
 * turns them into amounts, and saveUrineResults writes typed concentrations, amounts and volume in
 * one transaction. The row number is the shared key: it picks the label and the two
 * site-configured codes in kRows and indexes the arrays of concentrations and amounts. A save
 * first compares the screen with the stored results and throws db::ChangedElsewhere if they
 * differ; urineRefusalText words such a refusal.
 */
#include "review/UrineExcretion.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "results/BIEResults.h"
#include "results/PrintQueue.h"
#include "results/ResultSupport.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace qv::review {

namespace urineexcretion {

// The site options are held by address and called at each use, so a row takes the code configured
// at that moment.
struct RowCodes {
    const char* label;
    const SiteOption<QString>* concentration;
    const SiteOption<QString>* amount;
};

// The position in this table is the row number used throughout. calculateUrine takes row 1 as urea
// for the nitrogen figure, so reordering the entries would change that result as well as the
// labels.
const RowCodes kRows[kUrineAnalytes] = {
    {"Creatinine", &BIOCODEFORUCREAT, &BIOCODEFOR24UCREAT}, {"Urea", &BIOCODEFORUUREA, &BIOCODEFOR24UUREA},
    {"Sodium", &BIOCODEFORUNA, &BIOCODEFOR24UNA},           {"Potassium", &BIOCODEFORUK, &BIOCODEFOR24UK},
    {"Chloride", &BIOCODEFORUCHOL, &BIOCODEFOR24UCHOL},     {"Calcium", &BIOCODEFORUCA, &BIOCODEFOR24UCA},
    {"Phosphorus", &BIOCODEFORUPHOS, &BIOCODEFOR24UPHOS},   {"Magnesium", &BIOCODEFORUMAG, &BIOCODEFOR24UMAG},
    {"T. Prot", &BIOCODEFORUPROT, &BIOCODEFOR24UPROT},
};

// A row number written as text, when it names an analyte row.
int analyteRow(const QString& row)
{
    bool ok = false;
    const int r = row.trimmed().toInt(&ok);
    return ok && r >= 0 && r < kUrineAnalytes ? r : -1;
}

// A blank code matches nothing, so an option left unset cannot claim a result. Other codes are
// compared in the folded form of db::boundKey.
bool sameCode(const QString& a, const QString& b)
{
    return !a.trimmed().isEmpty() && db::boundKey(a) == db::boundKey(b);
}

// Units of the first definition row of each code, by folded code.
QHash<QString, QString> unitsOf(db::Connection& c, const QStringList& codes)
{
    QHash<QString, QString> out;
    // An empty list would leave IN () without any mark, so it is answered without a query.
    if (codes.isEmpty())
        return out;
    db::Params params;
    for (const QString& code : codes)
        params << code;
    // In-use definitions come first, a NULL InUse counting as not in use, then the lowest starting
    // age. The loop keeps the first row of each code, so this order decides whose units win.
    const QList<db::Row> rs = db::rows(c,
                                       QStringLiteral("SELECT Code, Units FROM BioTestDefinitions WHERE Code IN (%1) "
                                                      "ORDER BY COALESCE(InUse, 0) DESC, AgeFromDays NULLS LAST")
                                           .arg(db::marks(codes.size())),
                                       params);
    for (const db::Row& r : rs) {
        const QString key = db::boundKey(r["Code"].toString());
        if (!out.contains(key))
            out.insert(key, r["Units"].toString());
    }
    return out;
}

} // namespace urineexcretion

using namespace urineexcretion;

QString urineRowLabel(int row)
{
    // Nitrogen is calculated and has no entry in kRows, so it is answered before the table is
    // indexed.
    if (row == kNitrogenRow)
        return QStringLiteral("Nitrogen");
    return row >= 0 && row < kUrineAnalytes ? QString::fromLatin1(kRows[row].label) : QString();
}

// The code of the row's amount, while GetCodeUrine gives that of its concentration. "3" gives the
// potassium amount's code. Text that names no row and an option left unset both give an empty
// string, which saveUrineResults takes as nothing to store.
QString GetCode(const QString& row)
{
    const int r = analyteRow(row);
    return r < 0 ? QString() : (*kRows[r].amount)().trimmed();
}

QString GetCodeUrine(const QString& row)
{
    const int r = analyteRow(row);
    return r < 0 ? QString() : (*kRows[r].concentration)().trimmed();
}

QString BioUnitsFor(const QString& code)
{
    if (code.trimmed().isEmpty())
        return {};
    return unitsOf(db::Cnxn(0), {code.trimmed()}).value(db::boundKey(code));
}

// Each pattern is eight characters long, padded with blanks where decimals are fewer. A count
// outside 0 to 3 keeps the format passed in.
QString urineFormatFor(int decimals, const QString& previous)
{
    switch (decimals) {
    case 0:
        return QStringLiteral("####0   ");
    case 1:
        return QStringLiteral("####0.0 ");
    case 2:
        return QStringLiteral("####0.00");
    case 3:
        return QStringLiteral("###0.000");
    default:
        return previous;
    }
}

// Fills in what it finds: without a Demographics row the patient fields stay blank and a default
// patient goes to the result loader, and without results the rows stay empty.
UrineSample loadUrineSample(qint64 sampleId)
{
    UrineSample s;
    s.sampleId = sampleId;
    const QList<db::Row> d = db::rows(
        0, QStringLiteral("SELECT Chart, PatName, DoB, RunDate, SampleDate, Sex FROM Demographics WHERE SampleID = ?"),
        {sampleId});
    results::Patient patient;
    if (!d.isEmpty()) {
        const db::Row& r = d.first();
        s.chart = r["Chart"].toString();
        s.name = r["PatName"].toString();
        s.dob = r["DoB"].isNull() ? QString() : r["DoB"].toDate().toString(QStringLiteral("dd/MM/yyyy"));
        s.runDate = r["RunDate"].isNull() ? QString() : r["RunDate"].toDate().toString(QStringLiteral("dd/MM/yyyy"));
        patient = results::patientOfRow(r);
    }
    const std::optional<BIEResults> results =
        BIEResults::Load(QStringLiteral("Bio"), QString::number(sampleId), QStringLiteral("Results"), 0, 0, 0, {},
                         s.runDate, &patient);
    if (!results)
        return s;
    // Declared outside the loop because a result with a decimal count outside 0 to 3 takes the
    // format of the analyte result before it; the first one would get an empty format.
    QString format;
    for (const BIEResultPtr& r : *results) {
        if (sameCode(BIOCODEFOR24VOL(), r->Code)) {
            s.volume = r->Result;
            continue;
        }
        if (sameCode(kUrineHoursCode, r->Code)) {
            s.hours = r->Result;
            continue;
        }
        for (int row = 0; row < kUrineAnalytes; ++row) {
            if (!sameCode((*kRows[row].concentration)(), r->Code))
                continue;
            format = urineFormatFor(r->Printformat, format);
            // The format is kept beside the shown text because saveUrineResults formats the stored
            // value again with it to see whether the result has changed.
            s.rows[size_t(row)] = {Format(r->Result, format), true, format};
            // Each matched result replaces the time, so the last one in the list decides it, and a
            // run time that is no date blanks it.
            s.runTime = IsDate(r->RunTime) ? Format(CDate(r->RunTime), QStringLiteral("dd/mm/yy hh:mm")) : QString();
            // The first row with the code takes the result; a later row configured with the same
            // code is not filled from it.
            break;
        }
    }
    return s;
}

// The whole text must be a plain number, with or without "ml". "1500 ml" gives 1500 and ".5" gives
// 0.5, while "1,500", "-5" and "about 2000" give 0, which the callers treat as no volume, rather
// than a figure taken from part of the text.
double timedVolume(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^(\\d+(?:\\.\\d*)?|\\.\\d+)\\s*(?:ml)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = plain.match(text.trimmed());
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// The hours only decide whether anything is worked out; they do not enter the arithmetic. With no
// volume or no hours every amount stays blank.
UrineAmounts calculateUrine(const UrineConcentrations& rows, const QString& volume, const QString& hours)
{
    UrineAmounts out;
    const double V = timedVolume(volume);
    if (V == 0 || Val(hours) == 0)
        return out;
    double urea = 0;
    for (int row = 0; row < kUrineAnalytes; ++row) {
        const UrineConcentration& c = rows[size_t(row)];
        const double conc = Val(c.text);
        if (conc <= 0)
            continue;
        // 2000 ml at a concentration of 5 gives 2000 / 1000 * 5 = 10. A concentration that is
        // blank, not above 0 or without a number was passed over above, so its amount stays blank.
        const double amount = V / 1000 * conc;
        // Kept unrounded, so nitrogen is not worked out from the formatted text.
        if (row == 1)
            urea = amount;
        // A typed concentration has no format from a stored result, so its amount is formatted
        // without a pattern.
        out[size_t(row)] = c.stored ? Format(amount, c.format) : Format(amount);
    }
    // A urea amount of 400 gives 400 * 0.028 = 11.2.
    if (urea > 0)
        out[kNitrogenRow] = Format(urea * 0.028, QStringLiteral("0.0"));
    return out;
}

// Works in a fixed order: collect the writes, hold their codes, read what the sample has, compare
// it with the screen, then insert. The refusal is thrown before the first insert, so a changed
// sample gets no part of the save.
UrineSaved saveUrineResults(const UrineSave& save, const QDateTime& now)
{
    struct Write {
        QString code, result;
        bool firstOnly; // a typed concentration: only where the sample has none of the code
        int row = -1;   // the concentration's row
    };
    UrineSaved saved;
    QList<Write> writes;
    for (int row = 0; row < kUrineAnalytes; ++row) {
        const UrineConcentration& c = save.rows[size_t(row)];
        if (c.stored || c.text.trimmed().isEmpty())
            continue;
        // Set for each typed row, whether or not a code is configured for it.
        saved.locked[size_t(row)] = true;
        const QString code = GetCodeUrine(QString::number(row));
        if (!code.isEmpty())
            writes << Write{code, c.text, true, row};
    }
    for (int row = 0; row < kUrineAnalytes; ++row) {
        const QString code = GetCode(QString::number(row));
        if (!code.isEmpty() && !save.amounts[size_t(row)].trimmed().isEmpty())
            writes << Write{code, save.amounts[size_t(row)], false};
    }
    // A volume that is no number above 0 is no volume: it is not stored.
    const QString volumeCode = BIOCODEFOR24VOL().trimmed();
    if (!volumeCode.isEmpty() && timedVolume(save.volume) > 0)
        writes << Write{volumeCode, save.volume, false};
    // With nothing to write, no transaction is opened and the comparison with the stored results
    // is not made.
    if (writes.isEmpty())
        return saved;

    QStringList codes;
    for (const Write& w : writes)
        codes << w.code;
    std::sort(codes.begin(), codes.end(),
              [](const QString& a, const QString& b) { return db::boundKey(a) < db::boundKey(b); });
    // std::unique drops only neighbours, so it must compare by the same folded key as the sort.
    // Two rows sharing a code then hold it once.
    codes.erase(std::unique(codes.begin(), codes.end(),
                            [](const QString& a, const QString& b) { return db::boundKey(a) == db::boundKey(b); }),
                codes.end());

    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    // The look for a first result and the insert are not split by another
    // workstation's save of the code; codes held in one order.
    for (const QString& code : codes)
        results::holdResultCode(c, results::Chemistry::Bio, save.sampleId, code);
    const QHash<QString, QString> units = unitsOf(c, codes);
    // `present` grows with the inserts below, while `storedResult` stays as the database held it
    // when read.
    QSet<QString> present;
    QHash<QString, QString> storedResult; // the first result of each code
    const QString read = QStringLiteral("SELECT Code, Result FROM BioResults WHERE SampleID = ? ORDER BY Code");
    for (const db::Row& r : db::rows(c, read, {save.sampleId})) {
        const QString key = db::boundKey(r["Code"].toString());
        present.insert(key);
        if (!storedResult.contains(key))
            storedResult.insert(key, r["Result"].toString());
    }
    // The amounts are worked out from the concentrations the sample holds: a
    // concentration typed here that another workstation stored first, or one
    // shown as stored that was changed or removed there since, would give
    // amounts from a value the sample does not hold. Such a save is refused.
    QStringList changed;
    // Covers the stored rows as well as the typed ones, since both fed the amounts. Rows with
    // nothing shown or no code are passed over.
    for (int row = 0; row < kUrineAnalytes; ++row) {
        const UrineConcentration& conc = save.rows[size_t(row)];
        const QString code = GetCodeUrine(QString::number(row));
        if (code.isEmpty() || (!conc.stored && conc.text.trimmed().isEmpty()))
            continue;
        const auto it = storedResult.constFind(db::boundKey(code));
        // A stored row passes if its raw or its formatted value equals the text shown: 12.34 shown
        // through a one-decimal format as 12.3 still matches. A typed row passes only if the
        // sample has no result of that code.
        const bool asShown =
            conc.stored ? it != storedResult.cend()
                              && (it->trimmed() == conc.text.trimmed() || Format(*it, conc.format) == conc.text)
                        : it == storedResult.cend();
        if (!asShown)
            changed << urineRowLabel(row);
    }
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("BioResults"), {{QStringLiteral("SampleID"), save.sampleId}}, changed,
                                   read, __LINE__);
    // Cut to whole seconds and taken once, so the rows of one save share the same run time.
    const QDateTime runTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    for (const Write& w : writes) {
        const QString key = db::boundKey(w.code);
        const bool first = !present.contains(key);
        // The check above has shown that typed concentrations had no stored result, so this skips
        // only a code written earlier in this same save.
        if (w.firstOnly && !first)
            continue;
        // The first result of a code goes to BioResults and later ones to BioRepeats, so
        // recalculated amounts do not overwrite those already stored.
        db::insert(c, first ? QStringLiteral("BioResults") : QStringLiteral("BioRepeats"),
                   {{"SampleID", save.sampleId},
                    {"SampleType", "U"},
                    {"Code", w.code},
                    {"Result", w.result},
                    {"Units", units.value(key)},
                    {"RunDate", QDateTime(now.date(), QTime(0, 0))},
                    {"RunTime", runTime},
                    {"Operator", save.userCode},
                    {"Valid", 0},
                    {"Printed", 0}});
        // Makes a second write of the same code in this save a repeat instead of another first
        // result.
        present.insert(key);
        ++(first ? saved.results : saved.repeats);
    }
    tx.commit();
    return saved;
}

// saveUrineResults does not call this; a caller that wants the report printed asks for it
// separately. The printer is left empty, so none is named.
void queueUrineReport(qint64 sampleId, const QString& user)
{
    PrintRequest r;
    r.SampleID = sampleId;
    r.Department = PrintLetter::Bio;
    r.Initiator = user;
    r.UsePrinter = QString();
    r.time = PrintTime::Keep;
    QueuePrintRequest(r, PrintReuse::PrintRow);
}

namespace UrineExcretionFile {
// Three names give "A, B and C" and two give "A and B". One name stands alone, and an empty list
// gives an empty string because value(0) tolerates a missing element.
QString joined(const QStringList& names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}
} // namespace UrineExcretionFile

// Only builds the text. It says the screen already shows the stored sample, so the caller must
// have reloaded and recalculated before showing it. `changed` goes in brackets; `replaced` names
// the rows whose typed value gave way, as in "Sodium shows" or "Urea and Sodium show".
QString urineRefusalText(qint64 sampleId, const QStringList& changed, const QStringList& replaced, bool typingKept)
{
    QString s = QStringLiteral("The 24-hour urine of sample %1 was changed at another workstation after you opened it")
                    .arg(sampleId);
    if (!changed.isEmpty())
        s += QStringLiteral(" (%1)").arg(changed.join(QStringLiteral(", ")));
    s += QStringLiteral(". Nothing was saved; the screen now shows the sample as stored, with the amounts worked out "
                        "from it.");
    if (!replaced.isEmpty())
        s += QStringLiteral(" %1 %2 the value stored there, not the one you typed.")
                 .arg(UrineExcretionFile::joined(replaced), replaced.size() == 1 ? QStringLiteral("shows")
                                                                                 : QStringLiteral("show"));
    // "Other" is used only when some typed values were replaced, so the message does not claim
    // that those survived.
    if (typingKept)
        s += replaced.isEmpty() ? QStringLiteral(" Your entries are still on the screen.")
                                : QStringLiteral(" Your other entries are still on the screen.");
    return s;
}

} // namespace qv::review
