#pragma once
// The antibiotic reporting panels: for an organism group at a specimen site,
// the antibiotics the culture screen offers for an isolate's sensitivities
// (the primary list always, the secondary list on request), in order, and
// which of them it reports by itself.
//
// ABDefinitions holds one row per antibiotic of a panel list: AntibioticName
// (the dictionary's name), OrganismGroup (the group's text as the panel screen
// shows it), Site ("Generic" for the group's default panel, which serves every
// site without a panel of its own; a row without a site belongs to the default
// panel too), ListOrder (from 1 in each list), PriSec ("P" or "S"), AutoReport,
// and, only while AutoReport is 1, AutoReportIf (the result "R", "S" or "I" for
// which it is reported) and AutoPriority (1 reported first, dropped last).
// Nothing of the screen's highlighting or drop-downs is stored.
//
// A save writes only what changed since the panel was loaded: rows taken out
// are deleted, rows added inserted (only while absent), and each row kept is
// written only in the columns changed, over the values loaded; ListOrder only
// where the user put the rows of a list in another order. A site shown the
// default panel gets a panel of its own (only while it still has none), the
// default panel left as it is. A row changed or deleted at another
// workstation meanwhile refuses the whole save (db::ChangedElsewhere).
#include <QList>
#include <QVariant>
#include <QString>
#include <QStringList>

namespace qv {

inline const QString GenericPanelSite = QStringLiteral("Generic");

struct PanelRow {
    QString AntibioticName;
    bool AutoReport = false;
    // "R", "S", "I" or empty.
    QString AutoReportIf;
    // 0: none.
    int AutoPriority = 0;
    // The stored row it shows (an index into AntibioticPanel::Loaded); -1
    // for a row added on the screen. Not compared.
    int origin = -1;
    bool operator==(const PanelRow& o) const
    {
        return AntibioticName == o.AntibioticName && AutoReport == o.AutoReport && AutoReportIf == o.AutoReportIf
               && AutoPriority == o.AutoPriority;
    }
};
using PanelList = QList<PanelRow>;

struct AntibioticPanel {
    PanelList Primary;
    PanelList Secondary;
    // The name of every row read, whatever its list, in the order read: each
    // takes its antibiotic out of the available ones, so a row of neither list
    // hides its antibiotic until the next save drops the row.
    QStringList Listed;

    // The rows as read, each with its stored key and values, for a save over
    // them; and the group and site they were read for (own: the site's own
    // rows, not the default panel shown in their place).
    struct LoadedRow {
        QVariant site, group, name, priSec;     // as stored: the row's key
        QVariant listOrder, autoReport, autoReportIf, autoPriority;
        PanelRow shown;                         // as the lists showed it
        bool inList = false;                    // "P" or "S": shown in a list
    };
    QList<LoadedRow> Loaded{};
    QString Group{};
    QString Site{};
    bool Own = false;
};

// The panel of the group at the site; a site without a row of its own gets the
// group's "Generic" rows together with its rows without a site. Rows in
// ListOrder; a PriSec other than "P" or "S" (as written, in upper case) puts a
// row in neither list.
AntibioticPanel LoadAntibioticPanel(const QString& group, const QString& site);

// The organism groups as the panels name them (trimmed, each word capitalised),
// in the groups' ListOrder.
QStringList PanelOrganismGroups();
// Every antibiotic's trimmed name in the dictionary's ListOrder.
QStringList AvailableAntibiotics();
// Takes the first entry equal to each name out of the list, compared as the
// panel's table compares names (outer blanks and case aside): a name stored
// in another case is the same antibiotic, and offered again it would be a
// second row of one key that no save could store.
void TakeOutOfAvailable(QStringList& available, const QStringList& names);

// The AR tick switched: in the primary list switching it on sets the
// criterion to "R" and switching it off empties it; the secondary list keeps
// the criterion. The priority stays either way.
void ToggleAutoReport(PanelRow& row, bool primary);
// The criterion after a click: empty, "R", "S", "I", then empty again; any
// other value becomes empty.
QString NextReportCriterion(const QString& criterion);
// Gives the row at `current` the priority n (from 1) and renumbers the others
// so that each number keeps one place: with A 1, B 2, C 3, C to 1 gives A 2,
// B 3, C 1; A to 3 gives A 3, B 1, C 2; a D without priority to 2 gives A 1,
// B 3, C 4, D 2. Rows without a priority keep none.
void ChoosePriority(PanelList& rows, int current, int n);

// The message refusing a save: a row reported automatically without a
// criterion or a priority, the primary list looked at first. Empty when the
// panel may be saved.
QString AntibioticPanelRefusal(const AntibioticPanel& panel);

// Whether the lists differ from those loaded in what a save writes (a row
// added, taken out, moved, or its AR, RC or ARP changed), or lists are shown
// to be saved under another site than they were read for. Computed, never
// marked.
bool AntibioticPanelChanged(const AntibioticPanel& panel, const QString& site);

// After a save refused because another workstation changed the panel
// meanwhile: the panel as stored now (`stored`, as LoadAntibioticPanel reads
// it for the group and the site being saved) with the user's lists on top,
// each list by the rules of RetakeRows: a row's AR, RC or ARP the user changed
// keeps the change, the others show the stored values; a row changed here
// and deleted elsewhere stays, to be stored again; an untouched row deleted
// elsewhere leaves; a row taken out stays out (the next Save deletes it as
// stored now); an antibiotic put in a list here and stored there
// meanwhile stands for that row, as set here; rows stored meanwhile join;
// a list the user put in another order keeps it. The rows stored now become
// the rows loaded, so a second Save writes knowingly.
AntibioticPanel RetakeAntibioticPanel(const AntibioticPanel& shown, const AntibioticPanel& stored);
// The antibiotics the panel takes out of the available ones: those of its
// lists and of its rows in neither list.
QStringList PanelTakenNames(const AntibioticPanel& panel);

// Writes what changed in the panel since it was loaded under the group at the
// site, in one transaction (see above): nothing when nothing changed. A row
// of neither list goes with a save that writes something; so do, for
// "Generic", the group's rows without a site. A row not reported
// automatically has no criterion and no priority. Raises db::ChangedElsewhere
// or another error, leaving the stored panel as it was.
void SaveAntibioticPanel(const QString& group, const QString& site, const AntibioticPanel& panel);

} // namespace qv
