#pragma once
// What the four chemistry tabs of the general entry screen share
// (biochemistry, endocrinology, blood gas, immunology): the records behind the
// grid rows, the patient on show, row colours, the password asked again, the
// split view labels, the outstanding-request grids, the specimen-condition
// boxes, the fasting labels and the comment boxes' keys.
#include "frame/core/Doors.h"
#include "results/BIEResults.h"
#include "results/ChemistryDelta.h"
#include "results/ChemistryStore.h"
#include "results/ChemistryView.h"
#include "results/screens/EditAllTab.h"
#include "results/PrintSelection.h"
#include "results/DemographicsStore.h"
#include "frame/widgets/EditRecord.h"
#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class FlexGrid;
class LeaveGuard;

// Screens the chemistry tabs open that other parts of the program provide
// (repeat viewers, transfers between departments, toxicology, the HbA1c view,
// electrophoresis) and the calculated results. Each is set by the
// module that provides it; a button whose screen is not set does nothing.
struct ChemistrySideScreens {
    // The repeat viewer of a department ("Bio", "End", "Imm", "Bga").
    static inline Door<void(frmEditAll&, const QString& department)> viewRepeats{"ChemistrySideScreens::viewRepeats"};
    // The toxicology entry of the sample.
    static inline Door<void(frmEditAll&)> toxicology{"ChemistrySideScreens::toxicology"};
    // Copying biochemistry results to endocrinology (true) or immunology (false).
    static inline Door<void(frmEditAll&, bool toEndocrinology)>
        copyFromBiochemistry{"ChemistrySideScreens::copyFromBiochemistry"};
    // The full data of the sample's HbA1c result, with the result of the row clicked.
    static inline Door<void(frmEditAll&, qint64 sample, const QString& result)>
        hba1cView{"ChemistrySideScreens::hba1cView"};
    static inline Door<void(frmEditAll&)> orderPhoresis{"ChemistrySideScreens::orderPhoresis"};
    static inline Door<void(frmEditAll&)> phoresisComments{"ChemistrySideScreens::phoresisComments"};
    // Results worked out from others when a tab loads ("Bio", "End", "Imm"):
    // true when results were stored and the tab must read them again.
    static inline Door<bool(frmEditAll&, const QString& department, BIEResults& results)>
        calculated{"ChemistrySideScreens::calculated"};
    // The value the add row offers for a biochemistry test chosen there (the
    // eGFR of the sample's creatinine); nothing to leave the value box alone.
    static inline Door<std::optional<QString>(frmEditAll&, const QString& code)>
        addRowValue{"ChemistrySideScreens::addRowValue"};
};

// Controls of the chemistry tabs.
namespace chemui {
QPushButton* button(const QString& name, const QString& caption);
QComboBox* combo(const QString& name, bool editable);
// A list box that takes a choice from its list only: typed keys are dropped.
void listOnly(QComboBox* c);
} // namespace chemui

// The logged-on user's colours of high, low and implausible results.
struct UserColours {
    QColor highBack, highFore, lowBack, lowFore, plasBack, plasFore;
    static UserColours current();
};

class ChemistryTab : public EditAllTab {
public:
    ChemistryTab(frmEditAll& screen, int tab, ChemTab department);

    ChemTab department() const { return m_dept; }
    QWidget* page() override { return m_page; }

    // The rows on show with their run times, as read (duplicates).
    QList<ShownRun> shownRuns() const;
    // The rows on show, each as read: what a validation of the tab takes.
    QList<ShownResult> shownResults() const;
    // A row of the tab as read, with its validity as the click took it (valid
    // when the row showed valid or the password was given for one valid now).
    ShownResult asShown(const BIEResult& r, bool valid) const;
    // The records behind the rows of the grid, in grid order.
    const QList<BIEResult>& shownRecords() const { return m_records; }

