/*
 * Asks the user questions in modal boxes and hands back the answer as a plain value: a button
 * number, a text or a masked time. Each asking function first looks at BoxHook; a waiting code,
 * text or closed answer is taken and recorded, and no box is built. Otherwise a box is made on the
 * stack, its fields are filled, and runModal shows it. The click handlers put the answer in RetVal
 * before they hide the box, so the caller reads it once runModal returns. Fields must be set
 * before the show, because the show event is where they are turned into what the user sees.
 */
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

namespace {

// Changes the Window colour alone, so buttons and edit boxes inside the widget keep their own
// backgrounds.
void paintBack(QWidget* w, long stored)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colourFromStored(stored));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Serves the path where BoxHook answers and no box is shown, hence `answered` is true from the
// start. The caller still has to put the answer itself in.
ShownBox recordOf(const QString& kind, const QString& text, const QString& caption, long flags)
{
    ShownBox r;
    r.kind = kind;
    r.text = text;
    r.caption = caption;
    r.flags = flags;
    r.answered = true;
    return r;
}

} // namespace

// ---------------------------------------------------------------- fvqxMsgBox

fvqxMsgBox::fvqxMsgBox(QWidget* parent) : Screen(parent)
{
    // All seven buttons and four icons are made here, hidden; prepare() later shows those the
    // flags ask for.
    setObjectName(QStringLiteral("fvqxMsgBox"));
    setModal(true);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    // Plain text keeps a message such as "Was '<Blank>'" from ConfirmDemographicChange readable;
    // with automatic detection the label could take the angle brackets for markup.
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setMinimumWidth(280);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Entry 0 is unused so that a caption's index is also the button's return value: 2 is
    // "&Cancel" and vbCancel.
    static const char* captions[8] = {nullptr, "O. K.", "&Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"};
    for (int k = 1; k <= 7; ++k) {
        b[k] = new QPushButton(QString::fromLatin1(captions[k]), this);
        b[k]->setObjectName(QStringLiteral("b_%1").arg(k));
        b[k]->setAutoDefault(true);
        b[k]->setVisible(false);
        // `k` is captured by value, since the loop has moved on by the time of a click. A box
        // closed without a click leaves RetVal at 0.
        connect(b[k], &QPushButton::clicked, this, [this, k] {
            RetVal = k;
            hideScreen();
        });
    }
    const QStyle::StandardPixmap pics[4] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                            QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation};
    auto* icons = new QVBoxLayout;
    for (int k = 0; k < 4; ++k) {
        // The order of `pics` must follow the icon flags: k = 2 gives 16 * 3 = 48, vbExclamation,
        // and so the warning picture.
        const int flag = 16 * (k + 1);
        i[flag] = new QLabel(this);
        i[flag]->setObjectName(QStringLiteral("i_%1").arg(flag));
        i[flag]->setPixmap(style()->standardIcon(pics[k]).pixmap(32, 32));
        i[flag]->setVisible(false);
        icons->addWidget(i[flag]);
    }
    icons->addStretch();

    // One column of buttons at the right edge, each in its fixed row.
    auto* buttons = new QGridLayout;
    // Buttons share rows (O. K., Abort and Yes are all in row 0), but no two of the same set do:
    // Yes, No, Cancel take rows 0, 1, 2. A new set must keep to this or its buttons would lie on
    // top of each other.
    const int rowOf[8] = {0, 0, 2, 0, 1, 2, 0, 1};
    for (int k = 1; k <= 7; ++k)
        buttons->addWidget(b[k], rowOf[k], 0);
    // Keeps the height of a row whose buttons are hidden. With O. K. and Cancel, row 1 is empty,
    // yet Cancel stays in the third place.
    for (int r = 0; r < 3; ++r)
        buttons->setRowMinimumHeight(r, b[1]->sizeHint().height());
    // The empty row below takes the spare height of a long message, so the buttons stay together
    // at the top.
    buttons->setRowStretch(3, 1);

    auto* main = new QHBoxLayout(this);
    main->addLayout(icons);
    main->addWidget(lblMessage, 1);
    main->addLayout(buttons);

    // Tab order: No, O. K., Cancel, Yes, Abort, Retry, Ignore.
    const int order[7] = {7, 1, 2, 6, 3, 4, 5};
    for (int k = 0; k + 1 < 7; ++k)
        setTabOrder(b[order[k]], b[order[k + 1]]);
}

