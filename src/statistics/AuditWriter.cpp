/*
 * Collects audit text as a list of runs and turns that list into a document. The setters change
 * the writer's current look, the write methods stamp that look on the text they append, and
 * RenderAudit replays the runs in order. A link's anchor holds only the index of its run, so an
 * index read back from an anchor fits just the list that was rendered.
 */
#include "statistics/AuditWriter.h"
#include "frame/core/Colours.h"
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace qv::statistics {

namespace auditwriter {
const QString kLinkPrefix = QStringLiteral("restore:");

bool sameLook(const AuditRun& a, const AuditRun& b)
{
    return a.look.size == b.look.size && a.look.bold == b.look.bold && a.look.underline == b.look.underline
           && a.look.colour == b.look.colour && a.look.italic == b.look.italic && a.fixedPitch == b.fixedPitch;
}
} // namespace auditwriter

void AuditWriter::write(const QString& text)
{
    if (text.isEmpty())
        return;
    // Text in an unchanged look extends the last run: writing "a" and then "b" leaves one run
    // "ab". A link run is not extended, or the text after it would become part of the anchor.
    if (!m_runs.isEmpty() && !m_runs.last().link.isValid() && auditwriter::sameLook(m_runs.last(), m_look)) {
        m_runs.last().look.text += text;
        return;
    }
    AuditRun r = m_look;
    r.look.text = text;
    m_runs.append(r);
}

void AuditWriter::writeLink(const QString& text, const AuditLink& link)
{
    AuditRun r = m_look;
    r.look.text = text;
    r.link = link;
    m_runs.append(r);
}

QString AuditWriter::plainText() const
{
    QString s;
    for (const AuditRun& r : m_runs)
        s += r.look.text;
    return s;
}

QString AuditLinkName(int run)
{
    return auditwriter::kLinkPrefix + QString::number(run);
}

int AuditLinkRun(const QString& anchor)
{
    if (!anchor.startsWith(auditwriter::kLinkPrefix))
        return -1;
    bool ok = false;
    const int run = anchor.mid(auditwriter::kLinkPrefix.size()).toInt(&ok);
    // "restore:7" gives 7 and "restore:x" gives -1; whether run 7 exists is for the caller to
    // check.
    return ok ? run : -1;
}

void RenderAudit(const QList<AuditRun>& runs, QTextDocument& doc)
{
    doc.clear();
    QTextCursor c(&doc);
    for (int i = 0; i < runs.size(); ++i) {
        const AuditRun& r = runs[i];
        QTextCharFormat f;
        if (r.fixedPitch) {
            f.setFontFamilies({QStringLiteral("Courier New")});
            f.setFontStyleHint(QFont::Monospace);
        }
        f.setFontPointSize(r.look.size);
        f.setFontWeight(r.look.bold ? QFont::Bold : QFont::Normal);
        f.setFontUnderline(r.look.underline);
        f.setForeground(StoredColour::fromValue(r.look.colour).toQColor());
        if (r.link.isValid()) {
            f.setAnchor(true);
            f.setAnchorHref(AuditLinkName(i));
        }
        c.insertText(r.look.text, f);
    }
}

} // namespace qv::statistics
