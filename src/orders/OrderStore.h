#pragma once
// The request rows of a general-laboratory sample as the order screen writes
// and reads them back. The analyser programs read the request tables
// (BioRequests, EndRequests, ImmRequests, CoagRequests, HaeRequests,
// HaemRequests) and take only rows at Programmed 0; the biochemistry
// middleware reads RemisolPatientDetails. The haematology request ticks are
// flags on the sample's HaemResults row.
//
// Each department's save is one transaction: a failure leaves that
// department's earlier rows as they were and the other departments still
// save. A test without a definition is never written; the save names it.
#include "db/Sql.h"
#include "orders/OrderLists.h"
#include "results/ChemistryView.h"
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv::orders {

// A request row the screen showed: the table's test code and sample type.
struct ShownRequests {
    QSet<QString> bio, end, imm; // "code|sample type", folded to capitals
    static QString key(const QString& code, const QString& sampleType);
};

// What the screen has selected, read from its controls at Save.
struct OrderSelection {
    qint64 sample = 0;
    bool longNames = true;
    bool serum = true;       // Serum chosen (else Plasma)
    bool fasting = false;
    bool urgent = false;     // the Urgent box ticked
    bool adm = false;        // the ADM box ticked
    bool glucoseBottle = true;
    QStringList serumTests, plasmaTests, urineTests, csfTests, fluidTests;
    QStringList endSerumTests, endPlasmaTests, immTests;
    QStringList coagTests;
    QString coagAnalyser;
    std::array<bool, HaemItemCount> haem{};
    QStringList haePanels;
    // The unprogrammed rows the loader showed: only these are replaced.
    ShownRequests shown;
};

struct ChangeMarks {
    bool coag = false, haem = false, bio = false, hae = false;
};

// What a save could not do, for the message to the user.
struct SaveOutcome {
    QStringList failedDepartments; // "Coagulation", "Haematology", "Biochemistry", "Extended Haematology"
    QStringList unknownTests;      // list entries without a definition, not ordered
    bool ok() const { return failedDepartments.isEmpty() && unknownTests.isEmpty(); }
    QString message() const;
};

struct OrderComments;
// Steps 3 and 4 of the save: the urgent mark, then the departments whose mark
// is set, and the comment boxes of `commentSample` when given (as
// SaveOrderComments), in one transaction in which each department's part and
// the comments fail alone (a failed comment save is logged, as
// SaveOrderComments's is).
SaveOutcome SaveOrder(const OrderSelection& s, const ChangeMarks& marks, const OrderComments* comments = nullptr,
                      qint64 commentSample = 0);

// How a department's writes stand in a transaction already open.
enum class OrderPart {
    // In a savepoint: a failure is logged, the department's rows stay as they
    // were and the rest of the transaction goes on.
    FailsAlone,
    // Straight into the transaction: a failure raises.
    Joined,
};

// Each department on its own (true when written; unknown tests are added to outcome).
bool SaveCoag(const OrderSelection& s, SaveOutcome& outcome, OrderPart part = OrderPart::FailsAlone);
bool SaveHaem(const OrderSelection& s, OrderPart part = OrderPart::FailsAlone);
bool SaveBio(const OrderSelection& s, SaveOutcome& outcome, OrderPart part = OrderPart::FailsAlone);
bool SaveHae(const OrderSelection& s, OrderPart part = OrderPart::FailsAlone);

// ---- loading what the sample already has on order ----

struct KnownBioOrders {
    bool fasting = false;
    QStringList serum, plasma, urine, fluid, csf, imm, endSerum, endPlasma;
    ShownRequests shown;
};
// Entries of the lists (as filled for the name display) that the sample's
// biochemistry, endocrinology and immunology requests select.
KnownBioOrders LoadKnownBioOrders(qint64 sample, bool longNames, const OrderLists& lists);
std::array<bool, HaemItemCount> LoadKnownHaemOrders(qint64 sample);
// The coagulation test names ordered for the analyser shown.
QStringList LoadKnownCoagOrders(qint64 sample, const QString& analyser);
QStringList LoadKnownHaeOrders(qint64 sample);

// ---- order comments ----

struct OrderComments {
    QString bio, end;
    // A box left as it was loaded is not written: the entry screen may have
    // stored that comment since, and an unchanged box must not put it back.
    bool bioChanged = true, endChanged = true;
    // The sample's comment rows as read (LoadOrderComments sets them and
    // `fromLoad`): a changed box is then written only over the comment it
    // showed, and a comment changed at another workstation meanwhile refuses
    // the save (db::ChangedElsewhere). Without them (a writer that shows
    // nothing) the comments are written as given.
    std::optional<db::Row> bioRow, endRow;
    bool fromLoad = false;
};
// The sample's biochemistry and endocrinology comments: the rows as stored,
// and their texts with runs of line breaks made one.
OrderComments LoadOrderComments(qint64 sample);
// The changed boxes, trimmed, with CR LF line ends as every comment writer
// stores them: an empty one deletes the sample's comment. False when the save
// failed (logged). Comments loaded (`fromLoad`) are written guarded: a
// comment changed elsewhere raises db::ChangedElsewhere.
bool SaveOrderComments(qint64 sample, const OrderComments& c);

// F2 in a comment box: the box's text with the code before the cursor
// expanded from list "BI" (biochemistry) or "EN" (endocrinology), what was
// typed after the code kept and the caret after the text put in, as on the
// results entry screen; nothing when the box is too short for a code.
std::optional<CodeExpansion> ExpandBioComment(const QString& text, int cursor);
std::optional<CodeExpansion> ExpandEndComment(const QString& text, int cursor);

} // namespace qv::orders
