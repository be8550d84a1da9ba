/*
 * Turns a code scanned at the order screen into a CodeAction, in two stages. LoadBarCodes reads
 * the control words, coagulation names and immunology names into one table, and CheckCodes answers
 * from that table and the lists it is given, without a query. CheckLater asks the database
 * instead, panels before single tests, and stops at the first check that answers. Both stages
 * reduce the scan with ScannedCode and return kind None when nothing matches. The last functions
 * serve the control barcode editor: they read its rows, look for clashing codes and store the
 * edits.
 */
#include "orders/OrderBarcodes.h"
#include "db/Sql.h"
#include <QHash>
#include "db/Transaction.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"

namespace qv::orders {

namespace {

// Both texts are normalised here, so later comparisons can be plain equality. A blank code is left
// out because a scan that trims to nothing would otherwise equal it.
void addEntry(QList<BarCodeEntry>& table, const QString& kind, const QString& text, const QString& code)
{
    const QString t = text.trimmed().toUpper();
    const QString c = code.trimmed().toUpper();
    if (!t.isEmpty() && !c.isEmpty())
        table << BarCodeEntry{kind, t, c};
}

// Where one check looks. The table name is put into the SQL text, since a name cannot be a bound
// parameter; the type is bound as a value.
struct CheckSource {
    QString table;  // a fixed name, never input
    QString type;   // the panel or sample type code
    bool knownOnly; // tests: KnownToAnalyser must be set
};

// The serum checks take their type from BioST(), the others use fixed codes. Urine and Csf leave
// knownOnly false, so their tests are found whatever KnownToAnalyser holds.
CheckSource sourceOf(CodeCheck c)
{
    switch (c) {
    case CodeCheck::SerumPanel: return {QStringLiteral("Panels"), BioST(), false};
    case CodeCheck::PlasmaPanel: return {QStringLiteral("Panels"), QStringLiteral("PL"), false};
    case CodeCheck::ESerumPanel: return {QStringLiteral("EndPanels"), BioST(), false};
    case CodeCheck::EPlasmaPanel: return {QStringLiteral("EndPanels"), QStringLiteral("PL"), false};
    case CodeCheck::UrinePanel: return {QStringLiteral("Panels"), QStringLiteral("U"), false};
    case CodeCheck::ImmSerumPanel: return {QStringLiteral("IPanels"), BioST(), false};
    case CodeCheck::Serum: return {QStringLiteral("BioTestDefinitions"), BioST(), true};
    case CodeCheck::Plasma: return {QStringLiteral("BioTestDefinitions"), QStringLiteral("PL"), true};
    case CodeCheck::ESerum: return {QStringLiteral("EndTestDefinitions"), BioST(), true};
    case CodeCheck::Urine: return {QStringLiteral("BioTestDefinitions"), QStringLiteral("U"), false};
    case CodeCheck::Csf: return {QStringLiteral("BioTestDefinitions"), QStringLiteral("C"), false};
    }
    return {};
}

// Position of the first entry equal to upperText, or -1. Only the list's side is upper-cased here,
// so the caller must pass text already in upper case.
int firstEntry(const QStringList& list, const QString& upperText)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].toUpper() == upperText)
            return i;
    return -1;
}

} // namespace

QList<BarCodeEntry> LoadBarCodes()
{
    QList<BarCodeEntry> table;
    // The order of these three reads is the order of precedence: CheckCodes walks the table from
    // the front, so a control word wins over a test that carries the same code.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text, Code FROM BarCodeControl ORDER BY Text")))
        addEntry(table, QStringLiteral("Control"), r["Text"].toString(), r["Code"].toString());
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT TestName, Code FROM CoagTestDefinitions "
                                                       "ORDER BY TestName, Code")))
        addEntry(table, QStringLiteral("Coag"), r["TestName"].toString(), r["Code"].toString());
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DISTINCT LongName, BarCode FROM BioTestDefinitions "
                                    "WHERE Analyser = '4' AND Hospital = ? ORDER BY LongName, BarCode"),
                  {HospName[0]}))
        addEntry(table, QStringLiteral("Immuno"), r["LongName"].toString(), r["BarCode"].toString());
    return table;
}

