/*
 * Reads a sample's protein results, checks them and writes them as a request row for the
 * electrophoresis instrument, and keeps the settings of the tube label. An order passes from
 * ReadPhoresisValues through PhoresisRefusal to SavePhoresisOrder; the save does not repeat the
 * check, so it must run only after an empty refusal. Values travel as padded text until the save,
 * where the total protein alone becomes a number. The label functions share nothing with the
 * orders: they turn stored option texts into usable values and save them against what the screen
 * showed.
 */
#include "orders/PhoresisOrder.h"
#include <QRegularExpression>
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/SystemOptionUpdate.h"

namespace qv::orders {

namespace {

// The last argument of leftJustified also cuts, so the result is exactly width characters: "12.5"
// at 30 gains 26 spaces, and an empty text becomes 30 spaces.
QString fixedWidth(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// The instrument reads fixed-width fields; the padding is made by the
// statement because bound texts lose their trailing spaces.
const QString kPad30 = QStringLiteral("substr(CAST(? AS TEXT) || '                              ', 1, 30)");

// The trim is needed because the values arrive padded with spaces. The sign is looked for anywhere
// in the text, so "<0.07" and "< 0.07" both pass.
bool numberOrBound(const QString& v)
{
    return IsNumeric(v.trimmed()) || v.contains(QLatin1Char('<')) || v.contains(QLatin1Char('>'));
}

// Text that is not a date gives an invalid QDate, which SavePhoresisOrder tests for before it puts
// its own default in.
QDate dateOf(const QString& text)
{
    const QString t = text.trimmed();
    return IsDate(t) ? CDate(t).date() : QDate();
}

// The number the age text starts with, at most three characters ("45Y" -> "45").
QString ageNumber(const QString& age)
{
    QString digits;
    for (const QChar c : age.trimmed()) {
        // Stopping at the first other character means an age that does not begin with a digit
        // gives an empty text.
        if (!c.isDigit())
            break;
        digits += c;
    }
    return digits.left(3);
}

} // namespace

QStringList PhoresisPrograms()
{
    return ListTexts(QStringLiteral("IC"), false);
}

PhoresisValues ReadPhoresisValues(qint64 sampleId)
{
    const QString albumin = GetOptionSetting(QStringLiteral("ImmAlbuminCode"), QStringLiteral("46"));
    const QString igA = GetOptionSetting(QStringLiteral("ImmIgACode"), QStringLiteral("2"));
    const QString igG = GetOptionSetting(QStringLiteral("ImmIgGCode"), QStringLiteral("1"));
    const QString igM = GetOptionSetting(QStringLiteral("ImmIgMCode"), QStringLiteral("3"));
    const QString tp = GetOptionSetting(QStringLiteral("BioTProtCode"), QStringLiteral("61"));
    // Both the stored codes and the option codes are trimmed and upper-cased for this lookup, so a
    // difference in case or stray spaces does not lose a row the query returned. If a code has
    // several rows, the last one read replaces the others.
    QHash<QString, QString> byCode;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT Code, Result FROM ImmResults WHERE SampleID = ? "
                                                    "AND Code IN (?, ?, ?, ?, ?)"),
                                     {sampleId, albumin, igA, igG, igM, tp}))
        byCode.insert(r["Code"].toString().trimmed().toUpper(), r["Result"].toString());
    // A code without a row gives an empty text, which the padding below turns into spaces.
    auto result = [&](const QString& code) { return byCode.value(code.trimmed().toUpper()); };
    return {fixedWidth(result(albumin), 30), fixedWidth(result(igA), 30), fixedWidth(result(igG), 30),
            fixedWidth(result(igM), 30),
            // Padded to the instrument's five places but never cut: the order
            // stores it as a number, and "100.25" cut would be another one.
            result(tp).leftJustified(5, QLatin1Char(' '))};
}

