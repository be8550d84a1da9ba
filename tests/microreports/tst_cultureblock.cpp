// The culture and susceptibility block of the report: the isolate table
// (panel order, forced results, result words, isolate numbers), the culture
// and susceptibility lines, and the blood-culture bottles, Gram stains and
// intervals.
#include "MicroReportFixture.h"
#include "microreports/BloodCultureBlock.h"
#include "microreports/CultureBlock.h"
#include "db/StatementCount.h"
#include "frame/core/ExampleData.h"
#include "micro/Sensitivities.h"
#include <QTest>

using namespace microreporttest;

namespace {

namespace tst_cultureblock {

// Writes the row directly, with no check on the isolate number, so tests can store numbers the
// report has no column for, such as 7. An empty group or name is stored as given.
void isolate(int typed, int n, const QString& group, const QString& name, const QString& qualifier = {})
{
    db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismGroup, OrganismName, Qualifier) "
                "VALUES (?, ?, ?, ?, ?)",
             {stored(typed), n, group, name, qualifier});
}

// Gives an organism the name the report prints in place of its own. It leaves GroupName unset, so
// a test that depends on the organism's group inserts its own rows.
void organism(const QString& name, const QString& reportName)
{
    db::exec(0, "INSERT INTO Organisms (Name, ShortName, ReportName) VALUES (?, ?, ?)", {name, name.left(4), reportName});
}

// Without a report name the report labels the antibiotic by its own name; "Ciprofloxacin" stored
// with "Cipro" is printed as "Cipro".
void antibiotic(const QString& name, const QString& code, const QString& reportName = {})
{
    db::exec(0, "INSERT INTO Antibiotics (AntibioticName, Code, ReportName) VALUES (?, ?, ?)", {name, code, reportName});
}

// The default site is the one init gives sample 1, so a panel applies to that sample unless the
// test names another site. The list order decides the place of the antibiotic's line.
void panel(const QString& group, const QString& antibiotic, int listOrder, const QString& site = "Urine")
{
    db::exec(0, "INSERT INTO ABDefinitions (Site, OrganismGroup, AntibioticName, ListOrder) VALUES (?, ?, ?, ?)",
             {site, group, antibiotic, listOrder});
}

// The defaults describe a plain result: marked for the report, not added by hand, not from the
// secondary list, not validated and with no organism recorded. The four numbers are all int, so a
// swapped pair compiles unnoticed; keep to the order report, forced, secondary, valid.
void result(int typed, int isolate, const QString& code, const QString& antibiotic, const QString& rsi, int report = 1,
            int forced = 0, int secondary = 0, int valid = 0, const QString& organism = {})
{
    db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI, Report, Forced, "
                "Secondary, Valid, Organism) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {stored(typed), isolate, code, antibiotic, rsi, report, forced, secondary, valid, organism});
}

// The hour sets the run time on one fixed day, which puts several readings of the same bottle in
// sequence. The time to detection is a QVariant so that a null can be stored for a reading without
// one.
void reading(int typed, const QString& type, const QString& result, const QVariant& ttd, int hour = 9)
{
    db::exec(0, "INSERT INTO BloodCultureResults (SampleID, BottleNumber, TypeOfTest, Result, TTD, RunDateTime) "
                "VALUES (?, ?, ?, ?, ?, ?)",
             {stored(typed), QString(type + "1"), type, result, ttd, QDateTime(QDate(2026, 3, 3), QTime(hour, 0))});
}

void gram(int typed, int isolate, const QString& text)
{
    db::exec(0, "INSERT INTO UrineIdent (SampleID, Isolate, Gram) VALUES (?, ?, ?)", {stored(typed), isolate, text});
}

