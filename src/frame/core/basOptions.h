#pragma once
// The options store: key and value rows of table Options, one copy per site.
//
// Every loaded option is a global named by its key, holding one value per
// site: qv::DEPTHAEM() (or just qv::DEPTHAEM in a condition) is the working
// site's value, qv::DEPTHAEM(1) site 1's. System options are loaded at
// start-up, by the main window's hourly reload and after the system option
// screen saves (LoadOptions); the logged-on user's options at log-on and after
// the user option screens save (LoadUserOpts). Other keys are read when needed
// with GetOptionSetting and the reader's default, which is never written back.
//
// Conversions of a row's Contents (by key):
//   Flag         true exactly when the trimmed text is "1"
//   Text         the trimmed text
//   Whole        the number the text begins with (none: 0), to the nearest
//                32-bit whole number, halves to even
//   WholeStrict  the trimmed text must be a number; nearest 32-bit whole number
//   SmallWhole   as Whole, 16-bit
//   Real         the number the text begins with (none: 0)
//   RealStrict   the trimmed text must be a number
//   TruthStrict  "True"/"False" in any case, or a number (non-zero: true)
//   AutoValUrgent  as Real, but 0 (or no number) gives 0.042
// A row whose value cannot be converted (a strict kind given no number, a
// number out of range) is logged and passed over; the key keeps the value it
// had, so the keys after it still load.
#include "db/Connection.h"
#include <QString>
#include <QtGlobal>
#include <array>

