/*
 * Builds the batch entry screen for three occult blood results per faeces sample on top of
 * FaecesBatchScreen. The constructor adds one grid block whose three result columns draw on the
 * same list, gives each column a button that fills it, and adds one more button that presses those
 * three. start() comes last, once the block and the layout exist.
 */
#include "microbatch/screens/frmBatchOccult.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmBatchOccult::frmBatchOccult(QWidget* parent)
    : FaecesBatchScreen(QStringLiteral("OPTBATCHENTRYOCCULTBLOOD"), QStringLiteral("frmBatchOccult"), parent)
{
    setWindowTitle(QStringLiteral("Quorvane Batch Entry - Occult Blood"));
    const QString list = QStringLiteral("OccultBlood");
    grdOccult = addBlock(QStringLiteral("grdOccult"), QStringLiteral("F"), {list, list, list},
                         QStringLiteral("<Sample ID           |<Result  1                  |<Result  2                  "
                                        "|<Result  3                  |^Valid    "),
                         QStringLiteral("Occult Blood"), QuestionRule::EachCell);
    grdOccult->setMinimumSize(760, 420);
    auto* sets = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        cmdSet[i] = named(new QPushButton(QStringLiteral("Set All Negative (%1)").arg(i + 1), this),
                          QStringLiteral("cmdSet_%1").arg(i));
        sets->addWidget(cmdSet[i]);
        // The lambda outlives the loop, so i is captured by value. Sample ID is column 0, so
        // button 0 fills column 1 and button 2 fills column 3.
        connect(cmdSet[i], &QPushButton::clicked, this,
                [this, i] { setAll(0, i + 1, QStringLiteral("Negative"), BlueOnGreenNegative()); });
    }
    cmdSetAll = named(new QPushButton(QStringLiteral("S e t    1,  2,  a n d  3    A l l    N e g a t i v e"), this),
                      QStringLiteral("cmdSetAll"));
    sets->addWidget(cmdSetAll);
    connect(cmdSetAll, &QPushButton::clicked, this, [this] {
        // click() runs each button's own handler, so the text and colours of the fill are set in
        // one place only.
        for (QPushButton* b : cmdSet)
            b->click();
    });
    auto* main = new QVBoxLayout(this);
    main->addLayout(filterRow());
    main->addWidget(grdOccult, 1);
    main->addLayout(sets);
    main->addLayout(buttonRow());
    start();
}

} // namespace qv

#include "moc_frmBatchOccult.cpp"
