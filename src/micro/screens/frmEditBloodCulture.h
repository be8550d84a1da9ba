#pragma once
// The culture-and-sensitivities screen of a blood-culture sample: six
// isolates, two per bottle (1-2 aerobic, 3-4 anaerobic, 5-6 FAN), each with
// its antibiotic grid; the culture comments, the validation of the
// blood-culture section and the print request. Opened from the sample
// screen's blood-culture tab; loads when opened and after its own save,
// validation and print (not at every activation, so entries survive a visit
// to another screen).
#include "frame/core/CommentEdits.h"
#include "frame/widgets/Screen.h"
#include "micro/CultureStore.h"
#include "micro/Sensitivities.h"
#include "micro/screens/frmEditIdentification.h"
#include "micro/screens/TextsAtLoad.h"
#include <QHash>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qv {

class FlexGrid;
class frmEditMicrobiologyNew;

class frmEditBloodCulture : public Screen {
    Q_OBJECT
public:
    explicit frmEditBloodCulture(QWidget* parent = nullptr);

    // Set by the opener before the screen shows.
    void setHeader(const BloodCultureHeader& h);
    frmEditMicrobiologyNew* SampleScreen = nullptr;
    QString PrintToPrinter;

    qint64 SampleIDWithOffset = 0;
    void GetSampleIDWithOffset();
    void LoadCultureDetails();
    void LoadBloodCulture();
    bool LoadIsolates();
    void LoadSensitivities();
    void LoadComments();
    bool CheckValidStatus();
    // The isolates, grids and changed comments in one transaction, after the
    // questions; false (told) when nothing was stored.
    bool SaveMicro();
    void SaveComments();
    // The six isolates and their grids as shown, for the culture save.
    micro::CultureGrid shownCulture() const;

    void cmdSaveMicro_Click();
    void cmdValidateMicro_Click();
    void bPrint_Click();
    void cmdCancel_Click();
    void bHistory_Click();
    void cmdSetPrinter_Click();
    // The comment list editors (0 medical scientist's, 1 consultant's), then the pick list again.
    void mnuCommentList_Click(int which);
    void LoadCommentLists();
    void cmbOrgGroup_Click(int n);
    void grdAB_Click(int n, int row, int col);
    void cmdReportAll_Click(int n);
    void cmbABSelect_Click(int n);
    void cmdUseSecondary_Click(int n);
    void cmdRemoveSecondary_Click(int n);
    void cmbComment_Click(int which);

    const micro::AbRows& abRows(int n) const { return m_rows[size_t(n)]; }
    // Isolates, grids or comments differ from their state at load.
    bool unsaved() const;

    SampleHeader* header;
    std::array<QLabel*, 7> lblBC{}; // 1, 3 and 5
    std::array<QWidget*, 2> fraBC{};
    std::array<QComboBox*, 7> cmbOrgGroup{}, cmbOrgName{}, cmbABSelect{};
    std::array<QCheckBox*, 7> chkNonReportable{};
    std::array<FlexGrid*, 7> grdAB{};
    std::array<QPushButton*, 7> cmdUseSecondary{}, cmdRemoveSecondary{}, cmdReportAll{}, cmdReportNone{},
        lblSetAllR{}, lblSetAllS{};
    QPlainTextEdit* txtMSC;
    QPlainTextEdit* txtConC;
    QComboBox* cmbMSC;
    QComboBox* cmbConC;
    QLineEdit* txtNoCopies;
    QPushButton* lblFinal;
    QPushButton* lblInterim;
    QPushButton* cmdSaveMicro;
    QPushButton* cmdValidateMicro;
    QPushButton* bPrint;
    QPushButton* cmdViewReports;
    QPushButton* bHistory;
    QPushButton* cmdSetPrinter;
    QPushButton* mnuLists; // "&Lists": mnuMSC, mnuConsultantComment
    QPushButton* cmdCancel;
    QProgressBar* pBar;

protected:
    void showEvent(QShowEvent* e) override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void edited() { cmdSaveMicro->setEnabled(true); }
    // What the isolates and grids and the comment boxes show, as compared
    // with their state at load.
    QString cultureState() const;
    QStringList commentStates() const;
    // The comment boxes changed since the load, as edits of the rows loaded.
    QList<CommentEdit> commentEdits() const;
    // After a comment refused as changed elsewhere: the stored comments in
    // the boxes nobody typed into, the rows read taken as loaded.
    void refreshComments();
    // Writes the culture and the changed comments in one transaction,
    // telling a comment changed elsewhere; false when nothing was kept.
    bool writeCulture(micro::CultureValidation choice, const std::function<void()>& inside = {});
    // Changes stored results at once (a forced or secondary antibiotic
    // removed, a report mark set by hand), in one transaction and only while
    // the section is as read: never in a culture validated at another
    // workstation since. A refusal or a failure is told; false when nothing
    // was changed.
    bool changeResults(const QString& procedure, const QString& caption, const std::function<void()>& change);
    // Records the report marks set by hand of isolate n's antibiotics
    // `names`, all or none; false (told) when they were not stored.
    bool recordForced(int n, const QStringList& names, bool report, const QString& caption);
    QString m_cultureAtLoad;
    // The organism groups and names as loaded: leaving one looks up what was typed.
    TextsAtLoad m_namesAtLoad;
    void takeNamesAsLoaded();
    QStringList m_commentsAtLoad;
    QHash<QString, db::Row> m_commentRows;
    void showGrid(int n);
    void fillPickList(int n);
    void setFinal(bool final);
    std::array<micro::AbRows, 7> m_rows;
    // Each isolate's row and sensitivity rows as read, for the save over them.
    std::array<std::optional<micro::LoadedValues>, 7> m_isolatesRead{};
    std::array<QHash<QString, micro::LoadedValues>, 7> m_rowsRead{};
    // After a save refused as changed elsewhere: the rows as stored now are
    // taken as read, so that a second save writes knowingly.
    void readCultureAgain();
    std::array<bool, 7> m_keep{};
    // The group each grid was laid out for, and the isolates whose old
    // group's results not shown in the new grid the user agreed to give up.
    std::array<QString, 7> m_gridGroup;
    std::array<bool, 7> m_dropUnshown{};
    bool agreeToDropUnshown(int n);
    bool m_loaded = false;
    bool m_final = true;
    // The blood-culture section is validated: the validate button withdraws.
    bool m_validated = false;
};

} // namespace qv
