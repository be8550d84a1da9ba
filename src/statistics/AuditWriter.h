#pragma once
// The text the audit and archive viewers write: runs of text, each in the look
// that was current when it was written (a setter changes only what it names,
// as a rich text box does), some in a fixed-pitch face, and the restore links
// of the audit trail, each a run of its own carrying the time of the audit row
// it puts back. Shown in the viewers' panes and printed from the same runs.
#include "frame/core/basText.h"
#include <QDateTime>
#include <QList>

class QTextDocument;

namespace qv::statistics {

// What a restore link puts back: the audit row of this sample and test
// archived at that second. The link carries it whole, so that what it restores
// never depends on which test the list shows meanwhile.
struct AuditLink {
    qint64 sample = 0;
    QString code;
    QDateTime archived;
    bool isValid() const { return archived.isValid(); }
};

struct AuditRun {
    ReportRun look;
    bool fixedPitch = false; // "Courier New"
    AuditLink link;          // valid for a restore link
};

class AuditWriter {
public:
    void setSize(double size) { m_look.look.size = size; }
    void setBold(bool on) { m_look.look.bold = on; }
    void setUnderline(bool on) { m_look.look.underline = on; }
    void setColour(qint32 colour) { m_look.look.colour = colour; }
    void setFixedPitch(bool on) { m_look.fixedPitch = on; }

    void write(const QString& text);
    // The link's text as a run of its own, in the current look.
    void writeLink(const QString& text, const AuditLink& link);

    const QList<AuditRun>& runs() const { return m_runs; }
    QString plainText() const;

private:
    AuditRun m_look{ReportRun{QString(), 12}, false, AuditLink()};
    QList<AuditRun> m_runs;
};

// The runs as a document; a link's text is an anchor whose name is
// AuditLinkName of its run.
void RenderAudit(const QList<AuditRun>& runs, QTextDocument& doc);
QString AuditLinkName(int run);
// The run of an anchor name; -1 for a name that is not a link's.
int AuditLinkRun(const QString& anchor);

} // namespace qv::statistics
