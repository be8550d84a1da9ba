// Boxes whose typing Escape gives up without a question, by convention
// (screen.box): a sample or case number typed and not yet taken, and a box
// that only finds or filters what a list shows. Shared by the rooms that
// press Escape on every screen, so that the list stays one.
#pragma once
#include <QStringList>

namespace apptest {

inline const QStringList escapeDropsTyping = {
    // A sample number not yet taken (it is taken when the box is left).
    QStringLiteral("frm24hrUrine.txtSampleID"), QStringLiteral("frmArchive.txtSampleId"),
    QStringLiteral("frmAuditMicro.txtSampleID"), QStringLiteral("frmConsultantListView.txtDartSampleID"),
    QStringLiteral("frmMaintenance.txtSampleID"), QStringLiteral("frmMicroOrders.txtSampleID"),
    QStringLiteral("frmNewOrder.tSampleID"), QStringLiteral("frmPhoneLogHistory.txtSampleID"),
    QStringLiteral("frmEditMicrobiologyNew.txtInHouseSID"),
    // A range of numbers, a count or a number of hours that chooses what a
    // list, a print or a statistic covers.
    QStringLiteral("frmBatchHiv.txtFrom"), QStringLiteral("frmBatchHiv.txtTo"), QStringLiteral("frmImmBatch.txtFrom"),
    QStringLiteral("frmImmBatch.txtTo"), QStringLiteral("frmPrintOptions.tfrom"), QStringLiteral("frmPrintOptions.tto"),
    QStringLiteral("frmEditHisto.txtNoCopies"), QStringLiteral("frmStatisticsCollection.cmbHours"),
    QStringLiteral("frmPatHistoryNew.txtRecords"),
    // A box that finds or filters: a name, a date of birth, a control
    // material to chart, the name to log on with, the text Insert Result puts
    // into the cells chosen.
    QStringLiteral("frmGetDoB.txtDoB"), QStringLiteral("frmGluByName.tName"), QStringLiteral("frmPatHistoryNew.txtName"),
    QStringLiteral("frmQCparent.tname"), QStringLiteral("frmFirstAdministrator.cmbUserName"),
    QStringLiteral("frmExternalBatch.txtResult"),
};

} // namespace apptest
