/*
 * Works out which sections of a sample can be validated together, then validates the ones the user
 * ticked. Boxes are known by position throughout: ValidateAllDesign fixes the order, and
 * FillValidateAllOffer depends on it for its indexes and its log letters. Result tables are read
 * first and PrintValidLog last, so a validated section ends ticked and disabled whatever results
 * it holds. ValidateTickedSections takes the boxes back and looks at the log again, because the
 * offer may be old by then.
 */
#include "micro/ValidateAll.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/PrintValidLog.h"
#include "micro/basMicro.h"

namespace qv {

ValidateAllBoxes ValidateAllDesign()
{
    // The order is a contract: a box inserted in the middle would shift the indexes used below and
    // the matching letters string.
    ValidateAllBoxes b{{
        {QStringLiteral("Urine"), QStringLiteral("URINE")},
        {QStringLiteral("C && S"), QStringLiteral("CANDS")},
        {QStringLiteral("FOB"), QStringLiteral("FOB")},
        {QStringLiteral("Rota / Adeno"), QStringLiteral("ROTAADENO")},
        {QStringLiteral("Red Sub"), QStringLiteral("REDSUB")},
        {QStringLiteral("RSV"), QStringLiteral("RSV")},
        {QStringLiteral("CSF"), QStringLiteral("CSF")},
        {QStringLiteral("C. Diff"), QStringLiteral("CDIFF")},
        {QStringLiteral("HPYLORI"), QStringLiteral("HPYLORI")},
        {QStringLiteral("OP"), QStringLiteral("OP")},
        {QStringLiteral("Blood Culture"), QStringLiteral("BLOODCULTURE")},
    }};
    b[10].visible = false;
    return b;
}

ValidateAllBoxes ValidateAllOffer(qint64 sampleId, bool bloodCultureTabShown)
{
    ValidateAllBoxes b = ValidateAllDesign();
    FillValidateAllOffer(b, sampleId, bloodCultureTabShown);
    return b;
}

void FillValidateAllOffer(ValidateAllBoxes& b, qint64 sampleId, bool bloodCultureTabShown)
{
    auto filled = [](const db::Row& r, const QStringList& columns) {
        for (const QString& c : columns)
            if (!r[c].trimmed().isEmpty())
                return true;
        return false;
    };

    // Urine: any result column, not the bookkeeping ones.
    const QList<db::Row> urine = db::rows(0, QStringLiteral("SELECT * FROM Urine WHERE SampleID = ?"), {sampleId});
    if (!urine.isEmpty()) {
        static const QStringList bookkeeping{QStringLiteral("valid"),    QStringLiteral("healthlink"),
                                             QStringLiteral("printed"),  QStringLiteral("username"),
                                             QStringLiteral("rowguid"),  QStringLiteral("sampleid")};
        const db::Row& r = urine.first();
        // Columns are taken by position, so a column added to Urine counts as a result unless its
        // lower-case name is in the list above. SampleID must be there: it is filled in the row
        // found and would enable the box alone.
        for (int i = 0; i < r.count(); ++i)
            if (!bookkeeping.contains(r.name(i).toLower()) && !r[i].trimmed().isEmpty())
                b[0].enabled = true;
    }
    if (db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE SampleID = ?"), {sampleId}).toLongLong() > 0) {
        // The site comes back in capitals, so the capital literal matches whatever case was
        // stored. With isolates present, one of the two culture boxes is shown and enabled and the
        // other hidden; without isolates both stay as designed.
        const bool bloodCulture = GetMicroSite(sampleId).contains(QLatin1String("BLOOD CULTURE")) && bloodCultureTabShown;
        b[10].enabled = b[10].visible = bloodCulture;
        b[1].enabled = b[1].visible = !bloodCulture;
    }
    const QList<db::Row> faeces = db::rows(0, QStringLiteral("SELECT * FROM Faeces WHERE SampleID = ?"), {sampleId});
    if (!faeces.isEmpty()) {
        const db::Row& r = faeces.first();
        b[2].enabled = filled(r, {QStringLiteral("OB0"), QStringLiteral("OB1"), QStringLiteral("OB2")});
        b[3].enabled = filled(r, {QStringLiteral("Rota"), QStringLiteral("Adeno")});
        b[7].enabled = filled(r, {QStringLiteral("CDiffCulture"), QStringLiteral("ToxinAB")});
        b[8].enabled = filled(r, {QStringLiteral("HPylori")});
        b[9].enabled = filled(r, {QStringLiteral("OP"), QStringLiteral("OP0"), QStringLiteral("OP1"),
                                  QStringLiteral("OP2"), QStringLiteral("Cryptosporidium")});
    }
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT TestName FROM GenericResults WHERE SampleID = ?"),
                                     {sampleId})) {
        const QString name = r[0].toString();
        // These tests respect case, while REDSUB and RSV below are compared in capitals as whole
        // names. A name such as "CSF Culture" enables the CSF box and goes no further.
        if (name.contains(QLatin1String("Fluid")) || name.contains(QLatin1String("CSF")) ||
            name.contains(QLatin1String("Fungal")) || name.contains(QLatin1String("BATScreen")) ||
            name == QLatin1String("PneumococcalAT") || name == QLatin1String("LegionellaAT"))
            b[6].enabled = true;
        else if (name.toUpper() == QLatin1String("REDSUB"))
            b[4].enabled = true;
        else if (name.toUpper() == QLatin1String("RSV"))
            b[5].enabled = true;
    }
    // A letter's place is its box index: "F" is at 2, the FOB box, and "B" at 10, the
    // blood-culture box.
    static const QString letters = QStringLiteral("UDFARVCGYOB");
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Department FROM PrintValidLog WHERE SampleID = ? AND "
                                                       "Valid = 1"),
                                     {sampleId})) {
        const int i = letters.indexOf(r[0].trimmed());
        // Searching for an empty string gives 0, so without the second test a blank department
        // would mark Urine as validated.
        if (i >= 0 && !r[0].trimmed().isEmpty()) {
            b[size_t(i)].ticked = true;
            b[size_t(i)].enabled = false;
        }
    }
}

void ValidateTickedSections(qint64 sampleId, const ValidateAllBoxes& boxes, const QString& user)
{
    db::Transaction t;
    db::Connection& c = t.connection();
    for (const ValidateAllBox& box : boxes) {
        if (!box.enabled || !box.ticked)
            continue;
        // A box is offered for a section not validated then: one validated
        // at another workstation since keeps who validated it and its
        // printed mark (the log row held to the end of the save).
        if (db::lockValueSet(db::scalar(c,
                                        QStringLiteral("SELECT Valid FROM PrintValidLog WHERE SampleID = ? AND "
                                                       "Department = ?") +
                                            c.dialect().rowLock(),
                                        {sampleId, SectionLetter(box.section)})
                                 .value()))
            continue;
        UpdatePrintValidLog(sampleId, box.section, LogSet, LogClear, user);
    }
    t.commit();
}

} // namespace qv
