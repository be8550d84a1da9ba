// The culture, identification, faeces worksheet and referred-test saves
// write only what the user changed, each over the value the screen read: a
// change another workstation made meanwhile to another column or row stays,
// one to the same column (or a row deleted there) refuses the whole save.
#include "MicroFixture.h"
#include "db/GuardedWrite.h"
#include "db/StatementCount.h"
#include "micro/CultureStore.h"
#include "micro/FaecesWorksheet.h"
#include "micro/Isolates.h"
#include "micro/MicroExternals.h"
#include "micro/Sensitivities.h"
#include <QTest>

using namespace microtest;
using namespace qv::micro;

namespace tst_savesoverreadFile {

constexpr qint64 Sample = 10000321;

// The statements a call sends that write (INSERT, UPDATE, DELETE), and those
// that read the named table.
struct Sent {
    QStringList writes;
    QStringList reads;
};

template <class F>
Sent sentBy(F&& call)
{
    Sent s;
    db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
        const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") || head == QLatin1String("DELETE"))
            s.writes << sql;
        else if (head == QLatin1String("SELECT"))
            s.reads << sql;
    });
    try {
        call();
    } catch (...) {
        db::recordStatements({});
        throw;
    }
    db::recordStatements({});
    return s;
}

void elsewhere(const QString& sql)
{
    if (!sql.isEmpty())
        db::exec(qvtest::conn(), sql);
}

QString text(const QString& sql)
{
    return db::scalar(qvtest::conn(), sql).toString();
}

void addAntibiotic(const QString& name, const QString& code, int order)
{
    db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
               {{QStringLiteral("AntibioticName"), name}, {QStringLiteral("Code"), code}, {QStringLiteral("ListOrder"), order}});
}

// Isolate 1 of the sample: a Staphylococcus aureus with oxacillin and
// gentamicin results, on a site whose panel holds both.
void storeCulture()
{
    addAntibiotic(QStringLiteral("Oxacillin"), QStringLiteral("OXA"), 1);
    addAntibiotic(QStringLiteral("Gentamicin"), QStringLiteral("GEN"), 2);
    for (const auto& [name, order] : {std::pair{"Oxacillin", 1}, std::pair{"Gentamicin", 2}})
        db::insert(qvtest::conn(), QStringLiteral("ABDefinitions"),
                   {{QStringLiteral("Site"), QStringLiteral("Wound")},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("AntibioticName"), QLatin1String(name)},
                    {QStringLiteral("ListOrder"), order},
                    {QStringLiteral("PriSec"), QStringLiteral("P")}});
    db::insert(qvtest::conn(), QStringLiteral("Isolates"),
               {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("IsolateNumber"), 1},
                {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                {QStringLiteral("OrganismName"), QStringLiteral("Staphylococcus aureus")},
                {QStringLiteral("Qualifier"), QStringLiteral("Heavy growth")},
                {QStringLiteral("UserName"), QStringLiteral("Earlier")}});
    for (const auto& [code, name] : {std::pair{"OXA", "Oxacillin"}, std::pair{"GEN", "Gentamicin"}})
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("AntibioticCode"), QLatin1String(code)},
                    {QStringLiteral("Antibiotic"), QLatin1String(name)},
                    {QStringLiteral("Organism"), QStringLiteral("Staphylococcus aureus")},
                    {QStringLiteral("RSI"), QStringLiteral("S")}, {QStringLiteral("Report"), 1},
                    {QStringLiteral("UserName"), QStringLiteral("Earlier")}});
}

// The culture tab's grid of isolates 1 and 2 as read from the sample.
CultureGrid readCulture()
{
    CultureGrid grid;
    grid.sample = Sample;
    grid.panelSite = QStringLiteral("Wound");
    grid.asRead = true;
    const auto isolates = LoadIsolateRows(Sample, 1, 2);
    QMap<int, QString> groups;
    for (int n = 1; n <= 2; ++n) {
        CultureIsolate& i = grid.isolates[n];
        if (isolates.contains(n)) {
            i.loaded = isolates.value(n);
            i.entry = IsolateEntryOf(isolates.value(n));
        }
        groups.insert(n, i.entry.group);
    }
    const auto grids = LoadSensitivityGrids(Sample, groups, QStringLiteral("Wound"), false);
    for (int n = 1; n <= 2; ++n) {
        grid.isolates[n].rows = grids.value(n).rows;
        grid.isolates[n].loadedRows = grids.value(n).stored;
    }
    return grid;
}

