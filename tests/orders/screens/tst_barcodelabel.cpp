// The sample tube label and the electrophoresis screens, offscreen with
// stand-in printers: what is printed, the barcode read back, the printer and
// offset choices, and the order stored from the screen.
#include "OrderFixture.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "orders/PhoresisOrder.h"
#include "orders/screens/PhoresisScreens.h"
#include "orders/screens/frmPrintBarcodeLabel.h"
#include "support/PdfText.h"
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ordertest;
using namespace qv;

namespace {

// Runs an external tool and returns what it wrote to standard output, read as UTF-8. A tool that
// cannot be started, or is still running after 60 seconds, gives an empty string, so the failure
// shows up in the caller's check of the text. The exit code and the error output are not looked
// at.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Opens the label screen for sample 24051234 in the order it is used: the label handed over first,
// then Form_Load, then show. The five values are department, sample number, name, sample date and
// the age line; the caller varies the last one and owns the screen.
std::unique_ptr<frmPrintBarcodeLabel> openLabel(const QString& ageSexDoB = "A/S/DOB: 45 M 19790131")
{
    auto f = std::make_unique<frmPrintBarcodeLabel>();
    // The name carries a blank on both sides on purpose: the screen shows it with them, while the
    // checks on the printed text look for the bare name.
    f->setLabel({"Biochemistry", "24051234", " Mary Walsh ", "02/05/2024 09:15:00", ageSexDoB});
    f->Form_Load();
    f->show();
    return f;
}

// The top of the sample number's line on the label, in points.
double numberTop(const QString& pdf)
{
    // With -bbox, pdftotext writes one word element per word with its box in points, measured from
    // the top of the page, so a larger yMin is further down. The closing "-" sends it to standard
    // output, where run() picks it up.
    const QString xml = run("pdftotext", {"-bbox", pdf, "-"});
    // The pattern is tied to the sample number openLabel() sets; a label with another number does
    // not match.
    const QRegularExpression word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>24051234</word>");
    const QRegularExpressionMatch m = word.match(xml);
    // No match gives -1, which no position on the page can be, so a caller must check for a value
    // above 0 before comparing two tops.
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

// These tests print to PDF and read the result back with the command-line tools pdftotext,
// pdftoppm and zbarimg, which must be on the path. Answers to message boxes are queued in BoxHook
// before the action that opens the box.
class TestBarcodeLabel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test and each data row, so options and printouts start anew.
    // The new folder is made before the old one is let go, and the printer is pointed at it
    // straight away.
    void init()
    {
        reset();
        m_dir = std::make_unique<QTemporaryDir>();
        LinePrinter::setPdfFolder(m_dir->path());
        // These two names are the printers that exist for the tests. "Ward Printer" is
        // deliberately not among them, which printerChoice() relies on.
        LinePrinter::setTestPrinters({"Lab Office", "ZEBRA-BIO"}, "Lab Office");
        Printer().killDoc();
    }
    void cleanupTestCase()
    {
        LinePrinter::clearTestPrinters();
        LinePrinter::setPdfFolder({});
        Printer().useDefault();
    }

    // Two copies are two jobs, each with the label's lines; the barcode scans
    // back as the sample number.
    void printsTheLabels()
    {
        // The option is stored in lower case while the printer is named in capitals: the printer
        // has to be found whatever the case.
        option("BarcodePrinterBiochemistry", "zebra-bio");
        auto f = openLabel("A/S/DOB:   ");
        QCOMPARE(f->windowTitle(), QString("Quorvane Barcode"));
        f->optCopies[2]->setChecked(true);
        // Printouts are counted from here. Each copy is a file of its own, so two copies add 2 to
        // the count.
        const int before = int(LinePrinter::pdfFiles().size());
        f->cmdPrint->click();
        QCOMPARE(int(LinePrinter::pdfFiles().size()), before + 2);
        QCOMPARE(Printer().deviceName(), QString("ZEBRA-BIO"));
        const QString pdf = LinePrinter::pdfFiles().last();
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains("24051234"), qPrintable(text));
        QVERIFY(text.contains("Mary Walsh"));
        QVERIFY(text.contains("A/S/DOB:"));
        QVERIFY(text.contains("Date:02/05/2024 09:15:00"));
        QVERIFY(text.contains("Pellbrook Hospital"));
        // The raw text order shows what directly follows the colon. An age line without values
        // must end there, give or take the trailing blanks the tool keeps, hence the three
        // accepted endings.
        const QString raw = run("pdftotext", {"-raw", pdf, "-"});
        QVERIFY2(raw.contains("A/S/DOB:  \n") || raw.contains("A/S/DOB:   \n") || raw.contains("A/S/DOB:\n"),
                 qPrintable(raw));

        const QString prefix = m_dir->path() + "/label";
        // With -singlefile the picture is named after the prefix with no page number added, which
        // is why the scan below reads prefix + ".png". At 300 dpi the narrow bars stay apart
        // enough to be read.
        run("pdftoppm", {"-png", "-r", "300", "-singlefile", pdf, prefix});
        // zbarimg puts the kind of barcode before its content, so this check covers the symbology
        // as well as the number. The -q option drops its summary and trimmed() the line end.
        const QString scanned = run("zbarimg", {"-q", prefix + ".png"}).trimmed();
        QCOMPARE(scanned, QString("CODE-39:24051234"));
    }

