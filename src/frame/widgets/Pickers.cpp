/*
 * Builds small modal dialogs in code and leaves the outcome where the opener can pick it up.
 * Constructors create the widgets and connect their signals; the OK, Save and Cancel handlers set
 * the result and then hide the dialog, so the caller reads a member or a box after the modal call
 * returns. The canned comment list differs: a click writes straight into the caller's text box and
 * unloads the list. Handlers that rewrite the widget they listen to block its signals first, since
 * the change would otherwise run them again and undo their work.
 */
#include "frame/core/basDates.h"
#include "frame/widgets/Pickers.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace qv {

namespace {

// Swallows key presses so that an editable combo box can be used as a plain list. Returning true
// stops the event, returning false lets it through: with on set, the letter A is stopped while
// Key_Down still reaches the combo. Backspace, Delete and the Left and Right keys are not among
// the keys let through, so they are stopped too.
class ListOnlyFilter : public QObject {
public:
    using QObject::QObject;
    // Off at first, so the combo takes free text until setListOrCombo() is called with "List".
    bool on = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (!on || e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Navigation keys still open and move through the list.
        return !(k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter ||
                 k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_F4 ||
                 k == Qt::Key_PageUp || k == Qt::Key_PageDown);
    }
};

} // namespace

// ---------------------------------------------------------------- fvqxDBox

fvqxDBox::fvqxDBox(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("fvqxDBox"));
    setWindowTitle(QStringLiteral("Quorvane"));
    lPrompt = new QLabel(this);
    lPrompt->setObjectName(QStringLiteral("lPrompt"));
    lPrompt->setWordWrap(true);
    optOptions = new QComboBox(this);
    optOptions->setObjectName(QStringLiteral("optOptions"));
    optOptions->setEditable(true);
    // Pressing Enter on free text must not add that text to the entries the caller supplied.
    optOptions->setInsertPolicy(QComboBox::NoInsert);
    auto* filter = new ListOnlyFilter(this);
    optOptions->installEventFilter(filter);
    // The line edit is an object of its own, and an event filter sees just the events delivered to
    // the object it is installed on, so the combo and its line edit both get it. The line edit
    // exists here because setEditable(true) has already run.
    if (optOptions->lineEdit())
        optOptions->lineEdit()->installEventFilter(filter);
    bOK = new QPushButton(QStringLiteral("O. K."), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    setCancelButton(bCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lPrompt);
    main->addWidget(optOptions);
    main->addLayout(buttons);
    setMinimumWidth(320);

    connect(bOK, &QPushButton::clicked, this, [this] {
        // The text is stored at this moment, so ReturnValue() does not follow later changes in the
        // combo.
        m_return = optOptions->currentText().trimmed();
        hideScreen();
    });
    connect(bCancel, &QPushButton::clicked, this, [this] {
        // Cancel leaves an empty text, the same value that OK gives for a blank entry; a caller
        // that tests ReturnValue() for emptiness covers both.
        m_return.clear();
        hideScreen();
    });
    // Kept as a plain QObject pointer because the filter's type is local to this source file and
    // the header cannot name it.
    m_filter = filter;
}

void fvqxDBox::setOptions(const QStringList& options)
{
    // Replaces the earlier entries instead of adding to them. Filling an emptied combo makes its
    // first entry current, so OK without a further choice returns that one.
    optOptions->clear();
    optOptions->addItems(options);
}

void fvqxDBox::setPrompt(const QString& prompt) { lPrompt->setText(prompt); }

void fvqxDBox::setListOrCombo(const QString& mode)
{
    m_mode = mode;
    // The cast back is valid because the constructor stores a ListOnlyFilter here and nothing else
    // sets m_filter. The comparison is case sensitive: "list" leaves free typing on.
    static_cast<ListOnlyFilter*>(m_filter)->on = mode == QLatin1String("List");
}

QString fvqxDBox::dBOX(const QString& prompt)
{
    lPrompt->setText(prompt);
    return {};
}

