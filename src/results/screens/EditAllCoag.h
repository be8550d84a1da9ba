#pragma once
// The coagulation tab of the general entry screen: the sample's results with
// units, ranges, flags, marks and analyser; manual results; changes,
// validation marks and deletions on the grid; open requests; the previous
// sample's results; the comment; save, validation and its withdrawal; the
// all-results report; the repeat viewer.
#include "results/CoagEntry.h"
#include "results/screens/EditAllTab.h"
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class EditAllCoag final : public EditAllTab {
public:
    explicit EditAllCoag(frmEditAll& screen);

    QWidget* page() override { return m_page; }
    void clear() override;
    void load() override { LoadCoagulation(); }
    void reloadOutstanding() override { LoadOutstandingrdCoag(); }
    QList<PendingSave> pendingSaves() const override;
    void markClean() override;
    bool isValidated() const override { return m_valid; }
    bool pendingLocked() const override { return lockedTyping(); }
    std::optional<CommentLock> commentLock() const override;
    void sexChanged() override;
    bool saveForPrint(bool hold) override;
    bool saveForFax() override;
    // A print refused because a result changed or was validated elsewhere:
    // named so, and the stored rows shown under what was typed.
    QString savedName() const override { return QStringLiteral("coagulation results"); }
    void showStoredUnderTyped() override { reloadKeepingTyped(); }
    QList<PrintSelectionRow> printSelection() const override;
    void setPrintMarks(PrintMark mark) override;

    void FillcParameter();
    void ClearCoagulation();
    void LoadCoagulation();
    void LoadOutstandingrdCoag();
    void LoadPreviousCoag();
    // Stores what changed on the grid (a validation or its withdrawal marks
    // every line) and the warfarin dose, over the rows as read. Raises
    // db::ChangedElsewhere when one was changed at another workstation. The
    // changed comment boxes go in the same transaction, after their locks
    // were checked.
    void SaveCoag(CoagMark mark);
    // The grid, the dose and the comment hold something typed and not stored.
    bool detailsChanged() const;
    // The dose as the haematology tab read it with its row (none: no row):
    // shown here and taken as loaded; a dose typed here and not stored stays
    // on show, over the dose it was typed over.
    void takeDoseRead(const std::optional<QVariant>& read);
    void commentTakenAsStored(QPlainTextEdit* box) override;
    // Reads the tab again from what is stored, keeping the results and the
    // dose typed and not yet stored (an added result, a sex change).
    // `overAsRead`: read for another reason than a refusal: what is still
    // typed keeps the values it was typed over, so the save of it is refused
    // where another workstation changed them meanwhile.
    void reloadKeepingTyped(bool overAsRead = false);

    // ---- handlers ----
    void cParameter_Click();
    void cParameter_LostFocus();
    void bAddCoag_Click();
    void grdCoag_Click(int row, int col);
    void grdOutstandingCoag_Click(int row);
    void txtCoagComment_KeyDown(int key);
    bool cmdSaveCoag_Click();
    void cmdValidateCoag_Click();
    void cmdPrintAll_Click();
    void bViewCoagRepeat_Click();

    // ---- controls ----
    FlexGrid* grdCoag;
    FlexGrid* grdOutstandingCoag;
    FlexGrid* grdPrev;
    QLabel* lblPrevCoag;
    QComboBox* cParameter;
    QComboBox* cCunits;
    QLineEdit* tResult;
    QLineEdit* tWarfarin;
    QLabel* lIDelta_2;
    QLabel* lCDate;
    QPushButton* bAddCoag;
    QPushButton* cmdSaveCoag;
    QPushButton* cmdValidateCoag;
    QPushButton* bViewCoagRepeat;
    QPushButton* cmdPrintAll;

private:
    void buildPage();
    void connectHandlers();
    void setSaveEnabled(bool on);
    void setValidCaption(bool valid);
    // The line of a grid row (null for the heading or a row without one).
    const CoagLine* lineOfRow(int row) const;
    CoagPatient patient() const;
    // After a validation or its withdrawal: loads the sample of that number.
    void reloadSample(qint64 number);
    static bool passwordAgain(const QString& prompt);

    // A save through the one refusal: false when refused (the typing stays).
    bool saveOrTell(const QString& procedure, CoagMark mark);
    bool resultsChanged() const;
    // A result typed on a line validated as read (at another workstation
    // after the tab read it) and not opened with the password: it cannot be
    // saved, so Save is not offered for it.
    bool lockedTyping() const;
    bool commentChanged() const;
    bool addBoxesTyped() const;
    void takeShownAsStored();

    QWidget* m_page = nullptr;
    QList<CoagLine> m_lines;
    // The dose as read and as shown at load.
    std::optional<QVariant> m_warfarinRead;
    QString m_warfarinShown;
    // The comment as last stored from this tab (else as the screen read it).
    std::optional<QString> m_commentStored;
    bool m_valid = false;
    // A test deleted for amending waits in the entry boxes: it is stored
    // nowhere else, so leaving the sample asks first.
    bool m_amending = false;
};

} // namespace qv
