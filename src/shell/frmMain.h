#pragma once
// The main window: the menu bar from which nearly every screen is opened, the
// urgent samples, the lists of samples not printed or without results, and
// the status bar. It stays open for the whole run; closing it ends the
// program.
//
// Who may use which menu is decided by the logged-on user's group
// (EnableMenus, at every log-on and log-off) and by the department switches
// (Check_Ax, at the first activation and after the system options close).
// An item that opens a screen is disabled while the screen table has no
// opener for it (shell/ScreenRegistry.h).
//
// The five timers run on the program's clock (frame/Clock.h) and only while
// the window is the active one.
#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace qv {
class ClockTimer;
class FlexGrid;
class PasswordAttempts;
} // namespace qv

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The load: the program's start-up (a second copy: false, end at once),
    // then the menu items that depend on the site and the options.
    bool Load();
    // The menu items the load sets from the site and the options: the
    // urinalysis work list (option SHOWIQ200), Statistics Collection (at the
    // site named StatisticsCollectionSite) and the hidden site switch.
    void applyStartUpMenus();

    // ---- menus
    // A menu item or submenu by its control name (a submenu's menu action);
    // null when there is none.
    QAction* item(const QString& name) const;
    QMenu* submenu(const QString& name) const;
    // The caption as designed, "&" markers included.
    QString designCaption(const QString& name) const;
    // The item's enabled state as the access rules set it, whether or not it
    // is visible (a hidden action reports itself disabled).
    bool itemEnabled(const QString& name) const;
    // Chooses an item as the user would (nothing happens when it is disabled
    // or hidden, or its menu is).
    bool choose(const QString& name);
    // True when the item can be reached: it and every menu above it are
    // visible and enabled.
    bool reachable(const QString& name) const;

    // ---- controls
    QGroupBox* frmUrg;
    qv::FlexGrid* grdUrg;
    QGroupBox* Frame1;
    qv::FlexGrid* gBioNoResults;
    qv::FlexGrid* gBioNotPrinted;
    QListWidget* lstHaemNotPrinted;
    QListWidget* lstCoagNoResults;
    QListWidget* lstCoagNotPrinted;
    QListWidget* lstImmNoResults;
    QListWidget* lstImmNotPrinted;
    QListWidget* lstEndNoResults;
    QListWidget* lstEndNotPrinted;
    QLabel* lblBio;
    QLabel* lblHaem;
    QLabel* lblCoag;
    QLabel* lblImm;
    QLabel* lblEnd;
    QCheckBox* chkAutoRefresh;
    QComboBox* cmbRefreshDays;
    QProgressBar* pb;
    QLabel* Image1;
    QPushButton* cmdUnvalidated;
    QPushButton* cmdConsultantList;
    QPushButton* cmdMicroSurveillanceSearches;
    QPushButton* Command1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel[4]; // date, time, user, maker

    // ---- timers
    qv::ClockTimer* TimerBar;      // 1 s: inactivity
    qv::ClockTimer* tmrUrgent;     // 60 s: urgent samples
    qv::ClockTimer* tmrNotPrinted; // 20 s: activity picture, date check, lists
    qv::ClockTimer* timerChk;      // 10 s: hourly option reload
    qv::ClockTimer* tmrRefresh;    // 30 s: counts only

    // ---- counters (none is reset when the window is deactivated)
    int InactivityCount = 0;
    int ActivityFrame = 0;
    int RefreshStep = 0;
    int OptionReloadTicks = 0;
    int RefreshTicks = 0;
    // Set once the department switches have been applied.
    bool Activated = false;

    // ---- procedures
    void EnableMenus(bool Enabled);
    void Check_Ax();
    void GetLogOn();
    // The one log-off of every path (the menu, the inactivity count, an
    // administrator leaving user administration): the user's open screens close
    // and the user is forgotten. Only the menu's log-off updates LoggedOnUsers.
    enum class LogOffBy { Menu, Inactivity, LeavingAdministration };
    void LogOff(LogOffBy by);
    void UpdateLoggedOnUser();

    // ---- activation, as the window system brings it (tests call them)
    void activate();
    void deactivate();
    bool isActiveMain() const { return m_active; }
    // Activity of the user on the window (mouse or key): the inactivity count starts again.
    void userActivity();

    // ---- handlers
    void mLogOn_Click();
    void mLogOff_Click();
    void mResetLastUsed_Click();
    void mnuMain_Click();
    void mnuOptions_Click();
    void mabout_Click();
    void mtechnical_Click();
    void mnuWeb_Click();
    void mnuHospital_Click(int index);
    void exitmenu_Click();
    void BatchScreen_Click(const QString& item);
    void Image1_Click();
    void grdUrg_Click();
    void gBioGrid_Click(qv::FlexGrid* g);
    void lstImmNotPrinted_Click();
    void chkAutoRefresh_Click();

    void TimerBar_Timer();
    void tmrUrgent_Timer();
    void tmrNotPrinted_Timer();
    void timerChk_Timer();
    void tmrRefresh_Timer();

    // The batch-entry screens guarded by a single-user lock: item -> lock key.
    static const QHash<QString, QString>& batchLocks();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildWindow();
    void setEnabledItem(const QString& name, bool on);
    void setVisibleItem(const QString& name, bool on);
    bool screenAvailable(const QString& name) const;
    // Items that open a screen stay disabled while the table has no opener.
    void applyScreenAvailability();
    void chooseItem(const QString& name);
    void fillRefreshStep(int step);
    bool updaterCheck();
    bool checkDateFormat();
    bool isGroup(const QString& group) const;
    // The options password gate (a locked gate has said so itself).
    enum class Gate { Open, Refused, Told }; // Told: the user was already told why not
    Gate optionsPasswordGate();

    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QString> m_captions;
    QHash<QString, bool> m_wanted;           // enabled as the access rules set it
    QHash<QPushButton*, bool> m_wantedButtons;
    QStringList m_screenItems;               // items that open a screen
    QHash<QAction*, QString> m_parentOf;
    bool m_active = false;
    bool m_closing = false;
    bool m_bioNoResultsDescending = false;
    bool m_bioNotPrintedDescending = false;
    QPoint m_lastMouse{-1, -1};
    Qt::MouseButtons m_lastButtons;
    Qt::KeyboardModifiers m_lastModifiers;
    std::unique_ptr<qv::PasswordAttempts> m_optPassAttempts;
    std::unique_ptr<qv::PasswordAttempts> m_printAllAttempts;
};
