// Records kept beside a sample without their screens: the notepad's word wrap
// and notes, the phone log's call and sentence, its history, and the copy
// recipients.
#include "HistoryFixture.h"
#include "db/Sql.h"
#include "frame/core/Observations.h"
#include "history/CopyTo.h"
#include "history/NotePad.h"
#include "history/PhoneLog.h"
#include "support/RefuseWrites.h"
#include <QRegularExpression>
#include <QTest>

using namespace qv::history;

namespace {

// A general entry screen's comment boxes, as the phone log sees them.
class Boxes : public qv::PhoneCommentBoxes {
public:
    // The answer has three cases: nullopt for an index without a box, an empty string for an empty
    // box, and otherwise the box's text.
    std::optional<QString> phoneComment(int index) const override
    {
        if (index == 5 || index == 6)
            return std::nullopt;
        // QHash::value gives an empty string for an index not yet set and, unlike operator[], adds
        // no entry.
        return texts.value(index);
    }
    void setPhoneComment(int index, const QString& text) override { texts[index] = text; }
    // Keyed by the same index as PhoneCall::ticked, so texts[1] is the box that goes with
    // ticked[1].
    QHash<int, QString> texts;
};

// A call that phoneCallRefusal accepts, with only index 0 ticked. Tests change one field at a time
// from here, and many expected strings are built from these values. The 42 seconds are there on
// purpose: the log is expected to keep the time to the minute only.
PhoneCall wardCall(qint64 sample = 20)
{
    PhoneCall c;
    c.sampleId = sample;
    c.when = QDateTime(QDate(2026, 4, 3), QTime(10, 5, 42));
    c.phonedTo = QStringLiteral("WARD");
    c.phonedBy = QStringLiteral("Tester");
    c.comment = QStringLiteral("COMMENT");
    c.ticked[0] = true;
    return c;
}

// Reads the comment back from the store rather than from the boxes. Item counts from 1. An empty
// result can mean either no observation or an empty comment, so tests compare with the full text
// or a part of it.
QString stored(qint64 sample, const QString& discipline)
{
    const auto obs = qv::Observations::Load(double(sample), {discipline});
    return obs ? obs->Item(1).Comment : QString();
}

int count(const QString& table)
{
    // The table name comes from the tests' own fixed list.
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

} // namespace

// Qt Test runs each private slot as a test, except init and the slots ending in _data, which
// supply the rows for the test of the same name.
class TestSampleRecords : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so that counts such as two PhoneLog rows hold
    // whatever ran earlier.
    void init() { historytest::reset(); }

    // ---- notepad ----

