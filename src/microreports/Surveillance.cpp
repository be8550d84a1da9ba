#include "microreports/Surveillance.h"
#include "db/Beside.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/FreedMemory.h"
#include "frame/core/basText.h"
#include <QLocale>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>


namespace microreports {

namespace surveillance {

// The generic results of the General grid, by test name, and their columns.
// The generic results' columns of the General lines, from this one on.
constexpr int FirstGenericColumn = 37;

const QList<std::pair<const char*, int>>& genericColumns()
{
    static const QList<std::pair<const char*, int>> names = {
        {"FluidAppearance0", 37}, {"FluidAppearance1", 38}, {"FluidGram", 39},      {"FluidGram(2)", 40},
        {"FluidZN", 41},          {"FluidLeishmans", 42},   {"FluidWetPrep", 43},   {"FluidCrystals", 44},
        {"CSFHaem0", 45},         {"CSFHaem1", 46},         {"CSFHaem2", 47},       {"CSFHaem3", 48},
        {"CSFHaem4", 49},         {"CSFHaem5", 50},         {"CSFHaem6", 51},       {"CSFHaem7", 52},
        {"CSFHaem8", 53},         {"CSFHaem9", 54},         {"CSFHaem10", 55},      {"CSFHaem11", 56},
        {"FluidGlucose", 57},     {"FluidProtein", 58},     {"FluidAlbumin", 59},   {"FluidGlobulin", 60},
        {"FluidLDH", 61},         {"FluidAmylase", 62},     {"CSFGlucose", 63},     {"CSFProtein", 64},
        {"FungalElements", 65},   {"PneumococcalAT", 66},   {"LegionellaAT", 67},   {"BATScreen", 68},
        {"BATScreenComment", 69}};
    return names;
}

// Whether a Start reads beside its sample rows and makes its tabs on threads
// of their own (see SetSurveillanceThreads): -1 as the cores allow.
std::atomic<int> threadsSet{-1};

bool onThreads()
{
    const int set = threadsSet.load(std::memory_order_relaxed);
    return set >= 0 ? set == 1 : QThread::idealThreadCount() > 1;
}

// The values every read binds: the period as whole days, then the sites.
db::Params periodAndSites(const SurveillanceQuery& q)
{
    db::Params p{QVariant(q.from), QVariant(q.to.addDays(1))};
    for (const QString& site : q.sites)
        p << site;
    return p;
}

// A month is a small share of the sites' samples, so a short period's samples
// are taken from the sample-date index as a list the sites' samples are checked
// against. A longer period holds most of the laboratory's samples, and looking
// each of them up under every site costs several times what reading the sites'
// samples and checking their dates does.
constexpr qint64 ListedPeriodDays = 62;

bool listedPeriod(const SurveillanceQuery& q) { return q.from.daysTo(q.to) < ListedPeriodDays; }

// The period's samples of the sites as P (SampleID, Site, SiteDetails), kept
// for the rest of a statement, and its values. Every statement of a period's
// read starts from the same P: taking only SampleID, SQLite's planner would
// rather look each sample of the period up under every site of its covering
// index than each in the table once. A short period's microbiology samples are
// kept first and only theirs are matched against the chosen sites: matched
// with the rest of the table, the server would compare the site of every
// microbiology sample of the year without regard to case.
std::pair<QString, db::Params> periodSamples(const SurveillanceQuery& q)
{
    const QString sites = db::marks(q.sites.size());
    if (listedPeriod(q))
        return {QStringLiteral("WITH R AS MATERIALIZED (SELECT M.SampleID, M.Site, M.SiteDetails FROM MicroSiteDetails M"
                               " WHERE M.SampleID IN (SELECT SampleID FROM Demographics"
                               " WHERE SampleDate >= ? AND SampleDate < ?)),"
                               " P AS MATERIALIZED (SELECT SampleID, Site, SiteDetails FROM R WHERE Site IN (%1)) ")
                    .arg(sites),
                periodAndSites(q)};
    return {QStringLiteral("WITH P AS MATERIALIZED (SELECT M.SampleID, M.Site, M.SiteDetails FROM MicroSiteDetails M"
                           " JOIN Demographics D ON D.SampleID = M.SampleID"
                           " WHERE D.SampleDate >= ? AND D.SampleDate < ? AND M.Site IN (%1)) ")
                .arg(sites),
            periodAndSites(q)};
}

// The result type's filter of the isolates read, on alias I.
QString isolateFilter(const SurveillanceQuery& q)
{
    if (q.result == SurveillanceResult::Positive)
        return QStringLiteral(" WHERE I.OrganismGroup <> 'Negative Results'");
    if (q.result == SurveillanceResult::Negative)
        return QStringLiteral(" WHERE I.OrganismGroup = 'Negative Results'");
    return {};
}

// The English month names of the dates written below, three letters each.
constexpr char MonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// "dd MMM yyyy" (English month names whatever the workstation's language) or
// "dd/MM/yyyy", written straight: a year's search writes half a million dates.
QString dateText(const QDate& d, bool monthName)
{
    if (!d.isValid())
        return {};
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day); // one reckoning from the day number, not one a part
    if (y < 1000 || y > 9999)
        return QLocale::c().toString(d, monthName ? QStringLiteral("dd MMM yyyy") : QStringLiteral("dd/MM/yyyy"));
    char buf[11];
    int n = 0;
    buf[n++] = char('0' + day / 10);
    buf[n++] = char('0' + day % 10);
    if (monthName) {
        buf[n++] = ' ';
        for (int k = 0; k < 3; ++k)
            buf[n++] = MonthNames[(m - 1) * 3 + k];
        buf[n++] = ' ';
    } else {
        buf[n++] = '/';
        buf[n++] = char('0' + m / 10);
        buf[n++] = char('0' + m % 10);
        buf[n++] = '/';
    }
    for (int div : {1000, 100, 10, 1})
        buf[n++] = char('0' + (y / div) % 10);
    return QString::fromLatin1(buf, n);
}

// The day of a timestamp read as its stored text: a plain "yyyy-MM-dd HH:mm:ss"
// is rewritten from its digits, anything else taken apart first.
QString storedDay(const db::Field& f, bool monthName)
{
    if (f.isNull())
        return {};
    if (f.value().typeId() == QMetaType::QDate)
        return dateText(f.value().toDate(), monthName);
    const QString s = f.toString();
    if (s.size() == 19 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && s[10] == QLatin1Char(' ')) {
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9');
        auto number = [&](int from, int length) {
            int n = 0;
            for (int i = from; i < from + length; ++i)
                n = n * 10 + (s[i].unicode() - u'0');
            return n;
        };
        if (digits) {
            const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
            if (y >= 1000 && QDate::isValid(y, m, d)) {
                QString out(monthName ? 11 : 10, Qt::Uninitialized);
                QChar* o = out.data();
                *o++ = s[8];
                *o++ = s[9];
                *o++ = monthName ? QLatin1Char(' ') : QLatin1Char('/');
                if (monthName) {
                    for (int k = 0; k < 3; ++k)
                        *o++ = QLatin1Char(MonthNames[(m - 1) * 3 + k]);
                    *o++ = QLatin1Char(' ');
                } else {
                    *o++ = s[5];
                    *o++ = s[6];
                    *o++ = QLatin1Char('/');
                }
                for (int i = 0; i < 4; ++i)
                    *o++ = s[i];
                return out;
            }
        }
    }
    return dateText(f.toDateAndTime().first, monthName);
}

QString day(const db::Field& f) { return storedDay(f, true); }

// The day of a date or timestamp read as its stored text: a plain
// "yyyy-MM-dd" (with or without its time) is taken from its digits, anything
// else taken apart first, or kept as a day. A year's rows bring a date of
// birth and two times a sample.
QDate dayOf(const db::Field& f)
{
    // A NULL typed as a date or a text holds an invalid date or an empty text.
    const int type = f.value().typeId();
    if (type == QMetaType::QDate)
        return *static_cast<const QDate*>(f.value().constData());
    if (type == QMetaType::QString) {
        const QString& s = *static_cast<const QString*>(f.value().constData());
        if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') &&
            (s.size() == 10 || s[10] == QLatin1Char(' ') || s[10] == QLatin1Char('T'))) {
            int parts[3] = {0, 0, 0};
            bool digits = true;
            for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
                const char16_t ch = s[i].unicode();
                digits = digits && ch >= u'0' && ch <= u'9';
                int& part = parts[i < 4 ? 0 : i < 7 ? 1 : 2];
                part = part * 10 + (ch - u'0');
            }
            if (digits && parts[0] >= 1000 && QDate::isValid(parts[0], parts[1], parts[2]))
                return QDate(parts[0], parts[1], parts[2]);
        }
    }
    if (f.isNull())
        return {};
    return f.toDateAndTime().first;
}

// Each text once: a long read repeats the same few texts in most of its rows.
class TextPool {
public:
    QString once(const QString& text)
    {
        auto it = m_texts.constFind(text);
        if (it == m_texts.cend())
            it = m_texts.insert(text);
        return *it;
    }

private:
    QSet<QString> m_texts;
};

// The day texts of the grids, each written once per day and form: a year's
// rows repeat a few hundred days, and each patient's date of birth on every
// sample. The sample's number is written once for all its lines and rows.
class DayTexts {
public:
    QString day(const db::Field& f) { return text(f, true); }
    QString birthDate(const db::Field& f) { return text(f, false); }
    // A laboratory number's text: a sample's General line and its working
    // rows take the same one.
    QString number(qint64 n)
    {
        if (m_numberText.isNull() || n != m_number) {
            m_number = n;
            m_numberText = numberText(n);
        }
        return m_numberText;
    }

private:
    // A whole number's decimal text, written straight (one a sample).
    static QString numberText(qint64 n)
    {
        if (n < 0)
            return QString::number(n);
        char16_t digits[20]; // a qint64 has at most 19
        char16_t* p = digits + 20;
        do {
            *--p = char16_t(u'0' + n % 10);
            n /= 10;
        } while (n > 0);
        return QString(reinterpret_cast<const QChar*>(p), digits + 20 - p);
    }
    QString text(const db::Field& f, bool monthName)
    {
        // Rows come by date: a sample's times are most often on one of the
        // last few days met, found by the stored text's first ten letters
        // without taking them apart (dates of birth vary from row to row).
        const QStringView stored = monthName ? plainDay(f) : QStringView();
        if (!stored.isEmpty())
            for (const Recent& r : m_recent)
                if (!r.text.isNull() && std::equal(r.day.begin(), r.day.end(), stored.utf16()))
                    return r.text;
        const QDate d = dayOf(f);
        if (!d.isValid())
            return {};
        if (!monthName) {
            // A year's samples bring tens of thousands of dates of birth over a
            // century: each found at its place in a table of the century's days.
            static const qint64 firstDay = QDate(1900, 1, 1).toJulianDay();
            static const qint64 days = QDate(2050, 1, 1).toJulianDay() - firstDay;
            if (const qint64 at = d.toJulianDay() - firstDay; at >= 0 && at < days) {
                if (m_birthAt.empty())
                    m_birthAt.resize(size_t(days));
                qint32& slot = m_birthAt[size_t(at)];
                if (slot == 0) {
                    m_births.append(dateText(d, false));
                    slot = qint32(m_births.size());
                }
                return m_births[slot - 1];
            }
        }
        const qint64 key = d.toJulianDay() * 2 + (monthName ? 1 : 0);
        auto it = m_texts.constFind(key);
        if (it == m_texts.cend())
            it = m_texts.insert(key, dateText(d, monthName));
        if (!stored.isEmpty() && digitsDay(stored) == d) {
            Recent& r = m_recent[m_next++ % m_recent.size()];
            std::copy_n(stored.utf16(), r.day.size(), r.day.begin());
            r.text = *it;
        }
        return *it;
    }
    // The first ten letters of a stored text shaped "yyyy-MM-dd", alone or
    // followed by its time; empty for any other field.
    static QStringView plainDay(const db::Field& f)
    {
        if (f.value().typeId() != QMetaType::QString)
            return {};
        const QString& s = *static_cast<const QString*>(f.value().constData());
        if (s.size() < 10 || (s.size() > 10 && s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')))
            return {};
        return QStringView(s).first(10);
    }
    // The day those letters' digits name; invalid when they are not all digits.
    static QDate digitsDay(QStringView t)
    {
        int parts[3] = {0, 0, 0};
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t ch = t[i].unicode();
            if (ch < u'0' || ch > u'9')
                return {};
            int& part = parts[i < 4 ? 0 : i < 7 ? 1 : 2];
            part = part * 10 + (ch - u'0');
        }
        return QDate(parts[0], parts[1], parts[2]);
    }
    // A day met lately: the letters it was stored as, and its text (null
    // while the place is unused).
    struct Recent {
        std::array<char16_t, 10> day{};
        QString text;
    };
    QHash<qint64, QString> m_texts;
    // Each day's place in the texts of the dates of birth met, plus one.
    std::vector<qint32> m_birthAt;
    QStringList m_births;
    std::array<Recent, 4> m_recent;
    unsigned m_next = 0;
    qint64 m_number = 0;
    QString m_numberText;
};

QString birthDate(const db::Field& f) { return storedDay(f, false); }

QString firstField(const db::Field& f)
{
    const QString text = f.toString();
    const QChar* const begin = text.constData();
    for (const QChar* p = begin, *end = begin + text.size(); p < end; ++p)
        if (*p == QLatin1Char('|'))
            return text.left(p - begin);
    return text;
}

// A text as a key compared without regard to case. Its hash is taken once,
// from the folded characters without building the folded text, and compared
// before the texts are.
struct CaseBlind {
    explicit CaseBlind(const QString& t) : text(t), folded(foldedHash(t)) {}
    QString text;
    size_t folded;