// Albumin is not tested, as it is written as text whatever it holds. The values are shown in the
// message as read, padding included.
QString PhoresisRefusal(const PhoresisValues& v)
{
    if (!numberOrBound(v.igG) || !numberOrBound(v.igA) || !numberOrBound(v.igM) || !numberOrBound(v.totalProtein))
        return QStringList{QStringLiteral("one or more parameters values are wrong"),
                           QStringLiteral("Current parameters values are: "),
                           QStringLiteral("IgG           : ") + v.igG,
                           QStringLiteral("IgA           : ") + v.igA,
                           QStringLiteral("IgM           : ") + v.igM,
                           QStringLiteral("Total Protein : ") + v.totalProtein}
            .join(QStringLiteral("\r\n"));
    // A bound such as "<20" gets past the test above but cannot fill the numeric Concentration
    // column, so it is stopped here with its own message.
    if (!IsNumeric(v.totalProtein.trimmed()))
        return QStringLiteral("The total protein must be a plain number for the order.\r\nTotal Protein : ") +
               v.totalProtein;
    return {};
}

void SavePhoresisOrder(const PhoresisOrder& o, const PhoresisValues& v)
{
    const QString code = ListCodeFor(QStringLiteral("IC"), o.program);
    // The A&E number goes first as the patient's identity; the chart number serves only when that
    // box is blank.
    const QString patientId = o.aandE.trimmed().isEmpty() ? o.chart.trimmed() : o.aandE.trimmed();
    // Cut before the lookup as well as the write: a longer name compared in full would not match
    // its own stored row, and each save would add another.
    const QString name = o.name.trimmed().left(30);
    const QDate dob = dateOf(o.dob).isValid() ? dateOf(o.dob) : QDate(1900, 1, 1);
    const QDate sampleDate = o.sampleDate;
    const QDateTime now = Clock::now();
    const QDateTime recorded(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));

    // The count and the write it decides on share one transaction, so either the whole order is
    // stored or nothing is.
    db::Transaction tx;
    const QList<db::Row> open =
        db::rows(0,
                 QStringLiteral("SELECT COUNT(*) AS n FROM PhoresisRequests WHERE PatientID = ? AND PatientName = ? "
                                "AND SampleDate = ? AND COALESCE(Programmed, 0) = 0 AND AnalysisProgramCode = ? "
                                "AND SampleID = ?"),
                 {patientId, name, sampleDate, code, o.sampleId});
    // The order of these sixteen values must follow the placeholders of both statements below. The
    // UPDATE adds its five search values after them, and the INSERT puts the program code before
    // them.
    const db::Params values{o.number.trimmed(),
                            patientId,
                            name,
                            dob,
                            o.sex.trimmed().left(1),
                            ageNumber(o.age),
                            o.clinician,
                            sampleDate,
                            UserName,
                            recorded,
                            o.sampleId,
                            CDbl(v.totalProtein),
                            v.albumin,
                            v.igA,
                            v.igG,
                            v.igM};
    // Only a row not yet programmed is counted, with a null flag taken as 0. Once the instrument's
    // program has taken an order, saving it again adds a new row and leaves the taken one as it
    // was.
    if (open.first()["n"].toLongLong() > 0) {
        db::Params p = values;
        p << patientId << name << sampleDate << code << o.sampleId;
        db::exec(0,
                 QStringLiteral("UPDATE PhoresisRequests SET PhoresisSampleNumber = ?, PatientID = ?, "
                                "PatientName = ?, Dob = ?, sex = ?, Age = ?, Department = ?, SampleDate = ?, "
                                "UserName = ?, Programmed = 0, DateTimeOfRecord = ?, SampleID = ?, Concentration = ?, "
                                "Albumin = %1, IgA = %1, IgG = %1, IgM = %1 "
                                "WHERE PatientID = ? AND PatientName = ? AND SampleDate = ? "
                                "AND COALESCE(Programmed, 0) = 0 AND AnalysisProgramCode = ? AND SampleID = ?")
                     .arg(kPad30),
                 p);
    } else {
        db::Params p{code};
        p << values;
        db::exec(0,
                 QStringLiteral("INSERT INTO PhoresisRequests (AnalysisProgramCode, PhoresisSampleNumber, PatientID, "
                                "PatientName, Dob, sex, Age, Department, SampleDate, UserName, Programmed, "
                                "DateTimeOfRecord, SampleID, Concentration, Albumin, IgA, IgG, IgM) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, %1, %1, %1, %1)")
                     .arg(kPad30),
                 p);
    }
    tx.commit();
}

