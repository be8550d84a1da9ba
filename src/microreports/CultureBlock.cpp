#include "microreports/CultureBlock.h"
#include "db/Sql.h"
#include "frame/core/basText.h"
#include "micro/Sensitivities.h"
#include "micro/basMicro.h"
#include <QMultiHash>
#include <QSet>
#include <optional>
#include <algorithm>

namespace qv {

namespace CultureBlockFile {

bool isIsolateNumber(int k)
{
    return k >= 1 && k <= 6;
}

// Writes the word of one isolate into the antibiotic's row, adding the row at
// the end when the antibiotic is not listed yet (by its name or its report
// name), so an antibiotic keeps the place where it was first met.
void place(IsolateTable& t, const QString& name, const QString& reportName, const QString& word, int isolate)
{
    // Two antibiotics sharing a report name share its row, unless they differ
    // for one isolate: the second then takes a row under its own name, so no
    // result is written over another.
    const auto takes = [&](const AntibioticRow& r) {
        return !isIsolateNumber(isolate) || word.isEmpty() || r.Words[std::size_t(isolate)].isEmpty() ||
               r.Words[std::size_t(isolate)] == word;
    };
    const auto labelled = [&](const QString& label) {
        return std::find_if(t.Antibiotics.begin(), t.Antibiotics.end(),
                            [&](const AntibioticRow& r) { return r.Label == label && takes(r); });
    };
    auto row = labelled(name);
    if (row == t.Antibiotics.end() && !reportName.isEmpty())
        row = labelled(reportName);
    if (row == t.Antibiotics.end()) {
        const bool clash = std::any_of(t.Antibiotics.begin(), t.Antibiotics.end(), [&](const AntibioticRow& r) {
            return !reportName.isEmpty() && r.Label == reportName;
        });
        t.Antibiotics.append(AntibioticRow{reportName.isEmpty() || clash ? name : reportName, {}});
        row = t.Antibiotics.end() - 1;
    }
    if (isIsolateNumber(isolate) && (!word.isEmpty() || row->Words[std::size_t(isolate)].isEmpty()))
        row->Words[std::size_t(isolate)] = word;
}

// A reported result of an antibiotic of the panels, at the panel's list order.
struct PanelResult {
    QString antibiotic;
    std::optional<qint64> listOrder;
    QString reportName;
    QString rsi;
    int isolate = 0;
};

QString resultKey(int isolate, const QString& antibiotic)
{
    return QString::number(isolate) + QChar(0) + db::boundKey(antibiotic);
}

QString firstLetter(const QString& word)
{
    return word.left(1);
}

} // namespace CultureBlockFile

bool IsolateColumn::isEmpty() const
{
    return OrganismGroup.isEmpty() && OrganismName.isEmpty() && Qualifier.isEmpty() && ShortName.isEmpty() &&
           ReportName.isEmpty() && IsolateNumber.isEmpty();
}

bool IsolateTable::ColHasValue(int k) const
{
    if (!CultureBlockFile::isIsolateNumber(k))
        return false;
    return !Isolates[std::size_t(k)].isEmpty() || IsolateHasAntibiotics(k);
}

bool IsolateTable::IsolateHasAntibiotics(int k) const
{
    if (!CultureBlockFile::isIsolateNumber(k))
        return false;
    return std::any_of(Antibiotics.begin(), Antibiotics.end(),
                       [k](const AntibioticRow& r) { return !r.Words[std::size_t(k)].isEmpty(); });
}

QString ResultWord(const QString& rsi)
{
    const QString code = rsi.trimmed().toUpper();
    if (code == QLatin1String("R"))
        return QStringLiteral("Resistant");
    if (code == QLatin1String("S"))
        return QStringLiteral("Sensitive");
    if (code == QLatin1String("I"))
        return QStringLiteral("Intermediate");
    return {};
}

IsolateTable FillG(qint64 stored)
{
    IsolateTable t;
    const QString site = GetMicroSite(stored);
    const QList<db::Row> isolates = db::rows(
        0, QStringLiteral("SELECT i.IsolateNumber, i.OrganismGroup, i.OrganismName, i.Qualifier, o.ShortName, "
                          "o.ReportName FROM Isolates i LEFT JOIN Organisms o ON o.Name = i.OrganismName "
                          "WHERE i.SampleID = ? ORDER BY i.IsolateNumber"),
        {stored});
    if (isolates.isEmpty())
        return t;
    std::array<bool, 7> filled{};
    for (const db::Row& r : isolates) {
        const int k = r["IsolateNumber"].toInt();
        // An organism listed twice under one name fills the column once.
        if (!CultureBlockFile::isIsolateNumber(k) || filled[std::size_t(k)])
            continue;
        filled[std::size_t(k)] = true;
        IsolateColumn& c = t.Isolates[std::size_t(k)];
        c.OrganismGroup = r["OrganismGroup"].trimmed();
        c.OrganismName = r["OrganismName"].trimmed();
        c.Qualifier = r["Qualifier"].trimmed();
        c.ShortName = r["ShortName"].trimmed();
        c.ReportName = r["ReportName"].trimmed();
        c.IsolateNumber = QString::number(k);
    }

    // The panels of the isolates' groups as this site reports them (the
    // culture screen's panels); a column without an isolate counts as the
    // empty group. A reported result is listed at the list order of its
    // antibiotic in its own isolate's panel: the primary list (a row not
    // marked secondary), or either list for a result added by hand or from
    // the secondary list. A result the
    // isolate's own grid does not show (left stored from an earlier group)
    // is not reported, whatever another isolate's panel lists.
    QStringList groups;
    for (int k = 1; k <= 6; ++k)
        groups.append(t.Isolates[std::size_t(k)].OrganismGroup);
    struct PanelPlace {
        db::Field listOrder;
        bool primary = false;
    };
    QHash<QString, QMultiHash<QString, PanelPlace>> places; // by group, then antibiotic
    const auto panels = micro::SitePanels(groups, site);
    for (auto g = panels.cbegin(); g != panels.cend(); ++g)
        for (const db::Row& d : g.value())
            places[g.key()].insert(db::boundKey(d["AntibioticName"].toString()),
                                   {d["ListOrder"], db::boundKey(d["PriSec"].toString()) != QLatin1String("s")});
    QList<CultureBlockFile::PanelResult> panel;
    QSet<QString> seen;
    QSet<QString> listed; // isolate and antibiotic of every result the panels list
    for (const db::Row& s : db::rows(
             0, QStringLiteral("SELECT TRIM(s.Antibiotic) AS Antibiotic, COALESCE(TRIM(a.ReportName), '') AS ReportName, "
                               "COALESCE(TRIM(s.RSI), '') AS RSI, s.IsolateNumber, "
                               "CASE WHEN s.Forced = 1 OR s.Secondary = 1 THEN 1 ELSE 0 END AS ByHand "
                               "FROM Sensitivities s "
                               "JOIN Antibiotics a ON a.Code = s.AntibioticCode WHERE s.SampleID = ? AND s.Report = 1 "
                               "AND COALESCE(TRIM(s.Antibiotic), '') <> ''"),
             {stored})) {
        const QString name = s["Antibiotic"].toString();
        const int k = s["IsolateNumber"].toInt();
        const QString group =
            db::boundKey(CultureBlockFile::isIsolateNumber(k) ? t.Isolates[std::size_t(k)].OrganismGroup : QString());
        const bool byHand = s["ByHand"].toBool();
        const QMultiHash<QString, PanelPlace> own = places.value(group);
        for (auto it = own.constFind(db::boundKey(name)); it != own.cend() && it.key() == db::boundKey(name); ++it) {
            if (!it->primary && !byHand)
                continue;
            CultureBlockFile::PanelResult r{name, it->listOrder.isNull() ? std::optional<qint64>() : std::optional<qint64>(it->listOrder.toLongLong()),
                          s["ReportName"].toString(), s["RSI"].toString(), k};
            // Distinct as the panels' union gives them.
            const QString key = QStringList{name, r.listOrder ? QString::number(*r.listOrder) : QStringLiteral("-"),
                                            r.reportName, r.rsi, QString::number(r.isolate)}
                                    .join(QChar(0));
            if (!seen.contains(key)) {
                seen.insert(key);
                panel.append(r);
            }
            listed.insert(CultureBlockFile::resultKey(k, name));
        }
    }
    // Lowest list order first (an antibiotic without one before all); ties by name and isolate.
    std::stable_sort(panel.begin(), panel.end(), [](const CultureBlockFile::PanelResult& a, const CultureBlockFile::PanelResult& b) {
        if (a.listOrder.has_value() != b.listOrder.has_value())
            return !a.listOrder.has_value();
        if (a.listOrder && *a.listOrder != *b.listOrder)
            return *a.listOrder < *b.listOrder;
        const int byName = a.antibiotic.compare(b.antibiotic, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return a.isolate < b.isolate;
    });
    for (const CultureBlockFile::PanelResult& r : panel)
        CultureBlockFile::place(t, r.antibiotic, r.reportName, ResultWord(r.rsi), r.isolate);

    // Results added by hand or from the secondary list, each shown in its
    // isolate's grid whatever the panels hold. Then a validated result the
    // panel no longer lists (its antibiotic taken off the panel after it was
    // reported): a reprint shows what was validated. It must have been stored
    // for the isolate's present organism, or one of its present group, so a
    // result left from an earlier group is still not printed under the new one.
    // By isolate, then in the antibiotics' list order as the culture grids show them.
    QList<db::Row> forced = db::rows(
        0, QStringLiteral("SELECT COALESCE(TRIM(a.AntibioticName), '') AS AntibioticName, a.ListOrder, "
                          "COALESCE(TRIM(a.ReportName), '') AS ReportName, COALESCE(TRIM(s.RSI), '') AS RSI, "
                          "s.IsolateNumber, TRIM(s.Antibiotic) AS Antibiotic, "
                          "CASE WHEN s.Forced = 1 OR s.Secondary = 1 THEN 1 ELSE 0 END AS ByHand "
                          "FROM Sensitivities s JOIN Antibiotics a ON a.Code = s.AntibioticCode "
                          "WHERE s.SampleID = ? AND s.Report = 1 AND COALESCE(TRIM(s.Antibiotic), '') <> '' "
                          "AND (s.Forced = 1 OR s.Secondary = 1 OR (s.Valid = 1 AND EXISTS (SELECT 1 FROM "
                          "Isolates i WHERE i.SampleID = s.SampleID AND i.IsolateNumber = s.IsolateNumber "
                          "AND (TRIM(i.OrganismName) = TRIM(s.Organism) OR EXISTS (SELECT 1 FROM Organisms o "
                          "WHERE o.Name = s.Organism AND o.GroupName = i.OrganismGroup))))) "
                          "ORDER BY s.IsolateNumber, s.AntibioticCode"),
        {stored});
    std::stable_sort(forced.begin(), forced.end(), [](const db::Row& a, const db::Row& b) {
        if (a["IsolateNumber"].toInt() != b["IsolateNumber"].toInt())
            return a["IsolateNumber"].toInt() < b["IsolateNumber"].toInt();
        return micro::ListedBefore(a["ListOrder"], a["AntibioticName"].toString(), b["ListOrder"],
                                   b["AntibioticName"].toString());
    });
    for (const db::Row& r : forced) {
        const int k = r["IsolateNumber"].toInt();
        if (!r["ByHand"].toBool() && listed.contains(CultureBlockFile::resultKey(k, r["Antibiotic"].toString())))
            continue;
        CultureBlockFile::place(t, r["AntibioticName"].toString(), r["ReportName"].toString(), ResultWord(r["RSI"].toString()),
              k);
    }
    return t;
}

void PrepareSensitivitiesOther(const IsolateTable& t, ResultLines& lines)
{
    bool organisms = false;
    for (int k = 1; k <= 4; ++k)
        organisms = organisms || t.ColHasValue(k);
    if (organisms)
        GetPrintLineOrganismsOther(t, lines);
    if (!t.Antibiotics.isEmpty())
        GetPrintLineBloodCultureSensitivities(t, lines);
}

void GetPrintLineOrganismsOther(const IsolateTable& t, ResultLines& lines)
{
    const QString normal = QStringLiteral("NORMAL10");
    lines.CultureLines.append(ResultLine{QStringLiteral("BOLD10"), PadColumn(QStringLiteral("CULTURE"), 46)});
    for (int i = 1; i <= 4; ++i) {
        const IsolateColumn& c = t.Isolates[std::size_t(i)];
        QString text = c.Qualifier.isEmpty() ? QString() : QString(c.Qualifier + QLatin1Char(' '));
        const QString number = QString::number(i) + QStringLiteral(". ");
        if (!c.ReportName.isEmpty())
            text = number + text + c.ReportName;
        else if (!c.OrganismName.isEmpty())
            text = c.OrganismGroup == QLatin1String("Microscopy Negative") ? QString(text + c.OrganismName)
                                                                             : QString(number + text + c.OrganismName);
        if (text.trimmed().isEmpty())
            continue;
        // Broken at the last blank within the width, a name without one at the
        // width; the rest goes on over lines indented by two blanks until the
        // whole organism is on the report.
        qsizetype width = 46;
        QString indent;
        while (text.size() > width) {
            const qsizetype p = text.left(width).lastIndexOf(QLatin1Char(' '));
            const qsizetype cut = p > 0 ? p : width;
            lines.CultureLines.append(ResultLine{normal, PadColumn(indent + text.left(cut), 46)});
            text = text.mid(p > 0 ? p + 1 : cut);
            indent = QStringLiteral("  ");
            width = 44;
        }
        lines.CultureLines.append(ResultLine{normal, PadColumn(indent + text, 46)});
    }
}

void GetPrintLineBloodCultureSensitivities(const IsolateTable& t, ResultLines& lines)
{
    QString heading = QStringLiteral("SUSCEPTIBILITIES") + QString(5, QLatin1Char(' '));
    heading += PadColumn(t.IsolateHasAntibiotics(1) ? QStringLiteral("1") : QString(), 3, 1);
    for (int k = 2; k <= 6; ++k)
        heading += PadColumn(t.IsolateHasAntibiotics(k) ? QString::number(k) : QString(), 2, 2);
    lines.SusceptibilityLines.append(ResultLine{QStringLiteral("BOLD10"), heading});
    for (const AntibioticRow& r : t.Antibiotics) {
        QString line = PadColumn(r.Label, 21) + PadColumn(CultureBlockFile::firstLetter(r.Words[1]), 3, 1);
        for (int k = 2; k <= 6; ++k)
            line += PadColumn(CultureBlockFile::firstLetter(r.Words[std::size_t(k)]), 2, 2);
        lines.SusceptibilityLines.append(ResultLine{QStringLiteral("NORMAL10"), line});
    }
}

} // namespace qv
