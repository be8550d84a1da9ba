// Haematology without widgets: flags and range texts by age band and sex,
// display formats, delta lines, the interpretation words, the entry rules,
// and the row's save (insert, update of changed values only, one transaction).
#include "db/GuardedWrite.h"
#include "ResultFixtures.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "frame/core/Format.h"
#include "results/HaemResults.h"
#include "results/basHaematology.h"
#include "frame/core/ResultNumbers.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QTest>
#include <tuple>

namespace {

namespace tst_haematology {
// One HaemTestDefinitions row.
void haemDef(const QString& analyte, int from, int to, QVariant mLow, QVariant mHigh, QVariant fLow, QVariant fHigh,
             QVariant pLow = 0.5, QVariant pHigh = 99, const QString& printFormat = QStringLiteral("1"))
{
    // The delta check is switched off in each row made here; deltaLines turns it on with its own
    // SQL. The default plausible limits of 0.5 and 99 suit small values, so analytes with larger
    // ones pass their own.
    db::insert(qvtest::conn(), QStringLiteral("HaemTestDefinitions"),
               {{"AnalyteName", analyte},
                {"AgeFromDays", from},
                {"AgeToDays", to},
                {"MaleLow", mLow},
                {"MaleHigh", mHigh},
                {"FemaleLow", fLow},
                {"FemaleHigh", fHigh},
                {"PlausibleLow", pLow},
                {"PlausibleHigh", pHigh},
                {"Printformat", printFormat},
                {"DoDelta", 0},
                {"DeltaValue", 0}});
}
} // namespace tst_haematology

// Replaces the whole threshold table: positions not named in the set become empty, so nothing
// carries over from an earlier call within the same test. An empty position gives no word.
void setThresholds(const QList<QPair<int, QString>>& set)
{
    qv::InterpTable().fill(QString());
    for (const auto& [i, t] : set)
        qv::InterpTable()[size_t(i)] = t;
}

// A save as a tab with all boxes empty and nothing edited would send it. The row as loaded is left
// unset, which makes it a first save; a resave must fill in loaded, or it would not be compared
// with what was read.
qv::HaemSave baseSave(qint64 sample)
{
    qv::HaemSave s;
    s.sample = sample;
    s.user = QStringLiteral("TC");
    s.runDate = QDate(2026, 3, 1);
    s.now = QDateTime(QDate(2026, 3, 1), QTime(10, 15));
    // Each text column is listed even though none is marked as changed. The save has to go by the
    // changed set, or these empty texts would wipe stored results.
    for (const QString& c : qv::HaemTextColumns())
        s.texts.append({c, QString()});
    for (const QString& c : qv::HaemFlagColumns())
        s.flags.append({c, false});
    return s;
}

// With changed set to false the value is only shown in its box, which is how a test checks that
// shown values are not written back.
void setText(qv::HaemSave& s, const QString& column, const QString& value, bool changed = true)
{
    // Column names are compared without regard to case, so wbc finds the entry however the list
    // spells it.
    for (auto& p : s.texts)
        if (p.first.compare(column, Qt::CaseInsensitive) == 0)
            p.second = value;
    // The changed set holds names in small letters, whatever spelling the caller used.
    if (changed)
        s.changed.insert(column.toLower());
}

namespace tst_haematology {
// For a sample without a row this gives a default-made row instead of failing;
// saveOverTheRowAsRead compares such rows after a deletion.
db::Row haemRow(qint64 sample)
{
    return db::rows(0, QStringLiteral("SELECT * FROM HaemResults WHERE SampleID = ?"), {sample}).value(0);
}
} // namespace tst_haematology

} // namespace

