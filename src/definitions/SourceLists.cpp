#include "definitions/SourceLists.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basText.h"
#include <algorithm>

namespace qv {

namespace {

const QString Yes = QStringLiteral("Yes");
const QString No = QStringLiteral("No");

QString yesNo(bool on) { return on ? Yes : No; }
int isYes(const QString& cell) { return cell == Yes ? 1 : 0; }

QString joinName(const QString& title, const QString& foreName, const QString& surName)
{
    return title + QLatin1Char(' ') + foreName + QLatin1Char(' ') + surName;
}

} // namespace

// ---- the grid ----

void SourceListGrid::load(const QList<SourceRow>& rows)
{
    QList<SourceRow> loaded = rows;
    for (SourceRow& r : loaded)
        r.resize(m_columns);
    m_rows = loaded;
    if (m_rows.isEmpty())
        m_rows.append(blankRow());
    m_marked = -1;
    m_changed = false;
    m_nextDescending = true;
}

QString SourceListGrid::cell(int r, int c) const
{
    if (r < 0 || r >= m_rows.size() || c < 0 || c >= m_columns)
        return {};
    return m_rows[r][c];
}

void SourceListGrid::setCell(int r, int c, const QString& text)
{
    if (r < 0 || r >= m_rows.size() || c < 0 || c >= m_columns)
        return;
    m_rows[r][c] = text;
    m_changed = true;
}

void SourceListGrid::toggle(int r, int c, const QString& from, const QString& to, const QString& otherwise)
{
    setCell(r, c, cell(r, c) == from ? to : otherwise);
}

void SourceListGrid::append(const SourceRow& row)
{
    SourceRow r = row;
    r.resize(m_columns);
    m_rows.append(r);
    if (m_rows.size() > 1 && m_rows.first().first().isEmpty()) {
        m_rows.removeFirst();
        if (m_marked >= 0)
            --m_marked;
    }
    m_changed = true;
}

int SourceListGrid::find(const QString& code) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i][m_codeColumn].compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<int> SourceListGrid::codelessRows(const QList<int>& wordColumns) const
{
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        const SourceRow& row = m_rows[i];
        if (m_codeColumn < row.size() && !row[m_codeColumn].trimmed().isEmpty())
            continue;
        for (int c = 0; c < row.size(); ++c)
            if (c != m_codeColumn && !wordColumns.contains(c) && !row[c].trimmed().isEmpty()) {
                out.append(i);
                break;
            }
    }
    return out;
}

void SourceListGrid::mark(int i)
{
    m_marked = (i >= 0 && i < m_rows.size()) ? i : -1;
}

int SourceListGrid::moveUp(int i)
{
    if (i <= 0 || i >= m_rows.size())
        return -1;
    m_rows.swapItemsAt(i, i - 1);
    m_marked = i - 1;
    m_changed = true;
    return i - 1;
}

int SourceListGrid::moveDown(int i)
{
    if (i < 0 || i >= m_rows.size() - 1)
        return -1;
    m_rows.swapItemsAt(i, i + 1);
    m_marked = i + 1;
    m_changed = true;
    return i + 1;
}

SourceRow SourceListGrid::takeOut(int i)
{
    if (i < 0 || i >= m_rows.size())
        return blankRow();
    SourceRow r = m_rows.takeAt(i);
    if (m_rows.isEmpty())
        m_rows.append(blankRow());
    m_marked = -1;
    m_changed = true;
    return r;
}

