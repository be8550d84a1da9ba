#pragma once
// The print formatting rules kept for the program that prints microbiology
// reports: "If" an organism or generic test name "contains" a text "then make
// it" bold, italic and/or underlined. Table PrintingRules, one rule per test
// name (unique, compared without regard to case); nothing in this system
// applies the rules. Reads and the save raise on a database failure.
#include "db/GuardedWrite.h"
#include <QHash>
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

// The rules a screen shows: the stored rules of each type read, kept as read,
// and the rules added since. What changed is computed against the rules read,
// never marked: rules are only added on the screen, so the changes are the
// rules added.
class PrintingRuleList {
public:
    // Reads the stored rules of a type and shows them below those on show
    // (a type read twice shows its rules twice); they are kept as read.
    void read(const QString& type);
    // Rules as read (the columns of PrintingRules), shown below the others.
    void load(const QList<db::Row>& rows);
    // A rule added on the screen (checked by PrintingRuleRefusal first).
    void add(const PrintingRule& rule);

    // The rules on show, in the grid's order.
    QList<PrintingRule> shown() const;
    bool changed() const { return !edits().isEmpty(); }
    // The writes a save makes, by each added rule's name (compared as the
    // table compares it, any case; of rules added under one name the last
    // prevails): a stored rule of that name read here takes the criteria,
    // type and formats that differ from what was read, each over the value
    // read (its own name stays); a new name is inserted while still absent.
    QList<db::RowEdit> edits() const;
    // The added rules dropped (the changes given up).
    void revert();
    // After a save that wrote `written`: the rules added are rules read.
    void saved(const QList<db::RowEdit>& written);
    // After a save refused because another workstation changed a rule: the
    // rules of the types read as stored now, with the rules added on top (a
    // rule added under a name stored stands for that rule, the others follow
    // the stored ones), and the stored rules of the names added read again,
    // so that a second save writes the rules added over them knowingly.
    void retake();

private:
    struct Item {
        PrintingRule rule;
        bool added = false;
    };
    QList<Item> m_items;
    QStringList m_types; // the types read, in the order read
    QHash<QString, QHash<QString, QVariant>> m_read; // name folded -> column -> value as read
};

// Writes the list's edits (PrintingRuleList::edits) in one transaction: all
// or none. Raises db::ChangedElsewhere, storing nothing, when a rule read was
// changed or deleted at another workstation meanwhile, or a name added here
// was stored there first.
void SavePrintingRules(const PrintingRuleList& rules);

} // namespace qv