// Most tests write definitions or rows, call the functions under test and read the tables back.
// The save tests follow one pattern: save, read the row as the tab would, let another workstation
// change something, save again, then look at what is stored.
class TestHaematology : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // The thresholds are kept in memory and not read from the database on each use, so they
        // would outlast a test unless they are emptied here.
        qv::InterpTable().fill(QString());
    }

    // A man of 40 (14610 days) against band 4 - 11, plausible 0.5 - 99; the
    // same values for a woman (3 - 9) and a patient of no stated sex (female
    // low, male high: 3 - 11).
    void flags_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("flag");
        // The row's name is built from its sex and value, so a failure reads like M 7.5.
        auto row = [](const char* sex, double v, const char* f) {
            QTest::addRow("%s %g", sex, v) << QString(sex) << v << QString(f);
        };
        // A single space, not an empty text, is the flag of a value within its range.
        row("M", 7.5, " ");
        row("M", 12, "H");
        // 100 is above the range and also above the plausible limit of 99; implausible outranks
        // high, so the flag is X and not H.
        row("M", 100, "X");
        row("M", 3, "L");
        row("M", 0.4, "X");
        // A value equal to the limit is still within; the comparison is strict.
        row("M", 11, " ");
        // The word is read as M: 3.5 is low against the male limit of 4, but would be within for a
        // woman, whose limit is 3.
        row("Male", 3.5, "L");
        row("F", 10, "H");
        row("F", 3.5, " ");
        // Within because the male upper limit of 11 applies when no sex is stated; against the
        // female limit of 9 this would be high.
        row("", 10, " ");
        row("", 3.5, " ");
        row("", 2.5, "L");
        row("U", 11.5, "H");
    }
    void flags()
    {
        QFETCH(QString, sex);
        QFETCH(double, value);
        QFETCH(QString, flag);
        tst_haematology::haemDef("WBC", 0, 43830, 4, 11, 3, 9);
        // The birth date is counted back from the same 1 March 2026 that InterpH receives, so the
        // age is exactly 14610 days, the number handed to the cached definitions further down.
        const QString dob = qv::Format(QDate(2026, 3, 1).addDays(-14610), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(qv::InterpH(value, "WBC", sex, dob, 0, "01/03/2026"), flag);
        // The tab's cached definitions give the same.
        QCOMPARE(qv::HaemDefinitions::Load().flag(value, "wbc", sex, 14610, false), flag);
    }

    void bandsAndRanges()
    {
        // Two bands hold the age: the one starting latest judges the value.
        tst_haematology::haemDef("Hgb", 0, 43830, 13, 17, 12, 15);
        // At 14610 days both bands hold the age. 13.5 lies within the first (13 - 17) but below
        // the second (14 - 18), so the L expected below proves that the band starting at 6000 was
        // used.
        tst_haematology::haemDef("Hgb", 6000, 43830, 14, 18, 12, 16);
        // A birth date that is not a date takes the band holding 9125 days.
        tst_haematology::haemDef("Plt", 0, 9000, 100, 200, 100, 200, 1, 2000);
        // Of the three Plt bands this is the one holding 9125 days, the age assumed when there is
        // no usable birth date.
        tst_haematology::haemDef("Plt", 9001, 43830, 150, 400, 150, 400, 1, 2000);
        tst_haematology::haemDef("Plt", 43831, 50000, 300, 500, 300, 500, 1, 2000);
        const QString dob = qv::Format(QDate(2026, 3, 1).addDays(-14610), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(qv::InterpH(13.5, "Hgb", "M", dob, 0, "01/03/2026"), QStringLiteral("L"));
        QCOMPARE(qv::InterpH(120, "Plt", "M", "not a date", 0, ""), QStringLiteral("L"));
        // 250 tells the three bands apart: it is high against 100 - 200, low against 300 - 500,
        // and within only for 150 - 400.
        QCOMPARE(qv::InterpH(250, "Plt", "M", "", 0, ""), QStringLiteral(" "));
        // No band at all: within.
        QCOMPARE(qv::InterpH(1e6, "Nothing", "M", dob, 0, "01/03/2026"), QStringLiteral(" "));
        // The rows of the age's bands alone (a panel's read) flag as all the rows do.
        for (const auto& [birth, value, analyte] :
             {std::tuple{dob, 13.5, "Hgb"}, std::tuple{QStringLiteral("not a date"), 120.0, "Plt"},
              std::tuple{qv::Format(QDate(2026, 3, 1).addDays(-9001), QStringLiteral("dd/mm/yyyy")), 120.0, "Plt"},
              std::tuple{qv::Format(QDate(2026, 3, 1).addDays(-9000), QStringLiteral("dd/mm/yyyy")), 120.0, "plt"},
              std::tuple{QStringLiteral("01/03/2026"), 50.0, "Plt"}}) {
            // The birth dates try the edges: 9000 and 9001 days lie on either side of the border
            // between two Plt bands, and a birth on the run date gives age 0. A text that is no
            // date travels as noDate.
            const qv::HaemAge age = qv::HaemAgeAt(birth, QDate(2026, 3, 1));
            // The reduced read must not change a flag. Both sides get the same age, so a
            // difference can come only from the rows that LoadForAge selected.
            QCOMPARE(qv::HaemDefinitions::LoadForAge(age).flag(value, analyte, "M", age.days, age.noDate),
                     qv::HaemDefinitions::Load().flag(value, analyte, "M", age.days, age.noDate));
        }

        // Range text: the last band read wins; no sex no range.
        QCOMPARE(qv::HNR("hgb", 14610, "M"), QStringLiteral("14 - 18"));
        // At 100 days the band starting at 6000 does not apply yet, so the range comes from the
        // first one.
        QCOMPARE(qv::HNR("Hgb", 100, "F"), QStringLiteral("12 - 15"));
        // An unknown letter takes the female low and the male high, 12 and 18, as the flags do.
        QCOMPARE(qv::HNR("Hgb", 14610, "X"), QStringLiteral("12 - 18"));
        // An empty sex gives no range text, although the flags still judge such a patient by the
        // mixed limits.
        QCOMPARE(qv::HNR("Hgb", 14610, ""), QString());
        // 60000 days lies beyond both bands, so there is nothing to show.
        QCOMPARE(qv::HNR("Hgb", 60000, "M"), QString());
        // An empty limit never flags and shows empty.
        tst_haematology::haemDef("ESR", 0, 43830, QVariant(), 20, QVariant(), 30, QVariant(), QVariant(), "0");
        // Neither the low limit nor the plausible limits are filled in. Read as 0 or as some
        // default, they could flag this value; left empty, they must not.
        QCOMPARE(qv::InterpH(0, "ESR", "M", dob, 0, "01/03/2026"), QStringLiteral(" "));
        QCOMPARE(qv::InterpH(25, "ESR", "M", dob, 0, "01/03/2026"), QStringLiteral("H"));
        // The empty low limit leaves its place blank and the separator stays.
        QCOMPARE(qv::HNR("ESR", 14610, "M"), QStringLiteral(" - 20"));
    }

    // One definition is stored per row with the format to try, except for <norow>, where none is
    // stored.
    void display_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown"); // "<none>": left unwritten
        // Format 0 leaves the value as it is; it does not round to a whole number.
        QTest::newRow("0") << "0" << "5.456" << "5.456";
        QTest::newRow("1") << "1" << "5.456" << "5.5";
        QTest::newRow("2") << "2" << "5" << "5.00";
        QTest::newRow("3") << "3" << "0.4123" << "0.412";
        // For a format it does not handle the function returns no text at all, which differs from
        // returning an empty one: the caller then leaves the display unwritten.
        QTest::newRow("4") << "4" << "5" << "<none>";
        // Words pass through untouched, since a format applies to numbers only.
        QTest::newRow("text") << "2" << "Clotted" << "Clotted";
        QTest::newRow("empty format") << "" << "5" << "5";
        QTest::newRow("no row") << "<norow>" << "5" << "5";
    }
    void display()
    {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        if (format != QLatin1String("<norow>"))
            tst_haematology::haemDef("MCV", 0, 43830, 80, 100, 80, 100, 1, 200, format);
        // Looked up as mcv while the row says MCV, so case must not matter. For a missing
        // definition the value is shown as it stands.
        const auto text = qv::HaemDisplayText(value, qv::HaemDefinitions::Load().printFormat("mcv"));
        QCOMPARE(text.value_or(QStringLiteral("<none>")), shown);
        // A box flags ">100" as 100, a grid cell by its leading number.
        QCOMPARE(qv::haemFlagNumber(">100"), std::optional<double>(100.0));
        // Val reads digits from the start and stops at the first other character. Here that is the
        // > sign, so 0 is left, and the two ways of reading must not be swapped.
        QCOMPARE(qv::Val(">100"), 0.0);
    }

    // The test gives Hgb a limit of 3 and a window of 3 days; the current day is 10 March 2026.
    void deltaLines_data()
    {
        QTest::addColumn<QString>("analyte");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<int>("daysBefore");
        QTest::addColumn<bool>("line");
        // The change is 13 - 9 = 4, above the limit of 3.
        QTest::newRow("large change") << "Hgb" << "9" << "13" << 2 << true;
        // The change is exactly 3, and a line needs more than the limit.
        QTest::newRow("exactly the limit") << "Hgb" << "10" << "13" << 2 << false;
        // A difference of 9 would be well over the limit, but a previous value of 0 is not
        // compared. Two rows further down it is the current value that is 0, and that does count.
        QTest::newRow("previous 0") << "Hgb" << "9" << "0" << 2 << false;
        QTest::newRow("previous empty") << "Hgb" << "9" << "" << 2 << false;
        QTest::newRow("not measured on this sample") << "Hgb" << "" << "13" << 2 << false;
        QTest::newRow("a count of 0 is a value") << "Hgb" << "0" << "13" << 2 << true;
        // Read as a number, the word would become 0 and look like a fall of 13, so it has to be
        // recognised as text first.
        QTest::newRow("a word on this sample is no change") << "Hgb" << "Clumped" << "13" << 2 << false;
        QTest::newRow("a value above the count is no change") << "Hgb" << ">20" << "13" << 2 << false;
        // The change is large enough, but four days lie outside the window of three.
        QTest::newRow("outside the window") << "Hgb" << "9" << "13" << 4 << false;
        QTest::newRow("the name in other letters, as the database finds it") << "hgb" << "9" << "13" << 2 << true;
        // A change of 300 one day apart, yet no line. This definition differs from the Hgb one in
        // starting at day 0 instead of 1, and in that the test sets no CheckTime for it.
        QTest::newRow("band from day 0") << "Plt" << "100" << "400" << 1 << false;
    }
    void deltaLines()
    {
        QFETCH(QString, analyte);
        QFETCH(QString, current);
        QFETCH(QString, previous);
        QFETCH(int, daysBefore);
        QFETCH(bool, line);
        tst_haematology::haemDef("Hgb", 1, 43830, 13, 17, 12, 15);
        tst_haematology::haemDef("Plt", 0, 43830, 150, 400, 150, 400, 1, 2000);
        // haemDef stores the delta check switched off and does not write CheckTime, so both are
        // set here, before the definitions are loaded.
        db::exec(0, "UPDATE HaemTestDefinitions SET DoDelta = 1, DeltaValue = 3, CheckTime = 3 WHERE AnalyteName = 'Hgb'");
        db::exec(0, "UPDATE HaemTestDefinitions SET DoDelta = 1, DeltaValue = 3 WHERE AnalyteName = 'Plt'");
        const QDate today(2026, 3, 10);
        // The previous result belongs to sample 4711 and is dated daysBefore days back; both
        // appear in the line.
        const QString got = qv::HaemDefinitions::Load().deltaLine(analyte, current, previous, today.addDays(-daysBefore),
                                                                  "4711", today);
        // The expected line carries the previous date, its sample, the analyte padded with its
        // colon to 25 characters, and the previous value. Date and value are fixed, so a row
        // expecting a line must use 2 days and a previous 13. The name appears as it was passed,
        // hgb: for the small-letter row.
        if (line)
            QCOMPARE(got, QStringLiteral("08/03/2026(4711) ") + QString(analyte + ":").leftJustified(25) + "13");
        else
            QCOMPARE(got, QString());
    }

    void interp()
    {
        setThresholds({{21, "11.5"}});
        // 9.5 is below 11.5, so the word comes back, padded with blanks to 15 characters;
        // buildinterp relies on that width to set two words side by side.
        QCOMPARE(qv::Interp(21, 9.5), QStringLiteral("Anaemia        "));
        QCOMPARE(qv::Interp(21, 11.5), QString()); // strict
        setThresholds({{21, "9.5"}});
        QCOMPARE(qv::Interp(21, 9.5), QString());
        // The table is filled from 25 columns, so 24 is its last position. 25 and -1 lie outside
        // and must give no word instead of reading past the ends.
        QCOMPARE(qv::Interp(25, 1), QString());
        QCOMPARE(qv::Interp(-1, 1), QString());
        // A table never filled gives no word and no error rows.
        setThresholds({});
        QCOMPARE(qv::Interp(21, 1), QString());
        // An empty threshold is an ordinary case. Trying to turn it into a number must not leave
        // an error row behind for each result shown.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ErrorLog"), 0);

        // Filled from the first row of interp by position.
        db::Values v;
        // Position i receives 100 + i, so position 23 holds 123 and position 24 holds 124; a shift
        // by one column would break the checks below.
        for (int i = 0; i < 25; ++i)
            v.append({QStringLiteral("T%1").arg(i), 100 + i});
        db::insert(qvtest::conn(), QStringLiteral("interp"), v);
        qv::FillInterpTable();
        // 122 is below 123. Position 23 looks for low values and position 24 for high ones, which
        // is why 125 gets its word against 124 while 124 itself does not.
        QCOMPARE(qv::Interp(23, 122), QStringLiteral("Thrombopaenia  "));
        QCOMPARE(qv::Interp(24, 125), QStringLiteral("Thrombocytosis "));
        QCOMPARE(qv::Interp(24, 124), QString());
    }

    // The lines are compared with their padding, so a word in the wrong column fails as much as a
    // wrong word.
    void buildinterp_data()
    {
        QTest::addColumn<QStringList>("values"); // column=value pairs
        QTest::addColumn<QStringList>("lines");  // the non-empty lines from line 0
        // Builds an expected line: each word padded to 15 characters, at most two to a line.
        auto l = [](const char* a, const char* b = nullptr) -> QString {
            return QString::fromLatin1(a).leftJustified(15) + (b ? QString::fromLatin1(b).leftJustified(15) : QString());
        };
        QTest::newRow("platelets alone") << QStringList{"Plt=100"} << QStringList{l("Thrombopaenia")};
        // The count of 1 is below 2 and the percentage of 90 is above 75. For neutrophils only one
        // word may come, and here the high one wins; lymphocytes in the same position give both
        // words.
        QTest::newRow("neutrophils both ways") << QStringList{"NeutA=1", "NeutP=90"} << QStringList{l("Neutrophilia")};
        // The count of 0.1 is below its threshold, but a percentage of 0 suppresses the neutrophil
        // word.
        QTest::newRow("NeutP 0") << QStringList{"NeutA=0.1", "NeutP=0"} << QStringList{};
        // An empty percentage does the same to a count of 50, which is far above 7.5.
        QTest::newRow("NeutP empty") << QStringList{"NeutA=50", "NeutP="} << QStringList{};
        QTest::newRow("both lymphocyte words") << QStringList{"LymA=0.5", "LymP=60"}
                                               << QStringList{l("Lymphopaenia", "Lymphocytosis")};
        // All three values call for a word: 20 is above 11, 70 below 80, 8 below 11.5. The third
        // no longer fits on the first line and opens the next.
        QTest::newRow("three words") << QStringList{"WBC=20", "MCV=70", "Hgb=8"}
                                     << QStringList{l("Leucocytosis", "Microcytosis"), l("Anaemia")};
        QTest::newRow("equal to threshold") << QStringList{"Plt=150", "Hgb=11.5"} << QStringList{};
        // Read as 0 the value would be below 11.5, yet no anaemia is reported: a 0 counts as not
        // measured.
        QTest::newRow("text values read as 0") << QStringList{"Hgb=abc"} << QStringList{};
    }
    void buildinterp()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, lines);
        // Neutrophils: below 2 / 40, above 7.5 / 75; lymphocytes: below 1 / 20,
        // above 4 / 50; WBC above 11 below 4; MCV below 80 above 100; Hgb below
        // 11.5; platelets below 150 above 400.
        setThresholds({{0, "2"},   {1, "40"},  {2, "7.5"}, {3, "75"},  {4, "1"},     {5, "20"},  {6, "4"},
                       {7, "50"},  {14, "11"}, {15, "4"},  {18, "80"}, {19, "100"}, {21, "11.5"}, {23, "150"},
                       {24, "400"}});
        qv::HaemRowValues row;
        // Splits each pair at the equals sign. NeutP= puts an empty value into the row, while an
        // analyte that is not listed is missing from it altogether.
        for (const QString& p : values)
            row.insert(p.section('=', 0, 0), p.section('=', 1));
        const std::array<QString, 7> got = qv::buildinterp(row);
        // value(i) gives an empty text beyond the end of the expected list, so each of the seven
        // lines is checked and the unused ones must be empty.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(got[size_t(i)], lines.value(i));
    }

    void answers()
    {
        using qv::AnswerBox;
        // Monospot clicks from empty: Negative, Positive, Inconclusive, empty.
        QString t;
        QStringList seen;
        // Each answer is fed back as the next starting point, so four clicks must run through the
        // whole cycle and end at empty again.
        for (int i = 0; i < 4; ++i)
            seen << (t = qv::NextAnswerOnClick(AnswerBox::Monospot, t));
        QCOMPARE(seen, (QStringList{"Negative", "Positive", "Inconclusive", ""}));
        // A key press empties the Monospot box whatever it holds, unlike a click, which moves it
        // to the next answer.
        QCOMPARE(qv::NextAnswerOnKey(AnswerBox::Monospot, "Positive"), QString());
        QCOMPARE(qv::NextAnswerOnKey(AnswerBox::Monospot, "?"), QString());
        // In this box a key press advances from Negative to Positive, so the two kinds of box must
        // be told apart.
        QCOMPARE(qv::NextAnswerOnKey(AnswerBox::RaOrAsot, "Negative"), QStringLiteral("Positive"));
        QCOMPARE(qv::NextAnswerOnClick(AnswerBox::RaOrAsot, "Positive"), QString());
        // A question mark counts as a starting point here and the cycle begins at Negative; in the
        // malaria box it stays as it is.
        QCOMPARE(qv::NextAnswerOnClick(AnswerBox::RaOrAsot, "?"), QStringLiteral("Negative"));
        // Malaria: Positive, Inconclusive, Negative, empty; "?" and other words stay.
        seen.clear();
        t.clear();
        for (int i = 0; i < 4; ++i)
            seen << (t = qv::NextAnswerOnClick(AnswerBox::MalariaOrSickle, t));
        // The order differs from the Monospot box: Inconclusive comes before Negative.
        QCOMPARE(seen, (QStringList{"Positive", "Inconclusive", "Negative", ""}));
        QCOMPARE(qv::NextAnswerOnClick(AnswerBox::MalariaOrSickle, "?"), QStringLiteral("?"));
        QCOMPARE(qv::NextAnswerOnClick(AnswerBox::MalariaOrSickle, "Seen"), QStringLiteral("Seen"));
        // Stored letters.
        QCOMPARE(qv::MonospotLetter("Positive"), QStringLiteral("P"));
        QCOMPARE(qv::MonospotWord("I"), QStringLiteral("Inconclusive"));
        // A letter without a word gives an empty text instead of showing the letter.
        QCOMPARE(qv::MonospotWord("X"), QString());
        // Numeric checks.
        QVERIFY(qv::HaemResultAccepted("*", true));
        // The second argument decides whether an asterisk may stand in the box; a question mark is
        // accepted without it.
        QVERIFY(!qv::HaemResultAccepted("*", false));
        QVERIFY(qv::HaemResultAccepted("?", false));
        // Blanks around a number do not make it invalid.
        QVERIFY(qv::HaemResultAccepted(" 12 ", true));
        QVERIFY(!qv::HaemResultAccepted("abc", true));
        QCOMPARE(qv::RangeBasisNote(true, true), QStringLiteral("Ref Range Not Age/Sex Related"));
        QCOMPARE(qv::RangeBasisNote(false, false), QString());
    }

    void commentCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected"); // "<none>": nothing happens
        QTest::newRow("three at the end") << "See ABC" << 7 << "See Alpha beta";
        // XAB is no code, so the last two characters are tried next. AB is one and is replaced,
        // and the X in front of it stays.
        QTest::newRow("two at the end") << "See XAB" << 7 << "See XAbba";
        QTest::newRow("last character") << "See XYZ" << 7 << "See XYZ";
        QTest::newRow("one at the end") << "Film Q" << 6 << "Film Quick";
        // The caret stands between Q and Z, so the code begins before it and ends after it. Q
        // alone is a code too, but the longer QZ is taken.
        QTest::newRow("two from before the caret, the rest kept") << "Film QZ more" << 6 << "Film Quiz more";
        QTest::newRow("code at the caret, the rest kept") << "Film ABC normal" << 8 << "Film Alpha beta normal";
        QTest::newRow("nothing: the text stays") << "Film ZZ more" << 6 << "Film ZZ more";
        QTest::newRow("caret before the third") << "ABC" << 2 << "<none>";
        // The last two characters are a blank and q. Since the look-up trims its argument,
        // accepting that pair would find Q and swallow the blank, giving SeeQuick.
        QTest::newRow("a blank is no part of a code") << "See q" << 5 << "See Quick";
        // AB is a code, but fewer than three characters stand before the caret, so no look-up is
        // made.
        QTest::newRow("short") << "AB" << 2 << "<none>";
        QTest::newRow("blank") << "    " << 4 << "<none>";
    }
    void commentCodes()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        const QHash<QString, QString> codes{{"ABC", "Alpha beta"}, {"AB", "Abba"}, {"Q", "Quick"}, {"QZ", "Quiz"}};
        // The look-up trims and raises to capitals, which is why a typed q finds Q. An unknown
        // code gives an empty text, the sign for no match.
        const auto e = qv::ExpandHaemComment(text, caret, [&](const QString& c) { return codes.value(c.trimmed().toUpper()); });
        QCOMPARE(e ? e->text : QStringLiteral("<none>"), expected);
    }

    void saveRow()
    {
        // A first save creates the row, unprinted, with the run date and time.
        qv::HaemSave s = baseSave(42);
        // Stored exactly as typed: .5 must not become 0.5 on its way into the text column.
        setText(s, "RetA", ".5");
        setText(s, "monospot", "P");
        setText(s, "wbc", "7.5");
        s.clearWp = s.clearWb = true;
        // The apostrophes in the chart and the condition have to survive both the write and the
        // later look-up by chart.
        s.chart = "C'1";
        s.condition = "O'Neill's anaemia";
        qv::SaveHaemRow(s);
        db::Row r = tst_haematology::haemRow(42);
        QCOMPARE(r["printed"].toInt(), 0);
        QCOMPARE(r["FAXed"].toInt(), 0);
        QCOMPARE(r["RetA"].toString(), QStringLiteral(".5"));
        QCOMPARE(r["MonoSpot"].toString(), QStringLiteral("P"));
        QCOMPARE(r["Operator"].toString(), QStringLiteral("TC"));
        QCOMPARE(r["RunDateTime"].toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 15)));
        QCOMPARE(r["HealthLink"].toInt(), 0);
        QCOMPARE(qv::HaemConditionOf("C'1"), QStringLiteral("O'Neill's anaemia"));
        // A first save has no earlier version to keep, so the archive stays empty.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults"), 0);

        // A resave keeps run date, printed and faxed; writes only the changed
        // values; archives the row first.
        db::exec(0, "UPDATE HaemResults SET Printed = 1, FAXed = 1, WBC = '7.456', HealthLink = 1, wp = '5', "
                    "wb = '6' WHERE SampleID = 42");
        qv::HaemSave again = baseSave(42);
        // Read after the direct update, so the save starts from the printed, faxed and linked row.
        // An earlier copy would differ from what is stored.
        again.loaded = tst_haematology::haemRow(42); // as the tab read it
        again.now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        again.runDate = QDate(2026, 3, 2);
        // The tab shows 7.456 rounded to 7.46. Writing back what is shown would lose the last
        // digit, so a value not marked as changed must stay out of the update.
        setText(again, "wbc", "7.46", false); // shown, not changed
        setText(again, "plt", "250");
        again.valid = true;
        again.clearWb = true;
        qv::SaveHaemRow(again);
        r = tst_haematology::haemRow(42);
        QCOMPARE(r["WBC"].toString(), QStringLiteral("7.456"));
        QCOMPARE(r["Plt"].toString(), QStringLiteral("250"));
        // The second save brings 2 March as its date, but the row keeps the run date and time of
        // its creation.
        QCOMPARE(r["RunDateTime"].toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 15)));
        QCOMPARE(r["Printed"].toInt(), 1);
        QCOMPARE(r["FAXed"].toInt(), 1);
        QCOMPARE(r["Valid"].toInt(), 1);
        // The link mark was set to 1 beforehand and this save put it back to 0, unlike Printed and
        // FAXed, which it leaves alone.
        QCOMPARE(r["HealthLink"].toInt(), 0);
        // Only clearWb was set this time, so wb is emptied and wp keeps its 5; the two switches
        // work separately.
        QCOMPARE(r["wp"].toString(), QStringLiteral("5"));
        QCOMPARE(r["wb"].toString(), QString());
        QCOMPARE(r["RetA"].toString(), QStringLiteral(".5")); // not changed, kept
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 42"), 1);
        // An emptied condition keeps the stored one.
        QCOMPARE(qv::HaemConditionOf("C'1"), QStringLiteral("O'Neill's anaemia"));
    }

    // A validation stored by another workstation after this one read the row
    // is withdrawn only by the un-validate button, never by a plain save; the
    // validation is the row's lock: a row read validated takes no result, and
    // the un-validate button writes the validation alone (the results typed
    // wait for the save).
    void storedValidationIsWithdrawnOnlyOnPurpose_data()
    {
        QTest::addColumn<int>("storedValid");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("validAfter");
        QTest::addColumn<QString>("hgbAfter");
        // The row was read before the validation was stored, so the old copy gives no hint of it;
        // the save has to look at the stored mark.
        QTest::newRow("plain save over a validation made meanwhile") << 1 << false << false << true << 1 << "13.2";
        // 12.8 is typed as well, but the row still holds 13.2 afterwards.
        QTest::newRow("un-validate withdraws it and writes nothing else") << 1 << false << true << false << 0 << "13.2";
        QTest::newRow("save of a row read validated is refused") << 1 << true << false << true << 1 << "13.2";
        QTest::newRow("plain save of an unvalidated row") << 0 << false << false << false << 0 << "12.8";
    }
    void storedValidationIsWithdrawnOnlyOnPurpose()
    {
        QFETCH(int, storedValid);
        QFETCH(bool, valid);
        QFETCH(bool, withdraw);
        QFETCH(bool, refused);
        QFETCH(int, validAfter);
        QFETCH(QString, hgbAfter);
        qv::HaemSave s = baseSave(45);
        setText(s, "hgb", "13.2");
        qv::SaveHaemRow(s);
        // A plain save was read before the validation; the validate and
        // un-validate buttons show the validation they act on.
        const db::Row before = tst_haematology::haemRow(45);
        db::exec(0, "UPDATE HaemResults SET Valid = ? WHERE SampleID = 45", {storedValid});
        qv::HaemSave again = baseSave(45);
        // Chooses what the workstation saw: with validate or un-validate the current row including
        // its mark, otherwise the copy from before the mark was set.
        again.loaded = valid || withdraw ? tst_haematology::haemRow(45) : before;
        setText(again, "hgb", "12.8");
        again.valid = valid;
        again.withdraw = withdraw;
        if (refused) {
            try {
                qv::SaveHaemRow(again);
                QFAIL("the save was not refused");
            } catch (const db::ChangedElsewhere& e) {
                // The refusal must name the lock itself. A conflict over the result column would
                // also throw, but would point the user to the wrong cause.
                QCOMPARE(e.locksTaken(), QStringList{QStringLiteral("Valid")});
            }
        } else {
            qv::SaveHaemRow(again);
        }
        const db::Row r = tst_haematology::haemRow(45);
        QCOMPARE(r["Valid"].toInt(), validAfter);
        QCOMPARE(r["Hgb"].toString(), hgbAfter);
        // Withdrawing the validation archives the row like any other save, while a refused save
        // leaves no archive copy.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 45"), refused ? 0 : 1);
    }

    // A save over the row as read: a result changed at another workstation
    // meanwhile is kept when another result is saved, and refuses the save
    // when the same one is; a save with nothing changed sends nothing, not
    // even who saved; a row added elsewhere after the tab read none refuses
    // the first save.
    void saveOverTheRowAsRead_data()
    {
        QTest::addColumn<QString>("elsewhere"); // SQL run by another workstation after the read
        QTest::addColumn<QString>("typed");     // column saved ("" nothing)
        QTest::addColumn<bool>("refused");
        QTest::newRow("another result changed elsewhere")
            << "UPDATE HaemResults SET Plt = '999' WHERE SampleID = 46" << "wbc" << false;
        QTest::newRow("the same result changed elsewhere")
            << "UPDATE HaemResults SET WBC = '5.5' WHERE SampleID = 46" << "wbc" << true;
        // The result saved here was not typed at the first save, so a column without an earlier
        // value can be filled while a tick changes beside it.
        QTest::newRow("a tick changed elsewhere, a result saved")
            << "UPDATE HaemResults SET cESR = 1 WHERE SampleID = 46" << "mpxi" << false;
        QTest::newRow("nothing changed") << "UPDATE HaemResults SET Operator = 'XX' WHERE SampleID = 46" << "" << false;
        // The row was there when it was read, so its absence is a conflict; the save must not
        // quietly create it again.
        QTest::newRow("the row deleted elsewhere") << "DELETE FROM HaemResults WHERE SampleID = 46" << "wbc" << true;
    }
    void saveOverTheRowAsRead()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        qv::HaemSave s = baseSave(46);
        setText(s, "wbc", "6.1");
        setText(s, "plt", "250");
        qv::SaveHaemRow(s);
        qv::HaemSave again = baseSave(46);
        again.loaded = tst_haematology::haemRow(46);
        // Shown but not marked as changed, as in a tab that displays the stored results. Only the
        // column set further down counts as edited.
        setText(again, "wbc", "6.1", false);
        setText(again, "plt", "250", false);
        // A user different from the first save's, so that a write of Operator can be seen.
        again.user = QStringLiteral("ZZ");
        if (!typed.isEmpty())
            setText(again, typed, "7.7");
        db::exec(0, elsewhere);
        // Taken after the other workstation's change, so the comparisons below demand that this
        // change survives and not that the row returns to its earlier state.
        const db::Row before = tst_haematology::haemRow(46);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::SaveHaemRow(again));
            const db::Row after = tst_haematology::haemRow(46);
            // After a deletion both rows are empty and the loop compares nothing; the equal counts
            // then show that the row was not created again.
            QCOMPARE(after.count(), before.count());
            for (int i = 0; i < before.count(); ++i)
                QCOMPARE(after[i].value(), before[i].value());
            return;
        }
        qv::SaveHaemRow(again);
        const db::Row after = tst_haematology::haemRow(46);
        // Goes through all columns, so a write to a column nobody edited is found as well. The
        // typed column and Operator may differ; with nothing typed not even Operator may, which
        // therefore stays XX.
        for (int i = 0; i < before.count(); ++i) {
            const QString name = before.name(i);
            if (!typed.isEmpty() && name.compare(typed, Qt::CaseInsensitive) == 0)
                QCOMPARE(after[i].toString(), QStringLiteral("7.7"));
            else if (!typed.isEmpty() && name.compare(QLatin1String("Operator"), Qt::CaseInsensitive) == 0)
                QCOMPARE(after[i].toString(), QStringLiteral("ZZ"));
            else
                QCOMPARE(after[i].value(), before[i].value());
        }
    }

    // The patient's condition typed on the tab is written only over the
    // condition the tab read for the chart (compared trimmed, as the tab shows
    // it): one changed, added or removed at another workstation meanwhile
    // refuses the whole save; a condition typed as read, or emptied, writes
    // nothing for it, whatever the chart holds now.
    void conditionIsSavedOverTheConditionRead_data()
    {
        QTest::addColumn<QString>("read");      // stored at the tab's load ("<none>": no row)
        QTest::addColumn<QString>("elsewhere"); // SQL run by another workstation after the load
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("after"); // the chart's condition after the save ("<none>": no row)
        const QString changed = QStringLiteral("UPDATE HaemCondition SET Condition = 'Sickle cell trait' WHERE Chart = 'C7'");
        const QString added = QStringLiteral("INSERT INTO HaemCondition (Chart, Condition) VALUES ('C7', 'Sickle cell trait')");
        const QString addedBlank = QStringLiteral("INSERT INTO HaemCondition (Chart, Condition) VALUES ('C7', '')");
        const QString removed = QStringLiteral("DELETE FROM HaemCondition WHERE Chart = 'C7'");
        // Differs from the stored Anaemia in its blanks alone. The comparison is made on trimmed
        // text, so this is not a conflict.
        const QString blanks = QStringLiteral("UPDATE HaemCondition SET Condition = ' Anaemia  ' WHERE Chart = 'C7'");
        QTest::newRow("unchanged elsewhere: written") << "Anaemia" << "" << "Thalassaemia" << false << "Thalassaemia";
        QTest::newRow("none stored, none elsewhere: added") << "<none>" << "" << "Thalassaemia" << false << "Thalassaemia";
        // Here an empty row was read and is still the same, so it may be filled; the refused case
        // further down had no row at all when it was read.
        QTest::newRow("a row without words written over")
            << "" << "" << "Thalassaemia" << false << "Thalassaemia";
        QTest::newRow("changed elsewhere only in its blanks: written")
            << "Anaemia" << blanks << "Thalassaemia" << false << "Thalassaemia";
        QTest::newRow("changed elsewhere: refused") << "Anaemia" << changed << "Thalassaemia" << true << "Sickle cell trait";
        QTest::newRow("removed elsewhere: refused") << "Anaemia" << removed << "Thalassaemia" << true << "<none>";
        QTest::newRow("added elsewhere over none read: refused")
            << "<none>" << added << "Thalassaemia" << true << "Sickle cell trait";
        // The row found now has no words, but none was read. A row appearing counts as a change in
        // its own right, even though both would look empty on the tab.
        QTest::newRow("added elsewhere without words over none read: refused")
            << "<none>" << addedBlank << "Thalassaemia" << true << "";
        // The leading blank does not make it a new condition. Nothing is written for it, so the
        // other workstation's change cannot collide with it, and the result is saved.
        QTest::newRow("typed as read: nothing written for it, the change elsewhere kept")
            << "Anaemia" << changed << " Anaemia" << false << "Sickle cell trait";
        QTest::newRow("emptied: nothing written for it") << "Anaemia" << changed << "" << false << "Sickle cell trait";
    }
    void conditionIsSavedOverTheConditionRead()
    {
        QFETCH(QString, read);
        QFETCH(QString, elsewhere);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, after);
        qv::HaemSave s = baseSave(47);
        setText(s, "wbc", "5");
        qv::SaveHaemRow(s);
        if (read != QLatin1String("<none>"))
            db::insert(qvtest::conn(), "HaemCondition", {{"Chart", "C7"}, {"Condition", read}});
        qv::HaemSave again = baseSave(47);
        again.loaded = tst_haematology::haemRow(47);
        // A result is changed in the same save, so the checks at the end can tell whether a
        // refused condition holds the result back as well.
        setText(again, "wbc", "6");
        again.chart = QStringLiteral("C7");
        // Has to be read before the other workstation's SQL runs; it is the version the save
        // compares with.
        again.conditionLoaded = qv::StoredHaemCondition(again.chart);
        // No row and a row without words must remain distinguishable here, because the save treats
        // them differently.
        QCOMPARE(again.conditionLoaded.has_value(), read != QLatin1String("<none>"));
        again.condition = typed;
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        if (refused) {
            try {
                qv::SaveHaemRow(again);
                QFAIL("the save was not refused");
            } catch (const db::ChangedElsewhere& e) {
                // Names the condition as the cause; a conflict on the result row would carry
                // another table.
                QCOMPARE(e.table(), QStringLiteral("HaemCondition"));
                QCOMPARE(e.columns(), QStringList{QStringLiteral("Condition")});
            }
        } else {
            qv::SaveHaemRow(again);
        }
        // Nothing of a refused save is stored: not the result, not the archive copy.
        QCOMPARE(tst_haematology::haemRow(47)["WBC"].toString(), refused ? QStringLiteral("5") : QStringLiteral("6"));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 47"), refused ? 0 : 1);
        QCOMPARE(qv::StoredHaemCondition(QStringLiteral("C7")).value_or(QStringLiteral("<none>")), after);
    }

    void failedSaveStoresNothing()
    {
        qv::HaemSave s = baseSave(43);
        setText(s, "wbc", "5");
        qv::SaveHaemRow(s);
        qv::HaemSave again = baseSave(43);
        again.loaded = tst_haematology::haemRow(43);
        setText(again, "wbc", "6");
        again.chart = "C1";
        again.condition = "Thalassaemia";
        {
            // Makes the insert of the condition fail while the result row itself can still be
            // written. The inner block ends the refusal before the checks and the next save run.
            RefuseWrites refuse("HaemCondition", "INSERT");
            QVERIFY_THROWS_EXCEPTION(db::SqlError, qv::SaveHaemRow(again));
        }
        QCOMPARE(tst_haematology::haemRow(43)["WBC"].toString(), QStringLiteral("5"));
        // The archive copy belongs to the same transaction as the result, so it has to disappear
        // with it.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults"), 0);
        // A column name that is not one the tab writes is never written.
        qv::HaemSave odd = baseSave(43);
        odd.loaded = tst_haematology::haemRow(43);
        // Added both to the texts and, in small letters, to the changed set, so it looks like a
        // real edit in both places; only the check against the known columns can keep it out of
        // the SQL.
        odd.texts.append(QPair<QString, QString>(QStringLiteral("Valid = 1; --"), QStringLiteral("x")));
        odd.changed.insert("valid = 1; --");
        qv::SaveHaemRow(odd);
        // WBC is listed in this save with an empty text but is not marked as changed, so it too
        // must keep its 5.
        QCOMPARE(tst_haematology::haemRow(43)["WBC"].toString(), QStringLiteral("5"));
    }

    void hyperchromia()
    {
        // The limit itself does not count: 36.0 is not enough, 36.1 is. Words and an empty text
        // never call for the mark.
        QVERIFY(!qv::MchcCallsForHyperchromia("36.0"));
        QVERIFY(qv::MchcCallsForHyperchromia("36.1"));
        QVERIFY(!qv::MchcCallsForHyperchromia("high"));
        QVERIFY(!qv::MchcCallsForHyperchromia(""));
        // An empty sample number simply means no results, without an error.
        QVERIFY(!qv::AreHaemResultsPresent(""));
        QVERIFY(!qv::AreHaemResultsPresent("44"));
        db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 44}, {"MCHC", "36.1"}});
        QVERIFY(qv::AreHaemResultsPresent("44"));
        // Updates the row inserted just above and writes a plus sign into he.
        qv::MarkHyperchromia(44);
        QCOMPARE(tst_haematology::haemRow(44)["he"].toString(), QStringLiteral("+"));
    }
};

QV_TEST(TestHaematology)
#include "tst_haematology.moc"
