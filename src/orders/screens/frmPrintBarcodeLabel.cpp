/*
 * Shows one tube label's details and prints them, with a Code 39 barcode of the sample number, on
 * the printer stored for the label's department. setLabel() must supply the label before a print,
 * because printing reads the kept copy and not the widgets. Form_Load() reads the stored offset,
 * which the print handler turns into extra lines above the barcode. The two menu handlers change
 * the offset and the printer, and each save passes along the value last read, so that a change
 * made at another workstation is noticed.
 */
#include "orders/screens/frmPrintBarcodeLabel.h"
#include "orders/PhoresisOrder.h"
#include "orders/screens/OrderControls.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <zint.h>

namespace qv {

using orderui::button;

namespace {

namespace frmprintbarcodelabel {
const QString kModule = QStringLiteral("frmPrintBarcodeLabel");
} // namespace frmprintbarcodelabel
// The narrowest bar on the label, in twips (about a third of a millimetre).
constexpr double kModuleTwips = 20;
// What a label printer leaves unprinted at the label's edges.
constexpr double kLabelMarginMm = 2;

} // namespace

// Builds the widgets and wires the buttons and menu actions to their handlers. The value labels
// stay empty until setLabel() fills them, and no stored setting is read here.
frmPrintBarcodeLabel::frmPrintBarcodeLabel(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane Barcode"));
    lblDepartment = named(new QLabel, QStringLiteral("lblDepartment"));
    lblSampleID = named(new QLabel, QStringLiteral("lblSampleID"));
    lblPatName = named(new QLabel, QStringLiteral("lblPatName"));
    lblSampleDate = named(new QLabel, QStringLiteral("lblSampleDate"));
    lblAgeSexDoB = named(new QLabel, QStringLiteral("lblAgeSexDoB"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("Print"));
    cmdPrint->setToolTip(QStringLiteral("Print Barcode"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    menu = new QMenuBar(this);
    mnuOffset = menu->addAction(QStringLiteral("Offset"));
    mnuOffset->setObjectName(QStringLiteral("mnuOffset"));
    mnuSetPrinter = menu->addAction(QStringLiteral("Set Printer"));
    mnuSetPrinter->setObjectName(QStringLiteral("mnuSetPrinter"));

    auto* v = new QVBoxLayout(this);
    v->setMenuBar(menu);
    v->addWidget(lblDepartment);
    auto* fields = new QGridLayout;
    const QList<QPair<QString, QLabel*>> rows{{QStringLiteral("Sampleid"), lblSampleID},
                                              {QStringLiteral("Patient Name "), lblPatName},
                                              {QStringLiteral("Sample Time"), lblSampleDate},
                                              {QStringLiteral("Age/Sex/DoB"), lblAgeSexDoB}};
    for (int i = 0; i < rows.size(); ++i) {
        fields->addWidget(new QLabel(rows[i].first), i, 0);
        fields->addWidget(rows[i].second, i, 1);
    }
    v->addLayout(fields);
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Copies")));
    for (int i = 1; i <= 6; ++i) {
        // The index is the number of copies itself, so cmdPrint_Click() can use the index of the
        // checked button directly; element 0 is not set here.
        optCopies[size_t(i)] = named(new QRadioButton(QString::number(i)), QStringLiteral("optCopies_%1").arg(i));
        copies->addWidget(optCopies[size_t(i)]);
    }
    optCopies[1]->setChecked(true);
    v->addLayout(copies);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    setCancelButton(cmdCancel);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(mnuOffset, &QAction::triggered, this, [this] { mnuOffset_Click(); });
    connect(mnuSetPrinter, &QAction::triggered, this, [this] { mnuSetPrinter_Click(); });
}

// Keeps the whole label as well as showing it. The department kept here also selects which stored
// printer cmdPrint_Click() and mnuSetPrinter_Click() work on.
void frmPrintBarcodeLabel::setLabel(const TubeLabel& label)
{
    m_label = label;
    lblDepartment->setText(label.department);
    lblSampleID->setText(label.sample);
    lblPatName->setText(label.name);
    lblSampleDate->setText(label.sampleDate);
    lblAgeSexDoB->setText(label.ageSexDoB);
}

void frmPrintBarcodeLabel::Form_Load()
{
    trap(frmprintbarcodelabel::kModule, QStringLiteral("Form_Load"), [&] {
        // Only members of Managers see the offset entry, whatever the case the group name is
        // written in; Set Printer is left visible for everyone.
        mnuOffset->setVisible(UserMemberOf.compare(QLatin1String("Managers"), Qt::CaseInsensitive) == 0);
        m_offset = orders::LabelOffset();
        // Remembers what the store held, apart from the offset in use. The next save hands it over
        // as the expected old value.
        m_offsetRead = m_offset;
    });
}

// Returns the bars alone as an image, or a null image when the symbol cannot be created or
// encoded. The caller has to test for null before using the width.
QImage frmPrintBarcodeLabel::Code39(const QString& text)
{
    zint_symbol* s = ZBarcode_Create();
    if (!s)
        return {};
    s->symbology = BARCODE_CODE39;
    // The number under the bars is printed as text by cmdPrint_Click(), so zint must not draw it
    // too.
    s->show_hrt = 0;
    // With no blank space or border the image width is purely bars, which the width calculation in
    // cmdPrint_Click() relies on.
    s->whitespace_width = 0;
    s->border_width = 0;
    s->height = 10;
    s->scale = 2; // four pixels per module, so the bars stay sharp when scaled onto the label
    const QByteArray data = text.toLatin1();
    QImage out;
    // Results below ZINT_ERROR are success or warnings, and a warning still gives a usable bitmap.
    if (ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0) <
            ZINT_ERROR &&
        s->bitmap) {
        // The row length is given because zint packs three bytes per pixel without the padding
        // QImage would otherwise assume. The deep copy is needed because ZBarcode_Delete() frees
        // the bitmap.
        out = QImage(s->bitmap, s->bitmap_width, s->bitmap_height, s->bitmap_width * 3, QImage::Format_RGB888).copy();
    }
    ZBarcode_Delete(s);
    return out;
}

void frmPrintBarcodeLabel::cmdPrint_Click()
{
    trap(frmprintbarcodelabel::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        const QString department = m_label.department;
        // The printer checks come before newDocument(), so a refused print has not begun a
        // document. A printer never set and one not installed on this PC get different messages.
        const QString printerName = orders::LabelPrinterOption(department);
        if (printerName.isEmpty()) {
            iMsg(QStringLiteral("Please select barcode printer first"));
            return;
        }
        int copies = 0;
        for (int i = 1; i <= 6 && copies == 0; ++i)
            if (optCopies[size_t(i)]->isChecked())
                copies = i;
        const int size = orders::LabelFontSize();
        QString found;
        for (const QString& n : LinePrinter::installedPrinters())
            if (n.compare(printerName, Qt::CaseInsensitive) == 0)
                found = n;
        if (found.isEmpty()) {
            iMsg(QStringLiteral("No Printer installed on pc"));
            return;
        }
        LinePrinter& p = Printer().newDocument();
        p.setDevice(found);
        const QString sample = m_label.sample.trimmed();
        const QImage symbol = Code39(sample);
        if (symbol.isNull())
            fail(QStringLiteral("The barcode of %1 could not be drawn").arg(sample));
        // Code39() draws four pixels per module. A long number's bars are
        // drawn narrower to fit the label: a barcode cut at the edge would not
        // scan, or scan as another sample.
        const double width = symbol.width() / 4.0 * kModuleTwips;
        // A point is 20 twips, so a font size of 30 gives bars 600 twips high.
        const double height = size * 20.0;
        const QSizeF paper = orders::LabelPaperSize();
        for (int copy = 0; copy < copies; ++copy) {
            // Each label is one page of the label's own size, whatever the
            // offset and the barcode's size ask of it.
            p.setPaperSize(paper, kLabelMarginMm);
            p.setOnePage(true);
            p.setFontName(QStringLiteral("Courier New"));
            // Set again for every copy, because the previous one ended in 6 point and the lines
            // above the barcode would otherwise be shorter.
            p.setFontSize(8);
            p.setFontBold(false);
            p.printLine(QStringLiteral(" "));
            // An offset of 2 puts two more lines after the first one, moving the barcode and all
            // the text below it down.
            for (int i = 0; i < m_offset; ++i)
                p.printLine();
            const double y = p.currentY();
            const double room = p.scaleWidth();
            // With room for 2600 twips, a 2000 wide barcode keeps its width and starts at 300,
            // while a 3000 wide one is squeezed to 2600 and starts at 0. The height stays the same
            // in both cases.
            const double drawn = qMin(width, room);
            p.paintPicture(symbol, (room - drawn) / 2, y, drawn, height);
            p.setCurrentY(y + height);
            p.setFontBold(true);
            // A number wider than the page would give a negative start, so it begins at the left
            // edge instead.
            p.setCurrentX(qMax(0.0, (p.scaleWidth() - p.textWidth(sample)) / 2));
            p.printLine(sample);
            p.setFontSize(6);
            p.setFontBold(false);
            for (const QString& line :
                 QStringList{m_label.name.trimmed(), m_label.ageSexDoB, QStringLiteral("Date:") + m_label.sampleDate,
                             orders::LabelHospitalLine(HospName[0])}) {
                p.setCurrentX(3);
                p.printLine(line);
            }
            p.endDoc();
        }
    });
}

// Takes the new offset into use before saving it, so labels printed from this screen follow it
// even when the save is refused. If the screen read 1, another workstation stored 3 and the user
// picks 2, the save is refused, 2 stays in use and 3 becomes the expected value. Picking 2 again
// then replaces the 3.
void frmPrintBarcodeLabel::mnuOffset_Click()
{
    trap(frmprintbarcodelabel::kModule, QStringLiteral("mnuOffset_Click"), [&] {
        // Cancel keeps the offset; an empty answer is 0.
        const std::optional<int> n = orders::LabelOffsetFromAnswer(
            iBOXOrCancel(QStringLiteral("Offset 0/1/2/3 ?"), QStringLiteral("Quorvane"), QString::number(m_offset)));
        if (!n)
            return;
        m_offset = *n;
        try {
            orders::SaveLabelOffset(m_offset, m_offsetRead);
            m_offsetRead = m_offset;
        } catch (const db::ChangedElsewhere& e) {
            // Another workstation's offset is not written over unseen; this
            // one's choice stays for its labels, and choosing it again writes it.
            iMsg(ChangedElsewhereText(QStringLiteral("label offset"), {}, e.columns()), vbExclamation);
            m_offsetRead = orders::LabelOffset();
        }
    });
}

// Reads the stored printer afresh at each click and passes that value as the expected one, even
// when the box offers something else. After a refused save the box offers the user's own answer
// again, until a save succeeds. A blank answer changes nothing, so a stored printer cannot be
// cleared from here.
void frmPrintBarcodeLabel::mnuSetPrinter_Click()
{
    trap(frmprintbarcodelabel::kModule, QStringLiteral("mnuSetPrinter_Click"), [&] {
        const QString department = m_label.department;
        const QString shown = orders::LabelPrinterOption(department);
        const QString answer = iBOX(QStringLiteral("Please enter printer path for ") + department,
                                    QStringLiteral("Quorvane"), m_printerAnswer.isEmpty() ? shown : m_printerAnswer);
        if (answer.trimmed().isEmpty())
            return;
        try {
            // Written over the printer the box offered as stored: one set at
            // another workstation while the box was open is not written over unseen.
            orders::SaveLabelPrinterOption(department, answer.trimmed(), shown);
            m_printerAnswer.clear();
        } catch (const db::ChangedElsewhere& e) {
            iMsg(ChangedElsewhereText(QStringLiteral("barcode printer"), {}, e.columns()), vbExclamation);
            m_printerAnswer = answer.trimmed();
        }
    });
}

} // namespace qv

#include "moc_frmPrintBarcodeLabel.cpp"
