/*
 * Reads and stores the faecal order, the urine order, the urinalysis requests and the analyser
 * panel requests of a sample. An order screen takes the rows with ReadMicroOrders and hands the
 * same values back when it saves, so that orderEdit can pick out the flags that differ and pair
 * each with the value it was read with. The screen saves run all their steps in one
 * db::Transaction and commit last, so a raise part way keeps nothing. Some functions take the
 * typed sample number and convert it with StoredMicroNumber, others expect the stored number, and
 * the two must not be mixed.
 */
#include "micro/MicroOrders.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/GuardedWrite.h"
#include "db/Transaction.h"
#include "micro/MicroResultRows.h"
#include "micro/MicroSample.h"
#include "micro/basMicro.h"
#include "frame/core/BoxRules.h"
#include "frame/core/basText.h"
#include <QSet>

namespace qv::micro {

namespace MicroOrdersFile {

// Cuts the fraction of a second: 10:15:42.730 becomes 10:15:42. The result is built from the date
// and time parts alone, so it is a local time whatever time zone `t` carried.
QDateTime toSecond(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// Builds a complete row, the key followed by every flag as 1 or 0, for SaveFaecalOrder, which has
// no values read to compare with. The flag at index i goes under the column at index i.
db::Values flagValues(qint64 stored, const FaecalOrder& order)
{
    db::Values v{{QStringLiteral("SampleID"), stored}};
    const QStringList& columns = FaecalOrderColumns();
    for (int i = 0; i < FaecalFlagCount; ++i)
        v.append({columns[i], order.flags[size_t(i)] ? 1 : 0});
    return v;
}

// The edit of an order row: the flags the user changed, each over its value
// as read; a row read absent is inserted with every flag as shown.
db::RowEdit orderEdit(const QString& table, qint64 stored, bool existed, const QStringList& columns,
                      const QVariant* read, const bool* now)
{
    db::RowEdit e{table, {{QStringLiteral("SampleID"), stored}}};
    e.existed = existed;
    // A stored NULL counts as unticked here, so NULL against a clear box is no change, while NULL
    // against a ticked box is set from NULL to 1. With values read of 1, NULL, 0 and boxes now
    // true, true, false, only the second column is set. `read` and `now` are bare pointers without
    // a length: each must hold at least as many entries as `columns`, in the same order.
    for (int i = 0; i < columns.size(); ++i)
        if (!existed || (read[i].toInt() != 0) != now[i])
            e.set(columns[i], existed ? read[i] : QVariant(), now[i] ? 1 : 0);
    return e;
}


// Runs inside the transaction of its caller and opens none itself. The flags array, the column
// names and read.urine share the order CS, Pregnancy, RedSub; a change to one has to be made in
// all three, and in the SELECT of ReadMicroOrders.
void writeUrineFlags(qint64 stored, const UrineOrder& order, const MicroOrdersRead& read, const QString& user)
{
    const bool flags[3] = {order.cs, order.pregnancy, order.redSub};
    db::writeEdit(db::Cnxn(0),
                  orderEdit(QStringLiteral("UrineRequests"), stored, read.urineStored,
                            {QStringLiteral("CS"), QStringLiteral("Pregnancy"), QStringLiteral("RedSub")},
                            read.urine.data(), flags),
                  {{QStringLiteral("UserName"), user}});
}

} // namespace MicroOrdersFile

// SaveMicroOrders and MicroOrderRefusal ask this to decide whether there is a faecal order to deal
// with at all.
bool FaecalOrder::any() const
{
    for (bool f : flags)
        if (f)
            return true;
    return false;
}

// The position in this list is what ties a flag to its column: index i here is flags[i] of an
// order, faecal[i] of a read and faecalCaptions[i] of the refusal text. The list must keep exactly
// FaecalFlagCount names, since the loops index it up to that count. The names are joined straight
// into SQL text, so they have to stay plain column names.
const QStringList& FaecalOrderColumns()
{
    static const QStringList c{
        QStringLiteral("cS"),     QStringLiteral("ssScreen"), QStringLiteral("Campylobacter"),
        QStringLiteral("Coli0157"), QStringLiteral("Cryptosporidium"), QStringLiteral("Rota"),
        QStringLiteral("Adeno"),  QStringLiteral("OB0"),      QStringLiteral("OB1"),
        QStringLiteral("OB2"),    QStringLiteral("OP"),       QStringLiteral("ToxinAB"),
        QStringLiteral("HPylori"), QStringLiteral("RedSub"),  QStringLiteral("CDiff"),
        QStringLiteral("GDH"),    QStringLiteral("PCR"),      QStringLiteral("GL")};
    return c;
}

// A number that converts to 0 and a sample without a row both give an order with every flag false,
// so the caller cannot tell the two apart. A caller that has to know whether a row exists uses
// ReadMicroOrders.
FaecalOrder GetFaecalOrder(qint64 typed)
{
    FaecalOrder out;
    const qint64 stored = StoredMicroNumber(QString::number(typed));
    if (stored == 0)
        return out;
    QStringList select;
    // Gives "COALESCE(cS, 0), COALESCE(ssScreen, 0), ..." in list order, so field i of the row is
    // flag i.
    for (const QString& c : FaecalOrderColumns())
        select << QStringLiteral("COALESCE(%1, 0)").arg(c);
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT %1 FROM FaecalRequests WHERE SampleID = ?").arg(select.join(QStringLiteral(", "))),
        {stored});
    if (rows.isEmpty())
        return out;
    for (int i = 0; i < FaecalFlagCount; ++i)
        out.flags[size_t(i)] = rows.first()[i].toInt() != 0;
    return out;
}

std::optional<OrderPatient> LoadOrderPatient(qint64 stored)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT PatName, DoB, Chart, Sex FROM Demographics WHERE SampleID = ?"), {stored});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    OrderPatient p;
    p.name = r[0].toString();
    const QDate dob = r[1].toDate();
    p.dob = dob.isValid() ? dob.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    p.chart = r[2].toString();
    // The first letter after trimming decides, in either case: " female" gives "F" and so
    // "Female". Any other letter, or nothing stored, leaves the sex empty.
    const QString sex = r[3].trimmed().left(1).toUpper();
    p.sex = sex == QLatin1String("M")   ? QStringLiteral("Male")
            : sex == QLatin1String("F") ? QStringLiteral("Female")
                                        : QString();
    return p;
}

