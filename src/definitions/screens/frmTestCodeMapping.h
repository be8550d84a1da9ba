#pragma once
// Each analyser's codes for a department's tests: the tests with the chosen
// analyser's code, typed into the fourth column, saved as one mapping row
// per test, analyser and department: only the lines typed into. Another
// analyser, Exit, Escape and the close box ask about codes not saved.
#include "definitions/SourceSets.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmTestCodeMapping : public Screen {
    Q_OBJECT
public:
    explicit frmTestCodeMapping(QWidget* parent = nullptr);

    // "BIO", "END" or "HAEM", set before showing.
    QString Discipline;

    QComboBox* cmbAnalyser;
    FlexGrid* g;
    QLineEdit* txtText;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void FillGrid();
    void cmbAnalyser_Click();
    void g_Click();
    void cmdSave_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setUpGrid();
    // The lines typed into, written for the analyser; false when the save failed.
    bool save(const QString& analyser);
    void hideBox();
    bool lineChanged(int row) const;
    void takeStored();
    bool codesChanged() const;

    QString m_previous; // the analyser shown before the last change
    int m_editRow = -1;
    int m_edits = 0; // edits typed since the screen opened
    bool m_ascending = false;
    bool m_loaded = false;
};

} // namespace qv
