#pragma once
// The microbiology order rows of a sample: the faecal order (FaecalRequests,
// 18 flags) and the urine order (UrineRequests, its urinalysis requests and
// the urine type kept as the site details).
#include "db/GuardedWrite.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace qv::micro {

inline constexpr int FaecalFlagCount = 18;

// The flags in the order of the faecal order screen's boxes: cS, ssScreen,
// Campylobacter, Coli0157, Cryptosporidium, Rota, Adeno, OB0, OB1, OB2, OP,
// ToxinAB, HPylori, RedSub, CDiff, GDH, PCR, GL.
struct FaecalOrder {
    std::array<bool, FaecalFlagCount> flags{};
    bool any() const;
};
const QStringList& FaecalOrderColumns();

// The patient of the sample (stored number) as the order screen shows it:
// date of birth "dd/MM/yyyy" or empty, sex "Male", "Female" or empty;
// nothing without a Demographics row.
struct OrderPatient {
    QString name, dob, chart, sex;
};
std::optional<OrderPatient> LoadOrderPatient(qint64 stored);

// The sample's order (typed number); every flag false without a row, a null
// flag false.
FaecalOrder GetFaecalOrder(qint64 typed);
// Stores the order with the user and the time (one insert-or-update).
void SaveFaecalOrder(qint64 typed, const FaecalOrder& order, const QString& user, const QDateTime& now);
struct UrineOrder {
    bool cs = false, pregnancy = false, redSub = false;
};

// The order rows of a sample as an order screen read them (stored number):
// the urine and faecal order flags as stored, a null kept as null. A save
// writes over these values only.
struct MicroOrdersRead {
    bool urineStored = false;
    std::array<QVariant, 3> urine{}; // CS, Pregnancy, RedSub
    bool faecalStored = false;
    std::array<QVariant, FaecalFlagCount> faecal{};

    UrineOrder urineOrder() const;
    FaecalOrder faecalOrder() const;
};
MicroOrdersRead ReadMicroOrders(qint64 stored);

// The refusal of an order screen's save whose order another workstation
// changed meanwhile, in one sentence naming the tests by their boxes' captions
// ("The faecal order of sample 20 was changed at another workstation after
// you opened it (O / P). ...").
QString OrderChangedElsewhereText(const db::ChangedElsewhere& e, const QString& sample);

// The faecal order screen's save (stored number), in one transaction: the
// flags the user changed since `read`, over their values read (a row read
// absent is inserted with every flag while still absent), and the site
// "Faeces" with the user: a faeces site keeps its site details (the screen
// has no box for them), any other site's details are emptied. Raises db::ChangedElsewhere,
// storing nothing, when a flag changed here was changed at another
// workstation meanwhile, or the order was stored there first.
void SaveFaecalOrderScreen(qint64 stored, const FaecalOrder& order, const MicroOrdersRead& read, const QString& user);
// The sample's urine order (stored number); nothing without a row.
std::optional<UrineOrder> LoadUrineOrder(qint64 stored);

struct UrinalysisTest {
    QString code, name;
};
// The urinalysis tests in use that can be requested.
QList<UrinalysisTest> UrinalysisTests();
// The codes already requested for the sample.
QStringList RequestedUrinalysis(qint64 stored);

// Saves the urine order in one transaction: the order flags the user changed
// since `read`, over their values read (as SaveFaecalOrderScreen), the
// sample's Urine row (added when missing), one urinalysis request per ticked
// code not yet requested, and the site "Urine" with the urine type as site
// details. Raises db::ChangedElsewhere as SaveFaecalOrderScreen does.
void SaveUrineOrder(qint64 stored, const UrineOrder& order, const MicroOrdersRead& read, const QString& urineType,
                    const QStringList& tickedCodes, const QString& user, const QDateTime& now);

// ---- analyser panels (MicRequests) ----

struct MicroPanel {
    QString hospital, name;
};
// Every orderable panel (distinct hospital and name), by name.
QList<MicroPanel> MicroPanelList();
struct PanelRequest {
    QString code;
    bool taken = false; // the interface has taken it (Programmed not 0)
};
// The sample's urine panel requests.
QList<PanelRequest> PanelRequests(qint64 stored);

// The orders screen's save, in one transaction: a urine order (when any urine
// box is ticked: flags, the Urine row, the urine type) or else a faecal order
// (when any faecal flag: the flags, the Faeces row); then the panels. A
// sample without a site takes "Urine" with the urine type, or "Faeces"; a
// site already stored (of the order's kind: MicroOrderRefusal) is kept with
// its details, and only a urine type the user chose otherwise is written. Only what the user changed since the read is
// written, over the values read: a flag ticked or unticked, a panel ticked
// (one request unless the panel is requested already) or unticked (its
// untaken requests removed). A flag another workstation changed meanwhile
// that the user changed too, or an order stored there first, raises
// db::ChangedElsewhere and nothing is stored; changes made there to what the
// user left alone stay.
struct MicroOrderScreenSave {
    qint64 typed = 0;
    std::optional<UrineOrder> urine; // any urine box ticked
    QString urineType;
    QString urineTypeAtRead;         // the type shown when read
    FaecalOrder faecal;
    QList<MicroPanel> tickedPanels;
    MicroOrdersRead read;            // the orders as read
    QList<MicroPanel> panelsAtRead;  // the panel rows shown ticked when read
};
void SaveMicroOrders(const MicroOrderScreenSave& s, const QString& user, const QDateTime& now);
// Why the save would be refused, before anything is written (empty: none):
// an order on a sample whose stored site is of another kind (the save would
// change the site, and with it the sample's tabs and report).
QString MicroOrderRefusal(const MicroOrderScreenSave& s);
// Whether a urine (or faecal) order fits a sample whose stored site is
// `site`: no site yet, or one of that kind (its text holds "URINE" or
// "FAECES", any case).
bool OrderFitsSite(const QString& site, bool urine);

} // namespace qv::micro