void SourceListGrid::sortBy(int col)
{
    if (col < 0 || col >= m_columns)
        return;
    const bool descending = m_nextDescending;
    m_nextDescending = !m_nextDescending;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const SourceRow& a, const SourceRow& b) {
        const int c = a[col].compare(b[col], Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
    m_marked = -1;
    m_changed = true;
}

// ---- GPs ----

QString ComposeGPName(const QString& title, const QString& foreName, const QString& surName)
{
    return joinName(title, foreName, surName);
}

QList<SourceRow> LoadGPs(const QString& hospitalCode)
{
    QList<SourceRow> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, InUse, Text, Addr0, Addr1, Title, ForeName, SurName, Phone, Fax, "
                                     "Practice, Compiled, HealthLink, MCNumber FROM GPs WHERE HospitalCode = ? "
                                     "ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode})) {
        SourceRow row(gp::Columns);
        row[gp::Code] = r["Code"].toString().trimmed();
        row[gp::InUse] = yesNo(r["InUse"].toInt() == 1);
        row[gp::Name] = r["Text"].toString();
        row[gp::Addr0] = r["Addr0"].toString();
        row[gp::Addr1] = r["Addr1"].toString();
        row[gp::Title] = r["Title"].toString();
        row[gp::ForeName] = r["ForeName"].toString();
        row[gp::SurName] = r["SurName"].toString();
        row[gp::Phone] = r["Phone"].toString();
        row[gp::Fax] = r["Fax"].toString();
        row[gp::Practice] = r["Practice"].toString();
        row[gp::Compiled] = r["Compiled"].toBool() ? QStringLiteral("Compiled") : QStringLiteral("Full");
        row[gp::HealthLink] = yesNo(r["HealthLink"].toInt() == 1);
        row[gp::MCNumber] = r["MCNumber"].toString();
        row[gp::Printing] = QStringLiteral("Click To View");
        out.append(row);
    }
    return out;
}

void SaveGPs(const QString& hospitalCode, const QList<SourceRow>& rows, const SaveProgress& progress)
{
    db::Transaction t;
    int place = 0;
    for (SourceRow row : rows) {
        ++place;
        row.resize(gp::Columns);
        if (progress)
            progress(place);
        const QString code = row[gp::Code].trimmed().toUpper();
        if (code.isEmpty())
            continue;
        db::upsert(db::Cnxn(0), "GPs", {"Code", "HospitalCode"},
                   {{"Code", code},
                    {"HospitalCode", hospitalCode},
                    {"InUse", isYes(row[gp::InUse])},
                    {"Text", row[gp::Name]},
                    {"Addr0", initial2upper(row[gp::Addr0])},
                    {"Addr1", initial2upper(row[gp::Addr1])},
                    {"Title", initial2upper(row[gp::Title])},
                    {"ForeName", initial2upper(row[gp::ForeName])},
                    {"SurName", initial2upper(row[gp::SurName])},
                    {"Phone", row[gp::Phone]},
                    {"Fax", row[gp::Fax]},
                    {"Practice", row[gp::Practice]},
                    {"Compiled", row[gp::Compiled] == QLatin1String("Compiled") ? 1 : 0},
                    {"ListOrder", place},
                    {"HealthLink", isYes(row[gp::HealthLink])},
                    {"MCNumber", row[gp::MCNumber]}});
    }
    t.commit();
}

bool GPCodeExists(const QString& code, const QString& hospitalCode)
{
    return db::exists(0, "SELECT 1 FROM GPs WHERE Code = ? AND HospitalCode = ?", {code, hospitalCode});
}

// ---- clinicians ----

QString ComposeClinicianName(const QString& title, const QString& foreName, const QString& surName)
{
    return joinName(title.trimmed(), foreName.trimmed(), surName.trimmed());
}

QList<SourceRow> LoadClinicians(const QString& hospitalCode)
{
    QList<SourceRow> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT InUse, Code, Title, ForeName, SurName, Text, Ward FROM Clinicians "
                                     "WHERE HospitalCode = ? ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode})) {
        SourceRow row(clin::Columns);
        row[clin::InUse] = yesNo(r["InUse"].toInt() == 1);
        row[clin::Code] = r["Code"].toString().trimmed();
        row[clin::Title] = r["Title"].toString();
        row[clin::ForeName] = r["ForeName"].toString();
        row[clin::SurName] = r["SurName"].toString();
        row[clin::Name] = r["Text"].toString();
        row[clin::Ward] = r["Ward"].toString();
        out.append(row);
    }
    return out;
}

void SaveClinicians(const QString& hospitalCode, const QList<SourceRow>& rows, const SaveProgress& progress)
{
    db::Transaction t;
    int place = 0;
    for (SourceRow row : rows) {
        ++place;
        row.resize(clin::Columns);
        if (progress)
            progress(place);
        const QString code = row[clin::Code].trimmed().toUpper();
        if (code.isEmpty())
            continue;
        db::upsert(db::Cnxn(0), "Clinicians", {"Code", "HospitalCode"},
                   {{"Code", code},
                    {"Text", initial2upper(row[clin::Name])},
                    {"HospitalCode", hospitalCode},
                    {"InUse", isYes(row[clin::InUse])},
                    {"Ward", row[clin::Ward]},
                    {"Title", initial2upper(row[clin::Title])},
                    {"ForeName", initial2upper(row[clin::ForeName])},
                    {"SurName", initial2upper(row[clin::SurName])},
                    {"ListOrder", place}});
    }
    t.commit();
}

