// How the chemistry tabs show a result: formats, ranges, flags and the
// colours they call for; the comment codes of the comment boxes; the clicks
// that cycle marks and values.
#include "frame/core/basOptions.h"
#include "definitions/DeptTestLists.h"
#include "results/ChemistryView.h"
#include "results/basBiochemistry.h"
#include "support/TestSupport.h"
#include <QTest>

// Checks what the chemistry result views hand to the tabs for a stored result (text, range, flag
// and colour), and with it the comment-code expansion and the click cycles. Where a _data function
// fills a table, its namesake fetches one row, calls the function under test and compares the
// outcome. Results are built by record() with one shared set of limits, and lookup() supplies the
// comment codes. The last test goes through rows in the database, so it depends on the clean state
// that init() sets up. The declaration here lets RowColour serve as a column type.
Q_DECLARE_METATYPE(qv::RowColour)

using qv::BIEResult;
using qv::RowColour;

namespace {

namespace tst_chemistryview {
// A record with normal limits 10 - 20, flag limits 12 - 18 (inside them), plausible 1 - 100.
BIEResult record(const QString& code, const QString& result, int decimals = 1)
{
    // The nested limits give each flag its own zone: 11 is inside 10 - 20 but under 12, so FL; 19
    // is over 18, so FH; 5 and 30 leave the normal range; 150 leaves the plausible one too. Moving
    // a limit shifts the expected flags of several tests at once.
    BIEResult r;
    r.Code = code;
    r.ShortName = code;
    r.Result = result;
    r.Printformat = decimals;
    r.Low = 10;
    r.High = 20;
    r.FlagLow = 12;
    r.FlagHigh = 18;
    r.PlausibleLow = 1;
    r.PlausibleHigh = 100;
    // ImmView gives no range without this, so it is set here and cleared in immRangeFollowsPrnRR.
    r.PrnRR = true;
    return r;
}
} // namespace tst_chemistryview

// As the list look-up matches: the code's outer blanks do not count.
QString lookup(const QString& typed)
{
    // Trimming makes " h" match like "h". An expander that passes a blank along therefore still
    // gets a match, and must itself decide what becomes of the blank.
    const QString code = typed.trimmed();
    // Case counts: h and H have different texts, and hb has no upper-case twin, so a caller that
    // upper-cases what was typed gets nothing for HB.
    if (code == QLatin1String("h"))
        return QStringLiteral("haem");
    if (code == QLatin1String("H"))
        return QStringLiteral("Haemolysed");
    // Also matched by " AC". The immunology row for "Patient ac" expects that match to be refused,
    // leaving "Patient AC".
    if (code == QLatin1String("AC"))
        return QStringLiteral("Anticoagulated");
    if (code == QLatin1String("hb"))
        return QStringLiteral("Haemolysed sample");
    if (code == QLatin1String("LIP"))
        return QStringLiteral("Lipaemic sample");
    if (code == QLatin1String("ip"))
        return QStringLiteral("[lipid]");
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test, except init() and the functions ending in _data, which
// it pairs with the test of the same name. A test and its _data function must be renamed together.
class TestChemistryView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each data row, not once per function. The fasting-row test needs this: its
        // last case expects nothing found, which a CHO row left from an earlier case would spoil.
        qvtest::clean();
        qv::InitOptions();
    }

