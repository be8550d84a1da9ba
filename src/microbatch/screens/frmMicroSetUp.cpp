#include "microbatch/screens/frmMicroSetUp.h"
#include "microbatch/screens/BatchScreenKit.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace frmMicroSetUpFile {
const QString Module = QStringLiteral("frmMicroSetUp");

struct Box {
    const char* name;
    const char* caption;
};
constexpr Box Boxes[MicroTabCount] = {
    {"chkUrine", "Urine"},   {"chkUrIn", "Indentification"}, {"chkFae", "Faeces"},   {"chkCS", "C && S"},
    {"chkFob", "FOB"},       {"chkRA", "Rota/Adeno"},        {"chkRedSub", "Red/Sub"}, {"chkRSV", "RSV"},
    {"chkFluids", "Fluids"}, {"chkCdiff", "C Diff"},         {"chkOP", "O/P"},        {"chkBC", "Blood Culture"},
    {"chkHPylori", "H.Pylori"}};
} // namespace frmMicroSetUpFile

frmMicroSetUp::frmMicroSetUp(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Microbiology Set Up"));
    cmbSite = named(new QComboBox(this), QStringLiteral("cmbSite"));
    cmbSite->setEditable(false);
    cmbSite->setMinimumWidth(220);
    auto* boxes = new QGridLayout;
    for (int i = 0; i < MicroTabCount; ++i) {
        const auto& b = frmMicroSetUpFile::Boxes[i];
        chk[i] = named(new QCheckBox(QString::fromLatin1(b.caption), this), QLatin1String(b.name));
        boxes->addWidget(chk[i], i / 2, i % 2);
        // A tick by mouse or by the space bar is an edit to save.
        connect(chk[i], &QCheckBox::clicked, this, [this] { cmdSave->setEnabled(true); });
    }
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    bcancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("bcancel"));

    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(new QLabel(QStringLiteral("Site"), this));
    siteRow->addWidget(cmbSite, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(bcancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(siteRow);
    main->addLayout(boxes);
    main->addLayout(buttons);
    setCancelButton(bcancel);

    connect(cmbSite, &QComboBox::activated, this, &frmMicroSetUp::cmbSite_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmMicroSetUp::cmdSave_Click);
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });

    FillSites();
}

void frmMicroSetUp::FillSites()
{
    trap(frmMicroSetUpFile::Module, QStringLiteral("FillSites"), [&] {
        cmbSite->clear();
        cmbSite->addItems(MicroSiteTexts());
        SetComboDropWidth(cmbSite);
        cmbSite->setCurrentIndex(-1);
    });
}

MicroTabs frmMicroSetUp::ticks() const
{
    MicroTabs t{};
    for (int i = 0; i < MicroTabCount; ++i)
        t[size_t(i)] = chk[i]->isChecked();
    return t;
}

void frmMicroSetUp::cmbSite_Click()
{
    trap(frmMicroSetUpFile::Module, QStringLiteral("cmbSite_Click"), [&] {
        const QString chosen = cmbSite->currentText();
        if (chosen == m_shown && cmdSave->isEnabled())
            return;
        if (cmdSave->isEnabled() && !m_shown.isEmpty() && chosen != m_shown) {
            // The ticks shown belong to the site chosen before: keep them only on Yes.
            if (iMsg(QStringLiteral("Save Changes?"), vbYesNo + vbQuestion) == vbYes && !saveShown(m_shown))
                return;
            cmdSave->setEnabled(false);
        }
        for (QCheckBox* b : chk)
            b->setChecked(false);
        m_shown = chosen;
        if (const auto stored = LoadMicroSetup(chosen))
            for (int i = 0; i < MicroTabCount; ++i)
                chk[i]->setChecked((*stored)[size_t(i)]);
    });
}

bool frmMicroSetUp::saveShown(const QString& site)
{
    const bool saved = trap(frmMicroSetUpFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        SaveMicroSetup(site, ticks());
        cmdSave->setEnabled(false);
    });
    if (!saved)
        TellListNotSaved();
    return saved;
}

void frmMicroSetUp::cmdSave_Click()
{
    const QString site = cmbSite->currentText();
    if (site.isEmpty()) {
        iMsg(QStringLiteral("Please select a site first"), vbOKOnly + vbInformation);
        return;
    }
    // A site without any tab shows its samples' demographics only, not even
    // their culture: asked, as it is seldom meant.
    const MicroTabs t = ticks();
    if (std::none_of(t.begin(), t.end(), [](bool on) { return on; }) &&
        iMsg(QStringLiteral("No tab is ticked: samples of %1 will show no results. Save?").arg(site),
             vbYesNo + vbQuestion) != vbYes)
        return;
    saveShown(site);
}

bool frmMicroSetUp::Form_QueryUnload()
{
    if (!cmdSave->isEnabled())
        return true;
    return iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
}

} // namespace qv

#include "moc_frmMicroSetUp.cpp"
