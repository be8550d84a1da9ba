/*
 * Shows a borderless start-up window with version details and brings up the main window behind it.
 * Load puts the splash on screen, then runs the main window's own Load while it is visible. On
 * success the splash closes and the main window is shown and handed back. A key press or a click
 * on the frame closes only the splash, and the start-up carries on.
 */
#include "shell/frmSplash.h"
#include "frame/core/AppInfo.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"
#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Quorvane"));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setLineWidth(2);
    Frame1->installEventFilter(this);

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("Quorvane"));
    QFont big = Image1->font();
    // Scales from the default font, so a 9 point default gives 22 points.
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    Image1->setFont(big);
    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setText(QStringLiteral("Laboratory Information System"));

    lblProductName = new QLabel(Frame1);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    lblProductName->setText(QStringLiteral("%1.%2.%3")
                                .arg(qv::appVersionMajor())
                                .arg(qv::appVersionMinor())
                                .arg(qv::appVersionRevision()));
    lblVersion = new QLabel(Frame1);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setText(QStringLiteral("Version ") + qv::appVersionDotted());
    lblPlatform = new QLabel(Frame1);
    lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    lblPlatform->setText(QStringLiteral("Windows NT/Citrix/Windows XP"));

    auto* inner = new QVBoxLayout(Frame1);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->addWidget(Image1);
    inner->addWidget(Image2);
    inner->addSpacing(16);
    inner->addWidget(lblProductName);
    inner->addWidget(lblVersion);
    inner->addWidget(lblPlatform);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(Frame1);
    resize(420, 240);
}

frmMain* frmSplash::Load()
{
    qv::CheckIDE();
    show();
    // The start-up below runs on this same thread, so pending events are handled now to let the
    // splash be painted first.
    QApplication::processEvents();
    // The main window's load runs the start-up while the splash is on view.
    auto* w = new frmMain;
    if (!w->Load()) {
        delete w;
        return nullptr;
    }
    // Set only once the load has succeeded; from here the window deletes itself when closed, so
    // the caller must not delete it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    close();
    w->show();
    return w;
}

void frmSplash::keyPressEvent(QKeyEvent* e)
{
    close();
    e->accept();
}

// Labels ignore mouse presses, which Qt then passes up to Frame1, so a click on the text counts
// too.
bool frmSplash::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Frame1 && e->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

#include "moc_frmSplash.cpp"
