#pragma once
// The sample screens on the example site: which example samples each is
// checked on, and a sample loaded as the user loads it.
#include "histology/screens/frmEditHisto.h"
#include "histology/screens/frmEditSemen.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "results/screens/frmEditAll.h"
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>

namespace apptest {

// The example samples a sample screen is checked on, as typed in its number
// box: a urine and a wound swab with their cultures, a faeces sample and a blood culture, this year's histology
// and cytology cases ("C" chooses cytology), the semen sample; on the general
// entry screen a sample of biochemistry, endocrinology, immunology and
// coagulation.
inline QStringList exampleSamples(QWidget& w)
{
    if (qobject_cast<qv::frmEditHisto*>(&w))
        return {QStringLiteral("1"), QStringLiteral("C1")};
    if (qobject_cast<qv::frmEditAll*>(&w))
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6")};
    if (qobject_cast<qv::frmEditSemen*>(&w))
        return {QStringLiteral("1")};
    if (qobject_cast<qv::frmEditMicrobiologyNew*>(&w))
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    return {};
}

// Loads a sample as the user does: the number typed and Enter pressed.
inline void loadSample(QWidget& w, const QString& typed)
{
    QString number = typed;
    if (auto* h = qobject_cast<qv::frmEditHisto*>(&w)) {
        h->setMode(typed.startsWith(QLatin1Char('C')) ? qv::CaseDept::Cytology : qv::CaseDept::Histology);
        h->txtYear->setText(QString::number(QDate::currentDate().year()));
        number.remove(QLatin1Char('C'));
    }
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtSampleID"));
    if (!box)
        return;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, number);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace apptest
