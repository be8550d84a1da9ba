// The department tabs of the general entry screen. A department whose tab is
// not built yet has a placeholder: a disabled page that carries the
// department's comment box, so that its stored comment is kept by every save.
#include "results/screens/EditAllBga.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllCoag.h"
#include "results/screens/EditAllExt.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/EditAllImm.h"
#include "results/screens/EditAllTab.h"
#include "results/EntryDepartments.h"
#include "results/screens/frmEditAll.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/ErrorTrap.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

class PendingDepartmentTab final : public EditAllTab {
public:
    // extras: the frame's controls that the tab will carry (print selection, report buttons).
    PendingDepartmentTab(frmEditAll& screen, int tab, QPlainTextEdit* comment, const QList<QWidget*>& extras = {})
        : EditAllTab(screen, tab)
    {
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("ssTabAll_Page%1").arg(tab));
        auto* v = new QVBoxLayout(m_page);
        for (QWidget* w : extras)
            v->addWidget(w);
        v->addStretch();
        if (comment) {
            v->addWidget(new QLabel(QStringLiteral("Comments")));
            v->addWidget(comment);
        }
    }
    QWidget* page() override { return m_page; }
    bool isBuilt() const override { return false; }

private:
    QWidget* m_page;
};

} // namespace

LeaveGuard& EditAllTab::tabGuard()
{
    if (!m_tabGuard)
        m_tabGuard = new LeaveGuard(page());
    return *m_tabGuard;
}

bool EditAllTab::isDirty() const
{
    return m_tabGuard && m_tabGuard->changed();
}

void EditAllTab::watchRecords(LeaveGuard& guard)
{
    // A tab whose changes are its enabled save buttons: one part that reads
    // "1" while any is enabled. Its question is the first pending message.
    if (!m_pending) {
        m_pending = new EditRecord(page(), PlainTabCaption(tab()) + QStringLiteral(" Details"));
        EditRecord* rec = m_pending;
        m_pending->bindCustom(
            QStringLiteral("pending"),
            [this, rec] {
                const QList<PendingSave> p = pendingSaves();
                if (!p.isEmpty())
                    rec->setQuestion(p.first().message + QStringLiteral("\nSave?"));
                // The lock as the tab now holds it read: a part of the typing
                // that another workstation closed since keeps the whole save refused.
                rec->keepLoaded(QStringLiteral("Valid"), pendingLocked() ? 1 : 0);
                return p.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            },
            [this](const QString&) {
                // No: the tab is read again from what is stored.
                if (pendingSaves().isEmpty())
                    return;
                markClean();
                if (f.tabLoaded(tab()))
                    trap(QStringLiteral("frmEditAll"), QStringLiteral("TabLoad"), [&] { load(); });
            },
            QString(),
            // Changed while anything is pending, whatever stood at the start.
            BoxRule::text().compareWith([](const QString& now, const QString&) { return now != QLatin1String("1"); }),
            PlainTabCaption(tab()));
        m_pending->lockWith(QStringLiteral("Valid"));
        m_pending->takeState();
    }
    guard.watch(m_pending, [this] {
        for (const PendingSave& p : pendingSaves())
            if (!p.save())
                return false;
        return true;
    });
}

std::vector<std::unique_ptr<EditAllTab>> CreateDepartmentTabs(frmEditAll& f)
{
    std::vector<std::unique_ptr<EditAllTab>> tabs;
    tabs.push_back(std::make_unique<EditAllHaem>(f));
    tabs.push_back(std::make_unique<EditAllBio>(f));
    tabs.push_back(std::make_unique<EditAllCoag>(f));
    tabs.push_back(std::make_unique<EditAllImm>(f, 0));
    tabs.push_back(std::make_unique<EditAllBga>(f));
    tabs.push_back(std::make_unique<EditAllImm>(f, 1));
    tabs.push_back(std::make_unique<EditAllExt>(f));
    return tabs;
}

void frmEditAll::SetDefaultSampleType()
{
    QComboBox* box = nullptr;
    const int tab = currentTab();
    if (auto* bio = dynamic_cast<EditAllBio*>(departmentTab(tab)))
        box = bio->cISampleType_3;
    else if (auto* imm = dynamic_cast<EditAllImm*>(departmentTab(tab)))
        box = imm->cISampleType;
    if (!box)
        return;
    const int i = box->findText(QStringLiteral("Serum"));
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace qv