    void bioFlags_data()
    {
        // Row values are matched to columns by position and type. The first four columns feed
        // BioView, the last four are what it must return.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("sex");
        QTest::addColumn<bool>("fasting");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<RowColour>("colour");
        QTest::newRow("normal") << "NA" << "15" << true << false << "15.0" << "10 - 20" << "" << RowColour::None;
        QTest::newRow("low") << "NA" << "5" << true << false << "5.0" << "10 - 20" << "L" << RowColour::Low;
        QTest::newRow("high") << "NA" << "30" << true << false << "30.0" << "10 - 20" << "H" << RowColour::High;
        // 150 is above the high of 20 as well as the plausible 100; the implausible check has to
        // win, or the flag would be H.
        QTest::newRow("implausible beats high") << "NA" << "150" << true << false << "150.0" << "10 - 20" << "X"
                                                << RowColour::Implausible;
        // The range shown is still the normal one; the limits 12 - 18 decide just the flag. FL and
        // FH bring no colour, unlike L and H.
        QTest::newRow("outside the flag range only") << "NA" << "11" << true << false << "11.0" << "10 - 20" << "FL"
                                                     << RowColour::None;
        QTest::newRow("flag high only") << "NA" << "19" << true << false << "19.0" << "10 - 20" << "FH" << RowColour::None;
        QTest::newRow("no sex: no range, no flag") << "NA" << "30" << false << false << "30.0" << "" << "" << RowColour::None;
        QTest::newRow("code 418 never flags") << "418" << "30" << true << false << "30.0" << "" << "" << RowColour::None;
        QTest::newRow("less-than below the low") << "NA" << "<5" << true << false << "<5" << "10 - 20" << "L"
                                                 << RowColour::Low;
        // 200 is beyond the plausible 100 too, yet H is expected and not X: a result with a sign
        // is held against the normal limits.
        QTest::newRow("more-than above the high") << "NA" << ">200" << true << false << ">200" << "10 - 20" << "H"
                                                  << RowColour::High;
        QTest::newRow("text") << "NA" << "Haemolysed" << true << false << "Haemolysed" << "10 - 20" << ""
                              << RowColour::None;
        // Read as 0, the lone sign would fall below 10 and give L.
        QTest::newRow("less-than with no number: no flag, never 0") << "NA" << "<" << true << false << "<" << "10 - 20"
                                                                   << "" << RowColour::None;
        QTest::newRow("less-than a word: no flag") << "NA" << "< see comment" << true << false << "< see comment"
                                                   << "10 - 20" << "" << RowColour::None;
        // Fasting swaps both the text and the limits: 7 is above the fasting high of 6, so H,
        // while the random 7 of the next row is below the ordinary low of 10, so L.
        QTest::newRow("glucose fasting takes the fasting row") << "GLU" << "7" << true << true << "7.0" << "3.0 - 6.0 fasting"
                                                               << "H" << RowColour::High;
        QTest::newRow("glucose random keeps its range") << "GLU" << "7" << true << false << "7.0" << "10 - 20" << "L"
                                                        << RowColour::Low;
    }
    void bioFlags()
    {
        QFETCH(QString, code);
        QFETCH(QString, result);
        QFETCH(bool, sex);
        QFETCH(bool, fasting);
        // Glucose is known by this setting, so it has to be in place before BioView is called for
        // the GLU rows to take f.glu.
        qv::BIOCODEFORGLUCOSE.setAll(QStringLiteral("GLU"));
        qv::FastingRanges f;
        f.glu = qv::FastingRange{QStringLiteral("3.0 - 6.0 fasting"), 3, 6};
        const qv::ResultView v = qv::BioView(tst_chemistryview::record(code, result), sex, fasting, f);
        QTEST(v.result, "shown");
        QTEST(v.range, "range");
        QTEST(v.flag, "flag");
        QTEST(v.colour, "colour");
    }

    // Open limits say nothing: no range and no flag for a numeric result.
    void bioOpenRange()
    {
        BIEResult r = tst_chemistryview::record(QStringLiteral("NA"), QStringLiteral("50"));
        r.Low = 0;
        r.High = 9999;
        // The flag limits must be opened too: left at 18, FlagHigh would lie under 50 and could
        // bring FH. The plausible limits stay at 1 - 100, which 50 satisfies.
        r.FlagLow = 0;
        r.FlagHigh = 9999;
        const qv::ResultView v = qv::BioView(r, true, false, {});
        QCOMPARE(v.range, QString());
        QCOMPARE(v.flag, QString());
    }

