#pragma once
// The sample and patient at the top of the blood-culture screens (culture and
// identification): what the sample screen hands over when it opens one.
#include <QString>
#include <QWidget>

class QLabel;

namespace qv {

struct BloodCultureHeader {
    QString lblSampleID, lblName, lblChart, lblAandE, lblClinician, lblDoB, lblAge, lblSex, lblWard, lblGP,
        lblABsInUse;
};

// Each value under its caption, in a label named as the value.
class SampleHeader : public QWidget {
public:
    explicit SampleHeader(QWidget* parent = nullptr);
    void setHeader(const BloodCultureHeader& h);
    const BloodCultureHeader& header() const { return m_header; }

    QLabel *lblSampleID, *lblName, *lblChart, *lblAandE, *lblClinician, *lblDoB, *lblAge, *lblSex, *lblWard, *lblGP,
        *lblABsInUse;

private:
    BloodCultureHeader m_header;
};

} // namespace qv
