#pragma once
// The archive view: a sample's rows of a chosen table beside the rows of its
// older archive copy, column for column, the two grids scrolled together. The
// biochemistry, endocrinology and immunology buttons open the result audit
// trail of their department instead.
#include "frame/widgets/Screen.h"
#include "statistics/ArchiveViews.h"
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmArchive : public Screen {
    Q_OBJECT
public:
    explicit frmArchive(QWidget* parent = nullptr);

    void cmdStart_Click();
    void optCh_Click(int index);
    // Opens the audit trail of "BioResults", "EndResults" or "ImmResults".
    void openAudit(const QString& table);

    // The table "Start" reads.
    QString currentTable() const { return m_table; }

    QLabel* lblSampleId;
    QLineEdit* txtSampleId;
    QPushButton* cmdStart;
    QPushButton* cmdCancel;
    // Only the indices of the table choices are made; the others stay null.
    std::array<QRadioButton*, statistics::ArchiveOptionCount> optCh{};
    QPushButton* cmdBiochemistry;
    QPushButton* cmdEndocrinology;
    QPushButton* cmdImmunology;
    FlexGrid* grdArchive;
    FlexGrid* grdArc;

private:
    void fillGrid(FlexGrid* g, const statistics::ArchiveGrid& rows, const QString& firstCell);

    QString m_table;
    bool m_scrolling = false;
};

} // namespace qv