// A word outside the list gives Other, which CheckCodes still reports as a recognised control
// code.
ControlWord ControlFor(const QString& word)
{
    static const QList<QPair<QString, ControlWord>> words{
        {QStringLiteral("CTLSAVE"), ControlWord::Save},         {QStringLiteral("CTLCANCEL"), ControlWord::Cancel},
        {QStringLiteral("CTLCLEAR"), ControlWord::Clear},       {QStringLiteral("CTLRANDOM"), ControlWord::Random},
        {QStringLiteral("CTLFASTING"), ControlWord::Fasting},   {QStringLiteral("CTLA"), ControlWord::AnalyserA},
        {QStringLiteral("CTLB"), ControlWord::AnalyserB},       {QStringLiteral("CTLFBC"), ControlWord::Fbc},
        {QStringLiteral("CTLESR"), ControlWord::Esr},           {QStringLiteral("CTLRETICS"), ControlWord::Retics},
        {QStringLiteral("CTLMONOSPOT"), ControlWord::Monospot}, {QStringLiteral("CTLMALARIA"), ControlWord::Malaria},
        {QStringLiteral("CTLSICKLEDEX"), ControlWord::Sickledex}, {QStringLiteral("CTLASOT"), ControlWord::Asot},
        {QStringLiteral("CTLADM"), ControlWord::Adm},           {QStringLiteral("CTLGLUCOSE"), ControlWord::Glucose}};
    const QString w = word.trimmed().toUpper();
    for (const auto& [text, cw] : words)
        if (text == w)
            return cw;
    return ControlWord::Other;
}

// The names are spelled as HaemEntries() in OrderLists.cpp spells them; change both together, or a
// scanned word no longer names its list entry.
QString HaemEntryFor(ControlWord w)
{
    switch (w) {
    case ControlWord::Fbc: return QStringLiteral("FBC");
    case ControlWord::Esr: return QStringLiteral("ESR");
    case ControlWord::Retics: return QStringLiteral("Retics");
    case ControlWord::Monospot: return QStringLiteral("Monospot");
    case ControlWord::Malaria: return QStringLiteral("Malaria");
    case ControlWord::Sickledex: return QStringLiteral("Sickledex");
    case ControlWord::Asot: return QStringLiteral("Asot");
    default: return {};
    }
}

// Decides whether CheckLater calls PanelsForCode or TestForCode. A new panel check must be added
// here as well, or its panel table would be queried for the columns of a test definition.
bool IsPanelCheck(CodeCheck c)
{
    return c == CodeCheck::SerumPanel || c == CodeCheck::PlasmaPanel || c == CodeCheck::ESerumPanel ||
           c == CodeCheck::EPlasmaPanel || c == CodeCheck::UrinePanel || c == CodeCheck::ImmSerumPanel;
}

QStringList PanelsForCode(CodeCheck c, const QString& code)
{
    const CheckSource s = sourceOf(c);
    QStringList out;
    // A code kept with blanks round it (data brought over from fixed-width
    // columns) is still the code the sheet prints.
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT DISTINCT PanelName FROM %1 WHERE UPPER(TRIM(BarCode)) = ? "
                                                    "AND PanelType = ? ORDER BY PanelName")
                                         .arg(s.table),
                                     {code.trimmed().toUpper(), s.type}))
        out << r["PanelName"].toString().trimmed();
    return out;
}

QString TestForCode(CodeCheck c, const QString& code, bool longNames)
{
    const CheckSource s = sourceOf(c);
    const QString name = longNames ? QStringLiteral("LongName") : QStringLiteral("ShortName");
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE UPPER(TRIM(BarCode)) = ? AND SampleType = ?").arg(name, s.table);
    if (s.knownOnly)
        sql += QStringLiteral(" AND KnownToAnalyser = 1");
    // When several definitions share a code, the lowest PrintPriority wins and ties go by name, so
    // the same scan gives the same test each time.
    sql += QStringLiteral(" ORDER BY PrintPriority, %1").arg(name);
    const QList<db::Row> found = db::rows(0, sql, {code.trimmed().toUpper(), s.type});
    // A first definition with a blank name also gives "", which CheckLater takes as no match and
    // moves on.
    return found.isEmpty() ? QString() : found.first()[name].toString().trimmed();
}

QString ScannedCode(const QString& scanned)
{
    // The scan is cut at the first control character, then trimmed: " ab12\r\nxy" stops at the
    // carriage return and becomes "AB12". A scan that starts with a control character gives "".
    qsizetype end = 0;
    while (end < scanned.size() && !scanned.at(end).isNull() && scanned.at(end).category() != QChar::Other_Control)
        ++end;
    return scanned.left(end).trimmed().toUpper();
}