AbRow* rowOf(CultureIsolate& i, const QString& name)
{
    for (AbRow& r : i.rows)
        if (r.name == name)
            return &r;
    return nullptr;
}

const QString IsolateNow = QStringLiteral(
    "SELECT COALESCE(OrganismGroup, '') || '|' || COALESCE(OrganismName, '') || '|' || COALESCE(Qualifier, '') || '|' || "
    "COALESCE(UserName, '') FROM Isolates WHERE SampleID = 10000321 AND IsolateNumber = %1");
const QString ResultsNow = QStringLiteral(
    "SELECT (SELECT COALESCE(MAX(RSI), '-') FROM Sensitivities WHERE SampleID = 10000321 AND AntibioticCode = 'OXA') || "
    "(SELECT COALESCE(MAX(RSI), '-') FROM Sensitivities WHERE SampleID = 10000321 AND AntibioticCode = 'GEN')");

// ---- identification

void storeIdent()
{
    db::insert(qvtest::conn(), QStringLiteral("UrineIdent"),
               {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("Isolate"), 1},
                {QStringLiteral("Gram"), QStringLiteral("Gram positive cocci")},
                {QStringLiteral("Catalase"), QStringLiteral("Positive")},
                {QStringLiteral("UserName"), QStringLiteral("Earlier")}});
}

const QString IdentNow = QStringLiteral(
    "SELECT COALESCE(Gram, '') || '|' || COALESCE(Catalase, '') || '|' || COALESCE(Oxidase, '') || '|' || "
    "COALESCE(UserName, '') FROM UrineIdent WHERE SampleID = 10000321 AND Isolate = %1");

// ---- faeces worksheet

void storeWorksheet()
{
    db::insert(qvtest::conn(), QStringLiteral("FaecesWorksheet"),
               {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("Day111"), QStringLiteral("NLF")},
                {QStringLiteral("Day112"), QStringLiteral("LF")}, {QStringLiteral("Operator"), QStringLiteral("Earlier")}});
}

const QString WorksheetNow = QStringLiteral(
    "SELECT COALESCE(Day111, '') || '|' || COALESCE(Day112, '') || '|' || COALESCE(Day211, '') || '|' || "
    "COALESCE(Operator, '') FROM FaecesWorksheet WHERE SampleID = 10000321");

// ---- referred tests

void storeExternals()
{
    for (const auto& [test, result, order] :
         {std::tuple{"Legionella antigen", "", 1}, std::tuple{"Q fever serology", "Negative", 2}})
        db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                   {{QStringLiteral("SampleID"), Sample}, {QStringLiteral("Analyte"), QLatin1String(test)},
                    {QStringLiteral("Department"), QStringLiteral("Micro")},
                    {QStringLiteral("Result"), QLatin1String(result)}, {QStringLiteral("OrderList"), order},
                    {QStringLiteral("SendTo"), QStringLiteral("Reference laboratory")},
                    {QStringLiteral("UserName"), QStringLiteral("Earlier")}});
}

const QString ExternalsNow = QStringLiteral(
    "SELECT COALESCE((SELECT COALESCE(Result, '') || '/' || COALESCE(SapCode, '') || '/' || COALESCE(UserName, '') "
    "FROM ExtResults WHERE SampleID = 10000321 AND Analyte = 'Legionella antigen'), '') || '|' || "
    "COALESCE((SELECT Result FROM ExtResults WHERE SampleID = 10000321 AND Analyte = 'Q fever serology'), '')");

