#pragma once
// What the four chemistry tabs of the general entry screen share
// (biochemistry, endocrinology, blood gas, immunology): the records behind the
// grid rows, the patient on show, row colours, the password asked again, the
// split view labels, the outstanding-request grids, the specimen-condition
// boxes, the fasting labels and the comment boxes' keys.
#include "frame/core/Doors.h"
#include "results/BIEResults.h"
#include "results/ChemistryDelta.h"
#include "results/ChemistryStore.h"
#include "results/ChemistryView.h"
#include "results/screens/EditAllTab.h"
#include "results/PrintSelection.h"
#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class FlexGrid;

// Screens the chemistry tabs open that other parts of the program provide
// (repeat viewers, transfers between departments, toxicology, the HbA1c view,
// electrophoresis) and the calculated results. Each is set by the
// module that provides it; a button whose screen is not set does nothing.
struct ChemistrySideScreens {
    // The repeat viewer of a department ("Bio", "End", "Imm", "Bga").
    static inline Door<void(frmEditAll&, const QString& department)> viewRepeats{"ChemistrySideScreens::viewRepeats"};
    // The toxicology entry of the sample.
    static inline Door<void(frmEditAll&)> toxicology{"ChemistrySideScreens::toxicology"};
    // Copying biochemistry results to endocrinology (true) or immunology (false).
    static inline Door<void(frmEditAll&, bool toEndocrinology)>
        copyFromBiochemistry{"ChemistrySideScreens::copyFromBiochemistry"};
    // The full data of the sample's HbA1c result, with the result of the row clicked.
    static inline Door<void(frmEditAll&, qint64 sample, const QString& result)>
        hba1cView{"ChemistrySideScreens::hba1cView"};
    static inline Door<void(frmEditAll&)> orderPhoresis{"ChemistrySideScreens::orderPhoresis"};
    static inline Door<void(frmEditAll&)> phoresisComments{"ChemistrySideScreens::phoresisComments"};
    // Results worked out from others when a tab loads ("Bio", "End", "Imm"):
    // true when results were stored and the tab must read them again.
    static inline Door<bool(frmEditAll&, const QString& department, BIEResults& results)>
        calculated{"ChemistrySideScreens::calculated"};
    // The value the add row offers for a biochemistry test chosen there (the
    // eGFR of the sample's creatinine); nothing to leave the value box alone.
    static inline Door<std::optional<QString>(frmEditAll&, const QString& code)>
        addRowValue{"ChemistrySideScreens::addRowValue"};
};

// Controls of the chemistry tabs.
namespace chemui {
QPushButton* button(const QString& name, const QString& caption);
QComboBox* combo(const QString& name, bool editable);
// A list box that takes a choice from its list only: typed keys are dropped.
void listOnly(QComboBox* c);
} // namespace chemui

// The logged-on user's colours of high, low and implausible results.
struct UserColours {
    QColor highBack, highFore, lowBack, lowFore, plasBack, plasFore;
    static UserColours current();
};

class ChemistryTab : public EditAllTab {
public:
    ChemistryTab(frmEditAll& screen, int tab, ChemTab department);

    ChemTab department() const { return m_dept; }
    QWidget* page() override { return m_page; }

    // The test codes of the rows on show (print validation).
    QStringList shownCodes() const;
    // The records behind the rows of the grid, in grid order.
    const QList<BIEResult>& shownRecords() const { return m_records; }

protected:
    // The grid of the tab and the record of one of its data rows (null for the
    // heading, an empty row or a row without record).
    virtual FlexGrid* resultGrid() const = 0;
    const BIEResult* recordOfRow(int row) const;
    QString codeOfRow(int row) const { const BIEResult* r = recordOfRow(row); return r ? r->Code : QString(); }
    // Appends a grid row for a record (texts joined by tabs) and returns its row.
    int addRecordRow(const BIEResult& r, const QString& tabbedText);
    void clearRecords();

    qint64 sample() const;
    DeltaPatient patient() const;
    bool sexKnown() const;
    // The category of the endocrinology and immunology ranges: the frame's box, or "Default".
    QString category() const;

    void paintRow(FlexGrid* g, int row, RowColour colour, int firstCol, int lastCol) const;
    // The tab's save button: stores the tab with `save`, then the comment
    // boxes and the recently used samples, and disables the button; true when
    // it was stored (false for no sample, or a failure the trap logged).
    bool saveButton(const QString& procedure, const std::function<void()>& save);
    virtual void setSaveEnabled(bool on) = 0;
    // Asks for the user's password again; true when it is the user's.
    static bool passwordAgain(const QString& prompt);
    static void setValidateCaption(QPushButton* b, bool valid);
    // After a tab's validation or its withdrawal: asks about other unsaved
    // changes, then loads the sample of that number (false when a save was
    // refused and the sample on show stays as it is).
    bool reloadSample(qint64 number);
    // Reloads this tab, keeping the comment boxes as they are.
    void reload();

    // Split view labels: "Viewing All", "Viewing Primary Split", "Viewing Secondary Split".
    static QLabel* makeSplitLabel(const QString& name);
    static void setSplit(QLabel* l, const QString& word); // "All", "Pri", "Sec"; another word leaves it
    static QString splitWord(const QLabel* l);            // the first of "All", "Pri", "Sec" in the caption
    static void cycleSplit(QLabel* l);
    QStringList splitCodes(const QLabel* l) const;

    // Outstanding requests: one "Outstanding" column; the code of each row kept with it.
    static FlexGrid* makeOutstandingGrid(const QString& name);
    void loadOutstanding(FlexGrid* g);
    void outstandingClick(FlexGrid* g);

    // The six specimen-condition boxes, named by the prefixes given (oH... / Ih_0...).
    static std::array<QCheckBox*, 6> makeConditionBoxes(QGroupBox* frame, const QStringList& names);
    static SpecimenCondition conditionOf(const std::array<QCheckBox*, 6>& boxes);
    static void showCondition(const std::array<QCheckBox*, 6>& boxes, const SpecimenCondition& c);

    // The random-or-fasting label: "Random Sample" or "Fasting Sample".
    static QLabel* makeFastingLabel(const QString& name);
    static bool saysFasting(const QLabel* l);
    static void setFastingCaption(QLabel* l, bool fasting);

    // Comment box keys: keyDown sees F2/F3 (returns true to swallow);
    // typing passes the free-text filter while filterOn() says so; typed edits
    // call changed().
    void hookCommentBox(QPlainTextEdit* box, std::function<bool(int key)> keyDown, std::function<bool()> filterOn,
                        std::function<void()> changed);

    // A result reads "VALID" on its button: shown records exist and every one is valid.
    bool allShownValid() const;

    ChemTab m_dept;
    QWidget* m_page = nullptr;
    QList<BIEResult> m_records;
};

} // namespace qv
