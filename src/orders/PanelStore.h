#pragma once
// Order panels: named groups of one department's tests of one sample type,
// which the order screen orders with one click or one scanned barcode. One
// row per panel and member test in Panels (biochemistry), EndPanels
// (endocrinology) or IPanels (immunology): PanelName, BarCode and ListOrder
// (the same on every row of the panel), Content (the member's long name),
// PanelType (the sample type's code; "AL" for allergy panels) and Hospital
// (the site). Panels are built per site; barcodes are listed and set across
// every site. Allergy tests are the immunology definitions of the ImmunoCAP
// analyser; an allergy panel is an immunology definition whose code has "X"
// as its second character.
#include "db/Sql.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::orders {

// The tables of a department ("Biochemistry", "Endocrinology", "Immunology").
struct PanelTables {
    QString panels;      // Panels, EndPanels, IPanels
    QString definitions; // BioTestDefinitions, EndTestDefinitions, ImmTestDefinitions
    QString heading;     // the barcode screen's heading
};
std::optional<PanelTables> PanelTablesFor(const QString& department);
// The panel table named as the barcode screen is given it ("PANELS", "ENDPANELS", "IPANELS").
std::optional<QString> PanelTableNamed(const QString& name);

// The sample types (Lists "ST") in list order, and the code of one.
QStringList SampleTypeTexts();
QString SampleTypeCode(const QString& text);

// The long names of the department's tests of the sample type in use, by print priority.
QStringList PanelTestNames(const PanelTables& t, const QString& typeCode);

struct PanelNode {
    QString name;
    QStringList members;
};
// The site's panels of the sample type with their members, by name and member.
QList<PanelNode> PanelTree(const QString& table, const QString& typeCode);

// Adds a member: the first test of a panel gets no barcode and list order 0,
// later ones copy the panel's (999 for a missing order). False when the test
// is already in the panel (nothing is written).
bool AddPanelItem(const QString& table, const QString& panel, const QString& member, const QString& typeCode);
void RemovePanelItem(const QString& table, const QString& panel, const QString& member, const QString& typeCode);
void RemovePanel(const QString& table, const QString& panel, const QString& typeCode);

struct PanelBarCode {
    QString panel, barCode;
};
// Every site's panels of the sample type, each name once.
QList<PanelBarCode> PanelBarCodes(const QString& table, const QString& typeCode);
// Sets the barcode on every row of the panel name and type, at every site.
// Returns the rows written (0: the panel is gone).
int SetPanelBarCode(const QString& table, const QString& panel, const QString& typeCode, const QString& barCode);

// ---- allergy ----

// One distinct combination of the ImmunoCAP definitions, as the method
// screen lists it, with the values read (a save finds the rows by them).
struct AllergyTest {
    QString code, longName, shortName, method;
    bool allergy = false;
    db::Values read{}; // Code, LongName, ShortName, Method and IsAllergy (NULL as 0) as read
};
QStringList ConjugateMethods();
QList<AllergyTest> ImmunoCapTests();
// A listed combination and what the screen now shows for it.
struct AllergyChange {
    AllergyTest listed;
    QString method;
    bool allergy = false;
    // The columns the change writes: Method and/or IsAllergy, where the
    // screen differs from what was listed.
    QStringList columns() const;
};
// Writes each change onto the ImmunoCAP definition rows its combination was
// listed from (every band and site of them), only the columns changed, in one
// transaction. Raises db::ChangedElsewhere, storing nothing, when no row
// still holds the combination listed (changed or deleted at another
// workstation meanwhile).
void SaveAllergyMethods(const QList<AllergyChange>& changes);

struct ImmTest {
    QString code, shortName, longName;
};
// The immunology tests that are not allergy panels, by short name.
QList<ImmTest> AllergyMemberTests();
// The site's allergy panels by print priority (one node per definition row) with their members.
QList<PanelNode> AllergyPanels();
bool AddAllergyMember(const QString& panel, const QString& member);
void RemoveAllergyMember(const QString& panel, const QString& member);

} // namespace qv::orders
