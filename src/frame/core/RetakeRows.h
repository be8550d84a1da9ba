#pragma once
// A list editor's rows after a save was refused because another workstation
// changed the list meanwhile: the rows as stored now become the rows loaded,
// and the user's changes go back on top, so that a second Save writes them
// knowingly instead of being refused again.
//
// - A row loaded and still stored shows the stored cells, except those the
//   user changed here, which keep the typing.
// - A row changed here and deleted elsewhere stays, as a row added, so the
//   typing is not lost and a second Save stores it again; an untouched row
//   deleted elsewhere leaves.
// - A row added here whose identity is stored (meanwhile, or a row taken off
//   and added again) stands for that stored row, its cells as typed, so a
//   second Save writes over it.
// - A row loaded and taken off the grid stays off.
// - Rows stored meanwhile join.
// - Rows the user put in another order keep that order, the rows stored
//   meanwhile below; otherwise the stored order shows, a row changed here and
//   deleted elsewhere below the row it stood under, then the rows added here
//   (and those the user put at the end) in their order.
//
// The grids keep their own records; each hands its rows over as cells and
// takes the answer back (SourceListGrid, the antibiotic dictionary and
// panels, the urine ranges and urinalysis definitions, the organisms, the
// option lists and the printing rules).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

struct RetakeInput {
    struct GridRow {
        QStringList cells;
        int loaded = -1;         // the loaded row it shows; -1: added here (or a blank row)
        bool placedAtEnd = false; // the user put it below the stored rows (added back)
    };
    QList<GridRow> grid;
    QStringList loadedIds; // each loaded row's identity, as the stored rows' are given
    QList<QStringList> storedCells;
    QStringList storedIds; // empty: a stored row that is none of this grid's (never shown)
    // The identity of a row added here, from its cells; empty: none (never matched).
    std::function<QString(const QStringList& cells)> idOf;
    // Whether the user changed a cell of a grid row showing a loaded row,
    // under the grid's own rule (the save's).
    std::function<bool(int gridRow, int column)> typed;
    // A row without content (the blank row of an empty list).
    std::function<bool(const QStringList& cells)> isBlank;
    // The user put the loaded rows in another order.
    bool reordered = false;
    // Optional: each stored row's identity as a row added here names it, for
    // a grid that writes a row added over a stored row by less than its
    // loaded rows are known by (a name, where they are known by name and
    // site); empty: storedIds. A row changed here whose row is stored no
    // more is then written as a row added and matched so too.
    QStringList storedAddedIds;
    // A row changed here and deleted elsewhere stands with the rows added
    // here, below the stored rows, instead of below the row it stood under.
    bool deletedAtEnd = false;
    // Optional, for rows that may share an identity: whether stored row
    // `stored` still holds every value loaded row `loaded` was read with.
    // Each loaded row then takes such a row first, so that the typing never
    // lands on its twin.
    std::function<bool(int loaded, int stored)> holdsLoaded;
};

struct RetakenRow {
    QStringList cells;
    int stored = -1;          // the row stored now it shows or is written over; -1: to be inserted
    bool placedAtEnd = false; // as given: stands below the stored rows
    bool blank = false;
    bool added = false; // added here, or changed here and deleted elsewhere (even when it stands for a stored row)
};

QList<RetakenRow> RetakeRows(const RetakeInput& in);

} // namespace qv
