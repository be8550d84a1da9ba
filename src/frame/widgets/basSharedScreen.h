#pragma once
// The shared look-ups of frame/core/basShared.h, filled into a screen's boxes.
#include <QString>

class QComboBox;
class QListWidget;
class QWidget;

namespace qv {

// ---- code lists (table Lists) ----

// Empties the box; when the type has entries, adds an empty line, then the
// text of every entry (in use or not) in list order.
void LoadListGeneric(QComboBox* box, const QString& ListType);
void LoadListGeneric(QListWidget* box, const QString& ListType);
// Empties the box; adds an empty line when AddBlank (even when nothing
// follows), then the text of every entry in use, in list order.
void FillGenericList(QComboBox* box, const QString& ListType, bool AddBlank);

// ---- requesting sources: the lists of GPsClinWardLists / GPsWardLists ----

// Fill the screen's cmbGP and cmbWard (and cmbClinician) from those lists; each
// box is emptied first.
void FillGPsWard(QWidget* screen, const QString& Hospital);
void FillGPsClinWard(QWidget* screen, const QString& Hospital);

// ---- recently used samples ----

// Fills an entry screen's recently-used box for the logged-on user, newest
// first, and leaves its text empty.
void FillMRU(QComboBox* cMRU);
// RecordMRU, then FillMRU.
void UPDATEMRU(const QString& SampleID, QComboBox* cMRU);

} // namespace qv