    static size_t foldedHash(const QString& text)
    {
        size_t h = 0;
        const QChar* p = text.constData();
        const QChar* end = p + text.size();
        while (p < end) {
            char32_t c = p->unicode();
            if (c < 0x80) {
                if (c - U'A' < 26u)
                    c += U'a' - U'A';
            } else {
                if (p->isHighSurrogate() && p + 1 < end && p[1].isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(*p, p[1]);
                    ++p;
                }
                c = QChar::toCaseFolded(c);
            }
            ++p;
            h = h * 31 + c;
        }
        return h;
    }
    friend bool operator==(const CaseBlind& a, const CaseBlind& b)
    {
        return a.folded == b.folded && (a.text == b.text || a.text.compare(b.text, Qt::CaseInsensitive) == 0);
    }
};

size_t qHash(const CaseBlind& key, size_t seed = 0) { return ::qHash(quint64(key.folded), seed); }

// A chart's newest feed row: its phone number and when it was amended (as
// stored; taken apart only when the chart has a second row).
struct ChartPhone {
    QString phone, amended;
};

struct IsolateRecord {
    int number = 0;
    QString group, name, qualifier, code, rsi, result;
};

QString folded(const QString& text) { return text.trimmed().toCaseFolded(); }

// The folded form of each text met, made once: a period's rows bring the same
// few sites, sexes and organism groups over and over.
class FoldedTexts {
public:
    const QString& of(const QString& text)
    {
        auto it = m_folded.constFind(text);
        if (it == m_folded.cend())
            it = m_folded.insert(text, folded(text));
        return *it;
    }

private:
    QHash<QString, QString> m_folded;
};

} // namespace surveillance

const QList<SurveillanceColumn>& GeneralColumns()
{
    static const QList<SurveillanceColumn> cols = {
        {QStringLiteral("Sample Date"), 1200},      {QStringLiteral("Date Received"), 1200},
        {QStringLiteral("Date Validated"), 1200},   {QStringLiteral("laboratory Number"), 1200},
        {QStringLiteral("Chart Number"), 1000},     {QStringLiteral("Name"), 2000},
        {QStringLiteral("DOB"), 1000},              {QStringLiteral("Age"), 800},
        {QStringLiteral("Sex"), 500},               {QStringLiteral("Address"), 3000},
        {QStringLiteral("EirCode"), 1000},          {QStringLiteral("Phone"), 1000},
        {QStringLiteral("GP"), 2000},               {QStringLiteral("Location"), 2000},
        {QStringLiteral("Consultant"), 1000},       {QStringLiteral("Scientist Comments"), 2000},
        {QStringLiteral("Consultant Comments"), 2000}, {QStringLiteral("Site"), 1000},
        {QStringLiteral("Site Details"), 1000},     {QStringLiteral("Organism Name"), 2000},
        {QStringLiteral("Result"), 1000},           {QStringLiteral("WCC"), 1000},
        {QStringLiteral("Cell Count"), 1000},       {QStringLiteral("WCC/CMM"), 1000},
        {QStringLiteral("RCC/CMM"), 1000},          {QStringLiteral("Appearance"), 1000},
        {QStringLiteral("Gram Stain"), 1000},       {QStringLiteral("Glocose mmol/L"), 1000},
        {QStringLiteral("Proteing/L"), 1000},       {QStringLiteral("Crystal"), 1000},
        {QStringLiteral("Rota"), 1250},             {QStringLiteral("Adeno"), 1250},
        {QStringLiteral("Crypo"), 1500},            {QStringLiteral("Giardia"), 1000},
        {QStringLiteral("GDH"), 1000},              {QStringLiteral("Toxin"), 1270},
        {QStringLiteral("PCR"), 3680},              {QStringLiteral("F.Cell Count"), 1000},
        {QStringLiteral("F.Appearance"), 1000},     {QStringLiteral("F.GramStain1"), 1000},
        {QStringLiteral("F.GramStain2"), 1000},     {QStringLiteral("F.ZN"), 1000},
        {QStringLiteral("F.Leishmans"), 1000},      {QStringLiteral("F.WetPrep"), 1000},
        {QStringLiteral("F.Crystal"), 1000},        {QStringLiteral("RCC1"), 1000},
        {QStringLiteral("RCC2"), 1000},             {QStringLiteral("RCC3"), 1000},
        {QStringLiteral("WCC1"), 1000},             {QStringLiteral("WCC2"), 1000},
        {QStringLiteral("WCC3"), 1000},             {QStringLiteral("Polymorphic1"), 1000},
        {QStringLiteral("Polymorphic2"), 1000},     {QStringLiteral("Polymorphic3"), 1000},
        {QStringLiteral("Mononucleated1"), 1000},   {QStringLiteral("Mononucleated2"), 1000},
        {QStringLiteral("Mononucleated3"), 1000},   {QStringLiteral("FluidGlucose"), 1000},
        {QStringLiteral("FluidProtein"), 1000},     {QStringLiteral("FluidAlbumin"), 1000},
        {QStringLiteral("FluidGlobulin"), 1000},    {QStringLiteral("FluidLDH"), 1000},
        {QStringLiteral("FluidAmylase"), 1000},     {QStringLiteral("CSFGlucose"), 1000},
        {QStringLiteral("CSFProtein"), 1000},       {QStringLiteral("FungalElements"), 1250},
        {QStringLiteral("PneumococcalAT"), 1000},   {QStringLiteral("LegionellaAT"), 1250},
        {QStringLiteral("BATScreen"), 1500},        {QStringLiteral("BATScreenComment"), 1000}};
    return cols;
}

int GeneralColumnCount(int antibioticCodes)
{
    return std::max(GeneralGridColumns, GeneralFixedColumns + 2 * antibioticCodes);
}

namespace surveillance {

// The columns of the period's sample read. 0 to 13 are those the working grids'
// rows share (see sharedResultCells).
namespace sc {
enum : int {
    SampleId = 0, SampleDate = 1, Received = 2, Chart = 3, Name = 4, DoB = 5, Age = 6, Sex = 7, Address = 8,
    GP = 9, Ward = 10, Clinician = 11, Site = 12, SiteDetails = 13,
    UrineWCC = 14, UrineRCC = 15, UrineGlucose = 16, UrineProtein = 17, UrineCrystals = 18,
    CsfWCC = 19, CsfAppearance = 20,
    FaecesGram = 21, Rota = 22, Adeno = 23, Crypto = 24, Giardia = 25, GDH = 26, Toxin = 27, PCR = 28,
    ScientistComment = 29, ConsultantComment = 30,
    ValidatedD = 31, Phone = 32, HasD = 33, HasA = 34, ValidatedA = 35,
    GDHDetail = 36, PCRDetail = 37, OB0 = 38, OB1 = 39, OB2 = 40, HPylori = 41, CDiffCulture = 42, UrineCasts = 43,
    HasFaeces = 44
};
} // namespace sc

// The generic results counted on the Other Counts tab rather than shown.
const QString RedSub = QStringLiteral("redsub");
const QString RSV = QStringLiteral("rsv");

} // namespace surveillance

namespace surveillance {

// Values appended by one thread and read meanwhile by others, each below a
// count the writer has published (see SampleRows::published). A value never
// moves once appended; when the table of chunks is full a larger copy takes
// its place and the old one is kept until the end, so a reader holding it
// still finds every chunk it had.
template <typename T, qsizetype PerChunk>
class StableList {
public:
    StableList() = default;
    StableList(const StableList&) = delete;
    StableList& operator=(const StableList&) = delete;

    // Writer only.
    void append(T value)
    {
        if (m_size % PerChunk == 0)
            addChunk();
        m_chunks.back()[m_size % PerChunk] = std::move(value);
        ++m_size;
    }
    T& at(qsizetype i) { return m_chunks[size_t(i / PerChunk)][i % PerChunk]; }
    qsizetype size() const { return m_size; }

    // Any thread, below the published count.
    const T& operator[](qsizetype i) const { return m_table.load(std::memory_order_acquire)[i / PerChunk][i % PerChunk]; }

private:
    void addChunk()
    {
        const size_t chunks = m_chunks.size();
        if (chunks == m_capacity) {
            const size_t capacity = std::max<size_t>(16, 2 * m_capacity);
            auto table = std::make_unique<T*[]>(capacity);
            for (size_t k = 0; k < chunks; ++k)
                table[k] = m_chunks[k].get();
            m_table.store(table.get(), std::memory_order_release);
            m_tables.push_back(std::move(table));
            m_capacity = capacity;
        }
        m_chunks.push_back(std::make_unique<T[]>(PerChunk));
        m_tables.back()[chunks] = m_chunks.back().get();
    }

    std::atomic<T**> m_table{nullptr};
    std::vector<std::unique_ptr<T*[]>> m_tables;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_capacity = 0;
    qsizetype m_size = 0;
};

using SharedFields = StableList<db::Field, 4096>;

// The day of a date or timestamp as a number (see dayOf).
qint64 julianDayOf(const db::Field& f) { return dayOf(f).toJulianDay(); }

// One sample row of the read: its fields by column number (r[sc::Chart]).
class SampleRef {
public:
    SampleRef(const SharedFields* shared, const db::Field* own, const qint32* fields)
        : m_shared(shared), m_own(own), m_slots(fields)
    {
    }
    const db::Field& operator[](int c) const
    {
        const qint32 s = m_slots[c];
        return s >= 0 ? (*m_shared)[s] : m_own[-1 - s];
    }

private:
    const SharedFields* m_shared;
    const db::Field* m_own;
    const qint32* m_slots;
};

// The period's sample rows. A year holds over 100,000 samples of some 45
// fields each, most of them empty or repeating a few hundred days and the
// same sites, wards, requesters and findings: a row keeps a number per field,
// naming either a value kept once for all rows or one of the row's own
// (number, name, address, comments), and the rows are kept in blocks so that
// the walk can let go of them as it goes. Rows are appended by one thread
// and may be read meanwhile by others, each row once it is published.
class SampleRows {
public:
    static constexpr qsizetype RowsPerBlock = 64;
    // How a column's values are kept.
    enum class Keep { Own, Text, Day };

