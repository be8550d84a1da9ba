/*
 * Turns the log's tick boxes into a query on ViewedReports and each row found into the texts of a
 * grid line. One table of letters serves both ways: WardLetters goes from boxes to the letters of
 * the filter, WardDetails from a row's letter back to its text. ReadWardEnquiries joins the two,
 * binding dates and letters as parameters. Apart from that, the first four ticks travel through
 * the settings as a text of digits, written by SaveWardChecks and turned back into boxes by
 * WardBoxesOf.
 */
#include "statistics/WardEnquiries.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Settings.h"

namespace qv::statistics {

namespace wardenquiries {

struct Letter {
    const char* letter;
    const char* details;
    int box; // the box that selects it; -1 for "All" only
};

// "A" (the results overview) is selected by any of the first three boxes.
constexpr Letter kLetters[] = {
    {"A", "Results Overview", -1},      {"B", "Biochemistry Result", 1}, {"C", "Coagulation Result", 2},
    {"D", "Biochemistry History", 1},   {"E", "Coagulation History", 2}, {"F", "Haematology History", 0},
    {"G", "Haematology Graphs", 0},     {"H", "Cumulative Haematology", 0}, {"I", "Immunology History", 6},
    {"J", "Immunology Graphs", 6},      {"L", "Log On", 3},              {"M", "Manual Log Off", 3},
    {"O", "Auto Log Off", 3},           {"P", "", 8},                    {"Q", "", 7},
    {"R", "Haematology Result", 0},     {"S", "Blood Gas Result", -1},   {"T", "Blood Gas History", -1},
    {"U", "", 5},                       {"V", "", 5},                    {"X", "Close Program", 3},
};

// The position is the box number that WardBoxes, WardBoxAll and the letter table use, so a caption
// moved here has to move there too.
constexpr const char* kCaptions[WardBoxCount] = {"Haem", "Bio", "Coag", "Log In/Out", "All",
                                                 "End",  "Imm", "Faeces", "Urine"};

const QString kSection = QStringLiteral("StartUp");
const QString kKey = QStringLiteral("Check");

} // namespace wardenquiries

QString WardBoxCaption(int box)
{
    return box >= 0 && box < WardBoxCount ? QString::fromLatin1(wardenquiries::kCaptions[box]) : QString();
}

QStringList WardLetters(const WardBoxes& ticked)
{
    // Empty here stands for no filter, so a caller has to test "All" itself before it builds a
    // list of letters, as ReadWardEnquiries does.
    if (ticked[WardBoxAll])
        return {};
    QStringList out;
    for (const wardenquiries::Letter& l : wardenquiries::kLetters) {
        const bool overview = QLatin1String(l.letter) == QLatin1String("A");
        // The box is tested for -1 before it serves as an index. Haem and Coag ticked give A, C,
        // E, F, G, H, R.
        if (overview ? (ticked[0] || ticked[1] || ticked[2]) : (l.box >= 0 && ticked[size_t(l.box)]))
            out << QString::fromLatin1(l.letter);
    }
    return out;
}

QString WardDetails(const QString& letter)
{
    for (const wardenquiries::Letter& l : wardenquiries::kLetters)
        if (letter.trimmed().compare(QLatin1String(l.letter), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(l.details);
    return {};
}

QList<WardEnquiry> ReadWardEnquiries(const WardBoxes& ticked, const QDate& from, const QDate& to)
{
    bool any = false;
    for (bool t : ticked)
        any = any || t;
    if (!any)
        return {};
    QString sql = QStringLiteral("SELECT DateTime, Chart, SampleID, Name, Dob, Viewer, Discipline FROM ViewedReports "
                                 "WHERE DateTime >= ? AND DateTime < ?");
    // The upper bound is the midnight after the To day, itself excluded: 3 May to 3 May still
    // takes in an event at 23:59:59.
    db::Params params{QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
    if (!ticked[WardBoxAll]) {
        const QStringList letters = WardLetters(ticked);
        // Each box but "All" has at least one letter in the table, so with a tick the list is not
        // empty here. The marks stand after the two dates, hence the letters are appended after
        // them.
        sql += QStringLiteral(" AND Discipline IN (%1)").arg(db::marks(int(letters.size())));
        for (const QString& l : letters)
            params.append(l);
    }
    sql += QStringLiteral(" ORDER BY DateTime DESC");
    QList<WardEnquiry> out;
    for (const db::Row& r : db::rows(0, sql, params)) {
        WardEnquiry e;
        if (!r["DateTime"].isNull())
            e.at = r["DateTime"].toDateTime();
        if (!r["Dob"].isNull())
            e.dob = r["Dob"].toDate();
        e.cells = QStringList{r["Chart"].trimmed(),
                              e.at.isValid() ? Format(e.at, QStringLiteral("dd/mm/yy hh:nn:ss")) : QString(),
                              r["SampleID"].trimmed(),
                              r["Name"].trimmed(),
                              e.dob.isValid() ? Format(e.dob, QStringLiteral("dd/mm/yyyy")) : QString(),
                              r["Viewer"].trimmed(),
                              WardDetails(r["Discipline"].trimmed())};
        out << e;
    }
    return out;
}

QString LoadWardChecks()
{
    return GetSetting(wardenquiries::kSection, wardenquiries::kKey, QStringLiteral("0000"));
}

void SaveWardChecks(const WardBoxes& ticked)
{
    // Haem and Coag ticked give "1010"; the boxes from "All" on are not kept.
    QString s;
    for (int i = 0; i < 4; ++i)
        s += ticked[size_t(i)] ? QLatin1Char('1') : QLatin1Char('0');
    SaveSetting(wardenquiries::kSection, wardenquiries::kKey, s);
}

WardBoxes WardBoxesOf(const QString& checks)
{
    WardBoxes b{};
    for (int i = 0; i < 4 && i < checks.size(); ++i)
        b[size_t(i)] = checks[i] == QLatin1Char('1');
    return b;
}

} // namespace qv::statistics
