#pragma once
// The bands of stored sample numbers that the departments numbered apart keep
// within the one number space of Demographics: a typed semen, microbiology,
// histology or cytology number is stored with its department's offset option
// (SEMENOFFSET, MICROOFFSET, HISTOOFFSET, CYTOOFFSET), so a stored number tells
// its department. From the lowest: semen numbers above SEMENOFFSET and not
// above MICROOFFSET, microbiology above MICROOFFSET, histology above
// HISTOOFFSET and cytology above CYTOOFFSET, each below the next offset. A
// histology or cytology number carries its case year too (up to 9,999,000 for
// the year, Swap_Year times 1000), so the histology band needs that much room
// below the cytology offset. An offset of 0 (the option absent) keeps no band:
// that department is not numbered apart.
#include <QList>
#include <QPair>
#include <QString>

namespace qv {

struct DepartmentOffsets {
    double semen = 0, micro = 0, histo = 0, cyto = 0;

    // The working site's option globals.
    static DepartmentOffsets current();
    // Taken from option rows (key, contents): the four offset keys, any case,
    // read as the option loader reads them; other keys are passed over.
    void apply(const QList<QPair<QString, QString>>& options);

    // Empty while every band set lies above the one before it; otherwise the
    // message that names the two departments whose numbers would meet.
    QString clash() const;

    // True for a stored number in the microbiology band: above MICROOFFSET
    // and below the next offset set above it (whichever department's).
    bool isMicrobiology(qint64 stored) const;
    // The first stored number above the microbiology band (0: no end).
    qint64 microbiologyEnd() const;
};

// The room a case year takes in a histology or cytology number.
inline constexpr qint64 CaseYearRoom = 10000000;

// True for the four offset keys (any case, blanks around ignored).
bool IsDepartmentOffsetKey(const QString& key);

} // namespace qv
