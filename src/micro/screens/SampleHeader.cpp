/*
 * Builds a grid of captioned labels for a sample and its patient and fills it from a single
 * struct. The constructor creates the labels once; setHeader then only replaces their texts and
 * keeps the struct, so that header() gives back exactly what was last set.
 */
#include "micro/screens/SampleHeader.h"
#include <QGridLayout>
#include <QLabel>

namespace qv {

SampleHeader::SampleHeader(QWidget* parent) : QWidget(parent)
{
    auto* head = new QGridLayout(this);
    head->setContentsMargins(0, 0, 0, 0);
    // Each field takes two grid columns, the caption at c * 2 and the value to its right: lblAandE
    // with c = 3 lands in columns 6 and 7.
    auto label = [&](const QString& name, const QString& caption, int r, int c) {
        head->addWidget(new QLabel(caption), r, c * 2);
        auto* l = new QLabel;
        l->setObjectName(name);
        l->setMinimumWidth(90);
        head->addWidget(l, r, c * 2 + 1);
        return l;
    };
    lblSampleID = label(QStringLiteral("lblSampleID"), QStringLiteral("Sample ID"), 0, 0);
    lblName = label(QStringLiteral("lblName"), QStringLiteral("Name"), 0, 1);
    lblChart = label(QStringLiteral("lblChart"), QStringLiteral("Chart"), 0, 2);
    lblAandE = label(QStringLiteral("lblAandE"), QStringLiteral("A and E"), 0, 3);
    lblDoB = label(QStringLiteral("lblDoB"), QStringLiteral("D.o.B"), 1, 0);
    lblAge = label(QStringLiteral("lblAge"), QStringLiteral("Age"), 1, 1);
    lblSex = label(QStringLiteral("lblSex"), QStringLiteral("Sex"), 1, 2);
    lblWard = label(QStringLiteral("lblWard"), QStringLiteral("Ward"), 1, 3);
    lblClinician = label(QStringLiteral("lblClinician"), QStringLiteral("Clinician"), 2, 0);
    lblGP = label(QStringLiteral("lblGP"), QStringLiteral("GP"), 2, 1);
    lblABsInUse = label(QStringLiteral("lblABsInUse"), QStringLiteral("Current Antibiotics"), 2, 2);
}

// Sets every label, so a field left empty in h blanks its label instead of leaving the previous
// patient's value.
void SampleHeader::setHeader(const BloodCultureHeader& h)
{
    m_header = h;
    lblSampleID->setText(h.lblSampleID);
    lblName->setText(h.lblName);
    lblChart->setText(h.lblChart);
    lblAandE->setText(h.lblAandE);
    lblClinician->setText(h.lblClinician);
    lblDoB->setText(h.lblDoB);
    lblAge->setText(h.lblAge);
    lblSex->setText(h.lblSex);
    lblWard->setText(h.lblWard);
    lblGP->setText(h.lblGP);
    lblABsInUse->setText(h.lblABsInUse);
}

} // namespace qv