    // ---- what the user changed and has not stored ----
    // Two records, each computed against what was loaded, never marked: the
    // tab's details (the specimen-condition boxes and the random-or-fasting
    // label as read from the sample's rows, and the tab's comment box as it
    // stood when the tab was loaded or saved), stored by "Save Details"; and
    // the result typed in the add row (a result deleted for amending waits
    // there too), stored by "Add Result".
    EditRecord* detailsRecord() const { return m_details; }
    EditRecord* addRowRecord() const { return m_addRow; }
    bool detailsChanged() const;
    bool addRowChanged() const;
    // Hands both records, each with its save, to a guard of the screen's.
    void watchBy(LeaveGuard& guard);
    void watchRecords(LeaveGuard& guard) override { watchBy(guard); }
    // The questions and saves of what changed (the screen's current form of the guard).
    QList<PendingSave> pendingSaves() const override;
    // The sample's rows are as the tab shows them (a load, or a save of the
    // screen's that took the tab's changes with it): the details are taken as
    // loaded, the comment box only when it holds the comment as stored. The
    // add row keeps its typing.
    void markClean() override;
    // A print refused because a result changed at another workstation: the
    // tab shows the stored rows under what the user changed.
    void showStoredUnderTyped() override { reloadKeepingTyped(); }
    // Loads the tab again, keeping the boxes the user changed on top of what
    // is stored now: every rule-made reload (a result added or deleted,
    // duplicates removed, the repeat viewer, the fasting label, a sex change).
    // The boxes typed take the stored row as the row they are typed over: the
    // refresh after a refusal.
    void reloadKeepingTyped();
    // The same read for another reason than a refusal of the tab's own save:
    // each box still typed keeps the value it was typed over, so its save is
    // refused where another workstation changed it meanwhile.
    void readAgainKeepingTyped();
    // Stores the tab's details ("Save Details"); false when nothing was stored.
    virtual bool saveDetails() = 0;
    // Stores the result typed in the add row ("Add Result"); true when it
    // was stored and the add row is empty again.
    bool addTypedResult();

protected:
    // The grid of the tab and the record of one of its data rows (null for the
    // heading, an empty row or a row without record).
    virtual FlexGrid* resultGrid() const = 0;
    const BIEResult* recordOfRow(int row) const;
    QString codeOfRow(int row) const { const BIEResult* r = recordOfRow(row); return r ? r->Code : QString(); }
    // Appends a grid row for a record (texts joined by tabs) and returns its
    // row; `resultAsRead`: the stored value when the record shows another
    // (a translated result).
    int addRecordRow(const BIEResult& r, const QStringList& cells,
                     const std::optional<QString>& resultAsRead = std::nullopt);
    void clearRecords();

    qint64 sample() const;
    DeltaPatient patient() const;
    bool sexKnown() const;
    // The category of the endocrinology and immunology ranges: the frame's box, or "Default".
    QString category() const;

    void paintRow(FlexGrid* g, int row, RowColour colour, int firstCol, int lastCol) const;
    // The tab's save button: stores the tab with `save` (which stores the
    // changed comment boxes in the same transaction: all or nothing), then the
    // recently used samples, and disables the button; true when it was stored
    // (false for no sample, a refusal told, or a failure the trap logged).
    bool saveButton(const QString& procedure, const std::function<void()>& save);
    // Runs a save of the tab: a row changed at another workstation since the
    // tab read it is told in one sentence and the tab shows the stored rows
    // under what the user changed (with `comments`, a save writing the comment
    // boxes too, the stored comments under the typed ones); false when
    // nothing was stored.
    bool saveOrTell(const QString& procedure, const std::function<void()>& save, bool comments = false);
    // Runs a store of the tab's results: a refusal naming the codes of results
    // changed elsewhere names them as the tab shows them ("NAs result"); a
    // lock taken is told as it is.
    void namingResults(const std::function<void()>& store) const;
    virtual void setSaveEnabled(bool on) = 0;
    // Asks for the user's password again; true when it is the user's.
    static bool passwordAgain(const QString& prompt);
    static void setValidateCaption(QPushButton* b, bool valid);
    // After a tab's validation or its withdrawal: asks about other unsaved
    // changes, then loads the sample of that number (false when a save was
    // refused and the sample on show stays as it is).
    bool reloadSample(qint64 number);
    // Reloads this tab, keeping the comment boxes as they are.
    void reload();