// Writes every flag over whatever is stored, without comparing it with values read earlier; the
// screens save through SaveFaecalOrderScreen or SaveMicroOrders when that comparison matters. A
// typed number that converts to 0 stores nothing and raises nothing.
void SaveFaecalOrder(qint64 typed, const FaecalOrder& order, const QString& user, const QDateTime& now)
{
    const qint64 stored = StoredMicroNumber(QString::number(typed));
    if (stored == 0)
        return;
    db::Values v = MicroOrdersFile::flagValues(stored, order);
    v.append({QStringLiteral("UserName"), user});
    v.append({QStringLiteral("DateTimeOfRecord"), MicroOrdersFile::toSecond(now)});
    db::upsert(db::Cnxn(0), QStringLiteral("FaecalRequests"), {QStringLiteral("SampleID")}, v);
}

// The table named by the exception decides between the urine and the faecal wording, and each
// changed column is then turned into a caption through its position in the column list. Columns
// and captions must therefore stay the same length and order.
QString OrderChangedElsewhereText(const db::ChangedElsewhere& e, const QString& sample)
{
    static const QStringList urineColumns{QStringLiteral("CS"), QStringLiteral("Pregnancy"), QStringLiteral("RedSub")};
    static const QStringList urineCaptions{QStringLiteral("C & S"), QStringLiteral("Pregnancy"), QStringLiteral("Red Sub")};
    // The two narrow occult blood boxes have no caption of their own.
    static const QStringList faecalCaptions{
        QStringLiteral("C & S"),        QStringLiteral("Salmonella / Shigella"), QStringLiteral("Campylobacter"),
        QStringLiteral("Coli 0157"),    QStringLiteral("Cryptosporidium"),       QStringLiteral("Rota"),
        QStringLiteral("Adeno"),        QStringLiteral("Occult Blood"),          QStringLiteral("Occult Blood"),
        QStringLiteral("Occult Blood"), QStringLiteral("O / P"),                 QStringLiteral("Toxin A/B"),
        QStringLiteral("H.Pylori"),     QStringLiteral("Red Sub"),               QStringLiteral("C.Diff Culture"),
        QStringLiteral("GDH"),          QStringLiteral("PCR"),                   QStringLiteral("Gardia lambila")};
    const bool urine = e.table().compare(QStringLiteral("UrineRequests"), Qt::CaseInsensitive) == 0;
    const QStringList& columns = urine ? urineColumns : FaecalOrderColumns();
    const QStringList& captions = urine ? urineCaptions : faecalCaptions;
    QStringList named;
    // Three columns share the caption "Occult Blood", so a caption already named is skipped: a
    // clash on OB0, OB2 and OP gives "Occult Blood" and "O / P". Column names are compared without
    // regard to case, and a column that is not in the list is left out of the sentence.
    for (const QString& c : e.columns())
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(c, Qt::CaseInsensitive) == 0 && !named.contains(captions[i]))
                named << captions[i];
    return ChangedElsewhereText(urine ? QStringLiteral("urine order") : QStringLiteral("faecal order"), sample, named);
}

