#include "micro/Isolates.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace qv::micro {

QMap<int, IsolateEntry> LoadIsolates(qint64 sampleId, int first, int last)
{
    QMap<int, IsolateEntry> out;
    const auto found = db::rows(0,
                                QStringLiteral("SELECT IsolateNumber, OrganismGroup, OrganismName, Qualifier, "
                                               "NonReportable FROM Isolates WHERE SampleID = ? AND IsolateNumber "
                                               "BETWEEN ? AND ? ORDER BY IsolateNumber"),
                                {sampleId, first, last});
    for (const db::Row& r : found) {
        IsolateEntry e;
        e.group = r[QStringLiteral("OrganismGroup")].toString();
        e.organism = r[QStringLiteral("OrganismName")].toString();
        e.qualifier = r[QStringLiteral("Qualifier")].toString();
        e.nonReportable = r[QStringLiteral("NonReportable")].toBool();
        out.insert(r[QStringLiteral("IsolateNumber")].toInt(), e);
    }
    return out;
}

bool SameIsolate(const IsolateEntry& a, const IsolateEntry& b)
{
    return a.group.trimmed() == b.group.trimmed() && a.organism.trimmed() == b.organism.trimmed() &&
           a.qualifier.trimmed() == b.qualifier.trimmed() && a.nonReportable == b.nonReportable;
}

void SaveIsolate(qint64 sampleId, int isolate, const IsolateEntry& entry, const QString& user)
{
    if (entry.group.trimmed().isEmpty()) {
        DeleteIsolate(sampleId, isolate);
        return;
    }
    db::upsert(db::Cnxn(0), QStringLiteral("Isolates"), {QStringLiteral("SampleID"), QStringLiteral("IsolateNumber")},
               {{QStringLiteral("SampleID"), sampleId},
                {QStringLiteral("IsolateNumber"), isolate},
                {QStringLiteral("OrganismGroup"), entry.group},
                {QStringLiteral("OrganismName"), entry.organism},
                {QStringLiteral("Qualifier"), entry.qualifier},
                {QStringLiteral("UserName"), user},
                {QStringLiteral("NonReportable"), entry.nonReportable ? 1 : 0}});
}

void DeleteIsolate(qint64 sampleId, int isolate)
{
    db::Transaction t;
    db::exec(0, QStringLiteral("DELETE FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = ?"), {sampleId, isolate});
    db::exec(0, QStringLiteral("DELETE FROM Isolates WHERE SampleID = ? AND IsolateNumber = ?"), {sampleId, isolate});
    t.commit();
}

bool IsolateStored(qint64 sampleId, int isolate)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Isolates WHERE SampleID = ? AND IsolateNumber = ?"),
                      {sampleId, isolate});
}

QList<int> AdjustOrganism(qint64 sampleId, int first, int last)
{
    QList<int> renamed;
    const auto found = db::rows(
        0,
        QStringLiteral("SELECT DISTINCT i.IsolateNumber FROM Isolates i JOIN Sensitivities s ON s.SampleID = "
                       "i.SampleID AND s.IsolateNumber = i.IsolateNumber WHERE i.SampleID = ? AND i.IsolateNumber "
                       "BETWEEN ? AND ? AND i.OrganismName = ? AND s.AntibioticCode = 'OXA' AND s.RSI = 'R'"),
        {sampleId, first, last, QStringLiteral("Staphylococcus aureus")});
    for (const db::Row& r : found) {
        const int n = r[0].toInt();
        db::exec(0, QStringLiteral("UPDATE Isolates SET OrganismName = ? WHERE SampleID = ? AND IsolateNumber = ?"),
                 {QStringLiteral("Staphylococcus aureus (MRSA)"), sampleId, n});
        renamed << n;
    }
    return renamed;
}

QStringList ListTexts(const QString& listType)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? ORDER BY ListOrder"), {listType}))
        out << r[0].toString();
    return out;
}

