// A change the user said Yes to that fails is told in one sentence and leaves
// nothing changed; one that runs is not told at all.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FailedWrite.h"
#include "support/TestSupport.h"
#include <QTest>
#include <stdexcept>

using namespace qv;

namespace {

int listRows()
{
    return db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'ZZ'").toInt();
}

void addListRow(const QString& code)
{
    db::exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('ZZ', ?, 'probe')", {code});
}

} // namespace

class TestFailedWrite : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void aFailedChangeIsToldAndChangesNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("stored");
        QTest::newRow("a change that runs is not told") << 0 << "&Delete" << true << QString() << 2;
        QTest::newRow("a statement that fails is told, nothing changed")
            << 1 << "&Delete" << false << "\"Delete\" could not be done. Nothing was changed." << 0;
        QTest::newRow("a failure half-way through the transaction leaves none of it")
            << 2 << "Print Samples" << false << "\"Print Samples\" could not be done. Nothing was changed." << 0;
        QTest::newRow("a failure outside the database is told too")
            << 3 << "Remove phone log entry" << false
            << "\"Remove phone log entry\" could not be done. Nothing was changed." << 0;
        QTest::newRow("a caption's && stays, its accelerator mark goes")
            << 1 << "Save && &Hold" << false << "\"Save & Hold\" could not be done. Nothing was changed." << 0;
    }
    void aFailedChangeIsToldAndChangesNothing()
    {
        QFETCH(int, fault);
        QFETCH(QString, caption);
        QFETCH(bool, done);
        QFETCH(QString, told);
        QFETCH(int, stored);
        const bool ran = writeOrTell(QStringLiteral("probe"), QStringLiteral("cmdDelete_Click"), caption, [&] {
            db::Transaction tx;
            addListRow(QStringLiteral("A"));
            if (fault == 1 || fault == 2)
                db::exec(0, "INSERT INTO NoSuchTable (Code) VALUES ('B')");
            if (fault == 3)
                throw std::runtime_error("out of memory");
            addListRow(QStringLiteral("B"));
            tx.commit();
        });
        QCOMPARE(ran, done);
        QCOMPARE(listRows(), stored);
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, told);
        // The failure is in the error log as the trap puts it, under the handler's name.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'probe' AND ProcedureName = "
                               "'cmdDelete_Click'")
                     .toInt(),
                 done ? 0 : 1);
    }

    // Through SaveOrTell: a change refused because another workstation changed
    // the rows is told in SaveOrTell's own sentence and the rows are shown as
    // stored; any other failure gets the not-done sentence and no refresh.
    void aRefusalKeepsItsOwnSentence_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("a change that runs") << 0 << true << QString() << false;
        QTest::newRow("changed at another workstation")
            << 1 << false
            << "The list of sample 12 was changed at another workstation after you opened it (Text). Nothing was "
               "saved; your entries are still on the screen."
            << true;
        QTest::newRow("a table held or gone") << 2 << false << "\"Delete\" could not be done. Nothing was changed."
                                             << false;
    }
    void aRefusalKeepsItsOwnSentence()
    {
        QFETCH(int, fault);
        QFETCH(bool, done);
        QFETCH(QString, told);
        QFETCH(bool, refreshed);
        bool refresh = false;
        const bool ran = changeOrTell(
            QStringLiteral("probe"), QStringLiteral("cmdDelete_Click"), QStringLiteral("&Delete"),
            QStringLiteral("list"), QStringLiteral("12"),
            [&] {
                if (fault == 1)
                    throw db::ChangedElsewhere(QStringLiteral("Lists"), {}, {QStringLiteral("Text")}, {}, 0);
                if (fault == 2)
                    db::exec(0, "DELETE FROM NoSuchTable");
            },
            [&] { refresh = true; });
        QCOMPARE(ran, done);
        QCOMPARE(refresh, refreshed);
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, told);
    }
};

QV_TEST(TestFailedWrite)
#include "tst_failedwrite.moc"
