// Codes scanned into the order screen: the barcode table read at opening and
// the order in which one code is tried (control words and table codes, then
// panels, then single tests).
#include "OrderFixture.h"
#include "orders/OrderBarcodes.h"
#include <QTest>

using namespace ordertest;
using namespace qv::orders;

namespace {

// Every kind of code the bench sheets carry, with the collisions that decide the order.
void fixture()
{
    control("ctlSave", "SV1");
    // Word and code are both stored with blanks round them, the code in lower case as well. The
    // table is expected to give them as CTLFBC and F1, so trimming and upper-casing happen when it
    // is read, not when a row is stored.
    control(" ctlFBC ", " f1 ");
    control("ctlRandom", "PX"); // also the barcode of two serum panels
    control("ctlNothing", "NOP");
    control("ctlBlank", "  ");
    addCoag("PT", "Prothrombin");
    addCoag("AP", "APTT", "Elsewhere"); // another site's test: not in the list
    addCoag("FIB", "FIB");
    // The short name IgE and the long name Total IgE differ, so the two recognition rows for IM1
    // can tell a match made on the long name from one made on the short name.
    addBio("IGE", "IgE", "Total IgE", "S", "4");
    barCode("BioTestDefinitions", "Code", "IGE", "IM1");
    addBio("IGA", "IgA", "IgA Other Site", "S", "4", 1, "Elsewhere");
    barCode("BioTestDefinitions", "Code", "IGA", "IM2");
    addPanel("Panels", "Liver", "S", "ALT");
    addPanel("Panels", "Liver", "S", "AST");
    addPanel("Panels", "Bone", "S", "Calcium");
    barCode("Panels", "PanelName", "Liver", "PX");
    barCode("Panels", "PanelName", "Bone", "px");
    addPanel("Panels", "Lipids", "S", "Cholesterol");
    barCode("Panels", "PanelName", "Lipids", "AP"); // also the other site's coagulation code
    addPanel("Panels", "Renal PL", "PL", "Urea");
    barCode("Panels", "PanelName", "Renal PL", "PL1");
    addPanel("Panels", "Urine Chem", "U", "UProtein");
    barCode("Panels", "PanelName", "Urine Chem", "U1");
    addPanel("EndPanels", "Thyroid", "S", "TSH");
    barCode("EndPanels", "PanelName", "Thyroid", "E1");
    addPanel("EndPanels", "Thyroid PL", "PL", "TSH");
    barCode("EndPanels", "PanelName", "Thyroid PL", "E2");
    addPanel("IPanels", "Autoimmune", "S", "ANA");
    barCode("IPanels", "PanelName", "Autoimmune", "I1");
    addBio("NA", "Na", "Sodium");
    barCode("BioTestDefinitions", "Code", "NA", "NA1");
    addBio("GLU", "Glu", "Glucose", "PL");
    barCode("BioTestDefinitions", "Code", "GLU", "GL1");
    addBio("UP", "UProt", "Urine Protein", "U");
    barCode("BioTestDefinitions", "Code", "UP", "UP1");
    addBio("CP", "CProt", "CSF Protein", "C");
    barCode("BioTestDefinitions", "Code", "CP", "CP1");
    addBio("UNK", "Unk", "Not Known", "S");
    // The row has a barcode and the serum sample type like the tests that are found, so the
    // cleared KnownToAnalyser flag is what makes NK1 end as "none".
    db::exec(0, "UPDATE BioTestDefinitions SET KnownToAnalyser = 0, BarCode = 'NK1' WHERE Code = 'UNK'");
    addEnd("TSH", "TSH", "Thyroid Stimulating Hormone");
    db::exec(0, "UPDATE EndTestDefinitions SET KnownToAnalyser = 1, BarCode = 'TS1' WHERE Code = 'TSH'");
    addBio("FIBB", "FibB", "FIB Bio", "S");
    barCode("BioTestDefinitions", "Code", "FIBB", "FIB"); // the coagulation code of "FIB"
    // Codes kept with blanks round them, as data brought over from fixed-width
    // columns holds them: still the codes the sheets print.
    addBio("K", "K", "Potassium");
    db::exec(0, "UPDATE BioTestDefinitions SET BarCode = ' k1 ' WHERE Code = 'K'");
    addPanel("Panels", "Renal", "S", "Urea");
    addPanel("Panels", "Renal", "S", "Creatinine");
    db::exec(0, "UPDATE Panels SET BarCode = 'RN1   ' WHERE PanelName = 'Renal'");
}

// One code run through the whole chain, told as "kind:what".
QString recognise(const QString& code, bool longNames = true)
{
    // The entry number in a CodeAction is a position in the coag or immTests list handed to
    // CheckCodes, so the name has to be looked up in these same lists. longNames decides which
    // form of the names they hold, and with it whether a table text can match.
    const OrderLists lists = ReadOrderLists(longNames);
    const CodeAction a = CheckCodes(LoadBarCodes(), code, lists.coag, lists.immTests);
    switch (a.kind) {
    case CodeAction::Control:
        return QStringLiteral("control:%1").arg(int(a.control));
    case CodeAction::Coag:
        return QStringLiteral("coag:%1").arg(lists.coag.value(a.entry));
    case CodeAction::Immuno:
        return QStringLiteral("immuno:%1").arg(lists.immTests.value(a.entry));
    // A code that the table does not settle leaves the switch here and goes on to CheckLater. AP
    // shows the path: the table has it for the other site's APTT, the coagulation list has no such
    // entry, so the kind is none of the three above and the code ends as the Lipids panel.
    default:
        break;
    }
    const CodeAction later = CheckLater(code, longNames);
    if (later.kind == CodeAction::None)
        return QStringLiteral("none");
    // The check number is part of the text, so a panel or test found under the wrong sample type
    // fails the comparison even when its name is right.
    return QStringLiteral("%1 %2:%3")
        .arg(later.kind == CodeAction::Panels ? "panels" : "test")
        .arg(int(later.check))
        .arg(later.names.join(','));
}

} // namespace

