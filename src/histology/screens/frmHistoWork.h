#pragma once
// The histology bench's work list of one run date: pieces or stains per block,
// the bench's "Correct" marks stored with Update, and its printout.
#include "frame/widgets/Screen.h"
#include "histology/BenchWork.h"

class QDateEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmHistoWork : public Screen {
    Q_OBJECT
public:
    explicit frmHistoWork(QWidget* parent = nullptr);

    void FillG();
    void cmdUpdate_Click();
    void bPrint_Click();

    // The rows on show, one per grid row below the heading.
    const QList<BenchRow>& shownRows() const { return m_rows; }
    QDate filledDate() const { return m_filled; }

    QRadioButton* opt[2];
    QDateEdit* dtRunDate;
    FlexGrid* grdHist;
    QPushButton* cmdUpdate;
    QPushButton* bPrint;
    QPushButton* bCancel;

    // A "Correct" mark clicked and not stored.
    bool marksChanged() const;

private:
    void refill();
    // Stores the marks; false (having said why) when they were not stored.
    bool storeMarks();
    void grdHist_Click();
    void Print_Piece();
    void Print_Stain();
    void printHeading(const int columns[5]);
    void printPageTop(const QString& title, const int columns[5]);

    QList<BenchRow> m_rows;
    QDate m_filled;
    BenchView m_view = BenchView::Pieces;
};

} // namespace qv
