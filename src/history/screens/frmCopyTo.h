#pragma once
// The further recipients of a sample's report: wards, clinicians or GPs,
// each by printer or by fax, kept in SendCopyTo.
#include "frame/widgets/Screen.h"
#include "history/CopyTo.h"
#include <array>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmCopyTo : public Screen {
    Q_OBJECT
public:
    explicit frmCopyTo(QWidget* parent = nullptr);

    // Set by the opener: the entry screen and the hospital whose lists are
    // used (its cmbHospital text).
    QWidget* EditScreen = nullptr;
    QString Hospital;
    // The sample (stored number) whose recipients are read and saved; set by
    // the opener before showing. lblSampleID shows it, and is never read back.
    void setSample(qint64 stored);
    qint64 sample() const { return m_sample; }

    enum Column { ColWard = 0, ColClinician = 1, ColGP = 2, ColDevice = 3, ColDestination = 4 };

    void g_Click();
    // The grid takes the focus back: the floated box's choice goes into the line.
    void g_GotFocus();
    void cmbWard_LostFocus();
    void cmbClinician_LostFocus();
    void cmbGP_LostFocus();
    void cmdClear_Click(int index);
    void cmdSave_Click();
    void ListLength(int list); // 0 wards, 1 clinicians, 2 GPs
    const QList<history::CopyRecipient>& lines() const { return m_lines; }

    QLabel* lblOriginal;
    QLabel* lblSampleID;
    FlexGrid* g;
    QComboBox* cmbWard;
    QComboBox* cmbClinician;
    QComboBox* cmbGP;
    QComboBox* cmbPrinter;
    std::array<QPushButton*, 3> cmdClear;
    QPushButton* cmdSave;
    QPushButton* bCancel;
    QAction* mnuWardListLength;
    QAction* mnuClinicianListLength;
    QAction* mnuGPListLength;
    QAction* mnuExit;

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Load();
    void paint();
    void floatBox(QComboBox* box, int row, int col);
    void hideBoxes();
    void sizeLists();

    QList<history::CopyRecipient> m_lines;
    QList<history::CopyRecipient> m_stored; // as read at load, blank lines adjusted
    QString m_lengthsRead[3];               // the list-length options as read
    bool linesChanged() const;
    bool saveLines();
    int m_editRow = -1;
    // The box open over a cell of m_editRow (none when every box is hidden).
    QComboBox* m_editBox = nullptr;
    bool m_loaded = false;
    qint64 m_sample = 0;
};

} // namespace qv