class TestSavesOverRead : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    // refusal: "" stored, "changed" refused as changed elsewhere,
    // "validated" refused in the validation's own sentence.
    void cultureSave_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("isolate");
        QTest::addColumn<QString>("results");
        const QString asStored = QStringLiteral("Staphylococci|Staphylococcus aureus|Heavy growth|Earlier");
        const QString changed = QStringLiteral("changed");
        const QString validated = QStringLiteral("validated");
        const QString validGen =
            QStringLiteral("UPDATE Sensitivities SET Valid = 1, AuthoriserCode = 'Other' WHERE AntibioticCode = 'GEN'");
        QTest::newRow("nothing changed sends nothing") << QString() << QString() << QString() << asStored << "SS";
        QTest::newRow("a qualifier edited is written with the saver")
            << QString() << "qualifier" << QString() << "Staphylococci|Staphylococcus aureus|Scanty|Saver" << "SS";
        QTest::newRow("a result edited is written, the isolate untouched")
            << QString() << "oxacillin" << QString() << asStored << "IS";
        QTest::newRow("an organism changed elsewhere stays when the qualifier is saved")
            << "UPDATE Isolates SET OrganismName = 'Staphylococcus epidermidis'" << "qualifier" << QString()
            << "Staphylococci|Staphylococcus epidermidis|Scanty|Saver" << "SS";
        QTest::newRow("a result changed elsewhere stays when another is saved")
            << "UPDATE Sensitivities SET RSI = 'I' WHERE AntibioticCode = 'GEN'" << "oxacillin" << QString() << asStored
            << "II";
        QTest::newRow("the qualifier changed elsewhere refuses the save, the result with it")
            << "UPDATE Isolates SET Qualifier = 'Moderate growth'" << "qualifier+oxacillin" << changed
            << "Staphylococci|Staphylococcus aureus|Moderate growth|Earlier" << "SS";
        QTest::newRow("a result validated elsewhere refuses its change")
            << "UPDATE Sensitivities SET Valid = 1, AuthoriserCode = 'Other' WHERE AntibioticCode = 'OXA'"
            << "oxacillin" << validated << asStored << "SS";
        QTest::newRow("another result validated elsewhere leaves the change alone")
            << validGen << "oxacillin" << QString() << asStored << "IS";
        QTest::newRow("the same result changed elsewhere refuses the save")
            << "UPDATE Sensitivities SET RSI = 'R' WHERE AntibioticCode = 'OXA'" << "oxacillin" << changed << asStored
            << "RS";
        QTest::newRow("the isolate deleted elsewhere refuses the save")
            << "DELETE FROM Isolates" << "qualifier" << changed << QString() << "SS";
        QTest::newRow("a result deleted elsewhere refuses the save")
            << "DELETE FROM Sensitivities WHERE AntibioticCode = 'OXA'" << "oxacillin" << changed << asStored << "-S";
        QTest::newRow("an emptied isolate changed elsewhere is not deleted")
            << "UPDATE Isolates SET OrganismName = 'Staphylococcus epidermidis'" << "empty" << changed
            << "Staphylococci|Staphylococcus epidermidis|Heavy growth|Earlier" << "SS";
        QTest::newRow("an emptied isolate as read goes with its results")
            << QString() << "empty" << QString() << QString() << "--";
        QTest::newRow("an emptied isolate's result validated elsewhere refuses the save, nothing removed")
            << validGen << "empty" << validated << asStored << "SS";
        QTest::newRow("an emptied isolate's result changed elsewhere refuses the save, nothing removed")
            << "UPDATE Sensitivities SET RSI = 'R' WHERE AntibioticCode = 'GEN'" << "empty" << changed << asStored
            << "SR";
        QTest::newRow("an emptied isolate's result added elsewhere refuses the save, nothing removed")
            << "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI) "
               "VALUES (10000321, 1, 'VAN', 'Vancomycin', 'S')"
            << "empty" << changed << asStored << "SS";
        QTest::newRow("an emptied isolate's result deleted elsewhere refuses the save")
            << "DELETE FROM Sensitivities WHERE AntibioticCode = 'GEN'" << "empty" << changed << asStored << "S-";
        QTest::newRow("a result given up with the old group goes as read")
            << QString() << "drop" << QString() << asStored << "S-";
        QTest::newRow("a result given up with the old group validated elsewhere refuses the save")
            << validGen << "drop" << validated << asStored << "SS";
        QTest::newRow("a new isolate stored elsewhere first refuses the save")
            << "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismGroup) VALUES (10000321, 2, 'Coliforms')"
            << "second" << changed << asStored << "SS";
    }
    void cultureSave()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, edit);
        QFETCH(QString, refusal);
        QFETCH(QString, isolate);
        QFETCH(QString, results);
        storeCulture();
        addAntibiotic(QStringLiteral("Vancomycin"), QStringLiteral("VAN"), 3);
        CultureGrid grid = readCulture();
        QCOMPARE(grid.isolates[1].rows.size(), 2);
        elsewhere(meanwhile);
        CultureIsolate& first = grid.isolates[1];
        if (edit.contains(QLatin1String("qualifier")))
            first.entry.qualifier = QStringLiteral("Scanty");
        if (edit.contains(QLatin1String("oxacillin")))
            rowOf(first, QStringLiteral("Oxacillin"))->rsi = QStringLiteral("I");
        if (edit == QLatin1String("empty"))
            first.entry = {};
        if (edit == QLatin1String("drop")) {
            // A group whose panel lacks gentamicin, agreed to.
            first.rows.removeIf([](const AbRow& r) { return r.name == QLatin1String("Gentamicin"); });
            first.dropUnshown = true;
        }
        if (edit == QLatin1String("second"))
            grid.isolates[2].entry = {QStringLiteral("Coliforms"), QStringLiteral("Escherichia coli"), {}, false};

        Sent sent;
        QString told;
        try {
            sent = sentBy([&] { SaveCulture(grid, CultureValidation::Keep, QStringLiteral("Saver")); });
        } catch (const db::ChangedElsewhere& e) {
            told = e.lockTaken() ? QStringLiteral("validated") : QStringLiteral("changed");
        }
        QCOMPARE(told, refusal);

        QCOMPARE(text(IsolateNow.arg(1)), isolate);
        QCOMPARE(text(ResultsNow), results);
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE AntibioticCode = 'VAN'")),
                 meanwhile.contains(QLatin1String("'VAN'")) ? QStringLiteral("1") : QStringLiteral("0"));
        if (edit.isEmpty()) {
            // Only the site's panel copy (a no-op here) and the MRSA rule's look-up.
            for (const QString& w : sent.writes)
                QVERIFY2(w.contains(QLatin1String("ABDefinitions")), qPrintable(w));
        }
    }

    // A forced result whose code the dictionary no longer has is not shown,
    // but it is read with the isolate: emptying the isolate removes it with
    // the rest rather than refusing every save as if it were added since.
    void anEmptiedIsolateTakesAResultItCannotShow()
    {
        storeCulture();
        elsewhere(QStringLiteral("INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI, "
                                 "Forced) VALUES (10000321, 1, 'XXX', 'Withdrawn', 'R', 1)"));
        CultureGrid grid = readCulture();
        QCOMPARE(grid.isolates[1].rows.size(), 2);
        QCOMPARE(grid.isolates[1].loadedRows.size(), 3);
        grid.isolates[1].entry = {};
        SaveCulture(grid, CultureValidation::Keep, QStringLiteral("Saver"));
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM Sensitivities")), QStringLiteral("0"));
    }

    // The save of a grid read with the sample sends one statement per changed
    // row and reads no stored row again; a second save over what the first
    // left writes only what changed since.
    void cultureSaveSendsOneStatementPerChangedRow()
    {
        storeCulture();
        CultureGrid grid = readCulture();
        grid.isolates[1].entry.qualifier = QStringLiteral("Scanty");
        rowOf(grid.isolates[1], QStringLiteral("Gentamicin"))->rsi = QStringLiteral("R");
        grid.isolates[2].entry = {QStringLiteral("Coliforms"), QStringLiteral("Escherichia coli"), {}, false};
        AbRow amox;
        amox.name = QStringLiteral("Oxacillin");
        amox.rsi = QStringLiteral("S");
        grid.isolates[2].rows = {amox};
        CultureGrid written;
        const Sent sent = sentBy([&] { SaveCulture(grid, CultureValidation::Keep, QStringLiteral("Saver"), &written); });
        QStringList rowWrites;
        for (const QString& w : sent.writes)
            if (!w.contains(QLatin1String("ABDefinitions")))
                rowWrites << w;
        // Isolate 1's qualifier, its gentamicin, isolate 2 and its oxacillin.
        QCOMPARE(rowWrites.size(), 4);
        for (const QString& r : sent.reads)
            QVERIFY2(!r.contains(QLatin1String("FROM Sensitivities WHERE")) &&
                         !r.contains(QLatin1String("FROM Isolates WHERE")),
                     qPrintable(r));
        // The rows the save left are the next save's rows read.
        written.isolates[1].entry.organism = QStringLiteral("Staphylococcus epidermidis");
        elsewhere(QStringLiteral("UPDATE Sensitivities SET RSI = 'I' WHERE IsolateNumber = 2"));
        SaveCulture(written, CultureValidation::Keep, QStringLiteral("Saver"));
        QCOMPARE(text(IsolateNow.arg(1)), QStringLiteral("Staphylococci|Staphylococcus epidermidis|Scanty|Saver"));
        QCOMPARE(text(QStringLiteral("SELECT RSI FROM Sensitivities WHERE IsolateNumber = 2")), QStringLiteral("I"));
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE IsolateNumber = 1 AND "
                                     "Organism = 'Staphylococcus epidermidis'")),
                 QStringLiteral("2"));
    }

    // Removing a forced or secondary row deletes its stored result only
    // while it is as read, its validation included: one changed or validated
    // elsewhere meanwhile stays and the removal is refused (a validation in
    // its own sentence); a row never stored deletes nothing.
    void removedRowsDeleteOnlyWhatWasRead_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("results");
        QTest::newRow("a result as read goes") << QString() << QStringList{"Gentamicin"} << QString() << "S-";
        QTest::newRow("two results as read go together")
            << QString() << QStringList{"Oxacillin", "Gentamicin"} << QString() << "--";
        QTest::newRow("a result changed elsewhere refuses the removal of both")
            << "UPDATE Sensitivities SET RSI = 'R' WHERE AntibioticCode = 'GEN'" << QStringList{"Oxacillin", "Gentamicin"}
            << "changed" << "SR";
        QTest::newRow("a result validated elsewhere refuses the removal of both")
            << "UPDATE Sensitivities SET Valid = 1, AuthoriserCode = 'Other' WHERE AntibioticCode = 'GEN'"
            << QStringList{"Oxacillin", "Gentamicin"} << "validated" << "SS";
        QTest::newRow("a result deleted elsewhere refuses the removal")
            << "DELETE FROM Sensitivities WHERE AntibioticCode = 'GEN'" << QStringList{"Oxacillin", "Gentamicin"}
            << "changed" << "S-";
        QTest::newRow("another result validated elsewhere leaves the removal alone")
            << "UPDATE Sensitivities SET Valid = 1 WHERE AntibioticCode = 'OXA'" << QStringList{"Gentamicin"} << QString()
            << "S-";
        QTest::newRow("a result stored elsewhere after the read is not deleted")
            << "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI) "
               "VALUES (10000321, 1, 'VAN', 'Vancomycin', 'S')"
            << QStringList{"Vancomycin"} << QString() << "SS";
    }
    void removedRowsDeleteOnlyWhatWasRead()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, names);
        QFETCH(QString, refusal);
        QFETCH(QString, results);
        storeCulture();
        addAntibiotic(QStringLiteral("Vancomycin"), QStringLiteral("VAN"), 3);
        CultureGrid grid = readCulture();
        QHash<QString, LoadedValues> read = grid.isolates[1].loadedRows;
        elsewhere(meanwhile);
        QString told;
        try {
            DeleteSensitivities(Sample, 1, names, read);
        } catch (const db::ChangedElsewhere& e) {
            told = e.lockTaken() ? QStringLiteral("validated") : QStringLiteral("changed");
        }
        QCOMPARE(told, refusal);
        // The rows read stay the rows read until they are deleted.
        int left = 2;
        for (const QString& name : names)
            if (refusal.isEmpty() && name != QLatin1String("Vancomycin"))
                --left;
        QCOMPARE(read.size(), left);
        QCOMPARE(text(ResultsNow), results);
        if (names.contains(QStringLiteral("Vancomycin")))
            QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE AntibioticCode = 'VAN'")),
                     QStringLiteral("1"));
    }

    void identificationSave_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("writes");
        const QString asStored = QStringLiteral("Gram positive cocci|Positive||Earlier");
        QTest::newRow("nothing changed sends nothing") << QString() << QString() << false << asStored << 0;
        QTest::newRow("a test edited is written with the saver")
            << QString() << "gram" << false << "Gram negative rods|Positive||Saver" << 1;
        QTest::newRow("another test changed elsewhere stays")
            << "UPDATE UrineIdent SET Oxidase = 'Negative'" << "gram" << false
            << "Gram negative rods|Positive|Negative|Saver" << 1;
        QTest::newRow("the same test changed elsewhere refuses the save")
            << "UPDATE UrineIdent SET Gram = 'Gram positive bacilli'" << "gram" << true
            << "Gram positive bacilli|Positive||Earlier" << 0;
        QTest::newRow("the row deleted elsewhere refuses the save")
            << "DELETE FROM UrineIdent" << "gram" << true << QString() << 0;
        QTest::newRow("every test emptied deletes the row as read") << QString() << "empty" << false << QString() << 1;
        QTest::newRow("every test emptied keeps a row changed elsewhere")
            << "UPDATE UrineIdent SET Oxidase = 'Negative'" << "empty" << true
            << "Gram positive cocci|Positive|Negative|Earlier" << 0;
        QTest::newRow("a first row stored elsewhere first refuses the save")
            << "INSERT INTO UrineIdent (SampleID, Isolate, Gram) VALUES (10000321, 2, 'Yeasts')" << "second" << true
            << asStored << 0;
    }
    void identificationSave()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, edit);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        QFETCH(int, writes);
        storeIdent();
        const auto read = LoadIdentRows(Sample, 1, 2);
        QMap<int, IdentEdit> edits;
        edits.insert(1, {IdentEntryOf(read.value(1)), read.value(1)});
        elsewhere(meanwhile);
        if (edit == QLatin1String("gram"))
            edits[1].shown.gram = QStringLiteral("Gram negative rods");
        if (edit == QLatin1String("empty"))
            edits[1].shown = {};
        if (edit == QLatin1String("second")) {
            IdentEntry e;
            e.gram = QStringLiteral("Gram negative rods");
            edits.insert(2, {e, std::nullopt});
        }
        Sent sent;
        if (refused)
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, sentBy([&] { SaveIdents(Sample, edits, QStringLiteral("Saver")); }));
        else
            sent = sentBy([&] { SaveIdents(Sample, edits, QStringLiteral("Saver")); });
        QCOMPARE(text(IdentNow.arg(1)), stored);
        QCOMPARE(int(sent.writes.size()), writes);
    }

    void worksheetSave_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("archived");
        const QString asStored = QStringLiteral("NLF|LF||Earlier");
        QTest::newRow("nothing changed sends nothing, archives nothing") << QString() << QString() << false << asStored << 0;
        QTest::newRow("a cell typed back as read is no change") << QString() << "Day112=LF " << false << asStored << 0;
        QTest::newRow("a cell edited is written with the operator, the row archived first")
            << QString() << "Day211=Salmonella" << false << "NLF|LF|Salmonella|Saver" << 1;
        QTest::newRow("another cell changed elsewhere stays")
            << "UPDATE FaecesWorksheet SET Day112 = 'NLF'" << "Day211=Salmonella" << false
            << "NLF|NLF|Salmonella|Saver" << 1;
        QTest::newRow("the same cell changed elsewhere refuses the save and archives nothing")
            << "UPDATE FaecesWorksheet SET Day111 = 'LF'" << "Day111=Shigella" << true << "LF|LF||Earlier" << 0;
        QTest::newRow("the row deleted elsewhere refuses the save")
            << "DELETE FROM FaecesWorksheet" << "Day111=Shigella" << true << QString() << 0;
    }
    void worksheetSave()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, cell);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        QFETCH(int, archived);
        storeWorksheet();
        const std::optional<LoadedValues> read = LoadWorksheetRow(Sample);
        QVERIFY(read);
        QCOMPARE(WorksheetTexts(*read).value(QStringLiteral("Day111")), QStringLiteral("NLF"));
        elsewhere(meanwhile);
        QHash<QString, QString> changed;
        if (!cell.isEmpty())
            changed.insert(cell.section(QLatin1Char('='), 0, 0), cell.section(QLatin1Char('='), 1));
        const QDateTime now(QDate(2026, 5, 6), QTime(9, 30));
        Sent sent;
        if (refused)
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, sentBy([&] {
                                         SaveWorksheet(Sample, changed, read, QStringLiteral("Saver"), now);
                                     }));
        else
            sent = sentBy([&] { SaveWorksheet(Sample, changed, read, QStringLiteral("Saver"), now); });
        QCOMPARE(text(WorksheetNow), stored);
        QCOMPARE(text(QStringLiteral("SELECT COUNT(*) FROM ArcFaecesWorksheet")).toInt(), archived);
        if (!refused && archived == 0)
            QVERIFY(sent.writes.isEmpty());
    }

    void referredTestsSave_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("writes");
        const QString asStored = QStringLiteral("//Earlier|Negative");
        QTest::newRow("nothing changed sends nothing") << QString() << QString() << false << asStored << 0;
        QTest::newRow("a result typed is written with the saver")
            << QString() << "result" << false << "Positive//Saver|Negative" << 1;
        QTest::newRow("a result entered elsewhere on another line stays")
            << "UPDATE ExtResults SET Result = 'Positive' WHERE Analyte = 'Q fever serology'" << "result" << false
            << "Positive//Saver|Positive" << 1;
        QTest::newRow("another cell of the line changed elsewhere stays")
            << "UPDATE ExtResults SET SapCode = 'S123' WHERE Analyte = 'Legionella antigen'" << "result" << false
            << "Positive/S123/Saver|Negative" << 1;
        QTest::newRow("the same result entered elsewhere refuses the save")
            << "UPDATE ExtResults SET Result = 'Negative' WHERE Analyte = 'Legionella antigen'" << "result" << true
            << "Negative//Earlier|Negative" << 0;
        QTest::newRow("the line deleted elsewhere refuses the save")
            << "DELETE FROM ExtResults WHERE Analyte = 'Legionella antigen'" << "result" << true << "|Negative" << 0;
        QTest::newRow("a delete refused when the result was entered elsewhere")
            << "UPDATE ExtResults SET Result = 'Negative' WHERE Analyte = 'Legionella antigen'" << "delete" << true
            << "Negative//Earlier|Negative" << 0;
        QTest::newRow("a delete of the line as read") << QString() << "delete" << false << "|Negative" << 1;
    }
    void referredTestsSave()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, edit);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        QFETCH(int, writes);
        storeExternals();
        QHash<QString, LoadedValues> read;
        const QList<ExternalLine> lines = LoadExternalLines(Sample, &read);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(read.size(), 2);
        elsewhere(meanwhile);
        QList<ExternalEdit> edits;
        for (const ExternalLine& l : lines) {
            ExternalLine shown = l;
            if (edit == QLatin1String("result") && l[0] == QLatin1String("Legionella antigen"))
                shown[1] = QStringLiteral("Positive");
            if (shown != l)
                edits.append({shown, l, read.value(l[0].trimmed())});
        }
        auto run = [&] {
            if (edit == QLatin1String("delete"))
                DeleteExternal(Sample, QStringLiteral("Legionella antigen"), read.value(QStringLiteral("Legionella antigen")));
            else
                SaveExternalLines(Sample, edits, QStringLiteral("Saver"), QDateTime(QDate(2026, 5, 6), QTime(9, 30)));
        };
        Sent sent;
        if (refused)
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, sentBy(run));
        else
            sent = sentBy(run);
        QCOMPARE(text(ExternalsNow), stored);
        QCOMPARE(int(sent.writes.size()), writes);
    }
};

QV_TEST(TestSavesOverRead)

} // namespace tst_savesoverreadFile

#include "tst_savesoverread.moc"