// The flags are written before the site, so a clash raised by writeEdit ends the save before the
// site is touched. `read` has to come from ReadMicroOrders for this same sample, because it
// decides between insert and update and supplies the old values.
void SaveFaecalOrderScreen(qint64 stored, const FaecalOrder& order, const MicroOrdersRead& read, const QString& user)
{
    db::Transaction t;
    db::writeEdit(db::Cnxn(0), MicroOrdersFile::orderEdit(QStringLiteral("FaecalRequests"), stored, read.faecalStored,
                                                          FaecalOrderColumns(), read.faecal.data(), order.flags.data()));
    // This screen has no box for the site details: those typed for a faeces
    // site on the sample screen ("Rectal swab") stay; another site's details
    // (a urine type) do not describe a faeces sample and are cleared.
    if (GetMicroSite(stored).contains(QStringLiteral("FAECES")))
        db::upsert(db::Cnxn(0), QStringLiteral("MicroSiteDetails"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("Site"), QStringLiteral("Faeces")},
                    {QStringLiteral("UserName"), user}},
                   {QStringLiteral("Site"), QStringLiteral("UserName")});
    else
        SaveInitialMicroSiteDetails(QStringLiteral("Faeces"), stored, QString(), user);
    t.commit();
}

// No row gives nullopt, which keeps "no urine order" apart from an order whose boxes are all
// clear. A NULL flag reads as false.
std::optional<UrineOrder> LoadUrineOrder(qint64 stored)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT COALESCE(CS, 0), COALESCE(Pregnancy, 0), COALESCE(RedSub, 0) FROM "
                                   "UrineRequests WHERE SampleID = ?"),
                 {stored});
    if (rows.isEmpty())
        return std::nullopt;
    return UrineOrder{rows.first()[0].toInt() != 0, rows.first()[1].toInt() != 0, rows.first()[2].toInt() != 0};
}

// A test whose InUse is NULL counts as not in use. Code settles the order of tests with the same
// PrintPriority, so the list does not shift between calls.
QList<UrinalysisTest> UrinalysisTests()
{
    QList<UrinalysisTest> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, LongName FROM IQ200TestDefinitions WHERE "
                                                       "COALESCE(InUse, 0) <> 0 ORDER BY PrintPriority, Code"),
                                     {}))
        out.append({r[0].toString(), r[1].toString()});
    return out;
}

// Gives the codes as stored, in no set order and repeated when the table repeats them;
// SaveUrineOrder folds them through db::boundKey before comparing.
QStringList RequestedUrinalysis(qint64 stored)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code FROM IQ200Requests WHERE SampleID = ?"), {stored}))
        out << r[0].toString();
    return out;
}

