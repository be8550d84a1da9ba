#pragma once
// A result section of the microbiology sample screen (tabs 1 to 13). The
// screen owns the frame (number, demographics, site, tabs, save buttons) and
// asks each section, through this interface, to empty itself, load the
// sample (answering whether it holds data) and save. A section not yet built
// is a stand-in page: it loads nothing.
//
// Whether a section holds unsaved edits is computed: its boxes differ from
// their state at load (hasChanges), and the screen's guard asks about it on
// every road off the sample; a section is validated when the
// print-validation log says so for its letter.
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class QWidget;

namespace qv {

class frmEditMicrobiologyNew;

// The module the sample screen and its sections log their errors under.
inline const QString MicroScreenModule = QStringLiteral("frmEditMicrobiologyNew");

class MicroSection {
public:
    MicroSection(frmEditMicrobiologyNew& screen, int tab) : f(screen), m_tab(tab) {}
    virtual ~MicroSection() = default;
    MicroSection(const MicroSection&) = delete;
    MicroSection& operator=(const MicroSection&) = delete;

    int tab() const { return m_tab; }
    // The tab's page (created once, owned by the tab control).
    virtual QWidget* page() = 0;
    // A new sample is about to load: empty the section.
    virtual void clear() {}
    // Shows the sample's results; true when the section holds data.
    virtual bool load() { return false; }
    // The last load found a stored value, also one that load() does not count
    // as data (an H. pylori value stored without its colours): its lock
    // button is offered, and its tab shown, all the same.
    virtual bool holdsStoredValue() const { return false; }
    // Stores the section's results of the sample on show; raises on a
    // failure, so that a caller's transaction (the validate button) writes
    // nothing then.
    virtual void save() {}
    // Inside the validation's transaction, before its writes: raises
    // db::ChangedElsewhere when a result the section shows was changed at
    // another workstation since it was read (what is validated is what was
    // shown). The culture's own save checks its grid.
    virtual void checkAsShown() const {}
    // Stores the results as the validation (true) or its withdrawal (false) does.
    virtual void saveForValidation(bool validating) { Q_UNUSED(validating); save(); }
    // Questions and checks before a save of the results; false stops the save.
    virtual bool prepareSave() { return true; }
    // The section's boxes differ from their state at load.
    virtual bool hasChanges() const { return false; }
    // Its boxes back to the state at load (No to the frame's question).
    virtual void revert() {}
    // The save's transaction was kept: what it wrote is the state at load now.
    virtual void takeSaved() {}
    // The questions and rules of a save before anything is written (the
    // save writes in one transaction, so nothing is asked inside it); false
    // stops the save.
    virtual bool beforeWrite() { return true; }
    // The save of the single tests together, when one of their tabs is left.
    virtual void saveWithOthers() { save(); }
    // The section's results are validated (its print-validation log row).
    virtual bool isValidated() const;
    // A lock disables the section's entry controls.
    virtual void setEntryEnabled(bool enabled) {}
    // A code list was edited: the section loads its copy again.
    virtual void listEdited(const QString& listType) {}
    // Fills the audit boxes that the section shows (who saved, validated,
    // printed); the frame has hidden them.
    virtual void fillNames();

protected:
    frmEditMicrobiologyNew& f;

private:
    int m_tab;
};

// The identification and culture sections (MicroCultureTab.cpp).
std::unique_ptr<MicroSection> CreateIdentificationSection(frmEditMicrobiologyNew& screen);
std::unique_ptr<MicroSection> CreateCultureSection(frmEditMicrobiologyNew& screen);
// The blood-culture section (MicroBloodCultureTab.cpp).
std::unique_ptr<MicroSection> CreateBloodCultureSection(frmEditMicrobiologyNew& screen);

// The sections of tabs 1 to 13, in tab order.
std::vector<std::unique_ptr<MicroSection>> CreateMicroSections(frmEditMicrobiologyNew& screen);

} // namespace qv
