#pragma once
// Electrophoresis orders: the row of PhoresisRequests that carries a sample's
// immunoglobulin and protein results (ImmResults, by the codes of the options
// ImmAlbuminCode, ImmIgACode, ImmIgGCode, ImmIgMCode, BioTProtCode) to the
// electrophoresis instrument's program, which marks it Programmed when it
// takes it. A row stays open for re-saving while it is unprogrammed; the
// electrophoresis and immunofixation comments are read from ImmResults too.
// Also the options of the sample tube label (printer per department, barcode
// size, start position on the label sheet).
#include <QDate>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::orders {

// The instrument's analysis programs (Lists "IC" texts, in list order).
QStringList PhoresisPrograms();

// The results an order carries: albumin and the immunoglobulins padded and
// cut to 30 characters, the total protein to 5; all spaces without a result.
struct PhoresisValues {
    QString albumin, igA, igG, igM, totalProtein;
};
PhoresisValues ReadPhoresisValues(qint64 sampleId);
// The message that stops the save ("" when the values may go): IgG, IgA, IgM
// and total protein must be numbers or hold "<" or ">"; the total protein is
// stored as a number, so a "<" or ">" there is refused on its own.
QString PhoresisRefusal(const PhoresisValues& v);

// The patient and sample an order is for, as the entry screen holds them:
// its boxes as typed, and the sample date as a date.
struct PhoresisPatient {
    QString name, chart, aandE, dob, age, sex, clinician;
    QDate sampleDate;
};

// What the order screen is given and chooses.
struct PhoresisOrder : PhoresisPatient {
    QString program;      // the "IC" list text chosen
    QString number;       // the phoresis number, "0000"
    qint64 sampleId = 0;
};
// Writes the order: the unprogrammed row of the same patient, name (as
// stored: its first 30 characters), sample date and program is overwritten,
// else a row is added.
void SavePhoresisOrder(const PhoresisOrder& o, const PhoresisValues& v);

// The four comment boxes by code ("IT", "FIX", "ECOM", "ELEC").
QHash<QString, QString> PhoresisComments(qint64 sampleId);

// ---- the sample tube label

QString LabelPrinterOption(const QString& department); // "" when none is set
// Saves the department's label printer over the one shown (LabelPrinterOption
// as read): one changed at another workstation meanwhile raises
// db::ChangedElsewhere naming the key, and nothing is written.
void SaveLabelPrinterOption(const QString& department, const QString& printer, const QString& shown);
int LabelFontSize();
int LabelOffset();
// The label's paper in millimetres, width by height: option
// `BarCodeLabelSize` written "57x32" (the default, a tube label printer's
// usual label); an answer that is not two sizes gives the default.
QSizeF LabelPaperSize();
// The label's last line: the site's name followed by " Hospital", unless the
// name already ends with that word.
QString LabelHospitalLine(const QString& siteName);
// The offset an answer to "Offset 0/1/2/3 ?" gives: an empty answer is 0, a
// number is rounded to the nearest whole one and taken from 0 to 3; nothing
// for Cancel or any other answer (the offset stays).
std::optional<int> LabelOffsetFromAnswer(const std::optional<QString>& answer);
// Saves the offset over the one shown (LabelOffset as read), as
// SaveLabelPrinterOption does.
void SaveLabelOffset(int offset, int shown);

} // namespace qv::orders
