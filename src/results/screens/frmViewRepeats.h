#pragma once
// The repeat viewers of the entry screen's chemistry and coagulation tabs:
// the sample's repeats listed, highlighted and copied into the main result, or
// all deleted; and the toxicology entry of a sample. Opened modally through
// ChemistrySideScreens (RegisterRepeatScreens).
#include "frame/widgets/Screen.h"
#include "results/RepeatViewers.h"
#include <QList>
#include <QSet>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class FlexGrid;
class frmEditAll;

// The four chemistry viewers share one class; each is named and captioned as
// its department's.
class ChemistryRepeatViewer : public Screen {
    Q_OBJECT
public:
    // Lists the repeats of the entry screen's sample.
    void FillList();
    void g_Click(int row);
    void cmdCopy_Click();
    void cmdDelete_Click();

    FlexGrid* g;
    QLabel* lblHighlight;
    QLabel* lblRed;
    QPushButton* cmdCopy;
    QPushButton* cmdDelete;
    QPushButton* cmdExit;

protected:
    ChemistryRepeatViewer(frmEditAll& entry, const QString& dept, QWidget* parent);
    void Form_Activate() override;

private:
    bool highlighted(int row) const;
    void reloadTab();
    void dropRefusedHighlights();

    frmEditAll& m_entry;
    QString m_dept;
    QList<RepeatRow> m_rows;
    // The repeats highlighted to be copied (their places in m_rows).
    QSet<int> m_marked;
    bool m_filled = false;
};

class frmViewBioRepeat final : public ChemistryRepeatViewer {
    Q_OBJECT
public:
    explicit frmViewBioRepeat(frmEditAll& entry, QWidget* parent = nullptr);
};

class frmViewBgaRepeat final : public ChemistryRepeatViewer {
    Q_OBJECT
public:
    explicit frmViewBgaRepeat(frmEditAll& entry, QWidget* parent = nullptr);
};

class frmViewEndRepeat final : public ChemistryRepeatViewer {
    Q_OBJECT
public:
    explicit frmViewEndRepeat(frmEditAll& entry, QWidget* parent = nullptr);
};

class frmViewImmRepeat final : public ChemistryRepeatViewer {
    Q_OBJECT
public:
    explicit frmViewImmRepeat(frmEditAll& entry, QWidget* parent = nullptr);
};

class frmCoagRepeats final : public Screen {
    Q_OBJECT
public:
    explicit frmCoagRepeats(QWidget* parent = nullptr);

    // Written by the opener before the screen shows.
    frmEditAll* EditForm = nullptr;
    QString SampleID;

    void FillList();
    void grdRep_Click(int row);
    void cmdCopy_Click();
    void cmdDelete_Click();
    void cmdExit_Click();

    FlexGrid* grdRep;
    QPushButton* cmdCopy;
    QPushButton* cmdDelete;
    QPushButton* cmdExit;

protected:
    void Form_Activate() override;

private:
    void reloadCoagulation();
    QList<RepeatRow> m_rows;
    // The repeats highlighted to be copied (their places in m_rows).
    QSet<int> m_marked;
};

class frmEditToxicology final : public Screen {
    Q_OBJECT
public:
    explicit frmEditToxicology(frmEditAll& entry, QWidget* parent = nullptr);

    // Lists the toxicology tests; false when there are none (the screen is not shown).
    bool Form_Load();
    void g_Click(int row, int col);
    void cmdSave_Click();

    FlexGrid* g;
    QProgressBar* pBar;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

private:
    frmEditAll& m_entry;
};

// Sets the entry screen's repeat viewers and toxicology entry.
void RegisterRepeatScreens();

} // namespace qv