// The order flags go first, so a clash raised there ends the save before any request is added.
// Requests are only ever added here: a code requested earlier that is missing from tickedCodes
// keeps its request.
void SaveUrineOrder(qint64 stored, const UrineOrder& order, const MicroOrdersRead& read, const QString& urineType,
                    const QStringList& tickedCodes, const QString& user, const QDateTime& now)
{
    db::Transaction t;
    MicroOrdersFile::writeUrineFlags(stored, order, read, user);
    WriteSampleColumns(QStringLiteral("Urine"), stored, {}, user);
    // A test already requested is not requested again by a second save. The
    // codes are matched as the database compares them: a request the
    // interface stored as "rbc" is the ticked "RBC".
    QSet<QString> requested;
    for (const QString& code : RequestedUrinalysis(stored))
        requested.insert(db::boundKey(code));
    for (const QString& code : tickedCodes) {
        if (requested.contains(db::boundKey(code)))
            continue;
        // Remembering the key at once means a code listed twice in tickedCodes is still inserted
        // once.
        requested.insert(db::boundKey(code));
        // The request time is cut to the minute: 14:05:37 is stored as 14:05:00.
        db::insert(db::Cnxn(0), QStringLiteral("IQ200Requests"),
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("Code"), code},
                    {QStringLiteral("DateTime"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()))},
                    {QStringLiteral("SampleType"), QStringLiteral("U")},
                    {QStringLiteral("Programmed"), 0},
                    {QStringLiteral("AnalyserID"), QStringLiteral("UWAM")},
                    {QStringLiteral("Hospital"), QString()}});
    }
    // Called whatever site the sample has, unlike SaveMicroOrders, which asks GetMicroSite first
    // and leaves a stored site alone.
    SaveInitialMicroSiteDetails(QStringLiteral("Urine"), stored, urineType, user);
    t.commit();
}

// A panel name offered by two hospitals gives two entries. The hospital is what tells those
// entries apart in savePanels, although the request rows are matched by name only.
QList<MicroPanel> MicroPanelList()
{
    QList<MicroPanel> out;
    // A panel without a hospital comes first on both engines, so the same
    // row of a name listed twice shows its request.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Hospital, PanelName FROM MicroPanels ORDER BY "
                                                       "PanelName, Hospital NULLS FIRST"),
                                     {}))
        out.append({r[0].toString(), r[1].toString()});
    return out;
}

// Uses the same SampleType 'U' condition as savePanels, so the requests read here are the ones a
// save may remove. A NULL Programmed counts as not taken in both places.
QList<PanelRequest> PanelRequests(qint64 stored)
{
    QList<PanelRequest> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, COALESCE(Programmed, 0) FROM MicRequests WHERE "
                                                       "SampleID = ? AND SampleType = 'U'"),
                                     {stored}))
        out.append({r[0].toString(), r[1].toInt() != 0});
    return out;
}

// A site that is empty or only blanks fits both kinds. Otherwise the kind's word may stand
// anywhere in the text: " Faeces " becomes "FAECES", which fits a faecal order and not a urine
// one.
bool OrderFitsSite(const QString& site, bool urine)
{
    const QString stored = site.trimmed().toUpper();
    return stored.isEmpty() || stored.contains(urine ? QStringLiteral("URINE") : QStringLiteral("FAECES"));
}

// SaveMicroOrders does not ask this itself, so the caller has to ask before it saves. A save that
// holds only panels is not refused, because neither kind of order is present.
QString MicroOrderRefusal(const MicroOrderScreenSave& s)
{
    if (!s.urine && !s.faecal.any())
        return {};
    const QString stored = GetMicroSite(StoredMicroNumber(QString::number(s.typed)));
    // The test is whether a urine order is present, not which of its boxes are ticked; when it is
    // present, the faecal flags play no part in the answer, just as in SaveMicroOrders.
    if (!OrderFitsSite(stored, bool(s.urine)))
        return QStringLiteral("This sample's site is %1: %2 tests cannot be ordered on it.")
            .arg(initial2upper(stored), s.urine ? QStringLiteral("urine") : QStringLiteral("faecal"));
    return {};
}