    // Answers whether the row ended a block (which is then published).
    template <typename KeepOf>
    bool append(const db::Row& r, KeepOf keepOf)
    {
        if (m_columns == 0) {
            m_columns = int(r.count());
            m_shared.append(db::Field()); // slot 0: the empty field
            m_last.resize(m_columns);
        }
        if (m_count % RowsPerBlock == 0) {
            m_blocks.append(Block());
            m_blocks.at(m_blocks.size() - 1).fields.reserve(RowsPerBlock * m_columns);
        }
        Block& block = m_blocks.at(m_blocks.size() - 1);
        for (int c = 0; c < m_columns; ++c) {
            const db::Field& f = r[c];
            if (f.isNull()) {
                block.fields.append(0);
                continue;
            }
            switch (keepOf(c)) {
            case Keep::Own:
                block.fields.append(-1 - qint32(block.own.size()));
                block.own.append(f);
                break;
            case Keep::Text: {
                // Rows come by date: most often a field is the row above's.
                Last& last = m_last[size_t(c)];
                const QString text = f.toString();
                if (last.slot <= 0 || text != last.text)
                    last = {text, 0, sharedText(text)};
                block.fields.append(last.slot);
                break;
            }
            case Keep::Day: {
                Last& last = m_last[size_t(c)];
                const qint64 day = julianDayOf(f);
                if (last.slot <= 0 || day != last.day)
                    last = {{}, day, sharedDay(day)};
                block.fields.append(last.slot);
                break;
            }
            }
        }
        ++m_count;
        // A reader waits for a block's last row before it reads the block: the
        // writer may still grow its lists until then.
        if (m_count % RowsPerBlock != 0)
            return false;
        m_published.store(m_count, std::memory_order_release);
        return true;
    }
    // Every row is in: the last block is published, however short.
    void finish()
    {
        m_published.store(m_count, std::memory_order_release);
        m_finished.store(true, std::memory_order_release);
    }
    // The rows readable by any thread, and whether no more will come (read
    // first, then published).
    qsizetype published() const { return m_published.load(std::memory_order_acquire); }
    bool finished() const { return m_finished.load(std::memory_order_acquire); }

    qsizetype size() const { return published(); }
    SampleRef operator[](qsizetype i) const
    {
        const Block& b = m_blocks[i / RowsPerBlock];
        return {&m_shared, b.own.constData(), b.fields.constData() + (i % RowsPerBlock) * m_columns};
    }
    // Lets go of the block of rows that row i ends (the writer's thread, once
    // every reader has passed it).
    void releaseThrough(qsizetype i)
    {
        if ((i + 1) % RowsPerBlock == 0 || i + 1 == published())
            m_blocks.at(i / RowsPerBlock) = Block();
    }

    class const_iterator {
    public:
        const_iterator(const SampleRows* rows, qsizetype i) : m_rows(rows), m_i(i) {}
        SampleRef operator*() const { return (*m_rows)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_i != other.m_i; }

    private:
        const SampleRows* m_rows;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Block {
        QList<qint32> fields;
        QList<db::Field> own;
    };
    qint32 sharedText(const QString& text)
    {
        auto it = m_textSlot.constFind(text);
        if (it == m_textSlot.cend()) {
            it = m_textSlot.insert(text, qint32(m_shared.size()));
            m_shared.append(db::Field(QVariant(text)));
        }
        return *it;
    }
    qint32 sharedDay(qint64 julianDay)
    {
        auto it = m_daySlot.constFind(julianDay);
        if (it == m_daySlot.cend()) {
            it = m_daySlot.insert(julianDay, qint32(m_shared.size()));
            m_shared.append(db::Field(QVariant(QDate::fromJulianDay(julianDay))));
        }
        return *it;
    }
    // A column's value on the row before, and where it is kept.
    struct Last {
        QString text;
        qint64 day = 0;
        qint32 slot = 0;
    };

    StableList<Block, 1024> m_blocks;
    SharedFields m_shared;
    QHash<QString, qint32> m_textSlot;
    QHash<qint64, qint32> m_daySlot;
    std::vector<Last> m_last;
    qsizetype m_count = 0;
    std::atomic<qsizetype> m_published{0};
    std::atomic<bool> m_finished{false};
    int m_columns = 0;
};

} // namespace surveillance

struct SurveillanceRead {
    // One row per sample (columns as numbered in sc), sample date newest first.
    surveillance::SampleRows samples;
    // Per sample, by isolate number then antibiotic code: one record per
    // sensitivity, or one for an isolate without any.
    QHash<qint64, QList<surveillance::IsolateRecord>> isolates;
    // Per sample: the folded test name and result of each generic result read.
    QHash<qint64, QList<std::pair<QString, QString>>> generics;
    // A long period's phone numbers (its sample rows then hold none): the
    // phone of each chart's newest feed row, charts compared without regard to
    // case.
    bool phonesByChart = false;
    QHash<surveillance::CaseBlind, surveillance::ChartPhone> phoneOfChart;
};

namespace surveillance {

// What the period's read takes beside its sample rows.
struct BesideRows {
    QHash<qint64, QList<IsolateRecord>> isolates;
    QHash<qint64, QList<std::pair<QString, QString>>> generics;
};

// The isolates, sensitivities and generic results of the period's samples of
// the sites, each in one statement.
BesideRows readBeside(db::Connection& c, const SurveillanceQuery& q, const std::pair<QString, db::Params>& period)
{
    BesideRows out;
    const QString& samples = period.first;
    QString isolatesSql = samples + QStringLiteral("SELECT I.SampleID, I.IsolateNumber, I.OrganismGroup, I.OrganismName,"
                                                   " I.Qualifier, S.AntibioticCode, S.RSI, S.Result FROM P"
                                                   " JOIN Isolates I ON I.SampleID = P.SampleID"
                                                   " LEFT JOIN Sensitivities S ON S.SampleID = I.SampleID"
                                                   " AND S.IsolateNumber = I.IsolateNumber");
    isolatesSql += isolateFilter(q) + QStringLiteral(" ORDER BY I.SampleID, I.IsolateNumber, S.AntibioticCode");
    // The rows come by sample and isolate: a sample's records are gathered and
    // kept in one list made to their number once its last row is read, and
    // the isolate's texts repeated on each of its sensitivity rows are kept
    // once.
    qint64 listed = -1;
    std::vector<IsolateRecord> records;
    const auto keepRecords = [&] {
        if (records.empty())
            return;
        out.isolates.insert(listed, QList<IsolateRecord>(std::make_move_iterator(records.begin()),
                                                         std::make_move_iterator(records.end())));
        records.clear();
    };
    // The same organisms, codes and results come on most rows: each text once.
    TextPool texts;
    db::forEach(c, isolatesSql, period.second, [&](const db::Row& r) {
        const qint64 id = r[0].toLongLong();
        if (id != listed) {
            keepRecords();
            listed = id;
        }
        IsolateRecord rec{r[1].toInt(), {}, {}, {}, texts.once(r[5].toString()), texts.once(r[6].toString()),
                          texts.once(r[7].toString())};
        if (!records.empty() && records.back().number == rec.number) {
            const IsolateRecord& before = records.back();
            rec.group = before.group;
            rec.name = before.name;
            rec.qualifier = before.qualifier;
        } else {
            rec.group = texts.once(r[2].toString());
            rec.name = texts.once(r[3].toString());
            rec.qualifier = texts.once(r[4].toString());
        }
        records.push_back(std::move(rec));
        return true;
    });
    keepRecords();

    db::Params genericNames;
    for (const auto& [name, col] : genericColumns())
        genericNames << QString::fromLatin1(name);
    genericNames << QStringLiteral("RedSub") << QStringLiteral("RSV");
    const QString genericSql = samples + QStringLiteral("SELECT G.SampleID, G.TestName, G.Result FROM P"
                                                        " JOIN GenericResults G ON G.SampleID = P.SampleID"
                                                        " WHERE G.TestName IN (%1)")
                                             .arg(db::marks(genericNames.size()));
    QHash<QString, QString> foldedNames;
    db::forEach(c, genericSql, period.second + genericNames, [&](const db::Row& r) {
        const QString name = r[1].toString();
        auto known = foldedNames.constFind(name);
        if (known == foldedNames.cend())
            known = foldedNames.insert(name, folded(name));
        out.generics[r[0].toLongLong()].append({*known, texts.once(r[2].toString())});
        return true;
    });
    return out;
}

// The phone number of the newest feed row of each chart the period's samples of
// the sites have, in one statement that finds the charts itself, so it need not
// wait for the sample rows. Charts are compared without regard to case, as the
// short period's lookup does; a row without its time is taken only when the
// chart has no other.
QHash<CaseBlind, ChartPhone> readChartPhones(db::Connection& c, const SurveillanceQuery& q)
{
    QHash<CaseBlind, ChartPhone> out;
    const QString sql = QStringLiteral("SELECT F.Chart, F.PatMobile, %1 FROM PatientIFs F WHERE F.Chart IN"
                                       " (SELECT D.Chart FROM MicroSiteDetails M"
                                       " JOIN Demographics D ON D.SampleID = M.SampleID"
                                       " WHERE D.SampleDate >= ? AND D.SampleDate < ? AND M.Site IN (%2)"
                                       " AND D.Chart <> '')")
                            .arg(c.dialect().castText(QStringLiteral("F.DateTimeAmended")), db::marks(q.sites.size()));
    db::forEach(c, sql, periodAndSites(q), [&](const db::Row& r) {
        const CaseBlind chart(r[0].toString());
        auto kept = out.find(chart);
        if (kept == out.end()) {
            out.insert(chart, ChartPhone{r[1].toString(), r[2].toString()});
            return true;
        }
        const auto amended = r[2].toDateAndTime();
        const auto before = db::Field(QVariant(kept->amended)).toDateAndTime();
        if (amended.first.isValid() && (!before.first.isValid() || amended > before))
            *kept = ChartPhone{r[1].toString(), r[2].toString()};
        return true;
    });
    return out;
}

// What a caller does while the period's rows come, on the reading thread:
// `besideIn` once the isolates, generic results and phone numbers are in the
// read (while the sample rows still come when they are in first, else after
// the last), `blockIn` after each block of sample rows. Given `eachRow`, the
// rows read beside are read first and each sample row is handed over as it
// is read instead of being kept: the read's sample rows stay empty.
struct Following {
    std::function<void()> besideIn;
    std::function<void()> blockIn;
    std::function<void(const db::Row&)> eachRow;
};

// Reads the period into `out`, whose sample rows are finished (SampleRows::
// finish) however the read ends.
void readPeriodInto(const SurveillanceQuery& q, SurveillanceRead& out, const Following& following = {})
{
    if (q.sites.isEmpty()) {
        out.samples.finish();
        return;
    }
    const auto period = periodSamples(q);
    // Times are read as their stored text, which is taken apart here without
    // the driver building a local date and time for each of a year's values.
    const db::Dialect& d = db::Cnxn(0).dialect();

    // The isolates and generic results of the period's samples are read beside
    // the samples themselves, on a connection of their own. A long period's
    // samples come from many charts: their phone numbers are read on a third
    // connection meanwhile rather than looked up per sample. With one core
    // the reads would only take turns: the isolates and generic results are
    // read first, on the site's own connection, and each sample row brings its
    // chart's phone number from the feed's index of charts and times (a
    // year's charts kept and looked up here cost a Start on one core about a
    // tenth more at full volume).
    const bool alongside = onThreads() && !following.eachRow;
    const bool phoneInRow = listedPeriod(q) || !alongside;
    std::optional<db::Beside<BesideRows>> beside;
    std::optional<BesideRows> besideRead;
    std::optional<db::Beside<QHash<CaseBlind, ChartPhone>>> phones;
    try {
        if (alongside) {
            beside.emplace(0, [q, period](db::Connection& c) { return readBeside(c, q, period); });
            if (!phoneInRow)
                phones.emplace(0, [q](db::Connection& c) { return readChartPhones(c, q); });
        } else {
            besideRead = readBeside(db::Cnxn(0), q, period);
        }
    } catch (...) {
        out.samples.finish();
        throw;
    }

    // One row per sample; its validation rows of sections D and A and the phone
    // number of the chart's newest feed row beside it. The period's samples of
    // the sites are found first and kept: with the tables beside them in one
    // join the server's planner started from every microbiology sample.
    const QString samplesSql = period.first + QStringLiteral(
        "SELECT D.SampleID, %4, %5, D.Chart, D.PatName, %6, D.Age, D.Sex, D.Addr0, D.GP,"
        " D.Ward, D.Clinician, P.Site, P.SiteDetails, U.WCC, U.RCC, U.Glucose, U.Protein, U.Crystals,"
        " C.WCC0, C.Appearance0, F.Gram, F.Rota, F.Adeno, F.Cryptosporidium, F.GiardiaLambila, F.GDH,"
        " F.ToxinAB, F.PCR, OC.Comment AS ScientistComment, OK.Comment AS ConsultantComment,"
        " %7 AS ValidatedD,"
        " %3 AS PatMobile,"
        " VD.SampleID AS HasD, VA.SampleID AS HasA, %8 AS ValidatedA,"
        " F.GDHDetail, F.PCRDetail, F.OB0, F.OB1, F.OB2, F.HPylori, F.CDiffCulture, U.Casts, F.SampleID AS HasFaeces"
        " FROM P JOIN Demographics D ON D.SampleID = P.SampleID"
        " LEFT JOIN Urine U ON U.SampleID = D.SampleID"
        " LEFT JOIN Faeces F ON F.SampleID = D.SampleID"
        " LEFT JOIN CSFResults C ON C.SampleID = D.SampleID"
        " LEFT JOIN Observations OC ON OC.SampleID = D.SampleID AND OC.Discipline = 'MicroCS'"
        " LEFT JOIN Observations OK ON OK.SampleID = D.SampleID AND OK.Discipline = 'MicroConsultant'"
        " LEFT JOIN PrintValidLog VD ON VD.SampleID = D.SampleID AND VD.Department = 'D'"
        " LEFT JOIN PrintValidLog VA ON VA.SampleID = D.SampleID AND VA.Department = 'A'"
        " ORDER BY D.SampleDate DESC, D.SampleID")
                                   .arg(phoneInRow ? QStringLiteral(
                                                              "(SELECT PF.PatMobile FROM PatientIFs PF WHERE PF.Chart = D.Chart"
                                                              " AND D.Chart <> '' ORDER BY PF.DateTimeAmended DESC NULLS LAST"
                                                              " LIMIT 1)")
                                                        : QStringLiteral("NULL"))
                                   .arg(d.castText(QStringLiteral("D.SampleDate")), d.castText(QStringLiteral("D.RecDate")),
                                        d.castText(QStringLiteral("D.DoB")), d.castText(QStringLiteral("VD.ValidatedDateTime")),
                                        d.castText(QStringLiteral("VA.ValidatedDateTime")));
    // A year's rows repeat a few hundred days and the same sites, wards,
    // requesters and findings over and over: the dates are kept as days and
    // each such text once.
    bool besideTaken = false;
    const auto takeBeside = [&] {
        besideTaken = true;
        BesideRows more = beside ? beside->get() : std::move(*besideRead);
        out.isolates = std::move(more.isolates);
        out.generics = std::move(more.generics);
        if (phones) {
            out.phoneOfChart = phones->get();
            out.phonesByChart = true;
        }
        if (following.besideIn)
            following.besideIn();
    };
    try {
        if (following.eachRow) {
            takeBeside();
            db::forEach(db::Cnxn(0), samplesSql, period.second, [&](const db::Row& r) {
                following.eachRow(r);
                return true;
            });
        } else {
            db::forEach(db::Cnxn(0), samplesSql, period.second, [&](const db::Row& r) {
                const bool blockEnded = out.samples.append(r, [](int c) {
                    switch (c) {
                    case sc::SampleDate:
                    case sc::Received:
                    case sc::DoB:
                    case sc::ValidatedD:
                    case sc::ValidatedA:
                        return SampleRows::Keep::Day;
                    case sc::SampleId:
                    case sc::Chart:
                    case sc::Name:
                    case sc::Address:
                    case sc::ScientistComment:
                    case sc::ConsultantComment:
                    case sc::Phone:
                    case sc::HasD:
                    case sc::HasA:
                    case sc::HasFaeces:
                        return SampleRows::Keep::Own;
                    default:
                        return SampleRows::Keep::Text;
                    }
                });
                if (blockEnded) {
                    if (!besideTaken && following.besideIn && (!beside || beside->ready()) && (!phones || phones->ready()))
                        takeBeside();
                    if (following.blockIn)
                        following.blockIn();
                }
                return true;
            });
        }
    } catch (...) {
        out.samples.finish();
        throw;
    }
    out.samples.finish();
    // The isolates, generic results and phone numbers, when the sample rows
    // came first.
    if (!besideTaken)
        takeBeside();
}

std::shared_ptr<SurveillanceRead> readPeriod(const SurveillanceQuery& q)
{
    auto out = std::make_shared<SurveillanceRead>();
    readPeriodInto(q, *out);
    return out;
}

} // namespace surveillance

std::shared_ptr<const SurveillanceRead> ReadSurveillance(const SurveillanceQuery& q)
{
    return surveillance::readPeriod(q);
}

namespace surveillance {

// Lets go of a sample's isolates and generic results.
void releaseBeside(SurveillanceRead& read, qint64 id)
{
    if (const auto it = read.isolates.find(id); it != read.isolates.end())
        it.value() = QList<IsolateRecord>();
    if (const auto it = read.generics.find(id); it != read.generics.end())
        it.value() = QList<std::pair<QString, QString>>();
}

// Lets go of sample i of the read once all that is made of it has been made:
// its isolates and generic results, and its block of sample rows when it ends
// one.
void releaseSample(SurveillanceRead& read, qsizetype i)
{
    const qint64 id = read.samples[i][sc::SampleId].toLongLong();
    read.samples.releaseThrough(i);
    releaseBeside(read, id);
}

// The read's samples walked once, each handed to `each` with its place and
// row. Given `release` (the read itself, owned by the caller alone), each
// block of sample rows and each sample's isolates and generic results are let
// go of once `each` has had them, so what is made of a year's rows takes the
// memory they leave instead of adding to it.
template <typename Each>
void walkSamples(const SurveillanceRead& read, SurveillanceRead* release, Each each)
{
    for (qsizetype i = 0; i < read.samples.size(); ++i) {
        each(i, read.samples[i]);
        if (release)
            releaseSample(*release, i);
    }
}

// The General lines, made a sample at a time in the read's order.
class GeneralLines {
public:
    GeneralLines(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset, DayTexts& days)
        : m_read(read), m_q(q), m_offset(qint64(microOffset)), m_validatedOnly(q.result != SurveillanceResult::All),
          m_days(days), m_base(GeneralFixedColumns)
    {
        for (const auto& [name, col] : genericColumns()) {
            Q_ASSERT(col >= FirstGenericColumn);
            m_genericColumn.insert(folded(QLatin1String(name)), col);
        }
        m_out.lines.reserve(read.samples.size() + read.samples.size() / 2);
    }

