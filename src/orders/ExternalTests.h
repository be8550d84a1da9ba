#pragma once
// Referred tests: the dictionary of tests sent to outside laboratories
// (ExternalDefinitions, one row per test and referral department, unique by
// QlnCode within a department), the referral laboratories' addresses
// (ExtAddress, keyed by an upper-cased Code) and the referral panels
// (ExtPanels, one row per panel and test; a panel without a test has no row).
// A definition's SendTo holds the laboratory's name when the test is added and
// its code when the cell is edited; either is stored and compared unchanged.
#include "db/GuardedWrite.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::orders {

// ---- definitions

struct ExtDefinition {
    QString code;       // QlnCode
    QString name;       // AnalyteName
    QString normalRange;
    QString units;
    QString sendTo;
    QString comment;
    bool inUse = false;
    QString sampleType;
    // The row as read (ExtDefinitions), for a save that writes only what
    // changed over what was read.
    db::Row stored;
};

// The departments that hold definitions, alphabetically.
QStringList ExtDepartments();
// A department's definitions by name; a missing text reads as empty and any
// InUse but 1 as not in use.
QList<ExtDefinition> ExtDefinitions(const QString& department);
// Every laboratory's name (Addr0) and every laboratory's code.
QStringList ExtAddressNames();
QStringList ExtAddressCodes();
// The units offered for a definition (Lists "UN").
QStringList ExtUnitTexts();

// Why a new definition cannot be added ("" when it can); the texts are trimmed first.
QString ExtDefinitionRefusal(const ExtDefinition& d, const QString& department);
// Adds the definition in use, without a print priority, unless refused: the
// refusal, or "" when added. A code another workstation added since the
// check is refused as one found by it.
QString AddExtDefinition(const ExtDefinition& d, const QString& department);
// Why a test cannot be taken off the list: used in a panel of the department
// or named by any ExtResults row. "" when it can.
QString ExtRemovalRefusal(const QString& name, const QString& department);
// Takes off the one definition listed under `key` (its code and department
// as read) while it still holds what the list showed (`loaded`: column and
// value as read, its name among them): one changed, renamed or taken off at
// another workstation since raises db::ChangedElsewhere and nothing goes.
void RemoveExtDefinition(const db::Values& key, const db::Values& loaded);
// Writes the grid back: each row with a code, keyed by code and department,
// PrintPriority its place from 1 (rows without a code still count), in one
// transaction.
void SaveExtDefinitions(const QString& department, const QList<ExtDefinition>& rows);
// Writes the changed columns of the definitions edited, each over the values
// read (db::writeEdit), and the list's order when it changed (`order`: the
// codes in the order shown, PrintPriority their place from 1; empty when the
// order is as read), in one transaction. A definition changed or removed at
// another workstation since raises db::ChangedElsewhere and nothing is stored.
void SaveExtDefinitionEdits(const QString& department, const QList<db::RowEdit>& edits, const QStringList& order);

// ---- addresses

struct ExtAddressRow {
    QString code, addr0, addr1, addr2, addr3, phone, fax;
    // The row as read (ExtAddress), for an edit or removal of the address
    // chosen from the list; empty for an address typed.
    db::Row stored = {};
};
QList<ExtAddressRow> ExtAddresses(); // by code
// "First line of Address must be filled." or "Code must be entered." or "".
QString ExtAddressRefusal(const ExtAddressRow& a);
bool ExtAddressExists(const QString& code);
// Adds the address or replaces the one of that code; the code is stored
// upper-cased. `asRead`, the address of that code chosen from the list (its
// row as read), is replaced only while it still holds what the list showed:
// changed or removed at another workstation since, db::ChangedElsewhere and
// nothing is stored.
void SaveExtAddress(const ExtAddressRow& a, const db::Row& asRead = {});
// Takes off the address chosen from the list (its row as read) while it
// still holds what the list showed; else db::ChangedElsewhere, nothing removed.
void DeleteExtAddress(const db::Row& asRead);

// ---- panels and the trees of test names

// The node of the test tree a name goes under: "A" to "Z", "#0" to "#9", or
// "Other" for a name that starts with neither a letter nor a digit.
QString ExtTreeKey(const QString& name);
inline const QString ExtOtherNode = QStringLiteral("Other");

// "General" first, then the definitions' departments alphabetically.
QStringList ExtPanelDepartments();
// The test names shown for a department ("General" shows every department's), by name.
QStringList ExtPanelTestNames(const QString& department);

struct ExtPanel {
    QString name;
    QStringList tests; // each once, by name, without a trailing line break
};
// The panels shown for a department ("General" shows every department's).
QList<ExtPanel> ExtPanelTree(const QString& department);
// Adds a test to a panel under the department, with the QlnCode of the test's
// first definition (empty when none). No check for a test already there. In
// the "General" view, which shows every department's panels, a panel stored
// only under another department takes the test under its own department, so
// ordering it there finds the test.
// Returns the department written.
QString AddExtPanelTest(const QString& panel, const QString& test, const QString& department);
// Both return the number of rows removed (only rows of the department).
int RemoveExtPanelTest(const QString& panel, const QString& test, const QString& department);
int RemoveExtPanel(const QString& panel, const QString& department);
// The department a panel's rows are stored under ("" when none), for the
// message when a removal in the "General" view found nothing of "General".
QString ExtPanelDepartmentOf(const QString& panel, const QString& test = QString());

} // namespace qv::orders
