// The bench work of a histology case: specimens, blocks, pieces and stains,
// stored and read back as a whole.
#include "results/EntryFixture.h"
#include "histology/CaseStore.h"
#include "histology/HistoWork.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_histowork {
constexpr qint64 Case = 6202017;
} // namespace tst_histowork
const QString Year = QStringLiteral("2026");

namespace tst_histowork {
qint64 count(const QString& table)
{
    // The table name is spliced in with arg() because SQL can't bind an identifier as a parameter.
    // The count takes in the whole table, not just Case, so the expected numbers hold only on
    // freshly reset tables.
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}
} // namespace tst_histowork

// Specimens A and C: A with blocks of 2, 1 and no pieces, stains "H&E" and
// "PAS" (a comment on one result); C with one block.
qv::HistoWork sampleWork()
{
    qv::HistoWork w;
    w.status = QStringLiteral("Stain");
    // Specimens are held by position: index 0 is A and 2 is C. Index 1 is left untouched, so tests
    // can check that a gap stays a gap.
    qv::HistoSpecimenWork& a = w.specimens[0];
    a.nature = QStringLiteral("Skin");
    a.frozenSections = 1;
    a.remark = QStringLiteral("Orientated @HYear6");
    // The third block has neither pieces nor a comment, yet it still counts as a block.
    a.blocks = {{QStringLiteral("2"), QStringLiteral("Fragmented")}, {QStringLiteral("1"), {}}, {{}, {}}};
    // Each stain carries a list of results and then a list of comments, both matched to the blocks
    // by position. With 3 blocks, each list needs 3 entries, blanks included.
    a.stains = {{QStringLiteral("H&E"), {QStringLiteral("Done"), {}, {}}, {{}, QStringLiteral("Faint"), {}}},
                {QStringLiteral("PAS"), {{}, {}, QStringLiteral("Positive")}, {{}, {}, {}}}};
    qv::HistoSpecimenWork& c = w.specimens[2];
    c.nature = QStringLiteral("Colon");
    c.blocks = {{QStringLiteral("4"), {}}};
    return w;
}

} // namespace

