#pragma once
// The analyser flag screens: frmHaemErrors lists the flags of the sample's
// current result, frmHaemErrorsRep those of one repeat run. Both show the
// flags as lists (system, morphology) or as a grid, as option
// HaemFlagsDefaultView says, and list them once, when first activated.
#include "frame/widgets/Screen.h"
#include "results/HaemFlags.h"
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class HaemFlagScreen : public Screen {
    Q_OBJECT
public:
    explicit HaemFlagScreen(QWidget* parent = nullptr);

    // The sample (the entry screen's sample number).
    QString SampleID;
    // Lists the flags (run by the first activation).
    void FillLists();
    void optList_Click();
    void optGrid_Click();

    QListWidget* List1;
    QListWidget* List2;
    QLabel* lblSystem;
    QLabel* lblMorph;
    QLabel* Analyser;
    FlexGrid* gFlags;
    QRadioButton* optList;
    QRadioButton* optGrid;
    QPushButton* bCancel;

protected:
    void Form_Activate() override;
    virtual HaemFlagListing listing() const = 0;
    virtual bool labelsShown() const = 0;

private:
    bool m_listed = false;
};

class frmHaemErrors : public HaemFlagScreen {
    Q_OBJECT
public:
    explicit frmHaemErrors(QWidget* parent = nullptr);
    // The CELL-DYN flag bit mask, as text.
    QString ErrorNumber;

protected:
    HaemFlagListing listing() const override;
    bool labelsShown() const override;
};

class frmHaemErrorsRep : public HaemFlagScreen {
    Q_OBJECT
public:
    explicit frmHaemErrorsRep(QWidget* parent = nullptr);
    // The repeat's run time, "dd/MMM/yyyy HH:mm:ss".
    QString Datetime;
    QString ErrorNumber;

protected:
    HaemFlagListing listing() const override;
    bool labelsShown() const override;
};

} // namespace qv
