// Electrophoresis orders: the results carried to the instrument, the check
// that stops an order, and the one open row per patient, name, sample date
// and program until the instrument takes it.
#include "OrderFixture.h"
#include "orders/PhoresisOrder.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "orders/screens/PhoresisScreens.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace ordertest;
using namespace qv;

namespace {

// Adds one row per call and never replaces one, so a test that needs another value for the same
// sample and code updates the table itself.
void immResult(qint64 sample, const QString& code, const QString& result)
{
    db::insert(qvtest::conn(), "ImmResults", {{"SampleID", sample}, {"Code", code}, {"Result", result}});
}

// An order carries the program's text and the request row its code: "Serum Proteins" is stored as
// SP1. The screen tests also pick row 0 of the program list, so at least one entry has to exist
// before a form loads.
void programs()
{
    db::insert(qvtest::conn(), "Lists", {{"ListType", "IC"}, {"Code", "SP1"}, {"Text", "Serum Proteins"}, {"ListOrder", 1}});
    db::insert(qvtest::conn(), "Lists", {{"ListType", "IC"}, {"Code", "IFX"}, {"Text", "Immunofixation"}, {"ListOrder", 2}});
}

// The smallest set that passes PhoresisRefusal: 46 is read as albumin, 2 as IgA, 1 as IgG, 3 as
// IgM and 61 as total protein. With one of them absent, as IgM is in valuesAndTheirCheck, the
// order is refused.
void fullResults(qint64 sample)
{
    immResult(sample, "46", "38");
    immResult(sample, "2", "1.9");
    immResult(sample, "1", "<2.0");
    immResult(sample, "3", "0.8");
    immResult(sample, "61", "72");
}

namespace tst_phoresis {
// Two calls for one sample give the same patient, date and program, so the second save meets the
// first one's open row. Date of birth, age and sex are in screen form; the save turns them into a
// date, "74" and "F". The A&E number stays empty, which makes the chart the patient's identifier.
orders::PhoresisOrder order(qint64 sample, const QString& name = "Mary Walsh")
{
    orders::PhoresisOrder o;
    o.program = "Serum Proteins";
    o.number = "0042";
    o.name = name;
    o.chart = "C123";
    o.dob = "14/03/1950";
    o.age = "74Yr";
    o.sex = "Female";
    o.clinician = "Dr Byrne";
    o.sampleDate = QDate(2024, 5, 2);
    o.sampleId = sample;
    return o;
}
} // namespace tst_phoresis

// Counts requests of every sample, open or already taken, so the expected figures hold only when a
// test starts from an empty table.
qint64 rows()
{
    return count("SELECT COUNT(*) FROM PhoresisRequests");
}

} // namespace

