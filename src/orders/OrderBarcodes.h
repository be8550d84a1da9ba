#pragma once
// Codes scanned into the order screen's code box: the barcode table read once
// per opening (control words, coagulation tests, the site's analyser-4 tests),
// and the recognition of one code in the order the bench sheets rely on:
// control and table codes first, then panels, then single tests.
#include "db/GuardedWrite.h"
#include "orders/OrderLists.h"
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv::orders {

struct BarCodeEntry {
    QString kind; // "Control", "Coag", "Immuno"
    QString text; // the control word or the test's name, upper-cased
    QString code; // upper-cased
};
// BarCodeControl rows, then distinct coagulation names and codes, then the
// site's analyser-4 biochemistry long names and barcodes; trimmed,
// upper-cased, rows with a blank text or code left out.
QList<BarCodeEntry> LoadBarCodes();

enum class ControlWord {
    Other, Save, Cancel, Clear, Random, Fasting, AnalyserA, AnalyserB,
    Fbc, Esr, Retics, Monospot, Malaria, Sickledex, Asot, Adm, Glucose
};
ControlWord ControlFor(const QString& word);
// The haematology entry a control word toggles ("FBC" ...); "" for the others.
QString HaemEntryFor(ControlWord w);

// The checks tried after the table, in their order.
enum class CodeCheck { SerumPanel, PlasmaPanel, ESerumPanel, EPlasmaPanel, UrinePanel, ImmSerumPanel,
                       Serum, Plasma, ESerum, Urine, Csf };
inline constexpr CodeCheck kCodeChecks[] = {
    CodeCheck::SerumPanel, CodeCheck::PlasmaPanel, CodeCheck::ESerumPanel, CodeCheck::EPlasmaPanel,
    CodeCheck::UrinePanel, CodeCheck::ImmSerumPanel, CodeCheck::Serum,      CodeCheck::Plasma,
    CodeCheck::ESerum,     CodeCheck::Urine,         CodeCheck::Csf};
bool IsPanelCheck(CodeCheck c);
// The distinct panel names carrying the code as BarCode with the check's panel type.
QStringList PanelsForCode(CodeCheck c, const QString& code);
// The displayed name (long or short) of the first definition carrying the code; "" when none.
QString TestForCode(CodeCheck c, const QString& code, bool longNames);

// What one code does on the screen.
struct CodeAction {
    enum Kind { None, Control, Coag, Immuno, Panels, Test } kind = None;
    ControlWord control = ControlWord::Other;
    CodeCheck check = CodeCheck::SerumPanel;
    int entry = -1;      // Coag, Immuno: the list entry to toggle
    QStringList names;   // Panels: the panels; Test: the test's name
    bool recognised() const { return kind != None; }
};
// A scanned code as it is looked up: what came before its first control
// character (a scanner's end of code, a stray NUL the database would refuse),
// trimmed and upper-cased.
QString ScannedCode(const QString& scanned);
// The table's answer alone: a control word, or the first coagulation or
// immunology list entry named by a matching table row.
CodeAction CheckCodes(const QList<BarCodeEntry>& table, const QString& code, const QStringList& coagList,
                      const QStringList& immList);
// The later checks, in order, until one recognises the code.
CodeAction CheckLater(const QString& code, bool longNames);

// ---- the control barcode editor ----

// The BarCodeControl rows the editor shows, in the order it saves them.
QStringList EditedControlRows();
// The BarCodeControl rows as read, by their Text trimmed and upper-cased;
// rows missing stay out.
QMap<QString, db::Row> ReadControlRows();
// Writes the codes the editor changed, each over the code read (a row
// missing when read is made for a code typed, so the code works at the order
// screen as the editor showed, only while still missing). All in one
// transaction: a failure, or a row changed, deleted or made at another
// workstation meanwhile (db::ChangedElsewhere), stores none of them.
void SaveControlCodes(const QList<db::RowEdit>& edits);
// Why the codes cannot be stored: one code given to two functions (compared
// as the order screen reads a scan, trimmed and upper-cased), so a scan would
// run another than the one meant. "" when none clash.
QString ControlCodeClash(const QList<QPair<QString, QString>>& codes);

} // namespace qv::orders