QString ListTextForCode(const QString& listType, const QString& code)
{
    if (code.trimmed().isEmpty())
        return {};
    return db::scalar(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? AND Code = ?"), {listType, code})
        .toString();
}

QStringList OrganismNames(const QString& group, const QString& site)
{
    QList<db::Row> found;
    if (group == QLatin1String("Negative Results"))
        found = db::rows(0,
                         QStringLiteral("SELECT Name, ListOrder FROM Organisms WHERE GroupName = ? AND Site = ? "
                                        "ORDER BY ListOrder"),
                         {group, site});
    else
        found = db::rows(0,
                         QStringLiteral("SELECT DISTINCT Name, ListOrder FROM Organisms WHERE GroupName = ? "
                                        "ORDER BY ListOrder"),
                         {group});
    QStringList out;
    for (const db::Row& r : found)
        out << r[0].toString();
    return out;
}

QString OrganismNameForCode(const QString& code)
{
    if (code.trimmed().isEmpty())
        return {};
    return db::scalar(0, QStringLiteral("SELECT Name FROM Organisms WHERE Code = ?"), {code}).toString();
}

bool EColiCommentDue(const QString& optionText, const QString& organism, const QString& comment)
{
    return !optionText.isEmpty() && organism.toUpper().contains(QLatin1String("COLI")) &&
           organism.contains(QLatin1String("157")) && !comment.contains(optionText);
}

bool IdentEntry::saveable() const
{
    return !QString(gram + zn + wetPrep + indole + coagulase + catalase + oxidase + reincubation + notes).trimmed().isEmpty();
}

QMap<int, IdentEntry> LoadIdent(qint64 sampleId, int first, int last)
{
    QMap<int, IdentEntry> out;
    const auto found = db::rows(0,
                                QStringLiteral("SELECT * FROM UrineIdent WHERE SampleID = ? AND Isolate BETWEEN ? AND ? "
                                               "ORDER BY Isolate"),
                                {sampleId, first, last});
    for (const db::Row& r : found) {
        IdentEntry e;
        e.gram = r[QStringLiteral("Gram")].toString();
        e.zn = r[QStringLiteral("ZN")].toString();
        e.wetPrep = r[QStringLiteral("WetPrep")].toString();
        e.indole = r[QStringLiteral("Indole")].toString();
        e.coagulase = r[QStringLiteral("Coagulase")].toString();
        e.catalase = r[QStringLiteral("Catalase")].toString();
        e.oxidase = r[QStringLiteral("Oxidase")].toString();
        e.reincubation = r[QStringLiteral("Reincubation")].toString();
        e.notes = r[QStringLiteral("Notes")].trimmed();
        out.insert(r[QStringLiteral("Isolate")].toInt(), e);
    }
    return out;
}

void SaveIdent(qint64 sampleId, int isolate, const IdentEntry& e, const QString& user)
{
    if (!e.saveable()) {
        db::exec(0, QStringLiteral("DELETE FROM UrineIdent WHERE SampleID = ? AND Isolate = ?"), {sampleId, isolate});
        return;
    }
    db::upsert(db::Cnxn(0), QStringLiteral("UrineIdent"), {QStringLiteral("SampleID"), QStringLiteral("Isolate")},
               {{QStringLiteral("SampleID"), sampleId},
                {QStringLiteral("Isolate"), isolate},
                {QStringLiteral("Gram"), e.gram},
                {QStringLiteral("ZN"), e.zn},
                {QStringLiteral("WetPrep"), e.wetPrep},
                {QStringLiteral("Indole"), e.indole},
                {QStringLiteral("Coagulase"), e.coagulase},
                {QStringLiteral("Catalase"), e.catalase},
                {QStringLiteral("Oxidase"), e.oxidase},
                {QStringLiteral("Reincubation"), e.reincubation},
                {QStringLiteral("Notes"), e.notes},
                {QStringLiteral("UserName"), user}});
}

void SaveIdents(qint64 sampleId, const QMap<int, IdentEntry>& entries, const QString& user)
{
    db::Transaction t;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        SaveIdent(sampleId, it.key(), it.value(), user);
    t.commit();
}

QString IdentSavedBy(qint64 sampleId)
{
    return db::scalar(0, QStringLiteral("SELECT UserName FROM UrineIdent WHERE SampleID = ? ORDER BY Isolate"),
                      {sampleId})
        .trimmed();
}

QString NextZN(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("No acid fast bacilli seen");
    if (text == QLatin1String("No acid fast bacilli seen"))
        return QStringLiteral("Acid fast bacilli seen");
    return {};
}

QString NextIndole(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Pending");
    if (text == QLatin1String("Pending"))
        return QStringLiteral("Positive");
    if (text == QLatin1String("Positive"))
        return QStringLiteral("Negative");
    if (text == QLatin1String("Negative"))
        return {};
    return text;
}

QString ClickMe(const QString& text, const QString& tag)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return QStringLiteral("Pending");
    if (t == QLatin1String("PENDING")) {
        if (tag == QLatin1String("Coa") || tag == QLatin1String("Cat") || tag == QLatin1String("Oxi"))
            return QStringLiteral("Negative");
        if (tag == QLatin1String("Rei"))
            return QStringLiteral("Done");
        return QStringLiteral("Pending");
    }
    if (t == QLatin1String("NEGATIVE"))
        return QStringLiteral("Positive");
    if (t == QLatin1String("DONE") || t == QLatin1String("POSITIVE"))
        return {};
    return text;
}

} // namespace qv::micro
