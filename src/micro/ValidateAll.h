#pragma once
// What the validate-all confirmation offers for a microbiology sample: one
// box per section, enabled when the section holds results, ticked (and
// disabled) when its log row is validated.
#include <QString>
#include <array>

namespace qv {

inline constexpr int ValidateAllSections = 11;

struct ValidateAllBox {
    QString caption;   // as shown ("C && S" shows one "&")
    QString section;   // the section name given to UpdatePrintValidLog
    bool enabled = false;
    bool ticked = false;
    bool visible = true;
};

using ValidateAllBoxes = std::array<ValidateAllBox, ValidateAllSections>;

// The boxes as the screen first shows them: captions and sections, every
// box disabled and unticked, the blood-culture box hidden.
ValidateAllBoxes ValidateAllDesign();

// The boxes for the stored sample. bloodCultureTabShown: the sample screen
// shows the blood-culture tab (a culture of a blood-culture site is then
// offered as blood culture, else as C && S).
ValidateAllBoxes ValidateAllOffer(qint64 sampleId, bool bloodCultureTabShown);

// The same, section by section into the boxes given; a failed read raises
// and leaves the boxes as far as they were filled.
void FillValidateAllOffer(ValidateAllBoxes& boxes, qint64 sampleId, bool bloodCultureTabShown);

// Validates the ticked sections that are offered, clearing their printed mark;
// a section validated at another workstation since the offer is left as it is
// (who validated it, its printed mark).
void ValidateTickedSections(qint64 sampleId, const ValidateAllBoxes& boxes, const QString& user);

} // namespace qv
