// The result sections of the microbiology sample screen. Sections not yet
// built are stand-ins: a page that says so, whose note counts as an edit
// until the next load.
#include "micro/screens/MicroSection.h"
#include "micro/screens/SingleTestSections.h"
#include "micro/screens/UrineSection.h"
#include "micro/screens/FaecesWorksheetSection.h"
#include "micro/screens/FluidSections.h"
#include "micro/MicroSample.h"
#include "micro/basMicro.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

bool MicroSection::isValidated() const
{
    // As the screen read and showed it: one validated since is refused by
    // the save itself, in its own sentence.
    return f.sectionValidatedAsRead(m_tab);
}

// Who validated and printed the section, from the log; the blood-culture tab
// shows neither (it is validated on its own screen).
void MicroSection::fillNames()
{
    const QChar letter = micro::microTab(m_tab).letter;
    if (!letter.isNull() && m_tab != micro::TabBloodCulture)
        f.FillNameValidPrinted(letter);
}

namespace MicroSectionsFile {

QString tableOf(int tab)
{
    switch (tab) {
    case micro::TabUrine: return QStringLiteral("Urine");
    case micro::TabIdentification: return QStringLiteral("UrineIdent");
    case micro::TabFaeces: return QStringLiteral("FaecesWorksheet");
    case micro::TabCS: return QStringLiteral("Isolates");
    case micro::TabBloodCulture: return QStringLiteral("BloodCultureResults");
    default: return {};
    }
}

class StandInSection : public MicroSection {
public:
    using MicroSection::MicroSection;

    QWidget* page() override
    {
        if (!m_page) {
            m_page = new QWidget;
            m_page->setObjectName(QStringLiteral("fraSection_%1").arg(tab()));
            auto* v = new QVBoxLayout(m_page);
            v->addWidget(new QLabel(QStringLiteral("This section is not available yet.")));
            // The entry sits in the validation frame where the tab has one.
            QWidget* frame = f.fraValid[size_t(tab())];
            QVBoxLayout* inner = v;
            if (frame) {
                inner = new QVBoxLayout(frame);
                v->addWidget(frame);
            }
            m_notes = new QLineEdit;
            m_notes->setObjectName(QStringLiteral("txtStandIn_%1").arg(tab()));
            QObject::connect(m_notes, &QLineEdit::textEdited, m_page, [this] { f.markResultsChanged(); });
            inner->addWidget(m_notes);
            // The lock buttons of the reducing-substances and RSV tabs lie
            // outside their validation frames.
            if (QPushButton* lock = f.cmdLock[size_t(tab())])
                (tab() == micro::TabRedSub || tab() == micro::TabRSV ? v : inner)->addWidget(lock);
            // The comment boxes of the frame that live on this tab.
            switch (tab()) {
            case micro::TabUrine: inner->addWidget(f.txtUrineComment); break;
            case micro::TabCS:
                inner->addWidget(f.lblCells);
                for (int i = 0; i < 2; ++i) {
                    auto* row = new QHBoxLayout;
                    row->addWidget(i == 0 ? f.txtMSC : f.txtConC, 1);
                    row->addWidget(f.cmdComment[size_t(i)]);
                    inner->addLayout(row);
                    inner->addWidget(f.cmbComment[size_t(i)]);
                }
                break;
            case micro::TabFluids: inner->addWidget(f.txtFluidComment); break;
            case micro::TabCDiff: inner->addWidget(f.txtCDiffMSC); break;
            default: break;
            }
            auto* marks = new QHBoxLayout;
            for (QLabel* mark : {f.lblValid[size_t(tab())], f.lblPrinted[size_t(tab())]})
                if (mark)
                    marks->addWidget(mark);
            marks->addStretch();
            v->addLayout(marks);
            v->addStretch();
        }
        return m_page;
    }
    void setEntryEnabled(bool enabled) override
    {
        if (m_notes)
            m_notes->setEnabled(enabled);
    }
    void clear() override
    {
        if (m_notes)
            m_notes->clear();
    }
    bool hasChanges() const override { return m_notes && !m_notes->text().trimmed().isEmpty(); }
    void revert() override { clear(); }
    // Until the section is built, a sample holds data in it when its own
    // table has a row of the sample.
    bool load() override
    {
        const QString table = tableOf(tab());
        return !table.isEmpty() && IsAnyRecordPresent(table, f.SampleIDWithOffset);
    }

private:
    QWidget* m_page = nullptr;
    QLineEdit* m_notes = nullptr;
};

} // namespace MicroSectionsFile

std::vector<std::unique_ptr<MicroSection>> CreateMicroSections(frmEditMicrobiologyNew& screen)
{
    std::vector<std::unique_ptr<MicroSection>> out;
    for (int tab = 1; tab < micro::MicroTabCount; ++tab) {
        if (tab == micro::TabIdentification)
            out.push_back(CreateIdentificationSection(screen));
        else if (tab == micro::TabCS)
            out.push_back(CreateCultureSection(screen));
        else if (tab == micro::TabBloodCulture)
            out.push_back(CreateBloodCultureSection(screen));
        else if (tab == micro::TabUrine)
            out.push_back(std::make_unique<UrineSection>(screen));
        else if (tab == micro::TabFaeces)
            out.push_back(std::make_unique<FaecesWorksheetSection>(screen));
        else if (tab == micro::TabFluids)
            out.push_back(std::make_unique<FluidsSection>(screen));
        else if (tab == micro::TabRSV)
            out.push_back(std::make_unique<RSVSection>(screen));
        else if (tab == micro::TabRedSub)
            out.push_back(std::make_unique<RedSubSection>(screen));
        else if (auto single = CreateSingleTestSection(screen, tab))
            out.push_back(std::move(single));
        else
            out.push_back(std::make_unique<MicroSectionsFile::StandInSection>(screen, tab));
    }
    return out;
}

} // namespace qv
