#include "microbatch/UrinalysisDefinitions.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace qv {

namespace UrinalysisDefinitionsFile {
const QStringList DefinitionColumns{
    QStringLiteral("Code"),     QStringLiteral("HostCode"),  QStringLiteral("SampleType"),
    QStringLiteral("LongName"), QStringLiteral("ShortName"), QStringLiteral("PrintPriority"),
    QStringLiteral("DP"),       QStringLiteral("Units"),     QStringLiteral("Category"),
    QStringLiteral("Printable"), QStringLiteral("KnownToAnalyser"), QStringLiteral("InUse"),
    QStringLiteral("Analyser")};

const QStringList RangeColumns{QStringLiteral("test"), QStringLiteral("Low"), QStringLiteral("High"),
                               QStringLiteral("symbol")};

// Lists ordered as the code-list screens keep them.
const QString ByListOrder = QStringLiteral(" ORDER BY (ListOrder IS NOT NULL), ListOrder, Text, Code");
} // namespace UrinalysisDefinitionsFile

QList<IQ200TestDefinition> LoadIQ200TestDefinitions()
{
    QList<IQ200TestDefinition> out;
    for (const db::Row& r : db::rows(0, "SELECT DISTINCT Code, HostCode, SampleType, LongName, ShortName, "
                                        "PrintPriority, DP, Units, Category, Printable, KnownToAnalyser, InUse, "
                                        "Analyser FROM IQ200TestDefinitions ORDER BY Code, HostCode, LongName")) {
        IQ200TestDefinition d{r["Code"].trimmed(),     r["HostCode"].trimmed(),  r["SampleType"].trimmed(),
                              r["LongName"].trimmed(), r["ShortName"].trimmed(), r["PrintPriority"].trimmed(),
                              r["DP"].trimmed(),       r["Units"].trimmed(),     r["Category"].trimmed(),
                              r["Printable"].toBool(), r["KnownToAnalyser"].toBool(), r["InUse"].toBool(),
                              r["Analyser"].trimmed()};
        // Rows that differ only in blanks around a text show once, as the
        // trimmed texts do.
        if (!out.contains(d))
            out.append(d);
    }
    return out;
}

void SaveIQ200TestDefinitions(const QList<IQ200TestDefinition>& rows)
{
    QList<db::Params> values;
    for (const IQ200TestDefinition& d : rows)
        values.append({d.Code, d.HostCode, d.SampleType, d.LongName, d.ShortName, d.PrintPriority, d.DP, d.Units,
                       d.Category, d.Printable ? 1 : 0, d.KnownToAnalyser ? 1 : 0, d.InUse ? 1 : 0, d.Analyser});
    db::Transaction t;
    db::exec(0, QStringLiteral("DELETE FROM IQ200TestDefinitions"));
    if (!values.isEmpty())
        db::insertRows(db::Cnxn(0), QStringLiteral("IQ200TestDefinitions"),
                       UrinalysisDefinitionsFile::DefinitionColumns, values);
    t.commit();
}

QString IQ200DefinitionChoices::sampleTypeCode(const QString& text) const
{
    for (const auto& [code, name] : sampleTypes)
        if (name == text)
            return code;
    return QString();
}

IQ200DefinitionChoices LoadIQ200DefinitionChoices()
{
    using UrinalysisDefinitionsFile::ByListOrder;
    IQ200DefinitionChoices out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT ListType, Code, Text FROM Lists WHERE ListType IN (?, ?)") + ByListOrder,
                  {QStringLiteral("ST"), QStringLiteral("UN")})) {
        if (r["ListType"].trimmed().compare(QLatin1String("ST"), Qt::CaseInsensitive) == 0)
            out.sampleTypes.append({r["Code"].trimmed(), r["Text"].trimmed()});
        else
            out.units.append(r["Text"].trimmed());
    }
    for (const db::Row& r : db::rows(0, "SELECT Cat FROM Categorys ORDER BY (ListOrder IS NOT NULL), ListOrder, Cat"))
        out.categories.append(r["Cat"].trimmed());
    return out;
}

QList<UwamRange> LoadUwamRanges()
{
    QList<UwamRange> out;
    for (const db::Row& r : db::rows(0, "SELECT test, Low, High, symbol FROM UwamRanges ORDER BY test, Low, High"))
        out.append(UwamRange{r["test"].toString(), r["Low"].toString(), r["High"].toString(), r["symbol"].toString()});
    return out;
}

QString UwamRangesRefusal(const QList<UwamRange>& rows)
{
    for (const UwamRange& r : rows) {
        if (r.test.trimmed().isEmpty())
            continue;
        if (r.Low.trimmed().isEmpty() || r.High.trimmed().isEmpty() || r.symbol.trimmed().isEmpty())
            return QStringLiteral("A range of %1 has no low value, high value or symbol.").arg(r.test.trimmed());
        bool lowOk = false, highOk = false;
        const double low = r.Low.trimmed().toDouble(&lowOk), high = r.High.trimmed().toDouble(&highOk);
        if (lowOk && highOk && low > high)
            return QStringLiteral("A range of %1 has its low value above its high value.").arg(r.test.trimmed());
    }
    return {};
}

void SaveUwamRanges(const QList<UwamRange>& rows)
{
    QList<db::Params> values;
    for (const UwamRange& r : rows)
        if (!r.test.trimmed().isEmpty() && !r.Low.trimmed().isEmpty() && !r.High.trimmed().isEmpty() &&
            !r.symbol.trimmed().isEmpty())
            values.append({r.test, r.Low, r.High, r.symbol});
    db::Transaction t;
    db::exec(0, QStringLiteral("DELETE FROM UwamRanges"));
    if (!values.isEmpty())
        db::insertRows(db::Cnxn(0), QStringLiteral("UwamRanges"), UrinalysisDefinitionsFile::RangeColumns, values);
    t.commit();
}

} // namespace qv