bool fvqxDBox::answerFromHook(long, const QString& text, bool closed)
{
    // Follows the two buttons: closed gives the empty text of Cancel, an answer is trimmed as OK
    // trims it.
    m_return = closed ? QString() : text.trimmed();
    return true;
}

// ---------------------------------------------------------------- frmGetDoB

frmGetDoB::frmGetDoB(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmGetDoB"));
    setWindowTitle(QStringLiteral("Date of Birth"));
    auto* lbl = new QLabel(QStringLiteral("Date of Birth"), this);
    txtDoB = new QLineEdit(this);
    txtDoB->setObjectName(QStringLiteral("txtDoB"));
    fraOptions = new QGroupBox(QStringLiteral("Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    optExact = new QRadioButton(QStringLiteral("Use Exact Date of Birth"), fraOptions);
    optExact->setObjectName(QStringLiteral("optExact"));
    optFuzzy = new QRadioButton(QStringLiteral("Use a 'Fuzzy' Search"), fraOptions);
    optFuzzy->setObjectName(QStringLiteral("optFuzzy"));
    lblSearch = new QLabel(QStringLiteral("Search"), fraOptions);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblWithin = new QLabel(QStringLiteral("1"), fraOptions);
    lblWithin->setObjectName(QStringLiteral("lblWithin"));
    lblYears = new QLabel(QStringLiteral("Year"), fraOptions);
    lblYears->setObjectName(QStringLiteral("lblYears"));
    udWithin = new QSpinBox(fraOptions);
    udWithin->setObjectName(QStringLiteral("udWithin"));
    // The range starts at 1 so that a fuzzy search never yields 0, the value tolerance() uses for
    // an exact one.
    udWithin->setRange(1, 10);
    // The value is set before the signal is connected, so the starting texts "1" and "Year" given
    // to the labels above have to agree with it by hand.
    udWithin->setValue(1);
    cmdOK = new QPushButton(QStringLiteral("Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* within = new QHBoxLayout;
    within->addWidget(lblSearch);
    within->addWidget(lblWithin);
    within->addWidget(udWithin);
    within->addWidget(lblYears);
    within->addStretch();
    auto* fl = new QVBoxLayout(fraOptions);
    fl->addWidget(optExact);
    fl->addWidget(optFuzzy);
    fl->addLayout(within);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lbl);
    main->addWidget(txtDoB);
    main->addWidget(fraOptions);
    main->addLayout(buttons);

    connect(txtDoB, &QLineEdit::textChanged, this, [this] { txtDoB_Change(); });
    // Both radio buttons share one parent and so exclude each other. Choosing optExact switches
    // optFuzzy off, which makes this one connection enough for both directions.
    connect(optFuzzy, &QRadioButton::toggled, this, [this](bool on) { setFuzzy(on); });
    // The label is more than a display, because tolerance() reads the number from it. A value of 3
    // gives "3" and "Years", a value of 1 gives "1" and "Year".
    connect(udWithin, &QSpinBox::valueChanged, this, [this](int v) {
        lblWithin->setText(QString::number(v));
        lblYears->setText(v == 1 ? QStringLiteral("Year") : QStringLiteral("Years"));
    });
    // A date of birth typed as "Ok" takes it is asked about when the dialog is
    // left another way (Cancel, Escape, the close box): Yes searches with it,
    // No gives it up, Cancel stays. Nothing typed: nothing is asked.
    m_typed = new EditRecord(this, QStringLiteral("The date of birth typed"));
    // The record looks at m_ready and not at the text in the box, so a half-typed date counts as
    // nothing typed. The setter blocks the box's signals, because txtDoB_Change() would clear
    // m_ready again, and therefore sets the text, m_ready and the Ok button together itself.
    m_typed->bindCustom(
        QStringLiteral("txtDoB"), [this] { return m_ready; },
        [this](const QString& date) {
            const QSignalBlocker block(txtDoB);
            txtDoB->setText(date);
            m_ready = date;
            cmdOK->setEnabled(!date.isEmpty());
        },
        {}, BoxRule::asTyped(), QStringLiteral("Date of Birth"));
    m_typed->takeState();
    leaveGuard().watch(m_typed);
    leaveGuard().setQuestion(QStringLiteral("Search with the date of birth typed?"));
    leaveGuard().setSave([this] {
        m_typed->takeState();
        return true;
    });

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The accepted date becomes the record's state before the dialog hides, so that it is not
        // asked about as typing left behind.
        m_typed->takeState();
        hideScreen();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (!leaveGuard().mayLeave())
            return;
        // Yes kept the date typed: the search goes on with it.
        if (!m_ready.isEmpty()) {
            hideScreen();
            return;
        }
        // Reached when no complete date is held. The box is emptied before the signal goes out, so
        // a slot connected directly to cancelled() already reads an empty txtDoB.
        txtDoB->clear();
        Q_EMIT cancelled();
        hideScreen();
    });
    optFuzzy->setChecked(true);
    setFuzzy(true);
}

// Runs on each change of the text and first withdraws the previous date, so Ok is lit just for the
// text that was last converted. After five characters Ok is off and m_ready empty; the sixth
// triggers the conversion, the box shows the result and Ok lights. Changing a character in a
// converted text of another length withdraws the date again.
void frmGetDoB::txtDoB_Change()
{
    trap(QStringLiteral("frmGetDoB"), QStringLiteral("txtDoB_Change"), [&] {
        cmdOK->setEnabled(false);
        m_ready.clear();
        const QString t = txtDoB->text();
        if (t.size() == 6) {
            const QString converted = Convert62Date(t, 2);
            if (converted != t) {
                // Without the block, setText() would re-enter this method with the converted text,
                // and a text no longer six characters long would end with the date withdrawn.
                const QSignalBlocker block(txtDoB);
                txtDoB->setText(converted);
            }
            m_ready = txtDoB->text();
            cmdOK->setEnabled(true);
        }
    });
}

// Greys the year controls for an exact search. The enabled state carries meaning beyond looks:
// tolerance() takes it from lblWithin to tell the two searches apart, so lblWithin has to stay in
// this list.
void frmGetDoB::setFuzzy(bool fuzzy)
{
    for (QWidget* w : {static_cast<QWidget*>(lblSearch), static_cast<QWidget*>(lblWithin),
                       static_cast<QWidget*>(lblYears), static_cast<QWidget*>(udWithin)})
        w->setEnabled(fuzzy);
    for (QLabel* l : {lblSearch, lblYears}) {
        QFont f = l->font();
        f.setBold(fuzzy);
        l->setFont(f);
    }
}

int frmGetDoB::tolerance() const
{
    // With the spin box at 3 this gives 3 for a fuzzy search and 0 for an exact one. It still
    // works after the dialog is hidden, since hiding does not change isEnabled(); disabling the
    // surrounding group box would, and would give 0.
    return lblWithin->isEnabled() ? lblWithin->text().toInt() : 0;
}

// ---------------------------------------------------------------- frmEnterDate

frmEnterDate::frmEnterDate(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEnterDate"));
    setWindowTitle(QStringLiteral("Quorvane"));
    cal = new QCalendarWidget(this);
    cal->setObjectName(QStringLiteral("cal"));
    cal->setSelectedDate(QDate::currentDate());
    dtTime = new QTimeEdit(this);
    dtTime->setObjectName(QStringLiteral("dtTime"));
    dtTime->setDisplayFormat(QStringLiteral("HH:mm"));
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dtTime);
    bottom->addStretch();
    bottom->addWidget(cmdSave);
    auto* main = new QVBoxLayout(this);
    main->addWidget(cal);
    main->addLayout(bottom);

    // Writes date and time together whichever of the two was changed, padded to two figures, so
    // five past nine ends in "09:05". DateVal is thus always replaced as a whole here.
    auto stamp = [this] {
        DateVal = cal->selectedDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                  dtTime->time().toString(QStringLiteral("HH:mm"));
        cmdSave->setFocus();
    };
    connect(cal, &QCalendarWidget::clicked, this, stamp);
    connect(dtTime, &QTimeEdit::timeChanged, this, stamp);
    connect(cmdSave, &QPushButton::clicked, this, [this] { hideScreen(); });
}