// Strips blanks at the end only. Those at the start and in the middle carry the column positions
// and have to stay for the comparison.
QString rtrim(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// The texts of a column, blanks at the end dropped; the first, always empty, line left out.
QStringList texts(const QList<qv::ResultLine>& lines)
{
    // Starting at 1 skips the empty first line, so a column without content gives an empty list
    // here and has a size of 1 when a test looks at the lines directly.
    QStringList out;
    for (qsizetype i = 1; i < lines.size(); ++i)
        out << rtrim(lines[i].Text);
    return out;
}

// Runs the two steps of the ordinary block: FillG builds the isolate table from the stored rows,
// and PrepareSensitivitiesOther turns it into the culture and susceptibility columns.
qv::ResultLines other(int typed)
{
    qv::ResultLines lines;
    qv::PrepareSensitivitiesOther(qv::FillG(stored(typed)), lines);
    return lines;
}

// The blood-culture block gives output in two ways: text it writes to the report at once, such as
// "Not Validated", and the lines of the two columns, which are printed later. Both are kept so
// that tests can check them apart.
struct BloodBlock {
    QString written;
    qv::ResultLines lines;
};

BloodBlock blood(int typed)
{
    BloodBlock b;
    qv::ReportWriter w;
    qv::PrepareSensitivitiesBloodCulture(w, stored(typed), qv::FillG(stored(typed)), b.lines);
    b.written = qv::PlainText(w.runs());
    return b;
}

// A susceptibility line: the name in 21, isolate 1 centred in 3, isolates 2 to 6 in 2 each.
QString susceptibility(const QString& name, const QString& letters)
{
    QString line = name.leftJustified(21) + " " + letters.left(1) + " ";
    for (qsizetype k = 1; k < 6; ++k)
        line += " " + letters.mid(k, 1).leftJustified(1);
    return rtrim(line);
}

// The antibiotics the culture screen shows ticked for the report, in its
// rows' order, as the report labels them, for isolates 1 to 4 of a sample.
QStringList ticked(qint64 storedNumber, const QString& site)
{
    // The grids are loaded by isolate number and organism group, since the group decides which
    // panel an isolate shows.
    QMap<int, QString> groups;
    for (const db::Row& r :
         db::rows(0, "SELECT IsolateNumber, OrganismGroup FROM Isolates WHERE SampleID = ? AND IsolateNumber <= 4",
                  {storedNumber}))
        groups.insert(r[0].toInt(), r[1].toString());
    QStringList out;
    for (const qv::micro::IsolateGrid& g : qv::micro::LoadSensitivityGrids(storedNumber, groups, site, true))
        for (const qv::micro::AbRow& r : g.rows) {
            const db::Row names = db::rows(0, "SELECT ReportName, AntibioticName FROM Antibiotics WHERE AntibioticName = ?",
                                           {r.name}).value(0);
            // The same choice the report makes for its label: the report name, or the antibiotic's
            // own name when that is blank.
            const QString label = names[0].trimmed().isEmpty() ? names[1].trimmed() : names[0].trimmed();
            // An antibiotic ticked for several isolates is kept once, at its first place, as the
            // report has one row for it. Rows shown on the screen but not ticked are passed over.
            if (r.report == qv::micro::ReportMark::Tick && !out.contains(label))
                out << label;
        }
    return out;
}

// Reads the labels straight from the isolate table, in its row order, before any text is laid out.
QStringList labels(const qv::IsolateTable& t)
{
    QStringList out;
    for (const qv::AntibioticRow& r : t.Antibiotics)
        out << r.Label;
    return out;
}

// A blood-culture line has the slot number and a point, the text padded to 30 and the bottle set
// to the right in 12. There is no blank after the point, unlike the "1. " of the ordinary block.
QString cultureLine(int slot, const QString& text, const QString& bottle)
{
    return QString::number(slot) + "." + text.leftJustified(30) + bottle.rightJustified(12);
}

} // namespace tst_cultureblock

} // namespace

using namespace tst_cultureblock;

