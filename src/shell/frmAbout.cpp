/*
 * Shows the program's identity and, on request, a text about its versions and connected sites. The
 * constructor builds the controls and decides which counter of wrong passwords the box works with.
 * The system information button collects its text through SystemInformation and shows it in a
 * message box. A mouse press on the box goes through mousePressEvent to Form_MouseDown, which
 * opens the system functions screen with that same counter when Ctrl is held and the user is a
 * manager.
 */
#include "shell/frmAbout.h"
#include "db/Connection.h"
#include "frame/core/AppInfo.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/OptionPasswords.h"
#include "shell/frmSystemFunctions.h"
#include "frame/widgets/basBoxes.h"
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

namespace {
QFrame* line(QWidget* parent)
{
    // The parent owns the frame; the constructor places two of these one under the other as the
    // divider.
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}
} // namespace

// Exactly one counter is in use: the caller's, which must outlive the box, or one the box makes
// and owns. m_ownAttempts is declared before m_attempts and so is initialised first; the other
// order would take get() from a pointer not yet built.
frmAbout::frmAbout(QWidget* parent, PasswordAttempts* optionsAttempts)
    : Screen(parent),
      m_ownAttempts(optionsAttempts ? nullptr : std::make_unique<PasswordAttempts>()),
      m_attempts(optionsAttempts ? optionsAttempts : m_ownAttempts.get())
{
    setObjectName(QStringLiteral("frmAbout"));
    const QString title = QStringLiteral("Quorvane");
    setWindowTitle(QStringLiteral("About ") + title);
    SetFormStyle(this);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    // Without a window icon the style's computer icon stands in, so the label is not left empty.
    picIcon->setPixmap(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48)
                                             : windowIcon().pixmap(48, 48));
    lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = new QLabel(QStringLiteral("Version ") + appVersionDotted(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(QStringLiteral("Laboratory Information System."), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDisclaimer = new QLabel(QStringLiteral("Fernhollow Ltd\nLaboratory systems support: contact your system administrator."), this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    lblCtrl = new QLabel(this);
    lblCtrl->setObjectName(QStringLiteral("lblCtrl"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setVisible(false);
    // OK serves as default and as cancel button, since the box has nothing to discard.
    setCancelButton(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addWidget(lblDescription);
    text->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(picIcon, 0, Qt::AlignTop);
    head->addLayout(text, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(Command1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblDisclaimer, 1);
    bottom->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(head);
    outer->addWidget(line(this));
    outer->addWidget(line(this));
    outer->addLayout(bottom);
    outer->addWidget(lblCtrl);
    resize(480, 260);
}

// Defined here because the header only forward-declares PasswordAttempts, and unique_ptr needs the
// complete type to delete it.
frmAbout::~frmAbout() = default;

QString frmAbout::SystemInformation()
{
    QStringList lines;
    lines << QStringLiteral("Quorvane version ") + appVersionDotted();
    lines << QStringLiteral("Qt version %1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    // Site 0 is the one worked on. A site with neither a name nor an open connection is left out;
    // one with a name but no connection is listed as not connected, and its engine and server
    // version are not asked for.
    for (int i = 0; i < db::MaxSites; ++i) {
        db::Connection& c = db::Cnxn(i);
        if (HospName[static_cast<size_t>(i)].isEmpty() && !c.isOpen())
            continue;
        lines << QString();
        lines << (i == 0 ? QStringLiteral("Working site: ") : QStringLiteral("Site %1: ").arg(i))
                     + HospName[static_cast<size_t>(i)];
        if (!c.isOpen()) {
            lines << QStringLiteral("  not connected");
            continue;
        }
        const QString engine = c.engine() == db::Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
        lines << QStringLiteral("  Database: %1 %2").arg(engine, c.serverVersion());
        lines << QStringLiteral("  ") + c.config().describe();
    }
    return lines.join(QLatin1Char('\n'));
}

void frmAbout::cmdSysInfo_Click()
{
    QString info;
    // The text is assigned only when SystemInformation() returns, so a failure leaves it empty and
    // the user gets the "unavailable" message instead of half a report.
    if (!trap(QStringLiteral("frmAbout"), QStringLiteral("StartSysInfo"), [&] { info = SystemInformation(); }))
        info.clear();
    if (info.isEmpty())
        iMsg(QStringLiteral("System Information Is Unavailable At This Time"), vbInformation);
    else
        iMsg(info, vbInformation);
}

void frmAbout::Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(button);
    // Other modifier bits, such as the keypad's, are masked out, then Ctrl must be the only one
    // left: Ctrl+Shift does nothing. The mouse button does not matter.
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (keys != Qt::ControlModifier)
        return;
    trap(QStringLiteral("frmAbout"), QStringLiteral("Form_MouseDown"), [&] {
        // The door is there for managers only; nobody else learns of it.
        if (!UserMemberOf.contains(QLatin1String("Managers"), Qt::CaseInsensitive))
            return;
        lblCtrl->setText(QStringLiteral("You pressed the CTRL key."));
        // Asks for the options password before it opens.
        frmSystemFunctions::ShowForManager(*m_attempts);
    });
}

void frmAbout::mousePressEvent(QMouseEvent* e)
{
    Form_MouseDown(e->button(), e->modifiers());
    Screen::mousePressEvent(e);
}

} // namespace qv

#include "moc_frmAbout.cpp"
