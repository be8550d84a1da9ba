#include "microbatch/screens/frmMicroSetUp.h"
#include "microbatch/screens/BatchScreenKit.h"
#include "db/GuardedWrite.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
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
// A box's caption as the user reads it ("C & S").
QString label(int i)
{
    return QString::fromLatin1(Boxes[i].caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
}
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
        // Lit by a tick, by mouse or by the space bar; what is saved is what
        // differs from the row read.
        connect(chk[i], &QCheckBox::clicked, this, [this] { cmdSave->setEnabled(true); });
    }
    m_ticks = new EditRecord(this, QStringLiteral("the tabs of the site"));
    for (int i = 0; i < MicroTabCount; ++i)
        m_ticks->bind(chk[i], MicroTabColumn(i), BoxRule::flag(), frmMicroSetUpFile::label(i));
    m_ticks->loadAbsent();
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

    // Leaving with changed ticks: Yes gives them up, No stays.
    leaveGuard().watch(m_ticks);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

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
    trap(frmMicroSetUpFile::Module, QStringLiteral("cmbSite_Click"), [&] { showSite(cmbSite->currentText()); });
}

frmMicroSetUp::Shown frmMicroSetUp::showSite(const QString& chosen)
{
    if (chosen == m_shown)
        return Shown::Already;
    // Ticks made before any site was chosen belong to no site: they go onto
    // the one chosen only when the user says so, as changes to its row.
    if (m_shown.isEmpty()) {
        if (!m_ticks->changed()) {
            loadSite(chosen);
            return Shown::Read;
        }
        const bool keep = iMsg(QStringLiteral("Tabs were ticked before a site was chosen. Put them on %1? (No "
                                              "shows its tabs as stored.)")
                                   .arg(chosen),
                               vbYesNo + vbQuestion) == vbYes;
        loadSite(chosen, keep);
        if (!keep)
            cmdSave->setEnabled(false);
        return keep ? Shown::WithTicks : Shown::Asked;
    }
    // The ticks shown belong to the site shown: saved on Yes, dropped on No;
    // Cancel, or a refused save, stays on that site.
    if (!m_ticks->changed()) {
        loadSite(chosen);
        return Shown::Read;
    }
    const long answer = iMsg(QStringLiteral("Save Changes?"), vbYesNoCancel + vbQuestion);
    if (answer == vbCancel || (answer == vbYes && !saveShown())) {
        cmbSite->setCurrentIndex(cmbSite->findText(m_shown));
        return Shown::Stayed;
    }
    cmdSave->setEnabled(false);
    loadSite(chosen);
    return Shown::Asked;
}

void frmMicroSetUp::loadSite(const QString& site, bool keepTyped)
{
    m_shown = site;
    m_ticks->setSource(QStringLiteral("MicroSetup"), {{QStringLiteral("Site"), site}});
    const auto stored = ReadMicroSetup(site);
    if (keepTyped) {
        stored ? m_ticks->reloadKeepingTyped(*stored) : m_ticks->reloadKeepingTyped(db::Row(), false);
        return;
    }
    for (QCheckBox* b : chk)
        b->setChecked(false);
    stored ? m_ticks->load(*stored) : m_ticks->loadAbsent();
}

bool frmMicroSetUp::saveShown()
{
    bool changedElsewhere = false;
    const bool saved = trap(frmMicroSetUpFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        try {
            SaveMicroSetupEdit(m_ticks->edit(), ticks());
        } catch (const db::ChangedElsewhere& e) {
            changedElsewhere = true;
            QStringList labels;
            for (const QString& c : e.columns())
                for (int i = 0; i < MicroTabCount; ++i)
                    if (MicroTabColumn(i).compare(c, Qt::CaseInsensitive) == 0)
                        labels.append(frmMicroSetUpFile::label(i));
            iMsg(ChangedElsewhereText(QStringLiteral("tab set-up of %1").arg(m_shown), QString(), labels),
                 vbExclamation);
            // The ticks nobody changed show the row as stored now; the changed ones stay.
            const auto stored = ReadMicroSetup(m_shown);
            stored ? m_ticks->reloadKeepingTyped(*stored) : m_ticks->reloadKeepingTyped(db::Row(), false);
            return;
        }
        if (const auto stored = ReadMicroSetup(m_shown))
            m_ticks->load(*stored);
        cmdSave->setEnabled(false);
    });
    if (!saved && !changedElsewhere)
        TellListNotSaved();
    return saved && !changedElsewhere;
}

void frmMicroSetUp::cmdSave_Click()
{
    const QString site = cmbSite->currentText();
    if (site.isEmpty()) {
        iMsg(QStringLiteral("Please select a site first"), vbOKOnly + vbInformation);
        return;
    }
    // A site put in the box without choosing it is chosen first, as a click
    // would: the ticks on show are another site's, or no site's, and go onto
    // this one only when the user says so. Only then, or with nothing asked,
    // does Save go on to write.
    if (m_shown != site) {
        Shown shown = Shown::Stayed;
        if (!trap(frmMicroSetUpFile::Module, QStringLiteral("cmdSave_Click"), [&] { shown = showSite(site); }))
            return;
        if (shown != Shown::Read && shown != Shown::WithTicks)
            return;
    }
    // A site without any tab shows its samples' demographics only, not even
    // their culture: asked, as it is seldom meant.
    const MicroTabs t = ticks();
    if (std::none_of(t.begin(), t.end(), [](bool on) { return on; }) &&
        iMsg(QStringLiteral("No tab is ticked: samples of %1 will show no results. Save?").arg(site),
             vbYesNo + vbQuestion) != vbYes)
        return;
    saveShown();
}

} // namespace qv

#include "moc_frmMicroSetUp.cpp"
