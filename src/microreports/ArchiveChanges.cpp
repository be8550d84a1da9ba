/*
 * Writes the history of a sample's records as coloured text, comparing each archived row with the
 * state that followed it. A Walk describes a pair of current and archive tables; the builder
 * functions fill one in, single or perIsolate loads the rows, and walk writes the lines. Generic
 * results and sensitivities have loops of their own, because their rows are matched by test or by
 * antibiotic. The option number ties the rest together: it indexes enteredBy's list and the states
 * from ArchiveOptionStates, and it selects the case in ArchiveWritersOf, so the three must keep
 * the same order.
 */
#include "microreports/ArchiveChanges.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "micro/Sensitivities.h"
#include <QHash>
#include <algorithm>

namespace qv {

namespace archivechanges {

// Stands for a missing row, a missing column, a null and a text of spaces alike. As they all read
// the same, a change from null to an empty text writes no line.
const QString Blank = QStringLiteral("<BLANK>");

// How read turns a stored value into the words of a line. Plain is the one kind returned with its
// outer spaces; the others are trimmed and passed through decode.
enum class Code {
    Plain,
    Trimmed,
    Valid,
    Routine,
    Pregnant,
    Penicillin,
    DateOfBirth,
    UrinePregnancy,
    RotaAdeno,
    OccultBlood,
    ToxinAB,
    Crypto,
    Request,
    RequestMinusOne
};

// One column to compare. The same column name is looked up in the current and the archive table,
// and the label is what the reader sees.
struct Field {
    QString column;
    QString label;
    Code code = Code::Plain;
};

// The forms of the line above an archived row's changes, and the forms of the change lines
// themselves; heading and changeLine spell them out.
enum class Heading { Colon, Isolate, TimeOrUnknown, TimeAlone };
enum class Line { Plain, Faeces, Comment };

// What walk needs to know about one kind of record. The defaults hold for several tables, so a
// builder sets only what differs.
struct Walk {
    // Table and column names are joined into the SQL text, not bound as parameters, so they must
    // be fixed names such as the builders give.
    QString current;
    QString archive;
    QList<Field> fields;
    QString timeColumn = QStringLiteral("ArchiveDateTime");
    QString userColumn = QStringLiteral("ArchivedBy");
    // A blank user reads "<BLANK>"; otherwise it is written as it is.
    bool blankUser = true;
    Heading heading = Heading::Colon;
    Line line = Line::Plain;
    // When set, values that differ only in their outer spaces count as equal: "3 " against "3"
    // writes no line.
    bool trimmedCompare = false;
};

// Turns a trimmed code into its wording. The yes-or-no kinds treat whatever is not "1" as the
// negative, so "0" under Valid reads "Not Valid". The listed kinds give back a value they do not
// know as it was stored, so an unexpected code still shows in the report. Blank values do not get
// this far, as read answers them first.
QString decode(Code code, const QString& v)
{
    // Matches the whole text and its case: "N" is found, "n" is returned unchanged.
    auto pick = [&v](std::initializer_list<std::pair<const char*, const char*>> list) {
        for (const auto& [from, to] : list)
            if (v == QLatin1String(from))
                return QString::fromLatin1(to);
        return v;
    };
    switch (code) {
    // Nothing to look up here: the trimming for Trimmed and the date format for DateOfBirth have
    // already been done by read.
    case Code::Plain:
    case Code::Trimmed:
    case Code::DateOfBirth:
        return v;
    case Code::Valid:
        return v == QLatin1String("1") ? QStringLiteral("Valid") : QStringLiteral("Not Valid");
    case Code::Routine:
        return v == QLatin1String("1") ? QStringLiteral("Routine") : QStringLiteral("Out of Hours");
    case Code::Pregnant:
        return v == QLatin1String("1") ? QStringLiteral("Pregnant") : QStringLiteral("Not Pregnant");
    case Code::Penicillin:
        return v == QLatin1String("1") ? QStringLiteral("Penicillin Allergy") : QStringLiteral("No Penicillin Allergy");
    case Code::UrinePregnancy:
        return pick({{"N", "Negative"}, {"P", "Positive"}, {"E", "Equivocal"}, {"S", "Specimen Unsuitable"}});
    case Code::RotaAdeno:
        return pick({{"N", "Negative"}, {"P", "Positive"}, {"I", "Inconclusive"}, {"U", "Insufficient Sample"}});
    case Code::OccultBlood:
        return pick({{"N", "Negative"}, {"P", "Positive"}, {"U", "Insufficient Sample"}});
    case Code::ToxinAB:
        return pick({{"N", "Not Detected"}, {"P", "Positive"}, {"I", "Inconclusive"}, {"R", "Sample Rejected"}});
    case Code::Crypto:
        return pick({{"N", "Not detected"}, {"O", "Oocysts detected"}, {"I", "Inconclusive"}, {"U", "Insufficient Sample"}});
    case Code::Request:
        return pick({{"0", "Not Selected"}, {"1", "Selected"}});
    case Code::RequestMinusOne:
        // The older order screen stored these three as -1, ours as 1: both are
        // a request, worded as every other.
        return pick({{"0", "Not Selected"}, {"-1", "Selected"}, {"1", "Selected"}});
    }
    return v;
}

// Asks the schema for the column's type, not the value. A table or column that the schema does not
// know counts as no date, and its value is then read as plain text.
bool isDate(const QString& table, const QString& column)
{
    const db::schema::Table* t = db::schema::find(table);
    const db::schema::Column* c = t ? t->column(column) : nullptr;
    return c && c->type == db::schema::Type::DateTime;
}

// A field as the lines read it: "<BLANK>" when missing or blank, a code decoded.
QString read(const db::Row& row, const QString& table, const Field& f)
{
    // The column is looked for first, since a field may exist in one of the two tables and not in
    // the other.
    if (!row.has(f.column) || row[f.column].isNull())
        return Blank;
    const db::Field v = row[f.column];
    QString text;
    // Tested before the schema's type, so a date of birth is written as a day without a time even
    // if its column holds both.
    if (f.code == Code::DateOfBirth)
        text = Format(v.toDate(), QStringLiteral("dd/mm/yyyy"));
    else if (isDate(table, f.column))
        text = Format(v.toDateTime());
    else
        text = v.toString();
    // The test trims but the text itself is left alone, so a Plain value keeps its outer spaces
    // unless it has nothing else.
    if (text.trimmed().isEmpty())
        return Blank;
    if (f.code == Code::Plain)
        return text;
    // Trimming first lets a padded code such as "N " find its wording.
    return decode(f.code, text.trimmed());
}

// Newest first; a row without a time comes last, as the older server sorted it.
QString newestFirst(const QString& timeColumn)
{
    return QStringLiteral(" ORDER BY CASE WHEN %1 IS NULL THEN 1 ELSE 0 END, %1 DESC").arg(timeColumn);
}

// Sets the colour for every piece written, so that no piece takes on the colour of the one before
// it.
void put(ReportWriter& w, const QString& text, qint32 colour)
{
    w.setColour(colour);
    w.write(text);
}

// Gives an empty text for a missing or invalid time; Heading::TimeOrUnknown depends on that to
// choose its wording. In the format "nn" is the minutes, "mm" being the month.
QString timeText(const db::Row& row, const QString& column)
{
    const QDateTime t = row[column].toDateTime();
    return t.isValid() ? Format(t, QStringLiteral("dd/mm/yy hh:nn:ss")) : QString();
}

QString userOf(const db::Row& row, const Walk& s)
{
    // Spaces alone count as blank, but a name that is written keeps whatever spaces it has.
    const QString u = row[s.userColumn].toString();
    return s.blankUser && u.trimmed().isEmpty() ? Blank : u;
}

// Written once for each archived row, before its changes are known. The isolate number matters
// only to Heading::Isolate.
void heading(ReportWriter& w, const Walk& s, const db::Row& row, int isolate)
{
    const QString time = timeText(row, s.timeColumn);
    switch (s.heading) {
    case Heading::Colon:
        put(w, time + QStringLiteral(" : \n"), vbBlack);
        break;
    case Heading::Isolate:
        put(w, time + QStringLiteral(" : Isolate ") + QString::number(isolate) + QLatin1Char('\n'), vbBlack);
        break;
    case Heading::TimeOrUnknown:
        put(w, (time.isEmpty() ? QStringLiteral("Archive Time not known.") : time) + QLatin1Char('\n'), vbBlack);
        break;
    case Heading::TimeAlone:
        // No line break follows: the first change line continues on the same line, and the space
        // that Line::Comment puts before its label keeps the two apart.
        put(w, time, vbBlack);
        break;
    }
}

// Writes one change with the old value in red, the newer in blue and the user in green. The user
// is the one who archived the row, while enteredBy, used by the faeces form alone, is the one who
// had entered the old value. The plain form reads "Casts changed from A to B by C"; the faeces
// form reads "Rota Virus : D entered Negative. Changed to Positive by C".
void changeLine(ReportWriter& w, const QString& label, const QString& old, const QString& newer, const QString& user,
                Line line = Line::Plain, const QString& enteredBy = QString())
{
    if (line == Line::Faeces) {
        put(w, label + QStringLiteral(" : "), vbBlack);
        put(w, enteredBy, vbRed);
        put(w, QStringLiteral(" entered "), vbBlack);
        put(w, old, vbRed);
        put(w, QStringLiteral(". Changed to "), vbBlack);
    } else {
        put(w, (line == Line::Comment ? QStringLiteral(" ") : QString()) + label + QStringLiteral(" changed from "), vbBlack);
        put(w, old, vbRed);
        put(w, QStringLiteral(" to "), vbBlack);
    }
    put(w, newer, vbBlue);
    put(w, QStringLiteral(" by "), vbBlack);
    put(w, user, vbGreen);
    put(w, QStringLiteral("\n"), vbBlack);
}

// One walk of archive rows (newest first) against the current row, or
// against "<BLANK>" when there is none.
void walk(ReportWriter& w, const Walk& s, const db::Row* current, const QList<const db::Row*>& archive, int isolate = 0)
{
    // Holds, field by field, the state that came after the row being looked at. It starts as the
    // current row and steps back in time. With a current value of 30 and archived values of 20 and
    // then 10, the lines read "from 20 to 30" and "from 10 to 20". This works only if the archive
    // rows come newest first.
    QStringList newer;
    for (const Field& f : s.fields)
        newer << (current ? read(*current, s.current, f) : Blank);
    for (const db::Row* row : archive) {
        // The heading and the closing empty line are written even when no field differs, so each
        // archiving leaves a trace.
        heading(w, s, *row, isolate);
        // The faeces lines name who had entered the archived value.
        const QString archivedEntry = row->has(QStringLiteral("UserName")) ? (*row)[QStringLiteral("UserName")].toString() : QString();
        for (int i = 0; i < s.fields.size(); ++i) {
            const QString old = read(*row, s.archive, s.fields[i]);
            // Compares the decoded texts, not the stored values: two codes with the same wording
            // are no change.
            const bool differs = s.trimmedCompare ? old.trimmed() != newer[i].trimmed() : old != newer[i];
            if (differs)
                changeLine(w, s.fields[i].label, old, newer[i], userOf(*row, s), s.line, archivedEntry);
            // Done for every field, changed or not. Without it each older row would be compared
            // with the current one and not with its successor.
            newer[i] = old;
        }
        put(w, QStringLiteral("\n"), vbBlack);
    }
}

// The pointers lead into the caller's list, which must outlive the walk and must not be changed
// during it.
QList<const db::Row*> all(const QList<db::Row>& rows)
{
    QList<const db::Row*> out;
    for (const db::Row& r : rows)
        out << &r;
    return out;
}

// The sample number is bound just as given, so any department offset must already be in it. All
// columns are fetched because read picks them out by name.
QList<db::Row> currentRows(const Walk& s, qint64 stored)
{
    return db::rows(0, QStringLiteral("SELECT * FROM ") + s.current + QStringLiteral(" WHERE SampleID = ?"), {stored});
}

QList<db::Row> archiveRows(const Walk& s, qint64 stored)
{
    // The order is part of the contract with walk, which takes each row to be the one before its
    // predecessor in the list.
    return db::rows(0, QStringLiteral("SELECT * FROM ") + s.archive + QStringLiteral(" WHERE SampleID = ?") + newestFirst(s.timeColumn),
                    {stored});
}

// One row per sample. A row deleted since it was archived has no current
// row: its archive is walked against "<BLANK>", so that its removal shows.
void single(ReportWriter& w, const Walk& s, qint64 stored)
{
    const QList<db::Row> current = currentRows(s, stored);
    const QList<db::Row> archive = archiveRows(s, stored);
    // Only the first current row is used. Without archive rows nothing is written, whatever the
    // current row holds.
    walk(w, s, current.isEmpty() ? nullptr : &current.first(), all(archive));
}

// The isolate numbers a sample's rows hold, current or archived, in order: the
// sample screen keeps isolates 1 to 4 and a blood culture 1 to 6, and an
// isolate since removed still has its archive rows.
QList<int> isolateNumbers(const QList<db::Row>& current, const QList<db::Row>& archive, const QString& column)
{
    // Current isolates 1 and 3 with archived isolates 2 and 3 give 1, 2, 3.
    QList<int> out;
    for (const QList<db::Row>* rows : {&current, &archive})
        for (const db::Row& r : *rows) {
            const int n = r[column].toInt();
            if (!out.contains(n))
                out << n;
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Each isolate with its own current row and archive rows; an isolate removed
// since is walked against "<BLANK>", so its removal shows.
void perIsolate(ReportWriter& w, const Walk& s, const QString& isolateColumn, qint64 stored)
{
    const QList<db::Row> current = currentRows(s, stored);
    const QList<db::Row> archive = archiveRows(s, stored);
    for (int n : isolateNumbers(current, archive, isolateColumn)) {
        // Stays null for an isolate without a current row, which makes walk start from "<BLANK>".
        // Should two current rows share a number, the later one is taken.
        const db::Row* mine = nullptr;
        for (const db::Row& r : current)
            if (r[isolateColumn].toLongLong() == n)
                mine = &r;
        // Picking rows out in sequence keeps them newest first within the isolate.
        QList<const db::Row*> rows;
        for (const db::Row& r : archive)
            if (r[isolateColumn].toLongLong() == n)
                rows << &r;
        // An isolate that was never archived has no rows here and so writes nothing.
        walk(w, s, mine, rows, n);
    }
}

// Walks generic results, where a sample has a row for each test and rows are paired by test name.
// With skipWithoutCurrent set, a test whose current row is gone is left out; otherwise its history
// is walked against "<BLANK>".
void generic(ReportWriter& w, qint64 stored, bool skipWithoutCurrent)
{
    const QList<db::Row> current =
        db::rows(0, QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ?"), {stored});
    const QList<db::Row> archive = db::rows(0,
                                            QStringLiteral("SELECT TestName, Result, ArchivedBy, ArchiveDateTime FROM GenericResultsArc "
                                                           "WHERE SampleID = ? ORDER BY TestName, CASE WHEN ArchiveDateTime IS NULL "
                                                           "THEN 1 ELSE 0 END, ArchiveDateTime DESC"),
                                            {stored});
    QStringList tests;
    QHash<QString, QString> labels;
    for (const db::Row& r : archive) {
        // Names are compared through db::boundKey throughout this function, so spellings that
        // share a key are one test. The first spelling met becomes its label.
        const QString key = db::boundKey(r["TestName"].toString());
        if (!labels.contains(key)) {
            tests << key;
            labels.insert(key, r["TestName"].trimmed());
        }
    }
    // The label is empty because the line takes the test's name from labels instead.
    const Field result{QStringLiteral("Result"), QString()};
    // Serves read, heading and userOf; the time and user columns and the heading form are the
    // defaults, and the list of fields stays empty.
    Walk s;
    s.current = QStringLiteral("GenericResults");
    s.archive = QStringLiteral("GenericResultsArc");
    for (const QString& test : tests) {
        const db::Row* now = nullptr;
        for (const db::Row& r : current)
            if (db::boundKey(r["TestName"].toString()) == test)
                now = &r;
        // Leaves before any heading is written, so a skipped test shows nothing at all.
        if (!now && skipWithoutCurrent)
            continue;
        QString newer = now ? read(*now, s.current, result) : Blank;
        for (const db::Row& r : archive) {
            if (db::boundKey(r["TestName"].toString()) != test)
                continue;
            heading(w, s, r, 0);
            const QString old = read(r, s.archive, result);
            // Every archived result is written, changed or not.
            changeLine(w, labels.value(test), old, newer, userOf(r, s));
            // The next row in the loop is older, so this result becomes the one it was changed to.
            newer = old;
            put(w, QStringLiteral("\n"), vbBlack);
        }
    }
}

// Columns count from 0 and labels from 1: OP0 is shown as "Ova/Parasites(1)" and OB2 as "Occult
// Blood(3)".
Walk faeces()
{
    Walk s;
    s.current = QStringLiteral("Faeces");
    s.archive = QStringLiteral("FaecesArc");
    s.fields = {{"Rota", "Rota Virus", Code::RotaAdeno},
                {"Adeno", "Adeno Virus", Code::RotaAdeno},
                {"OP0", "Ova/Parasites(1)"},
                {"OP1", "Ova/Parasites(2)"},
                {"OP2", "Ova/Parasites(3)"},
                {"Valid", "Valid", Code::Valid},
                {"OB0", "Occult Blood(1)", Code::OccultBlood},
                {"OB1", "Occult Blood(2)", Code::OccultBlood},
                {"OB2", "Occult Blood(3)", Code::OccultBlood},
                {"ToxinAB", "Toxin AB", Code::ToxinAB},
                {"Cryptosporidium", "Cryptosporidium", Code::Crypto},
                {"HPylori", "HPylori"}};
    s.blankUser = false;
    // Makes changeLine use the archived row's UserName, which walk reads for this purpose.
    s.line = Line::Faeces;
    return s;
}

Walk siteDetails()
{
    Walk s;
    s.current = QStringLiteral("MicroSiteDetails");
    s.archive = QStringLiteral("MicroSiteDetailsArc");
    // Here too the labels run one ahead of the columns, PCA0 being "Current Antibiotics(1)".
    s.fields = {{"Site", "Site"},
                {"SiteDetails", "Site Details"},
                {"PCA0", "Current Antibiotics(1)"},
                {"PCA1", "Current Antibiotics(2)"},
                {"PCA2", "Current Antibiotics(3)"},
                {"PCA3", "Current Antibiotics(4)"}};
    s.blankUser = false;
    return s;
}

Walk urine()
{
    Walk s;
    s.current = QStringLiteral("Urine");
    s.archive = QStringLiteral("UrineArc");
    // Fields are written in the order they are listed, so moving an entry moves its line in the
    // report.
    s.fields = {{"Bacteria", "Bacteria"},      {"Valid", "Valid", Code::Valid},
                {"Misc0", "Misc(1)"},           {"Misc1", "Misc(2)"},
                {"Misc2", "Misc(3)"},           {"Casts", "Casts"},
                {"Crystals", "Crystals"},       {"RCC", "RCC"},
                {"WCC", "WCC"},                 {"BloodHb", "Blood Hb"},
                {"Bilirubin", "Bilirubin"},     {"Urobilinogen", "Urobilinogen"},
                {"Ketones", "Ketones"},         {"Glucose", "Glucose"},
                {"Protein", "Protein"},         {"pH", "pH"},
                {"FatGlobules", "Fat Globules"}, {"SG", "SG"},
                {"BenceJones", "BenceJones"},   {"HCGLevel", "HCGLevel"},
                {"Pregnancy", "Pregnancy", Code::UrinePregnancy}};
    s.blankUser = false;
    return s;
}

// The isolate column is not part of the Walk: DoIsolates passes it to perIsolate, and it must
// match the table, which says IsolateNumber here but Isolate in UrineIdent.
Walk isolates()
{
    Walk s;
    s.current = QStringLiteral("Isolates");
    s.archive = QStringLiteral("IsolatesArc");
    s.fields = {{"OrganismGroup", "Organism Group"},
                {"OrganismName", "Organism Name"},
                {"Qualifier", "Qualifier"},
                {"Valid", "Valid", Code::Valid}};
    s.heading = Heading::Isolate;
    return s;
}

Walk urineRequests()
{
    Walk s;
    s.current = QStringLiteral("UrineRequests");
    s.archive = QStringLiteral("UrineRequestsArc");
    // Under Code::Request "0" reads "Not Selected", while a null reads "<BLANK>", so going from
    // null to 0 is written as a change.
    s.fields = {{"CS", "C & S", Code::Request}, {"Pregnancy", "Pregnancy", Code::Request}, {"RedSub", "Red Sub", Code::Request}};
    return s;
}

Walk faecalRequests()
{
    Walk s;
    s.current = QStringLiteral("FaecalRequests");
    s.archive = QStringLiteral("FaecalRequestsArc");
    // The three RequestMinusOne fields read -1 and 1 alike, so a row that only went from -1 to 1
    // shows no change. The occult blood labels keep the column's own count from 0, unlike those of
    // the faeces results.
    s.fields = {{"OP", "Ova/Parasites", Code::Request},
                {"Rota", "Rota Virus", Code::Request},
                {"Adeno", "Adeno Virus", Code::Request},
                {"EPC", "EPC", Code::Request},
                {"Culture", "Culture", Code::Request},
                {"CDiff", "C.Diff", Code::Request},
                {"ToxinA", "ToxinA", Code::Request},
                {"Coli0157", "Coli0157", Code::Request},
                {"OB0", "O/B(0)", Code::Request},
                {"OB1", "O/B(1)", Code::Request},
                {"OB2", "O/B(2)", Code::Request},
                {"ssScreen", "s/s Screen", Code::RequestMinusOne},
                {"cS", "Culture/Sensitivity", Code::RequestMinusOne},
                {"Campylobacter", "Campylobacter", Code::RequestMinusOne},
                {"Cryptosporidium", "Cryptosporidium", Code::Request},
                {"ToxinAB", "Toxin AB", Code::Request},
                {"HPylori", "H.Pylori", Code::Request},
                {"RedSub", "Red Sub", Code::Request}};
    return s;
}

Walk ident()
{
    Walk s;
    s.current = QStringLiteral("UrineIdent");
    s.archive = QStringLiteral("UrineIdentArc");
    s.fields = {{"Gram", "Gram Stain"},
                {"ZN", "ZN Stain"},
                {"WetPrep", "Wet Prep"},
                {"Indole", "Indole"},
                {"Coagulase", "Coagulase"},
                {"Catalase", "Catalase"},
                {"Oxidase", "Oxidase"},
                {"Rapidec", "Rapidec"},
                {"Chromogenic", "Chromogenic"},
                {"Reincubation", "Reincubation"},
                {"UrineSensitivity", "Urine Sensitivity"},
                {"ExtraSensitivity", "Extra Sensitivity"},
                {"Notes", "Notes"},
                {"Valid", "Valid", Code::Valid}};
    // Puts the isolate number in each heading, as the rows of several isolates follow one another
    // in the report.
    s.heading = Heading::Isolate;
    return s;
}

Walk demographics()
{
    Walk s;
    s.current = QStringLiteral("Demographics");
    s.archive = QStringLiteral("ArcDemographics");
    // RunDate, SampleDate and RecDate need no code of their own: read formats a column as a date
    // and time when the schema gives it that type.
    s.fields = {{"PatName", "Patient Name"},
                {"Age", "Age"},
                {"Sex", "Sex"},
                {"RunDate", "Run Date"},
                {"DoB", "Date of Birth", Code::DateOfBirth},
                {"Addr0", "Address (1)"},
                {"Addr1", "Address (2)"},
                {"Ward", "Ward"},
                {"Clinician", "Clinician"},
                {"GP", "GP"},
                {"SampleDate", "Sample Date"},
                {"ClDetails", "Clinical Details"},
                {"Hospital", "Hospital"},
                {"RooH", "Routine", Code::Routine},
                {"AandE", "A and E", Code::Trimmed},
                {"Chart", "Chart"},
                {"MRN", "MRN"},
                {"RecDate", "Received Date"},
                {"Valid", "Valid", Code::Valid},
                {"Pregnant", "Pregnant", Code::Pregnant},
                {"PenicillinAllergy", "Penicillin Allergy", Code::Penicillin}};
    // This archive table names its time and user columns differently from the defaults, and both
    // the sort and the heading depend on the right name.
    s.timeColumn = QStringLiteral("DateTimeOfArchive");
    s.userColumn = QStringLiteral("ArchiveOperator");
    s.heading = Heading::TimeOrUnknown;
    return s;
}

Walk comments()
{
    Walk s;
    s.current = QStringLiteral("Comments");
    s.archive = QStringLiteral("CommentsArc");
    s.fields = {{"Demographic", "Demographic Comment"},
                {"Semen", "Semen Comment"},
                {"MicroCS", "Culture Comment"},
                {"MicroIdent", "Identification Comment"},
                {"MicroGeneral", "General Comment"},
                {"MicroConsultant", "Consultant Comment"},
                {"CSFFluid", "CSF Fluid Comment"}};
    // Only the time column departs from the defaults; the user is still read from ArchivedBy.
    s.timeColumn = QStringLiteral("DateTimeOfArchive");
    // TimeAlone and Line::Comment belong together: one leaves the line open and the other starts
    // with the space that separates them.
    s.heading = Heading::TimeAlone;
    s.line = Line::Comment;
    return s;
}

Walk semen()
{
    Walk s;
    s.current = QStringLiteral("SemenResults");
    s.archive = QStringLiteral("SemenResultsArc");
    s.fields = {{"Volume", "Volume"},
                {"SemenCount", "Semen Count"},
                {"MotilityPro", "Motility(Progressive)"},
                {"MotilityNonPro", "Motility(Non Progressive)"},
                {"MotilityNonMotile", "Motility(Non Motile)"},
                {"Consistency", "Consistency"},
                {"Motility", "Motility"},
                {"Valid", "Valid", Code::Valid}};
    s.blankUser = false;
    // Applies to the whole Walk, so outer spaces are ignored for every field listed above.
    s.trimmedCompare = true;
    return s;
}

// Where each option's entered-by user is read from: the current table and
// its user column, the archive table, its user and time columns, and the
// name the error log knows the option by.
struct EnteredBy {
    // EnteredByProcedure builds the logged name from this; the remaining members are table and
    // column names put into SQL text.
    const char* stem;
    const char* current;
    const char* currentUser;
    const char* archive;
    const char* archiveUser;
    const char* archiveTime;
};

// The position in the list is the option number, from 0 for faeces to 11 for semen. The index is
// not checked here, so callers must keep it in that range, and AuditOptionCount must not exceed
// the twelve entries.
const EnteredBy& enteredBy(int option)
{
    static const EnteredBy list[] = {
        {"Faeces", "Faeces", "UserName", "FaecesArc", "UserName", "ArchiveDateTime"},
        {"SiteDetails", "MicroSiteDetails", "UserName", "MicroSiteDetailsArc", "UserName", "ArchiveDateTime"},
        {"Urine", "Urine", "UserName", "UrineArc", "UserName", "ArchiveDateTime"},
        {"Generic", "GenericResults", "UserName", "GenericResultsArc", "UserName", "ArchiveDateTime"},
        {"Isolates", "Isolates", "UserName", "IsolatesArc", "UserName", "ArchiveDateTime"},
        {"Sensitivities", "Sensitivities", "UserCode", "SensitivitiesArc", "UserCode", "ArchiveDateTime"},
        {"UrineRequests", "UrineRequests", "UserName", "UrineRequestsArc", "UserName", "ArchiveDateTime"},
        {"FaecalRequests", "FaecalRequests", "UserName", "FaecalRequestsArc", "UserName", "ArchiveDateTime"},
        {"Ident", "UrineIdent", "UserName", "UrineIdentArc", "UserName", "ArchiveDateTime"},
        {"Demographics", "Demographics", "Operator", "ArcDemographics", "Operator", "DateTimeOfArchive"},
        {"Comments", "Comments", "UserName", "CommentsArc", "UserName", "DateTimeOfArchive"},
        {"Semen", "SemenResults", "UserName", "SemenResultsArc", "UserName", "ArchiveDateTime"},
    };
    return list[option];
}

// Positions in enteredBy's list that need special handling; if an entry moves, its constant has to
// move with it.
constexpr int UrineOption = 2;
constexpr int GenericOption = 3;
constexpr int SensitivitiesOption = 5;
constexpr int DemographicsOption = 9;
constexpr int SemenOption = 11;

} // namespace archivechanges

double ArchiveOffset(ArchiveDepartment dept)
{
    return dept == ArchiveDepartment::Semen ? SEMENOFFSET() : MICROOFFSET();
}

// Tells for each option whether there are archived changes to show, only current rows, or nothing.
// One query fetches all the counts, which saves two queries per option. An option that does not
// belong to the department stays Disabled even if the sample has rows for it.
QList<HistoryOptionState> ArchiveOptionStates(qint64 stored, ArchiveDepartment dept)
{
    using namespace archivechanges;
    QStringList counts;
    db::Params params;
    for (int i = 0; i < AuditOptionCount; ++i) {
        const EnteredBy& e = enteredBy(i);
        // Adds two columns per option, archive first, so option i sits at 2 * i and 2 * i + 1:
        // option 5 is read from columns 10 and 11.
        counts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE SampleID = ?) AS a%2").arg(QLatin1String(e.archive)).arg(i)
               << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE SampleID = ?) AS t%2").arg(QLatin1String(e.current)).arg(i);
        // One value for each of the two placeholders just added; the counts and the parameters
        // must grow together.
        params << stored << stored;
    }
    const QList<db::Row> r = db::rows(0, QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), params);
    auto archived = [&](int i) { return !r.isEmpty() && r.first()[2 * i].toLongLong() > 0; };
    auto current = [&](int i) { return !r.isEmpty() && r.first()[2 * i + 1].toLongLong() > 0; };
    QList<HistoryOptionState> out(AuditOptionCount, HistoryOptionState::Disabled);
    // Matters for semen, where demographics are offered only if archived. For microbiology the
    // loop below sets this option again and may make it Rows.
    if (archived(DemographicsOption))
        out[DemographicsOption] = HistoryOptionState::Changes;
    if (dept == ArchiveDepartment::Micro) {
        // Stops short of the semen option, the last one, which therefore stays Disabled for
        // microbiology.
        for (int i = 0; i < SemenOption; ++i)
            out[i] = archived(i) ? HistoryOptionState::Changes
                                 : current(i) ? HistoryOptionState::Rows : HistoryOptionState::Disabled;
    } else {
        out[SemenOption] = archived(SemenOption) ? HistoryOptionState::Changes
                                                 : current(SemenOption) ? HistoryOptionState::Rows : HistoryOptionState::Disabled;
    }
    return out;
}

// Option 4 gives "DoArcIsolatesUserName" for Changes and "DoIsolatesUserName" for any other state.
// A number out of range gives an empty text.
QString EnteredByProcedure(int option, HistoryOptionState state)
{
    if (option < 0 || option >= AuditOptionCount)
        return QString();
    const QString stem = QString::fromLatin1(archivechanges::enteredBy(option).stem);
    return (state == HistoryOptionState::Changes ? QStringLiteral("DoArc") : QStringLiteral("Do")) + stem + QStringLiteral("UserName");
}

// Writes who first entered the option's record. If there are archived rows the oldest one holds
// that user, since the current row may have been rewritten since; without them the current row is
// read. No matching row means nothing is written.
void WriteEnteredBy(ReportWriter& w, int option, HistoryOptionState state, qint64 stored)
{
    using namespace archivechanges;
    // The range is checked before enteredBy is called, as that function indexes its list directly.
    if (option < 0 || option >= AuditOptionCount || option == UrineOption || state == HistoryOptionState::Disabled)
        return;
    const EnteredBy& e = enteredBy(option);
    const bool fromArchive = state == HistoryOptionState::Changes;
    w.plainBlack();
    // Current generic results have a row per test, so several users may have entered them, and
    // each is named once.
    if (option == GenericOption && !fromArchive) {
        const QList<db::Row> users = db::rows(
            0, QStringLiteral("SELECT DISTINCT UserName FROM GenericResults WHERE SampleID = ? ORDER BY UserName"), {stored});
        if (users.isEmpty())
            return;
        if (users.size() == 1) {
            w.write(QStringLiteral("Original Entry by ") + users.first()[0].toString() + QStringLiteral("\n\n"));
            return;
        }
        QStringList names;
        // Goes through the sorted names from the end: A, B, C is written as "C, B, A".
        for (qsizetype i = users.size() - 1; i >= 0; --i)
            names << users[i][0].toString();
        w.write(QStringLiteral("Multiple original entries :- ") + names.join(QStringLiteral(", ")) + QStringLiteral("\n\n"));
        return;
    }
    const QString table = QLatin1String(fromArchive ? e.archive : e.current);
    // The reverse of newestFirst: oldest first, with a row that has no time ahead of the rest.
    // Together with LIMIT 1 this picks the earliest archived row.
    const QString order = fromArchive ? QStringLiteral(" ORDER BY CASE WHEN S.%1 IS NULL THEN 0 ELSE 1 END, S.%1")
                                            .arg(QLatin1String(e.archiveTime))
                                      : QString();
    QString sql;
    // Sensitivities hold a user code, so the name comes from Users. The join drops rows whose code
    // has no user, and the first row that does have one is taken. Current rows are sorted by
    // isolate and antibiotic to settle which comes first.
    if (option == SensitivitiesOption)
        sql = QStringLiteral("SELECT U.Name FROM ") + table +
              QStringLiteral(" S JOIN Users U ON U.Code = S.UserCode WHERE S.SampleID = ?") +
              (fromArchive ? order : QStringLiteral(" ORDER BY S.IsolateNumber, S.AntibioticCode"));
    else
        sql = QStringLiteral("SELECT S.%1 FROM ").arg(QLatin1String(fromArchive ? e.archiveUser : e.currentUser)) + table +
              QStringLiteral(" S WHERE S.SampleID = ?") + order;
    const QList<db::Row> r = db::rows(0, sql + QStringLiteral(" LIMIT 1"), {stored});
    if (r.isEmpty())
        return;
    w.write(QStringLiteral("Original Entry by ") + r.first()[0].toString() + QStringLiteral("\n\n"));
}

// Gives the wording for a sensitivity result after trimming it. Case matters, so "r" is not "R".
// Unlike decode, it does not show an unknown code as stored but as "<Unknown>".
QString DecodeRSI(const QString& rsi)
{
    const QString v = rsi.trimmed();
    if (v.isEmpty())
        return archivechanges::Blank;
    if (v == QLatin1String("R"))
        return QStringLiteral("Resistant");
    if (v == QLatin1String("S"))
        return QStringLiteral("Sensitive");
    if (v == QLatin1String("I"))
        return QStringLiteral("Intermediate");
    return QStringLiteral("<Unknown>");
}

// The writers from here on share one signature, so that ArchiveWritersOf can hand them out as a
// list.
void DoFaeces(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::faeces(), stored);
}

