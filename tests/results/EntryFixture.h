/*
 * Puts the database and the global options into a known state for tests of the entry screen, and
 * fills in the rows the screen reads. A test calls reset first, which cleans the database, loads
 * the options and logs the user on; the row builders come after it, since another reset would
 * clean their rows away. The builders write through the connection of qvtest::conn. A sample's run
 * and sample dates come from qv::Clock, so the sample counts as one of today by the program's own
 * clock.
 */
#pragma once
// What the entry screen tests share: a logged-on user, the options the screen
// reads, and rows of Demographics and the patient feed.
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/Settings.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "support/TestSupport.h"
#include <QDateTime>

namespace entrytest {

// The user "Tester" (password "secret") is logged on.
inline void logOn(const QString& group = QStringLiteral("Users"))
{
    qvtest::logOnTester(group);
}

// A clean database, default options, nothing kept from an earlier screen.
inline void reset()
{
    qvtest::clean();
    qv::InitOptions();
    qv::InitUserOpts();
    // Settings outlive a screen: the split view chosen in one test is kept under StartUp and read
    // by the next screen opened, so the section is dropped before each test.
    qv::DeleteSetting(QStringLiteral("StartUp"));
    // The first name matches the Hospital that addSample stores and the one the chemistry tests
    // give their definitions.
    qv::HospName = {QStringLiteral("Pellbrook"), QString(), QString()};
    logOn();
}

// Without a created time the row is stamped with the clock's now. The sample time is fixed at
// 08:30 today, so a test that needs an earlier sample updates the row afterwards.
inline void addSample(qint64 id, const QString& name, const QString& sex = QStringLiteral("M"),
                      const QString& chart = {}, const QDateTime& created = {})
{
    db::insert(qvtest::conn(), QStringLiteral("Demographics"),
               {{QStringLiteral("SampleID"), id},
                {QStringLiteral("PatName"), name},
                {QStringLiteral("Sex"), sex},
                {QStringLiteral("Chart"), chart},
                {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                {QStringLiteral("Clinician"), QStringLiteral("Dr Who")},
                {QStringLiteral("GP"), QString()},
                {QStringLiteral("Hospital"), QStringLiteral("Pellbrook")},
                {QStringLiteral("DoB"), QDateTime(QDate(1970, 5, 1), QTime(0, 0))},
                {QStringLiteral("RunDate"), QDateTime(qv::Clock::now().date(), QTime(0, 0))},
                {QStringLiteral("SampleDate"), QDateTime(qv::Clock::now().date(), QTime(8, 30))},
                {QStringLiteral("RecordDateTime"), created.isValid() ? created : qv::Clock::now()}});
}

// Date of birth, ward and clinician differ from those of addSample, so a value on the screen tells
// which of the two rows it came from.
inline void addFeed(const QString& chart, const QString& name, const QString& sex, const QDateTime& amended,
                    const QString& aande = {})
{
    db::insert(qvtest::conn(), QStringLiteral("PatientIFs"),
               {{QStringLiteral("Chart"), chart},
                {QStringLiteral("AandE"), aande},
                {QStringLiteral("PatName"), name},
                {QStringLiteral("Sex"), sex},
                {QStringLiteral("Dob"), QDateTime(QDate(1961, 2, 3), QTime(0, 0))},
                {QStringLiteral("Address0"), QStringLiteral("1 MAIN STREET")},
                {QStringLiteral("Address1"), QStringLiteral("TOWN")},
                {QStringLiteral("Ward"), QStringLiteral("FEED WARD")},
                {QStringLiteral("Clinician"), QStringLiteral("Dr Feed")},
                {QStringLiteral("Entity"), QStringLiteral("01")},
                {QStringLiteral("DateTimeAmended"), amended}});
}

// A ward, clinician and GP of the site's hospital "Pellbrook" (code "P").
inline void addSources()
{
    db::Connection& c = qvtest::conn();
    // This row turns the code P, which the ward, clinician and GP below carry as HospitalCode,
    // into the name Pellbrook.
    db::insert(c, QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), QStringLiteral("HO")}, {QStringLiteral("Code"), QStringLiteral("P")},
                {QStringLiteral("Text"), QStringLiteral("Pellbrook")}, {QStringLiteral("ListOrder"), 1},
                {QStringLiteral("InUse"), 1}});
    // Ward A, like Dr Who below, is the text that addSample stores.
    db::insert(c, QStringLiteral("Wards"),
               {{QStringLiteral("Code"), QStringLiteral("WA")}, {QStringLiteral("Text"), QStringLiteral("Ward A")},
                {QStringLiteral("HospitalCode"), QStringLiteral("P")}, {QStringLiteral("InUse"), 1},
                {QStringLiteral("ListOrder"), 1}});
    db::insert(c, QStringLiteral("Clinicians"),
               {{QStringLiteral("Code"), QStringLiteral("DW")}, {QStringLiteral("Text"), QStringLiteral("Dr Who")},
                {QStringLiteral("HospitalCode"), QStringLiteral("P")}, {QStringLiteral("InUse"), 1},
                {QStringLiteral("ListOrder"), 1}});
    db::insert(c, QStringLiteral("GPs"),
               {{QStringLiteral("Code"), QStringLiteral("GG")}, {QStringLiteral("Text"), QStringLiteral("Dr Green")},
                {QStringLiteral("HospitalCode"), QStringLiteral("P")}, {QStringLiteral("InUse"), 1},
                {QStringLiteral("ListOrder"), 1}, {QStringLiteral("Addr0"), QStringLiteral("Green Surgery")}});
}

} // namespace entrytest
