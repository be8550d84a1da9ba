#pragma once
// The report pages stored for a sample each time it was printed: the
// printings, a printing's pages one at a time, its notes, a re-print of the
// page shown and, for those allowed, moving an endocrinology printing to
// immunology.
#include "frame/widgets/Screen.h"
#include "history/StoredReports.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace qv {

class FlexGrid;

class frmRFT : public Screen {
    Q_OBJECT
public:
    explicit frmRFT(QWidget* parent = nullptr);

    // Set by the opener: the stored sample number and the department letter.
    qint64 SampleID = 0;
    QString Dept;

    void grdPTimes_Click();
    void udPage_MouseUp();
    void cmdUpdateNotes_Click();
    void cmdPrint_Click();
    void cmdMove_Click();
    // The printing of the current row (none for a blank row).
    std::optional<history::Printing> currentPrinting() const;

    FlexGrid* grdPTimes;
    QGroupBox* fraPage;
    QLabel* lblCurrentPage;
    QLabel* lblTotalPages;
    QSpinBox* udPage;
    QTextEdit* rtb;
    QPlainTextEdit* txtNotes;
    QPushButton* cmdUpdateNotes;
    QPushButton* cmdPrint;
    QPushButton* cmdMove;
    QPushButton* cmdExit;
    QLabel* lblInfo;

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Load();
    void HighlightCurrentRow();
    void FillReport();
    void showPrinting();
    bool notesTyped() const;
    bool saveNotes();

    QList<history::Printing> m_printings; // by grid row - 1
    bool m_loaded = false;
    // What the page shown was read for: its row and page, the printing its
    // notes belong to and the notes as read (or as last saved). Typing is
    // measured against these, and a save writes to that printing whatever
    // row was clicked since.
    int m_shownRow = 0;
    int m_shownPage = 0;
    std::optional<history::Printing> m_notesOf;
    QString m_shownNotes;
};

} // namespace qv
