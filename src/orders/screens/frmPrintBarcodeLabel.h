#pragma once
// The sample tube label: the sample number as a Code 39 barcode with the
// number, the patient and the sample date under it, printed on the label
// printer of the department (options in orders/PhoresisOrder.h). The caller
// hands it what the label carries (setLabel), then calls Form_Load() and
// shows it.
#include "frame/widgets/Screen.h"
#include <QImage>
#include <QString>
#include <array>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace qv {

// What a tube label carries, as its opener writes it.
struct TubeLabel {
    QString department; // the printer is the one set for this text
    QString sample;     // the sample number as the opener shows it
    QString name;       // the patient's name
    QString sampleDate; // the sample date and time, "dd/MM/yyyy HH:mm:ss"
    QString ageSexDoB;  // "A/S/DOB: 45 M 19790131"
};

class frmPrintBarcodeLabel : public Screen {
    Q_OBJECT
public:
    explicit frmPrintBarcodeLabel(QWidget* parent = nullptr);
    void Form_Load();
    // What the label prints; the five labels show it and are never read back.
    void setLabel(const TubeLabel& label);
    const TubeLabel& label() const { return m_label; }

    QLabel* lblDepartment;
    QLabel* lblSampleID;
    QLabel* lblPatName;
    QLabel* lblSampleDate;
    QLabel* lblAgeSexDoB;
    std::array<QRadioButton*, 7> optCopies{}; // 1 to 6
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;
    QMenuBar* menu;
    QAction* mnuOffset;
    QAction* mnuSetPrinter;

    void cmdPrint_Click();
    void mnuOffset_Click();
    void mnuSetPrinter_Click();
    int offset() const { return m_offset; }

    // The Code 39 symbol of a text (start and stop characters added), one
    // pixel row per module height step; a null image when it cannot be drawn.
    static QImage Code39(const QString& text);

private:
    TubeLabel m_label;
    int m_offset = 1;
    int m_offsetRead = 1;     // the offset option as read: a choice is written only over it
    QString m_printerAnswer;  // a printer refused over another workstation's, offered again
};

} // namespace qv