void DoSiteDetails(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::siteDetails(), stored);
}

void DoUrine(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::urine(), stored);
}

void DoGeneric(ReportWriter& w, qint64 stored)
{
    // Tests without a current row are kept, so a removed result still shows.
    archivechanges::generic(w, stored, false);
}

void DoGenericSemen(ReportWriter& w, qint64 stored)
{
    // Only tests that still have a current row are written for a semen sample.
    archivechanges::generic(w, stored, true);
}

void DoIsolates(ReportWriter& w, qint64 stored)
{
    archivechanges::perIsolate(w, archivechanges::isolates(), QStringLiteral("IsolateNumber"), stored);
}

void DoIdent(ReportWriter& w, qint64 stored)
{
    archivechanges::perIsolate(w, archivechanges::ident(), QStringLiteral("Isolate"), stored);
}

void DoUrineRequests(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::urineRequests(), stored);
}

void DoFaecalRequests(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::faecalRequests(), stored);
}

void DoDemographics(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::demographics(), stored);
}

void DoComments(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::comments(), stored);
}

void DoSemen(ReportWriter& w, qint64 stored)
{
    archivechanges::single(w, archivechanges::semen(), stored);
}

// Walks each pair of isolate and antibiotic as a small history of its own, newest first. Current
// rows alone write nothing, because the antibiotics are gathered from the archive.
void DoSensitivities(ReportWriter& w, qint64 stored)
{
    using namespace archivechanges;
    const QList<db::Row> current = db::rows(
        0, QStringLiteral("SELECT IsolateNumber, AntibioticCode, RSI FROM Sensitivities WHERE SampleID = ?"), {stored});
    const QList<db::Row> archive =
        db::rows(0, QStringLiteral("SELECT IsolateNumber, AntibioticCode, RSI, ArchivedBy, ArchiveDateTime FROM SensitivitiesArc "
                                   "WHERE SampleID = ?") + newestFirst(QStringLiteral("ArchiveDateTime")),
                 {stored});
    // The codes of every isolate's archive rows, each looked at for every isolate.
    QStringList codes;
    for (const db::Row& r : archive) {
        const QString code = r["AntibioticCode"].trimmed();
        if (!codes.contains(code, Qt::CaseInsensitive))
            codes << code;
    }
    // Sets the order of antibiotics within an isolate, by code and without regard to case.
    codes.sort(Qt::CaseInsensitive);
    Walk s;
    s.current = QStringLiteral("Sensitivities");
    s.archive = QStringLiteral("SensitivitiesArc");
    // Keeps each name after its first lookup, which is made only when a change is to be written.
    // It lives outside the isolate loop, so later isolates reuse it.
    QHash<QString, QString> names;
    for (int n : isolateNumbers(current, archive, QStringLiteral("IsolateNumber"))) {
        for (const QString& code : codes) {
            const QString key = db::boundKey(code);
            // Both the isolate and the antibiotic must match; the same test serves current and
            // archived rows, so they cannot be paired by different rules.
            auto same = [&](const db::Row& r) {
                return r["IsolateNumber"].toLongLong() == n && db::boundKey(r["AntibioticCode"].toString()) == key;
            };
            // An antibiotic archived without a current row is compared with a blank result.
            QString newer;
            for (const db::Row& r : current)
                if (same(r))
                    newer = r["RSI"].trimmed();
            for (const db::Row& r : archive) {
                if (!same(r))
                    continue;
                heading(w, s, r, n);
                const QString old = r["RSI"].trimmed();
                // The stored results are compared and decoded only for the line itself. With R
                // current and S, then a blank, archived, the lines read "Sensitive to Resistant"
                // and "<BLANK> to Sensitive".
                if (old != newer) {
                    if (!names.contains(key))
                        names.insert(key, micro::AntibioticNameFor(code));
                    changeLine(w, names.value(key), DecodeRSI(old), DecodeRSI(newer), userOf(r, s));
                }
                // Moves back one step even when nothing changed, so the next, older row is
                // measured against this one.
                newer = old;
                put(w, QStringLiteral("\n"), vbBlack);
            }
        }
    }
}

// Gives the writers to run for an option, in order, each with its name as text. The numbers are
// the positions in enteredBy's list.
QList<ArchiveWriter> ArchiveWritersOf(int option)
{
    switch (option) {
    case 0:
        return {{"DoFaeces", DoFaeces}};
    case 1:
        return {{"DoSiteDetails", DoSiteDetails}};
    case 3:
        return {{"DoGeneric", DoGeneric}};
    case 4:
        return {{"DoIsolates", DoIsolates}};
    case 5:
        return {{"DoSensitivities", DoSensitivities}};
    case 6:
        return {{"DoUrineRequests", DoUrineRequests}};
    case 7:
        return {{"DoFaecalRequests", DoFaecalRequests}};
    case 8:
        return {{"DoIdent", DoIdent}};
    case 9:
        return {{"DoDemographics", DoDemographics}};
    case 10:
        return {{"DoComments", DoComments}};
    case 11:
        // Semen has two writers: its own results first, then the generic tests of the same sample.
        return {{"DoSemen", DoSemen}, {"DoGenericSemen", DoGenericSemen}};
    // Option 2 has no case above, so it gets an empty list just as a number out of range does;
    // callers must be ready for that.
    default:
        return {};
    }
}

} // namespace qv
