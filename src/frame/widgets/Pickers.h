#pragma once
// Small modal pickers that screens open for one value: a pick list, a date of
// birth for the patient search, a date and time, a line of comment and a
// canned comment.
#include "frame/widgets/Screen.h"
#include <QStringList>

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

namespace qv {

class EditRecord;

// A pick list. The caller creates it, fills it, shows it modally and reads
// ReturnValue. A queued text answer (BoxHook::push("text")) is taken as the
// entry chosen.
class fvqxDBox : public Screen {
    Q_OBJECT
public:
    explicit fvqxDBox(QWidget* parent = nullptr);
    void setOptions(const QStringList& options);
    void setPrompt(const QString& prompt);
    // "List" allows only listed entries; anything else allows free text.
    void setListOrCombo(const QString& mode);
    QString dBOX(const QString& prompt);
    QString ReturnValue() const { return m_return; }

    QLabel* lPrompt;
    QComboBox* optOptions;
    QPushButton* bOK;
    QPushButton* bCancel;

protected:
    bool answerFromHook(long code, const QString& text, bool closed) override;

private:
    QString m_return;
    QString m_mode;
    QObject* m_filter = nullptr;
};

// A date of birth for the search by name and date of birth. "Ok" and "Cancel"
// hide it; the caller reads txtDoB and tolerance(). Cancel empties txtDoB and
// says so (cancelled), so that the caller can set its search back to names.
class frmGetDoB : public Screen {
    Q_OBJECT
public:
    explicit frmGetDoB(QWidget* parent = nullptr);
    // The tolerance in years when the fuzzy search is chosen, else 0.
    int tolerance() const;

    QLineEdit* txtDoB;
    QGroupBox* fraOptions;
    QRadioButton* optExact;
    QRadioButton* optFuzzy;
    QLabel* lblSearch;
    QLabel* lblWithin;
    QLabel* lblYears;
    QSpinBox* udWithin;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

Q_SIGNALS:
    void cancelled();

private:
    void txtDoB_Change();
    void setFuzzy(bool fuzzy);

    // The date "Ok" would give back: the box's text after six figures were
    // typed, else empty.
    QString m_ready;
    EditRecord* m_typed = nullptr;
};

// A date and time (DateVal in and out, "dd/mm/yyyy hh:mm").
class frmEnterDate : public Screen {
    Q_OBJECT
public:
    explicit frmEnterDate(QWidget* parent = nullptr);
    QString DateVal;
    QCalendarWidget* cal;
    QTimeEdit* dtTime;
    QPushButton* cmdSave;

protected:
    void Form_Activate() override;
};

// A line of comment: the caller writes txtComment, shows the box, reads it back.
class frmEnterComment : public Screen {
    Q_OBJECT
public:
    explicit frmEnterComment(QWidget* parent = nullptr);
    QLineEdit* txtComment;
    QPushButton* cmdSave;
};

// A canned comment: the caller fills lstComm and sets f (itself) and T (the
// text box, a QLineEdit, QTextEdit or QPlainTextEdit); a click on an entry
// appends its text to T and unloads the box.
class frmMessages : public Screen {
    Q_OBJECT
public:
    explicit frmMessages(QWidget* parent = nullptr);
    QWidget* f = nullptr;
    QWidget* T = nullptr;
    QListWidget* lstComm;

    void lstComm_Click(int row);
};

// Shows the texts (each trimmed) in frmMessages for the screen owner; the
// entry clicked is appended to box. Returns once the box is closed.
void PickCannedComment(QWidget* owner, QWidget* box, const QStringList& texts);

} // namespace qv
