#pragma once
// The microbiology order rows of a sample: the faecal order (FaecalRequests,
// 18 flags) and the urine order (UrineRequests, its urinalysis requests and
// the urine type kept as the site details).
#include <QDateTime>
#include <QString>
#include <QStringList>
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
// The order screen's save (stored number): the flags, and the site "Faeces"
// with empty site details and the user, in one transaction.
void SaveFaecalOrderScreen(qint64 stored, const FaecalOrder& order, const QString& user);

struct UrineOrder {
    bool cs = false, pregnancy = false, redSub = false;
};
// The sample's urine order (stored number); nothing without a row.
std::optional<UrineOrder> LoadUrineOrder(qint64 stored);

struct UrinalysisTest {
    QString code, name;
};
// The urinalysis tests in use that can be requested.
QList<UrinalysisTest> UrinalysisTests();
// The codes already requested for the sample.
QStringList RequestedUrinalysis(qint64 stored);

// Saves the urine order in one transaction: the order flags, the sample's
// Urine row (added when missing), one urinalysis request per ticked code not
// yet requested, and the site "Urine" with the urine type as site details.
void SaveUrineOrder(qint64 stored, const UrineOrder& order, const QString& urineType, const QStringList& tickedCodes,
                    const QString& user, const QDateTime& now);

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
// box is ticked: flags, the Urine row, site "Urine" with the urine type) or
// else a faecal order (when any faecal flag: SaveFaecalOrder, site "Faeces",
// the Faeces row); then the panels: untaken requests removed, and one request
// for each ticked panel that has no taken request yet.
struct MicroOrderScreenSave {
    qint64 typed = 0;
    std::optional<UrineOrder> urine; // any urine box ticked
    QString urineType;
    FaecalOrder faecal;
    QList<MicroPanel> tickedPanels;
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
