#pragma once
// The comment store: one free-text comment per sample and discipline (table
// Observations). Discipline words: "Demographic", "Haematology",
// "Biochemistry", "Coagulation", "Immunology", "Endocrinology", "BloodGas",
// "MicroGeneral", "MicroCS", "MicroIdent", "MicroCDiff", "CSFFluid",
// "MicroConsultant", "Semen", "Histology", "Cytology"; the database compares
// them without regard to case ("MICROCDIFF" is "MicroCDiff").
//
//   if (auto obs = qv::Observations::Load(sampleID, {"Biochemistry", "Demographic"}))
//       for (const qv::Observation& ob : *obs) ...
//   qv::Observations::Save(id, true, {{"Biochemistry", bio}, {"Demographic", demo}});
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Observation {
public:
    double SampleID = 0;
    QString Discipline;
    QString Comment;
    QString DateTimeOfRecord; // "dd/MM/yyyy HH:mm:ss", when the row was first written
    QString UserName;         // who first wrote it
};

class Observations {
public:
    // Appends the observation and returns the stored copy.
    Observation& Add(const Observation& ob);
    void Clear() { m_items.clear(); }
    long Count() const { return long(m_items.size()); }
    // Items count from 1.
    Observation& Item(long index);
    const Observation& Item(long index) const;
    void Remove(long index);

    QList<Observation>::iterator begin() { return m_items.begin(); }
    QList<Observation>::iterator end() { return m_items.end(); }
    QList<Observation>::const_iterator begin() const { return m_items.begin(); }
    QList<Observation>::const_iterator end() const { return m_items.end(); }

    // The sample's comments of those disciplines, each without its leading line
    // breaks; empty comments are left out. Nothing (no collection at all) when
    // none is found or the read fails (logged). site: the site index of the
    // sample's database (0 the working site).
    static std::optional<Observations> Load(double SampleID, const QStringList& Disciplines, int site = 0);

    // Stores each (discipline, comment) pair in the order given. A comment is
    // trimmed of blanks and of leading line breaks; one left empty (or holding
    // only blanks and line breaks) deletes the discipline's row. OverWrite true
    // replaces the stored comment; false appends to it after one blank. A new
    // row records the logged-on user; an update keeps who and when. All pairs
    // are written or none: 0 when saved, -1 when the save failed (logged).
    static long Save(const QString& SampleID, bool OverWrite, const QList<QPair<QString, QString>>& Pairs,
                     int site = 0);

private:
    QList<Observation> m_items;
};

} // namespace qv