// A null QVariant converts to 0, so a flag stored as NULL and a row that was absent both come out
// as false; urineStored tells them apart.
UrineOrder MicroOrdersRead::urineOrder() const
{
    return UrineOrder{urine[0].toInt() != 0, urine[1].toInt() != 0, urine[2].toInt() != 0};
}

// Follows the rule of urineOrder: null becomes false, and faecalStored says whether there was a
// row.
FaecalOrder MicroOrdersRead::faecalOrder() const
{
    FaecalOrder out;
    for (int i = 0; i < FaecalFlagCount; ++i)
        out.flags[size_t(i)] = faecal[size_t(i)].toInt() != 0;
    return out;
}

// The columns are selected without COALESCE on purpose: a save writes over the values read, so a
// NULL has to stay a NULL here. When a row is absent its stored flag stays false and its values
// stay null, which makes orderEdit insert a full row instead of updating single flags.
MicroOrdersRead ReadMicroOrders(qint64 stored)
{
    MicroOrdersRead out;
    const QList<db::Row> urine =
        db::rows(0, QStringLiteral("SELECT CS, Pregnancy, RedSub FROM UrineRequests WHERE SampleID = ?"), {stored});
    if (!urine.isEmpty()) {
        out.urineStored = true;
        for (int i = 0; i < 3; ++i)
            out.urine[size_t(i)] = urine.first()[i].value();
    }
    const QList<db::Row> faecal = db::rows(
        0, QStringLiteral("SELECT %1 FROM FaecalRequests WHERE SampleID = ?").arg(FaecalOrderColumns().join(", ")),
        {stored});
    if (!faecal.isEmpty()) {
        out.faecalStored = true;
        for (int i = 0; i < FaecalFlagCount; ++i)
            out.faecal[size_t(i)] = faecal.first()[i].value();
    }
    return out;
}

namespace MicroOrdersFile {

// The panels a save changes: a panel is named by its code (the request
// rows hold it), and the hospital of the row ticked goes with a new request.
void savePanels(qint64 stored, const MicroOrderScreenSave& s, const QDateTime& now)
{
    // Name and hospital must both match exactly, so the same panel under another hospital counts
    // as a different row.
    const auto tickedIn = [](const QList<MicroPanel>& rows, const MicroPanel& p) {
        for (const MicroPanel& r : rows)
            if (r.name == p.name && r.hospital == p.hospital)
                return true;
        return false;
    };
    // Gathers each name once from both lists, so that a name ticked under two hospitals, or moved
    // between them, is settled in one pass. A panel in neither list is not touched, which leaves
    // requests made at another workstation alone.
    QStringList names;
    for (const QList<MicroPanel>* list : {&s.panelsAtRead, &s.tickedPanels})
        for (const MicroPanel& p : *list)
            if (!names.contains(p.name))
                names << p.name;
    // Worked out once, to the minute, so the requests of one save carry the same time.
    const QDateTime at(now.date(), QTime(now.time().hour(), now.time().minute()));
    for (const QString& name : names) {
        // Take P1 of hospital A ticked at the read and P1 of hospital B ticked now: `added`
        // becomes the row of B, `removed` is true and `stillTicked` stays false, so the untaken
        // request is deleted and one with hospital B is inserted.
        std::optional<MicroPanel> added;
        bool removed = false, stillTicked = false;
        for (const MicroPanel& p : s.tickedPanels)
            if (p.name == name) {
                // Only the first newly ticked row of a name is kept. Two hospitals newly ticked
                // for one name thus give a single request, with the hospital of the first.
                if (!tickedIn(s.panelsAtRead, p) && !added)
                    added = p;
                else if (tickedIn(s.panelsAtRead, p))
                    stillTicked = true;
            }
        for (const MicroPanel& p : s.panelsAtRead)
            if (p.name == name && !tickedIn(s.tickedPanels, p))
                removed = true;
        // While one row of the name has stayed ticked since the read, nothing is done, even if
        // another hospital's row of that name changed. The delete below matches by code alone and
        // would take the request of the row still ticked.
        if (stillTicked || (!added && !removed))
            continue;
        // Unticked, or moved to the same panel of another hospital: the
        // requests the interface has not taken go. One it has taken stays.
        if (removed)
            db::exec(0,
                     QStringLiteral("DELETE FROM MicRequests WHERE SampleID = ? AND Code = ? AND SampleType = 'U' AND "
                                    "COALESCE(Programmed, 0) = 0"),
                     {stored, name});
        // The delete above has to come before the test below: in a move between hospitals the old
        // untaken request would otherwise count as requested already, and the new hospital would
        // never be stored. An old request already taken survives the delete and keeps the new one
        // out.
        if (!added)
            continue;
        // A panel requested already (taken by the interface, or ordered at
        // another workstation meanwhile) is not ordered a second time.
        if (db::exists(0, QStringLiteral("SELECT 1 FROM MicRequests WHERE SampleID = ? AND Code = ? AND SampleType = 'U'"),
                       {stored, name}))
            continue;
        db::insert(db::Cnxn(0), QStringLiteral("MicRequests"),
                   {{QStringLiteral("SampleID"), stored},
                    {QStringLiteral("Code"), added->name},
                    {QStringLiteral("DateTime"), at},
                    {QStringLiteral("SampleType"), QStringLiteral("U")},
                    {QStringLiteral("Programmed"), 0},
                    {QStringLiteral("AnalyserID"), QStringLiteral("abc")},
                    {QStringLiteral("Hospital"), added->hospital},
                    {QStringLiteral("OrderControl"), QStringLiteral("NW")}});
    }
}

} // namespace MicroOrdersFile

