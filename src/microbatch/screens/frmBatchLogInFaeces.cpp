/*
 * Logs in a range of sample numbers with one set of requested tests. The tick boxes become an
 * order, the two number boxes are checked as a range, and both go to a single save call. The Save
 * button and the question on leaving share SaveDetails(), so both apply the same checks. m_logIn
 * holds the state last opened or saved, which decides whether leaving asks anything.
 */
#include "microbatch/screens/frmBatchLogInFaeces.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmBatchLogInFaecesFile {
const QString Module = QStringLiteral("frmBatchLogInFaeces");
// The position of a caption is the number of its box and of its flag in the order, so the captions
// can't be rearranged on their own. A doubled ampersand shows as one; a single one would mark a
// shortcut key.
const char* const Captions[frmBatchLogInFaeces::BoxCount] = {
    "C && S", "Salmonella / Shigella", "Campylobacter", "Coli 0157", "Cryptosporidium", "Rota", "Adeno",
    "            Occult Blood", "      Occult Blood", "Occult Blood", "O / P", "Toxin A/B", "H.Pylori", "Red Sub"};
// Only the first seven boxes need names. The handlers loop over runs of them, so their sequence
// matters: CS to Adeno for the K box, Salmonella to Cryptosporidium for a culture.
enum Box { CS = 0, Salmonella, Campylobacter, Coli0157, Cryptosporidium, Rota, Adeno };
} // namespace frmBatchLogInFaecesFile

frmBatchLogInFaeces::frmBatchLogInFaeces(QWidget* parent) : Screen(parent)
{
    using namespace frmBatchLogInFaecesFile;
    setWindowTitle(QStringLiteral("Quorvane - Faeces Batch Sample Log In"));
    auto* requests = new QGroupBox(QStringLiteral("Faecal Requests"), this);
    auto* grid = new QGridLayout(requests);
    for (int i = 0; i < BoxCount; ++i) {
        chkFaecal[i] = named(new QCheckBox(QLatin1String(Captions[i]), requests), QStringLiteral("chkFaecal_%1").arg(i));
        // Seven boxes to a column: box 9 goes to row 2 of column 1.
        grid->addWidget(chkFaecal[i], i % 7, i / 7);
        // clicked comes from the user and not from setChecked(), so the handlers can tick other
        // boxes without setting each other off.
        connect(chkFaecal[i], &QCheckBox::clicked, this, &frmBatchLogInFaeces::chkFaecal_MouseUp);
    }
    chkKCandS = named(new QCheckBox(QStringLiteral("K - C && S"), requests), QStringLiteral("chkKCandS"));
    grid->addWidget(chkKCandS, 7, 0);
    connect(chkKCandS, &QCheckBox::clicked, this, &frmBatchLogInFaeces::chkKCandS_MouseUp);

    QGroupBox* numbers = LogInNumbers(this, txtFromNumber, txtToNumber);
    for (QLineEdit* box : {txtFromNumber, txtToNumber})
        connect(box, &QLineEdit::textEdited, this, [this] { cmdSave->setEnabled(true); });

    cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(requests);
    main->addWidget(numbers);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    // Save stays enabled after a refused or failed save, so the kept entries
    // can be saved once put right (and are not left without asking).
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        if (SaveDetails())
            cmdSave->setEnabled(false);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Requests and a range chosen and not logged in are asked about at Exit,
    // Escape and the close box; Yes logs them in.
    m_logIn = new EditRecord(this, QStringLiteral("Faeces batch log-in"));
    // The K box is not watched, because order() never reads it; only the boxes it ticks count.
    // Captions are trimmed since some carry leading spaces.
    for (QCheckBox* c : chkFaecal)
        m_logIn->watch(c, BoxRule::flag(), c->text().trimmed());
    m_logIn->watch(txtFromNumber, BoxRule::text(), QStringLiteral("From"));
    m_logIn->watch(txtToNumber, BoxRule::text(), QStringLiteral("To"));
    // Takes the untouched screen as the starting point, so it has to follow the watch() calls.
    m_logIn->takeState();
    leaveGuard().watch(m_logIn);
    leaveGuard().setSave([this] {
        if (!SaveDetails())
            return false;
        cmdSave->setEnabled(false);
        return true;
    });
}

void frmBatchLogInFaeces::chkKCandS_MouseUp()
{
    using namespace frmBatchLogInFaecesFile;
    // Works one way only: clearing the K box leaves the other boxes as they are.
    if (chkKCandS->isChecked())
        for (int i = CS; i <= Adeno; ++i)
            chkFaecal[i]->setChecked(true);
    cmdSave->setEnabled(true);
}

void frmBatchLogInFaeces::chkFaecal_MouseUp()
{
    using namespace frmBatchLogInFaecesFile;
    cmdSave->setEnabled(true);
    // The K box follows these three boxes: ticking Rota while C && S and Adeno are on ticks it,
    // and clearing any of them clears it. The four screens need no test here, as the culture ticks
    // them just below. That also means a screen cleared while C && S is on is ticked again at
    // once.
    chkKCandS->setChecked(chkFaecal[CS]->isChecked() && chkFaecal[Rota]->isChecked() && chkFaecal[Adeno]->isChecked());
    // A culture brings its four screens with it.
    if (chkFaecal[CS]->isChecked())
        for (int i = Salmonella; i <= Cryptosporidium; ++i)
            chkFaecal[i]->setChecked(true);
}

micro::FaecalOrder frmBatchLogInFaeces::order() const
{
    // The boxes stand in the order of the faecal order's first fourteen flags;
    // CDiff, GDH, PCR and GL are never asked for here.
    micro::FaecalOrder o;
    for (int i = 0; i < BoxCount; ++i)
        o.flags[size_t(i)] = chkFaecal[i]->isChecked();
    return o;
}

bool frmBatchLogInFaeces::SaveDetails()
{
    // The range is checked before anything is written; a refused one returns false, which leaves
    // Save enabled and the entries in place.
    const LogInRange range = CheckLogInRange(txtFromNumber->text(), txtToNumber->text(), FaecesLogInMax);
    if (!AcceptLogInRange(range))
        return false;
    const micro::FaecalOrder o = order();
    // Filled by the save and passed with the range to the closing message.
    LogInLeft left;
    if (!trap(frmBatchLogInFaecesFile::Module, QStringLiteral("SaveDetails"),
              [&] { left = SaveFaecesLogIn(range, o, UserName, Clock::now()); })) {
        TellBatchNotSaved();
        return false;
    }
    // Only after a successful write: what was logged in becomes the new starting point, so leaving
    // asks about later changes only.
    m_logIn->takeState();
    TellLogInSaved(range, left);
    return true;
}

} // namespace qv

#include "moc_frmBatchLogInFaeces.cpp"