QHash<QString, QString> PhoresisComments(qint64 sampleId)
{
    // A code without a row is absent from the hash, so a caller's value() gives an empty text for
    // it.
    QHash<QString, QString> out;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT Code, Result FROM ImmResults WHERE SampleID = ? "
                                                    "AND Code IN ('FIX', 'ECOM', 'IT', 'ELEC')"),
                                     {sampleId}))
        out.insert(r["Code"].toString().trimmed().toUpper(), r["Result"].toString());
    return out;
}

// ---------------------------------------------------------------- the tube label

QString LabelPrinterOption(const QString& department)
{
    return GetOptionSetting(QStringLiteral("BarcodePrinter") + department, QString()).trimmed();
}

void SaveLabelPrinterOption(const QString& department, const QString& printer, const QString& shown)
{
    SaveShownOptionSetting(QStringLiteral("BarcodePrinter") + department, printer, shown);
}

int LabelFontSize()
{
    return int(Val(GetOptionSetting(QStringLiteral("BarCodeLabelFontSize"), QStringLiteral("24"))));
}

int LabelOffset()
{
    // The menu stores 0 to 3 only; a value set otherwise would push the label
    // off its sheet or shrink it past reading.
    return qBound(0, int(Val(GetOptionSetting(QStringLiteral("BarCodeLabelPrintOffset"), QStringLiteral("1")))), 3);
}

QSizeF LabelPaperSize()
{
    static const QRegularExpression size(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*[xX]\\s*([0-9]+(?:\\.[0-9]+)?)\\s*$"));
    const QRegularExpressionMatch m = size.match(GetOptionSetting(QStringLiteral("BarCodeLabelSize"), QStringLiteral("57x32")));
    // Without a match the size is Qt's invalid one, -1 by -1, so it falls under the same test as a
    // size that is too small. One short side drops both figures: "57x15" gives 57 by 32.
    const QSizeF paper = m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    // Below 20 mm a side nothing of the label would read.
    if (paper.width() < 20 || paper.height() < 20)
        return QSizeF(57, 32);
    return paper;
}

QString LabelHospitalLine(const QString& siteName)
{
    const QString name = siteName.trimmed();
    // The word must stand alone: "Hospital" and "North hospital" match, while "Northhospital" does
    // not and gets the word added.
    static const QRegularExpression endsInHospital(QStringLiteral("(^|\\s)Hospital$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    if (endsInHospital.match(name).hasMatch())
        return name;
    return name + QStringLiteral(" Hospital");
}

std::optional<int> LabelOffsetFromAnswer(const std::optional<QString>& answer)
{
    // Cancel is kept apart from an emptied box: the first leaves the offset alone, the second sets
    // it to 0.
    if (!answer)
        return std::nullopt;
    const QString t = answer->trimmed();
    if (t.isEmpty())
        return 0;
    if (!IsNumeric(t))
        return std::nullopt;
    // The range is tested after rounding, so "3.4" is accepted as 3 and "3.6" becomes 4 and is
    // turned down.
    const qint64 n = CLng(CDbl(t));
    if (n < 0 || n > 3)
        return std::nullopt;
    return int(n);
}

void SaveLabelOffset(int offset, int shown)
{
    const QString key = QStringLiteral("BarCodeLabelPrintOffset");
    // The screen knows only the offset after clamping, while the guard compares stored texts. With
    // "7" stored and 3 shown, "7" is passed as the text shown, so the save is not mistaken for a
    // conflict. With "2" stored and 1 shown, "1" is passed, which differs from the stored text and
    // reveals the change.
    const QString stored = GetOptionSetting(key, QStringLiteral("1"));
    SaveShownOptionSetting(key, QString::number(offset), qBound(0, int(Val(stored)), 3) == shown ? stored : QString::number(shown),
                           QStringLiteral("1"));
}

} // namespace qv::orders