// A number that converts to 0 raises before the transaction opens. A urine order takes precedence,
// so faecal flags passed along with it are not written. The panels are saved in every case, also
// when there is no order of either kind.
void SaveMicroOrders(const MicroOrderScreenSave& s, const QString& user, const QDateTime& now)
{
    const qint64 stored = StoredMicroNumber(QString::number(s.typed));
    if (stored == 0)
        throw std::invalid_argument("no sample number");
    db::Transaction t;
    // The site and its details are the sample screen's: a site already
    // stored (a faeces swab, a urine with its details) stays as it is.
    const bool siteStored = !GetMicroSite(stored).isEmpty();
    if (s.urine) {
        MicroOrdersFile::writeUrineFlags(stored, *s.urine, s.read, user);
        WriteSampleColumns(QStringLiteral("Urine"), stored, {}, user);
        // Without a site the urine type is stored along with "Urine". With one, the details are
        // overwritten only when the type differs from the one shown at the read, so details
        // entered elsewhere meanwhile survive a save that left the type alone.
        if (!siteStored)
            SaveInitialMicroSiteDetails(QStringLiteral("Urine"), stored, s.urineType, user);
        else if (s.urineType != s.urineTypeAtRead)
            db::exec(0, QStringLiteral("UPDATE MicroSiteDetails SET SiteDetails = ?, UserName = ? WHERE SampleID = ?"),
                     {s.urineType, user, stored});
    } else if (s.faecal.any()) {
        db::writeEdit(db::Cnxn(0),
                      MicroOrdersFile::orderEdit(QStringLiteral("FaecalRequests"), stored, s.read.faecalStored,
                                                 FaecalOrderColumns(), s.read.faecal.data(), s.faecal.flags.data()),
                      {{QStringLiteral("UserName"), user},
                       {QStringLiteral("DateTimeOfRecord"), MicroOrdersFile::toSecond(now)}});
        if (!siteStored)
            SaveInitialMicroSiteDetails(QStringLiteral("Faeces"), stored, QString(), user);
        // Passes nothing but the key, so a missing Faeces row is added and the results in an
        // existing one are not touched.
        db::upsert(db::Cnxn(0), QStringLiteral("Faeces"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), stored}}, {QStringLiteral("SampleID")});
    }
    // Stays inside the transaction, so a failure among the panels also undoes the order written
    // above.
    MicroOrdersFile::savePanels(stored, s, now);
    t.commit();
}

} // namespace qv::micro