    // The lines of one sample row of the read (a SampleRef, or the row as read).
    template <typename Fields>
    void add(const Fields& r)
    {
        // "Positive" and "Negative" list validated samples only: those with a
        // section D or A validation row.
        if (m_validatedOnly && r[sc::HasD].isNull() && r[sc::HasA].isNull())
            return;
        const qint64 id = r[sc::SampleId].toLongLong();
        const auto found = m_read.isolates.constFind(id);
        static const QList<IsolateRecord> none{IsolateRecord{}};
        if (found == m_read.isolates.cend() && m_validatedOnly)
            return; // "Positive" and "Negative" list isolates only
        const QList<IsolateRecord>& records = found == m_read.isolates.cend() ? none : found.value();

        // The validation date is the sample's section D row, else its section A
        // row, so a sample logged in both is still listed once.
        // Columns 10, 19 and 20 are never set here and the others but the
        // generic results are set for every sample. The last line of the
        // sample before took the cells themselves.
        // The cells are written in place, the list made ready once.
        QString* const base = m_base.data();
        for (int col : std::as_const(m_genericSet))
            base[col] = QString();
        m_genericSet.clear();
        base[0] = m_days.day(r[sc::SampleDate]);
        base[1] = m_days.day(r[sc::Received]);
        base[2] = m_days.day(r[sc::HasD].isNull() ? r[sc::ValidatedA] : r[sc::ValidatedD]);
        base[3] = m_days.number(id - m_offset);
        base[6] = m_days.birthDate(r[sc::DoB]);
        // The cells that show a field's text as read.
        static constexpr std::pair<int, int> asRead[] = {
            {4, sc::Chart},           {5, sc::Name},
            {7, sc::Age},             {8, sc::Sex},
            {9, sc::Address},         {12, sc::GP},
            {13, sc::Ward},           {14, sc::Clinician},
            {15, sc::ScientistComment}, {16, sc::ConsultantComment},
            {17, sc::Site},           {18, sc::SiteDetails},
            {23, sc::CsfWCC},         {25, sc::CsfAppearance},
            {26, sc::FaecesGram},     {27, sc::UrineGlucose},
            {28, sc::UrineProtein},   {29, sc::UrineCrystals}};
        for (const auto& [col, field] : asRead)
            base[col] = r[field].toString();
        if (!m_read.phonesByChart) {
            base[11] = r[sc::Phone].toString();
        } else {
            const auto phone = m_read.phoneOfChart.constFind(CaseBlind(base[4]));
            base[11] = phone == m_read.phoneOfChart.cend() ? QString() : phone->phone;
        }
        base[21] = firstField(r[sc::UrineWCC]);
        base[22] = firstField(r[sc::UrineRCC]);
        base[24] = base[22];
        for (int k = 0; k < 7; ++k)
            base[30 + k] = firstField(r[sc::Rota + k]);
        // Past the cells set for every sample only the generic results' own
        // cells can hold a text.
        qsizetype baseCells = FirstGenericColumn;
        if (const auto g = m_read.generics.constFind(id); g != m_read.generics.cend())
            for (const auto& [name, value] : g.value())
                if (const int col = m_genericColumn.value(name, -1); col >= 0) {
                    base[col] = value;
                    m_genericSet.append(col);
                    baseCells = std::max<qsizetype>(baseCells, col + 1);
                }
        bool copy = false;
        switch (m_q.copy) {
        case SurveillanceCopy::GP: copy = !r[sc::GP].trimmed().isEmpty(); break;
        case SurveillanceCopy::Clinician: copy = !r[sc::Clinician].trimmed().isEmpty(); break;
        case SurveillanceCopy::Ward: copy = r[sc::Ward].trimmed().compare(m_q.ward.trimmed(), Qt::CaseInsensitive) == 0; break;
        case SurveillanceCopy::None: break;
        }

        // A line keeps its cells up to the last that has a text.
        while (baseCells > 0 && base[baseCells - 1].isEmpty())
            --baseCells;
        // The sample's last line takes the cells themselves rather than a copy.
        qsizetype lastLine = -1;
        {
            const QString* group = &m_previousGroup;
            qint64 sample = m_previousSample;
            for (qsizetype k = 0; k < records.size(); ++k) {
                if (m_q.fluCovid || !(id == sample && records[k].group == *group))
                    lastLine = k;
                sample = id;
                group = &records[k].group;
            }
        }
        for (qsizetype k = 0; k < records.size(); ++k) {
            const IsolateRecord& rec = records[k];
            ++m_out.records;
            const bool newLine = m_q.fluCovid || !(id == m_previousSample && rec.group == m_previousGroup);
            if (newLine) {
                const qsizetype n = std::max<qsizetype>(baseCells, !rec.qualifier.isEmpty() ? 21 : !rec.name.isEmpty() ? 20 : 0);
                SurveillanceLine line;
                if (k == lastLine) {
                    // Only as long as its texts (a year's lines are many),
                    // made so at once: the cells move into it, and those left
                    // behind are each set again by the next sample.
                    line.cells = QStringList(std::make_move_iterator(base), std::make_move_iterator(base + n));
                } else {
                    line.cells = QStringList(m_base.cbegin(), m_base.cbegin() + n);
                }
                if (n > 19)
                    line.cells[19] = rec.name;
                if (n > 20)
                    line.cells[20] = rec.qualifier;
                line.toGPClinician = copy;
                // Room for the antibiotic results of the line's records.
                qsizetype results = 0;
                for (qsizetype j = k; j < records.size() && (j == k || (!m_q.fluCovid && records[j].group == rec.group)); ++j)
                    results += records[j].code.isEmpty() ? 0 : 1;
                line.antibiotics.reserve(2 * results);
                m_out.lines.append(std::move(line));
            }
            const QString code = rec.code.trimmed();
            if (!code.isEmpty()) {
                auto spelt = m_codeOfSpelling.constFind(code);
                if (spelt == m_codeOfSpelling.cend()) {
                    const QString key = folded(code);
                    auto known = m_codeOfFolded.constFind(key);
                    if (known == m_codeOfFolded.cend()) {
                        known = m_codeOfFolded.insert(key, int(m_firstSpelling.size()));
                        m_firstSpelling << code;
                        m_foldedCodes << key;
                    }
                    spelt = m_codeOfSpelling.insert(code, known.value());
                }
                // Both cells under the code's number until its column is known.
                auto& cells = m_out.lines.last().antibiotics;
                cells.append({2 * spelt.value(), rec.rsi.trimmed()});
                cells.append({2 * spelt.value() + 1, rec.result.trimmed()});
            }
            m_previousSample = id;
            m_previousGroup = rec.group;
        }
    }

