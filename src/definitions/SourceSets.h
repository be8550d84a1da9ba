#pragma once
// Source sets (table SourcePanels): named groups of wards ("W"), clinicians
// ("C") or GPs ("G") that the statistics count together. A set exists while
// it has a member row; members are the sources' Text, as samples store them.
//
// Also the analyser test-code mapping (table AnalyserTestCodeMapping): per
// department and analyser, the analyser's code of each test.
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The source names of a kind at the working site's own hospital: wards and
// clinicians by name, GPs by ListOrder, in use or not.
QStringList SourceNames(const QString& kind);

struct SourceSet {
    QString name;
    QStringList members;
};
// The sets of a kind: one per name (whatever its case) in ListOrder order.
QList<SourceSet> LoadSourceSets(const QString& kind);
// Adding, renaming and removing write over the set's name as read: a set
// renamed or removed elsewhere meanwhile (a member removed, for
// RemoveSourceMember) raises db::ChangedElsewhere, writing nothing. A set not
// yet stored (`setStored` false) is made by its first member.
void AddSourceMember(const QString& kind, const QString& set, const QString& content, bool setStored = false);
void RenameSourceSet(const QString& kind, const QString& oldName, const QString& newName);
void RemoveSourceSet(const QString& kind, const QString& name);
void RemoveSourceMember(const QString& kind, const QString& set, const QString& content);

// ---- analyser test-code mapping ----

// "BIO", "END" or "HAEM" (any case) gives the definition table and the
// analyser list type; false for any other word.
bool MappingDepartment(const QString& discipline, QString* definitionTable, QString* analyserListType);

struct MappingLine {
    QString code, longName, shortName, analyserCode;
    int edited = 0; // 0 as loaded, else the order in which the user typed into it (1 first)
    QString loadedCode; // the analyser's code as read: what a save writes over
};
// Every distinct code and names of the department's definitions with the
// analyser's code, unmapped tests first.
QList<MappingLine> LoadMappingLines(const QString& discipline, const QString& analyser);
// One row per code (of the lines of a test shown on two lines, the one typed
// into last wins, else the later line), the rows of emptied lines deleted,
// each written over the code read and stamped now; a line whose code is as
// read is not written. One transaction; raises db::ChangedElsewhere when a
// row no longer holds the code read.
void SaveMapping(const QString& discipline, const QString& analyser, const QList<MappingLine>& lines);

} // namespace qv