// Shows the caller's DateVal in the calendar and the time box, or the present moment if it is
// empty or in none of the formats tried.
void frmEnterDate::Form_Activate()
{
    trap(QStringLiteral("frmEnterDate"), QStringLiteral("Form_Activate"), [&] {
        // Showing a value must not count as choosing one. Unblocked, setTime() could run the stamp
        // handler, which would rewrite DateVal and move the focus to the Save button.
        const QSignalBlocker b1(cal), b2(dtTime);
        QDateTime when;
        for (const char* fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "dd/MMM/yyyy HH:mm",
                                "dd/MMM/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            // A format has to fit the whole text, so one with a time does not accept a bare date,
            // and the first fit ends the loop. A text with the month written "Mar" passes over the
            // first three formats. The C locale reads English month names whatever language the
            // workstation uses. A format without a time gives midnight, shown as 00:00.
            when = QLocale::c().toDateTime(DateVal.trimmed(), QString::fromLatin1(fmt));
            if (when.isValid())
                break;
        }
        if (when.isValid()) {
            cal->setSelectedDate(when.date());
            // Seconds are dropped because the box shows hours and minutes: 14:07:35 becomes 14:07,
            // while DateVal keeps its own text.
            dtTime->setTime(QTime(when.time().hour(), when.time().minute()));
        } else {
            // The clock is read once, so that date and time belong together even when midnight
            // passes between the two calls below.
            const QDateTime now = QDateTime::currentDateTime();
            cal->setSelectedDate(now.date());
            dtTime->setTime(QTime(now.time().hour(), now.time().minute()));
        }
    });
}