void fvqxMsgBox::setBackColour(long stored)
{
    paintBack(this, stored);
}

// The order within a list matters: prepare() counts the default button along it. A number outside
// the six sets gives an empty list, and then no button is shown, focused or tied to Escape.
QList<int> fvqxMsgBox::buttonsOfSet(long set)
{
    switch (set) {
    case vbOKOnly: return {1};
    case vbOKCancel: return {1, 2};
    case vbAbortRetryIgnore: return {3, 4, 5};
    case vbYesNoCancel: return {6, 7, 2};
    case vbYesNo: return {6, 7};
    case vbRetryCancel: return {4, 2};
    default: return {};
    }
}

// Reads the public fields once, at the first show; changing them afterwards has no effect on the
// box.
void fvqxMsgBox::prepare()
{
    if (m_prepared)
        return;
    // Set before the work, so a failure part-way is not followed by a second try at the next show.
    m_prepared = true;
    trap(QStringLiteral("fvqxMsgBox"), QStringLiteral("Form_Activate"), [&] {
        if (MsgFontSize != 0) {
            QFont f = lblMessage->font();
            f.setPointSize(MsgFontSize);
            lblMessage->setFont(f);
        }
        // The test also guards the array: combined icon flags such as 16 + 64 = 80 would point
        // past the end of `i`, and the entries between the four icons are null.
        if (ShowIcon == 16 || ShowIcon == 32 || ShowIcon == 48 || ShowIcon == 64)
            i[ShowIcon]->setVisible(true);
        lblMessage->setText(Message);

        // DisplayButtons holds the set number alone here; iMsg has already masked off the icon and
        // default button bits.
        const QList<int> set = buttonsOfSet(DisplayButtons);
        for (int k : set)
            b[k]->setVisible(true);
        // Escape presses the cancelling choice: Cancel, No, Abort, or O. K. when it stands alone.
        if (DisplayButtons == vbOKOnly)
            setCancelButton(b[1]);
        else if (set.contains(2))
            setCancelButton(b[2]);
        else if (set.contains(7))
            setCancelButton(b[7]);
        else if (set.contains(3))
            setCancelButton(b[3]);
        // The button that Enter presses carries the focus mark from the start,
        // not only after the first Tab.
        setAttribute(Qt::WA_KeyboardFocusChange);

        QPushButton* focus = nullptr;
        // With vbYesNo + vbDefaultButton2, 256 / 256 = 1 picks set[1], which is No.
        // vbDefaultButton1 is 0 and so counts as no choice at all.
        const int nth = int(DefaultButton / 256); // 1, 2 or 3: the second, third or fourth button
        if (nth > 0 && nth < set.size())
            focus = b[set[nth]];
        // Without a usable choice the first button in tab order wins, not the first of the set:
        // Yes/No starts on No, and Retry/Cancel on Cancel. A number beyond the set, such as
        // vbDefaultButton4 with three buttons, ends here too.
        if (!focus) {
            const int order[7] = {7, 1, 2, 6, 3, 4, 5};
            for (int k : order)
                if (set.contains(k)) {
                    focus = b[k];
                    break;
                }
        }
        if (focus) {
            focus->setDefault(true);
            focus->setFocus();
            // The choice Enter makes is plain to see, not only a faint
            // focus frame (a "No" that validates nothing, say).
            QFont f = focus->font();
            f.setBold(true);
            focus->setFont(f);
        }
    });
}

void fvqxMsgBox::showEvent(QShowEvent* e)
{
    prepare();
    Screen::showEvent(e);
}