namespace qv {

// One value per site (index 0 the working site).
template <class T>
class SiteOption {
public:
    explicit SiteOption(T initial = T()) : m_initial(initial) { reset(); }
    T operator()(int site = 0) const { return m_v.at(static_cast<size_t>(site)); }
    operator T() const { return m_v[0]; }
    // For the loaders and for tests.
    void set(int site, const T& v) { m_v.at(static_cast<size_t>(site)) = v; }
    void setAll(const T& v) { m_v.fill(v); }
    void reset() { m_v.fill(m_initial); }
    const T& initial() const { return m_initial; }

private:
    T m_initial;
    std::array<T, db::MaxSites> m_v{};
};

// ---- system keys matched by the load loop: name, conversion, type, value when absent ----
#define QV_SYSTEM_OPTIONS(X) \
    X(ALLOWCLINICIANFREETEXT, Flag, bool, false) \
    X(ALLOWDEMOPRINT, Flag, bool, false) \
    X(ALLOWGPFREETEXT, Flag, bool, false) \
    X(ALLOWWARDFREETEXT, Flag, bool, false) \
    X(ALPHAORDERTECHNICIANS, Flag, bool, false) \
    X(ALWAYSREQUESTFBC, Flag, bool, false) \
    X(AUTOVALURGENT, AutoValUrgent, double, 0.063) \
    X(BADRES, Flag, bool, false) \
    X(BIOBAD, Text, QString, QString()) \
    X(BIOCODEFOR24UCA, Text, QString, QString()) \
    X(BIOCODEFOR24UCHOL, Text, QString, QString()) \
    X(BIOCODEFOR24UCREAT, Text, QString, QString()) \
    X(BIOCODEFOR24UK, Text, QString, QString()) \
    X(BIOCODEFOR24UMAG, Text, QString, QString()) \
    X(BIOCODEFOR24UNA, Text, QString, QString()) \
    X(BIOCODEFOR24UPHOS, Text, QString, QString()) \
    X(BIOCODEFOR24UPROT, Text, QString, QString()) \
    X(BIOCODEFOR24UUREA, Text, QString, QString()) \
    X(BIOCODEFOR24VOL, Text, QString, QString()) \
    X(BIOCODEFORALB, Text, QString, QString()) \
    X(BIOCODEFORCHOL, Text, QString, QString()) \
    X(BIOCODEFORCHOLHDLRATIO, Text, QString, QString()) \
    X(BIOCODEFORCHOLP, Text, QString, QString()) \
    X(BIOCODEFORCREAT, Text, QString, QString()) \
    X(BIOCODEFORCREATCLEAR, Text, QString, QString()) \
    X(BIOCODEFORFASTGLUCOSE, Text, QString, QString()) \
    X(BIOCODEFORFASTGLUCOSEP, Text, QString, QString()) \
    X(BIOCODEFORGENT, Text, QString, QString()) \
    X(BIOCODEFORGLOB, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSE, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSE1, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSE1P, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSE2, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSE2P, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSE3, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSE3P, Text, QString, QString()) \
    X(BIOCODEFORGLUCOSEP, Text, QString, QString()) \
    X(BIOCODEFORHBA1C, Text, QString, QString()) \
    X(BIOCODEFORHDL, Text, QString, QString()) \
    X(BIOCODEFORPGENT, Text, QString, QString()) \
    X(BIOCODEFORTGENT, Text, QString, QString()) \
    X(BIOCODEFORTPROT, Text, QString, QString()) \
    X(BIOCODEFORTRIG, Text, QString, QString()) \
    X(BIOCODEFORTRIGP, Text, QString, QString()) \
    X(BIOCODEFORUCA, Text, QString, QString()) \
    X(BIOCODEFORUCHOL, Text, QString, QString()) \
    X(BIOCODEFORUCREAT, Text, QString, QString()) \
    X(BIOCODEFORUK, Text, QString, QString()) \
    X(BIOCODEFORUMAG, Text, QString, QString()) \
    X(BIOCODEFORUNA, Text, QString, QString()) \
    X(BIOCODEFORUPHOS, Text, QString, QString()) \
    X(BIOCODEFORUPROT, Text, QString, QString()) \
    X(BIOCODEFORUUREA, Text, QString, QString()) \
    X(BION1, Text, QString, QString()) \
    X(BION2, Text, QString, QString()) \
    X(BIOPHONE, Text, QString, QString()) \
    X(BIOSAMP, Flag, bool, false) \
    X(CHANGE, Flag, bool, false) \
    X(CHECKCHOLHDLRATIO, Flag, bool, false) \
    X(COAGBAD, Text, QString, QString()) \
    X(COAGPHONE, Text, QString, QString()) \
    X(COMMVAL, Flag, bool, false) \
    X(CUMSHOW, Flag, bool, false) \
    X(CYTOOFFSET, Whole, int, 0) \
    X(DEFAULTABS, Whole, int, 0) \
    X(DEMOSHOW, Flag, bool, false) \
    X(DEMOVAL, Flag, bool, false) \
    X(DEPTBGA, Flag, bool, false) \
    X(DEPTBIO, Flag, bool, false) \
    X(DEPTCOAG, Flag, bool, false) \
    X(DEPTCYTO, Flag, bool, false) \
    X(DEPTEND, Flag, bool, false) \
    X(DEPTEXT, Flag, bool, false) \
    X(DEPTHAEM, Flag, bool, false) \
    X(DEPTHISTO, Flag, bool, false) \
    X(DEPTIMM, Flag, bool, false) \
    X(DEPTMICRO, Flag, bool, false) \
    X(DEPTQUILLON, Flag, bool, false) \
    X(DEPTSEMEN, Flag, bool, false) \
    X(DIPSTICK, Flag, bool, false) \
    X(DISABLEPRACTICES, Flag, bool, false) \
    X(DISABLEWARDORDERING, Flag, bool, false) \
    X(DOASSGLUCOSE, Flag, bool, false) \
    X(DONTCOAG, Flag, bool, false) \
    X(EBAD, Text, QString, QString()) \
    X(EXP, TruthStrict, bool, false) \
    X(FAXCOM, Flag, bool, false) \
    X(FULLFAECES, Flag, bool, false) \
    X(HAEMAN1, Text, QString, QString()) \
    X(HAEMAN2, Text, QString, QString()) \
    X(HAEMN1, Text, QString, QString()) \
    X(HAEMN2, Text, QString, QString()) \
    X(HAEMPHONE, Text, QString, QString()) \
    X(HISTOOFFSET, Whole, int, 0) \
    X(HISTOSAMPS, WholeStrict, int, 0) \
    X(HIVCODE, Text, QString, QString()) \
    X(HOSPITAL, Flag, bool, false) \
    X(IMB2M, Text, QString, QString()) \
    X(IMMALB, Text, QString, QString()) \
    X(IMMALBP, Text, QString, QString()) \
    X(IMMIGA, Text, QString, QString()) \
    X(IMMIGAP, Text, QString, QString()) \
    X(IMMIGG, Text, QString, QString()) \
    X(IMMIGGP, Text, QString, QString()) \
    X(IMMIGM, Text, QString, QString()) \
    X(IMMIGMP, Text, QString, QString()) \
    X(IMMPARA1, Text, QString, QString()) \
    X(IMMPARA1P, Text, QString, QString()) \
    X(IMMPARA2, Text, QString, QString()) \
    X(IMMPARA2P, Text, QString, QString()) \
    X(IMMPARA3, Text, QString, QString()) \
    X(IMMPARA3P, Text, QString, QString()) \
    X(IMMPHONE, Text, QString, QString()) \
    X(IMMPROT, Text, QString, QString()) \
    X(IMMPROTP, Text, QString, QString()) \
    X(IMMUPARA, Text, QString, QString()) \
    X(IMMUPARAP, Text, QString, QString()) \
    X(LONGORSHORTBIONAMES, Text, QString, QString()) \
    X(MAXSAMPLEURINEBATCHPRINTING, SmallWhole, qint16, 0) \
    X(MICROOFFSET, Real, double, 0.0) \
    X(NIL10, Text, QString, QString()) \
    X(NOSEERF, Flag, bool, false) \
    X(NUMLEN, RealStrict, double, 0.0) \
    X(OPTPASS, Text, QString, QString()) \
    X(PNE, Flag, bool, false) \
    X(PRINTALL, Text, QString, QString()) \
    X(REALIMM, Flag, bool, false) \
    X(SAMPLETIME, Flag, bool, false) \
    X(SEMENOFFSET, Real, double, 0.0) \
    X(SHORTFAECES, Flag, bool, false) \
    X(SHOWIQ200, Flag, bool, false) \
    X(URCREAVAL, WholeStrict, int, 1) \
    X(URGENT, Flag, bool, false) \
    X(USEFULLID, Flag, bool, false) \
    X(VIEW, Flag, bool, false) \
    X(VIEWBLOOD, Flag, bool, false) \
    X(VIEWHFLAG, Flag, bool, false) \
    X(WARDVAL, WholeStrict, int, 7300) \
    X(WBCDC, Flag, bool, false)

// ---- keys read with GetOptionSetting at each load (default "1"; BioST ""),
//      the working site's value going to every site; never trimmed ----
#define QV_READ_OPTIONS(X) \
    X(ALLOWCOPYDEMOGRAPHICS, Flag, bool, false) \
    X(MicroANA, Flag, bool, false) \
    X(BioMask, Flag, bool, false) \
    X(HistView, Flag, bool, false) \
    X(MicroScreen, MinusOne, int, 0) \
    X(MicroSpecific, Flag, bool, false) \
    X(BioValFore, Flag, bool, false) \
    X(BioST, Text, QString, QString()) \
    X(RTFView, Flag, bool, false) \
    X(PhoneLog, Flag, bool, false)

// ---- the logged-on user's keys (Colour: the trimmed text when not empty) ----
#define QV_USER_OPTIONS(X) \
    X(TOOLTIP, Flag, bool, true) \
    X(SETFOC, Text, QString, QString()) \
    X(AUTOREF, Flag, bool, false) \
    X(DEFAULTTAB, Text, QString, QString()) \
    X(FONT, Text, QString, QString()) \
    X(LOWBACK, Colour, QString, QStringLiteral("16711680")) \
    X(LOWFORE, Colour, QString, QStringLiteral("65535")) \
    X(PLASBACK, Colour, QString, QStringLiteral("65280")) \
    X(PLASFORE, Colour, QString, QStringLiteral("16777215")) \
    X(HIGHBACK, Colour, QString, QStringLiteral("255")) \
    X(HIGHFORE, Colour, QString, QStringLiteral("65535")) \
    X(GPCLIN, TruthStrict, bool, false) \
    X(EXTDEFAULT, TruthStrict, bool, false) \
    X(CLEARHAEM, Flag, bool, false)

#define QV_DECLARE_OPTION(name, kind, type, initial) inline SiteOption<type> name{initial};
QV_SYSTEM_OPTIONS(QV_DECLARE_OPTION)
QV_READ_OPTIONS(QV_DECLARE_OPTION)
QV_USER_OPTIONS(QV_DECLARE_OPTION)
#undef QV_DECLARE_OPTION

// The value of one key on the working site: the first row's Contents as stored
// (not trimmed); Default when there is no row, when Contents is blank, or when
// the read fails (logged). Never writes.
QString GetOptionSetting(const QString& Description, const QString& Default);
// The same read for a caller whose failure must be told rather than taken as
// the default (a count that would otherwise show nothing found): raises when
// the database does not answer.
QString OptionSettingOrRaise(const QString& Description, const QString& Default);
// Sets Contents on every row of that key (whatever its user), or adds one row
// without a user name. False (logged) when the write failed.
bool SaveOptionSetting(const QString& Description, const QString& Contents);
// As SaveOptionSetting, also setting the logged-on user as the editor and the
// row's list order, type, details and category (the system options screen).
bool SaveOptionSettingFull(const QString& Description, const QString& Contents, const QString& Details,
                           const QString& optCategory, const QString& OptType, qint16 ListOrder);

// Whether the loader reads the key (any case) as a switch: on exactly when its
// text is "1".
bool IsSwitchOption(const QString& key);

// Loads every system option global for every connected site.
void LoadOptions();
// Loads the logged-on user's option globals for every connected site.
void LoadUserOpts();
// Reset every system (user) option global to its value when absent.
void InitOptions();
void InitUserOpts();

} // namespace qv
