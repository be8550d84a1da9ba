#pragma once
// A small example data set for trying the system out and for tests: a site with
// wards, clinicians and GPs, sample types and units, a few tests of every general
// laboratory department (with age bands and male and female ranges), a few patients
// in the patient-administration feed; no users. Every name says
// "Example". A real installation starts empty.
#include <QString>

namespace db {
class Connection;
}

namespace qv {

// The site of the example data: the hospital of its tests and the name the
// working site must carry (HospName(0)) for its tests to be offered.
QString ExampleSiteName();

// Loads the example data into a database that has the schema and no rows of its own,
// in one transaction. Raises db::SqlError (and loads nothing) when a row exists already.
void loadExampleData(db::Connection& c);

} // namespace qv