    // Split view labels: "Viewing All", "Viewing Primary Split", "Viewing Secondary Split".
    static QLabel* makeSplitLabel(const QString& name);
    static void setSplit(QLabel* l, const QString& word); // "All", "Pri", "Sec"; another word leaves it
    static QString splitWord(const QLabel* l);            // the first of "All", "Pri", "Sec" in the caption
    static void cycleSplit(QLabel* l);
    QStringList splitCodes(const QLabel* l) const;

    // Outstanding requests: one "Outstanding" column; the code of each row kept with it.
    static FlexGrid* makeOutstandingGrid(const QString& name);
    void loadOutstanding(FlexGrid* g);
    void outstandingClick(FlexGrid* g);

    // The six specimen-condition boxes, named by the prefixes given (oH... / Ih_0...).
    static std::array<QCheckBox*, 6> makeConditionBoxes(QGroupBox* frame, const QStringList& names);
    static SpecimenCondition conditionOf(const std::array<QCheckBox*, 6>& boxes);
    static void showCondition(const std::array<QCheckBox*, 6>& boxes, const SpecimenCondition& c);

    // The random-or-fasting label: "Random Sample" or "Fasting Sample".
    static QLabel* makeFastingLabel(const QString& name);
    // The sample marked fasting on this tab, as loaded or as the label was
    // clicked to; the label paints it and is never read back.
    bool fastingShown() const { return m_fastingShown; }
    void showFasting(bool fasting);
    // The label takes clicks (it is closed while the tab's results are validated).
    bool fastingOpen() const { return m_fastingOpen; }
    void setFastingOpen(bool open);

    // Comment box keys: keyDown sees F2/F3 (returns true to swallow);
    // typing passes the free-text filter while filterOn() says so; typed edits
    // call changed().
    void hookCommentBox(QPlainTextEdit* box, std::function<bool(int key)> keyDown, std::function<bool()> filterOn,
                        std::function<void()> changed);

    // A result reads "VALID" on its button: shown records exist and every one is valid.
    bool allShownValid() const;