CodeAction CheckCodes(const QList<BarCodeEntry>& table, const QString& code, const QStringList& coagList,
                      const QStringList& immList)
{
    const QString c = ScannedCode(code);
    CodeAction a;
    for (const BarCodeEntry& e : table) {
        if (e.code != c)
            continue;
        if (e.kind == QLatin1String("Control")) {
            // A control row ends the search whatever its text, with control left to ControlFor.
            a.kind = CodeAction::Control;
            a.control = ControlFor(e.text);
            return a;
        }
        const bool coag = e.kind == QLatin1String("Coag");
        const int i = firstEntry(coag ? coagList : immList, e.text);
        // A test missing from the list shown does not end the search, as a later row may carry the
        // same code. With code 77 on a Coag row absent from coagList and on an Immuno row third in
        // immList, the answer is Immuno with entry 2.
        if (i < 0)
            continue;
        a.kind = coag ? CodeAction::Coag : CodeAction::Immuno;
        a.entry = i;
        return a;
    }
    return a;
}

// Runs a query per check, up to eleven for a code nobody carries, so it is the costly stage and
// belongs after CheckCodes.
CodeAction CheckLater(const QString& code, bool longNames)
{
    const QString c = ScannedCode(code);
    CodeAction a;
    for (CodeCheck check : kCodeChecks) {
        if (IsPanelCheck(check)) {
            const QStringList panels = PanelsForCode(check, c);
            if (panels.isEmpty())
                continue;
            a.kind = CodeAction::Panels;
            a.names = panels;
        } else {
            const QString name = TestForCode(check, c, longNames);
            if (name.isEmpty())
                continue;
            a.kind = CodeAction::Test;
            a.names = {name};
        }
        // Tells the caller which kind of panel or test the names belong to, since the same name
        // can occur under several sample types.
        a.check = check;
        return a;
    }
    return a;
}

// The "ctl" prefix is relied on by ControlCodeClash, which cuts three characters. To find a row in
// ReadControlRows, upper-case the name first: "ctlMonoSpot" is kept under "CTLMONOSPOT".
QStringList EditedControlRows()
{
    return {QStringLiteral("ctlCancel"), QStringLiteral("ctlSave"),   QStringLiteral("ctlClear"),
            QStringLiteral("ctlRandom"), QStringLiteral("ctlFasting"), QStringLiteral("ctlA"),
            QStringLiteral("ctlB"),      QStringLiteral("ctlFBC"),     QStringLiteral("ctlESR"),
            QStringLiteral("ctlRetics"), QStringLiteral("ctlMonoSpot")};
}

// If two stored texts differ only in case or surrounding blanks, they share a key and the later
// one in the query's order is kept.
QMap<QString, db::Row> ReadControlRows()
{
    QMap<QString, db::Row> out;
    // A row's name as stored may carry blanks or another case (" CTLFBC "):
    // it is that row the editor shows and writes.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text, Code FROM BarCodeControl ORDER BY Text")))
        out.insert(r["Text"].toString().trimmed().toUpper(), r);
    return out;
}

void SaveControlCodes(const QList<db::RowEdit>& edits)
{
    db::Transaction tx;
    for (const db::RowEdit& e : edits)
        db::writeEdit(tx.connection(), e);
    // Reached only when every edit was written; an exception from writeEdit leaves the function
    // before this point.
    tx.commit();
}

// Each code is compared with those before it, and the first clash is reported. "a1" for ctlSave
// and " A1 " for ctlClear both scan as A1, so the message names Save and Clear.
QString ControlCodeClash(const QList<QPair<QString, QString>>& codes)
{
    QHash<QString, QString> owner;
    for (const auto& [row, code] : codes) {
        const QString scanned = code.trimmed().toUpper();
        // Several functions may be without a code; blanks do not clash.
        if (scanned.isEmpty())
            continue;
        const QString function = row.mid(3); // the row name without "ctl"
        // The three values are filled in one pass, so a typed code that contains "%2" is shown as
        // it stands.
        if (owner.contains(scanned))
            return QStringLiteral("The code %1 is given to both %2 and %3.\nEach needs a code of its own.")
                .arg(code.trimmed(), owner.value(scanned), function);
        owner.insert(scanned, function);
    }
    return {};
}

} // namespace qv::orders
