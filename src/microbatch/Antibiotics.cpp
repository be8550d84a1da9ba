#include "microbatch/Antibiotics.h"
#include "db/Sql.h"
#include "db/Transaction.h"

namespace qv {

namespace AntibioticsFile {
// Only a stored 0 excludes.
bool allowed(const db::Field& f)
{
    return f.isEmpty() || f.toString().trimmed() != QLatin1String("0");
}
} // namespace AntibioticsFile

QList<Antibiotic> LoadAntibiotics()
{
    QList<Antibiotic> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, AntibioticName, AllowIfPregnant, AllowIfOutPatient, AllowIfChild, "
                                     "AllowIfPenAll, ReportName, MystriaName FROM Antibiotics "
                                     "ORDER BY COALESCE(ListOrder, 0), AntibioticName"))
        out.append(Antibiotic{r["Code"].toString(), r["AntibioticName"].toString(),
                              AntibioticsFile::allowed(r["AllowIfPregnant"]),
                              AntibioticsFile::allowed(r["AllowIfOutPatient"]),
                              AntibioticsFile::allowed(r["AllowIfChild"]), AntibioticsFile::allowed(r["AllowIfPenAll"]),
                              r["ReportName"].toString(), r["MystriaName"].toString()});
    return out;
}

qint64 SensitivitiesUnderCode(const QString& code)
{
    if (code.trimmed().isEmpty())
        return 0;
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE UPPER(TRIM(AntibioticCode)) = ?"),
                      {code.trimmed().toUpper()})
        .toLongLong();
}

void SaveAntibiotics(const QList<Antibiotic>& rows)
{
    db::Transaction t;
    for (int i = 0; i < rows.size(); ++i) {
        const Antibiotic& a = rows[i];
        if (a.AntibioticName.isEmpty())
            continue;
        db::upsert(db::Cnxn(0), "Antibiotics", {"AntibioticName"},
                   {{"AntibioticName", a.AntibioticName},
                    {"Code", a.Code},
                    {"ListOrder", i + 1},
                    {"AllowIfPregnant", a.AllowIfPregnant ? 1 : 0},
                    {"AllowIfOutPatient", a.AllowIfOutPatient ? 1 : 0},
                    {"AllowIfChild", a.AllowIfChild ? 1 : 0},
                    {"AllowIfPenAll", a.AllowIfPenAll ? 1 : 0},
                    {"ReportName", a.ReportName},
                    {"MystriaName", a.MystriaName}});
    }
    t.commit();
}

} // namespace qv
