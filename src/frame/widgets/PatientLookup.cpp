// The patient look-ups on a sample screen: the found patient written into the
// controls the screen hands over.
#include "frame/widgets/PatientLookup.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basDates.h"
#include "frame/core/basLibrary.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace qv {

namespace {

// Fills a sample screen's boxes from a patient looked up by chart number or by A and E number.
// Each look-up asks the screen for its controls, finds the patient and writes the details through
// small helpers that pass over null controls. Where both write the same box, the later step wins,
// so the order of the writes matters. When nobody is found, the chart look-up leaves the patient's
// boxes as they stand, while the A and E look-up empties most of them.
const QString kModule = QStringLiteral("basPatient");

// Judges by the first letter alone, after trimming and in either case: " m" and "Male" both give
// "Male". Any other value, empty included, gives the caller's fallback, which both look-ups set to
// the text already in the box.
QString sexWord(const QString& stored, const QString& otherwise)
{
    const QString s = stored.trimmed().toUpper().left(1);
    if (s == QLatin1String("M"))
        return QStringLiteral("Male");
    if (s == QLatin1String("F"))
        return QStringLiteral("Female");
    return otherwise;
}

void setText(QLineEdit* box, const QString& text)
{
    if (box)
        box->setText(text);
}

void setComboText(QComboBox* box, const QString& text)
{
    if (!box)
        return;
    // An editable box takes any text, listed or not.
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    // MatchFixedString ignores case, so an upper-cased hospital name still finds its entry. A text
    // not in the list gives -1, which leaves the box with nothing selected.
    const int i = box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(i);
}

QString runDateText(const PatientControls& c)
{
    return c.dtRunDate ? Format(c.dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))
                       : Format(Clock::now().date(), QStringLiteral("dd/mm/yyyy"));
}

void emptySampleTime(QLineEdit* box)
{
    if (!box)
        return;
    // The mask is off only while the text is cleared, and goes back afterwards so that the box
    // keeps its input format.
    const QString mask = box->inputMask();
    box->setInputMask(QString());
    box->clear();
    box->setInputMask(mask);
}

void limitPatientBox(QLineEdit* box, int width)
{
    if (box)
        box->setMaxLength(width);
}

void limitPatientBox(QComboBox* box, int width)
{
    // A combo box has a line edit only while it is editable, so the limit must be set after the
    // box is made editable; a pick-only box is passed over.
    if (box && box->lineEdit())
        box->lineEdit()->setMaxLength(width);
}

} // namespace

void LimitPatientBoxes(const PatientControls& c)
{
    limitPatientBox(c.txtChart, ChartWidth);
    limitPatientBox(c.txtAandE, AandEWidth);
    limitPatientBox(c.txtName, PatNameWidth);
    limitPatientBox(c.cmbWard, SourceWidth);
    limitPatientBox(c.cmbClinician, SourceWidth);
    limitPatientBox(c.cmbGP, SourceWidth);
}

void LoadPatientFromChart(PatientLookupScreen& frm, bool /*flag*/)
{
    trap(kModule, QStringLiteral("LoadPatientFromChart"), [&] {
        const PatientControls c = frm.patientControls();
        // Switched off before the search, so it stays off when no patient is found.
        if (c.bViewBB)
            c.bViewBB->setEnabled(false);
        const bool feedOnly = EnableiPMSChartOption();
        const std::optional<FoundPatient> p = FindPatientByChart(c.txtChart ? c.txtChart->text() : QString(), feedOnly);
        if (!p)
            return;
        setText(c.txtName, initial2upper(p->PatName));
        if (c.txtSex)
            c.txtSex->setText(sexWord(p->Sex, c.txtSex->text()));
        // The forename may tell another sex than the source: then none is shown.
        QString name = c.txtName ? c.txtName->text() : QString();
        QString sex = c.txtSex ? c.txtSex->text() : QString();
        // Works on copies of the two texts, so the comparison below uses the sex as it stands
        // after the name check. With "M" from the source and "Female" after the check, F differs
        // from M and the box is emptied.
        NameLostFocus(name, sex);
        if (sex.left(1).toUpper() != p->Sex.left(1).toUpper())
            setText(c.txtSex, QString());
        if (!p->DoB.trimmed().isEmpty())
            setText(c.txtDoB, p->DoB);
        if (!p->Entity.isEmpty())
            setComboText(c.cmbHospital, HospitalForEntity(p->Entity).toUpper());
        if (DEMOSHOW()) {
            setText(c.txtAge, CalcAge(c.txtDoB ? c.txtDoB->text() : QString(),
                                      Format(Clock::now().date(), QStringLiteral("dd/mm/yyyy"))));
            // With the feed-only option on, ward, clinician and GP keep what the screen already
            // shows.
            if (!feedOnly) {
                setComboText(c.cmbWard, ProperCase(p->Ward));
                setComboText(c.cmbClinician, p->Clinician);
                setComboText(c.cmbGP, p->GP);
            }
        }
        // The hospital of an earlier sample of the chart (none for a patient
        // that no source knows).
        if (!p->Chart.isEmpty()) {
            // Comes after the hospital taken from the entity and replaces it when the chart has
            // one of its own.
            const QString h = HospitalOfChart(p->Chart);
            if (!h.isEmpty())
                setComboText(c.cmbHospital, h);
        }
        setText(c.taddress[0], ProperCase(p->Addr0));
        setText(c.taddress[1], ProperCase(p->Addr1));
    });
}

