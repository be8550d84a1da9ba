/*
 * Holds an INI file in memory as an ordered list of sections, each with an ordered list of
 * entries. Text comes in through load or parse, is looked up and changed through a case-blind
 * search, and goes out through text or save. Comment lines and keys before the first section are
 * not stored, so a file that is loaded and saved loses them. Values pass through unquote on the
 * way in and quoteIfNeeded on the way out, and these two must stay each other's inverse.
 */
#include "frame/core/IniFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace qv {

namespace {

QString unquote(const QString& raw)
{
    const QString v = raw.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.front() == QLatin1Char('\'') && v.back() == QLatin1Char('\''))
        return v.mid(1, v.size() - 2);
    if (v.size() < 2 || v.front() != QLatin1Char('"') || v.back() != QLatin1Char('"'))
        return v;
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 1; i < v.size() - 1; ++i) {
        const QChar c = v[i];
        // A backslash directly before the closing quote has nothing to escape and is kept as it
        // is.
        if (c == QLatin1Char('\\') && i + 1 < v.size() - 1) {
            const QChar n = v[i + 1];
            switch (n.unicode()) {
            case '\\': out += QLatin1Char('\\'); ++i; continue;
            case '"': out += QLatin1Char('"'); ++i; continue;
            case 'n': out += QLatin1Char('\n'); ++i; continue;
            case 'r': out += QLatin1Char('\r'); ++i; continue;
            case 't': out += QLatin1Char('\t'); ++i; continue;
            // An unknown escape keeps its backslash: "C:\data" reads as C:\data, since \d means
            // nothing here.
            default: break;
            }
        }
        out += c;
    }
    return out;
}

QString quoteIfNeeded(const QString& v)
{
    // Outer blanks would be trimmed by unquote, so they call for quotes. A backslash alone does
    // not: C:\temp is written bare, and a bare value is read without escapes.
    bool needs = v != v.trimmed();
    if (!v.isEmpty()) {
        const QChar first = v.front();
        needs = needs || first == QLatin1Char('"') || first == QLatin1Char('\'') || first == QLatin1Char(';')
                || first == QLatin1Char('#');
    }
    // A bare line break would split the entry over two lines when it is read back.
    for (const QChar c : v)
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            needs = true;
    if (!needs)
        return v;
    QString out = QStringLiteral("\"");
    for (const QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

bool IniFile::load(const QString& path)
{
    // Cleared before the open, so a failed load leaves no settings of an earlier file.
    m_sections.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    parse(QString::fromUtf8(f.readAll()));
    return true;
}

void IniFile::parse(const QString& text)
{
    m_sections.clear();
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
            // The last "]" closes the name, so "[A]B]" gives "A]B"; without one the rest of the
            // line is the name.
            const QString name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            m_sections.append({name, {}});
            // Appending may move the list's elements, so the pointer is taken afresh after each
            // append.
            current = &m_sections.last();
            continue;
        }
        if (!current)
            continue; // keys before the first section belong to none
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // Drops lines without "=" and lines with an empty key. Only the first "=" divides: "a=b=c"
        // gives key a and value b=c.
        if (eq <= 0)
            continue;
        current->entries.append({t.left(eq).trimmed(), unquote(t.mid(eq + 1))});
    }
}

// Gives the first section of that name, or null. The pointer holds only until m_sections is
// changed.
IniFile::Section* IniFile::find(const QString& section)
{
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    return const_cast<IniFile*>(this)->find(section);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out.append(s.name);
    return out;
}

bool IniFile::hasSection(const QString& section) const
{
    return find(section) != nullptr;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            out.append(e.key);
    return out;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return def;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        m_sections.append({section, {}});
        // A new section has no entries, so the loop below finds nothing and the key is appended.
        s = &m_sections.last();
    }
    for (Entry& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    s->entries.append({key, value});
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    // Takes out every entry of that key, so a later duplicate cannot come to light as the value
    // afterwards.
    if (Section* s = find(section))
        s->entries.removeIf([&](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void IniFile::removeSection(const QString& section)
{
    m_sections.removeIf([&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

void IniFile::appendSection(const QString& section)
{
    m_sections.append({section, {}});
}

QString IniFile::text() const
{
    // Only values are quoted. Section names and keys go out as they stand, so callers must keep
    // line breaks out of both and "=" out of keys.
    QString out;
    for (const Section& s : m_sections) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            out += e.key + QLatin1Char('=') + quoteIfNeeded(e.value) + QLatin1Char('\n');
    }
    return out;
}

bool IniFile::save(const QString& path, QString* error, QFileDevice::Permissions permissions) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made.").arg(folder);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the old one at commit; leaving
    // earlier keeps the old file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (permissions) {
        // Before any content: the temporary file must never be readable by others.
        mode_t mode = 0;
        if (permissions & QFileDevice::ReadOwner) mode |= S_IRUSR;
        if (permissions & QFileDevice::WriteOwner) mode |= S_IWUSR;
        if (permissions & QFileDevice::ReadGroup) mode |= S_IRGRP;
        if (permissions & QFileDevice::WriteGroup) mode |= S_IWGRP;
        if (permissions & QFileDevice::ReadOther) mode |= S_IROTH;
        if (permissions & QFileDevice::WriteOther) mode |= S_IWOTH;
        // Set on the open handle, so it acts on the temporary file that will take the path's
        // place. fchmod is not narrowed by the umask: the file gets exactly these bits.
        if (::fchmod(f.handle(), mode) != 0) {
            f.cancelWriting();
            if (error)
                *error = QStringLiteral("The permissions of %1 could not be set.").arg(path);
            return false;
        }
    }
    f.write(text().toUtf8());
    // The result of write is not looked at because commit also fails after a failed write.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace qv
