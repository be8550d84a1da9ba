#pragma once
// A small INI file: "[Section]" lines followed by "key=value" lines. Sections
// keep the order of the file; section and key names compare without regard to
// case. Lines starting with ';' or '#' are comments.
//
// A value is read trimmed; a value written between double quotes keeps its
// blanks and may hold \" \\ \n \r \t; a value between single quotes loses them
// and is taken as it stands. The writer quotes a value only when it must, so a
// file written by hand reads as it looks.
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class IniFile {
public:
    // Reads a file; false when it is missing or cannot be read (then empty).
    bool load(const QString& path);
    // Reads INI text.
    void parse(const QString& text);

    // Section names in file order (a section that appears twice is listed twice).
    QStringList sections() const;
    bool hasSection(const QString& section) const;
    // Keys of a section in file order.
    QStringList keys(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    // The value, or def when the section or key is missing (the first section of that name counts).
    QString value(const QString& section, const QString& key, const QString& def = {}) const;

    // Sets a value, adding the section (at the end) or key when missing.
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);
    // Appends a section even if one of that name exists (files read back in order).
    void appendSection(const QString& section);

    QString text() const;
    // Writes the file in one step (a reader never sees half of it); the folder
    // is made when missing. `permissions`, when given, apply before any content
    // is written (0600 for a file that holds a secret).
    bool save(const QString& path, QString* error = nullptr,
              QFileDevice::Permissions permissions = {}) const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    QList<Section> m_sections;
};

} // namespace qv