    // ---- the records ----
    // Makes the two records: the condition boxes (none for blood gas), the
    // fasting label (none for blood gas), the add row's test and value boxes.
    void makeRecords(const QString& what, const std::array<QCheckBox*, 6>* condition, QLabel* fastingLabel,
                     QComboBox* addTest, QLineEdit* addValue);
    // The tab's comment box (the screen's).
    virtual QPlainTextEdit* commentBox() const = 0;
    // The Part's words for changed details ("Biochemistry Details have changed!").
    virtual QString detailsMessage() const = 0;
    // The add row's button.
    virtual void addButtonClick() = 0;
    // Reads the stored specimen-condition row and the sample's row and shows
    // them in the boxes: a first load of the sample takes them as loaded; a
    // reload keeps the boxes the user changed on top of them.
    void loadDetails();
    // The details loaded for the sample on show (the fasting label shows the sample's).
    bool detailsLoaded() const { return m_detailsLoaded; }
    // A new sample: nothing loaded; the add row emptied, or (blood gas) kept
    // as it stands and taken as loaded.
    void clearDetails(bool emptyAddRow = true);
    // A result deleted for amending waits in the add row: leaving asks in the laboratory's words.
    void deletedForAmending();
    void setAddRowQuestion();
    // The comment box was stored as it stands (the bad-sample comment).
    void commentStored();
    // Every detail's state taken as loaded after a save; the comment box's
    // only when the save stored it.
    void takeDetailsState(bool commentsWritten);
    // The tab's comment as stored for the sample on show.
    QString storedComment() const;
    // Empties the add row and takes it as loaded (a new sample, a result added).
    void addRowStored();
    // Before a click puts a deleted result in the add row: what is typed
    // there is asked about (Yes adds it, No drops it); false to stay.
    bool addRowMayGo();
    // The edits of the save: the condition boxes changed (nothing for blood
    // gas) and the sample's Demographics columns changed (the fasting label
    // only where the tab has one).
    std::optional<db::RowEdit> conditionEdit() const;
    db::RowEdit sampleRowEdit() const;
    // The sample's Demographics row as the tab read it.
    const ChemistrySampleRow& sampleRowAsRead() const;
    bool fastingChanged() const;
    // After the tab's save stored its details: the stored rows become the
    // rows loaded; what it wrote of the sample's row (null: nothing) becomes
    // the row loaded here and in the screen's other records.
    // commentsWritten: the save stored the comment boxes too.
    void detailsSaved(const db::RowEdit* sampleRow, bool commentsWritten);
    void sampleRowWritten(const db::RowEdit& written) override;
    void commentTakenAsStored(QPlainTextEdit* box) override;
    // Stores the sample's category chosen on the tab, over the category read;
    // false when nothing was stored (the same category, or a refusal told).
    bool storeCategory(const QString& category);
    // A result's comment as the comment editor opens it: what was typed for
    // that result and refused, else the comment shown.
    QString resultCommentToEdit(const QString& code, const QString& shown) const;
    // Stores a result's comment over the one shown (`shown`, as read): one
    // changed at another workstation since is refused in one sentence naming
    // the test, the tab shows the stored rows, and what was typed comes back
    // in the next edit of that comment; false then.
    bool storeResultComment(const QString& procedure, const QString& test, const ShownResult& row,
                            const QString& comment, const QString& shown);
    // Stores a result row's phone mark or deletes the row, over the row as
    // shown (see ChemistryStore): refused in one sentence, the tab then showing
    // the stored rows; false then.
    bool storeResultRow(const QString& procedure, const std::function<void()>& store);

    // ---- the tab's lock ----
    // Where the tab's boxes close while its results are valid (biochemistry):
    // the lock as the load read it, carried by the details record (so leaving
    // with typing made before the lock only offers to give it up) and by every
    // save of the tab's details. Unset: the tab has no lock.
    void setLockAsRead(std::optional<bool> locked);
    // The comment locks the screen's tabs read, but this tab's own (which its
    // save checks as the tab's lock, and its validation roads move).
    QList<CommentLock> otherCommentLocks() const;
    std::optional<bool> lockAsRead() const { return m_lockAsRead; }
    bool lockedAsRead() const { return m_lockAsRead.value_or(false); }

    ChemTab m_dept;
    QWidget* m_page = nullptr;
    QList<BIEResult> m_records;
    // The stored value of each record, as read (what its writes are measured against).
    QStringList m_resultsRead;
    EditRecord* m_details = nullptr;
    EditRecord* m_addRow = nullptr;
    QLabel* m_fastingLabel = nullptr;
    bool m_fastingShown = false;
    bool m_fastingOpen = true;
    bool m_detailsLoaded = false;
    // While readAgainKeepingTyped reads the details.
    bool m_typedOverAsRead = false;
    // The specimen-condition row was stored when read (the details record
    // itself always counts as read, so that its lock holds).
    bool m_conditionStored = false;
    std::optional<bool> m_lockAsRead;
    // The comment box as last stored or read (a reload shows it under what was typed).
    QString m_commentAtLoad;
    // The add row's question when it holds a result deleted for amending.
    bool m_amending = false;
    // A result comment refused because another workstation changed it.
    struct RefusedComment {
        qint64 sample = 0;
        QString code;
        QString text;
    };
    std::optional<RefusedComment> m_refusedComment;
};

} // namespace qv