    // The label carries what its opener handed over, on the printer of that
    // department, whatever the screen's labels say by the time Print is
    // pressed.
    void printsWhatItWasHanded()
    {
        // The two departments get different printers, so that a label sent by the changed
        // department text would land on "Lab Office" and fail the check.
        option("BarcodePrinterBiochemistry", "ZEBRA-BIO");
        option("BarcodePrinterHaematology", "Lab Office");
        auto f = openLabel();
        QCOMPARE(f->lblDepartment->text(), QString("Biochemistry"));
        QCOMPARE(f->lblSampleID->text(), QString("24051234"));
        QCOMPARE(f->lblPatName->text(), QString(" Mary Walsh "));
        QCOMPARE(f->lblSampleDate->text(), QString("02/05/2024 09:15:00"));
        QCOMPARE(f->lblAgeSexDoB->text(), QString("A/S/DOB: 45 M 19790131"));
        // The five labels are altered after opening. Whatever Print took from the screen and not
        // from the label handed over would now appear on the paper or pick the wrong printer.
        f->lblDepartment->setText("Haematology");
        f->lblSampleID->setText("99999999");
        f->lblPatName->setText("John Doe");
        f->lblSampleDate->clear();
        f->lblAgeSexDoB->setText("A/S/DOB: 1 F 20230101");
        f->cmdPrint->click();
        QCOMPARE(Printer().deviceName(), QString("ZEBRA-BIO"));
        const QString pdf = LinePrinter::pdfFiles().last();
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        for (const char* printed : {"24051234", "Mary Walsh", "A/S/DOB: 45 M 19790131", "Date:02/05/2024 09:15:00"})
            QVERIFY2(text.contains(printed), qPrintable(text));
        for (const char* shownOnly : {"99999999", "John Doe", "20230101"})
            QVERIFY2(!text.contains(shownOnly), qPrintable(text));
        const QString prefix = m_dir->path() + "/label";
        run("pdftoppm", {"-png", "-r", "300", "-singlefile", pdf, prefix});
        QCOMPARE(run("zbarimg", {"-q", prefix + ".png"}).trimmed(), QString("CODE-39:24051234"));

        // The printer question must name Biochemistry too, although the department label now reads
        // Haematology.
        BoxHook::pushCancel();
        f->mnuSetPrinter->trigger();
        QCOMPARE(BoxHook::last().text, QString("Please enter printer path for Biochemistry"));
    }

