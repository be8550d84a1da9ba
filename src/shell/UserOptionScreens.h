#pragma once
// The user option and confirmation screens.
//
// frmConfirmMessages: which changed patient details the microbiology entry
// screen asks about (opened from its Lists > Messages):
//   qv::Screen::instance<qv::frmConfirmMessages>().showModal();
// frmFormOpt: the logged-on user's tab order of the general entry and
// histology screens, font, range colours and tool tips.
// frmUserOpt: the logged-on user's own option rows.
// Nothing in the program opens the last two; each opens the same way.
#include "frame/widgets/Screen.h"
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

// ---- the controls of another screen, for the tab-order list

struct FormControl {
    QString name;     // objectName (an array element as name_index)
    QString tag;      // what the control is for (property "Tag")
    int tabIndex = 0; // position in the screen's tab order
    bool visible = true;
};

// The text boxes and buttons of a screen, in tab order: its line edits and
// push buttons that take the focus by Tab, numbered along the focus chain.
QList<FormControl> ControlsOf(QWidget* form);

// A screen whose controls the tab-order list shows; registered by the area
// that owns the screen ("frmEditAll", "frmEditHisto"). controls() may load it,
// close() unloads it.
struct FormControlSource {
    std::function<QList<FormControl>()> controls;
    std::function<void()> close;
};
void RegisterFormControls(const QString& form, FormControlSource source);
// The controls of a registered screen (none when nobody registered it).
QList<FormControl> FormControls(const QString& form);
void CloseForm(const QString& form);

// ---- the screens

class frmConfirmMessages : public Screen {
    Q_OBJECT
public:
    explicit frmConfirmMessages(QWidget* parent = nullptr);

    QLabel* lblInfo;
    QCheckBox* chkName;
    QCheckBox* chkDoB;
    QCheckBox* chkChart;
    QCheckBox* chkWard;
    QCheckBox* chkClinician;
    QPushButton* cmdSave;     // shown once a box was clicked
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();
    // A tick differs from the option as read.
    bool ticksChanged() const;

protected:
    // Ticks changed and not saved are asked about however the screen is left.
    bool Form_QueryUnload() override;

private:
    QList<QCheckBox*> boxes() const;
    // The options as stored; keepChanged: ticks changed here stay on show.
    void readTicks(bool keepChanged);
    QList<bool> m_ticksRead;
    QStringList m_textsRead; // as GetOptionSetting gave them
};

class frmUserOpt : public Screen {
    Q_OBJECT
public:
    explicit frmUserOpt(QWidget* parent = nullptr);

    FlexGrid* grdOpt;         // "Description", "Option"
    QPushButton* cmdUpdate;   // "Save"
    QPushButton* cmdCancel;

    void Form_Load();
    void grdOpt_Click(int row, int col);
    void cmdUpdate_Click();
    // A value differs from the one read (or last saved).
    bool valuesChanged() const;

protected:
    // Values changed and not saved are asked about on leaving.
    bool Form_QueryUnload() override;

private:
    // After a refused Save: the user's rows as stored now, the values changed
    // here on top.
    void retakeStored();
};

class frmFormOpt : public Screen {
    Q_OBJECT
public:
    enum Column { colForm, colControl, colWhatIs, colTabIndex, colVisible };

    explicit frmFormOpt(QWidget* parent = nullptr);

    QRadioButton* optForm[2];  // "General Chemistry", "Histology"
    FlexGrid* grdForm;
    QPushButton* cmdUp;
    QPushButton* Command2;     // "Down"
    QPushButton* cmdUpdate;    // "Update Tab Order"
    QPushButton* cmdCancel;
    QLineEdit* txtTest;
    QPushButton* cmdFont;
    QPushButton* cmdUpdFont;
    QRadioButton* optCol[2];   // "Fore", "Back"
    QLabel* lblHigh;
    QLabel* lblPlas;
    QLabel* lblLow;
    QPushButton* cmdUpdateCol;
    QRadioButton* optTip[2];   // "Off", "On"

    void Form_Load();
    void optForm_Click(int index);
    void grdForm_Click();
    void cmdUp_Click();
    void Command2_Click();
    void cmdUpdate_Click();
    void lblColour_Click(QLabel* label);
    void cmdUpdateCol_Click();
    void cmdFont_Click();
    void cmdUpdFont_Click();
    void optTip_Click();
    void cmdCancel_Click();

    // The colours as they will be stored: fore and back of low, implausible, high.
    QString storedColour(QLabel* label, bool fore) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // A tab order or colours changed and not updated are asked about on leaving.
    bool Form_QueryUnload() override;
    // However the screen is left: the user's options read again, the general
    // entry screen it listed closed.
    void Form_Unload() override;

private:
    void ListControls();
    void moveLine(int from, int to);
    void paintLabel(QLabel* label);
    // After a refused Update Color: the colours as stored now, those changed here on top.
    void retakeColours();
    int m_form = -1;
    bool m_orderChanged = false;
    bool m_coloursChanged = false;
    struct LabelColours {
        QString fore, back; // stored colour texts
    };
    QHash<QLabel*, LabelColours> m_colours;
    QHash<QLabel*, LabelColours> m_coloursRead; // as the screen opened (or last updated)
};

} // namespace qv