    void wordWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lineLengths");
        // A line takes at most 186 characters, and 37 words of five characters make 185. The blank
        // at the break stays on its line. The last 30 characters lose their closing blank, which
        // leaves 29.
        QTest::newRow("400 characters of short words: three lines")
            << QString("abcd ").repeated(80) << QList<int>{185, 185, 29};
        // With no blank to break at, the word is cut at the full width: 186 + 186 + 28 = 400.
        QTest::newRow("one word of 400: 186, 186, 28") << QString(400, QLatin1Char('x')) << QList<int>{186, 186, 28};
        QTest::newRow("short note") << "  Rang ward  " << QList<int>{9};
        QTest::newRow("line break kept") << "first\r\nsecond" << QList<int>{5, 6};
        // The long word is not started on the rest of the first line. "ab " keeps its blank and
        // stands alone with 3 characters, then the 190 are cut into 186 and 4.
        QTest::newRow("long word after a short one") << "ab " + QString(190, QLatin1Char('y'))
                                                    << QList<int>{3, 186, 4};
    }
    void wordWrap()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, lineLengths);
        const QString wrapped = WordWrap(text);
        QVERIFY(wrapped.endsWith(QStringLiteral("\r\n")));
        QStringList lines = wrapped.split(QStringLiteral("\r\n"));
        // The wrapped text ends in a line break, so split leaves an empty last piece that is not a
        // line.
        lines.removeLast();
        QList<int> lengths;
        for (const QString& l : lines)
            lengths << int(l.size());
        QCOMPARE(lengths, lineLengths);
        QVERIFY(!wrapped.contains(QRegularExpression(QStringLiteral("\r(?!\n)"))));
    }

    // Samples 1 and 2 have the same numeric chart and so share notes. Samples 3 and 4 both get
    // labNo 0, which must not act as a shared key: their notes are found by sample number instead.
    void notesByChartOrBySample()
    {
        const NoteKey patient12 = noteKeyFor(1, QStringLiteral("12345"));
        const NoteKey patient12Later = noteKeyFor(2, QStringLiteral("12345"));
        const NoteKey noChart = noteKeyFor(3, QString());
        const NoteKey noChartOther = noteKeyFor(4, QStringLiteral("ABC"));
        QCOMPARE(patient12.labNo, 12345);
        QCOMPARE(noChartOther.labNo, 0);
        addNote(patient12, QStringLiteral("General"), QStringLiteral("O'Brien rang"), QStringLiteral("Tester"));
        addNote(noChart, QStringLiteral("General"), QStringLiteral("own note"), QStringLiteral("Tester"));
        const QList<Note> shared = notesOf(patient12Later, QStringLiteral("General"));
        QCOMPARE(shared.size(), 1);
        // The note comes back in its wrapped form, with the closing line break, and the apostrophe
        // survives the trip through SQL.
        QCOMPARE(shared[0].comment, QStringLiteral("O'Brien rang\r\n"));
        QVERIFY(notesOf(patient12Later, QStringLiteral("Biochemistry")).isEmpty());
        QCOMPARE(notesOf(noChart, QStringLiteral("General")).size(), 1);
        QVERIFY(notesOf(noChartOther, QStringLiteral("General")).isEmpty());
    }

    // A chart is a patient's key only when it is a number.
    void noteKeyOfAChart_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<qint64>("labNo");
        QTest::newRow("a number") << "12345" << qint64(12345);
        QTest::newRow("leading zeros and blanks") << " 0042 " << qint64(42);
        // The whole chart must be numeric. Taking the leading digits would give 12 and mix this
        // sample's notes with those of another patient.
        QTest::newRow("a number with a letter after it") << "12A" << qint64(0);
        QTest::newRow("letters first") << "H123" << qint64(0);
        QTest::newRow("no chart") << "" << qint64(0);
    }
    void noteKeyOfAChart()
    {
        QFETCH(QString, chart);
        QFETCH(qint64, labNo);
        QCOMPARE(noteKeyFor(9, chart).labNo, labNo);
    }

    // Two notes of one user stored in the same second: the delete takes the
    // one chosen only.
    void sameSecondNotesDeleteOneByOne()
    {
        const NoteKey key = noteKeyFor(6, QStringLiteral("888"));
        const QDateTime at(QDate(2024, 5, 1), QTime(10, 0, 0));
        // Inserted directly so that both rows carry exactly the same time, which addNote does not
        // let a caller choose.
        for (const char* text : {"first\r\n", "second\r\n"})
            db::insert(qvtest::conn(), "PatientNotePad",
                       {{"SampleID", 6}, {"LabNo", 888}, {"Descipline", "General"}, {"UserName", "Tester"},
                        {"Comment", QString::fromLatin1(text)}, {"DateTimeofRecord", at}});
        const QList<Note> both = notesOf(key, QStringLiteral("General"));
        QCOMPARE(both.size(), 2);
        // Chosen by its text, since equal times give no order to rely on.
        const Note chosen = both[0].comment.startsWith("first") ? both[0] : both[1];
        QCOMPARE(deleteNote(key, QStringLiteral("General"), chosen), 1);
        const QList<Note> left = notesOf(key, QStringLiteral("General"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].comment, QStringLiteral("second\r\n"));
    }

    // The Note returned by addNote must be good enough to delete by, without reading the list
    // again. The delete returns the number of rows removed, so repeating it gives 0 and not an
    // error.
    void justAddedNoteDeletesOnItsOwn()
    {
        const NoteKey key = noteKeyFor(5, QStringLiteral("777"));
        const Note first = addNote(key, QStringLiteral("General"), QStringLiteral("first"), QStringLiteral("Tester"));
        const Note other = addNote(key, QStringLiteral("General"), QStringLiteral("other"), QStringLiteral("Someone"));
        QVERIFY(first.recorded.isValid());
        // The stored time is what the grid shows and what the delete finds.
        QCOMPARE(deleteNote(key, QStringLiteral("General"), first), 1);
        const QList<Note> left = notesOf(key, QStringLiteral("General"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].userName, QStringLiteral("Someone"));
        QCOMPARE(deleteNote(key, QStringLiteral("General"), first), 0);
        Q_UNUSED(other);
    }

    // ---- phone log ----

    void callSentences_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("no title or name")
            << "" << "" << "COMMENT phoned to WARD at 10:05 on 03/04/2026 by Tester.";
        // Two blanks follow the closing bracket whenever a name is given. They are part of the
        // expected text, so tidying them would fail these rows.
        QTest::newRow("title and name")
            << "Dr" << "Smith" << "COMMENT phoned to WARD (Dr Smith)  at 10:05 on 03/04/2026 by Tester.";
        QTest::newRow("name only") << "" << "Smith" << "COMMENT phoned to WARD (Smith)  at 10:05 on 03/04/2026 by Tester.";
    }
    void callSentences()
    {
        QFETCH(QString, title);
        QFETCH(QString, person);
        QFETCH(QString, sentence);
        PhoneCall c = wardCall();
        c.title = title;
        c.personName = person;
        QCOMPARE(callSentence(c, QStringLiteral("Tester")), sentence);
    }

    // The option changes only the name inside the sentence. The PhonedBy column still takes the
    // call's own phonedBy. The option is added between two calls of sentenceUser, so its first
    // answer must not be kept.
    void sentenceNamesTheCodeWithTheOption()
    {
        QCOMPARE(sentenceUser(), qv::UserName);
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('PhoneLogPrintInitial', 'True')");
        QCOMPARE(sentenceUser(), qv::UserCode);
        savePhoneCall(wardCall(), nullptr);
        QCOMPARE(db::scalar(0, "SELECT PhonedBy FROM PhoneLog").toString(), QStringLiteral("Tester"));
        QVERIFY(stored(20, QStringLiteral("Haematology")).endsWith(QStringLiteral(" by TE.")));
    }

    void refusals()
    {
        PhoneCall c = wardCall();
        QCOMPARE(phoneCallRefusal(c), QString());
        c.phonedTo = QStringLiteral("  ");
        QCOMPARE(phoneCallRefusal(c), QStringLiteral("Fill in 'Phone To'"));
        // PhonedTo is still blank here, so this also fixes the order: a missing discipline is
        // reported before a missing recipient.
        c.ticked = {};
        QCOMPARE(phoneCallRefusal(c), QStringLiteral("Select Discipline."));
    }

    void aCallWritesTheRowAndTheComments()
    {
        Boxes boxes;
        boxes.texts[1] = QStringLiteral("Haemolysed");
        PhoneCall c = wardCall();
        c.ticked[1] = true;
        c.ticked[7] = true;
        savePhoneCall(c, &boxes);
        const db::Row row = db::rows(0, "SELECT DateTime, Discipline, PhonedTo, Comment FROM PhoneLog").value(0);
        // One character per index, blank where not ticked: H at 0, B at 1, five blanks for 2 to 6,
        // E at 7. The position carries meaning, so the blanks must not be trimmed.
        QCOMPARE(row[QStringLiteral("Discipline")].toString(), QStringLiteral("HB     E"));
        QCOMPARE(row[QStringLiteral("DateTime")].toDateTime(), QDateTime(QDate(2026, 4, 3), QTime(10, 5)));
        const QString sentence = callSentence(c, QStringLiteral("Tester"));
        QCOMPARE(boxes.texts.value(0), sentence);
        // Text already in a box is kept, and the sentence is joined to it with a full stop and a
        // blank.
        QCOMPARE(boxes.texts.value(1), QStringLiteral("Haemolysed. ") + sentence);
        QCOMPARE(stored(20, QStringLiteral("Endocrinology")), sentence);
        // A second call keeps the first sentence in the boxes and the store.
        PhoneCall second = wardCall();
        second.comment = QStringLiteral("AGAIN");
        // The second call gets its own log row, but its sentence is not added to the comment that
        // already holds the first.
        savePhoneCall(second, &boxes);
        QCOMPARE(count(QStringLiteral("PhoneLog")), 2);
        QCOMPARE(boxes.texts.value(0), sentence);
        QCOMPARE(stored(20, QStringLiteral("Haematology")), sentence);
    }

    void microbiologyCallGoesToTheDemographicComment()
    {
        // Microbiology samples are stored under the sample number plus the offset. The log row
        // must keep this number as given, without adding the offset again.
        const qint64 stored20 = 20 + qint64(qv::MICROOFFSET());
        PhoneCall c = wardCall(stored20);
        c.ticked = {};
        c.ticked[6] = true;
        savePhoneCall(c, nullptr);
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PhoneLog").toLongLong(), stored20);
        QVERIFY(stored(stored20, QStringLiteral("Demographic")).contains(QStringLiteral("phoned to WARD")));
    }

    // The log row and the comments stand or fall together. When the comment's insert fails, the
    // PhoneLog row is gone too and the box is still empty, so the screen never shows a call that
    // was not stored.
    void aRefusedCommentLeavesNoCall()
    {
        Boxes boxes;
        RefuseWrites refuse(QStringLiteral("Observations"), QStringLiteral("INSERT"));
        QVERIFY_THROWS_EXCEPTION(std::exception, savePhoneCall(wardCall(), &boxes));
        QCOMPARE(count(QStringLiteral("PhoneLog")), 0);
        QVERIFY(boxes.texts.value(0).isEmpty());
    }

    void historyFiltersAndRemoval()
    {
        historytest::addSample({.id = 20, .name = QStringLiteral("Ann Byrne")});
        PhoneCall a = wardCall();
        savePhoneCall(a, nullptr);
        PhoneCall b = wardCall();
        b.comment = QStringLiteral("SECOND");
        savePhoneCall(b, nullptr); // the same minute
        PhoneCall other = wardCall(21);
        // Three days before 3 April is 31 March, the single day used as both ends of the date
        // filter below. Both ends therefore count as included.
        other.when = other.when.addDays(-3);
        savePhoneCall(other, nullptr);

        PhoneLogFilter bySample{PhoneLogFilter::Sample, {}, {}, QStringLiteral("20")};
        QList<PhoneLogEntry> entries = phoneLogEntries(bySample);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].patName, QStringLiteral("Ann Byrne"));
        PhoneLogFilter dates{PhoneLogFilter::Dates, QDate(2026, 3, 31), QDate(2026, 3, 31), {}};
        QCOMPARE(phoneLogEntries(dates).size(), 1);
        QCOMPARE(phoneLogEntries(dates)[0].patName, QString()); // no demographics
        QCOMPARE(phoneLogEntries(PhoneLogFilter{PhoneLogFilter::None, {}, {}, {}}).size(), 3);
        // A quote in the sample text must find nothing, not break the query.
        QVERIFY(phoneLogEntries(PhoneLogFilter{PhoneLogFilter::Sample, {}, {}, QStringLiteral("20'")}).isEmpty());

        // Removing one of two calls made in one minute keeps the other.
        QVERIFY(removePhoneLogEntry(entries[0].counter));
        entries = phoneLogEntries(bySample);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].comment, QStringLiteral("SECOND"));
        QCOMPARE(phoneLetterName(QStringLiteral("G")), QStringLiteral("Blood Gas"));
        QCOMPARE(phoneLetterName(QStringLiteral("X")), QString());
    }

    // ---- copy recipients ----

    void blanksBetweenAndAtTheEnd()
    {
        // The fields run ward, clinician, gp, device, destination. Blank lines at the start and
        // between names go, and one blank line is left at the end for the next entry, even when
        // the list was empty.
        QList<CopyRecipient> lines{{}, {QStringLiteral("W1"), {}, {}, {}, {}}, {}, {{}, {}, QStringLiteral("G1"), {}, {}}};
        adjustBlanks(lines);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].ward, QStringLiteral("W1"));
        QCOMPARE(lines[1].gp, QStringLiteral("G1"));
        QVERIFY(!lines[2].named());
        QList<CopyRecipient> none;
        adjustBlanks(none);
        QCOMPARE(none.size(), 1);
    }

    void saveReplacesTheSamplesRows()
    {
        saveCopyTo(9, {{QStringLiteral("OLD"), {}, {}, QStringLiteral("Printer"), {}}});
        saveCopyTo(8, {{QStringLiteral("KEEP"), {}, {}, QStringLiteral("Printer"), {}}});
        // Replaces sample 9's rows only. The blank line in the middle is not stored, and "Use
        // Default" as a destination reads back as empty.
        saveCopyTo(9, {{{}, QStringLiteral("Dr Who"), {}, QStringLiteral("Printer"), QStringLiteral("Use Default")},
                       {},
                       {{}, {}, QStringLiteral("Dr No"), QStringLiteral("FAX"), QStringLiteral("0123")}});
        const QList<CopyRecipient> nine = loadCopyTo(9);
        QCOMPARE(nine.size(), 2);
        QCOMPARE(nine[0].clinician, QStringLiteral("Dr Who"));
        QCOMPARE(nine[0].destination, QString());
        QCOMPARE(nine[1].destination, QStringLiteral("0123"));
        QCOMPARE(loadCopyTo(8).size(), 1);
        saveCopyTo(7, {CopyRecipient()});
        QVERIFY(loadCopyTo(7).isEmpty());
        // A refused insert keeps what was stored.
        RefuseWrites refuse(QStringLiteral("SendCopyTo"), QStringLiteral("INSERT"));
        // The old rows are still there after the failure, so removing them and inserting the new
        // ones must be one unit.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 saveCopyTo(9, {{QStringLiteral("NEW"), {}, {}, QStringLiteral("Printer"), {}}}));
        QCOMPARE(loadCopyTo(9).size(), 2);
    }

    // Switching to FAX looks up the number by the recipient's name among the GPs or wards, and
    // switching back clears it. The clinician here stays on Printer, and a line with no name gets
    // no device.
    void deviceToggles()
    {
        db::exec(0, "INSERT INTO GPs (Code, Text, HospitalCode, InUse, Fax) VALUES ('G1', 'Dr Fax', 'P', 1, '0151234')");
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse, Fax) VALUES ('W1', 'Ward Fax', 'P', 1, '0159999')");
        CopyRecipient gp{{}, {}, QStringLiteral("Dr Fax"), QStringLiteral("Printer"), {}};
        toggleDevice(gp);
        QCOMPARE(gp.device, QStringLiteral("FAX"));
        QCOMPARE(gp.destination, QStringLiteral("0151234"));
        toggleDevice(gp);
        QCOMPARE(gp.device, QStringLiteral("Printer"));
        QCOMPARE(gp.destination, QString());
        CopyRecipient ward{QStringLiteral("Ward Fax"), {}, {}, QStringLiteral("Printer"), {}};
        toggleDevice(ward);
        QCOMPARE(ward.destination, QStringLiteral("0159999"));
        CopyRecipient clinician{{}, QStringLiteral("Dr Who"), {}, QStringLiteral("Printer"), {}};
        toggleDevice(clinician);
        QCOMPARE(clinician.device, QStringLiteral("Printer"));
        CopyRecipient blank;
        toggleDevice(blank);
        QCOMPARE(blank.device, QString());
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
QV_TEST(TestSampleRecords)
#include "tst_samplerecords.moc"
