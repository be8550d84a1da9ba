#pragma once
// The consultant release list: per connected site, the microbiology samples
// held for the consultant and the returned ones the laboratory acknowledged,
// the rendered pages of the chosen sample, the consultant's comment, and the
// consultant's actions (save the comment and wait for the pages rendered
// again, authorise, return to the laboratory, acknowledge). A comment typed
// and not saved is asked about at every road off its sample (another row,
// Refresh, an action, Exit, Escape, the close box), and a save is refused
// when another workstation stored the sample's comment meanwhile.
#include "frame/widgets/Screen.h"
#include "microreports/ConsultantReview.h"
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace qv {

class ClockTimer;
class EditRecord;
class FlexGrid;

class frmConsultantListView : public Screen {
    Q_OBJECT
public:
    explicit frmConsultantListView(QWidget* parent = nullptr);

    // The controls and state of one site's tab.
    struct SiteTab {
        QWidget* tabPage = nullptr;
        QTabWidget* lists = nullptr;
        FlexGrid* ready = nullptr;
        FlexGrid* ack = nullptr;
        QTextEdit* report = nullptr;
        QLineEdit* pages = nullptr;
        QTextEdit* comment = nullptr;
        QComboBox* pick = nullptr;
        QPushButton* pickButton = nullptr;
        QPushButton* save = nullptr;
        QPushButton* authorise = nullptr;
        QPushButton* revert = nullptr;
        QPushButton* acknowledge = nullptr;
        QPushButton* refresh = nullptr;
        std::array<QPushButton*, 4> move{}; // ">", ">>", "<", "<<"

        EditRecord* commentEdit = nullptr; // the comment box as read for the shown sample
        QString commentRead;               // the comment as read, for a save over it
        qint64 shown = 0;                  // the sample whose report is in the box; 0 none
        bool pagesOpen = false;            // a page set was loaded
        QList<ConsultantPage> pageSet;
        int page = 0;                      // index into pageSet
        int current = 1, previous = 1;     // ready-list rows, for the highlight
        bool readyDescending = true, ackDescending = true; // the next heading click
    };

    void FillReadyGrid(int site);
    void FillAckGrid(int site);
    void GetReport(int site);
    void FillMSandConsultantComment();

    void grdReady_Click(int site);
    void grdAck_Click(int site);
    void cmdMove_Click(int site, int index);
    void cmdRefresh_Click(int site);
    void cmdConC_Click(int site);
    void cmbConC_LostFocus(int site);
    void cmdSaveC_Click(int site);
    void cmdReleaseReport_Click(int site);
    void cmdRevertToLab_Click(int site);
    void cmdAck_Click(int site);
    void btnCancel_Click();
    void cmdDartViewer_Click();

    // True while the screen waits for a sample's pages to be rendered again.
    bool waiting() const;

    QTabWidget* SSTab1;
    std::array<SiteTab, 3> tabs;
    QGroupBox* frmeRefreshing;
    QPushButton* btnCancel;
    QGroupBox* fraDartViewer;
    QLineEdit* txtDartSampleID;
    QPushButton* cmdDartViewer;
    QPushButton* bCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Form_Unload() override;

private:
    void buildTab(int site);
    void showPage(int site);
    void highlight(int site, int row, const QColor& colour);
    void sortList(FlexGrid* g, bool& descending, int col);
    qint64 selectedSample(int site) const;
    // The ready-list row of the tab's shown sample (the first row when it is
    // not listed; -1 for an empty list).
    int shownRow(int site) const;
    // A data row chosen by a click or by the arrow keys: highlighted, its
    // report and comment shown.
    void chooseRow(int site, int row);
    void refillLists(int site);
    // The comment box of the site's shown sample stored over what was read;
    // false when the save was refused (the comment stays on show).
    bool saveComment(int site);
    // Before an action that reads the lists again: a changed comment is asked
    // about first. False when the action must not go on (Cancel, a refused
    // save, or a save now waiting for the pages).
    bool mayActOn(int site);
    // The comment box as it now stands is the comment as read.
    void takeComment(int site, const QString& read);
    void waitForPages(int site, qint64 stored);
    void endWait();
    void pollPages();

    ClockTimer* m_wait;
    int m_waitSite = -1;
    qint64 m_waitSample = 0;
};

} // namespace qv