class TestPhoresis : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again for each data row, so the row counts
    // below start afresh each time. The programs are entered after the reset, not before, so that
    // they are there when the test body begins.
    void init()
    {
        reset();
        programs();
    }

    void valuesAndTheirCheck()
    {
        // Code 3 is left out at first, so IgM has no result and the check has something to refuse.
        immResult(10, "46", "38");
        immResult(10, "2", "1.9");
        immResult(10, "1", "<2.0");
        immResult(10, "61", "72");
        orders::PhoresisValues v = orders::ReadPhoresisValues(10);
        // Values are padded with spaces to a fixed width: 30 characters for the proteins, so
        // "<2.0" gets 26 spaces, and 5 for the total protein, so "72" gets 3. A missing result is
        // 30 spaces and not an empty string, so code looking for a gap must allow for the padding.
        QCOMPARE(v.igG, QString("<2.0").leftJustified(30));
        QCOMPARE(v.totalProtein, QString("72   "));
        QCOMPARE(v.igM, QString(30, ' '));
        // The whole message is compared, padding and line ends included. It lists four values;
        // albumin is not among them, although it was read too.
        QCOMPARE(orders::PhoresisRefusal(v),
                 QString("one or more parameters values are wrong\r\nCurrent parameters values are: \r\n"
                         "IgG           : <2.0                          \r\n"
                         "IgA           : 1.9                           \r\n"
                         "IgM           :                               \r\n"
                         "Total Protein : 72   "));
        immResult(10, "3", "0.8");
        // An empty text means the order may go. The IgG of "<2.0" is accepted here, as the
        // immunoglobulins are sent as text and may carry a bound.
        QCOMPARE(orders::PhoresisRefusal(orders::ReadPhoresisValues(10)), QString());

        // Another IgG code takes that code's result; a long result is cut.
        option("ImmIgGCode", "7");
        // The row under code 1 is still there, so this shows that the option decides which one is
        // read. The text is cut at 30 characters, in the middle of "second".
        immResult(10, "7", "12.5 g/L measured on the second run of the day");
        v = orders::ReadPhoresisValues(10);
        QCOMPARE(v.igG, QString("12.5 g/L measured on the secon"));

        // The total protein is stored as a number: a bound is refused on its own.
        db::exec(0, "UPDATE ImmResults SET Result = '12.5' WHERE Code = '7'");
        // IgG is a short value again by now, so the total protein is the one value left to object
        // to. "<50" is text that does not convert to a number, and Concentration is read back as
        // one.
        db::exec(0, "UPDATE ImmResults SET Result = '<50' WHERE Code = '61'");
        const QString refusal = orders::PhoresisRefusal(orders::ReadPhoresisValues(10));
        QVERIFY(refusal.startsWith("The total protein must be a plain number"));
    }

    void oneOpenRowPerOrder()
    {
        fullResults(20);
        // The screen's forms are converted on the way in: "Female" becomes F, "74Yr" becomes 74,
        // the clinician goes into Department, and 14/03/1950 is read day first. The total protein
        // lands in Concentration as a number, while albumin and IgG keep their padding.
        orders::SavePhoresisOrder(tst_phoresis::order(20), orders::ReadPhoresisValues(20));
        const db::Row r = db::rows(0, "SELECT * FROM PhoresisRequests").first();
        QCOMPARE(r["AnalysisProgramCode"].toString(), QString("SP1"));
        QCOMPARE(r["PatientID"].toString(), QString("C123"));
        QCOMPARE(r["PhoresisSampleNumber"].toString(), QString("0042"));
        QCOMPARE(r["sex"].toString(), QString("F"));
        QCOMPARE(r["Age"].toString(), QString("74"));
        QCOMPARE(r["Department"].toString(), QString("Dr Byrne"));
        QCOMPARE(r["Dob"].toDateTime().date(), QDate(1950, 3, 14));
        QCOMPARE(r["SampleDate"].toDateTime().date(), QDate(2024, 5, 2));
        QCOMPARE(r["Concentration"].toDouble(), 72.0);
        QCOMPARE(r["Albumin"].toString(), QString("38").leftJustified(30));
        QCOMPARE(r["IgG"].toString(), QString("<2.0").leftJustified(30));
        // Programmed 0 marks the row as open. Only such a row may be overwritten by a later save.
        QCOMPARE(r["Programmed"].toInt(), 0);

        // Only the phoresis number differs. It is not part of what identifies an open order, so
        // the row is updated from 0042 to 0043 and the count stays at 1.
        orders::PhoresisOrder again = tst_phoresis::order(20);
        again.number = "0043";
        orders::SavePhoresisOrder(again, orders::ReadPhoresisValues(20));
        QCOMPARE(rows(), 1);
        QCOMPARE(db::scalar(0, "SELECT PhoresisSampleNumber FROM PhoresisRequests").toString(), QString("0043"));

        // Plays the instrument taking the order. The next save must leave the taken row alone and
        // add a fresh open one, which brings the count to 2.
        db::exec(0, "UPDATE PhoresisRequests SET Programmed = 1");
        orders::SavePhoresisOrder(again, orders::ReadPhoresisValues(20));
        QCOMPARE(rows(), 2);

        // Another program is another order.
        again.program = "Immunofixation";
        // An open SP1 row for the same sample exists at this point, so a third row proves that the
        // program is part of the lookup.
        orders::SavePhoresisOrder(again, orders::ReadPhoresisValues(20));
        QCOMPARE(rows(), 3);
    }

    // The row is found by the name as stored, so a long name is overwritten.
    void longNamesAndIdentifiers()
    {
        fullResults(30);
        const QString name = "Bartholomew Fitzgerald-O'Callaghan"; // 34 characters
        // The name is now 35 characters and the column keeps 30. If the lookup compared the full
        // name it would never match the stored one, and the second save would add a row. The
        // apostrophe within the kept part has to survive both the write and the lookup.
        orders::PhoresisOrder o = tst_phoresis::order(30, name + "e");
        // The A&E number is stored without its spaces and goes before the chart, which is still
        // C123 in this order. An empty date of birth is stored as 1 January 1900.
        o.aandE = " AE77 ";
        o.dob.clear();
        orders::SavePhoresisOrder(o, orders::ReadPhoresisValues(30));
        orders::SavePhoresisOrder(o, orders::ReadPhoresisValues(30));
        QCOMPARE(rows(), 1);
        const db::Row r = db::rows(0, "SELECT PatientName, PatientID, Dob FROM PhoresisRequests").first();
        QCOMPARE(r["PatientName"].toString(), name.left(30));
        QCOMPARE(r["PatientID"].toString(), QString("AE77"));
        QCOMPARE(r["Dob"].toDateTime().date(), QDate(1900, 1, 1));
    }

    // The open order is the sample's own: another sample of the patient on
    // the same day is another order, and the total protein goes to the
    // instrument as the number measured.
    void eachSampleItsOwnOrder_data()
    {
        // "100.25" has six characters and the padded total protein holds five. Taken from the cut
        // text the stored figure would be 100.2, so this row shows that the full result is used.
        QTest::addColumn<QString>("protein");
        QTest::addColumn<double>("stored");
        QTest::newRow("a plain protein") << "72" << 72.0;
        QTest::newRow("a protein longer than five characters") << "100.25" << 100.25;
    }
    void eachSampleItsOwnOrder()
    {
        QFETCH(QString, protein);
        QFETCH(double, stored);
        // Patient, date, program and phoresis number are the same for both samples; the sample
        // number alone must keep the two orders apart.
        fullResults(40);
        fullResults(41);
        // Changes the total protein of both samples, as the condition names only the code.
        db::exec(0, "UPDATE ImmResults SET Result = ? WHERE Code = '61'", {protein});
        QCOMPARE(orders::PhoresisRefusal(orders::ReadPhoresisValues(40)), QString());
        orders::SavePhoresisOrder(tst_phoresis::order(40), orders::ReadPhoresisValues(40));
        orders::SavePhoresisOrder(tst_phoresis::order(41), orders::ReadPhoresisValues(41));
        QCOMPARE(rows(), 2);
        QCOMPARE(db::scalar(0, "SELECT Concentration FROM PhoresisRequests WHERE SampleID = 40").toDouble(), stored);
        QCOMPARE(count("SELECT COUNT(*) FROM PhoresisRequests WHERE SampleID = 41"), qint64(1));
    }

    void commentsByCode()
    {
        // The code is stored in lower case and looked up below as "IT": the keys of the returned
        // hash are in upper case, so callers must ask for them that way.
        immResult(40, "it", "IgG kappa");
        immResult(40, "ELEC", "Band in gamma region");
        immResult(41, "FIX", "other sample");
        const QHash<QString, QString> c = orders::PhoresisComments(40);
        QCOMPARE(c.value("IT"), QString("IgG kappa"));
        QCOMPARE(c.value("ELEC"), QString("Band in gamma region"));
        QVERIFY(!c.contains("FIX"));
    }

    void labelOffsetAnswers_data()
    {
        // Cancel and an empty answer are different cases: cancel leaves the offset as it was,
        // while an empty answer sets it to 0. Fractions are rounded before use, so 2.4 gives 2.
        QTest::addColumn<QVariant>("answer"); // invalid: Cancel
        QTest::addColumn<int>("offset");      // -1: unchanged
        QTest::newRow("cancel keeps it") << QVariant() << -1;
        QTest::newRow("empty answer is 0") << QVariant("") << 0;
        QTest::newRow("2 is taken") << QVariant("2") << 2;
        QTest::newRow("2.4 rounds to 2") << QVariant("2.4") << 2;
        QTest::newRow("4 is too far") << QVariant("4") << -1;
        QTest::newRow("-1 is too far") << QVariant("-1") << -1;
        QTest::newRow("a word changes nothing") << QVariant("two") << -1;
    }
    void labelOffsetAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, offset);
        // A QVariant holding an empty string is still valid, so only the row built with QVariant()
        // becomes nullopt, the form in which a cancelled box arrives.
        const std::optional<QString> a = answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
        QCOMPARE(orders::LabelOffsetFromAnswer(a).value_or(-1), offset);
    }

    void labelHospitalLine_data()
    {
        // The word is added unless the trimmed name already ends in it as a whole word, in any
        // case. "Hospitaller" merely begins with those letters, so it still gets the word.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("line");
        QTest::newRow("a place name gets the word") << "Pellbrook" << "Pellbrook Hospital";
        QTest::newRow("a name ending in the word keeps it once") << "Example General Hospital" << "Example General Hospital";
        QTest::newRow("whatever its case") << " St Anne's HOSPITAL " << "St Anne's HOSPITAL";
        QTest::newRow("the word inside another is not it") << "Pellbrook Hospitaller" << "Pellbrook Hospitaller Hospital";
        QTest::newRow("the word alone") << "Hospital" << "Hospital";
    }
    void labelHospitalLine()
    {
        QFETCH(QString, site);
        QFETCH(QString, line);
        QCOMPARE(orders::LabelHospitalLine(site), line);
    }

    void labelPaper_data()
    {
        // A size that cannot be used falls back to 57 by 32 and is not an error. The separator may
        // be a small or capital X with spaces around the numbers.
        QTest::addColumn<QString>("option"); // empty: none stored
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("a tube label by default") << "" << QSizeF(57, 32);
        QTest::newRow("width by height") << "50x25" << QSizeF(50, 25);
        QTest::newRow("spaces and decimals") << " 62.5 X 29 " << QSizeF(62.5, 29);
        QTest::newRow("one size is no paper") << "57" << QSizeF(57, 32);
        QTest::newRow("a side too small to read") << "57x5" << QSizeF(57, 32);
    }
    void labelPaper()
    {
        QFETCH(QString, option);
        QFETCH(QSizeF, paper);
        // The local variable named option hides the fixture's function, hence the qualified call.
        // For an empty text nothing is stored, so that row tests the missing option and not an
        // empty one.
        if (!option.isEmpty())
            ordertest::option("BarCodeLabelSize", option);
        QCOMPARE(orders::LabelPaperSize(), paper);
    }

    // The order is for the patient and sample date the entry screen handed
    // over; what the screen's labels say by the time Save is pressed does
    // not reach the instrument.
    void theOrderIsForThePatientHandedOver()
    {
        fullResults(50);
        frmOrderPhoresis f;
        // Sample and patient are handed over before the form loads, and the labels are checked
        // only after all three calls.
        f.setSample("50");
        orders::PhoresisOrder handed = tst_phoresis::order(50);
        f.setPatient(handed);
        f.Form_Load();
        f.show();
        QCOMPARE(f.lblName->text(), QString("Mary Walsh"));
        QCOMPARE(f.lblSampleDate->text(), QString("02/05/2024"));
        QVERIFY(f.lblAandE->text().isEmpty());
        // Every label gets a value that differs from the patient's. The two dates stay valid
        // dates, so a save that read them back would store 2001 or 2003 and fail the checks below.
        for (QLabel* l : {f.lblName, f.lblChart, f.lblAandE, f.lblAge, f.lblSex, f.lblClinician})
            l->setText("Someone Else");
        f.lblDoB->setText("01/01/2001");
        f.lblSampleDate->setText("03/03/2003");
        // The program and the number are the two things the user supplies; everything else in the
        // row must come from what was handed over.
        f.lstOrder->setCurrentRow(0);
        f.txtPhoresisNumber->setText("0042");
        f.cmdSave_Click();
        QCOMPARE(rows(), 1);
        const db::Row r = db::rows(0, "SELECT * FROM PhoresisRequests").first();
        QCOMPARE(r["PatientID"].toString(), QString("C123"));
        QCOMPARE(r["PatientName"].toString(), QString("Mary Walsh"));
        QCOMPARE(r["Dob"].toDateTime().date(), QDate(1950, 3, 14));
        QCOMPARE(r["sex"].toString(), QString("F"));
        QCOMPARE(r["Age"].toString(), QString("74"));
        QCOMPARE(r["Department"].toString(), QString("Dr Byrne"));
        QCOMPARE(r["SampleDate"].toDateTime().date(), QDate(2024, 5, 2));
        QCOMPARE(r["SampleID"].toLongLong(), qint64(50));
    }

    // The order screen asks about a program picked or a number typed and not
    // saved when it is left by Escape, Exit or the close box; opened and
    // left, nothing is asked or written.
    void theOrderScreenAsksAboutAnOrderNotSaved_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("typed");
        // An answer of 0 means that no box is expected. The vb answers are all above 0, so the
        // value is free for this.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("nothing typed, Escape") << "Escape" << false << 0 << true << qint64(0);
        QTest::newRow("typed, Escape, Cancel stays") << "Escape" << true << int(vbCancel) << false << qint64(0);
        QTest::newRow("typed, close box, No") << "close" << true << int(vbNo) << true << qint64(0);
        QTest::newRow("typed, Exit, Yes stores it") << "Exit" << true << int(vbYes) << true << qint64(1);
    }
    void theOrderScreenAsksAboutAnOrderNotSaved()
    {
        QFETCH(QString, road);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(qint64, stored);
        // The results must be complete, or the Yes row would be refused by the check and store
        // nothing.
        fullResults(30);
        BoxHook::setRecording(true);
        frmOrderPhoresis f;
        f.setSample("30");
        orders::PhoresisPatient patient;
        patient.name = "Mary Walsh";
        patient.sampleDate = QDate(2024, 5, 2);
        f.setPatient(patient);
        f.Form_Load();
        f.show();
        f.activate();
        if (typed) {
            f.lstOrder->setCurrentRow(0);
            f.txtPhoresisNumber->setText("0042");
        }
        // The answer is queued before the form is left, because the question is asked while the
        // key, click or close call is still being handled.
        if (answer)
            BoxHook::push(answer);
        if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else if (road == QLatin1String("Exit"))
            f.cmdCancel->click();
        else
            f.close();
        // Exactly one question for an unsaved order and none otherwise, whichever way the form was
        // left.
        QCOMPARE(int(BoxHook::shown().size()), answer ? 1 : 0);
        QCOMPARE(f.isUnloaded(), closed);
        QCOMPARE(rows(), stored);
        // After Cancel the form is still open with its unsaved order and would ask again. The
        // queued No lets it close without storing anything.
        if (!closed) {
            BoxHook::push(vbNo);
            f.close();
        }
    }
};

// A class with Q_OBJECT declared in a .cpp file needs moc's output included after it, so the
// include below has to stay last.
QV_TEST(TestPhoresis)
#include "tst_phoresis.moc"