    // A label is one page of the label's own size, everything on it inside
    // the printable edge, whatever the offset: its lines at their 6 pt where
    // the label holds them, smaller only where the offset asks more of it;
    // the hospital line does not say "Hospital" twice. The sample number,
    // the patient's name and the date are printed whole and the bars scan
    // back as the whole number, whatever the options say.
    void labelOnItsOwnPaper_data()
    {
        // An empty size leaves that option unset, so the default applies. A smallest font of 0.0
        // is given to the two rows whose lines may have to shrink to fit: the largest offset on a
        // small label, and the long name.
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("fontSize");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("smallest");
        const QString sample = "24051234", name = "Mary Walsh";
        QTest::newRow("a tube label at the usual offset")
            << "" << "1" << "" << sample << name << qvtest::labelSmallestFont;
        QTest::newRow("the largest offset on a small label") << "50x25" << "3" << "" << sample << name << 0.0;
        QTest::newRow("a wide label") << "89x36" << "0" << "" << sample << name << qvtest::labelSmallestFont;
        QTest::newRow("a long sample number is drawn whole, narrower")
            << "" << "1" << "" << "2405123456789" << name << qvtest::labelSmallestFont;
        QTest::newRow("a long name is printed whole")
            << "" << "1" << "" << sample << "Bartholomew Montgomery-Fitzgerald O'Shaughnessy" << 0.0;
    }
    void labelOnItsOwnPaper()
    {
        QFETCH(QString, size);
        QFETCH(QString, offset);
        QFETCH(QString, fontSize);
        QFETCH(QString, sample);
        QFETCH(QString, name);
        QFETCH(double, smallest);
        option("BarcodePrinterBiochemistry", "ZEBRA-BIO");
        option("BarCodeLabelPrintOffset", offset);
        if (!size.isEmpty())
            option("BarCodeLabelSize", size);
        if (!fontSize.isEmpty())
            option("BarCodeLabelFontSize", fontSize);
        // The hospital name is shared by the whole program. It is put back right after printing
        // and before the first check, because a failing check leaves the method at once and would
        // hand the changed name on to later tests.
        const auto saved = HospName;
        // This name already ends in "Hospital", so a label line that added the word again would
        // read "Hospital Hospital", which is checked below.
        HospName[0] = "Example General Hospital";
        auto f = openLabel();
        // The label is read back, given the row's number and name, and handed over again after
        // Form_Load, so printing has to use the label set last.
        TubeLabel label = f->label();
        label.sample = sample;
        label.name = name;
        f->setLabel(label);
        f->cmdPrint->click();
        HospName = saved;
        const QString pdf = LinePrinter::pdfFiles().last();

        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        // The paper size is in millimetres and the PDF in points, 72 to the inch of 25.4 mm: a
        // side of 50 mm becomes 50 x 72 / 25.4 = 141.7 points. The check allows less than one
        // point of difference for rounding.
        const QSizeF paper = orders::LabelPaperSize() * (72.0 / 25.4);
        QVERIFY2(qAbs(pages[0].size.width() - paper.width()) < 1 && qAbs(pages[0].size.height() - paper.height()) < 1,
                 qPrintable(QString("%1 x %2").arg(pages[0].size.width()).arg(pages[0].size.height())));
        qvtest::PrintoutRules rules;
        rules.margin = qvtest::labelMargin;
        rules.smallestFont = smallest;
        const QStringList faults = qvtest::printoutFaults(pages, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        const QString text = pages[0].text();
        QVERIFY2(text.contains("Example General Hospital"), qPrintable(text));
        QVERIFY(!text.contains("Hospital Hospital"));
        QVERIFY2(text.contains(sample), qPrintable(text));
        // The words are looked for one by one, so a long name broken over two lines still counts
        // as printed whole.
        for (const QString& word : name.split(' '))
            QVERIFY2(text.contains(word), qPrintable(text));
        QVERIFY2(text.contains("02/05/2024 09:15:00"), qPrintable(text));

        const QString prefix = m_dir->path() + "/label";
        run("pdftoppm", {"-png", "-r", "300", "-singlefile", pdf, prefix});
        QCOMPARE(run("zbarimg", {"-q", prefix + ".png"}).trimmed(), "CODE-39:" + sample);
    }

    // An offset stored outside 0 to 3 (the menu never stores one) is read as
    // the nearest of them: forty blank lines would shrink the label past reading.
    void storedOffsetOutOfRange_data()
    {
        // Stored 40 must read as 3 and stored -2 as 0, the two ends of the range.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("offset");
        QTest::newRow("beyond 3 is 3") << "40" << 3;
        QTest::newRow("below 0 is 0") << "-2" << 0;
    }
    void storedOffsetOutOfRange()
    {
        QFETCH(QString, stored);
        QFETCH(int, offset);
        // The option is written directly, since the menu refuses such a value, as offsetLines()
        // shows.
        option("BarCodeLabelPrintOffset", stored);
        auto f = openLabel();
        QCOMPARE(f->offset(), offset);
    }

    // The offset lines push the label down; Managers alone change it, Cancel keeps it.
    void offsetLines()
    {
        option("BarcodePrinterBiochemistry", "ZEBRA-BIO");
        option("BarCodeLabelPrintOffset", "0");
        // The group is set before the screen is opened, and the screen is opened again after it
        // changes, so that the menu's visibility is decided under the new group.
        UserMemberOf = "Users";
        auto f = openLabel();
        QVERIFY(!f->mnuOffset->isVisible());
        f->cmdPrint->click();
        const double top0 = numberTop(LinePrinter::pdfFiles().last());

        UserMemberOf = "Managers";
        f = openLabel();
        QVERIFY(f->mnuOffset->isVisible());
        // 4 and -1 lie just outside the range at either end; both are refused and the offset stays
        // 0.
        for (const char* answer : {"4", "-1"}) {
            BoxHook::push(answer);
            f->mnuOffset->trigger();
            QCOMPARE(f->offset(), 0);
        }
        BoxHook::push("2");
        f->mnuOffset->trigger();
        QCOMPARE(f->offset(), 2);
        // Cancel must leave the 2 chosen before and not be taken as an empty answer meaning 0.
        BoxHook::pushCancel();
        f->mnuOffset->trigger();
        QCOMPARE(f->offset(), 2);
        QCOMPARE(BoxHook::last().text, QString("Offset 0/1/2/3 ?"));
        // Reading the offset back through orders shows that it was stored and not just kept by the
        // open screen.
        QCOMPARE(orders::LabelOffset(), 2);
        f->cmdPrint->click();
        const double top2 = numberTop(LinePrinter::pdfFiles().last());
        // Two offset lines have to lower the number by more than 10 points. The test for top0 > 0
        // rules out the -1 that numberTop() returns when the number is not found.
        QVERIFY2(top0 > 0 && top2 > top0 + 10, qPrintable(QString("%1 %2").arg(top0).arg(top2)));
        UserMemberOf.clear();
    }

    // A label option set at another workstation while this one chose its own
    // is not written over unseen: the choice is refused in one sentence, and
    // chosen again it is written knowingly.
    void aLabelOptionSetElsewhereIsNotWrittenOver_data()
    {
        QTest::addColumn<bool>("offset");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("what");
        QTest::newRow("the offset") << true << "BarCodeLabelPrintOffset" << "3" << "2" << "label offset";
        QTest::newRow("the printer") << false << "BarcodePrinterBiochemistry" << "Ward Printer" << "Lab Office"
                                     << "barcode printer";
    }
    void aLabelOptionSetElsewhereIsNotWrittenOver()
    {
        QFETCH(bool, offset);
        QFETCH(QString, key);
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(QString, what);
        option("BarCodeLabelPrintOffset", "0");
        option("BarcodePrinterBiochemistry", "ZEBRA-BIO");
        UserMemberOf = "Managers";
        auto f = openLabel();
        QAction* menu = offset ? f->mnuOffset : f->mnuSetPrinter;
        // The action runs while the question is open: the other workstation's value is stored
        // first, then this one's is typed and confirmed. The choice therefore meets a stored value
        // that differs from the one the screen started from.
        BoxHook::pushAction([&](QDialog& d) {
            db::exec(0, "UPDATE Options SET Contents = ? WHERE Description = ?", {theirs, key});
            d.findChild<QLineEdit*>("txtInput")->setText(mine);
            d.findChild<QPushButton*>("cmdOK")->click();
        });
        BoxHook::push(vbOK);
        menu->trigger();
        QCOMPARE(BoxHook::last().text, QString("The %1 was changed at another workstation after you opened it (%2). "
                                               "Nothing was saved; your entries are still on the screen.")
                                           .arg(what, key));
        // After the refusal the other workstation's value must still be there; the same choice
        // made a second time then goes through.
        QCOMPARE(GetOptionSetting(key, ""), theirs);
        BoxHook::push(mine);
        menu->trigger();
        QCOMPARE(GetOptionSetting(key, ""), mine);
        // The row that exists is updated; a second row under the same description would leave it
        // open which one is read.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = ?", {key}).toInt(), 1);
        UserMemberOf.clear();
    }

    // Print is pressed first with no printer chosen and then with one that is not installed. The
    // name is stored as typed and is not refused until printing, and neither attempt may leave a
    // printout.
    void printerChoice()
    {
        auto f = openLabel();
        const int before = int(LinePrinter::pdfFiles().size());
        f->cmdPrint->click();
        QCOMPARE(BoxHook::last().text, QString("Please select barcode printer first"));

        BoxHook::push("Ward Printer");
        f->mnuSetPrinter->trigger();
        QCOMPARE(BoxHook::last().text, QString("Please enter printer path for Biochemistry"));
        QCOMPARE(orders::LabelPrinterOption("Biochemistry"), QString("Ward Printer"));
        f->cmdPrint->click();
        QCOMPARE(BoxHook::last().text, QString("No Printer installed on pc"));
        QCOMPARE(int(LinePrinter::pdfFiles().size()), before);
    }

    // The order screen: programs from the list, Save once one is clicked,
    // the number as four digits, the check's message, and the row.
    void orderFromTheScreen()
    {
        db::insert(qvtest::conn(), "Lists", {{"ListType", "IC"}, {"Code", "SP1"}, {"Text", "Serum Proteins"}, {"ListOrder", 1}});
        // The result with code 3 is left out here, so the first Save is refused; it is added
        // further down and the same Save then stores the order.
        for (const auto& [code, result] : {std::pair<const char*, const char*>{"46", "38"}, {"2", "1.9"}, {"1", "9.1"}, {"61", "70"}})
            db::insert(qvtest::conn(), "ImmResults", {{"SampleID", 77}, {"Code", code}, {"Result", result}});
        auto f = std::make_unique<frmOrderPhoresis>();
        orders::PhoresisPatient patient;
        patient.name = "Mary Walsh";
        patient.chart = "C123";
        patient.sampleDate = QDate(2024, 5, 2);
        f->setPatient(patient);
        f->setSample("77");
        f->Form_Load();
        f->show();
        QCOMPARE(f->lstOrder->count(), 1);
        QVERIFY(f->cmdSave->isHidden());
        f->lstOrder->setCurrentRow(0);
        // Selecting a row from code does not send the click signal, so it is sent by hand; the
        // click is what brings up Save.
        emit f->lstOrder->itemClicked(f->lstOrder->item(0));
        QVERIFY(!f->cmdSave->isHidden());
        f->udPhoresisNumber->setValue(7);
        QCOMPARE(f->txtPhoresisNumber->text(), QString("0007"));
        // The arrows step from a number typed in the box.
        f->txtPhoresisNumber->selectAll();
        // The box still holds 0007, so its text is selected first and the keys replace it. One
        // step up from 0120 must give 0121, not 0008.
        QTest::keyClicks(f->txtPhoresisNumber, "0120");
        f->udPhoresisNumber->stepBy(1);
        QCOMPARE(f->txtPhoresisNumber->text(), QString("0121"));
        // The number goes back to 7, which the stored row must hold as the text 0007, zeros
        // included.
        f->udPhoresisNumber->setValue(7);

        f->cmdSave->click();
        QVERIFY(BoxHook::last().text.startsWith("one or more parameters values are wrong"));
        QCOMPARE(count("SELECT COUNT(*) FROM PhoresisRequests"), 0);

        db::insert(qvtest::conn(), "ImmResults", {{"SampleID", 77}, {"Code", "3"}, {"Result", "0.8"}});
        f->cmdSave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM PhoresisRequests WHERE PhoresisSampleNumber = '0007' AND SampleID = 77"), 1);

        // The FIX result belongs in the second comment box; the first has to stay empty.
        db::insert(qvtest::conn(), "ImmResults", {{"SampleID", 77}, {"Code", "FIX"}, {"Result", "No band"}});
        frmPhoresisComments c;
        c.SampleID = "77";
        c.Form_Load();
        QCOMPARE(c.txtImmunologyB->toPlainText(), QString("No band"));
        QVERIFY(c.txtImmunologyA->toPlainText().isEmpty());
        QVERIFY(c.txtImmunologyB->isReadOnly());
    }

    // The phoresis number reaches the instrument as typed: only up to four
    // digits is taken.
    void phoresisNumberChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("four digits") << "0042" << 1;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("five digits") << "12345" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void phoresisNumberChecked()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        db::insert(qvtest::conn(), "Lists", {{"ListType", "IC"}, {"Code", "SP1"}, {"Text", "Serum Proteins"}, {"ListOrder", 1}});
        // The full set of results is stored, including code 3, so that nothing but the phoresis
        // number can refuse the save.
        for (const auto& [code, result] :
             {std::pair<const char*, const char*>{"46", "38"}, {"2", "1.9"}, {"1", "9.1"}, {"3", "0.8"}, {"61", "70"}})
            db::insert(qvtest::conn(), "ImmResults", {{"SampleID", 78}, {"Code", code}, {"Result", result}});
        auto f = std::make_unique<frmOrderPhoresis>();
        orders::PhoresisPatient patient;
        patient.name = "Mary Walsh";
        patient.chart = "C123";
        patient.sampleDate = QDate(2024, 5, 2);
        f->setPatient(patient);
        f->setSample("78");
        f->Form_Load();
        f->show();
        f->lstOrder->setCurrentRow(0);
        emit f->lstOrder->itemClicked(f->lstOrder->item(0));
        // Text set from code is not held back by a validator, so the letters reach the check made
        // on Save.
        f->txtPhoresisNumber->setText(typed);
        if (rows == 0)
            BoxHook::push(vbOK);
        f->cmdSave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM PhoresisRequests WHERE SampleID = 78"), qint64(rows));
        if (rows == 0)
            QCOMPARE(BoxHook::last().text, QString("The Phoresis Number must be a number from 0000 to 9999."));
    }

private:
    // Holds the current test's printouts and barcode pictures; replacing it in init() deletes the
    // previous folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QV_TEST(TestBarcodeLabel)
#include "tst_barcodelabel.moc"