// Qt Test runs each private slot as a test of its own, apart from init(). Because Q_OBJECT sits in
// a .cpp file, the moc output has to be included after the class.
class TestHistoWork : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function, so no test sees rows left by another.
    void init() { reset(); }

    void statusCycles()
    {
        QString s;
        QStringList seen;
        // Each answer is fed back in as the next question. Starting from an empty status, the
        // fifth step returns to empty, which closes the cycle.
        for (int i = 0; i < 5; ++i)
            seen << (s = qv::NextWorkStatus(s));
        QCOMPARE(seen, (QStringList{"Cut Up", "Stain", "Specials", "Completed", ""}));
        // A status outside the cycle comes back unchanged instead of restarting it.
        QCOMPARE(qv::NextWorkStatus(QStringLiteral("Archived")), QStringLiteral("Archived"));
    }

    // Histology boxes sorted with the empty entry first; cytology boxes in the
    // list's order with it last; both in proper case.
    void natureEntries()
    {
        // The rows are awkward on purpose: padded capitals, lower case, an entry with InUse 0, and
        // a ListOrder that differs from the alphabet. "colon" is expected in both lists despite
        // its InUse of 0.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse, ListOrder) VALUES "
                    "('NA', 'S', ' SKIN BIOPSY ', 1, 1), ('NA', 'C', 'colon', 0, 2), ('NA', 'A', 'Appendix', 1, 3)");
        QCOMPARE(qv::NatureOfSpecimenEntries(true), (QStringList{"", "Appendix", "Colon", "Skin Biopsy"}));
        const QStringList cyto = qv::NatureOfSpecimenEntries(false);
        // Three rows plus the empty entry make 4.
        QCOMPARE(cyto.size(), 4);
        QCOMPARE(cyto.last(), QString());
        QVERIFY(cyto.contains("Colon") && cyto.contains("Skin Biopsy"));
    }

    void reloadsAsSaved()
    {
        qv::HistoWork w = sampleWork();
        qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2));
        const qv::HistoWork back = qv::LoadHistoWork(tst_histowork::Case, Year);
        QCOMPARE(back.runDate, QDate(2026, 3, 2));
        QCOMPARE(back.status, QStringLiteral("Stain"));
        const qv::HistoSpecimenWork& a = back.specimens[0];
        QCOMPARE(a.nature, QStringLiteral("Skin"));
        QCOMPARE(a.remark, QStringLiteral("Orientated @HYear6")); // stored as typed
        QCOMPARE(a.frozenSections, 1);
        QCOMPARE(a.blocks.size(), 3);
        QCOMPARE(a.blocks[0].pieces, QStringLiteral("2"));
        QCOMPARE(a.blocks[0].piecesComment, QStringLiteral("Fragmented"));
        QCOMPARE(a.blocks[2].pieces, QString());
        QCOMPARE(a.stains.size(), 2);
        QCOMPARE(a.stains[0].name, QStringLiteral("H&E"));
        QCOMPARE(a.stains[0].results, (QList<QString>{"Done", "", ""}));
        QCOMPARE(a.stains[0].comments, (QList<QString>{"", "Faint", ""}));
        QCOMPARE(a.stains[1].results, (QList<QString>{"", "", "Positive"}));
        QCOMPARE(back.specimens[2].blocks[0].pieces, QStringLiteral("4"));
        // B was never filled in, and C still comes back at index 2 instead of moving up into B's
        // place.
        QVERIFY(!back.specimens[1].inUse());
        // One row is stored per stain and block, blank results included: A gives 2 stains x 3
        // blocks = 6, and C has no stains.
        QCOMPARE(tst_histowork::count("HistoStain"), 6LL);

        // A later save keeps the first run date.
        qv::HistoWork again = back;
        qv::SaveHistoWork(tst_histowork::Case, Year, again, QDate(2026, 3, 9));
        QCOMPARE(qv::LoadHistoWork(tst_histowork::Case, Year).runDate, QDate(2026, 3, 2));
    }

    // A specimen needs a nature to be stored, and a stain needs a block. A therefore leaves one
    // specimen row and no stain row, while B's nature of spaces drops its block and stain as well.
    void specimensThatStoreNothing()
    {
        qv::HistoWork w;
        w.specimens[0].nature = QStringLiteral("Skin"); // stains, no blocks
        w.specimens[0].stains = {{QStringLiteral("H&E"), {}, {}}};
        w.specimens[1].nature = QStringLiteral("   "); // a nature of spaces
        w.specimens[1].blocks = {{QStringLiteral("1"), {}}};
        w.specimens[1].stains = {{QStringLiteral("PAS"), {QStringLiteral("x")}, {{}}}};
        qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2));
        QCOMPARE(tst_histowork::count("HistoSpecimen"), 1LL);
        QCOMPARE(tst_histowork::count("HistoBlock"), 0LL);
        QCOMPARE(tst_histowork::count("HistoStain"), 0LL);
    }

    // Blocks must follow the specimen's position, not its nature. The piece counts differ (index 0
    // gets 2, index 1 gets 3), so a mix-up or merge would show.
    void twoSpecimensOfOneNature()
    {
        qv::HistoWork w;
        for (int i : {0, 1}) {
            w.specimens[size_t(i)].nature = QStringLiteral("Skin");
            w.specimens[size_t(i)].blocks = {{QString::number(i + 2), {}}};
        }
        qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2));
        const qv::HistoWork back = qv::LoadHistoWork(tst_histowork::Case, Year);
        QCOMPARE(back.specimens[0].blocks[0].pieces, QStringLiteral("2"));
        QCOMPARE(back.specimens[1].blocks[0].pieces, QStringLiteral("3"));
    }

    // Pieces that are not a whole number refuse the save before anything is written.
    void piecesNotWhole()
    {
        qv::HistoWork w = sampleWork();
        qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2));
        w.specimens[2].blocks[0].pieces = QStringLiteral("2a");
        // The message counts for the reader: index 2 becomes letter C and block index 0 becomes
        // block 1.
        QCOMPARE(qv::HistoWorkRefusal(w), QStringLiteral("Specimen C, block 1: pieces must be a whole number."));
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2)));
        QCOMPARE(qv::LoadHistoWork(tst_histowork::Case, Year).specimens[2].blocks[0].pieces, QStringLiteral("4"));
    }

    void failedStainWriteKeepsEverything()
    {
        qv::HistoWork w = sampleWork();
        qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2));
        // This changed value is the probe: if the failed save kept any of its block writes, 9
        // would be read back below instead of 2.
        w.specimens[0].blocks[0].pieces = QStringLiteral("9");
        {
            // The inner braces limit the refusal to this one save, ending it before the stored
            // rows are checked.
            RefuseWrites refuse(QStringLiteral("HistoStain"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2)));
        }
        QCOMPARE(tst_histowork::count("HistoSpecimen"), 2LL);
        // A's 3 blocks and C's 1 make 4.
        QCOMPARE(tst_histowork::count("HistoBlock"), 4LL);
        QCOMPARE(tst_histowork::count("HistoStain"), 6LL);
        QCOMPARE(qv::LoadHistoWork(tst_histowork::Case, Year).specimens[0].blocks[0].pieces, QStringLiteral("2"));
    }

    // The bench's Checked mark survives a save that leaves the block as it was.
    void checkedBlocks()
    {
        qv::HistoWork w = sampleWork();
        qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 2));
        // In the table Specimen counts from 0 but Block counts from 1, so Block 2 here is
        // blocks[1] below.
        db::exec(0, "UPDATE HistoBlock SET Checked = 1 WHERE Specimen = 0 AND Block IN (1, 2)");
        // Pieces go from 1 to 3 in the second block only. That block loses its mark on the next
        // save, and the untouched first block keeps its own.
        w.specimens[0].blocks[1].pieces = QStringLiteral("3");
        qv::SaveHistoWork(tst_histowork::Case, Year, w, QDate(2026, 3, 3));
        QCOMPARE(db::scalar(0, "SELECT Checked FROM HistoBlock WHERE Specimen = 0 AND Block = 1").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT Checked FROM HistoBlock WHERE Specimen = 0 AND Block = 2").toInt(), 0);
    }

    // The histology save writes the work and the report in one transaction,
    // the work only while it is still the one loaded.
    void workInsideTheCaseSave()
    {
        qv::CaseSave s;
        s.stored = tst_histowork::Case;
        s.year = Year;
        s.histology = db::RowEdit{QStringLiteral("HistoResults"),
                                  {{QStringLiteral("SampleID"), tst_histowork::Case}, {QStringLiteral("Hyear"), Year}}};
        // Marks the report row as new, so the save inserts it, which is the write refused below.
        s.histology.existed = false;
        s.histology.set(QStringLiteral("historeport"), QVariant(), QStringLiteral("Benign"));
        // The pair is the work as loaded, then the work as it should become. Nothing is stored
        // yet, so the loaded side is empty.
        s.work = qv::HistoWorkEdit{qv::HistoWork{}, sampleWork()};
        {
            RefuseWrites refuse(QStringLiteral("HistoResults"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveCase(s));
        }
        // The report's insert was the one refused, so zero specimens shows that the work was
        // undone along with it.
        QCOMPARE(tst_histowork::count("HistoSpecimen"), 0LL);
        // The same CaseSave is used again, so a failed save must leave it fit for a retry.
        qv::SaveCase(s);
        QCOMPARE(tst_histowork::count("HistoSpecimen"), 2LL);
        QCOMPARE(tst_histowork::count("HistoResults"), 1LL);

        // Work loaded, then changed at the bench elsewhere: refused, kept.
        const qv::HistoWork loaded = qv::LoadHistoWork(tst_histowork::Case, Year);
        // Written straight to the table after the load, so the stored pieces (9) no longer match
        // the loaded ones (4).
        db::exec(0, "UPDATE HistoBlock SET Pieces = 9 WHERE Specimen = 2");
        qv::HistoWork now = loaded;
        // Some change is needed here, since an edit whose two sides are equal writes nothing and
        // would not be refused.
        now.status = QStringLiteral("Completed");
        qv::CaseSave again;
        again.stored = tst_histowork::Case;
        again.year = Year;
        again.work = qv::HistoWorkEdit{loaded, now};
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::SaveCase(again));
        QCOMPARE(db::scalar(0, "SELECT Pieces FROM HistoBlock WHERE Specimen = 2").toInt(), 9);
        // The same work as loaded: nothing is written.
        again.work = qv::HistoWorkEdit{loaded, loaded};
        // The stored work still differs from the loaded one, but with nothing to write the save
        // passes without ChangedElsewhere.
        qv::SaveCase(again);
        QCOMPARE(db::scalar(0, "SELECT Pieces FROM HistoBlock WHERE Specimen = 2").toInt(), 9);
    }

    // The work kept as one text comes back the same.
    void workStateRoundTrip()
    {
        const qv::HistoWork w = sampleWork();
        QVERIFY(qv::HistoWorkFromState(qv::HistoWorkState(w)) == w);
        // Guards the check above: it would also pass if every work came back equal to every other,
        // so an empty work must not match the sample.
        QVERIFY(!(qv::HistoWorkFromState(qv::HistoWorkState(qv::HistoWork{})) == w));
    }
};

QV_TEST(TestHistoWork)
#include "tst_histowork.moc"