// Each test stores rows directly, runs a block over them and compares whole lines, so a changed
// width, order or wording fails as surely as a wrong result.
class TestCultureBlock : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The reset comes first, or it would take the new sample with it. Sample 1 is the urine
        // sample of the ordinary block; the blood-culture tests add sample 2, and one of them
        // sample 3.
        reset();
        sample(1, "Urine");
    }

    void sharedPanelAntibioticListedOnceAtItsLowestOrder()
    {
        isolate(1, 1, "Gram Negative", "E. coli");
        isolate(1, 2, "Gram Positive", "Staph aureus");
        antibiotic("Amoxicillin", "AMO");
        antibiotic("Ciprofloxacin", "CIP", "Cipro");
        antibiotic("Gentamicin", "GEN");
        antibiotic("Penicillin", "PEN");
        // Gentamicin stands at 6 in one panel and at 2 in the other and takes the lower. The rows
        // therefore run Amoxicillin 1, Gentamicin 2, Cipro 3, Penicillin 4; the Faeces panel's 9
        // plays no part.
        panel("Gram Negative", "Amoxicillin", 1);
        panel("Gram Negative", "Ciprofloxacin", 3);
        panel("Gram Negative", "Gentamicin", 6);
        panel("Gram Positive", "Gentamicin", 2);
        panel("Gram Positive", "Penicillin", 4);
        panel("Gram Positive", "Amoxicillin", 9, "Faeces"); // another site's panel
        result(1, 1, "AMO", "Amoxicillin", "R");
        result(1, 1, "CIP", "Ciprofloxacin", "S");
        // Stored in lower case and expected as "S", so the letter is normalised before it is
        // printed.
        result(1, 1, "GEN", "Gentamicin", "s");
        result(1, 2, "GEN", "Gentamicin", "I");
        result(1, 2, "PEN", "Penicillin", "R");
        const qv::ResultLines lines = other(1);
        QCOMPARE(texts(lines.SusceptibilityLines),
                 (QStringList{"SUSCEPTIBILITIES      1  2", susceptibility("Amoxicillin", "R"),
                              susceptibility("Gentamicin", "SI"), susceptibility("Cipro", "S"),
                              susceptibility("Penicillin", " R")}));
        // Checks the untrimmed texts: a name of 21, 3 for the first isolate and 2 for each of the
        // other five make 34, the width the side-by-side print counts on.
        for (qsizetype i = 1; i < lines.SusceptibilityLines.size(); ++i)
            QCOMPARE(lines.SusceptibilityLines[i].Text.size(), 34);
        QCOMPARE(lines.SusceptibilityLines[1].Style, QString("BOLD10"));
        QCOMPARE(lines.SusceptibilityLines[2].Style, QString("NORMAL10"));
    }

    void onlyShownResultsAndForcedOnesAfterThePanel()
    {
        isolate(1, 1, "Gram Negative", "E. coli");
        antibiotic("Amoxicillin", "AMO");
        antibiotic("Trimethoprim", "TRI");
        antibiotic("Fosfomycin", "FOS", "Fosfo");
        antibiotic("Nitrofurantoin", "NIT");
        antibiotic("Ceftazidime", "CAZ");
        panel("Gram Negative", "Amoxicillin", 5);
        panel("Gram Negative", "Trimethoprim", 1);
        // Fosfomycin is on no panel and appears because it was forced; Amoxicillin is forced too
        // but keeps its one panel row. Trimethoprim has report 0, Nitrofurantoin is neither on the
        // panel nor forced, and Ceftazidime's result has no antibiotic name, so those three are
        // left out.
        result(1, 1, "FOS", "Fosfomycin", "R", 1, 1);
        result(1, 1, "AMO", "Amoxicillin", "S", 1, 1);
        result(1, 1, "TRI", "Trimethoprim", "R", 0);
        result(1, 1, "NIT", "Nitrofurantoin", "S");
        result(1, 1, "CAZ", "", "S", 1, 1);
        QCOMPARE(texts(other(1).SusceptibilityLines),
                 (QStringList{"SUSCEPTIBILITIES      1", susceptibility("Amoxicillin", "S"), susceptibility("Fosfo", "R")}));
    }

    // An isolate's result is reported only where its own grid shows it: its
    // own group's panel, or a row added by hand or from the secondary list.
    // A result left stored from the isolate's earlier group is not reported
    // under the new organism because another isolate's panel lists it.
    void aResultIsReportedOnlyWhereItsOwnIsolateShowsIt_data()
    {
        QTest::addColumn<int>("forced");
        QTest::addColumn<int>("secondary");
        QTest::addColumn<QStringList>("lines");
        const QString heading = "SUSCEPTIBILITIES      1";
        QTest::newRow("left from an earlier group, listed by another isolate's panel")
            << 0 << 0 << QStringList{heading, susceptibility("Amoxicillin", "S")};
        QTest::newRow("added by hand")
            << 1 << 0 << QStringList{heading, susceptibility("Amoxicillin", "S"), susceptibility("Oxacillin", "R")};
        QTest::newRow("from the secondary list")
            << 0 << 1 << QStringList{heading, susceptibility("Amoxicillin", "S"), susceptibility("Oxacillin", "R")};
    }
    void aResultIsReportedOnlyWhereItsOwnIsolateShowsIt()
    {
        QFETCH(int, forced);
        QFETCH(int, secondary);
        isolate(1, 1, "Coliforms", "E. coli");
        isolate(1, 2, "Staphylococci", "Staph aureus");
        antibiotic("Amoxicillin", "AMO");
        antibiotic("Oxacillin", "OXA");
        panel("Coliforms", "Amoxicillin", 2);
        // Oxacillin stands at 1 here and Amoxicillin at 2 in the other panel. When isolate 1's
        // Oxacillin is printed it still comes last, because a result from outside the isolate's
        // own panel follows the panel rows. The heading shows no 2, as isolate 2 has no result.
        panel("Staphylococci", "Oxacillin", 1);
        result(1, 1, "AMO", "Amoxicillin", "S");
        result(1, 1, "OXA", "Oxacillin", "R", 1, forced, secondary);
        QTEST(texts(other(1).SusceptibilityLines), "lines");
    }

    // A validated result stays on a reprint after its antibiotic is taken off
    // the isolate's panel, as long as it was stored for the isolate's present
    // organism or one of its present group; a result not yet validated follows
    // the culture screen, which no longer shows it.
    void aValidatedResultOutlivesAPanelEdit_data()
    {
        QTest::addColumn<int>("valid");
        QTest::addColumn<QString>("storedFor");
        QTest::addColumn<bool>("printed");
        QTest::newRow("validated for the present organism is printed") << 1 << "Staph aureus (MRSA)" << true;
        QTest::newRow("validated for an organism of the present group is printed") << 1 << "Staph aureus" << true;
        QTest::newRow("validated for an organism of an earlier group is not") << 1 << "E. coli" << false;
        QTest::newRow("validated for no known organism is not") << 1 << "" << false;
        QTest::newRow("not yet validated is not") << 0 << "Staph aureus (MRSA)" << false;
    }
    void aValidatedResultOutlivesAPanelEdit()
    {
        QFETCH(int, valid);
        QFETCH(QString, storedFor);
        QFETCH(bool, printed);
        isolate(1, 1, "Staphylococci", "Staph aureus (MRSA)");
        // "Staph aureus (MRSA)" is deliberately not listed here: a result stored for it matches
        // the isolate's own organism name. "Staph aureus" matches through its group,
        // Staphylococci, while "E. coli" belongs to Coliforms and fails on both counts.
        db::exec(0, "INSERT INTO Organisms (Name, GroupName) VALUES (?, ?), (?, ?)",
                 {"Staph aureus", "Staphylococci", "E. coli", "Coliforms"});
        antibiotic("Penicillin", "PEN");
        antibiotic("Oxacillin", "OXA");
        panel("Staphylococci", "Penicillin", 1);
        // Oxacillin is listed for Coliforms only, so for this isolate it is off the panel, as
        // after a panel edit.
        panel("Coliforms", "Oxacillin", 1);
        // Penicillin is on the isolate's panel and is expected in every row of the table,
        // validated or not. It shows that validation matters just for results off the panel.
        result(1, 1, "PEN", "Penicillin", "R", 1, 0, 0, valid, "Staph aureus (MRSA)");
        result(1, 1, "OXA", "Oxacillin", "R", 1, 0, 0, valid, storedFor);
        QStringList lines{"SUSCEPTIBILITIES      1", susceptibility("Penicillin", "R")};
        if (printed)
            lines << susceptibility("Oxacillin", "R");
        QCOMPARE(texts(other(1).SusceptibilityLines), lines);
    }

    // Two antibiotics reported under one name share its row while they agree;
    // differing for an isolate, the second keeps a row under its own name, so
    // neither result is written over the other.
    void antibioticsSharingAReportName_data()
    {
        QTest::addColumn<QString>("second"); // the second antibiotic's letter for isolate 1
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("agreeing, one row") << "R" << QStringList{"SUSCEPTIBILITIES      1", susceptibility("Ampicillin", "R")};
        // The first in panel order keeps the shared name; "Ampicillin IV" falls back to its own
        // name. Printed in one row, the S would hide the R or the other way round.
        QTest::newRow("differing, a row each")
            << "S"
            << QStringList{"SUSCEPTIBILITIES      1", susceptibility("Ampicillin", "R"), susceptibility("Ampicillin IV", "S")};
    }
    void antibioticsSharingAReportName()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, lines);
        isolate(1, 1, "Gram Negative", "E. coli");
        antibiotic("Ampicillin oral", "AMP", "Ampicillin");
        antibiotic("Ampicillin IV", "AMPI", "Ampicillin");
        panel("Gram Negative", "Ampicillin oral", 1);
        panel("Gram Negative", "Ampicillin IV", 2);
        result(1, 1, "AMP", "Ampicillin oral", "R");
        result(1, 1, "AMPI", "Ampicillin IV", second);
        QCOMPARE(texts(other(1).SusceptibilityLines), lines);
    }

    void resultWords_data()
    {
        QTest::addColumn<QString>("rsi");
        QTest::addColumn<QString>("word");
        QTest::newRow("R resistant") << "R" << "Resistant";
        QTest::newRow("S sensitive") << "S" << "Sensitive";
        QTest::newRow("I intermediate") << "I" << "Intermediate";
        QTest::newRow("lower case and blanks read alike") << " r " << "Resistant";
        QTest::newRow("any other letter has no word") << "Q" << "";
        QTest::newRow("no letter has no word") << "" << "";
    }
    void resultWords()
    {
        QFETCH(QString, rsi);
        QFETCH(QString, word);
        QCOMPARE(qv::ResultWord(rsi), word);
    }

    void anUnknownLetterKeepsTheLineWithABlank()
    {
        isolate(1, 1, "Gram Negative", "E. coli");
        antibiotic("Amoxicillin", "AMO");
        panel("Gram Negative", "Amoxicillin", 1);
        result(1, 1, "AMO", "Amoxicillin", "Q");
        const qv::IsolateTable t = qv::FillG(stored(1));
        // An unreadable letter does not count as a result, so the isolate gets no number in the
        // heading. The antibiotic's line stays, with a blank where the letter would be.
        QVERIFY(!t.IsolateHasAntibiotics(1));
        QCOMPARE(texts(other(1).SusceptibilityLines), (QStringList{"SUSCEPTIBILITIES", "Amoxicillin"}));
    }

    void cultureLines_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("qualifier");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("the organism's report name") << "Gram Negative" << "E. coli" << "" << QStringList{"1. Escherichia coli"};
        QTest::newRow("the qualifier before it") << "Gram Negative" << "E. coli" << "Heavy growth"
                                                 << QStringList{"1. Heavy growth Escherichia coli"};
        QTest::newRow("its name when not listed") << "Gram Positive" << "Strep B" << "" << QStringList{"1. Strep B"};
        QTest::newRow("microscopy negative has no number") << "Microscopy Negative" << "No growth" << ""
                                                           << QStringList{"No growth"};
        // With "1. " in front, "negative" ends at character 38 and "staphylococcus" would end at
        // 53, beyond 46. The line therefore breaks at the blank between them, and the rest goes on
        // indented by two.
        QTest::newRow("a long text goes on after the last blank within 46")
            << "Gram Positive" << "Coagulase negative staphylococcus" << "Scanty growth of"
            << QStringList{"1. Scanty growth of Coagulase negative", "  staphylococcus"};
        // With no blank to break at, 46 characters fill the first line and the last four follow on
        // the second, after the indent.
        QTest::newRow("a long text without a blank is cut at 46")
            << "Microscopy Negative" << QString(50, 'x') << "" << QStringList{QString(46, 'x'), "  xxxx"};
        // The indent counts towards the 46: the second line ends at character 45 with "wound", so
        // "swab" moves to a third line.
        QTest::newRow("a text of three lines is reported whole")
            << "Gram Positive" << "Staphylococcus aureus methicillin resistant (MRSA) from the wound swab of the left foot"
            << "Heavy growth of"
            << QStringList{"1. Heavy growth of Staphylococcus aureus", "  methicillin resistant (MRSA) from the wound",
                           "  swab of the left foot"};
    }
    void cultureLines()
    {
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, qualifier);
        QFETCH(QStringList, lines);
        // Only E. coli gets a report name. The other organisms in the table are not listed and are
        // printed under the name stored with the isolate.
        organism("E. coli", "Escherichia coli");
        isolate(1, 1, group, name, qualifier);
        const qv::ResultLines block = other(1);
        QCOMPARE(texts(block.CultureLines), QStringList{"CULTURE"} + lines);
        // Culture lines are padded to 46 whatever their text; the first, empty line is skipped. No
        // results are stored, so the susceptibility column keeps nothing but its own first line.
        for (const qv::ResultLine& l : block.CultureLines.mid(1))
            QCOMPARE(l.Text.size(), 46);
        QCOMPARE(block.SusceptibilityLines.size(), 1);
    }

    void isolatesFiveAndSixHaveColumnsButNoCulture()
    {
        isolate(1, 5, "Gram Negative", "E. coli");
        isolate(1, 6, "Gram Positive", "Strep B");
        isolate(1, 7, "Gram Positive", "Enterococcus"); // no column for it
        antibiotic("Amoxicillin", "AMO");
        panel("Gram Negative", "Amoxicillin", 1);
        panel("Gram Positive", "Amoxicillin", 2);
        result(1, 5, "AMO", "Amoxicillin", "S");
        result(1, 6, "AMO", "Amoxicillin", "R");
        result(1, 7, "AMO", "Amoxicillin", "R");
        const qv::ResultLines lines = other(1);
        QCOMPARE(lines.CultureLines.size(), 1);
        // Isolates 1 to 4 are blank, so the letters start with four blanks. The heading puts 5 at
        // position 31 and 6 at 33, where susceptibility() places their letters. Isolate 7's R must
        // not turn up in either column.
        QCOMPARE(texts(lines.SusceptibilityLines),
                 (QStringList{"SUSCEPTIBILITIES" + QString(15, ' ') + "5 6", susceptibility("Amoxicillin", "    SR")}));
    }

    void noIsolatesNoBlock()
    {
        antibiotic("Amoxicillin", "AMO");
        panel("", "Amoxicillin", 1);
        // Even a forced result is not enough to print anything: results are reported for isolates,
        // and this sample has none. The panel of the empty group makes sure that the absent
        // isolate is not read as one with a blank group.
        result(1, 1, "AMO", "Amoxicillin", "S", 1, 1);
        const qv::ResultLines lines = other(1);
        QCOMPARE(lines.CultureLines.size(), 1);
        QCOMPARE(lines.SusceptibilityLines.size(), 1);
    }

    void theReportPrintsBothColumnsSideBySide()
    {
        isolate(1, 1, "Gram Negative", "E. coli");
        antibiotic("Amoxicillin", "AMO");
        panel("Gram Negative", "Amoxicillin", 1);
        result(1, 1, "AMO", "Amoxicillin", "R");
        const QString text = qv::ComposeMicroReport(stored(1)).plainText();
        // The culture column takes 50 and the susceptibility column 34, 84 in all. The heading
        // text is 23 long, hence the 11 blanks before the line end.
        QVERIFY2(text.contains(QString("CULTURE").leftJustified(50) + "SUSCEPTIBILITIES      1" + QString(11, ' ') + "\n" +
                               QString("1. E. coli").leftJustified(50) + susceptibility("Amoxicillin", "R").leftJustified(34)),
                 qPrintable(text));
    }

    // ---- blood culture ----

    void intervalTexts_data()
    {
        // From 24 hours up, whole days are printed and the rest is dropped, after rounding to
        // whole hours: 47.6 becomes 48 and so 2 days, not 1. Below a day, 12 and 18 hours get a
        // fixed text, which differs between the two sections, and 6 is given in hours.
        QTest::addColumn<QVariant>("hours");
        QTest::addColumn<QString>("resultText");
        QTest::addColumn<QString>("cultureText");
        QTest::newRow("120 hours are 5 days") << QVariant(120.0) << "5 day(s)" << "5 day(s)";
        QTest::newRow("18 hours are under a day") << QVariant(18.0) << "<1 day" << "0.5 day";
        QTest::newRow("12 hours are under a day") << QVariant(12.0) << "<1 day" << "0.5 day";
        QTest::newRow("6 hours in hours") << QVariant(6.0) << "6 hr(s)" << "6 hour(s)";
        QTest::newRow("36 hours are 1 whole day") << QVariant(36.0) << "1 day(s)" << "1 day(s)";
        QTest::newRow("47.6 hours are taken as 48") << QVariant(47.6) << "2 day(s)" << "2 day(s)";
        QTest::newRow("no time to detection") << QVariant() << "" << "";
    }
    void intervalTexts()
    {
        QFETCH(QVariant, hours);
        QFETCH(QString, resultText);
        QFETCH(QString, cultureText);
        sample(2, "Blood Culture");
        // The organism group "Negative Results" makes the culture line a "No growth at" text; the
        // stored wording itself is not printed.
        isolate(2, 1, "Negative Results", "Sterile after 5 days");
        // A row without hours must reach the database as a null of type double, so the empty
        // QVariant is exchanged for one before the insert.
        reading(2, "BSA", "-", hours.isValid() ? hours : db::nullDouble());
        const BloodBlock b = blood(2);
        QCOMPARE(texts(b.lines.CultureLines),
                 (QStringList{"RESULT", rtrim("Bottle A Flagged Negative @ " + resultText), "CULTURE",
                              cultureLine(1, "No growth at " + cultureText, "Bottle A")}));
        QCOMPARE(b.written, QString("Not Validated\n"));
    }

    void aBottleGrowingGivesItsIsolatesGramAndSusceptibilities()
    {
        sample(2, "Blood Culture");
        // Validating the sample is what keeps "Not Validated" out of the written text; the tests
        // that skip it find that line there.
        validate(2, "B");
        reading(2, "BSA", "-", 120.0);
        // The code is given in lower case and must still be read as bottle B. Its 20 hours print
        // as "<1 day".
        reading(2, "bsn", "+", 20.0);
        isolate(2, 1, "Negative Results", "Sterile after 5 days");
        isolate(2, 3, "Gram Negative", "E. coli");
        isolate(2, 4, "Gram Negative", "Klebsiella pneumoniae");
        gram(2, 3, "Gram negative rods");
        // An isolate with an empty Gram text gets no line under GRAM STAIN, but still has its
        // culture and susceptibility entries.
        gram(2, 4, "");
        antibiotic("Gentamicin", "GEN");
        panel("Gram Negative", "Gentamicin", 1, "Blood Culture");
        result(2, 3, "GEN", "Gentamicin", "S");
        result(2, 4, "GEN", "Gentamicin", "R");
        const BloodBlock b = blood(2);
        QVERIFY(b.written.isEmpty());
        QCOMPARE(texts(b.lines.CultureLines),
                 (QStringList{"RESULT", "Bottle A Flagged Negative @ 5 day(s)", "Bottle B Flagged Positive @ <1 day",
                              "GRAM STAIN", "Bottle B   3. Gram negative rods", "CULTURE",
                              cultureLine(1, "No growth at 5 day(s)", "Bottle A"),
                              cultureLine(3, "E. coli", "Bottle B"),
                              cultureLine(4, "Klebsiella pneumoniae", "Bottle B")}));
        QCOMPARE(texts(b.lines.SusceptibilityLines),
                 (QStringList{"SUSCEPTIBILITIES" + QString(11, ' ') + "3 4", susceptibility("Gentamicin", "  SR")}));
    }

    void noBottleGrowingShowsNoGramNorSusceptibilities()
    {
        sample(2, "Blood Culture");
        reading(2, "BSA", "-", 120.0);
        reading(2, "BFA", "-", 120.0);
        isolate(2, 1, "Negative Results", "Sterile after 5 days");
        // A Gram stain and a forced result are stored on purpose. With no bottle positive, neither
        // may be printed, even though the rows exist.
        gram(2, 1, "Gram positive cocci");
        antibiotic("Gentamicin", "GEN");
        result(2, 1, "GEN", "Gentamicin", "S", 1, 1);
        const BloodBlock b = blood(2);
        QCOMPARE(texts(b.lines.CultureLines),
                 (QStringList{"RESULT", "Bottle A Flagged Negative @ 5 day(s)", "Bottle C Flagged Negative @ 5 day(s)",
                              "CULTURE", cultureLine(1, "No growth at 5 day(s)", "Bottle A"),
                              cultureLine(5, "No growth at 5 day(s)", "Bottle C")}));
        QCOMPARE(b.lines.SusceptibilityLines.size(), 1);
    }

    // An organism recorded for a bottle slot is reported, whatever the
    // instrument flagged and even when it sent nothing for that bottle; a
    // "No growth" line never stands beside it.
    void everyRecordedOrganismIsReported_data()
    {
        QTest::addColumn<QStringList>("readings"); // code, result, hours
        QTest::addColumn<QStringList>("isolates"); // slot, group, organism
        QTest::addColumn<QStringList>("culture");
        QTest::newRow("an organism on a bottle flagged negative beside a positive one")
            << QStringList{"BSA|-|120", "BSN|+|20"} << QStringList{"1|Fungi|Candida albicans", "3|Gram Negative|E. coli"}
            << QStringList{cultureLine(1, "Candida albicans", "Bottle A"), cultureLine(3, "E. coli", "Bottle B")};
        QTest::newRow("no bottle positive: the organism and the other bottle's no growth")
            << QStringList{"BSA|-|120", "BSN|-|120"}
            << QStringList{"1|Fungi|Candida albicans", "3|Negative Results|Sterile after 5 days"}
            << QStringList{cultureLine(1, "Candida albicans", "Bottle A"),
                           cultureLine(3, "No growth at 5 day(s)", "Bottle B")};
        // The negative wording in slot 1 gives way because slot 2 of the same bottle has an
        // organism. Printing both would report growth and no growth for one bottle.
        QTest::newRow("an organism in the second slot of a negative bottle")
            << QStringList{"BSA|-|120"}
            << QStringList{"1|Negative Results|Sterile after 5 days", "2|Gram Positive|Staph aureus"}
            << QStringList{cultureLine(2, "Staph aureus", "Bottle A")};
        QTest::newRow("a bottle without an instrument row keeps its isolates")
            << QStringList{"BSA|+|20"} << QStringList{"1|Gram Positive|Staph aureus", "5|Fungi|Candida albicans"}
            << QStringList{cultureLine(1, "Staph aureus", "Bottle A"), cultureLine(5, "Candida albicans", "Bottle C")};
        // Bottle C has no reading, so there is no time to print and nothing to confirm its
        // negative wording. An organism in the same position, as in the row above, is reported
        // regardless.
        QTest::newRow("a negative wording of a bottle without a row gives no line")
            << QStringList{"BSA|-|120"} << QStringList{"1|Negative Results|Sterile after 5 days",
                                                        "5|Negative Results|Sterile after 5 days"}
            << QStringList{cultureLine(1, "No growth at 5 day(s)", "Bottle A")};
    }
    void everyRecordedOrganismIsReported()
    {
        QFETCH(QStringList, readings);
        QFETCH(QStringList, isolates);
        QFETCH(QStringList, culture);
        sample(2, "Blood Culture");
        for (const QString& r : readings) {
            const QStringList f = r.split('|');
            // The hours travel through the table as text and are stored as a number; the run hour
            // keeps its default, since there is one reading for each bottle.
            reading(2, f[0], f[1], f[2].toDouble());
        }
        for (const QString& i : isolates) {
            const QStringList f = i.split('|');
            isolate(2, f[0].toInt(), f[1], f[2]);
        }
        const QStringList lines = texts(blood(2).lines.CultureLines);
        // Checked first because indexOf gives -1 when the heading is absent. The mid below would
        // then start at 0 and compare the whole column, which makes the failure hard to read.
        QVERIFY2(lines.contains("CULTURE"), qPrintable(lines.join('\n')));
        QCOMPARE(lines.mid(lines.indexOf("CULTURE") + 1), culture);
    }

    void aNegativeCultureWithoutIsolatesShowsTheResultOnly()
    {
        sample(2, "Blood Culture");
        reading(2, "BSN", "-", 120.0);
        // A positive reading under a code that is no bottle must neither add a result line nor
        // make the culture count as positive.
        reading(2, "XYZ", "+", 10.0); // not a bottle of the options
        QCOMPARE(texts(blood(2).lines.CultureLines), (QStringList{"RESULT", "Bottle B Flagged Negative @ 5 day(s)"}));
    }

    // The instrument may read a bottle several times: one reading that grew
    // makes it positive, with that reading's time, whatever came before.
    void aBottleIsPositiveWhenAnyReadingGrew()
    {
        sample(2, "Blood Culture");
        // The positive reading lies between two negative ones, so neither the first nor the last
        // decides. Its 30 hours give "1 day(s)"; taking the last reading's time would give 5.
        reading(2, "BSA", "-", 12.0, 8);
        reading(2, "BSA", "+", 30.0, 10);
        reading(2, "BSA", "-", 120.0, 12);
        const qv::BloodCultureState s = qv::LoadBloodCultureState(stored(2));
        QVERIFY(s.bottle(qv::CultureBottle::Aerobic).positive);
        QCOMPARE(texts(blood(2).lines.CultureLines), (QStringList{"RESULT", "Bottle A Flagged Positive @ 1 day(s)"}));
    }

    // However often the instrument read the bottles, the block reads the same.
    void theReadsDoNotGrowWithTheReadings()
    {
        // Counting is switched on just around the block, and the difference of the running total
        // is used, so statements from the setup or from the other sample do not enter.
        const auto statements = [](int typed) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            blood(typed);
            const qint64 used = db::statementCount().statements - before;
            db::countStatements(false);
            return used;
        };
        sample(2, "Blood Culture");
        sample(3, "Blood Culture");
        reading(2, "BSA", "-", 24.0);
        reading(2, "BSN", "-", 24.0);
        // Sample 3 gets 24 readings and 12 Gram rows against two readings and no Gram rows for
        // sample 2. Equal counts mean that the block reads its rows in sets and runs no statement
        // for each reading or isolate.
        for (int hour = 1; hour <= 12; ++hour) {
            reading(3, "BSA", "*", double(hour), hour);
            reading(3, "BSN", "*", double(hour), hour);
            gram(3, hour, "Gram positive cocci");
        }
        QCOMPARE(statements(3), statements(2));
    }

    void theBottleOptionsNameTheCodes()
    {
        // Once the option names AER, the code BSA is no longer a bottle and its positive reading
        // is ignored. The reading stored as "aer" is found without regard to case, and 10 hours
        // are printed in hours.
        qv::SaveOptionSetting("BcAerobicBottle", "AER");
        sample(2, "Blood Culture");
        reading(2, "BSA", "+", 10.0);
        reading(2, "aer", "-", 10.0);
        QCOMPARE(texts(blood(2).lines.CultureLines), (QStringList{"RESULT", "Bottle A Flagged Negative @ 10 hr(s)"}));
    }

    // The report lists a reported result at its antibiotic's place in the
    // panel the culture screen shows: the site's own while it has one for the
    // group, else the group's "Generic" panel. A validated result whose
    // antibiotic has left the panel follows it, on the screen as on the
    // report, in the antibiotics' list order (one without a list order first).
    void theReportReadsThePanelTheScreenShows_data()
    {
        QTest::addColumn<QStringList>("panelRows"); // site:group:antibiotic:list order[:P or S]
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("valid");                 // the results validated for the isolate's organism
        QTest::addColumn<QStringList>("antibioticOrders"); // antibiotic:its list order
        const QStringList generic{"Generic:Gram Negative:Gentamicin:1", "Generic:Gram Negative:Amoxicillin:2",
                                  "Generic:Gram Negative:Ciprofloxacin:3"};
        QTest::newRow("no panel of its own: the Generic one")
            << generic << QStringList{"Gentamicin", "Amoxicillin", "Cipro"} << 0 << QStringList{};
        // Gentamicin is on the Generic panel only and drops out: the site's own panel replaces the
        // Generic one and is not merged with it.
        QTest::newRow("its own panel of the group, not the Generic one")
            << generic + QStringList{"Urine:Gram Negative:Ciprofloxacin:1", "Urine:Gram Negative:Amoxicillin:2"}
            << QStringList{"Cipro", "Amoxicillin"} << 0 << QStringList{};
        QTest::newRow("its own panel of another group only: the Generic one")
            << generic + QStringList{"Urine:Gram Positive:Amoxicillin:1"}
            << QStringList{"Gentamicin", "Amoxicillin", "Cipro"} << 0 << QStringList{};
        QTest::newRow("a site named in another case is the same site")
            << generic + QStringList{"URINE:gram negative:Amoxicillin:1"} << QStringList{"Amoxicillin"} << 0
            << QStringList{};
        // Cipro is on the panel and comes first. Gentamicin, with 1, then precedes Amoxicillin,
        // with 3, although sorting by name would turn them round.
        QTest::newRow("validated results off the panel follow it in list order, not by name")
            << QStringList{"Urine:Gram Negative:Ciprofloxacin:1"} << QStringList{"Cipro", "Gentamicin", "Amoxicillin"}
            << 1 << QStringList{"Gentamicin:1", "Amoxicillin:3"};
        // Gentamicin has no list order here and comes before Amoxicillin with 1, so an unset order
        // sorts lowest.
        QTest::newRow("one without a list order comes first off the panel")
            << QStringList{"Urine:Gram Negative:Ciprofloxacin:1"} << QStringList{"Cipro", "Gentamicin", "Amoxicillin"}
            << 1 << QStringList{"Amoxicillin:1"};
    }
    void theReportReadsThePanelTheScreenShows()
    {
        QFETCH(QStringList, panelRows);
        QFETCH(QStringList, listed);
        isolate(1, 1, "Gram Negative", "E. coli");
        antibiotic("Amoxicillin", "AMO");
        antibiotic("Ciprofloxacin", "CIP", "Cipro");
        antibiotic("Gentamicin", "GEN");
        for (const QString& row : panelRows) {
            const QStringList p = row.split(':');
            db::exec(0, "INSERT INTO ABDefinitions (Site, OrganismGroup, AntibioticName, ListOrder, PriSec) "
                        "VALUES (?, ?, ?, ?, ?)",
                     {p[0], p[1], p[2], p[3].toInt(), p.value(4, "P")});
        }
        QFETCH(int, valid);
        QFETCH(QStringList, antibioticOrders);
        for (const QString& row : antibioticOrders) {
            const QStringList a = row.split(':');
            db::exec(0, "UPDATE Antibiotics SET ListOrder = ? WHERE AntibioticName = ?", {a[1].toInt(), a[0]});
        }
        // The same three results are stored in every case, so the panel rows, the validation and
        // the list orders alone decide what is listed. The organism recorded is the isolate's own,
        // which lets a validated result stay once it is off the panel.
        result(1, 1, "AMO", "Amoxicillin", "R", 1, 0, 0, valid, "E. coli");
        result(1, 1, "CIP", "Ciprofloxacin", "S", 1, 0, 0, valid, "E. coli");
        result(1, 1, "GEN", "Gentamicin", "S", 1, 0, 0, valid, "E. coli");
        // Report and screen are each compared with the written-out list, not just with each other;
        // a mistake common to both would otherwise pass.
        QCOMPARE(labels(qv::FillG(stored(1))), listed);
        QCOMPARE(ticked(stored(1), "Urine"), listed);
    }

    // The example site's cultures, before any culture of theirs was saved:
    // the composed report lists every antibiotic the culture screen shows
    // ticked for the report, in the screen's order.
    void theExampleCulturesReportWhatTheScreenShows()
    {
        qvtest::clean();
        qv::loadExampleData(db::Cnxn(0));
        qv::loadExampleSamples(db::Cnxn(0));
        const QList<db::Row> cultures = db::rows(
            0, "SELECT DISTINCT i.SampleID, m.Site FROM Isolates i JOIN MicroSiteDetails m ON m.SampleID = i.SampleID "
               "ORDER BY i.SampleID");
        // Guards the loop below, which would pass without checking anything if the example data
        // held no cultures.
        QVERIFY(cultures.size() >= 2);
        for (const db::Row& c : cultures) {
            // The local variable hides the sample() helper inside the loop.
            const qint64 sample = c[0].toLongLong();
            // ticked() covers isolates 1 to 4, while the report's table has columns for six. The
            // comparison therefore expects isolates 5 and 6 of an example culture to add no
            // antibiotic of their own.
            const QStringList shown = ticked(sample, c[1].toString());
            // Two empty lists would compare equal, so a culture with nothing ticked is taken as a
            // failure of the example data.
            QVERIFY2(!shown.isEmpty(), qPrintable(QString::number(sample)));
            QCOMPARE(labels(qv::FillG(sample)), shown);
            const QString text = qv::ComposeMicroReport(sample).plainText();
            // The name is looked for padded to 21, as it stands in a susceptibility line, so that
            // the same word elsewhere in the report is less likely to satisfy the check.
            for (const QString& name : shown)
                QVERIFY2(text.contains(name.leftJustified(21)), qPrintable(text));
        }
    }

    void theReportUsesTheBloodCultureBlockForItsSite()
    {
        sample(2, "Blood Culture");
        reading(2, "BSA", "+", 10.0);
        isolate(2, 1, "Gram Positive", "Staph aureus");
        const QString text = qv::ComposeMicroReport(stored(2)).plainText();
        // The 84 blanks are the empty first line of both columns, 50 and 34 wide. The written text
        // has to come before it and the RESULT heading right after.
        QVERIFY2(text.contains("Not Validated\n" + QString(84, ' ') + "\nRESULT"), qPrintable(text));
        QVERIFY(text.contains(cultureLine(1, "Staph aureus", "Bottle A")));
        // With a blank after the point it would be the ordinary block's culture line, so finding
        // it would mean that the wrong block had been used for this site.
        QVERIFY(!text.contains("1. Staph aureus"));
    }
};

// As the class is declared in this source file, its meta-object code has to be compiled in here,
// which the include below does.
QV_TEST(TestCultureBlock)
#include "tst_cultureblock.moc"
