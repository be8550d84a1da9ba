/*
 * Builds the batch entry screen for the Cryptosporidium result of faeces samples on top of
 * FaecesBatchScreen. The constructor adds one grid block with a single result column and a button
 * that fills it, sets them between the filter and button rows of the base class, and calls start()
 * last, once everything is laid out.
 */
#include "microbatch/screens/frmBatchOva.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmBatchOva::frmBatchOva(QWidget* parent)
    : FaecesBatchScreen(QStringLiteral("OPTBATCHENTRYOVA"), QStringLiteral("frmBatchOva"), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Batch Ova/Parasites"));
    grdOva = addBlock(QStringLiteral("grdOva"), QStringLiteral("O"), {QStringLiteral("Crypto")},
                      QStringLiteral("<Sample ID       |<Result                              |^Valid   "),
                      QStringLiteral("Ova/Parasites"), QuestionRule::StartsWithMark);
    grdOva->setMinimumSize(480, 420);
    Label1 = named(new QLabel(QStringLiteral("Cryptosporidium"), this), QStringLiteral("Label1"));
    cmdSetAll = named(new QPushButton(QStringLiteral("Set All - Not Detected"), this), QStringLiteral("cmdSetAll"));
    // Column 1 is the result, next to Sample ID in column 0. No colours are passed here.
    connect(cmdSetAll, &QPushButton::clicked, this, [this] { setAll(0, 1, QStringLiteral("Not Detected")); });
    auto* main = new QVBoxLayout(this);
    main->addLayout(filterRow());
    main->addWidget(Label1);
    main->addWidget(grdOva, 1);
    main->addWidget(cmdSetAll);
    main->addLayout(buttonRow());
    start();
}

} // namespace qv

#include "moc_frmBatchOva.cpp"