// Qt Test calls init before each test function and again before each data row, so the row deleted
// in sharedPanelBarcode is back for the next test, whatever order they run in.
class TestOrderBarcodes : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::DEPTEND.setAll(true);
        // With immunology off, the immTests list is filled from the biochemistry tests on analyser
        // 4. IGE can be recognised as an "immuno" code only in this setting.
        qv::DEPTIMM.setAll(false);
        fixture();
    }

    // The order of the entries is compared as well as their content: control words first, then
    // coagulation, then analyser-4 tests, each group sorted by its text. CTLSAVE therefore comes
    // last of the control words although fixture adds it first.
    void table()
    {
        QStringList got;
        for (const BarCodeEntry& e : LoadBarCodes())
            got << QStringLiteral("%1/%2/%3").arg(e.kind, e.text, e.code);
        // Blank codes are left out; another site's analyser-4 tests are not read,
        // every site's coagulation tests are.
        QCOMPARE(got, (QStringList{"Control/CTLFBC/F1", "Control/CTLNOTHING/NOP", "Control/CTLRANDOM/PX",
                                   "Control/CTLSAVE/SV1", "Coag/APTT/AP", "Coag/FIB/FIB", "Coag/PROTHROMBIN/PT",
                                   "Immuno/TOTAL IGE/IM1"}));
    }

    void recognition_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("longNames");
        QTest::addColumn<QString>("expected");
        // These two build the expected text in the same format as recognise, so a change to the
        // format there has to be made here too.
        const auto ctl = [](ControlWord w) { return QStringLiteral("control:%1").arg(int(w)); };
        const auto later = [](const char* kind, CodeCheck c, const char* names) {
            return QStringLiteral("%1 %2:%3").arg(kind).arg(int(c)).arg(names);
        };
        QTest::newRow("control word") << "sv1" << true << ctl(ControlWord::Save);
        QTest::newRow("control code stored untrimmed") << "F1" << true << ctl(ControlWord::Fbc);
        QTest::newRow("unknown control word is still taken") << "NOP" << true << ctl(ControlWord::Other);
        QTest::newRow("control before the panels sharing its code") << "PX" << true << ctl(ControlWord::Random);
        QTest::newRow("the site's coagulation test") << "PT" << true << "coag:Prothrombin";
        QTest::newRow("another site's coagulation code goes on to the panels")
            << "AP" << true << later("panels", CodeCheck::SerumPanel, "Lipids");
        // The code is in the table under the coagulation test FIB, but the order screen's
        // coagulation list leaves that test out. No entry matches, and the biochemistry test with
        // the same barcode is found instead.
        QTest::newRow("FIB goes on to the tests") << "FIB" << true << later("test", CodeCheck::Serum, "FIB Bio");
        QTest::newRow("analyser-4 test by long name") << "IM1" << true << "immuno:Total IgE";
        // The table keeps the text TOTAL IGE whichever names are shown, while the short-name list
        // holds IgE. The two do not match, so the code is looked up again among the serum tests,
        // which answer with the short name.
        QTest::newRow("analyser-4 test with short names falls through to the serum tests")
            << "IM1" << false << later("test", CodeCheck::Serum, "IgE");
        QTest::newRow("plasma panel") << "pl1" << true << later("panels", CodeCheck::PlasmaPanel, "Renal PL");
        QTest::newRow("endocrinology serum panel") << "E1" << true << later("panels", CodeCheck::ESerumPanel, "Thyroid");
        QTest::newRow("endocrinology plasma panel")
            << "E2" << true << later("panels", CodeCheck::EPlasmaPanel, "Thyroid PL");
        QTest::newRow("urine panel") << "U1" << true << later("panels", CodeCheck::UrinePanel, "Urine Chem");
        QTest::newRow("immunology panel") << "I1" << true << later("panels", CodeCheck::ImmSerumPanel, "Autoimmune");
        QTest::newRow("serum test by long name") << "NA1" << true << later("test", CodeCheck::Serum, "Sodium");
        QTest::newRow("serum test by short name") << "NA1" << false << later("test", CodeCheck::Serum, "Na");
        QTest::newRow("plasma test") << "GL1" << true << later("test", CodeCheck::Plasma, "Glucose");
        QTest::newRow("endocrinology serum test")
            << "TS1" << true << later("test", CodeCheck::ESerum, "Thyroid Stimulating Hormone");
        QTest::newRow("urine test") << "UP1" << true << later("test", CodeCheck::Urine, "Urine Protein");
        QTest::newRow("CSF test") << "CP1" << true << later("test", CodeCheck::Csf, "CSF Protein");
        QTest::newRow("serum test unknown to the analyser") << "NK1" << true << "none";
        QTest::newRow("nothing") << "ZZZ" << true << "none";
        // The NUL is added as a QChar because a plain string literal would end at it when
        // converted. Only NA1 may reach the look-up; the 9 and the quote after the NUL are
        // dropped.
        QTest::newRow("a code up to a NUL the scanner sent")
            << QString("NA1") + QChar(0) + "9'" << true << later("test", CodeCheck::Serum, "Sodium");
        // The code is cut at the carriage return, so the X on the next line plays no part, and the
        // lower-case gl1 still finds the barcode GL1.
        QTest::newRow("a code up to the scanner's end of line") << "gl1\r\nX" << true
                                                               << later("test", CodeCheck::Plasma, "Glucose");
        QTest::newRow("a test code kept with blanks round it") << "K1" << true
                                                              << later("test", CodeCheck::Serum, "Potassium");
        QTest::newRow("a panel code kept with blanks after it")
            << "RN1" << true << later("panels", CodeCheck::SerumPanel, "Renal");
        QTest::newRow("a table code up to a NUL") << QString("PT") + QChar(0) << true << "coag:Prothrombin";
    }
    void recognition()
    {
        QFETCH(QString, code);
        QFETCH(bool, longNames);
        QFETCH(QString, expected);
        QCOMPARE(recognise(code, longNames), expected);
    }

    void sharedPanelBarcode()
    {
        // With the control row gone, both serum panels carrying the code are found.
        db::exec(0, "DELETE FROM BarCodeControl WHERE Code = 'PX'");
        // The barcodes are stored as PX and px, so the match ignores case. Liver has two rows, one
        // for each of its tests, yet is named once, and Bone comes first although it was added
        // later.
        QCOMPARE(recognise("PX"), QStringLiteral("panels %1:Bone,Liver").arg(int(CodeCheck::SerumPanel)));
    }
};

QV_TEST(TestOrderBarcodes)
#include "tst_orderbarcodes.moc"
