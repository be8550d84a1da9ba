/*
 * Shows two culture lists side by side, each in its own grid, and saves the results the user
 * changed in both with one call. Index i, 0 or 1, ties together a grid, its button and the list in
 * m_listed, so all three must be kept in the same order. Loading copies the rows into m_listed and
 * then the grid; clicks and the set buttons alter only the grid text. Save and the closing
 * question both compare the grid with m_listed, which stays as it was loaded.
 */
#include "microbatch/screens/frmBatECPS.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/BatchKit.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmBatECPSFile {
const QString Module = QStringLiteral("frmBatECPS");
} // namespace frmBatECPSFile

frmBatECPS::frmBatECPS(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Batch Culture Entry"));
    const QString setCaptions[2] = {QStringLiteral("E Coli 0157    &Set All Negative"),
                                    QStringLiteral("Campylobacter Set &Negative ")};
    auto* grids = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        grdCul[i] = named(new FlexGrid(this), QStringLiteral("grdCul_%1").arg(i));
        grdCul[i]->setCols(2);
        grdCul[i]->setFixedCols(0);
        grdCul[i]->setFormatString(QStringLiteral("<Sample ID   |Result                               "));
        // Wide enough for the heading "Sample ID" at any font the workstation uses.
        grdCul[i]->setColWidth(0, 1300);
        grdCul[i]->setColWidth(1, 1300);
        grdCul[i]->setMinimumSize(260, 420);
        cmdSet[i] = named(new QPushButton(setCaptions[i], this), QStringLiteral("cmdSet_%1").arg(i));
        grids->addWidget(grdCul[i], 0, i);
        grids->addWidget(cmdSet[i], 1, i);
        connect(grdCul[i], &FlexGrid::clicked, this, [this, i] { grdCul_Click(i); });
        connect(cmdSet[i], &QPushButton::clicked, this, [this, i] {
            trap(frmBatECPSFile::Module, QStringLiteral("cmdSet_Click"), [&] {
                // The return leaves only the trapped lambda. With nothing listed, no Neg is
                // written into whatever row the empty grid still shows.
                if (m_listed[i].isEmpty())
                    return;
                for (int r = grdCul[i]->fixedRows(); r < grdCul[i]->rows(); ++r)
                    grdCul[i]->setTextMatrix(r, 1, QStringLiteral("Neg"));
            });
        });
    }
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grids, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);
    connect(cmdSave, &QPushButton::clicked, this, &frmBatECPS::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    load0157();
    LoadCamp();
}

void frmBatECPS::fill(int i, const QList<CultureBatchRow>& rows)
{
    // List row k must stand at grid row fixedRows() + k, because changed() pairs them by position
    // alone. Sorting or removing rows in the grid would set results against the wrong sample.
    m_listed[i] = rows;
    ClearFGrid(grdCul[i]);
    // The grid shows the sample number less MicroOffset(); the full id stays in m_listed, and
    // changed() takes it from there.
    for (const CultureBatchRow& r : rows)
        grdCul[i]->addItem(QStringList{QString::number(r.sampleId - MicroOffset()), r.result});
    FixG(grdCul[i]);
}

void frmBatECPS::load0157()
{
    // Emptied before the trapped load, so that after a failure the clicks, the set button and
    // changed() find no rows and do nothing.
    m_listed[0].clear();
    trap(frmBatECPSFile::Module, QStringLiteral("load0157"), [&] { fill(0, LoadColi0157Batch()); });
    grdCul[0]->show();
}

void frmBatECPS::LoadCamp()
{
    m_listed[1].clear();
    trap(frmBatECPSFile::Module, QStringLiteral("LoadCamp"), [&] { fill(1, LoadCampBatch()); });
    grdCul[1]->show();
}

void frmBatECPS::grdCul_Click(int i)
{
    trap(frmBatECPSFile::Module, QStringLiteral("grdCul_Click"), [&] {
        FlexGrid* g = grdCul[i];
        // A click on the heading or on the sample number must change nothing, so only column 1 of
        // a listed row goes on.
        if (m_listed[i].isEmpty() || g->mouseRow() < g->fixedRows() || g->col() != 1)
            return;
        g->setText(NextCultureResult(g->text()));
    });
}

QList<CultureBatchRow> frmBatECPS::changed(int i) const
{
    QList<CultureBatchRow> out;
    for (int k = 0; k < m_listed[i].size(); ++k) {
        // With one fixed row, list row 0 is read from grid row 1 and list row 4 from grid row 5.
        const QString shown = grdCul[i]->textMatrix(grdCul[i]->fixedRows() + k, 1);
        if (shown != m_listed[i][k].result)
            out.append({m_listed[i][k].sampleId, shown, m_listed[i][k].result});
    }
    return out;
}

void frmBatECPS::cmdSave_Click()
{
    // Both grids are read before the save starts, and an empty list is passed on as it is when one
    // side has no changes.
    const QList<CultureBatchRow> coli = changed(0), camp = changed(1);
    QList<qint64> kept;
    // When the save fails the screen stays open with the grid untouched, so the entries can be
    // saved again.
    if (!trap(frmBatECPSFile::Module, QStringLiteral("cmdsave_Click"), [&] { kept = SaveCultureBatch(coli, camp); })) {
        TellBatchNotSaved();
        return;
    }
    TellKeptAsValidated(kept);
    // m_listed still holds the results as loaded, so changed() would go on reporting the saved
    // rows. The flag must be set before unload(), or the user would be asked about results already
    // stored.
    m_saved = true;
    unload();
}

bool frmBatECPS::Form_QueryUnload()
{
    if (m_saved || (changed(0).isEmpty() && changed(1).isEmpty()))
        return true;
    // Yes closes and drops the entries; any other answer keeps the screen open.
    return iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
}

} // namespace qv

#include "moc_frmBatECPS.cpp"