    GeneralSearch finish()
    {
        // The codes' columns in the order of their folded forms.
        QList<int> order(m_firstSpelling.size());
        for (int k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return m_foldedCodes[a] < m_foldedCodes[b]; });
        QList<int> column(order.size());
        for (int k = 0; k < order.size(); ++k) {
            column[order[k]] = GeneralFixedColumns + 2 * k;
            m_out.antibioticCodes.append(m_firstSpelling[order[k]]);
        }
        // A line's results in column order; of two results of one code the last met holds.
        for (SurveillanceLine& line : m_out.lines) {
            auto& cells = line.antibiotics;
            if (cells.isEmpty())
                continue;
            for (auto& cell : cells)
                cell.first = column[cell.first / 2] + cell.first % 2;
            std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            qsizetype kept = 0;
            for (qsizetype k = 0; k < cells.size(); ++k) {
                if (kept > 0 && cells[kept - 1].first == cells[k].first)
                    cells[kept - 1] = std::move(cells[k]);
                else if (kept++ != k)
                    cells[kept - 1] = std::move(cells[k]);
            }
            cells.resize(kept);
        }
        return std::move(m_out);
    }

private:
    const SurveillanceRead& m_read;
    const SurveillanceQuery& m_q;
    const qint64 m_offset;
    const bool m_validatedOnly;
    DayTexts& m_days;
    GeneralSearch m_out;
    QHash<QString, int> m_genericColumn;
    // The antibiotic codes as met: each spelling's code, each code's folded
    // form and first spelling. A line keeps its codes' numbers in its cells
    // until the columns are known.
    QHash<QString, int> m_codeOfSpelling;
    QHash<QString, int> m_codeOfFolded;
    QStringList m_firstSpelling, m_foldedCodes;
    qint64 m_previousSample = -1;
    QString m_previousGroup;
    // The sample's cells, but for the organism and qualifier of each line.
    QStringList m_base;
    QList<int> m_genericSet;
};

// The General lines of a read (see walkSamples for `release`).
GeneralSearch generalSearch(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset,
                            SurveillanceRead* release)
{
    if (q.sites.isEmpty())
        return {};
    DayTexts days;
    GeneralLines lines(read, q, microOffset, days);
    walkSamples(read, release, [&lines](qsizetype, const SampleRef& r) { lines.add(r); });
    return lines.finish();
}

} // namespace surveillance

GeneralSearch RunGeneralSearch(const SurveillanceQuery& q, double microOffset)
{
    const std::shared_ptr<SurveillanceRead> read = surveillance::readPeriod(q);
    return surveillance::generalSearch(*read, q, microOffset, read.get());
}

GeneralSearch RunGeneralSearch(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset)
{
    return surveillance::generalSearch(read, q, microOffset, nullptr);
}

// ---- Other Counts ----

int WholeYearsOfAge(const QDate& dob, const QDate& on)
{
    if (!dob.isValid() || !on.isValid() || dob > on)
        return -1;
    int y0 = 0, m0 = 0, d0 = 0, y1 = 0, m1 = 0, d1 = 0;
    dob.getDate(&y0, &m0, &d0);
    on.getDate(&y1, &m1, &d1);
    int years = y1 - y0;
    if (m1 < m0 || (m1 == m0 && d1 < d0))
        --years;
    return years;
}

namespace surveillance {

const QStringList& ageGroups()
{
    static const QStringList g = {QStringLiteral("0-4"), QStringLiteral("5-14"), QStringLiteral("15-44"),
                                  QStringLiteral("45-60"), QStringLiteral("60+")};
    return g;
}

} // namespace surveillance

QString AgeGroup(const QDate& dob, const QDate& on)
{
    const int y = WholeYearsOfAge(dob, on);
    const QStringList& g = surveillance::ageGroups();
    if (y < 0)
        return {};
    if (y <= 4)
        return g[0];
    if (y <= 14)
        return g[1];
    if (y <= 44)
        return g[2];
    if (y <= 60)
        return g[3];
    return g[4];
}

const QStringList& OtherCountHeadings()
{
    static const QStringList h = {
        QStringLiteral("Site"),  QStringLiteral("Age Group"), QStringLiteral("Sex"),   QStringLiteral("Rota"),
        QStringLiteral("Adeno"), QStringLiteral("OBO"),       QStringLiteral("OB1"),   QStringLiteral("OB2"),
        QStringLiteral("ToxAB"), QStringLiteral("Crypto"),    QStringLiteral("H.Pyl"), QStringLiteral("CDiff"),
        QStringLiteral("WCC"),   QStringLiteral("RCC"),       QStringLiteral("Cryst"), QStringLiteral("Casts"),
        QStringLiteral("RSub"),  QStringLiteral("RSV"),       QStringLiteral("Total")};
    return h;
}

qint64 OtherCountsRow::total() const
{
    qint64 t = 0;
    for (qint64 c : counts)
        t += c;
    return t;
}

QList<OtherCountsRow> OtherCounts(const SurveillanceQuery& q)
{
    return OtherCounts(*ReadSurveillance(q), q);
}

namespace surveillance {

// A row of the Other Counts: its site and sex folded, and its age band.
struct OtherKey {
    QString site;
    int band;
    QString sex;
    friend bool operator==(const OtherKey& a, const OtherKey& b)
    {
        return a.band == b.band && a.site == b.site && a.sex == b.sex;
    }
};

size_t qHash(const OtherKey& key, size_t seed = 0) { return qHashMulti(seed, key.site, key.band, key.sex); }

// The Other Counts, taken a sample at a time.
class OtherTally {
public:
    explicit OtherTally(const SurveillanceRead& read) : m_read(read) {}

    template <typename Fields>
    void add(const Fields& r)
    {
        // Each column counts a sample once when it holds a value, however many
        // generic results the sample has.
        static const int counted[] = {sc::Rota,   sc::Adeno,     sc::OB0,          sc::OB1,      sc::OB2,
                                      sc::Toxin,  sc::Crypto,    sc::HPylori,      sc::CDiffCulture, sc::UrineWCC,
                                      sc::UrineRCC, sc::UrineCrystals, sc::UrineCasts};
        static_assert(std::size(counted) + 2 == OtherCountColumns);
        const QString site = r[sc::Site].trimmed();
        if (site.isEmpty())
            return;
        QString sex = r[sc::Sex].trimmed();
        if (sex.isEmpty())
            sex = QStringLiteral("U");
        // The age groups are the counts' age bands (a sample without one last).
        const int ageBand = CountsAgeBand(dayOf(r[sc::DoB]), dayOf(r[sc::SampleDate]));
        const int band = ageBand < 0 ? int(ageGroups().size()) : ageBand;
        // The same few sites and sexes on every row: each folded once.
        const OtherKey id{m_folded.of(site), band, m_folded.of(sex)};
        auto it = m_index.constFind(id);
        int at;
        if (it == m_index.cend()) {
            at = int(m_out.size());
            m_index.insert(id, at);
            OtherCountsRow row;
            row.site = site;
            row.ageGroup = ageBand < 0 ? QString() : ageGroups()[ageBand];
            row.sex = sex;
            m_out.append(row);
            m_keys.append(Key{site, band, sex});
        } else {
            at = it.value();
        }
        std::array<qint64, OtherCountColumns>& counts = m_out[at].counts;
        for (size_t k = 0; k < std::size(counted); ++k)
            counts[k] += r[counted[k]].isNull() ? 0 : 1;
        bool redSub = false, rsv = false;
        if (const auto g = m_read.generics.constFind(r[sc::SampleId].toLongLong()); g != m_read.generics.cend())
            for (const auto& [name, value] : g.value()) {
                redSub = redSub || name == RedSub;
                rsv = rsv || name == RSV;
            }
        counts[OtherCountColumns - 2] += redSub ? 1 : 0;
        counts[OtherCountColumns - 1] += rsv ? 1 : 0;
    }

    // One row per site, age group and sex, ordered so.
    QList<OtherCountsRow> finish() const
    {
        QList<int> order(m_out.size());
        for (int k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int s = m_keys[a].site.compare(m_keys[b].site, Qt::CaseInsensitive);
            if (s != 0)
                return s < 0;
            if (m_keys[a].band != m_keys[b].band)
                return m_keys[a].band < m_keys[b].band;
            return m_keys[a].sex.compare(m_keys[b].sex, Qt::CaseInsensitive) < 0;
        });
        QList<OtherCountsRow> sorted;
        sorted.reserve(m_out.size());
        for (int k : order)
            sorted.append(m_out[k]);
        return sorted;
    }

private:
    struct Key {
        QString site;
        int band;
        QString sex;
    };
    const SurveillanceRead& m_read;
    FoldedTexts m_folded;
    QHash<OtherKey, int> m_index;
    QList<Key> m_keys;
    QList<OtherCountsRow> m_out;
};

} // namespace surveillance

QList<OtherCountsRow> OtherCounts(const SurveillanceRead& read, const SurveillanceQuery& q)
{
    using namespace surveillance;
    if (q.sites.isEmpty())
        return {};
    OtherTally tally(read);
    for (const SampleRef r : read.samples)
        tally.add(r);
    return tally.finish();
}

OtherCountsRow OtherCountsTotals(const QList<OtherCountsRow>& rows)
{
    OtherCountsRow t;
    t.site = QStringLiteral("Totals");
    for (const OtherCountsRow& r : rows)
        for (int k = 0; k < OtherCountColumns; ++k)
            t.counts[size_t(k)] += r.counts[size_t(k)];
    return t;
}

std::pair<int, int> SiteGroupRows(const QStringList& column0, int row)
{
    if (row <= 0 || row >= column0.size() || column0[row].isEmpty())
        return {row + 1, row};
    int last = row;
    while (last + 1 < column0.size() && column0[last + 1].isEmpty())
        ++last;
    return {row + 1, last};
}

} // namespace microreports

namespace microreports {

QStringList SurveillanceSites()
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'MicroSS' AND InUse = 1 ORDER BY ListOrder")))
        out << r[0].toString();
    return out;
}

} // namespace microreports

// ---- C & S counts ----

namespace microreports {

int CountsAgeBand(const QDate& dob, const QDate& on)
{
    const int years = WholeYearsOfAge(dob, on);
    if (years < 0)
        return -1;
    static const int lowest[5] = {0, 5, 15, 45, 61};
    int band = 0;
    while (band < 4 && years >= lowest[band + 1])
        ++band;
    return band;
}

QStringList IsolateCountLine::cells() const
{
    QStringList out{site, group, male ? QStringLiteral("Male") : QStringLiteral("Female")};
    for (int n : bands)
        out << (n > 0 ? QString::number(n) : QString());
    out << QString::number(total) << (groupTotal >= 0 ? QString::number(groupTotal) : QString())
        << (siteTotal >= 0 ? QString::number(siteTotal) : QString());
    return out;
}

namespace surveillance {

// The C & S counts as they are taken: isolate by isolate, each of a sample of
// a site, sex and age band.
class IsolateTally {
public:
    explicit IsolateTally(const QStringList& sites) : m_sites(sites), m_groups(sites.size())
    {
        // The database matches the chosen sites without regard to case.
        for (int k = 0; k < sites.size(); ++k)
            m_siteIndex.insert(folded(sites[k]), k);
    }

    // The sample whose isolates follow: -1 when its site is none of those chosen.
    int siteOf(const QString& site) { return m_siteIndex.value(m_folded.of(site), -1); }

