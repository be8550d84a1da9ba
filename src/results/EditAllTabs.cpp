// The department tabs of the general entry screen. A department whose tab is
// not built yet has a placeholder: a disabled page that carries the
// department's comment box, so that its stored comment is kept by every save.
#include "results/EditAllTab.h"
#include "results/EntryDepartments.h"
#include "results/frmEditAll.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qv {

namespace {

class PendingDepartmentTab final : public EditAllTab {
public:
    PendingDepartmentTab(frmEditAll& screen, int tab, QPlainTextEdit* comment) : EditAllTab(screen, tab)
    {
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("ssTabAll_Page%1").arg(tab));
        auto* v = new QVBoxLayout(m_page);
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

std::vector<std::unique_ptr<EditAllTab>> CreateDepartmentTabs(frmEditAll& f)
{
    std::vector<std::unique_ptr<EditAllTab>> tabs;
    tabs.push_back(std::make_unique<PendingDepartmentTab>(f, TabHaematology, f.txtHaemComment));
    tabs.push_back(std::make_unique<PendingDepartmentTab>(f, TabBiochemistry, f.txtBioComment));
    tabs.push_back(std::make_unique<PendingDepartmentTab>(f, TabCoagulation, f.txtCoagComment));
    tabs.push_back(std::make_unique<PendingDepartmentTab>(f, TabEndocrinology, f.txtImmComment[0]));
    tabs.push_back(std::make_unique<PendingDepartmentTab>(f, TabBloodGas, f.txtBGaComment));
    tabs.push_back(std::make_unique<PendingDepartmentTab>(f, TabImmunology, f.txtImmComment[1]));
    tabs.push_back(std::make_unique<PendingDepartmentTab>(f, TabExternals, nullptr));
    return tabs;
}

} // namespace qv
