#pragma once
// The haematology tab of the general entry screen: the full blood count, the
// analyser's differential, platelets and the small tests (ESR, reticulocytes,
// monospot, RF, ASOT, malaria and sickle screens), judged against the
// patient's age and sex ranges, delta lines against the previous sample,
// interpretation words, the condition and comment; save, validation and its
// withdrawal, the ESR button and the side screens.
#include "results/HaemResults.h"
#include "results/basHaematology.h"
#include "results/screens/EditAllTab.h"
#include <QColor>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace qv {

class EditAllCoag;
class FlexGrid;

class EditAllHaem final : public EditAllTab {
public:
    explicit EditAllHaem(frmEditAll& screen);

    QWidget* page() override { return m_page; }
    void clear() override { ClearHaematologyResults(); }
    void load() override { LoadHaematology(); }
    QList<PendingSave> pendingSaves() const override;
    void markClean() override;
    bool isValidated() const override;
    std::optional<CommentLock> commentLock() const override;
    void sexChanged() override;
    bool saveForPrint(bool hold) override;
    bool saveForFax() override;
    QString savedName() const override { return QStringLiteral("haematology results"); }
    void showStoredUnderTyped() override { reloadKeepingTyped(); }
    void watchRecords(LeaveGuard& guard) override;

    // ---- clearing and loading ----
    void ClearHaematologyResults();
    void ClearRbcGrid();
    void ClearHaemDiffGrid();
    void ClearHgb();
    void bClearDiff_Click();
    void LoadHaematology();
    // Writes the tab into the sample's row with the validation state given.
    // `withdraw`: the un-validate button, the one save that may lower a stored validation.
    // False when a typed value was refused (the user told) and nothing stored.
    // withComments: the changed comment boxes are stored in the same transaction.
    bool SaveHaematology(bool valid, bool withdraw = false, bool withComments = false);

    // ---- entry ----
    void gRbc_Click();
    void LoadControls();
    void txtText_KeyUp(int key);
    void txtInput_Change();
    void tESR_LostFocus();
    void tRetA_LostFocus();
    void tRetP_LostFocus();
    void chkBad_MouseUp();
    void txtHaemComment_KeyDown(int key);

    // ---- buttons ----
    void cmdSaveHaem_Click();
    bool cmdHSaveH_Click();
    void bValidateHaem_Click();
    void cmdPrintEsr_Click();
    bool cmdSaveComm_Click();
    void lHaemErrors_Click();
    void bFilm_Click();
    void grdH_Click();
    void bViewHaemRepeat_Click();
    void bHaemGraphs_Click();

    // The delta and interpretation view as plain lines, and the colour of a line.
    QStringList deltaLines() const;
    QColor deltaLineColour(int line) const;
    // The flag bit mask held for the flag screen (the label's tag).
    QString lHaemErrorsTag;
    // The height of grdH in twips (2000, or 360 with a printed manual differential).
    int grdHHeightTwips() const { return m_grdHTwips; }
    // The haematology tab holds the patient's history (the previous sample was found).
    bool HaemHistory = false;
    bool HaemPrevious = false;

    // ---- controls ----
    QGroupBox* Panel3D4; // red cells
    QGroupBox* Panel3D5; // white cells
    QGroupBox* Panel3D6; // platelets
    QGroupBox* Panel3D7; // other tests
    FlexGrid* gRbc;
    FlexGrid* grdH;
    QLineEdit* txtText;
    QLineEdit* txtInput;
    QLineEdit* tWBC;
    QLineEdit* tPlt;
    QLineEdit* tMPV;
    QLineEdit* txtMPXI;
    QLineEdit* txtLI;
    QLabel* lWIC;
    QLabel* lWOC;
    QLabel* Label1_17;
    QLabel* Label1_18;
    QCheckBox* cESR;
    QLineEdit* tESR;
    QCheckBox* cRetics;
    QLineEdit* tRetA;
    QLineEdit* tRetP;
    QCheckBox* cMonospot;
    QLineEdit* tMonospot;
    QCheckBox* cRA;
    QLineEdit* tRa;
    QCheckBox* cASot;
    QLineEdit* tASOt;
    QCheckBox* chkMalaria;
    QLabel* lblMalaria;
    QCheckBox* chkSickledex;
    QLabel* lblSickledex;
    QCheckBox* chkBad;
    QCheckBox* cFilm;
    QLineEdit* txtEsr1;
    QLineEdit* txtCondition;
    QLineEdit* txtViscosity;
    QLineEdit* txtReadingDateTime;
    QLabel* lHaemErrors;
    std::array<QLabel*, 6> ipflag{};
    QLabel* lblHaemValid;
    QLabel* lblHaemPrinted;
    QLabel* lHDate;
    QLabel* lblAnalyser;
    QLabel* lblAgeSex;
    QLabel* lblRepeats;
    QTextEdit* pdelta;
    QPushButton* cmdSaveHaem;
    QPushButton* cmdHSaveH;
    QPushButton* bValidateHaem;
    QPushButton* cmdSaveComm;
    QPushButton* bClearDiff;
    QPushButton* bFilm;
    QPushButton* bHaemGraphs;
    QPushButton* bViewHaemRepeat;
    QPushButton* cmdPrintEsr;

