// Control limits: naming a material, the values typed into its cells, and
// copying one material's values onto another test by test.
#include "QualityControlFixture.h"
#include "results/ChemistryStore.h"
#include "review/ControlLimits.h"
#include <QTest>

using namespace qv::review;

namespace tst_controllimits {

// Keeps the order of the rows, so the expected lists also check how the grid is sorted.
QStringList codes(const QList<LimitRow>& rows)
{
    QStringList out;
    for (const LimitRow& r : rows)
        out << r.code;
    return out;
}

// Reads one cell directly from the table, without going through readLimits. A NULL comes back as
// an invalid variant, so an empty cell differs from 0. Table and column names cannot be bound as
// parameters and are put into the text; the column goes through db::ident because a name such as
// 1sd starts with a digit.
QVariant stored(const QString& table, const QString& name, const QString& code, const QString& column)
{
    const db::Field f = db::scalar(0, QStringLiteral("SELECT %1 FROM %2 WHERE ControlName = ? AND Parameter = ?")
                                          .arg(db::ident(column), table),
                                   {name, code});
    return f.isNull() ? QVariant() : QVariant(f.toDouble());
}

} // namespace tst_controllimits

namespace qclimits = tst_controllimits;

class TestControlLimits : public QObject {
    Q_OBJECT
private slots:
    // Three biochemistry tests are in use and OLD is not, so OLD must not turn up in any material
    // made below. Coagulation has the single test PT.
    void init()
    {
        reviewtest::reset();
        qctest::bioTest(QStringLiteral("NA"), QStringLiteral("Sodium"));
        qctest::bioTest(QStringLiteral("K"), QStringLiteral("Potassium"));
        qctest::bioTest(QStringLiteral("ALB"), QStringLiteral("Albumin"));
        qctest::bioTest(QStringLiteral("OLD"), QStringLiteral("Retired"), false);
        qctest::coagTest(QStringLiteral("PT"), QStringLiteral("Prothrombin Time"), QStringLiteral("secs"));
    }

