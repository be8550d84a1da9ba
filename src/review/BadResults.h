#pragma once
// The bad-sample list: the samples of one department recorded as unsuitable for
// analysis over a period. Haematology marks them with `cbad` = 1 on the
// HaemResults row; biochemistry, coagulation and referred tests with a result
// row under a pseudo-test whose code is an option (BIOBAD, COAGBAD, EBAD).
// Reads those tables, Demographics and the department's comment in
// Observations; writes nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::review {

// In the order of the screen's discipline options.
enum class BadDept { Haematology, Biochemistry, Coagulation, Endocrinology, Immunology, External };

struct BadRow {
    QString sampleId;
    QString name;
    QString comment; // the department's comment, empty for referred tests
    QString ward;
    QString clinician;
    QString gp;
    // The grid's cells: sample, name, "BAD", comment, ward, clinician, GP.
    QStringList cells() const;
};

QStringList badHeadings();

// False for endocrinology and immunology, which keep no record of a bad sample.
bool hasBadList(BadDept dept);

// The department's bad samples from `from` (00:00:00) to the whole of `to`, in
// one statement, ordered by the marking row's date (haematology `RunDateTime`,
// biochemistry `RunTime`, coagulation `RunDate`, referred tests `SentDate`) and
// sample. `badCode` is the option's code (BIOBAD, COAGBAD or EBAD; ignored for
// haematology): an empty one selects the rows whose code is empty. A sample
// without a Demographics row is left out. Nothing is read for a department
// without a list. Raises on a database failure.
QList<BadRow> readBadResults(BadDept dept, const QDate& from, const QDate& to, const QString& badCode);

// The option naming the department's bad-sample code (empty for haematology and
// the departments without a list).
QString badCodeOption(BadDept dept);

} // namespace qv::review