// ------------------------------------------------------------- frmEnterComment

frmEnterComment::frmEnterComment(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEnterComment"));
    setWindowTitle(QStringLiteral("Quorvane"));
    auto* lbl = new QLabel(QStringLiteral("Comment"), this);
    txtComment = new QLineEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lbl);
    main->addWidget(txtComment);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(cmdSave);
    main->addLayout(b);
    setMinimumWidth(400);
    // Nothing is copied on Save; the text stays in txtComment for the caller.
    connect(cmdSave, &QPushButton::clicked, this, [this] { hideScreen(); });
}

// ------------------------------------------------------------- frmMessages

frmMessages::frmMessages(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMessages"));
    setWindowTitle(QStringLiteral("Comments"));
    lstComm = new QListWidget(this);
    lstComm->setObjectName(QStringLiteral("lstComm"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(lstComm);
    resize(420, 320);
    connect(lstComm, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { lstComm_Click(lstComm->row(it)); });
}

void frmMessages::lstComm_Click(int row)
{
    trap(QStringLiteral("frmMessages"), QStringLiteral("lstComm_Click"), [&] {
        // A row outside the list gives null; then nothing is appended and the box stays open.
        QListWidgetItem* it = lstComm->item(row);
        if (!it)
            return;
        const QString add = it->text();
        // The three text widgets share no common base with a text setter, so each type is tried in
        // turn. The entry is added as it stands, without a separator. If T is null or another kind
        // of widget, nothing is appended and the list still closes.
        if (auto* le = qobject_cast<QLineEdit*>(T))
            le->setText(le->text() + add);
        else if (auto* te = qobject_cast<QTextEdit*>(T))
            te->setPlainText(te->toPlainText() + add);
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(T))
            pe->setPlainText(pe->toPlainText() + add);
        unload();
    });
}

void PickCannedComment(QWidget* owner, QWidget* box, const QStringList& texts)
{
    // The list lives on the stack, so the pointers to the owner and the box are held no longer
    // than this call.
    frmMessages picker;
    for (const QString& t : texts)
        picker.lstComm->addItem(t.trimmed());
    picker.f = owner;
    picker.T = box;
    picker.showModal();
    // Reached however the list was closed; after a click on an entry, lstComm_Click() has already
    // called unload().
    picker.unload();
}

} // namespace qv

#include "moc_Pickers.cpp"
