/*
 * Shows a patient's blood gas results with one column per sample, on top of the shared cumulative
 * history screen. The constructor hides the base controls that have no use here, the date range
 * among them, and adds a label for the sex. fillSamples finds the samples and gathers the tests
 * met in them into m_entries; fillRows turns those entries into rows with their definitions and
 * results, and paintGrid describes the layout to the base. fillSamples has to run first, since the
 * rows come from its list.
 */
#include "history/screens/frmFullBga.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FlexGrid.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qv {

using namespace history;

frmFullBga::frmFullBga(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full Blood Gas History"));
    for (const char* hidden : {"Label4", "Label5"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(hidden)))
            w->hide();
    lblSex->hide();
    lblAandE->hide();
    Frame2->hide();
    cmdExcel->hide();
    dtFrom->hide();
    dtTo->hide();
    cmdRefresh->hide();
    sex = new QLabel(QStringLiteral("Sex"), this);
    sex->setObjectName(QStringLiteral("sex"));
    if (QLayout* l = lblName->parentWidget()->layout())
        l->addWidget(sex);
}

bool frmFullBga::fillSamples(const QString& countText)
{
    const CumulativeKey p = patient();
    // No date range is passed, only the count, which is 0 when the text gives no limit.
    const QList<CumulativeSample> samples = bgaSamples(p, resultCountLimit(countText).value_or(0));
    if (!startGrid(samples))
        return false;
    sex->setText(samples.first().sex);
    const QHash<qint64, QList<QPair<QString, QString>>> entries = bgaEntriesOf(sampleIdsOf(samples), p.site);
    // A test is added once, by its code alone, in the order first met: a code X met with type A
    // and later with type B keeps A.
    for (const CumulativeSample& s : samples)
        for (const auto& entry : entries.value(s.sampleId))
            if (std::none_of(m_entries.begin(), m_entries.end(),
                             [&](const QPair<QString, QString>& e) { return e.first == entry.first; }))
                m_entries << entry;
    return true;
}

void frmFullBga::fillRows(const std::function<void(int, int)>&)
{
    CumulativeGrid& grid = mutableGrid();
    // The sex of the first sample found, as the sex label shows it.
    const CumulativeKey p = patientBySample();
    const int age = ageToday(p);
    grid.rows.clear();
    // The definitions are matched to m_entries by position, so both lists must keep the same order
    // and length.
    const QList<RowDefinition> definitions = bgaRowDefinitions(m_entries, age, p.sexLetter(), p.site);
    for (int i = 0; i < m_entries.size(); ++i) {
        CumulativeRow row = definedRow(m_entries[i].first, definitions[i]);
        row.sampleType = m_entries[i].second; // also where no definition is found
        grid.rows << row;
    }
    fillBgaResults(grid, p, UserMemberOf);
}

void frmFullBga::paintGrid()
{
    GridLook look;
    // Three heading rows go with the three texts that sampleTexts returns for a sample, and the
    // three lead columns with those of rowTexts.
    look.headingRows = 3;
    look.leadWidths = {1795, 495, 1395};
    look.headings = {QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("RUN TIME")};
    look.captions = {{2, 1, QStringLiteral("S/T")}, {2, 2, QStringLiteral("Ref Ranges")}};
    look.sampleWidth = 1095;
    look.sampleTexts = [](const CumulativeSample& s) {
        return QStringList{QString::number(s.sampleId),
                           s.sampleDate.isValid() ? Format(s.sampleDate.date(), QStringLiteral("dd/mm/yy")) : QString(),
                           s.sampleDate.isValid() ? Format(s.sampleDate.time(), QStringLiteral("hh:mm")) : s.runFallback};
    };
    look.rowTexts = [](const CumulativeRow& row) { return QStringList{row.shortName, row.sampleType, row.range}; };
    paintGridAs(look);
}

} // namespace qv

#include "moc_frmFullBga.cpp"
