#pragma once
// The lists of one pair of limits of a department's tests by short name: the
// plausible ranges of biochemistry, immunology and endocrinology, and the
// auto-validation ranges. A click on a limit asks for the new value and
// writes it to the rows of that line alone, over the limits listed.
#include "definitions/DeptTestLists.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QProgressBar;
class QPushButton;

namespace qv {

class FlexGrid;

class LimitListScreen : public Screen {
    Q_OBJECT
public:
    struct Design {
        QString module;
        QString caption;
        LimitKind kind = LimitKind::Plausible;
        bool perVariant = true;  // one row per distinct name, priority and limits
        bool userFont = false;
        const char* grid = "g";
        const char* print = "bPrint";
        const char* exit = "bCancel";
    };
    LimitListScreen(const Design& design, QWidget* parent = nullptr);

    FlexGrid* grid;
    QPushButton* printButton;
    QPushButton* exitButton;
    QProgressBar* pb;

    void FillG();
    void grid_Click();
    void Print_Click();

protected:
    void Form_Activate() override;
    // The department's table prefix.
    virtual QString prefix() const = 0;
    // The question for a limit of the row's short name.
    virtual QString prompt(const QString& shortName, bool high) const = 0;
    // The printed heading.
    virtual QString heading() const = 0;
    // Before the first fill.
    virtual void beforeFill() {}

    Design m_design;

private:
    void editLimit(int row, int col);

    QList<LimitRow> m_rows; // the lines as listed, by the index each grid row holds
    bool m_loaded = false;
    bool m_ascending = false;
};

class PlausibleScreen : public LimitListScreen {
    Q_OBJECT
public:
    PlausibleScreen(const Design& design, const QString& prefix, const QString& heading, QWidget* parent);

protected:
    QString prefix() const override { return m_prefix; }
    QString prompt(const QString& shortName, bool high) const override;
    QString heading() const override { return m_heading; }

private:
    QString m_prefix;
    QString m_heading;
};

class frmBioPlausible : public PlausibleScreen {
    Q_OBJECT
public:
    explicit frmBioPlausible(QWidget* parent = nullptr);
};

class frmImmPlausible : public PlausibleScreen {
    Q_OBJECT
public:
    explicit frmImmPlausible(QWidget* parent = nullptr);
};

class frmEndPlausible : public PlausibleScreen {
    Q_OBJECT
public:
    explicit frmEndPlausible(QWidget* parent = nullptr);
};

// The auto-validation ranges; the opener sets Disp ("Bio", "Imm", "End").
class frmBioAutoVal : public LimitListScreen {
    Q_OBJECT
public:
    explicit frmBioAutoVal(QWidget* parent = nullptr);

    QString Disp;
    QComboBox* cmbSampleType;

protected:
    QString prefix() const override { return Disp; }
    QString prompt(const QString& shortName, bool high) const override;
    QString heading() const override;
    void beforeFill() override;
};

} // namespace qv