void LoadPatientFromAandE(PatientLookupScreen& frm, bool flag)
{
    trap(kModule, QStringLiteral("LoadPatientFromAandE"), [&] {
        const PatientControls c = frm.patientControls();
        // A blank number ends the look-up before anything on the screen is changed.
        if (!c.txtAandE || c.txtAandE->text().trimmed().isEmpty())
            return;
        if (c.bViewBB)
            c.bViewBB->setEnabled(false);
        const FoundPatient p = FindPatientByAandE(c.txtAandE->text());
        const bool demoShow = DEMOSHOW();
        switch (p.source) {
        case FoundPatient::Source::None:
            // The chart and A and E boxes are left alone here, so the number just typed stays on
            // the screen.
            setText(c.txtName, QString());
            setText(c.taddress[0], QString());
            setText(c.taddress[1], QString());
            setText(c.txtSex, QString());
            setText(c.txtDoB, QString());
            setText(c.txtAge, QString());
            if (demoShow) {
                setComboText(c.cmbWard, QStringLiteral("GP"));
                setComboText(c.cmbClinician, QString());
                setComboText(c.cmbGP, QString());
            }
            if (c.txtDemographicComment)
                c.txtDemographicComment->clear();
            emptySampleTime(c.tSampleTime);
            break;
        case FoundPatient::Source::Feed: {
            setText(c.txtChart, p.Chart);
            setText(c.txtAandE, p.AandE);
            setText(c.txtName, initial2upper(p.PatName));
            setText(c.txtSex, p.Sex);
            setText(c.txtDoB, p.DoB);
            setText(c.txtAge, CalcAge(p.DoB, runDateText(c)));
            if (demoShow) {
                setComboText(c.cmbWard, p.Ward.isEmpty() ? QStringLiteral("Accident & Emergency") : p.Ward);
                // A "?" from ClinName counts as no name found, and the feed's own clinician text
                // is shown instead.
                const QString clin = ClinName(p.Clinician);
                setComboText(c.cmbClinician, ProperCase(clin == QLatin1String("?") ? p.Clinician : clin));
            } else if (p.bothKnown) {
                // Chosen over an earlier sample, the feed's ward is taken as it stands.
                setComboText(c.cmbWard, p.Ward);
            }
            setText(c.taddress[0], ProperCase(p.Addr0));
            setText(c.taddress[1], ProperCase(p.Addr1));
            break;
        }
        case FoundPatient::Source::Sample: {
            bool routine = IsRoutine(Clock::now());
            // The stored choice counts only when flag is false, the record holds one and the
            // sample number on the screen is the record's. With 1234 in the box, SampleID 1234 and
            // a stored false, the second button is checked whatever the time. RooH is tested
            // before it is read in the next line.
            if (!flag && c.txtSampleID && p.RooH && c.txtSampleID->text().trimmed().toLongLong() == p.SampleID)
                routine = *p.RooH;
            // Both buttons must exist, since either may be the one to check.
            if (c.cRooH[0] && c.cRooH[1])
                (routine ? c.cRooH[0] : c.cRooH[1])->setChecked(true);
            setText(c.txtName, initial2upper(p.PatName));
            setText(c.taddress[0], ProperCase(p.Addr0));
            setText(c.taddress[1], ProperCase(p.Addr1));
            if (c.txtSex)
                c.txtSex->setText(sexWord(p.Sex, c.txtSex->text()));
            setText(c.txtChart, p.Chart);
            setText(c.txtAandE, p.AandE);
            // The stored age goes in first and stays when the date of birth is not a valid date;
            // otherwise the age worked out to the run date replaces it below.
            setText(c.txtAge, p.Age);
            setText(c.txtDoB, p.DoB);
            if (IsDate(p.DoB))
                setText(c.txtAge, CalcAge(p.DoB, runDateText(c)));
            if (demoShow) {
                setComboText(c.cmbWard, p.Ward.isEmpty() ? QStringLiteral("Accident & Emergency") : ProperCase(p.Ward));
                setComboText(c.cmbClinician, ProperCase(p.Clinician));
                setComboText(c.cmbGP, ProperCase(p.GP));
            }
            break;
        }
        }
    });
}

} // namespace qv
