#pragma once
// Site connections at start-up. The working site (0) comes from the first
// section of the configuration file; without one, from the settings store
// ("Cnxn" / "Active"); without that, from the site catalogue (the data source
// "Constant"); and when none of these is configured, the embedded database in
// the user's data folder. Sites 1 and 2 come from the second and third
// sections of the configuration file only. See frame/Installation.h for the
// files and the connection texts.
#include <QString>
#include <QStringList>
#include <array>

namespace qv {

// The transfusion connection texts of the sites.
inline std::array<QString, 3> TransfusionConnect;
}
namespace db {
class Connection;
}
namespace qv {
// The working site's transfusion database (another program's), opened from
// TransfusionConnect[0] on first use and closed with the site connections.
// Raises qv::Error when none is configured or it cannot be opened.
db::Connection& CnxnBB();
void CloseCnxnBB();
// The first item of the main window's hidden site switch: the working site's
// name and connection text as the configuration file gives them.
inline QString SiteSwitchCaption;
inline QString SiteSwitchConnect;

// Fills HospName and opens Cnxn for every configured site; MaxHospIndex is the
// highest site opened. A site that cannot be opened is named in a message and
// logged, and the sites after it are still tried.
void ConnectToDatabase();

// Closes Cnxn(0) to Cnxn(MaxHospIndex) and the transfusion connection.
void CloseConnections();

// Site `Index` ("" for site 0, "1", "2") from the configuration file: returns
// its name ("" when the file has no such section); sets Connect, and BBConnect
// when the section has a transfusion database.
QString GetcurrentConnectInfo(QString& Connect, QString& BBConnect, const QString& Index);

// The settings-store fallback: sets Connect from "Cnxn" / Key (unscrambled) and,
// when Site is given, the site name from "HospName" / Key. True when the
// connection text is not blank.
bool GetConnectInfo(const QString& Key, QString& Connect, QString* Site = nullptr);

// Section names of an INI file in file order; Count is set to their number
// when there is at least one.
QStringList GetINISectionNames(const QString& FileName, int& Count);
QString ProfileGetItem(const QString& Section, const QString& Key, const QString& Default, const QString& FileName);

// The reversible scramble of the configuration texts: Obfuscate(Obfuscate(x)) == x,
// and the length never changes.
QString Obfuscate(const QString& Text);

// A data source name as the site catalogue may give it: not blank, and without
// the ';', '=' and braces of further connection settings.
bool BareDataSourceName(const QString& name);

// A section name without its "LOCAL" prefix (compared without regard to case).
QString SiteNameOf(const QString& section);

// Whether the main window shows "Statistics Collection": the working site is
// the installation's statistics collection site (without regard to case).
bool StatisticsCollectionVisible();

} // namespace qv
