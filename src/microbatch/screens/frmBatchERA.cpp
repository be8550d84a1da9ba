/*
 * Sets up a batch entry screen with three result grids, built on the shared faeces batch screen,
 * which supplies the blocks, the filter row and the button row. The constructor adds the blocks,
 * wires a button for each result column and lays everything out before it calls start(). Two
 * numberings run side by side: the arrays use elements 0, 2 and 3 for the grids, while setAll()
 * takes the block number 0, 1 or 2.
 */
#include "microbatch/screens/frmBatchERA.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmBatchERA::frmBatchERA(QWidget* parent)
    : FaecesBatchScreen(QStringLiteral("OPTBATCHENTRYERA"), QStringLiteral("frmBatchERA"), parent)
{
    setWindowTitle(QStringLiteral("Quorvane -  Batch Entry"));
    const QString small = QStringLiteral("<Sample ID  |<Result                     |^Valid  ");
    // The order of the addBlock() calls gives the block numbers used by setAll() below, so a block
    // put in between would shift them. This one has two results, in columns 1 and 2.
    grdBatch[0] = addBlock(QStringLiteral("grdBatch_0"), QStringLiteral("A"), {QStringLiteral("Rota"), QStringLiteral("Adeno")},
                           QStringLiteral("<Sample ID  |<Rota Result      |<Adeno Result     |^Valid  "),
                           QStringLiteral("Rota / Adeno Virus"), QuestionRule::FirstCell);
    grdBatch[2] = addBlock(QStringLiteral("grdBatch_2"), QStringLiteral("G"), {QStringLiteral("CDiffToxinAB")}, small,
                           QStringLiteral("c.Difficile"), QuestionRule::FirstCell);
    grdBatch[3] = addBlock(QStringLiteral("grdBatch_3"), QStringLiteral("Y"), {QStringLiteral("HPylori")}, small,
                           QStringLiteral("H.Pylori"), QuestionRule::FirstCell);
    // Indexed like cmdSet. Entry 1 has a button but no heading, as it fills the second column of
    // the first grid, so lblHeading[1] stays null.
    const char* const headings[4] = {"Rota / Adeno Virus", nullptr, "c.Difficile", "H.Pylori"};
    const char* const sets[4] = {"Set All Negative", "Set All Negative", "Set All - Not Detected", "Set All - Negative"};
    for (int i = 0; i < 4; ++i) {
        cmdSet[i] = named(new QPushButton(QLatin1String(sets[i]), this), QStringLiteral("cmdSet_%1").arg(i));
        if (headings[i])
            lblHeading[i] = named(new QLabel(QLatin1String(headings[i]), this), QStringLiteral("lblHeading_%1").arg(i));
    }
    // Grid 0 is the first block, grids 2 and 3 the second and third.
    connect(cmdSet[0], &QPushButton::clicked, this, [this] { setAll(0, 1, QStringLiteral("Negative")); });
    // Same block as the button before it, but column 2, the Adeno result.
    connect(cmdSet[1], &QPushButton::clicked, this, [this] { setAll(0, 2, QStringLiteral("Negative")); });
    // Button 2 belongs to grdBatch[2], which is block 1.
    connect(cmdSet[2], &QPushButton::clicked, this, [this] { setAll(1, 1, QStringLiteral("Not Detected")); });
    connect(cmdSet[3], &QPushButton::clicked, this, [this] { setAll(2, 1, QStringLiteral("Negative")); });

    auto* grids = new QGridLayout;
    // Turns a layout column into an array element: column 1 shows element 2. Element 1 is skipped,
    // where both the grid and the heading are null.
    const int elements[3] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        const int e = elements[k];
        grids->addWidget(lblHeading[e], 0, k);
        // The first grid has one more result column and so gets more width.
        grdBatch[e]->setMinimumSize(k == 0 ? 380 : 300, 420);
        grids->addWidget(grdBatch[e], 1, k);
    }
    auto* setRow0 = new QHBoxLayout;
    setRow0->addWidget(cmdSet[0]);
    setRow0->addWidget(cmdSet[1]);
    grids->addLayout(setRow0, 2, 0);
    grids->addWidget(cmdSet[2], 2, 1);
    grids->addWidget(cmdSet[3], 2, 2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(filterRow());
    main->addLayout(grids, 1);
    main->addLayout(buttonRow());
    // Comes last, when the blocks, buttons and layouts are all in place.
    start();
}

} // namespace qv

#include "moc_frmBatchERA.cpp"