// ---- wards ----

QList<SourceRow> LoadWards(const QString& hospitalCode)
{
    QList<SourceRow> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT InUse, Code, Text, Fax, PrinterAddress, WardRuleForUWam, "
                                     "Uwamruleforpregnenecy FROM Wards WHERE HospitalCode = ? "
                                     "ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode})) {
        SourceRow row(ward::Columns);
        row[ward::InUse] = yesNo(r["InUse"].toInt() == 1);
        row[ward::Code] = r["Code"].toString().trimmed();
        row[ward::Name] = r["Text"].toString().trimmed();
        row[ward::Fax] = r["Fax"].toString().trimmed();
        row[ward::PrinterAddress] = r["PrinterAddress"].toString().trimmed();
        row[ward::Printing] = QStringLiteral("Click To View");
        row[ward::WardRule] = yesNo(r["WardRuleForUWam"].isNull() || r["WardRuleForUWam"].toBool());
        row[ward::PregnancyRule] = yesNo(r["Uwamruleforpregnenecy"].toBool());
        out.append(row);
    }
    return out;
}

void SaveWards(const QString& hospitalCode, const QList<SourceRow>& rows, const SaveProgress& progress)
{
    db::Transaction t;
    int place = 0;
    for (SourceRow row : rows) {
        ++place;
        row.resize(ward::Columns);
        if (progress)
            progress(place);
        const QString code = row[ward::Code].trimmed().toUpper();
        if (code.isEmpty())
            continue;
        db::upsert(db::Cnxn(0), "Wards", {"Code", "HospitalCode"},
                   {{"Code", code},
                    {"HospitalCode", hospitalCode},
                    {"InUse", isYes(row[ward::InUse])},
                    {"Text", row[ward::Name]},
                    {"Fax", row[ward::Fax]},
                    {"PrinterAddress", row[ward::PrinterAddress]},
                    {"ListOrder", place},
                    {"WardRuleForUWam", isYes(row[ward::WardRule])},
                    {"Uwamruleforpregnenecy", isYes(row[ward::PregnancyRule])}});
    }
    t.commit();
}

QStringList WardNames(const QString& hospitalCode)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Text FROM Wards WHERE HospitalCode = ? "
                                        "ORDER BY COALESCE(ListOrder, 0), Code",
                                     {hospitalCode}))
        out.append(r["Text"].toString().trimmed());
    return out;
}

// ---- print suppression ----

const QStringList& PrintingDepartments()
{
    static const QStringList words{QStringLiteral("Haematology"),   QStringLiteral("Biochemistry"),
                                   QStringLiteral("Coagulation"),   QStringLiteral("Endocrinology"),
                                   QStringLiteral("Immunology"),    QStringLiteral("Externals"),
                                   QStringLiteral("Microbiology"),  QStringLiteral("Semen Analysis")};
    return words;
}

QStringList SuppressedDepartments(const QString& code, const QString& type)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, "SELECT Department FROM DisablePrinting WHERE GPCode = ? AND Type = ?", {code, type}))
        out.append(r["Department"].toString().trimmed());
    return out;
}

void SaveSuppressedDepartments(const QString& code, const QString& name, const QString& type,
                               const QStringList& ticked)
{
    db::Transaction t;
    for (const QString& dept : PrintingDepartments()) {
        if (ticked.contains(dept, Qt::CaseInsensitive))
            db::upsert(db::Cnxn(0), "DisablePrinting", {"Department", "GPCode", "Type"},
                       {{"Department", dept}, {"GPCode", code}, {"GPName", name}, {"Type", type}, {"Disable", 1}});
        else
            db::exec(0, "DELETE FROM DisablePrinting WHERE Department = ? AND GPCode = ? AND Type = ?",
                     {dept, code, type});
    }
    t.commit();
}

bool SourceOptionTrue(const QString& contents)
{
    const QString t = contents.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    return IsNumeric(t) && CDbl(t) != 0;
}

} // namespace qv