    void add(int site, const QString& sex, int band, const QString& organismGroup)
    {
        const QString name = organismGroup.trimmed();
        Group& g = m_groups[site][m_folded.of(name)];
        if (g.name.isEmpty())
            g.name = name;
        if (band >= 0 && sex == QLatin1String("M"))
            ++g.male[size_t(band)];
        else if (band >= 0 && sex == QLatin1String("F"))
            ++g.female[size_t(band)];
    }

    QList<IsolateCountLine> lines() const
    {
        QList<IsolateCountLine> out;
        for (int s = 0; s < m_sites.size(); ++s) {
            if (m_groups[s].isEmpty())
                continue;
            const qsizetype first = out.size();
            int siteTotal = 0;
            for (const Group& g : m_groups[s]) {
                IsolateCountLine m, f;
                m.group = g.name;
                m.bands = g.male;
                f.male = false;
                f.bands = g.female;
                for (int b = 0; b < 5; ++b) {
                    m.total += m.bands[size_t(b)];
                    f.total += f.bands[size_t(b)];
                }
                m.groupTotal = m.total + f.total;
                siteTotal += m.groupTotal;
                out << m << f;
            }
            out[first].site = m_sites[s];
            out[first].siteTotal = siteTotal;
        }
        return out;
    }

private:
    struct Group {
        QString name; // as first met
        std::array<int, 5> male{}, female{};
    };
    QStringList m_sites;
    QHash<QString, int> m_siteIndex;
    QList<QMap<QString, Group>> m_groups; // per site: folded group -> counts
    FoldedTexts m_folded;
};

int bandOf(const db::Field& dob, const db::Field& sampleDate)
{
    return CountsAgeBand(dayOf(dob), dayOf(sampleDate));
}

} // namespace surveillance

QList<IsolateCountLine> IsolateCounts(const SurveillanceQuery& q)
{
    using namespace surveillance;
    if (q.sites.isEmpty())
        return {};
    // The counts alone need no more than each isolate's group with its
    // sample's site, sex and dates: one row an isolate, in the order the
    // whole period's read meets them, so a group spelt two ways is named alike.
    // The period's isolates are few beside its samples and far fewer than the
    // sites' rows of the year: they are found first (the period's samples by
    // their date joined with the isolates) and each looks up its own site, so
    // neither engine starts from every microbiology sample's site (the server
    // would otherwise hash the sites of the whole year against a few thousand
    // isolates).
    const db::Dialect& d = db::Cnxn(0).dialect();
    const QString filter = isolateFilter(q);
    const QString sql =
        QStringLiteral("WITH X AS MATERIALIZED (SELECT D.SampleID, D.Sex, %1 AS DoB, %2 AS Taken,"
                       " D.SampleDate AS SortDate, I.IsolateNumber, I.OrganismGroup"
                       " FROM Demographics D JOIN Isolates I ON I.SampleID = D.SampleID"
                       " WHERE D.SampleDate >= ? AND D.SampleDate < ?%3)"
                       " SELECT M.Site, X.Sex, X.DoB, X.Taken, X.OrganismGroup FROM X %4 WHERE M.Site IN (%5)"
                       " ORDER BY X.SortDate DESC, X.SampleID, X.IsolateNumber")
            .arg(d.castText(QStringLiteral("D.DoB")), d.castText(QStringLiteral("D.SampleDate")),
                 filter.isEmpty() ? QString() : QStringLiteral(" AND") + filter.mid(QStringLiteral(" WHERE").size()),
                 d.joinEachRow(QStringLiteral("MicroSiteDetails"), QStringLiteral("M"),
                               QStringLiteral("M.SampleID = X.SampleID")),
                 db::marks(q.sites.size()));
    IsolateTally tally(q.sites);
    db::forEach(db::Cnxn(0), sql, periodAndSites(q), [&](const db::Row& r) {
        const int site = tally.siteOf(r[0].toString());
        if (site >= 0)
            tally.add(site, r[1].trimmed().toUpper(), bandOf(r[2], r[3]), r[4].toString());
        return true;
    });
    return tally.lines();
}

namespace surveillance {

// The isolates of one sample of the read, each counted once however many
// sensitivities it has.
template <typename Fields>
void countSample(IsolateTally& tally, const SurveillanceRead& read, const Fields& r)
{
    const auto isolates = read.isolates.constFind(r[sc::SampleId].toLongLong());
    if (isolates == read.isolates.cend())
        return;
    const int site = tally.siteOf(r[sc::Site].toString());
    if (site < 0)
        return;
    const QString sex = r[sc::Sex].trimmed().toUpper();
    const int band = bandOf(r[sc::DoB], r[sc::SampleDate]);
    const IsolateRecord* previous = nullptr;
    for (const IsolateRecord& rec : isolates.value()) {
        if (previous && previous->number == rec.number)
            continue;
        previous = &rec;
        tally.add(site, sex, band, rec.group);
    }
}

} // namespace surveillance

QList<IsolateCountLine> IsolateCounts(const SurveillanceRead& read, const SurveillanceQuery& q)
{
    using namespace surveillance;
    if (q.sites.isEmpty())
        return {};
    IsolateTally tally(q.sites);
    for (const SampleRef r : read.samples)
        countSample(tally, read, r);
    return tally.lines();
}

// ---- the working grids ----

const QStringList& ResultsListHeadings()
{
    static const QStringList h = [] {
        QStringList out = {QStringLiteral("Sample Date"), QStringLiteral("Date Received"),
                           QStringLiteral("Date Validated"), QStringLiteral("laboratory Number"),
                           QStringLiteral("Chart Number"), QStringLiteral("Name"), QStringLiteral("DOB"),
                           QStringLiteral("Age"), QStringLiteral("Sex"), QString(), QString(), QString(),
                           QStringLiteral("Address"), QStringLiteral("Doctor"), QStringLiteral("Location"),
                           QStringLiteral("Site"), QStringLiteral("Site Details"), QStringLiteral("Organism"),
                           QStringLiteral("Result"), QStringLiteral("WCC"), QStringLiteral("Clinician"),
                           QStringLiteral("Cell Count"), QStringLiteral("All Sus"), QStringLiteral("C"),
                           QStringLiteral("Scientist Comments"), QStringLiteral("Consultant Comments"), QString()};
        while (out.size() < ResultsListColumns)
            out << (out.size() % 2 == 1 ? QStringLiteral("S/I/R") : QString());
        return out;
    }();
    return h;
}

namespace surveillance {

constexpr int ResultLineCells = 27;

// The patient's and requester's cells that the isolate and faeces rows share,
// from a row read as: sample, sample date, received, chart, name, DoB, age,
// sex, address, GP, ward, clinician, site, site details.
template <typename Fields>
QStringList sharedResultCells(const Fields& r, qint64 offset, DayTexts& days)
{
    QStringList c(ResultLineCells);
    c[0] = days.day(r[1]);
    c[1] = days.day(r[2]);
    c[3] = days.number(r[0].toLongLong() - offset);
    c[4] = r[3].toString();
    c[5] = r[4].toString();
    c[6] = days.birthDate(r[5]);
    c[7] = r[6].toString();
    c[8] = r[7].toString();
    c[12] = r[8].toString();
    c[13] = r[9].toString();
    c[14] = r[10].toString();
    c[15] = r[12].toString();
    c[16] = r[13].toString();
    c[20] = r[11].toString();
    return c;
}

// Those columns of a working grid's own read, each a timestamp as its text.
QString sharedResultColumns(const db::Dialect& d)
{
    return QStringLiteral("D.SampleID, %1, %2, D.Chart, D.PatName, %3, D.Age, D.Sex, D.Addr0, D.GP, D.Ward,"
                          " D.Clinician, P.Site, P.SiteDetails")
        .arg(d.castText(QStringLiteral("D.SampleDate")), d.castText(QStringLiteral("D.RecDate")),
             d.castText(QStringLiteral("D.DoB")));
}

// The cells of a working row of its own (its result, antibiotic code and
// S/I/R in each grid): a year's hundreds of thousands of rows hold a few
// hundred different ones, so each pair of lists is made once and shared by
// every row that has the same texts (the texts of the read are each kept once,
// so the same texts are found by where they stand).
class OwnCells {
public:
    using Cells = QList<std::pair<int, QString>>;
    struct Lists {
        Cells isolate, result;
    };

    const Lists& of(const IsolateRecord& rec)
    {
        const Key key{rec.code.constData(), rec.result.constData(), rec.rsi.constData(),
                      rec.code.size(), rec.result.size(), rec.rsi.size()};
        auto it = m_lists.constFind(key);
        if (it != m_lists.cend())
            return it.value();
        Lists made;
        using Own = std::pair<int, const QString*>;
        for (const auto& [col, text] : {Own{5, &rec.result}, Own{6, &rec.code}, Own{7, &rec.rsi}})
            if (!text->isEmpty())
                made.isolate.append({col, *text});
        for (const auto& [col, text] : {Own{9, &rec.code}, Own{10, &rec.result}, Own{11, &rec.rsi}})
            if (!text->isEmpty())
                made.result.append({col, *text});
        made.isolate.squeeze();
        made.result.squeeze();
        // The key's texts stay where they stand while the lists hold them.
        return m_lists.insert(key, std::move(made)).value();
    }

private:
    struct Key {
        const QChar *code, *result, *rsi;
        qsizetype codeSize, resultSize, rsiSize;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.code, k.result, k.rsi, k.codeSize, k.resultSize, k.rsiSize);
    }
    QHash<Key, Lists> m_lists;
};

// The isolate rows of one sample: its patient's cells are made once, and
// each isolate's cells once for all its rows.
class WorkingSample {
public:
    template <typename Fields>
    WorkingSample(const Fields& r, const db::Field& validatedD, const db::Field& urineWCC,
                  const db::Field& scientistComment, const db::Field& consultantComment, qint64 offset,
                  DayTexts& days)
        : m_shared(sharedResultCells(r, offset, days)), m_site(r[12].toString())
    {
        m_shared[2] = days.day(validatedD);
        m_shared[19] = firstField(urineWCC);
        const QString scientist = scientistComment.toString().trimmed();
        const QString consultant = consultantComment.toString().trimmed();
        m_mark = !scientist.isEmpty() || !consultant.isEmpty();
        m_shared[22] = m_mark ? QStringLiteral("X") : QString();
        m_shared[24] = scientist;
        m_shared[25] = consultant;
    }

    // The row of a record; the records of one isolate come one after another.
    WorkingRow row(const IsolateRecord& rec, OwnCells& own)
    {
        if (m_isolateCells.isEmpty() || rec.number != m_number) {
            m_number = rec.number;
            m_isolateCells = {m_shared[3], m_site,    rec.group, rec.name,    rec.qualifier,
                              QString(),   QString(), QString(), m_shared[0], QString()};
            m_resultCells = m_shared;
            m_resultCells[17] = rec.name;
            m_resultCells[21] = rec.qualifier;
        }
        WorkingRow w;
        w.organism = rec.name;
        w.hasComments = m_mark;
        w.isolateCells = m_isolateCells;
        w.resultCells = m_resultCells;
        const OwnCells::Lists& lists = own.of(rec);
        w.ownIsolateCells = lists.isolate;
        w.ownResultCells = lists.result;
        return w;
    }

private:
    QStringList m_shared;
    QString m_site;
    bool m_mark = false;
    int m_number = 0;
    QStringList m_isolateCells, m_resultCells;
};

// The eight faeces results of the working grid, in the order of its rows.
constexpr int FaecesTests = 8;
const std::array<const char*, FaecesTests>& faecesLabels()
{
    static const std::array<const char*, FaecesTests> labels = {
        "rota", "Adeno", "Cryptosporidium", "GiardiaLambila", "GDHDetail", "ToxinAB", "pcr", "PCRDetail"};
    return labels;
}

// The faeces rows of one sample validated in section A: result k of the eight
// is `result(k)`.
template <typename Fields, typename Result>
void appendFaecesRows(QList<QStringList>& out, const Fields& r, const db::Field& validatedA, qint64 offset,
                      DayTexts& days, Result result)
{
    for (int k = 0; k < FaecesTests; ++k) {
        const db::Field& value = result(k);
        if (value.isNull())
            continue;
        QStringList c = sharedResultCells(r, offset, days);
        c[2] = days.day(validatedA);
        c[17] = QLatin1String(faecesLabels()[size_t(k)]);
        c[18] = value.toString();
        out.append(std::move(c));
    }
}

} // namespace surveillance

