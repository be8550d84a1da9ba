// The department test dictionaries on the example definitions: names, codes,
// units, analysers, decimals, "???" when nothing matches; presence tests, entry
// checks, unit display and the control material names.
#include "ResultFixtures.h"
#include "frame/core/ExampleData.h"
#include "results/basBiochemistry.h"
#include "results/basBloodGas.h"
#include "results/basCoagulation.h"
#include "results/basEndocrinology.h"
#include "results/basExternals.h"
#include "results/basImmunology.h"
#include "support/TestSupport.h"
#include <QTest>
#include <functional>

namespace {

using LookUp = std::function<QString(const QString&)>;

// Turns the function name carried by a data row into something callable, so one test body can
// drive every dictionary. A name absent from the table yields an empty function rather than an
// error, which the caller must test before calling.
LookUp lookUp(const QString& name)
{
    // Everything is brought to the shape text in, text out. The two print formats return numbers
    // and are written as decimal text, and the functions that also need a department have it bound
    // here, so the same function can appear under several names. A name here must match the one
    // used in the data rows exactly.
    static const QHash<QString, LookUp> all{
        {"CodeForShortName", qv::CodeForShortName},
        {"CodeForLongName", qv::CodeForLongName},
        {"LongNameforCode", qv::LongNameforCode},
        {"TestCode2LongName", qv::TestCode2LongName},
        {"ShortNameFor", qv::ShortNameFor},
        {"BioLongNameFor", qv::BioLongNameFor},
        {"BioShortNameFor", qv::BioShortNameFor},
        {"BioAnalyserIDForCode", qv::BioAnalyserIDForCode},
        {"BioPrintFormat", [](const QString& k) { return QString::number(qv::BioPrintFormat(k)); }},
        {"EndShortNameFor", qv::EndShortNameFor},
        {"EndLongNameFor", qv::EndLongNameFor},
        {"eCodeForShortName", qv::eCodeForShortName},
        {"eCodeForLongName", qv::eCodeForLongName},
        {"eAnylForCode", qv::eAnylForCode},
        {"eAnylForLong", qv::eAnylForLong},
        {"ImmShortNameFor", qv::ImmShortNameFor},
        {"ImmLongNameFor", qv::ImmLongNameFor},
        {"ICodeForShortName", qv::ICodeForShortName},
        {"iCodeForLongName", qv::iCodeForLongName},
        {"GetImmUnit", qv::GetImmUnit},
        {"BgaCodeForShortName", qv::BgaCodeForShortName},
        {"LongNameforBgaCode", qv::LongNameforBgaCode},
        {"CoagCodeFor", qv::CoagCodeFor},
        {"CoagNameFor", qv::CoagNameFor},
        {"CoagUnitsFor", qv::CoagUnitsFor},
        {"ACoagUnitsFor", qv::ACoagUnitsFor},
        {"CoagPrintFormat", [](const QString& k) { return QString::number(qv::CoagPrintFormat(k)); }},
        {"eNumber2Name Biochemistry", [](const QString& k) { return qv::eNumber2Name(k, "Biochemistry"); }},
        {"eName2SendTo Immunology", [](const QString& k) { return qv::eName2SendTo(k, "Immunology"); }},
        {"eName2SendTo any", [](const QString& k) { return qv::eName2SendTo(k, " "); }},
        {"eName2Units Biochemistry", [](const QString& k) { return qv::eName2Units(k, "Biochemistry"); }},
        {"eName2Normal Biochemistry", [](const QString& k) { return qv::eName2Normal(k, "Biochemistry"); }},
    };
    return all.value(name);
}

} // namespace

