#pragma once
// The print formatting rules kept for the program that prints microbiology
// reports: "If" an organism or generic test name "contains" a text "then make
// it" bold, italic and/or underlined. Table PrintingRules, one rule per test
// name (unique, compared without regard to case); nothing in this system
// applies the rules. Reads and the save raise on a database failure.
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct PrintingRule {
    QString TestName;
    QString Criteria;
    QString Type; // "Organisms" or "Generic Results"
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// "Organisms" and "Generic Results", in the order the screen offers them.
QStringList PrintingRuleTypes();

// The names offered for a type: every Organisms.Name in name order for
// "Organisms"; none for "Generic Results", whose names are typed.
QStringList PrintingRuleNames(const QString& type);

// The stored rules of one type, in the order they were stored.
QList<PrintingRule> LoadPrintingRules(const QString& type);

// Why a new rule cannot join the rules shown, as the laboratory is told it
// ("Please select test name", "Please enter criteria", "Please select atleast
// one formatting option", "Rule already exists": a rule of exactly this name,
// any type, on show, or a stored rule of this name of the other type); empty
// when it can. Raises when the stored rules cannot be read.
QString PrintingRuleRefusal(const PrintingRule& rule, const QList<PrintingRule>& shown);

// Stores every rule by its name: a stored rule of that name takes the
// criteria, type and formats (a rule shown twice is stored once, as the last
// of them); a new name is added. One transaction: all rules or none. A rule
// without a name has nothing to be found by and is not stored.
void SavePrintingRules(const QList<PrintingRule>& rules);

} // namespace qv