    void aNewMaterialHasARowPerTestInUse_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("tests");
        // The blanks go and the letters become capitals. The rows come as Albumin, Potassium,
        // Sodium, without the retired test.
        QTest::newRow("biochemistry names it in upper case")
            << int(LimitsDept::Bio) << " qc1 " << "QC1" << QStringList{"ALB", "K", "NA"};
        QTest::newRow("coagulation keeps the name as typed") << int(LimitsDept::Coag) << "qc1" << "qc1" << QStringList{"PT"};
        // Blanks alone count as no name, which is expected back as an empty string.
        QTest::newRow("an empty name adds nothing") << int(LimitsDept::Bio) << "  " << "" << QStringList{};
    }
    // The expected name also decides the expected outcome: an empty one must give NoName, no rows
    // and an empty list of materials.
    void aNewMaterialHasARowPerTestInUse()
    {
        QFETCH(int, dept);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QStringList, tests);
        const NewMaterial made = createControlMaterial(LimitsDept(dept), typed);
        QCOMPARE(made.name, name);
        QCOMPARE(made.outcome, name.isEmpty() ? NewMaterial::NoName : NewMaterial::Made);
        QCOMPARE(qclimits::codes(readLimits(LimitsDept(dept), name)), tests);
        QCOMPARE(controlMaterialNames(LimitsDept(dept)), name.isEmpty() ? QStringList{} : QStringList{name});
    }

    void namingAMaterialAgainChangesNothing()
    {
        createControlMaterial(LimitsDept::Bio, QStringLiteral("QC1"));
        saveLimit(LimitsDept::Bio, QStringLiteral("QC1"), QStringLiteral("NA"), LimitColumn::Mean, 140.0);
        // Calcium comes into use after QC1 was made. If naming QC1 again filled in missing tests,
        // a CA row would show up in the check below.
        qctest::bioTest(QStringLiteral("CA"), QStringLiteral("Calcium"));
        // The lower-case name is turned into QC1 first, so it meets the existing material and does
        // not start a second one.
        const NewMaterial again = createControlMaterial(LimitsDept::Bio, QStringLiteral("qc1"));
        QCOMPARE(again.outcome, NewMaterial::Exists);
        QCOMPARE(again.name, QStringLiteral("QC1"));
        QCOMPARE(qclimits::codes(readLimits(LimitsDept::Bio, QStringLiteral("QC1"))), (QStringList{"ALB", "K", "NA"}));
        // The mean typed earlier must survive the second attempt.
        QCOMPARE(qclimits::stored("Controls", "QC1", "NA", "mean"), QVariant(140.0));
    }

    // Two workstations making one material at the same moment: the one that
    // comes second is told the material exists, in the program's words, never
    // the server's refusal, and nothing is doubled.
    void aMaterialMadeMeanwhileElsewhereIsNamedAsExisting_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("otherSql");
        // The name as the other workstation stored it, which may differ from what is typed here;
        // the message has to quote this one.
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<QString>("code");
        QTest::newRow("coagulation, the same spelling") << int(LimitsDept::Coag) << "Level 1"
                                                        << "INSERT INTO CoagControls (ControlName, Parameter) VALUES (?, ?)"
                                                        << "Level 1" << "PT";
        // Coagulation keeps names as typed, so the two spellings really differ, yet they must
        // count as one material.
        QTest::newRow("coagulation, another letter case") << int(LimitsDept::Coag) << "level 1"
                                                          << "INSERT INTO CoagControls (ControlName, Parameter) VALUES (?, ?)"
                                                          << "Level 1" << "PT";
        // The other workstation has written just the potassium row. A clash on one test is enough
        // for the whole material to count as existing.
        QTest::newRow("biochemistry") << int(LimitsDept::Bio) << "qc1"
                                      << "INSERT INTO Controls (ControlName, Parameter) VALUES (?, ?)" << "QC1" << "K";
    }
    void aMaterialMadeMeanwhileElsewhereIsNamedAsExisting()
    {
        QFETCH(int, dept);
        QFETCH(QString, typed);
        QFETCH(QString, otherSql);
        QFETCH(QString, otherName);
        QFETCH(QString, code);
        NewMaterial made;
        {
            // The other row is written while this object is alive, so the material has to be made
            // inside the braces. They end before the tables are read again below.
            qvtest::KeyTakenMeanwhile other(otherSql, {otherName, code});
            made = createControlMaterial(LimitsDept(dept), typed);
            // Shows that the other row was really inserted. Without it the outcome would say
            // nothing about two workstations meeting.
            QVERIFY2(other.written(), qPrintable(other.error()));
        }
        QCOMPARE(made.outcome, NewMaterial::Exists);
        // For the typed "level 1" the message must say "Level 1", the spelling the user will find
        // in the list.
        QCOMPARE(newMaterialRefusal(LimitsDept(dept), made),
                 QStringLiteral("The control \"%1\" exists already: choose it from the list.").arg(otherName));
        // The other workstation's material stands alone (SQLite, one writer at a
        // time, kept it inside this one's transaction, which wrote nothing).
        const int rows = db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ControlName = ?")
                                            .arg(LimitsDept(dept) == LimitsDept::Bio ? "Controls" : "CoagControls"),
                                    {otherName})
                             .toInt();
        // For biochemistry, rows left behind for Albumin or Sodium would push the count above 1,
        // so this also shows that a half-made material was undone.
        QCOMPARE(rows, qvtest::engine() == db::Engine::SQLite ? 0 : 1);
    }

    // A material consists of its rows, one per test in use. With no test in use there is nothing
    // to store, so the user is told why and the name does not appear in the list.
    void withNoTestInUseAMaterialIsNotListed()
    {
        db::exec(0, QStringLiteral("UPDATE CoagTestDefinitions SET InUse = 0"));
        const NewMaterial made = createControlMaterial(LimitsDept::Coag, QStringLiteral("Level 2"));
        QCOMPARE(made.outcome, NewMaterial::NoTestInUse);
        QCOMPARE(newMaterialRefusal(LimitsDept::Coag, made),
                 QStringLiteral("No coagulation test is in use: the control \"Level 2\" was not made."));
        QVERIFY(controlMaterialNames(LimitsDept::Coag).isEmpty());
    }

    void theGridShowsTheTestsByName()
    {
        createControlMaterial(LimitsDept::Bio, QStringLiteral("QC1"));
        db::exec(0, QStringLiteral("INSERT INTO Controls (ControlName, Parameter) VALUES ('QC1', 'ZZ')"));
        saveLimit(LimitsDept::Bio, QStringLiteral("QC1"), QStringLiteral("K"), LimitColumn::Sd, 0.2);
        const QList<LimitRow> rows = readLimits(LimitsDept::Bio, QStringLiteral("QC1"));
        // Albumin, Potassium and Sodium from the new material, plus the ZZ row.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].name, QStringLiteral("Potassium"));
        QCOMPARE(rows[1].sd, std::optional<double>(0.2));
        // Only the SD was saved, so the mean must be empty and not 0.
        QVERIFY(!rows[1].mean);
        QCOMPARE(rows[3].name, QStringLiteral("???"));
    }

    // Whether a text is accepted and whether it has a value are separate questions: a cell is
    // checked while it is being typed, so an unfinished number must be let through.
    void aCellTakesNumbersOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("an empty cell has no value") << "" << true << QVariant();
        QTest::newRow("a number half typed") << "1." << true << QVariant(1.0);
        QTest::newRow("a number") << "1.5" << true << QVariant(1.5);
        QTest::newRow("a point first") << ".5" << true << QVariant(0.5);
        // Refusing this would make it impossible to type -0.2, which starts with the sign.
        QTest::newRow("a minus sign alone has no value yet") << "-" << true << QVariant();
        QTest::newRow("a negative number") << "-0.2" << true << QVariant(-0.2);
        QTest::newRow("a letter after a number is refused") << "1.5x" << false << QVariant();
        QTest::newRow("a letter alone is refused, never 0") << "x" << false << QVariant();
        QTest::newRow("a second point is refused") << "1.5." << false << QVariant();
        // The sign is accepted at the start only.
        QTest::newRow("a minus sign inside is refused") << "1-" << false << QVariant();
    }
    void aCellTakesNumbersOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QVariant, value);
        QCOMPARE(limitTextAccepted(text), accepted);
        const std::optional<double> v = cellValue(text);
        // An empty optional becomes an invalid variant, so "no value" cannot pass for a 0.
        QCOMPARE(v ? QVariant(*v) : QVariant(), value);
    }

    void anEmptiedCellLeavesTheEntryScreenWithoutLimits()
    {
        createControlMaterial(LimitsDept::Bio, QStringLiteral("QC1"));
        saveLimit(LimitsDept::Bio, QStringLiteral("QC1"), QStringLiteral("NA"), LimitColumn::Mean, 140.0);
        saveLimit(LimitsDept::Bio, QStringLiteral("QC1"), QStringLiteral("NA"), LimitColumn::Sd, 2.0);
        const auto limits = qv::ControlLimitsFor(QStringLiteral("QC1"), QStringLiteral("NA"));
        QVERIFY(limits);
        // The limits are the mean plus and minus two SD: 140 - 2 x 2 is 136 and 140 + 2 x 2 is
        // 144.
        QCOMPARE(limits->low, 136.0);
        QCOMPARE(limits->high, 144.0);
        // Saving nullopt empties the one cell; the mean in the same row stays, as the last line
        // checks.
        saveLimit(LimitsDept::Bio, QStringLiteral("QC1"), QStringLiteral("NA"), LimitColumn::Sd, std::nullopt);
        // Without an SD there must be no limits at all. Treating the empty cell as 0 would give
        // 140 to 140 and put nearly every result outside.
        QVERIFY(!qv::ControlLimitsFor(QStringLiteral("QC1"), QStringLiteral("NA")));
        QCOMPARE(qclimits::stored("Controls", "QC1", "NA", "mean"), QVariant(140.0));
    }

    // A and B differ by one test in the middle of the list, so copying row by row would go wrong
    // from the second row on.
    void pastingMatchesTheTestsByCode()
    {
        createControlMaterial(LimitsDept::Bio, QStringLiteral("A"));
        const QStringList codes{"ALB", "K", "NA"};
        for (qsizetype i = 0; i < codes.size(); ++i) {
            // Every cell gets a value of its own: Albumin 10 and 1, Potassium 11 and 2, Sodium 12
            // and 3 for mean and SD. A value landing on the wrong test or in the wrong column
            // therefore shows.
            saveLimit(LimitsDept::Bio, QStringLiteral("A"), codes[i], LimitColumn::Mean, 10.0 + double(i));
            saveLimit(LimitsDept::Bio, QStringLiteral("A"), codes[i], LimitColumn::Sd, 1.0 + double(i));
        }
        // Calcium comes into use after A was named: B lists it between Albumin and Potassium.
        qctest::bioTest(QStringLiteral("CA"), QStringLiteral("Calcium"));
        createControlMaterial(LimitsDept::Bio, QStringLiteral("B"));
        // A has no calcium row, so this value must survive the paste. By position, Potassium's 11
        // would overwrite it.
        saveLimit(LimitsDept::Bio, QStringLiteral("B"), QStringLiteral("CA"), LimitColumn::Mean, 2.4);
        // Both sides are read just before the paste, so the rows passed in match what the tables
        // hold.
        pasteLimits(LimitsDept::Bio, QStringLiteral("B"), readLimits(LimitsDept::Bio, QStringLiteral("B")),
                    readLimits(LimitsDept::Bio, QStringLiteral("A")));
        for (qsizetype i = 0; i < codes.size(); ++i) {
            QCOMPARE(qclimits::stored("Controls", "B", codes[i], "mean"), QVariant(10.0 + double(i)));
            QCOMPARE(qclimits::stored("Controls", "B", codes[i], "1sd"), QVariant(1.0 + double(i)));
        }
        QCOMPARE(qclimits::stored("Controls", "B", "CA", "mean"), QVariant(2.4));
        // The SD of Calcium was not typed and A has none to give, so it stays empty.
        QCOMPARE(qclimits::stored("Controls", "B", "CA", "1sd"), QVariant());
        // Three pasted tests and Calcium: the paste fills existing rows and neither adds nor
        // removes one.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM Controls WHERE ControlName = 'B'")), 4);
    }
};

QV_TEST(TestControlLimits)

#include "tst_controllimits.moc"