long iMsg(const QString& Message, long Flags, const QString& Caption, long BackColour, int FontSize)
{
    // Declared outside the trapped block, so 0 is what the caller gets unless an answer is
    // reached.
    long result = 0;
    trap(QStringLiteral("basBoxes"), QStringLiteral("iMsg"), [&] {
        const ShownBox rec = recordOf(QStringLiteral("iMsg"), Message, Caption, Flags);
        using K = BoxHook::Answer::Kind;
        // Looks at the kind before taking anything. Any other kind is left alone here and the real
        // box is shown.
        const K k = BoxHook::nextKind();
        if (k == K::Code || k == K::Closed || k == K::Text) {
            const BoxHook::Answer a = BoxHook::take();
            // A code is returned even when the box would not have that button; the mismatch only
            // logs a warning. Closed and text answers leave the result at 0.
            if (a.kind == K::Code) {
                result = a.code;
                if (!fvqxMsgBox::buttonsOfSet(Flags & 7).contains(int(a.code)))
                    qWarning("Answer %ld given to a message box without that button: %s", a.code, qPrintable(Message));
            } else if (a.kind == K::Text) {
                qWarning("A text answer was given to a message box: %s", qPrintable(Message));
            }
            ShownBox r = rec;
            r.answer = qlonglong(result);
            BoxHook::record(r);
            return;
        }
        fvqxMsgBox box(QApplication::activeWindow());
        box.MsgFontSize = FontSize;
        box.setBackColour(BackColour);
        // The flags are one sum split by masks: vbYesNo + vbQuestion + vbDefaultButton2 = 292
        // gives 4 for the buttons, 256 for the default and 32 for the icon.
        box.DisplayButtons = Flags & 7;
        box.DefaultButton = Flags & 0x300;
        box.ShowIcon = Flags & 0x70;
        box.Message = Message;
        box.setWindowTitle(Caption);
        runModal(box, QStringLiteral("iMsg"), Message, Caption);
        result = box.RetVal;
        // The record made by runModal gets the box's own result and flags.
        if (ShownBox* r = BoxHook::lastRecord()) {
            r->flags = Flags;
            r->answer = qlonglong(result);
        }
    });
    return result;
}

// -------------------------------------------------------------- fvqxInputBox

fvqxInputBox::fvqxInputBox(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("fvqxInputBox"));
    setModal(true);
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    lblPrompt->setTextFormat(Qt::PlainText);
    txtInput = new QLineEdit(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    cmdOK = new QPushButton(QStringLiteral("O. K."), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Cancel from becoming the default button when it gets the focus, so the default stays
    // with O. K.
    cmdCancel->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(lblPrompt, 1);
    top->addLayout(buttons);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(txtInput);
    setMinimumWidth(360);

    // Answered is what tells an empty text accepted with O. K. from a cancelled box, as RetVal is
    // empty in both cases.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        RetVal = txtInput->text();
        Answered = true;
        hideScreen();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        RetVal.clear();
        Answered = false;
        hideScreen();
    });
}

// PassWord is read here and not in the constructor, because callers set it after the box is made.
// Both branches set echo and style, so a box shown again without PassWord goes back to plain text.
void fvqxInputBox::showEvent(QShowEvent* e)
{
    trap(QStringLiteral("fvqxInputBox"), QStringLiteral("Form_Activate"), [&] {
        if (PassWord) {
            txtInput->setEchoMode(QLineEdit::Password);
            // 42 is the character code of "*".
            txtInput->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        } else {
            txtInput->setEchoMode(QLineEdit::Normal);
            txtInput->setStyleSheet(QString());
        }
        // A default text is selected whole, so the first key typed replaces it.
        txtInput->selectAll();
        txtInput->setFocus();
    });
    Screen::showEvent(e);
}

std::optional<QString> iBOXOrCancel(const QString& Prompt, const QString& Caption, const QString& Default,
                                    bool PassWord)
{
    std::optional<QString> result;
    trap(QStringLiteral("basBoxes"), QStringLiteral("iBOX"), [&] {
        using K = BoxHook::Answer::Kind;
        const K k = BoxHook::nextKind();
        // Only a text answer fills the result. Closed and vbCancel both leave it without a value,
        // as pressing Cancel does; another code does the same but logs a warning.
        if (k == K::Code || k == K::Closed || k == K::Text) {
            const BoxHook::Answer a = BoxHook::take();
            if (a.kind == K::Text)
                result = a.text;
            else if (a.kind == K::Code && a.code != vbCancel)
                qWarning("A code was given to an input box: %s", qPrintable(Prompt));
            // For a password the record carries flag 1 and no answer, so the typed text does not
            // end up in it.
            ShownBox r = recordOf(QStringLiteral("iBOX"), Prompt, Caption, PassWord ? 1 : 0);
            if (!PassWord)
                r.answer = result.value_or(QString());
            BoxHook::record(r);
            return;
        }
        fvqxInputBox box(QApplication::activeWindow());
        box.setWindowTitle(Caption);
        box.lblPrompt->setText(Prompt);
        box.txtInput->setText(Default);
        box.PassWord = PassWord;
        runModal(box, QStringLiteral("iBOX"), Prompt, Caption);
        if (box.Answered)
            result = box.RetVal;
        // Follows the same rule as the hook path: a password is replaced by an empty QVariant. A
        // cancelled box and an empty answer are both recorded as an empty text.
        if (ShownBox* r = BoxHook::lastRecord()) {
            r->flags = PassWord ? 1 : 0;
            r->answer = PassWord ? QVariant() : QVariant(result.value_or(QString()));
        }
    });
    return result;
}