    void resultFormats_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("bio");
        QTest::addColumn<QString>("other");
        // The one row where the two texts differ: BioResultText blanks a zero without decimals,
        // ChemResultText prints it.
        QTest::newRow("zero without decimals shows nothing on biochemistry") << "0" << 0 << "" << "0";
        // As a double, 5.55 lies just under the half, and plain fixed formatting would give 5.5.
        // The expected 5.6 rules that out; 1.2345 to 1.235 checks the same at three decimals.
        QTest::newRow("one decimal") << "5.55" << 1 << "5.6" << "5.6";
        QTest::newRow("two decimals") << "0.5" << 2 << "0.50" << "0.50";
        QTest::newRow("three decimals") << "1.2345" << 3 << "1.235" << "1.235";
        // A count of decimals that is not handled falls back to three, so 7 does not give seven
        // zeros.
        QTest::newRow("any other decimals") << "2" << 7 << "2.000" << "2.000";
        QTest::newRow("text as stored") << "<0.5" << 2 << "<0.5" << "<0.5";
        // 1e400 overflows a double to infinity, so the typed text has to come back instead.
        QTest::newRow("beyond a number's range, as typed") << "1e400" << 1 << "1e400" << "1e400";
    }
    void resultFormats()
    {
        QFETCH(QString, result);
        QFETCH(int, decimals);
        QTEST(qv::BioResultText(result, decimals), "bio");
        QTEST(qv::ChemResultText(result, decimals), "other");
    }

    void shortestLimits()
    {
        // In single precision 5.6 is really about 5.5999999, so the shortest text that still names
        // the same single is wanted. 100000 checks that no exponent form such as 1e+05 appears.
        QCOMPARE(qv::ShortestSingle(5.6), QStringLiteral("5.6"));
        QCOMPARE(qv::ShortestSingle(0.27), QStringLiteral("0.27"));
        QCOMPARE(qv::ShortestSingle(9999), QStringLiteral("9999"));
        QCOMPARE(qv::ShortestSingle(100000), QStringLiteral("100000"));
    }

    void immFlags_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("realImm");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<RowColour>("colour");
        // Outside real mode the colours do not follow the usual sense: the result below the low
        // takes the high colours and the one above the high takes none. The colour cannot be
        // worked out from the side of the range alone.
        QTest::newRow("below the low: N in the high colours") << "5" << false << false << "N" << RowColour::High;
        QTest::newRow("between: E in the low colours") << "15" << false << false << "E" << RowColour::Low;
        QTest::newRow("above the high: I uncoloured") << "30" << false << false << "I" << RowColour::None;
        QTest::newRow("implausible") << "500" << false << false << "X" << RowColour::Implausible;
        QTest::newRow("positive text without limits") << "Positive" << false << true << "" << RowColour::High;
        QTest::newRow("real mode below") << "5" << true << false << "L" << RowColour::Low;
        QTest::newRow("real mode above") << "30" << true << false << "H" << RowColour::High;
        QTest::newRow("real mode between") << "15" << true << false << "" << RowColour::None;
        QTest::newRow("real mode less-than against its own limits") << "<5" << true << false << "L" << RowColour::Low;
        QTest::newRow("real mode more-than against its own limits") << ">25" << true << false << "H" << RowColour::High;
        // Less than 15 may lie on either side of the low of 10, so it earns no flag, while <5 and
        // >25 are clearly outside.
        QTest::newRow("real mode less-than inside the range") << "<15" << true << false << "" << RowColour::None;
        QTest::newRow("normal mode: less-than has no flag") << "<5" << false << false << "" << RowColour::None;
        QTest::newRow("real mode: a sign alone has no flag, never 0") << "<" << true << false << "" << RowColour::None;
        QTest::newRow("real mode: a sign and a word has no flag") << "<Not" << true << false << "" << RowColour::None;
    }
    void immFlags()
    {
        QFETCH(QString, result);
        QFETCH(bool, realImm);
        QFETCH(bool, open);
        BIEResult r = tst_chemistryview::record(QStringLiteral("IGG"), result);
        if (open) {
            r.Low = 0;
            r.High = 9999;
        }
        // The second argument says whether a sex is known; the false case is checked in
        // immRangeFollowsPrnRR.
        const qv::ResultView v = qv::ImmView(r, true, realImm);
        QTEST(v.flag, "flag");
        QTEST(v.colour, "colour");
    }

    // The range shows only for a test that prints it; the flag regardless.
    void immRangeFollowsPrnRR()
    {
        BIEResult r = tst_chemistryview::record(QStringLiteral("IGG"), QStringLiteral("5"));
        r.PrnRR = false;
        const qv::ResultView v = qv::ImmView(r, true, false);
        QCOMPARE(v.range, QString());
        QCOMPARE(v.flag, QStringLiteral("N"));
        QCOMPARE(qv::ImmView(r, false, false).flag, QString());
    }

    void endAndBloodGasFlags()
    {
        QCOMPARE(qv::EndView(tst_chemistryview::record(QStringLiteral("TSH"), QStringLiteral("<5")), true).flag, QStringLiteral("L"));
        QCOMPARE(qv::EndView(tst_chemistryview::record(QStringLiteral("TSH"), QStringLiteral("25")), true).flag, QStringLiteral("H"));
        QCOMPARE(qv::EndView(tst_chemistryview::record(QStringLiteral("TSH"), QStringLiteral("25")), false).flag, QString());
        // A sign with no number after it is flagged by nothing, never as 0.
        QCOMPARE(qv::EndView(tst_chemistryview::record(QStringLiteral("TSH"), QStringLiteral("<")), true).flag, QString());
        QCOMPARE(qv::EndView(tst_chemistryview::record(QStringLiteral("TSH"), QStringLiteral(">Not")), true).flag, QString());
        // A virology index is never coloured.
        BIEResult vir = tst_chemistryview::record(QStringLiteral("TSH"), QStringLiteral("25"));
        // 25 is above the high of 20, so the analyser's name is what has to hold the colour back.
        vir.Analyser = QStringLiteral("Virology");
        QCOMPARE(qv::EndView(vir, true).colour, RowColour::None);
        // 19 lies between the flag high of 18 and the high of 20, so FH without colour; 21 passes
        // 20 and is coloured; 0.5 is under the plausible low of 1, so X and not L.
        QCOMPARE(qv::BgaView(tst_chemistryview::record(QStringLiteral("PH"), QStringLiteral("19")), true).flag, QStringLiteral("FH"));
        QCOMPARE(qv::BgaView(tst_chemistryview::record(QStringLiteral("PH"), QStringLiteral("19")), true).colour, RowColour::None);
        QCOMPARE(qv::BgaView(tst_chemistryview::record(QStringLiteral("PH"), QStringLiteral("21")), true).colour, RowColour::High);
        QCOMPARE(qv::BgaView(tst_chemistryview::record(QStringLiteral("PH"), QStringLiteral("0.5")), true).flag, QStringLiteral("X"));
        QCOMPARE(qv::BgaView(tst_chemistryview::record(QStringLiteral("PH"), QStringLiteral("abc")), true).flag, QString());
    }

    void controlResults()
    {
        // The number of decimals goes by the value: 0.456 is rounded to two, 5.55 to one, and
        // 123.25 comes back as stored.
        QCOMPARE(qv::ControlResultText(QStringLiteral("0.456")), QStringLiteral("0.46"));
        QCOMPARE(qv::ControlResultText(QStringLiteral("5.55")), QStringLiteral("5.6"));
        QCOMPARE(qv::ControlResultText(QStringLiteral("123.25")), QStringLiteral("123.25"));
        QCOMPARE(qv::ControlResultText(QStringLiteral("Lipaemic")), QStringLiteral("Lipaemic"));
    }

    void cycles()
    {
        // Each turn feeds the last mark back in, so four steps from the empty mark make one full
        // cycle and five entries.
        QStringList marks{QString()};
        for (int i = 0; i < 4; ++i)
            marks.append(qv::NextPhoneMark(marks.last(), false));
        QCOMPARE(marks, (QStringList{"", "P", "C", "PC", ""}));
        // A mark outside the cycle is cleared by a click, unless the second argument is true,
        // which leaves it alone.
        QCOMPARE(qv::NextPhoneMark(QStringLiteral("X"), false), QString());
        QCOMPARE(qv::NextPhoneMark(QStringLiteral("X"), true), QStringLiteral("X"));

        QCOMPARE(qv::NextPregnancyValue(QStringLiteral("WKPos")), QStringLiteral("STPos"));
        // Three steps from WKPos end at the empty value, and the next click starts again at Neg. A
        // value outside the cycle, such as 12, is returned as it is, so a click does not wipe it.
        QCOMPARE(qv::NextPregnancyValue(qv::NextPregnancyValue(qv::NextPregnancyValue(QStringLiteral("WKPos")))), QString());
        QCOMPARE(qv::NextPregnancyValue(QString()), QStringLiteral("Neg"));
        QCOMPARE(qv::NextPregnancyValue(QStringLiteral("12")), QStringLiteral("12"));
        QCOMPARE(qv::AlarmText(QStringLiteral("SD")), QStringLiteral("Substrate Depleted"));
        QCOMPARE(qv::AlarmText(QStringLiteral("sd")), QStringLiteral("Unknown Error"));
    }

    void commentCodes_data()
    {
        // The caret counts the characters before the cursor. "after" is compared just for rows
        // where done is true, so the others leave it empty.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("after");
        QTest::newRow("bio: two characters") << "bio" << "Sample hb" << 9 << true << "Sample Haemolysed sample";
        QTest::newRow("bio: nothing known leaves the text") << "bio" << "Sample xy" << 9 << true << "Sample xy";
        QTest::newRow("bio: text after the caret kept") << "bio" << "Note hb and more" << 7 << true
                                                        << "Note Haemolysed sample and more";
        QTest::newRow("bio: nothing known in the middle leaves the text") << "bio" << "Note xy and more" << 7 << true
                                                                          << "Note xy and more";
        // hb is a known code, so the caret is the reason for the refusal: two characters before it
        // are too few here, though enough for the blood gas box.
        QTest::newRow("bio: too few before the caret") << "bio" << "hb" << 2 << false << "";
        QTest::newRow("blood gas: upper-cased when unknown") << "bga" << "ab" << 2 << true << "AB";
        QTest::newRow("blood gas: one character") << "bga" << "a" << 1 << false << "";
        // hb is in the list, yet HB is expected: the pair is upper-cased before the look-up, and
        // HB is unknown.
        QTest::newRow("blood gas: text after the caret kept") << "bga" << "See hb now" << 6 << true
                                                              << "See HB now";
        QTest::newRow("immunology: three characters") << "imm" << "See lip" << 7 << true << "See Lipaemic sample";
        QTest::newRow("immunology: unknown upper-cased") << "imm" << "See abc" << 7 << true << "See ABC";
        QTest::newRow("immunology: text after the caret kept") << "imm" << "See lip today" << 7 << true
                                                               << "See Lipaemic sample today";
        // Xip as a whole is unknown, so the last two letters are tried; ip is found and the X
        // stays in front.
        QTest::newRow("endocrinology: the two-letter code") << "end" << "Xip" << 3 << true << "X[lipid]";
        QTest::newRow("endocrinology: no code leaves the text") << "end" << "abcdef" << 3 << true << "abcdef";
        QTest::newRow("endocrinology: text after the caret kept") << "end" << "Xip more" << 3 << true
                                                                  << "X[lipid] more";
        QTest::newRow("endocrinology: too short") << "end" << "ab" << 2 << false << "";
        // The three characters before the caret are " ip", which match once trimmed. Replacing all
        // three would give "Patient[lipid]".
        QTest::newRow("endocrinology: the blank before a two-letter code stays") << "end" << "Patient ip" << 10 << true
                                                                                << "Patient [lipid]";
        QTest::newRow("biochemistry: the blank before a one-letter code stays") << "bio" << "Patient h" << 9 << true
                                                                               << "Patient haem";
        QTest::newRow("immunology: a blank and a two-letter code are no code") << "imm" << "Patient ac" << 10 << true
                                                                              << "Patient AC";
        QTest::newRow("blood gas: a blank and a one-letter code are no code") << "bga" << "Patient h" << 9 << true
                                                                             << "Patient H";
        QTest::newRow("demographic: two before the caret") << "demo" << "Patient hb" << 10 << true
                                                           << "Patient Haemolysed sample";
        QTest::newRow("demographic: text after the caret kept") << "demo" << "Patient hb fasting" << 10 << true
                                                                << "Patient Haemolysed sample fasting";
        // An unknown code gives no value at all here, where the biochemistry box returns the text
        // unchanged.
        QTest::newRow("demographic: no code, nothing") << "demo" << "Patient xy" << 10 << false << "";
        QTest::newRow("demographic: one character") << "demo" << "h" << 1 << false << "";
    }
    void commentCodes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, done);
        std::optional<qv::CodeExpansion> e;
        if (kind == QLatin1String("bio"))
            e = qv::ExpandBioComment(text, caret, lookup);
        else if (kind == QLatin1String("bga"))
            e = qv::ExpandBgaComment(text, caret, lookup);
        else if (kind == QLatin1String("imm"))
            e = qv::ExpandImmComment(text, caret, lookup);
        else if (kind == QLatin1String("demo"))
            e = qv::ExpandDemographicComment(text, caret, lookup);
        else
            e = qv::ExpandEndComment(text, caret, lookup);
        QCOMPARE(e.has_value(), done);
        // The text may be read just when a value is there; the comparison before has already
        // settled that done says so.
        if (done)
            QTEST(e->text, "after");
    }

    // One look-up, one rule: the fasting ranges screen, the entry screen's
    // ranges and the range look-up of a single result find the same stored
    // row, the name as the database compares it (outer blanks dropped, case
    // folded); of two spellings, the first in the order of the names.
    void everyReaderFindsTheFastingRowTheScreenShows_data()
    {
        // Each row's text is its own name in brackets, so the text found tells which spelling was
        // chosen. With "cho  " stored first and CHO second, [CHO] is expected: the order of
        // storing does not decide.
        QTest::addColumn<QStringList>("names"); // stored, each with its own text
        QTest::addColumn<QString>("found");     // the text of the row found ("" none)
        QTest::newRow("the name as the screen writes it") << QStringList{"CHO"} << "CHO";
        QTest::newRow("the name in small letters") << QStringList{"cho"} << "cho";
        QTest::newRow("the name with trailing blanks") << QStringList{"Cho  "} << "Cho  ";
        QTest::newRow("two spellings: the first in order") << QStringList{"cho  ", "CHO"} << "CHO";
        // CHOL is the test's code, set in the test below, and not the name of its fasting row, so
        // a row of that name must not be taken.
        QTest::newRow("another name") << QStringList{"CHOL"} << "";
    }
    void everyReaderFindsTheFastingRowTheScreenShows()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, found);
        qv::BIOCODEFORCHOL.setAll(QStringLiteral("CHOL"));
        for (const QString& name : names)
            // As an outside program stores it, blanks and all.
            db::exec(0, QStringLiteral("INSERT INTO fastings (TestName, FastingLow, FastingHigh, FastingText) "
                                       "VALUES ('%1', 1, 5, '%2')")
                            .arg(name, QStringLiteral("[") + name + QStringLiteral("]")));
        // The brackets hold a name's trailing blanks inside the text, so trimmed() below does not
        // change [Cho  ].
        const QString text = found.isEmpty() ? QString() : QStringLiteral("[") + found + QStringLiteral("]");
        const qv::FastingRanges entry = qv::FastingRanges::Load();
        // The screen's list has cholesterol at index 1; the entry screen's cho is empty when no
        // row matched; CheckBioNR goes by the code CHOL.
        QCOMPARE(qv::LoadFastings()[1].text, text);
        QCOMPARE(entry.cho ? entry.cho->text : QString(), text.trimmed());
        QCOMPARE(qv::CheckBioNR(QStringLiteral("CHOL"), 9000, QStringLiteral("M"), 0, QStringLiteral("True")), text);
    }
};

// A Q_OBJECT class declared in a .cpp file needs its .moc file included after the class, or its
// meta-object functions are not defined.
QV_TEST(TestChemistryView)
#include "tst_chemistryview.moc"