namespace surveillance {

const QString& cellOf(const QStringList& cells, const QList<std::pair<int, QString>>& own, int col)
{
    for (const auto& [c, text] : own)
        if (c == col)
            return text;
    return cells[col];
}

QStringList lineOf(const QStringList& cells, const QList<std::pair<int, QString>>& own)
{
    QStringList out = cells;
    for (const auto& [c, text] : own)
        out[c] = text;
    return out;
}

} // namespace surveillance

const QString& WorkingRow::isolateCell(int col) const
{
    return surveillance::cellOf(isolateCells, ownIsolateCells, col);
}

const QString& WorkingRow::resultCell(int col) const
{
    return surveillance::cellOf(resultCells, ownResultCells, col);
}

QStringList WorkingRow::isolateLine() const { return surveillance::lineOf(isolateCells, ownIsolateCells); }

QStringList WorkingRow::resultLine() const { return surveillance::lineOf(resultCells, ownResultCells); }

namespace surveillance {

qsizetype isolateRecords(const SurveillanceRead& read)
{
    qsizetype records = 0;
    for (const QList<IsolateRecord>& list : read.isolates)
        records += list.size();
    return records;
}

// The isolate rows of one sample of the read.
template <typename Fields>
void appendWorkingRows(QList<WorkingRow>& out, const SurveillanceRead& read, const Fields& r, qint64 offset,
                       DayTexts& days, OwnCells& own)
{
    const auto isolates = read.isolates.constFind(r[sc::SampleId].toLongLong());
    if (isolates == read.isolates.cend())
        return;
    WorkingSample sample(r, r[sc::ValidatedD], r[sc::UrineWCC], r[sc::ScientistComment], r[sc::ConsultantComment],
                         offset, days);
    for (const IsolateRecord& rec : isolates.value())
        out.append(sample.row(rec, own));
}

// The faeces rows of one sample of the read: only once its rota and adeno
// section (A) has its validation row.
template <typename Fields>
void appendFaecesRows(QList<QStringList>& out, const Fields& r, qint64 offset, DayTexts& days)
{
    static const int tests[FaecesTests] = {sc::Rota, sc::Adeno, sc::Crypto, sc::Giardia,
                                           sc::GDHDetail, sc::Toxin, sc::PCR, sc::PCRDetail};
    if (r[sc::HasFaeces].isNull() || r[sc::HasA].isNull())
        return;
    appendFaecesRows(out, r, r[sc::ValidatedA], offset, days, [&r](int k) -> const db::Field& { return r[tests[k]]; });
}

} // namespace surveillance

QList<WorkingRow> WorkingIsolateRows(const SurveillanceQuery& q, double microOffset)
{
    using namespace surveillance;
    QList<WorkingRow> out;
    if (q.sites.isEmpty())
        return out;
    // The isolate rows alone, in one statement, in the order of the whole
    // period's read: sample date newest first, then by sample, isolate and code.
    const auto period = periodSamples(q);
    const db::Dialect& d = db::Cnxn(0).dialect();
    const QString sql =
        period.first + QStringLiteral("SELECT ") + sharedResultColumns(d) +
        QStringLiteral(", %1, U.WCC, OC.Comment, OK.Comment, I.IsolateNumber, I.OrganismGroup, I.OrganismName,"
                       " I.Qualifier, S.AntibioticCode, S.RSI, S.Result FROM P"
                       " JOIN Demographics D ON D.SampleID = P.SampleID"
                       " JOIN Isolates I ON I.SampleID = P.SampleID"
                       " LEFT JOIN Sensitivities S ON S.SampleID = I.SampleID AND S.IsolateNumber = I.IsolateNumber"
                       " LEFT JOIN Urine U ON U.SampleID = P.SampleID"
                       " LEFT JOIN Observations OC ON OC.SampleID = P.SampleID AND OC.Discipline = 'MicroCS'"
                       " LEFT JOIN Observations OK ON OK.SampleID = P.SampleID AND OK.Discipline = 'MicroConsultant'"
                       " LEFT JOIN PrintValidLog VD ON VD.SampleID = P.SampleID AND VD.Department = 'D'")
            .arg(d.castText(QStringLiteral("VD.ValidatedDateTime"))) +
        isolateFilter(q) + QStringLiteral(" ORDER BY D.SampleDate DESC, D.SampleID, I.IsolateNumber, S.AntibioticCode");
    const qint64 offset = qint64(microOffset);
    DayTexts days;
    // The same codes, results and S/I/R come on most rows: each text once, so
    // that the rows with the same ones share their own cells.
    TextPool texts;
    OwnCells own;
    std::optional<WorkingSample> sample;
    qint64 sampleId = -1;
    IsolateRecord rec;
    db::forEach(db::Cnxn(0), sql, period.second, [&](const db::Row& r) {
        const qint64 id = r[0].toLongLong();
        const int number = r[18].toInt();
        const bool sameIsolate = sample && id == sampleId && number == rec.number;
        if (!sample || id != sampleId) {
            sample.emplace(&r[0], r[14], r[15], r[16], r[17], offset, days);
            sampleId = id;
        }
        // An isolate's texts repeated on each of its sensitivity rows are kept once.
        if (!sameIsolate) {
            rec.number = number;
            rec.group = r[19].toString();
            rec.name = r[20].toString();
            rec.qualifier = r[21].toString();
        }
        rec.code = texts.once(r[22].toString());
        rec.rsi = texts.once(r[23].toString());
        rec.result = texts.once(r[24].toString());
        out.append(sample->row(rec, own));
        return true;
    });
    return out;
}

QList<WorkingRow> WorkingIsolateRows(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset)
{
    using namespace surveillance;
    QList<WorkingRow> out;
    if (q.sites.isEmpty())
        return out;
    out.reserve(isolateRecords(read));
    const qint64 offset = qint64(microOffset);
    DayTexts days;
    OwnCells own;
    for (const SampleRef r : read.samples)
        appendWorkingRows(out, read, r, offset, days, own);
    return out;
}

QList<QStringList> WorkingFaecesRows(const SurveillanceQuery& q, double microOffset)
{
    using namespace surveillance;
    QList<QStringList> out;
    if (q.sites.isEmpty() || q.result != SurveillanceResult::All)
        return out;
    // The faeces results alone, of the samples whose rota and adeno section (A)
    // has its validation row, in one statement.
    const auto period = periodSamples(q);
    const db::Dialect& d = db::Cnxn(0).dialect();
    const QString sql = period.first + QStringLiteral("SELECT ") + sharedResultColumns(d) +
                        QStringLiteral(", %1, F.Rota, F.Adeno, F.Cryptosporidium, F.GiardiaLambila, F.GDHDetail,"
                                       " F.ToxinAB, F.PCR, F.PCRDetail FROM P"
                                       " JOIN Demographics D ON D.SampleID = P.SampleID"
                                       " JOIN Faeces F ON F.SampleID = P.SampleID"
                                       " JOIN PrintValidLog VA ON VA.SampleID = P.SampleID AND VA.Department = 'A'"
                                       " ORDER BY D.SampleDate DESC, D.SampleID")
                            .arg(d.castText(QStringLiteral("VA.ValidatedDateTime")));
    const qint64 offset = qint64(microOffset);
    DayTexts days;
    db::forEach(db::Cnxn(0), sql, period.second, [&](const db::Row& r) {
        appendFaecesRows(out, &r[0], r[14], offset, days, [&r](int k) -> const db::Field& { return r[15 + k]; });
        return true;
    });
    return out;
}

QList<QStringList> WorkingFaecesRows(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset)
{
    using namespace surveillance;
    QList<QStringList> out;
    if (q.sites.isEmpty() || q.result != SurveillanceResult::All)
        return out;
    const qint64 offset = qint64(microOffset);
    DayTexts days;
    for (const SampleRef r : read.samples)
        appendFaecesRows(out, r, offset, days);
    return out;
}

