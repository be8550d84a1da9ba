#pragma once
// Referred microbiology tests: the sample's tests sent to outside
// laboratories (frmEditMicroExternals), the picker of further tests
// (frmMicroOrderExternal), the outside laboratories (frmMicroExtRequestTo)
// and the links between associated samples (frmAssociate).
#include "frame/core/Doors.h"
#include "frame/widgets/Screen.h"
#include "micro/MicroExternals.h"
#include <QHash>
#include <QString>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace qv {

class FlexGrid;

// What the referred-test ordering screen is given.
struct MicroReferredOrder {
    QString sex, SampleID, ClinDetails, SampleDate, SampleTime;
    QString Department = QStringLiteral("Micro");
};

class frmEditMicroExternals : public Screen {
    Q_OBJECT
public:
    explicit frmEditMicroExternals(QWidget* parent = nullptr);

    // The referred-test ordering screen (unset: Order Tests does nothing).
    static inline Door<void(const MicroReferredOrder&)> addToTests{"frmEditMicroExternals::addToTests"};

    QString PrintToPrinter;
    QString Department;
    // The date of the sample opened on, as the opener holds it: it stands
    // until the load and serves that sample while it has no stored date.
    // Each sample loaded (opened on or stepped to) otherwise takes its own
    // stored date; lblSampleDate shows it and is never read back. Tests
    // ordered from here carry it.
    void setSampleDate(const QDate& date);

    QLineEdit* txtSampleID;
    QToolButton* udSampleID_up;
    QToolButton* udSampleID_down;
    QLabel* lblChart;
    QLabel* lblName;
    QLabel* lblDoB;
    QLabel* lblSex;
    QLabel* lblClinDetails;
    QLabel* lblSampleDate;
    QLabel* lblSampleTime;
    FlexGrid* grdExt;
    QPushButton* cmdOrderTests;
    QPushButton* cmdSave;
    QPushButton* cmdDelete;
    QPushButton* cmdPrint;
    QPushButton* cmdSetPrinter;
    QPushButton* cmdExcel;
    QPushButton* cmdCancel;
    QPushButton* cmdQuillonResults;
    QLabel* lblExcelInfo;

    void LoadSample();
    void LoadExt();
    void ShowSaveButton(bool visible);
    void grdExt_Click(int row, int col);
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdOrderTests_Click();
    void cmdPrint_Click();
    void cmdSetPrinter_Click();
    void cmdQuillonResults_Click();
    void cmdCancel_Click();
    bool saveShown() const;
    bool markedForDeletion(int row) const;
    // A line of the grid differs from the line as loaded (a result, a date or
    // a comment typed and not saved).
    bool changed() const;

protected:
    void Form_Activate() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;

private:
    void LoadDemographics();
    void LoadExternals();
    QList<micro::ExternalLine> shownLines() const;
    // The grid's lines as loaded, and their rows as read, by test name.
    QHash<QString, micro::ExternalLine> m_atLoad;
    QHash<QString, micro::LoadedValues> m_read;
    // After a save refused as changed elsewhere: the rows as stored now are
    // the rows read; the cells nobody typed into show them, the typed ones
    // keep the typing.
    void readAgainKeepingTyped();
    // The screen goes after a save or an answered Exit: nothing more to ask.
    bool m_leaving = false;
    bool m_activated = false;
    bool m_referralResults = false; // the referral link holds results of the sample
    // The sample on show, as its number stood in the box at the load ("" none).
    QString m_shown;
    // The patient's sex and the sample's date as loaded ("" / invalid: none).
    QString m_sex;
    QDate m_sampleDate;
    // The date the opener gave, and the stored number of the sample it gave
    // it for (the one in the box at the first load; 0 until then).
    QDate m_handedDate;
    qint64 m_handedFor = 0;
    // Puts the number on show back in the box over one typed and not yet
    // taken; 0 when none is on show.
    qint64 shownStored();
};

class frmMicroOrderExternal : public Screen {
    Q_OBJECT
public:
    explicit frmMicroOrderExternal(QWidget* parent = nullptr);
    // The referred-tests screen the picks are added to.
    frmEditMicroExternals* target = nullptr;
    QTreeWidget* treTests;
    QListWidget* lstPanels;
    QListWidget* lstOrder;
    QPushButton* cmdCancel;
    void treTests_Click(const QString& nodeText);
    void lstPanels_Click(const QString& panel);
    void lstOrder_Click(int row);
    void cmdCancel_Click();
};

class frmMicroExtRequestTo : public Screen {
    Q_OBJECT
public:
    explicit frmMicroExtRequestTo(QWidget* parent = nullptr);
    FlexGrid* g;
    QLineEdit* txtLabName;
    std::array<QLineEdit*, 3> txtAddress{};
    QPushButton* cmdAdd;
    QPushButton* cmdCancel;
    void FillGrid();
    void cmdAdd_Click();
};

class frmAssociate : public Screen {
    Q_OBJECT
public:
    explicit frmAssociate(QWidget* parent = nullptr);
    // The opener names the sample (its typed number); lblSID shows it. The
    // links are read and written for this number only, never for the label's
    // text: opened without a sample, the screen links nothing.
    void setSample(qint64 typed);
    qint64 sample() const { return m_sample; }
    QLabel* lblSID;
    QLabel* lblChart;
    QLabel* lblName;
    QListWidget* lstAss;
    QLineEdit* txtAdd;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdCancel;
    void LoadLinks();
    void cmdAdd_Click();
    void cmdRemove_Click();

protected:
    void Form_Activate() override;

private:
    qint64 m_sample = 0;
};

} // namespace qv
