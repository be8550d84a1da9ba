#pragma once
// A small example data set for trying the system out and for tests: a site with
// wards, clinicians and GPs, sample types and units, a few tests of every general
// laboratory department (with age bands and male and female ranges), a few patients
// in the patient-administration feed; no users. Every name says
// "Example". A real installation starts empty.
#include <QList>
#include <QPair>
#include <QString>

namespace db {
class Connection;
}

namespace qv {

// The site of the example data: the hospital of its tests and the name the
// working site must carry (HospName(0)) for its tests to be offered.
QString ExampleSiteName();

// The manager the example site names in SSUsers (the infection surveillance
// searches); a Managers user of this name sees every manager's screen.
QString ExampleManagerName();

// The installation settings the example data needs (the patient feed's code of
// the example hospital, the site as the one that collects statistics); the
// setup command writes them with the data.
QList<QPair<QString, QString>> ExampleInstallationEntries();

// Loads the example data into a database that has the schema and no rows of its own,
// in one transaction. Raises db::SqlError (and loads nothing) when a row exists already.
void loadExampleData(db::Connection& c);

// What a newcomer's example site adds to the data set (the setup command loads
// both): the built departments switched on, each numbered apart (offsets that
// pass the band check of DepartmentOffsets, else nothing is loaded and an
// Error is raised), the feed's ward and clinician taken with a looked-up
// patient, and samples 1 to 6 of the example patients with results of
// biochemistry, endocrinology, immunology, blood gas, haematology and
// coagulation, not yet validated; the options, tests, samples and control
// materials that let a manager reach the review, quality control, urinalysis,
// statistics and surveillance screens (README). In one transaction.
void loadExampleSamples(db::Connection& c);

} // namespace qv
