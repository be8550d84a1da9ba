#pragma once
// `frmBadRes`: the samples of one department recorded as bad over a period,
// with patient, comment and requester, a total, and the export.
#include "frame/widgets/Screen.h"
#include "review/BadResults.h"
#include <QDate>
#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmBadRes : public Screen {
    Q_OBJECT
public:
    explicit frmBadRes(QWidget* parent = nullptr);

    void FillG();
    void optBetween_Click(int index);
    void cmdRecalc_Click();
    void cmdExcel_Click();

    QRadioButton* optDept[6];
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QRadioButton* optBetween[7];
    QPushButton* cmdRecalc;
    FlexGrid* grdBad;
    QPushButton* cmdExcel;
    QLabel* lblExcelInfo;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;

private:
    // The discipline and period the screen's choices name now.
    struct Choice {
        review::BadDept dept = review::BadDept::Haematology;
        QDate from, to;
        bool operator==(const Choice& o) const { return dept == o.dept && from == o.from && to == o.to; }
    };
    Choice chosen() const;
    // "Start" shows while the choices differ from the list on show.
    void showStartWhenChanged();

    bool m_loaded = false;
    std::optional<Choice> m_listed;
};

} // namespace qv
