#pragma once
// A department tab of the general entry screen (frmEditAll). The screen owns
// the frame (sample number, demographics, navigation, comments) and asks each
// department tab, through this interface, to clear itself, load the sample,
// say whether it holds unsaved changes and save them. A department plugs in by
// implementing the interface in its own files and being named in
// CreateDepartmentTabs (EditAllTabs.cpp).
//
// The sample on show is the screen's sampleID() (never a number typed in its
// box and not yet loaded); the patient's
// details are the screen's demographics controls; a tab's comment box is the
// screen's (txtBioComment ...), which the tab places on its page.
#include "results/DemographicsStore.h"
#include "results/PrintSelection.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace db {
struct RowEdit;
}

namespace qv {

class frmEditAll;
class EditRecord;
class LeaveGuard;

class EditAllTab {
public:
    EditAllTab(frmEditAll& screen, int tab) : f(screen), m_tab(tab) {}
    virtual ~EditAllTab() = default;
    EditAllTab(const EditAllTab&) = delete;
    EditAllTab& operator=(const EditAllTab&) = delete;

    int tab() const { return m_tab; }

    // The tab's page in ssTabAll (created once, owned by the tab control).
    virtual QWidget* page() = 0;
    // False while the department is not built: the tab stays present and disabled.
    virtual bool isBuilt() const { return true; }

    // A new sample is about to load: empty the tab (entry boxes, results,
    // outstanding requests, flags). Runs before the demographics load.
    virtual void clear() {}
    // The tab's loader: show the sample's results. Run once per sample when the
    // tab is first shown, and again by the tab's own buttons.
    virtual void load() {}
    // Tests were ordered for the sample: show its outstanding requests again.
    virtual void reloadOutstanding() {}

    // One question about unsaved changes: "<message>" and "Save?" on two lines;
    // save() runs the tab's save button and returns false when its checks refused.
    struct PendingSave {
        QString message;
        std::function<bool()> save;
    };
    // The unsaved changes of the tab (its save buttons that are enabled), in
    // the order they are asked about.
    virtual QList<PendingSave> pendingSaves() const { return {}; }
    // Loads and moves to another sample disable the tab's save buttons.
    virtual void markClean() {}
    // Whether what pendingSaves() holds cannot be saved: typing on results
    // validated at another workstation after the tab read them. Leaving then
    // only offers to give the typing up.
    virtual bool pendingLocked() const { return false; }

    // ---- the screen's guard ----
    // Registers what the tab edits with a guard (frame/widgets/LeaveGuard.h):
    // the screen's own, which every road off the sample passes (the number
    // box, arrows, recent list, Exit, Escape, the close box), and the tab's
    // own, which leaving the tab passes. Called once for each, when the
    // screen is built. A tab on the edit model watches its records and grids,
    // each with the save that stores it, and gives its own question:
    //   guard.watch(m_results, [this] { return saveResults(); });
    //   guard.watch(QStringLiteral("Biochemistry results"), [this] { return rowsChanged(); },
    //               [this] { revertRows(); }, [this] { return saveResults(); });
    // The default watches the tab's pendingSaves() as one part asked with its
    // first message; No reads the tab again from what is stored.
    virtual void watchRecords(LeaveGuard& guard);
    // Whether the tab holds anything a guard would ask about.
    bool isDirty() const;
    // The tab's own guard (asked when the tab is left).
    LeaveGuard& tabGuard();

    // The tab's validate button reads "VALID".
    virtual bool isValidated() const { return false; }
    // The lock of the tab's comment box as the tab read it for the sample on
    // show (the box closes while the results are validated); nothing for a
    // tab whose comment no validation closes, or not read for this sample.
    // Every save of the comments is refused while it holds.
    virtual std::optional<CommentLock> commentLock() const { return std::nullopt; }

    // The test codes of the split view on show (chemistry tabs), narrowing the
    // previous/next arrows; empty for every test.
    virtual QStringList navigationSplitCodes() const { return {}; }
    // The same for "Find Last Record".
    virtual QStringList lastRecordSplitCodes() const { return {}; }

    // The screen wrote columns of the sample's Demographics row (see
    // frmEditAll::sampleRowWritten): a tab that keeps its own copy of the row
    // takes them as loaded.
    virtual void sampleRowWritten(const db::RowEdit& written) {}
    // The screen took a comment box's stored comment as read after its own
    // road appended to it (frmEditAll::commentAppended): a tab that keeps its
    // own copy of its comment as stored takes the box's comment as read too.
    virtual void commentTakenAsStored(QPlainTextEdit* box) {}

    // The patient's sex changed: tabs whose ranges depend on it reload.
    virtual void sexChanged() {}

    // Per-workstation values: read when the screen opens, written when it closes.
    virtual void restoreSettings() {}
    virtual void storeSettings() {}

    // ---- print requests (the frame's Print, Print && Hold and Fax) ----
    // The tab's part of a print or print-and-hold: store its unsaved results and
    // validate what the report prints. It runs inside the request's transaction,
    // after the demographics and the print selection were stored; raising or
    // returning false queues nothing and leaves the stored rows as they were.
    // What the save takes as loaded goes through frmEditAll::afterStored, so
    // that a request that fails later leaves the typing unsaved.
    virtual bool saveForPrint(bool hold) { return true; }
    // The same for a fax: store what the fax reports.
    virtual bool saveForFax() { return true; }
    // A request refused because another workstation changed what the tab
    // saves: the name the one sentence gives it, and the stored values shown
    // under what was typed (nothing by default: the typing stays as it is).
    virtual QString savedName() const { return QStringLiteral("results"); }
    virtual void showStoredUnderTyped() {}
    // The print selection: the result rows with their marks (empty on tabs
    // without one), every row marked at once ("Select for Printing"), and
    // whether a row ticked for printing is an allergy test.
    virtual QList<PrintSelectionRow> printSelection() const { return {}; }
    virtual void setPrintMarks(PrintMark mark) {}
    virtual bool isAllergy() const { return false; }

protected:
    frmEditAll& f;

private:
    int m_tab;
    LeaveGuard* m_tabGuard = nullptr;
    EditRecord* m_pending = nullptr;
};

// The department tabs 1 to 7, in tab order. A department not yet built is a
// placeholder page that carries its comment box.
std::vector<std::unique_ptr<EditAllTab>> CreateDepartmentTabs(frmEditAll& screen);

} // namespace qv
