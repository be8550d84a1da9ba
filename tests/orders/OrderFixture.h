/*
 * Puts the database and the program's globals into a known state and then writes single rows
 * straight into the tables that ordering reads. A test calls reset() first, adds its definitions,
 * panels and options, and may check the outcome with count(). The builders use Site as the
 * hospital unless told otherwise, the same name that reset() puts into HospName, so their rows
 * belong to the current hospital. barCode() changes rows that exist already, so it must come after
 * the builder that made them.
 */
#pragma once
// What the order tests share: a clean database with the site "Pellbrook", a
// logged-on user, serum as the biochemistry sample type, and small builders of
// test definitions, panels and options.
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "support/TestSupport.h"
#include <algorithm>

namespace ordertest {

inline const QString Site = QStringLiteral("Pellbrook");

// The globals are assigned after the two Init calls, so the values below stand whatever those
// calls set.
inline void reset()
{
    qvtest::clean();
    qv::InitOptions();
    qv::InitUserOpts();
    qv::HospName = {Site, QString(), QString()};
    qv::UserName = QStringLiteral("Tester");
    qv::BioST.setAll(QStringLiteral("S"));
    qv::LONGORSHORTBIONAMES.setAll(QStringLiteral("Long"));
}

// This is a plain insert: it does not replace an earlier row with the same key, and it changes no
// option already held in memory.
inline void option(const QString& key, const QString& contents)
{
    db::insert(qvtest::conn(), QStringLiteral("Options"),
               {{QStringLiteral("Description"), key}, {QStringLiteral("Contents"), contents}});
}

// A biochemistry definition in use and known to the analyser.
inline void addBio(const QString& code, const QString& shortName, const QString& longName,
                   const QString& sampleType = QStringLiteral("S"), const QString& analyser = QStringLiteral("1"),
                   int priority = 1, const QString& hospital = Site)
{
    db::insert(qvtest::conn(), QStringLiteral("BioTestDefinitions"),
               {{QStringLiteral("Code"), code},
                {QStringLiteral("ShortName"), shortName},
                {QStringLiteral("LongName"), longName},
                {QStringLiteral("SampleType"), sampleType},
                {QStringLiteral("Analyser"), analyser},
                {QStringLiteral("InUse"), 1},
                {QStringLiteral("KnownToAnalyser"), 1},
                {QStringLiteral("PrintPriority"), priority},
                {QStringLiteral("Hospital"), hospital}});
}

// Analyser and print priority are fixed, so definitions made here tie on PrintPriority and a test
// cannot expect an order from it.
inline void addEnd(const QString& code, const QString& shortName, const QString& longName,
                   const QString& sampleType = QStringLiteral("S"), const QString& hospital = Site)
{
    db::insert(qvtest::conn(), QStringLiteral("EndTestDefinitions"),
               {{QStringLiteral("Code"), code},
                {QStringLiteral("ShortName"), shortName},
                {QStringLiteral("LongName"), longName},
                {QStringLiteral("SampleType"), sampleType},
                {QStringLiteral("Analyser"), QStringLiteral("E1")},
                {QStringLiteral("InUse"), 1},
                {QStringLiteral("PrintPriority"), 1},
                {QStringLiteral("Hospital"), hospital}});
}

inline void addImm(const QString& code, const QString& shortName, const QString& longName)
{
    // The blanks around I1 are part of the stored value; a reader that does not trim them will not
    // match "I1".
    db::insert(qvtest::conn(), QStringLiteral("ImmTestDefinitions"),
               {{QStringLiteral("Code"), code},
                {QStringLiteral("ShortName"), shortName},
                {QStringLiteral("LongName"), longName},
                {QStringLiteral("SampleType"), QStringLiteral("S")},
                {QStringLiteral("Analyser"), QStringLiteral(" I1 ")},
                {QStringLiteral("Method"), QStringLiteral("ELISA")},
                {QStringLiteral("InUse"), 1},
                {QStringLiteral("PrintPriority"), 1},
                {QStringLiteral("Hospital"), Site}});
}

// The name goes into TestName, as there is no short or long name here, so barCode() needs that
// column for this table.
inline void addCoag(const QString& code, const QString& name, const QString& hospital = Site)
{
    db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
               {{QStringLiteral("Code"), code},
                {QStringLiteral("TestName"), name},
                {QStringLiteral("Units"), QStringLiteral("secs")},
                {QStringLiteral("InUse"), 1},
                {QStringLiteral("PrintPriority"), 1},
                {QStringLiteral("Hospital"), hospital}});
}

// table: "Panels", "EndPanels" or "IPanels".
inline void addPanel(const QString& table, const QString& name, const QString& type, const QString& member,
                     const QString& hospital = Site)
{
    // One call writes one member, so a panel of three tests takes three calls with the same name
    // and type. ListOrder is 1 in each of them.
    db::insert(qvtest::conn(), table,
               {{QStringLiteral("PanelName"), name},
                {QStringLiteral("PanelType"), type},
                {QStringLiteral("Content"), member},
                {QStringLiteral("Hospital"), hospital},
                {QStringLiteral("ListOrder"), 1}});
}

// A row of the order screen's control barcodes.
inline void control(const QString& text, const QString& code)
{
    db::insert(qvtest::conn(), QStringLiteral("BarCodeControl"),
               {{QStringLiteral("Text"), text}, {QStringLiteral("Code"), code}});
}

// Sets the barcode of the rows of a definition or panel table whose column holds the name.
inline void barCode(const QString& table, const QString& column, const QString& name, const QString& code)
{
    // Table and column names cannot be bound as parameters, so they are put into the text and must
    // be plain SQL names. All rows with the name are changed, thus each member row of a panel; if
    // none match, nothing changes.
    db::exec(0, QStringLiteral("UPDATE %1 SET BarCode = ? WHERE %2 = ?").arg(table, column), {code, name});
}

// A referred test, in use unless `more` says otherwise; further columns through `more`.
inline void addExternal(const QString& code, const QString& name, const QVariant& sendTo,
                        const QString& department = QStringLiteral("General"), const db::Values& more = {})
{
    db::Values v{{QStringLiteral("QlnCode"), code},
                 {QStringLiteral("AnalyteName"), name},
                 {QStringLiteral("SendTo"), sendTo},
                 {QStringLiteral("Department"), department}};
    v << more;
    // InUse is added only if the caller has not given it, as the insert would otherwise name the
    // column twice. The four columns above are not checked this way, so do not repeat them in
    // `more`.
    if (std::none_of(more.begin(), more.end(), [](const auto& e) { return e.first == QLatin1String("InUse"); }))
        v.append({QStringLiteral("InUse"), 1});
    db::insert(qvtest::conn(), QStringLiteral("ExternalDefinitions"), v);
}

// A NULL result or one that is not a number comes back as 0.
inline qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}

} // namespace ordertest