SurveillanceTabs ReadSurveillanceTabs(const SurveillanceQuery& q, double microOffset)
{
    using namespace surveillance;
    SurveillanceTabs out;
    if (q.sites.isEmpty())
        return out;
    // The tabs are made while the sample rows still come: once the isolates,
    // generic results and phone numbers are in, the General lines are made on
    // one thread and the other tabs on another, each following the rows as
    // they are published, while this thread reads the rows and lets go of
    // each sample once both threads have passed it.
    auto read = std::make_shared<SurveillanceRead>();
    const qint64 offset = qint64(microOffset);
    const bool threads = onThreads();
    // On one thread the General lines and the other tabs take their day texts
    // from one list, each day written once.
    DayTexts days, generalDays;
    OwnCells own;
    std::optional<GeneralLines> general;
    IsolateTally counts(q.sites);
    OtherTally other(*read);
    const bool faeces = q.result == SurveillanceResult::All;
    std::atomic<qsizetype> generalMade{0}, tabsMade{0};
    const auto follow = [&read](std::atomic<qsizetype>& made, const auto& each) {
        for (qsizetype i = 0;;) {
            const bool last = read->samples.finished();
            for (const qsizetype upTo = read->samples.published(); i < upTo; ++i) {
                each(i);
                made.store(i + 1, std::memory_order_release);
            }
            if (last)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const auto finishTabs = [&] {
        out.general = general->finish();
        out.counts = counts.lines();
        out.otherCounts = other.finish();
        read.reset();
        // The sample rows kept in blocks leave their memory to the system; on
        // one thread none were kept, and what the read leaves is taken again
        // at once by the grids, which would only fault it back in page by page.
        if (threads)
            qv::ReturnFreedMemory();
        return std::move(out);
    };
    // The counts, the working grids and the Other Counts of sample i.
    const auto otherTabsOf = [&](const auto& r) {
        countSample(counts, *read, r);
        appendWorkingRows(out.isolateRows, *read, r, offset, days, own);
        if (faeces)
            appendFaecesRows(out.faecesRows, r, offset, days);
        other.add(r);
    };
    const auto besideIn = [&] {
        general.emplace(*read, q, microOffset, threads ? generalDays : days);
        out.isolateRows.reserve(isolateRecords(*read));
    };
    if (!threads) {
        // With one core the threads would only take turns with the read: each
        // block of rows is made into every tab as it comes, and let go of, here.
        Following inTurn;
        inTurn.besideIn = besideIn;
        inTurn.eachRow = [&](const db::Row& r) {
            general->add(r);
            otherTabsOf(r);
            releaseBeside(*read, r[sc::SampleId].toLongLong());
        };
        readPeriodInto(q, *read, inTurn);
        return finishTabs();
    }
    std::future<void> generalLines, otherTabs;
    qsizetype released = 0;
    const auto releasePassed = [&] {
        const qsizetype upTo =
            std::min(generalMade.load(std::memory_order_acquire), tabsMade.load(std::memory_order_acquire));
        for (; released < upTo; ++released)
            releaseSample(*read, released);
    };
    Following following;
    following.besideIn = [&] {
        besideIn();
        generalLines = std::async(std::launch::async,
                                  [&] { follow(generalMade, [&](qsizetype i) { general->add(read->samples[i]); }); });
        otherTabs = std::async(std::launch::async,
                               [&] { follow(tabsMade, [&](qsizetype i) { otherTabsOf(read->samples[i]); }); });
    };
    following.blockIn = releasePassed;
    const auto ended = [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    try {
        readPeriodInto(q, *read, following);
        // The rest is let go of as the threads pass it, until both have ended
        // (one that failed passes nothing more).
        const qsizetype samples = read->samples.size();
        while (released < samples && !(ended(generalLines) && ended(otherTabs))) {
            releasePassed();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        otherTabs.get();
        generalLines.get();
    } catch (...) {
        // The rows are finished whatever happened: each thread ends with them.
        if (generalLines.valid())
            generalLines.wait();
        if (otherTabs.valid())
            otherTabs.wait();
        throw;
    }
    return finishTabs();
}

void SetSurveillanceThreads(std::optional<bool> threads)
{
    surveillance::threadsSet.store(threads ? int(*threads) : -1, std::memory_order_relaxed);
}

QStringList FirstMetOrganisms(const QList<WorkingRow>& rows)
{
    QStringList out;
    QSet<QString> seen;
    for (const WorkingRow& w : rows)
        if (!seen.contains(w.organism)) {
            seen.insert(w.organism);
            out << w.organism;
        }
    return out;
}

int FirstEmptyHeading(const QStringList& headings, int from, int last)
{
    for (int c = std::max(from, 0); c <= last && c < headings.size(); ++c)
        if (headings[c].isEmpty())
            return c;
    return -1;
}

AntibioticSpread SpreadAntibiotics(QStringList& headings, const QList<SpreadRow>& rows)
{
    return SpreadAntibiotics(headings, int(rows.size()), [&rows](int j, SpreadField f) -> const QString& {
        const SpreadRow& r = rows[j];
        switch (f) {
        case SpreadField::Received: return r.received;
        case SpreadField::SampleDate: return r.sampleDate;
        case SpreadField::Number: return r.number;
        case SpreadField::Organism: return r.organism;
        case SpreadField::Code: return r.code;
        case SpreadField::Result: return r.result;
        case SpreadField::Rsi: break;
        }
        return r.rsi;
    });
}

AntibioticSpread SpreadAntibiotics(QStringList& headings, int rows, const SpreadText& text)
{
    AntibioticSpread out;
    // Most rows carry a result and S/I/R.
    out.cells.reserve(2 * qsizetype(rows));
    out.hidden = SpreadAntibiotics(headings, rows, text,
                                   [&out](int row, int col, const QString& t) { out.cells.append({row, col, t}); });
    return out;
}

namespace surveillance {

// The spread, over rows read by `text`; `sameKey(j, k)` answers true where
// rows j and k are known to share their key without reading it.
template <typename Text, typename SameKey, typename Write>
QList<bool> spread(QStringList& headings, int rows, const Text& text, const SameKey& sameKey, const Write& write)
{
    QList<bool> hidden(rows, false);
    // A code goes under the first pair headed by it or empty, whichever comes
    // first: each heading's first pair and the first empty pair are kept
    // rather than looked for on every row.
    auto isPair = [&](int c) { return c <= LastAntibioticPair && c + 1 < headings.size(); };
    auto nextEmpty = [&](int from) {
        for (int c = from; isPair(c); c += 2)
            if (headings[c].isEmpty())
                return c;
        return -1;
    };
    QHash<QString, int> pairOf;
    for (int c = FirstAntibioticPair; isPair(c); c += 2)
        if (!headings[c].isEmpty() && !pairOf.contains(headings[c]))
            pairOf.insert(headings[c], c);
    int empty = nextEmpty(FirstAntibioticPair);
    // The rows of one sample share their texts, so most keys match at a glance.
    auto differs = [&](int j, int k, SpreadField f) {
        const QString& a = text(j, f);
        const QString& b = text(k, f);
        return a.constData() == b.constData() ? a.size() != b.size() : a != b;
    };
    int head = -1;
    bool claimed = false;
    for (int j = 0; j < rows; ++j) {
        // Without the laboratory number two patients' isolates of one organism
        // received on one day would share a row.
        if (head < 0 ||
            (!sameKey(j, head) &&
             (differs(j, head, SpreadField::Received) || differs(j, head, SpreadField::SampleDate) ||
              differs(j, head, SpreadField::Number) || differs(j, head, SpreadField::Organism))))
            head = j;
        // Copies: what is written may move the texts read.
        const QString code = text(j, SpreadField::Code);
        // A row whose code finds no pair keeps its own result in sight.
        bool unplaced = false;
        if (!code.isEmpty()) {
            int c = pairOf.value(code, -1);
            if (empty >= 0 && (c < 0 || empty < c)) {
                c = empty;
                headings[c] = code;
                pairOf.insert(code, c);
                claimed = true;
                empty = nextEmpty(c + 2);
            }
            if (c >= 0) {
                const QString result = text(j, SpreadField::Result);
                const QString rsi = text(j, SpreadField::Rsi);
                write(head, c, result);
                write(head, c + 1, rsi);
            } else {
                unplaced = true;
            }
        }
        if (claimed && j != head && !unplaced)
            hidden[j] = true;
    }
    return hidden;
}

} // namespace surveillance

QList<bool> SpreadAntibiotics(QStringList& headings, int rows, const SpreadText& text, const SpreadWrite& write)
{
    return surveillance::spread(headings, rows, text, [](int, int) { return false; }, write);
}

QList<bool> SpreadAntibiotics(QStringList& headings, const QList<WorkingRow>& isolates,
                              const QList<QStringList>& faeces, const SpreadWrite& write)
{
    static const QString none;
    const int first = int(isolates.size());
    const auto text = [&](int j, SpreadField f) -> const QString& {
        const int col = ResultsListColumn(f);
        if (j < first)
            return isolates[j].resultCell(col);
        const QStringList& r = faeces[j - first];
        return col < r.size() ? r[col] : none;
    };
    // An isolate's rows share one list of its texts, the key's among them
    // (a row's own cells are its code, result and S/I/R only).
    const auto sameKey = [&](int j, int k) {
        return j < first && k < first && isolates[j].resultCells.constData() == isolates[k].resultCells.constData();
    };
    return surveillance::spread(headings, first + int(faeces.size()), text, sameKey, write);
}

// ---- grids that no run fills ----

ListedSiteResults ResultsOfListedSites(const SurveillanceQuery& q, double microOffset)
{
    using namespace surveillance;
    ListedSiteResults out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'MicroSS'"
                                                        " ORDER BY ListOrder, Text")))
        if (!r[0].toString().isEmpty())
            out.sites << r[0].toString();
    if (out.sites.isEmpty() || q.result != SurveillanceResult::All)
        return out;
    db::Params params{QVariant(q.from), QVariant(q.to.addDays(1))};
    for (const QString& s : out.sites)
        params << s;
    const QString sql = QStringLiteral("SELECT I.SampleID, D.Chart, D.DoB, D.Sex, D.GP, M.Site, I.OrganismGroup,"
                                       " I.OrganismName, I.Qualifier, S.Result, S.Antibiotic, S.RSI, I.RecordDateTime"
                                       " FROM Isolates I JOIN MicroSiteDetails M ON M.SampleID = I.SampleID"
                                       " JOIN Demographics D ON D.SampleID = I.SampleID"
                                       " JOIN Sensitivities S ON S.SampleID = I.SampleID"
                                       " AND S.IsolateNumber = I.IsolateNumber"
                                       " WHERE I.RecordDateTime >= ? AND I.RecordDateTime < ? AND M.Site IN (%1)"
                                       " ORDER BY M.Site, I.RecordDateTime DESC, I.SampleID, S.AntibioticCode")
                            .arg(db::marks(out.sites.size()));
    const qint64 offset = qint64(microOffset);
    db::forEach(db::Cnxn(0), sql, params, [&](const db::Row& r) {
        out.rows.append({day(r[12]), QString::number(r[0].toLongLong() - offset), r[1].toString(), birthDate(r[2]),
                         r[3].toString(), r[4].toString(), r[5].toString(), r[6].toString(), r[7].toString(),
                         r[8].toString(), r[9].toString(), r[10].toString(), r[11].toString()});
        return true;
    });
    return out;
}

const QStringList& SampleCountHeadings()
{
    static const QStringList h = {
        QStringLiteral("SampleID"), QStringLiteral("Patient Name"), QStringLiteral("Sex"),
        QStringLiteral("Age"),      QStringLiteral("SampleDate"),   QStringLiteral("Rota"),
        QStringLiteral("Adeno"),    QStringLiteral("OBO"),          QStringLiteral("OB1"),
        QStringLiteral("OB2"),      QStringLiteral("ToxinAB"),      QStringLiteral("Cryptosporidium"),
        QStringLiteral("HPylori"),  QStringLiteral("CD-Culture"),   QStringLiteral("WCC"),
        QStringLiteral("RCC"),      QStringLiteral("Crystals"),     QStringLiteral("Casts"),
        QStringLiteral("RedSub"),   QStringLiteral("RSV")};
    return h;
}

QList<QStringList> SampleCounts(const SurveillanceQuery& q, double microOffset)
{
    using namespace surveillance;
    QList<QStringList> out;
    if (q.result != SurveillanceResult::All)
        return out;
    // One row per sample: the faeces and urine rows are one per sample, and
    // the RedSub and RSV results are counted apart so they multiply nothing.
    QString sql = QStringLiteral("SELECT D.SampleID, D.PatName, D.Sex, D.Age, D.SampleDate");
    for (const char* col : {"F.Rota", "F.Adeno", "F.OB0", "F.OB1", "F.OB2", "F.ToxinAB", "F.Cryptosporidium",
                            "F.HPylori", "F.CDiffCulture", "U.WCC", "U.RCC", "U.Crystals", "U.Casts"})
        sql += QStringLiteral(", CASE WHEN %1 IS NULL THEN 0 ELSE 1 END").arg(QLatin1String(col));
    sql += QStringLiteral(", COALESCE(G.RedSub, 0), COALESCE(G.RSV, 0) FROM Demographics D"
                          " LEFT JOIN Faeces F ON F.SampleID = D.SampleID"
                          " LEFT JOIN Urine U ON U.SampleID = D.SampleID"
                          " LEFT JOIN (SELECT SampleID,"
                          " SUM(CASE WHEN TestName = 'RedSub' AND Result IS NOT NULL THEN 1 ELSE 0 END) AS RedSub,"
                          " SUM(CASE WHEN TestName = 'RSV' AND Result IS NOT NULL THEN 1 ELSE 0 END) AS RSV"
                          " FROM GenericResults WHERE TestName IN ('RedSub', 'RSV') GROUP BY SampleID) G"
                          " ON G.SampleID = D.SampleID"
                          " WHERE D.SampleDate >= ? AND D.SampleDate < ? ORDER BY D.SampleID");
    const qint64 offset = qint64(microOffset);
    db::forEach(db::Cnxn(0), sql, {QVariant(q.from), QVariant(q.to.addDays(1))}, [&](const db::Row& r) {
        QStringList c{QString::number(r[0].toLongLong() - offset), r[1].toString(), r[2].toString(), r[3].toString(),
                      day(r[4])};
        for (int k = 5; k < 20; ++k)
            c << QString::number(r[k].toLongLong());
        out.append(std::move(c));
        return true;
    });
    return out;
}

std::optional<int> RealColPos(const QList<int>& widths, int col)
{
    if (col <= 0 || col >= widths.size())
        return std::nullopt;
    int hiddenBefore = 0;
    while (col - hiddenBefore - 1 >= 0 && widths[col - hiddenBefore - 1] == 0)
        ++hiddenBefore;
    if (hiddenBefore == col)
        return std::nullopt;
    int left = 0;
    for (int c = 0; c < col; ++c)
        left += widths[c];
    return left;
}

// ---- the comments view ----

const QStringList& CommentTabCaptions()
{
    static const QStringList c = {QStringLiteral("Demographic"), QStringLiteral("General"),
                                  QStringLiteral("Scientist"),   QStringLiteral("Consultant"),
                                  QStringLiteral("CDiff"),       QStringLiteral("CSFFluid")};
    return c;
}

std::array<QString, CommentTabCount> SurveillanceComments(qint64 sampleId)
{
    static const QStringList disciplines = {QStringLiteral("Demographic"), QStringLiteral("MicroGeneral"),
                                            QStringLiteral("MicroCS"),     QStringLiteral("MicroConsultant"),
                                            QStringLiteral("MICROCDIFF"),  QStringLiteral("CSFFluid")};
    std::array<QString, CommentTabCount> out;
    db::Params params{sampleId};
    for (const QString& d : disciplines)
        params << d;
    const QString sql = QStringLiteral("SELECT Discipline, Comment FROM Observations WHERE SampleID = ?"
                                       " AND Discipline IN (%1) ORDER BY DateTimeOfRecord")
                            .arg(db::marks(disciplines.size()));
    for (const db::Row& r : db::rows(0, sql, params)) {
        // The stored word decides the tab as written: a C. difficile comment
        // stored in other capitals than "MICROCDIFF" has no tab.
        const qsizetype tab = disciplines.indexOf(r[0].toString());
        QString text = r[1].toString();
        while (text.startsWith(QLatin1Char('\r')) || text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
        if (tab >= 0 && !text.trimmed().isEmpty())
            out[size_t(tab)] = text;
    }
    return out;
}

} // namespace microreports