class TestDictionaries : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so the edits
    // below are applied afresh every time. The definitions have to be loaded first, because the
    // updates work on rows that the example data brings in.
    void init()
    {
        qvtest::clean();
        qv::loadExampleData(db::Cnxn(0));
        // A test that is no longer in use, stored micro-sign units, referred tests.
        db::exec(0, "UPDATE EndTestDefinitions SET InUse = 0 WHERE Code = 'PRL'");
        db::exec(0, "UPDATE ImmTestDefinitions SET InUse = 0 WHERE Code = 'CRP'");
        db::exec(0, "UPDATE CoagTestDefinitions SET InUse = 0 WHERE Code = '4'");
        // The two units differ only in case: capital letters for code 20, small ones for code 21.
        // The look-ups below expect the first to be rewritten as ug/mL and the second to come back
        // as stored.
        db::insert(db::Cnxn(0), "CoagTestDefinitions",
                   {{"Code", "20"}, {"TestName", "Anti-Xa"}, {"Units", QString::fromUtf8("\u00C6G/ML")}, {"InUse", 1}});
        db::insert(db::Cnxn(0), "CoagTestDefinitions",
                   {{"Code", "21"}, {"TestName", "Anti-Xb"}, {"Units", QString::fromUtf8("\u00E6g/ml")}, {"InUse", 1}});
        // The same analyte is entered for two departments with different codes and laboratories,
        // so a look-up that ignored its department argument would give the wrong answer in at
        // least one row below.
        db::insert(db::Cnxn(0), "ExternalDefinitions",
                   {{"AnalyteName", "Vitamin D"}, {"Department", "Biochemistry"}, {"QlnCode", "VD1"},
                    {"SendTo", "Reference Lab A"}, {"Units", "nmol/L"}, {"NormalRange", "50 - 125"}});
        db::insert(db::Cnxn(0), "ExternalDefinitions",
                   {{"AnalyteName", "Vitamin D"}, {"Department", "Immunology"}, {"QlnCode", "VD2"},
                    {"SendTo", "Reference Lab B"}});
    }

    void lookUps_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Names each row after its call, for example CodeForShortName(Creat), so a failure shows
        // which dictionary and key were involved.
        auto row = [](const char* f, const char* k, const QString& e) {
            QTest::addRow("%s(%s)", f, k) << QString(f) << QString::fromUtf8(k) << e;
        };
        row("CodeForShortName", "Creat", "CREA");
        // The key differs from the definition only in case and must still match.
        row("CodeForShortName", "creat", "CREA");
        row("CodeForShortName", "Nothing", "???");
        row("CodeForLongName", "Creatinine", "CREA");
        // A short name is not accepted where a long name is asked for, although the same test is
        // found by its long name in the row above.
        row("CodeForLongName", "Creat", "???");
        row("LongNameforCode", "K", "Potassium");
        row("LongNameforCode", "ZZ", "???");
        row("TestCode2LongName", "NA", "Sodium");
        row("ShortNameFor", "UREA", "Urea");
        row("ShortNameFor", "ZZ", "???");
        // This look-up takes more than one spelling of the test: both Gluc and the full name
        // Glucose lead to Glucose.
        row("BioLongNameFor", "Gluc", "Glucose");
        row("BioLongNameFor", "Glucose", "Glucose");
        row("BioLongNameFor", "ZZ", "???");
        row("BioShortNameFor", "Sodium", "Na");
        row("BioAnalyserIDForCode", "NA", "A");
        // An unknown code gives an empty text here, unlike the name look-ups with their question
        // marks.
        row("BioAnalyserIDForCode", "ZZ", "");
        row("BioPrintFormat", "K", "1");
        row("BioPrintFormat", "NA", "0");
        // An unknown code gives 0 decimals, which a caller cannot tell apart from a test defined
        // with 0, such as NA above.
        row("BioPrintFormat", "ZZ", "0");
        row("EndShortNameFor", "FT4", "FT4");
        // PRL was taken out of use in init, yet its name is still found from the code. Whether
        // InUse counts depends on the function: the short name Prol still gives its code below,
        // while the long name and the analyser look-up give question marks.
        row("EndLongNameFor", "PRL", "Prolactin");
        row("EndLongNameFor", "ZZ", "???");
        row("eCodeForShortName", "Prol", "PRL");
        row("eCodeForLongName", "Free Thyroxine", "FT4");
        row("eCodeForLongName", "Prolactin", "???"); // not in use
        row("eAnylForCode", "TSH", "ADM");
        row("eAnylForCode", "PRL", "???");
        // An empty text and question marks are separate answers: TSH gives the first and the
        // unknown ZZ the second.
        row("eAnylForLong", "TSH", "");
        row("eAnylForLong", "ZZ", "???");
        row("ImmShortNameFor", "IGA", "IgA");
        // CRP is out of use as well; its code still leads to the long name, but its short name no
        // longer leads to the code two rows further down.
        row("ImmLongNameFor", "CRP", "C-Reactive Protein");
        row("ICodeForShortName", "IgM", "IGM");
        row("ICodeForShortName", "CRP", "???"); // not in use
        row("iCodeForLongName", "Immunoglobulin G", "IGG");
        row("GetImmUnit", "IGG", "g/L");
        row("GetImmUnit", "ZZ", "");
        row("BgaCodeForShortName", "pCO2", "PCO2");
        row("BgaCodeForShortName", "Lactate", "???");
        row("LongNameforBgaCode", "PO2", "Partial Pressure of Oxygen");
        row("LongNameforBgaCode", "ZZ", "???");
        row("CoagCodeFor", "APTT", "3");
        row("CoagCodeFor", "Fibrinogen", "???"); // not in use
        // Covers two rules at once: blanks around the code are ignored, and code 4 keeps its name
        // although init took it out of use.
        row("CoagNameFor", " 4 ", "Fibrinogen");
        row("CoagNameFor", "PT", "PT");          // a row holding a name shows that name
        row("CoagUnitsFor", "2", "secs");
        // Units, unlike the name, are withheld for a test that is out of use.
        row("CoagUnitsFor", "4", "???");
        // This variant is keyed by test name instead of code, and ignores blanks around it.
        row("ACoagUnitsFor", " Anti-Xa ", "ug/mL");
        row("ACoagUnitsFor", "Anti-Xb", QString::fromUtf8("\u00E6g/ml"));
        row("ACoagUnitsFor", "Nothing", "???");
        row("CoagPrintFormat", "1", "2");
        row("CoagPrintFormat", "INR", "2");
        // The fallback for an unknown coagulation test is 1 decimal, where biochemistry falls back
        // to 0.
        row("CoagPrintFormat", "99", "1");
        row("eNumber2Name Biochemistry", "VD1", "Vitamin D");
        // VD2 exists, but under Immunology, so a search limited to Biochemistry must miss it.
        row("eNumber2Name Biochemistry", "VD2", "???");
        row("eName2SendTo Immunology", "Vitamin D", "Reference Lab B");
        // A blank department searches all departments. Both Vitamin D rows then qualify, and the
        // expected answer is the one inserted first.
        row("eName2SendTo any", "Vitamin D", "Reference Lab A");
        // An unknown analyte comes back as its own name, whereas the units look-up below answers
        // with an empty text.
        row("eName2SendTo any", "Vitamin K", "Vitamin K");
        row("eName2Units Biochemistry", "Vitamin D", "nmol/L");
        row("eName2Units Biochemistry", "Vitamin K", "");
        row("eName2Normal Biochemistry", "Vitamin D", "50 - 125");
    }
    void lookUps()
    {
        QFETCH(QString, function);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const LookUp f = lookUp(function);
        // Catches a misspelt function name in the data; calling an empty std::function would throw
        // instead of failing the row cleanly.
        QVERIFY(f);
        QCOMPARE(f(key), expected);
    }

    void biochemistryPrintFormatOfADefinitionIndex()
    {
        // Gives every potassium age band its own index and its own number of decimals, so the
        // result reveals which band was chosen. A band starting at day 29 gets index 30 and 29
        // decimals.
        db::exec(0, "UPDATE BioTestDefinitions SET DefIndex = AgeFromDays + 1, DP = AgeFromDays WHERE Code = 'K'");
        QCOMPARE(qv::BioPrintFormat("K", 29 + 1), 29);
        // No potassium band carries index 5, so the answer falls back to 0.
        QCOMPARE(qv::BioPrintFormat("K", 5), 0);
    }

    void presence_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("present");
        // Three rows for each of six tables. The empty number must answer false without being
        // taken for some sample.
        for (const char* t : {"BioResults", "EndResults", "ImmResults", "BgaResults", "CoagResults", "ExtResults"}) {
            QTest::addRow("%s with a row", t) << t << "900" << true;
            QTest::addRow("%s, other sample", t) << t << "901" << false;
            QTest::addRow("%s, empty number", t) << t << "" << false;
        }
    }
    void presence()
    {
        QFETCH(QString, table);
        QFETCH(QString, sample);
        QFETCH(bool, present);
        // External results are identified by analyte and the others by code. The row for sample
        // 900 is stored in every case, so a false answer comes from the sample number asked for
        // and not from an empty table.
        if (table == "ExtResults")
            db::insert(db::Cnxn(0), table, {{"SampleID", 900}, {"Analyte", "Vitamin D"}});
        else
            db::insert(db::Cnxn(0), table, {{"SampleID", 900}, {"Code", "1"}});
        const QHash<QString, std::function<bool(const QString&)>> tests{
            {"BioResults", qv::AreBioResultsPresent}, {"EndResults", qv::AreEndResultsPresent},
            {"ImmResults", qv::AreImmResultsPresent}, {"BgaResults", qv::AreBgaResultsPresent},
            {"CoagResults", qv::AreCoagResultsPresent}, {"ExtResults", qv::AreExtResultsPresent}};
        // The sample number is stored as a number but asked for as text.
        QCOMPARE(tests.value(table)(sample), present);
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("sampleType");
        // The checks answer with the name of the first field that does not fit; an empty text
        // means the entry is accepted.
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << "Bio" << "Creat" << "umol/L" << "Serum" << "";
        QTest::newRow("unknown test") << "Bio" << "Nothing" << "umol/L" << "Serum" << "Test Name";
        // Both the sample type and the units are wrong here, which fixes the order of the checks:
        // the type is reported and the units are not reached.
        QTest::newRow("sample type before units") << "Bio" << "Creat" << "mmol/L" << "Urine" << "Sample Type";
        QTest::newRow("unknown sample type") << "Bio" << "Creat" << "umol/L" << "Sputum" << "Sample Type";
        QTest::newRow("units") << "Bio" << "Creat" << "mmol/L" << "Serum" << "Units";
        QTest::newRow("immunology fits") << "Imm" << "IgG" << "g/L" << "Serum" << "";
        QTest::newRow("immunology units") << "Imm" << "IgG" << "mg/L" << "Serum" << "Units";
        QTest::newRow("endocrinology sample type") << "End" << "TSH" << "mU/L" << "Plasma" << "Sample Type";
        // Creat is a valid biochemistry test, but each department looks only in its own
        // definitions.
        QTest::newRow("endocrinology unknown") << "End" << "Creat" << "umol/L" << "Serum" << "Test Name";
    }
    void entryChecks()
    {
        QFETCH(QString, dept);
        QFETCH(QString, shortName);
        QFETCH(QString, units);
        QFETCH(QString, sampleType);
        QFETCH(QString, expected);
        // Any department other than Bio and Imm is treated as endocrinology, so a mistyped one in
        // the data would run the wrong check.
        const auto check = dept == "Bio" ? qv::Check_Bio : dept == "Imm" ? qv::Check_Imm : qv::Check_End;
        QCOMPARE(check(shortName, units, sampleType), expected);
    }

    // A check the database cannot answer refuses the test rather than pass it.
    void failedEntryCheckRefuses_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("units");
        QTest::newRow("biochemistry") << "Bio" << "Creat" << "umol/L";
        QTest::newRow("immunology") << "Imm" << "IgG" << "g/L";
    }
    void failedEntryCheckRefuses()
    {
        QFETCH(QString, dept);
        QFETCH(QString, shortName);
        QFETCH(QString, units);
        const auto check = dept == "Bio" ? qv::Check_Bio : qv::Check_Imm;
        // Proves that the entry is acceptable while the table is there, so the later refusal can
        // only come from the failed query.
        QCOMPARE(check(shortName, units, "Serum"), QString());
        // Renaming the table makes the query itself fail, which differs from a query that finds
        // nothing.
        db::exec(0, QStringLiteral("ALTER TABLE %1TestDefinitions RENAME TO DefinitionsAway").arg(dept));
        const QString refused = check(shortName, units, "Serum");
        // The table is put back before anything is compared, because a failing QCOMPARE leaves the
        // function at once and would leave the definitions renamed.
        db::exec(0, QStringLiteral("ALTER TABLE DefinitionsAway RENAME TO %1TestDefinitions").arg(dept));
        QCOMPARE(refused, QStringLiteral("Test Name"));
        // The failure must also leave exactly one entry in the error log.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ErrorLog"), 1);
    }

    void unitDisplay_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QVariant>("shown");
        // An empty input gives an invalid QVariant, while blanks alone, in the last row, give a
        // valid but empty text.
        QTest::newRow("empty: unset") << "" << QVariant();
        // The whole unit ends up in small letters here, ug/ml, whereas ACoagUnitsFor gives ug/mL
        // for the same stored text.
        QTest::newRow("stored micro-sign form") << QString::fromUtf8("\u00C6G/ML") << QVariant("ug/ml");
        QTest::newRow("micro-sign form, lower case") << QString::fromUtf8(" \u00E6g/mL ") << QVariant("ug/ml");
        QTest::newRow("INR shows none") << "INR" << QVariant("");
        // The INR rule depends on case: only the capital form is blanked.
        QTest::newRow("inr in lower case unchanged") << "inr" << QVariant("inr");
        QTest::newRow("trimmed") << " secs " << QVariant("secs");
        QTest::newRow("blanks: an empty text") << "   " << QVariant("");
    }
    void unitDisplay()
    {
        QFETCH(QString, units);
        QFETCH(QVariant, shown);
        const QVariant got = qv::UnitConv(units);
        // Validity is compared separately because an invalid QVariant also converts to an empty
        // string, so the text alone would not tell unset from empty.
        QCOMPARE(got.isValid(), shown.isValid());
        QCOMPARE(got.toString(), shown.toString());
    }

    void controlNames()
    {
        qv::GetControlNames();
        // With no controls stored, the list holds one empty entry instead of being empty.
        QCOMPARE(qv::ControlNames, QStringList({""}));
        // Three rows but two names, inserted out of order: the list must drop the duplicate and
        // come back sorted.
        for (const auto& [name, parameter] : {std::pair{"Lyphochek 2", "NA"}, std::pair{"Lyphochek 1", "NA"},
                                              std::pair{"Lyphochek 1", "K"}})
            db::insert(db::Cnxn(0), "Controls", {{"ControlName", name}, {"Parameter", parameter}});
        qv::GetControlNames();
        QCOMPARE(qv::ControlNames, QStringList({"Lyphochek 1", "Lyphochek 2"}));
        db::exec(0, "DELETE FROM Controls");
        // Reading again after the delete shows that the shared list is rebuilt on each call and
        // keeps no earlier names.
        qv::GetControlNames();
        QCOMPARE(qv::ControlNames, QStringList({""}));
    }

    // The printed mark goes only onto the result as printed: one changed since
    // is not marked valid unseen.
    void biochemistryMarkedPrinted_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("marked");
        // The leading blank is deliberate: the printed text may be padded and still count as the
        // stored 140.
        QTest::newRow("the result as printed is marked") << " 140" << 1;
        QTest::newRow("a result changed since it was printed is not marked") << "138" << 0;
    }
    void biochemistryMarkedPrinted()
    {
        QFETCH(QString, printed);
        QFETCH(int, marked);
        db::insert(db::Cnxn(0), "BioResults", {{"SampleID", 910}, {"Code", "NA"}, {"Result", "140"}});
        // A second result of the same sample, there to show that marking NA leaves K alone.
        db::insert(db::Cnxn(0), "BioResults", {{"SampleID", 910}, {"Code", "K"}, {"Result", "4"}});
        QCOMPARE(qv::LogBioAsPrinted("910", "NA", printed), marked == 1);
        // This counts marked rows of any code and the next line only NA. Both must equal the
        // expected number, so a mark on K would show up as 2 against 1.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM BioResults WHERE Valid = 1 AND Printed = 1"), marked);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM BioResults WHERE Code = 'NA' AND Valid = 1 AND Printed = 1"), marked);
    }
};

QV_TEST(TestDictionaries)
#include "tst_dictionaries.moc"
