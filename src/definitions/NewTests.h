#pragma once
// New chemistry tests (biochemistry, immunology, endocrinology) as one row
// covering every age with safe default ranges, and the sample categories and
// their order.
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

namespace qv {

// "Bio", "Imm" or "End" from the department's name; empty for any other.
QString NewTestPrefix(const QString& department);
// The option names of the department's three analysers.
QStringList NewTestAnalyserOptions(const QString& department);

struct NewTest {
    QString department;
    QString longName, shortName, code, hostCode;
    QString units;
    QString sampleType; // the sample type's code
    QString category;   // biochemistry tests are always stored with the empty category
    QString analyser;   // what the chosen option stores; empty when none
    bool unitsConfirmed = false;
};

// What the new-test screen offers: sample-type and unit texts (trimmed, in
// table order) and the department's existing tests (code, trimmed long name).
struct NewTestChoices {
    QStringList sampleTypes, units;
    QList<QPair<QString, QString>> tests;
};
NewTestChoices NewTestChoicesOf(const QString& department, int site = 0);

// The analyser code of a chosen option (0..2): the first letter of the first
// two captions, the whole third caption.
QString NewTestAnalyserCode(int option, const QString& caption);

enum class NewTestCheck { Ok, NoSampleType, NoCode, NoShortName, NoLongName, NoUnits, CodeUsed };
// The message of a refused save; for NoUnits, the question to confirm.
QString NewTestMessage(NewTestCheck c);
// The checks in order, before anything is written.
NewTestCheck CheckNewTest(const NewTest& t, int site = 0);
// Adds the row after CheckNewTest; gives the check that stopped it.
NewTestCheck AddNewTest(const NewTest& t, int site = 0);

// ---- categories ----
QStringList CategoryNames(int site = 0);
// Stores the name (trimmed, capitals) after every other category; an existing
// category of that name moves there. Gives the stored name (empty: nothing done).
QString AddCategory(const QString& typed, int site = 0);
// Stores the order shown, the first name at 1, in one transaction.
void SaveCategoryOrder(const QStringList& names, int site = 0);

} // namespace qv
