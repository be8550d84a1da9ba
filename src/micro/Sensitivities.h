#pragma once
// The antibiotic sensitivities of a sample's isolates: the panels of an
// organism group for a site, the stored results, the forced and secondary
// rows, the pick list of further antibiotics, the manual report marks and
// the save. Widget-free: both the culture tab and the blood-culture screens
// show these rows in their grids. Reads and writes throw on a database
// failure (the caller's error trap and transaction decide).
#include "db/Sql.h"
#include "micro/Isolates.h"
#include "micro/ReportingRules.h"
#include <QHash>
#include <QMap>
#include <QStringList>

namespace qv::micro {

// The code of the antibiotic, trimmed; "???" when there is no row or the code is blank.
QString AntibioticCodeFor(const QString& name);
// The name of the code, trimmed; the code itself when there is no row.
QString AntibioticNameFor(const QString& code);
// The report name of the code, trimmed (empty when not set); the code itself when there is no row.
QString AntibioticRerportNameFor(const QString& code);

// How a panel is put into a grid.
struct PanelRules {
    bool exclusion = true;   // cross the antibiotics the patient may not have
    PatientCategories patient;
};

// The antibiotic panel a site reports for each organism group, by the group's
// bound key (db::boundKey; a blank group under the empty key): the site's own
// rows of the group while it has any, else the group's "Generic" rows, both
// lists, in list order then name. Columns: Site, OrganismGroup, PriSec,
// AntibioticName, ListOrder, AutoReport, AutoReportIf, AutoPriority (nulls read
// as 0 or blank), AllowIfChild, AllowIfPregnant, AllowIfOutPatient and
// AntibioticOrder of the antibiotic, Known (1 when the antibiotic is in the
// dictionary). The culture grids, the blood-culture screen, the automatic
// report and the microbiology report all read the panel here, so that the
// report lists what the screen shows.
QHash<QString, QList<db::Row>> SitePanels(const QStringList& groups, const QString& site);

// The primary panel of the group for a new choice of group (SitePanels); excluded antibiotics crossed with their flag; then the patient's
// current antibiotics ticked (a current antibiotic outside the panel is added
// as a forced row, so that it is still shown after a reload). Without a panel
// the grid stays empty and no current antibiotic is added.
AbRows PrimaryPanel(const QString& group, const QString& site, const PanelRules& rules,
                    const QStringList& currentAntibiotics);

// Copies the "Generic" panel of the group to the site when the site has no row for it.
void CopyGenericPanel(const QString& site, const QString& group);

// Copies the "Generic" panel of each group to the site when the site has no
// row for that group (as CopyGenericPanel does for each), in one statement.
// The culture save does it for the groups it stores (SaveCulture): from then
// on later changes of the "Generic" panel no longer reach that site. Until
// then the loads and the secondary panel read the "Generic" rows in its place,
// and a load writes nothing.
void CopyGenericPanels(const QString& site, const QStringList& groups, db::Connection& c = db::Cnxn(0));

// The stored grid of an isolate: the site's primary panel (the "Generic" one
// while the site has no row of the group) with the stored results (an
// undecided row ticked when autoReport and the automatic report holds), then
// the forced rows, then the secondary rows. panelFound: whether the panel
// query returned rows.
AbRows LoadSensitivities(qint64 sampleId, int isolate, const QString& group, const QString& site,
                         bool autoReport, bool* panelFound = nullptr);

// The stored grids of several isolates of the sample at once (isolate number
// to its group), each as LoadSensitivities gives it, in two reads whatever
// the number of isolates.
struct IsolateGrid {
    AbRows rows;
    bool panelFound = false;
    // The isolate's stored sensitivity rows as read, by antibiotic code
    // (db::boundKey), each with its validation (`Valid`), for a later save or
    // delete over them (SaveSensitivityRows, DeleteSensitivities): every row
    // of the isolate, one whose code the dictionary lacks too, though the
    // grid cannot show it.
    QHash<QString, LoadedValues> stored;
    // The codes (db::boundKey) of those validated when read.
    QSet<QString> validated;
};
QMap<int, IsolateGrid> LoadSensitivityGrids(qint64 sampleId, const QMap<int, QString>& groups, const QString& site,
                                            bool autoReport);

// Whether an antibiotic comes before another in the dictionary's list order:
// one without a list order first, then by list order, then by name (case
// aside, as the database compares names). The grids show the forced and
// secondary rows and the validated results off the panel in this order, and
// the culture report prints them in it: one rule, read alike on both engines
// (an ORDER BY places a missing list order first on one, last on the other).
bool ListedBefore(const db::Field& orderA, const QString& nameA, const db::Field& orderB, const QString& nameB);

// Every antibiotic name (trimmed) in list order: what the pick lists offer.
QStringList AntibioticsInListOrder();

// The antibiotics not yet in the grid, in list order.
QStringList PickList(const AbRows& grid);
// The same from names read once for several grids (AntibioticsInListOrder).
QStringList PickList(const AbRows& grid, const QStringList& antibiotics);

// An antibiotic added by hand: a forced row carrying any stored result of the isolate.
AbRow PickedRow(qint64 sampleId, int isolate, const QString& name);

// The rows of the secondary panel not yet in the grid (bold rows), with any
// stored result; crossed, with the exclusion flag when the patient may not
// have the antibiotic (when rules.exclusion).
AbRows SecondaryPanel(qint64 sampleId, int isolate, const QString& group, const QString& site,
                      const PanelRules& rules, const AbRows& grid);

// Records a report mark set by hand (one insert-or-update).
void SetAsForced(qint64 sampleId, int isolate, const QString& name, bool report);

// Deletes the isolate's stored results of the antibiotics named, each only
// while it holds what was read (`loaded`, by code: every column read, its
// validation included; a name without a row read deletes nothing), in one
// transaction; the rows go from `loaded`. A row changed, validated or deleted
// elsewhere meanwhile raises db::ChangedElsewhere (a validation in its own
// refusal) and nothing is deleted.
void DeleteSensitivities(qint64 sampleId, int isolate, const QStringList& names,
                         QHash<QString, LoadedValues>& loaded);
// Deletes every stored result of the isolate (an emptied one), only while
// the isolate holds just the rows read, each as read (as DeleteSensitivities
// holds them): a row changed, validated, added or deleted elsewhere since
// raises db::ChangedElsewhere and nothing is deleted. Part of the caller's
// transaction; `loaded` is emptied.
void DeleteIsolateSensitivities(db::Connection& c, qint64 sampleId, int isolate, QHash<QString, LoadedValues>& loaded);
// Raises db::ChangedElsewhere unless the isolate's stored results are the
// rows read, each as read, its validation included (a validation shown
// validates only what was shown). Held until the transaction ends where the
// server locks rows.
void CheckSensitivitiesAsRead(db::Connection& c, qint64 sampleId, int isolate,
                              const QHash<QString, LoadedValues>& loaded);

// The isolate's stored results (as read, by code) that its grid does not
// show, in antibiotic order: after a change of organism group, the old
// group's results the new panel lacks. Left stored they would be hidden from
// the grid and still reported under the new organism. `code` is the key of
// `loaded`; `antibiotic` the name stored with the result.
struct UnshownResult {
    QString code;
    QString antibiotic;
};
QList<UnshownResult> UnshownResults(const AbRows& grid, const QHash<QString, LoadedValues>& loaded);
// The question a change of group asks before those results are given up.
QString UnshownResultsQuestion(int isolate, const QString& storedGroup, const QString& newGroup,
                               const QList<UnshownResult>& gone);
// Deletes those results, each only while it holds what was read, its
// validation included (a row changed or validated elsewhere raises
// db::ChangedElsewhere), as part of the caller's transaction; they go from
// `loaded`.
void DropUnshownResults(qint64 sampleId, int isolate, const AbRows& grid, QHash<QString, LoadedValues>& loaded);

// Names of antibiotics of one grid that have no code: two or more would be
// stored in one row under "???", so such a grid is not saved. Empty when fine.
QStringList SharedUnknownCodes(const AbRows& grid);

// The isolate's stored sensitivity rows as read, by antibiotic code
// (db::boundKey), each with its validation.
QHash<QString, LoadedValues> StoredSensitivityRows(qint64 sampleId, int isolate);
// The same read again after a save was refused, as the next save's rows
// read: each row as stored now, but a validation taken since `before` was
// read (a row not read then counts as read unvalidated) stays as read, so
// that no second save gives up a row validated meanwhile.
QHash<QString, LoadedValues> SensitivityRowsReadAgain(qint64 sampleId, int isolate,
                                                      const QHash<QString, LoadedValues>& before);

// Stores the rows of an isolate's grid over its rows as read (`loaded`, by
// code): of a row read, only the columns changed, each over the value read
// (the user too when userOnUpdate); a row not read is added while still
// absent, recording the day, time and user. One statement per changed row;
// a row the grid shows as read sends nothing. Rows no longer in the grid stay
// stored. A row changed elsewhere meanwhile raises db::ChangedElsewhere, and
// so does one read unvalidated and validated since (in the lock's refusal).
// `loaded` then holds the rows as now stored. The organism each row repeats
// is written where it differs from the row read only when the isolate's
// organism was changed (`organismChanged`) or the row has another change.
// codesRead: the antibiotics' codes when the caller read them for several
// grids at once (AntibioticCodesOf); read here when not given.
void SaveSensitivityRows(qint64 sampleId, int isolate, const AbRows& grid, const QString& organism,
                         const QString& user, bool userOnUpdate, QHash<QString, LoadedValues>& loaded,
                         bool organismChanged = true, const QHash<QString, QString>* codesRead = nullptr);
// The codes of the antibiotics the grids name, in one read: by the name's
// db::boundKey, the trimmed code (a name without a row has none).
QHash<QString, QString> AntibioticCodesOf(const QList<const AbRows*>& grids);
// The same over the rows stored now (read first).
void SaveSensitivityRows(qint64 sampleId, int isolate, const AbRows& grid, const QString& organism,
                         const QString& user, bool userOnUpdate = false);

// Who saved the sensitivities: the first user recorded, by isolate; empty when none is.
QString SensitivitiesSavedBy(qint64 sampleId);

// The validation mark of every stored sensitivity of the sample (all isolates):
// valid with the authoriser, or not valid with no authoriser.
void MarkSensitivitiesValid(qint64 sampleId, bool valid, const QString& authoriser);
// Marks valid, with the authoriser, only the sensitivities the screen shows:
// by isolate, the antibiotic codes of its grid's rows, in one statement. A
// stored result the grid does not show (another isolate, or one left from an
// earlier organism) is not validated unseen.
void MarkShownSensitivitiesValid(db::Connection& c, qint64 sampleId, const QMap<int, QStringList>& shownCodes,
                                 const QString& authoriser);

} // namespace qv::micro
