#pragma once
// The program's own message and input boxes. Every question, warning and
// prompt goes through them; tests answer them through qv::BoxHook.
//
//   if (qv::iMsg("Save changes?", qv::vbYesNo + qv::vbQuestion) == qv::vbYes) ...
//   const QString pw = qv::iBOX("Enter Password!", "Quorvane", "", true);
#include "frame/widgets/Screen.h"
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Button sets (flags & 7), icons (flags & 0x70), default button (flags & 0x300).
inline constexpr long vbOKOnly = 0;
inline constexpr long vbOKCancel = 1;
inline constexpr long vbAbortRetryIgnore = 2;
inline constexpr long vbYesNoCancel = 3;
inline constexpr long vbYesNo = 4;
inline constexpr long vbRetryCancel = 5;
inline constexpr long vbCritical = 16;
inline constexpr long vbQuestion = 32;
inline constexpr long vbExclamation = 48;
inline constexpr long vbInformation = 64;
inline constexpr long vbDefaultButton1 = 0;
inline constexpr long vbDefaultButton2 = 256;
inline constexpr long vbDefaultButton3 = 512;
inline constexpr long vbDefaultButton4 = 768;

// What iMsg returns: the button pressed, 0 when the box was closed without one.
inline constexpr long vbOK = 1;
inline constexpr long vbCancel = 2;
inline constexpr long vbAbort = 3;
inline constexpr long vbRetry = 4;
inline constexpr long vbIgnore = 5;
inline constexpr long vbYes = 6;
inline constexpr long vbNo = 7;

// Background colours of the boxes (stored colour numbers).
inline constexpr long BoxColour = 0xC0C000;
inline constexpr long WarningColour = 0x0000FF;

// The message box. fontSize 0 keeps the design size.
long iMsg(const QString& Message, long Flags = vbOKOnly, const QString& Caption = QStringLiteral("Quorvane"),
          long BackColour = BoxColour, int FontSize = 0);
// The input box: the text as typed on "O. K.", empty on "Cancel" or when closed.
// PassWord echoes every character as "*".
QString iBOX(const QString& Prompt, const QString& Caption = QStringLiteral("Quorvane"),
             const QString& Default = QString(), bool PassWord = false);
// The input box for a caller that must tell "Cancel" from an empty answer: the
// text as typed on "O. K." (possibly empty); nothing on "Cancel" or when the
// box is closed, so the caller leaves its value as it was. Tests answer with
// BoxHook::push(text) and BoxHook::pushCancel().
std::optional<QString> iBOXOrCancel(const QString& Prompt, const QString& Caption = QStringLiteral("Quorvane"),
                                    const QString& Default = QString(), bool PassWord = false);
// The time box: the masked text ("14:35", or "__:__" when not filled in) on
// "O. K.", empty on "Cancel". It always opens empty, whatever the default.
QString iTIME(const QString& Prompt, const QString& Caption = QStringLiteral("Quorvane"),
              const QString& Default = QString());
// Asks the user to accept a change of a stored patient detail; true when the
// user refused it (pressed "Cancel").
bool ConfirmDemographicChange(const QString& Field, const QString& OldValue, const QString& NewValue,
                              const QString& SampleID = QString());

// The message box screen.
class fvqxMsgBox : public Screen {
    Q_OBJECT
public:
    explicit fvqxMsgBox(QWidget* parent = nullptr);

    QString Message;
    long DisplayButtons = 0;
    long DefaultButton = 0;
    long ShowIcon = 0;
    int MsgFontSize = 0;
    long RetVal = 0;
    void setBackColour(long stored);

    QLabel* lblMessage;
    QPushButton* b[8] = {};  // b[1] .. b[7]; index = value returned
    QLabel* i[65] = {};      // i[16], i[32], i[48], i[64]

    // Lays the box out for its fields (done when it is shown).
    void prepare();
    // The buttons of the set, in the order of the set.
    static QList<int> buttonsOfSet(long set);

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_prepared = false;
};

// The input box screen.
class fvqxInputBox : public Screen {
    Q_OBJECT
public:
    explicit fvqxInputBox(QWidget* parent = nullptr);
    bool PassWord = false;
    QString RetVal;
    bool Answered = false; // "O. K." was pressed
    QLabel* lblPrompt;
    QLineEdit* txtInput;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* e) override;
    void Form_Deactivate() override { PassWord = false; }
};

// The time box screen.
class frmvqxInputTime : public Screen {
    Q_OBJECT
public:
    explicit frmvqxInputTime(QWidget* parent = nullptr);
    QString RetVal;
    QLabel* lblPrompt;
    QLineEdit* txtIP;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace qv