    // The coagulation tab stored the warfarin dose on the sample's row (adding
    // the row when there was none): the row is read again and taken as
    // loaded, what is typed here kept over what it was typed over.
    void doseWritten();

private:
    // The two analyser white-count values on show (lWIC, lWOC paint them);
    // a save empties a stored channel the tab no longer shows.
    QString m_wic, m_woc;
    void showWhiteChannels(const QString& wic, const QString& woc);
    // The malaria and sickledex answers as loaded or clicked to (lblMalaria
    // and lblSickledex paint them), and whether the result panels take
    // entries (closed while the result is validated).
    QString m_malaria, m_sickledex;
    bool m_panelsOpen = true;
    QString& answerOf(const QLabel* l) { return l == lblMalaria ? m_malaria : m_sickledex; }
    void showAnswer(QLabel* l, const QString& text);
    void buildPage();
    void connectHandlers();
    void markChanged(bool validateToo, bool commentToo = false);
    void setPanelsEnabled(bool on);
    void setValidState(bool valid);
    void requestTick(QCheckBox* tick, QLineEdit* box, QLineEdit* second = nullptr);
    void answerClick(QLineEdit* box, AnswerBox kind);
    void answerKey(QLineEdit* box, AnswerBox kind);
    void setLabelAnswer(QLabel* label, const QString& text);
    void numericCheck(QLineEdit* box, bool esr);
    // Step 1 of the buttons: the sample box rewritten as its number; 0 when none.
    qint64 rewriteSample();
    // Save's steps 1 to 3: the row, the comments, the recently used list.
    bool storeTab(const QString& procedure);
    void nextSample(qint64 n);
    // Display of a value in a box or a grid cell, coloured by its flag.
    void Colourise(const QString& analyte, QLineEdit* box, const QString& value);
    void ColouriseG(const QString& analyte, FlexGrid* g, int row, int col, const QString& value);
    void paintFlag(const QString& flag, const std::function<void(const QColor&, const QColor&)>& paint) const;
    void DeltaCheck(const QString& analyte, const QString& current, const QString& previous);
    void printDelta(const QString& line, const QColor& colour);
    // The record of the sample's HaemResults row: the result cells, boxes and
    // labels, the request and mark ticks, each under its column; the
    // condition and the comment, written elsewhere, watched with them.
    void bindRecord();
    // How the tab shows a stored value of a result column, as its load paints
    // it (the print format; "" where the tab shows none): the record's view of
    // the column, so a value shown in another form is no change and is never
    // written back.
    QString shownValue(const QString& column, const QVariant& stored) const;
    // The row read (none: the sample has none) taken as the row loaded; the
    // boxes are painted by the load.
    void keepRowAsLoaded(const std::optional<HaemRow>& row);
    // After a save refused because the row changed elsewhere, and when the
    // sex changes the ranges: the stored row shown, with what the user typed
    // or ticked put back on top. `overAsRead`: read for another reason than a
    // refusal (a sex change, an un-validation): what is still typed keeps the
    // values it was typed over, so the save of it is refused where another
    // workstation changed them meanwhile.
    void reloadKeepingTyped(bool overAsRead = false);
    // The row is validated as read (at another workstation after the tab read
    // it) and results typed here wait on it: they cannot be saved.
    bool lockedTyping() const;
    // SaveHaematology through the one refusal; false when refused or not stored.
    bool saveOrTell(const QString& procedure, bool valid, bool withdraw = false, bool withComments = false);
    // The coagulation tab, which holds the warfarin dose this tab's load shows.
    EditAllCoag* coagTab() const;

    QWidget* m_page = nullptr;
    HaemDefinitions m_defs;
    std::optional<PreviousHaem> m_previous;
    int m_ageDays = 12783;
    EditRecord* m_results = nullptr;
    // While the stored row is shown under the typing: the row read for it
    // (the load paints it and leaves the record to reloadKeepingTyped).
    const std::optional<HaemRow>* m_reloadRow = nullptr;
    QList<QColor> m_lineColours;
    int m_grdHTwips = 2000;
    bool m_loading = false;
    // The tab shows its sample validated (setValidState): what the validate
    // button does next, never read back from its caption.
    bool m_validShown = false;
    // The patient's condition as the tab read it (none stored: nullopt), which
    // a condition typed is saved over; kept under typing when the tab is read
    // again for another reason than a refusal.
    std::optional<QString> m_conditionRead;
    // The chart whose condition that is (the chart box, trimmed, at the read).
    QString m_conditionChart;
};

} // namespace qv
