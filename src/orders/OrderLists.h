#pragma once
// What the test order screen lists: the site's coagulation tests, the panels
// of each department and sample type, the orderable tests by long or short
// name, the panel members, the coagulation analysers and the name tables of
// immunology and endocrinology. Panels, coagulation tests and the analyser-4
// biochemistry tests are the working site's (`HospName(0)`); the other tests
// are listed whatever their site.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv::orders {

// The entries of the order screen's lists, each name once, in list order.
struct OrderLists {
    QStringList coag;
    QStringList haePanels;
    QStringList serumPanels, plasmaPanels, urinePanels;
    QStringList endSerumPanels, endPlasmaPanels;
    QStringList immPanels;
    QStringList serumTests, plasmaTests, urineTests, fluidTests, csfTests;
    QStringList endSerumTests, endPlasmaTests;
    // The immunology tests, or the site's analyser-4 biochemistry tests when
    // immunology is switched off.
    QStringList immTests;
};

// Fills every list; longNames: tests by long name, else by short name.
OrderLists ReadOrderLists(bool longNames);
QStringList ReadCoagList();

// The haematology entries in list order; "Bad" only with option BADRES.
QStringList HaemEntries();
enum HaemItem { Fbc, Esr, Retics, Monospot, Malaria, Sickledex, Asot, Bad, HaemItemCount };

// The panel lists of the screen and the table each reads.
enum class PanelList { Serum, Plasma, Urine, EndSerum, EndPlasma, Imm };

// The member tests (long names) of a panel, read without a site filter.
QStringList PanelMembers(PanelList list, const QString& panelName);

// The long name a test list entry stands for, to compare with a panel member.
// nameTable: the immunology or endocrinology name table where the list needs it.
struct NameTable {
    QList<QPair<QString, QString>> shortAndLong;
    // The long name of the first entry whose long or short name is the text; "" when none.
    QString longNameFor(const QString& text) const;
};
NameTable ReadNameTable(const QString& department); // "Imm" or "End"

// The entries of a test list that the panel's members select: for each member
// the first entry whose long name matches, compared without regard to case.
QList<int> EntriesForMembers(PanelList list, const QStringList& entries, const QStringList& members, bool longNames,
                             const NameTable& immNames, const NameTable& endNames);

// The coagulation analysers: the non-empty option rows CoagAnalyserName...
QStringList CoagAnalyserNames();
// The analyser shown at opening: CoagAnalyserDefault when set, else the first name.
QString CoagAnalyserShown(const QStringList& names);
// Stores the analyser shown as CoagAnalyserDefault (a system option), over
// the one the screen showed at opening (`shown`, CoagAnalyserShown): one
// chosen at another workstation meanwhile raises db::ChangedElsewhere and is
// kept.
void StoreCoagAnalyser(const QString& name, const QString& shown);
// The next analyser after the one shown; one not listed stays.
QString NextCoagAnalyser(const QStringList& names, const QString& shown);

// The Demographics row's Urgent flag.
bool SampleIsUrgent(qint64 sample);

// True when an option's contents read as true ("True", or a number not 0).
bool OptionTruth(const QString& contents);

} // namespace qv::orders
