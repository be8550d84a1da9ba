#pragma once
// The comments stored for one microbiology sample, read only, one tab per kind
// of comment; the tabs without a comment are hidden. Opened from the
// surveillance screen's working grids.
#include "frame/widgets/Screen.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qv {

class frmMicroSurveillanceComments : public Screen {
    Q_OBJECT
public:
    explicit frmMicroSurveillanceComments(QWidget* parent = nullptr);

    // The sample number as stored (with the microbiology offset); set before showing.
    QString SampleID;

    void ShowComments();

    QTabWidget* tabComments;
    QPlainTextEdit* txtComments[6];
    QPushButton* cmdExit;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace qv