// For callers to whom Cancel and an empty answer mean the same; both come back as an empty string.
QString iBOX(const QString& Prompt, const QString& Caption, const QString& Default, bool PassWord)
{
    return iBOXOrCancel(Prompt, Caption, Default, PassWord).value_or(QString());
}

// ----------------------------------------------------------- frmvqxInputTime

frmvqxInputTime::frmvqxInputTime(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmvqxInputTime"));
    setModal(true);
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    lblPrompt->setTextFormat(Qt::PlainText);
    txtIP = new QLineEdit(this);
    txtIP->setObjectName(QStringLiteral("txtIP"));
    // Four digits around a fixed colon, with "_" shown for each one still open. The mask checks
    // for digits, not for the range of hours or minutes.
    txtIP->setInputMask(QStringLiteral("99:99;_"));
    cmdOK = new QPushButton(QStringLiteral("O. K."), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(lblPrompt);
    left->addWidget(txtIP);
    left->addStretch();
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // displayText() keeps the "_" of open places, so the result has five characters whatever
        // was filled in: "14" alone gives "14:__", where text() would drop the blanks.
        RetVal = txtIP->displayText();
        hideScreen();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        RetVal.clear();
        hideScreen();
    });
}

// Emptied at every show, and the cursor put at the first hour digit; in a masked box it could
// otherwise stand further along.
void frmvqxInputTime::showEvent(QShowEvent* e)
{
    txtIP->clear();
    txtIP->setFocus();
    txtIP->setCursorPosition(0);
    Screen::showEvent(e);
}

QString iTIME(const QString& Prompt, const QString& Caption, const QString& /*Default*/)
{
    QString result;
    trap(QStringLiteral("basBoxes"), QStringLiteral("iTIME"), [&] {
        using K = BoxHook::Answer::Kind;
        const K k = BoxHook::nextKind();
        // A text answer is passed on as given, without going through the mask. A code or a closed
        // answer gives an empty string, like Cancel.
        if (k == K::Code || k == K::Closed || k == K::Text) {
            const BoxHook::Answer a = BoxHook::take();
            if (a.kind == K::Text)
                result = a.text;
            ShownBox r = recordOf(QStringLiteral("iTIME"), Prompt, Caption, 0);
            r.answer = result;
            BoxHook::record(r);
            return;
        }
        frmvqxInputTime box(QApplication::activeWindow());
        box.setWindowTitle(Caption);
        box.lblPrompt->setText(Prompt);
        runModal(box, QStringLiteral("iTIME"), Prompt, Caption);
        result = box.RetVal;
        if (ShownBox* r = BoxHook::lastRecord())
            r->answer = result;
    });
    return result;
}

bool ConfirmDemographicChange(const QString& Field, const QString& OldValue, const QString& NewValue,
                              const QString& /*SampleID*/)
{
    bool refused = false;
    trap(QStringLiteral("basBoxes"), QStringLiteral("ConfirmDemographicChange"), [&] {
        // A value of blanks only is shown as <Blank>; any other is shown untrimmed between the
        // quotes, so a change in leading or trailing spaces can be seen. An empty old name and a
        // new "Smith" read "Was '<Blank>'" and "Now 'Smith'".
        const QString o = OldValue.trimmed().isEmpty() ? QStringLiteral("<Blank>") : OldValue;
        const QString n = NewValue.trimmed().isEmpty() ? QStringLiteral("<Blank>") : NewValue;
        const QString msg = QStringLiteral("Patients ") + Field + QStringLiteral(" has changed!\n") +
                            QStringLiteral("Was '") + o + QStringLiteral("'\n") + QStringLiteral("Now '") + n +
                            QStringLiteral("'\n") + QStringLiteral("To accept this change, Press 'OK'");
        // No default button is asked for, so Enter starts on O. K. and accepts the change, while
        // Escape presses Cancel and the function returns true.
        refused = iMsg(msg, vbOKCancel + vbCritical, QStringLiteral("Critical Warning"), BoxColour) == vbCancel;
    });
    return refused;
}

} // namespace qv

#include "moc_basBoxes.cpp"
