#pragma once
// The screens of other areas that the general entry screen's side buttons open
// (ordering, labels, phone log, note pad, copies, printed reports, audit trail,
// transfusion details, referred tests, cumulative histories, haematology
// graphs). The program's screen table fills them; a button whose screen is
// not set is disabled. Each takes what the opened screen is given first and
// returns when that screen has closed; the entry screen then does its own
// follow-up (indicators, reloads).
#include "frame/core/Doors.h"
#include <QString>
#include <functional>

class QWidget;

namespace qv {
class frmEditAll;
}

namespace qv {

// The fields of the barcode label screen.
struct BarcodeLabelFields {
    QString lblDepartment; // the current tab's department ("Biochemistry"), never its marked caption
    QString lblSampleID;
    QString lblPatName;
    QString lblSampledate; // "dd/MM/yyyy HH:mm:ss"
    QString lblAgeSexDoB;  // "A/S/DOB: 45 M 19800131"
};

// The patient handed to a cumulative history screen; A and E number and sex
// only for the screens that take them (empty otherwise).
struct HistoryPatient {
    QString lblChart, lblName, lblDoB, lblAandE, lblSex;
    QString Tn; // "0" for every screen that takes it, empty for the biochemistry one
};

// The referred-test order screen's properties.
struct ReferredTestOrder {
    QString sex, SampleID, ClinDetails, SampleDate, SampleTime;
    QString Department = QStringLiteral("General");
    QString Ward, Clinician, GP;
};

struct EntrySideScreens {
    // frmNewOrder opened from the entry screen (FromEdit), on the sample.
    static inline Door<void(qint64 sampleId)> newOrder{"EntrySideScreens::newOrder"};
    static inline Door<void(const BarcodeLabelFields&)> printBarcodeLabel{"EntrySideScreens::printBarcodeLabel"};
    // frmPhoneLog: Caller "General"; GP and WardOrGP ("GP" or "Ward").
    static inline Door<void(qint64 sampleId, const QString& caller, const QString& gp, const QString& wardOrGP)>
        phoneLog{"EntrySideScreens::phoneLog"};
    static inline Door<void(qint64 sampleId, const QString& caller)> patientNotePad{"EntrySideScreens::patientNotePad"};
    // frmCopyTo: the entry screen (EditScreen), the original recipients
    // (lblOriginal) and the sample (lblSampleID).
    static inline Door<void(QWidget* editScreen, const QString& original, qint64 sampleId)>
        copyTo{"EntrySideScreens::copyTo"};
    // frmRFT, the stored printed reports of a department letter ("H", "B", "C", "E", "I", "X").
    static inline Door<void(qint64 sampleId, const QString& dept)> printedReports{"EntrySideScreens::printedReports"};
    // frmAudit of a results table ("BioResults"...).
    static inline Door<void(const QString& tableName, qint64 sampleId)> audit{"EntrySideScreens::audit"};
    // frmViewBB: the chart number (lChart).
    static inline Door<void(const QString& chart)> viewBB{"EntrySideScreens::viewBB"};
    static inline Door<void(const ReferredTestOrder&)> addToTests{"EntrySideScreens::addToTests"};
    // The cumulative histories, one per department tab.
    static inline Door<void(const HistoryPatient&)> fullHaem{"EntrySideScreens::fullHaem"},
        fullBio{"EntrySideScreens::fullBio"}, fullCoag{"EntrySideScreens::fullCoag"},
        fullEnd{"EntrySideScreens::fullEnd"}, fullBga{"EntrySideScreens::fullBga"},
        fullImm{"EntrySideScreens::fullImm"}, fullExt{"EntrySideScreens::fullExt"};
    // The patient search over earlier samples by name (searchFor 0) or date of
    // birth (2), prepared for this screen and run before it shows; true when it
    // found something (it was then shown and may have copied a patient here).
    static inline Door<bool(frmEditAll&, int searchFor, const QString& text)>
        patientSearch{"EntrySideScreens::patientSearch"};
    // frmHaemGraphs: the sample number as text.
    static inline Door<void(const QString& sampleId)> haemGraphs{"EntrySideScreens::haemGraphs"};

    // The history screen of an entry tab (1 to 7); an unset one for any other.
    static const std::function<void(const HistoryPatient&)>& history(int tab);
};

} // namespace qv
