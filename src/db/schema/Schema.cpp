#include "db/schema/Schema.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqliteFunctions.h"
#include "db/Transaction.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

namespace db::schema {

Table& Table::add(const QString& n, Type t)
{
    Column c;
    c.name = n;
    c.type = t;
    columns.append(c);
    return *this;
}

Table& Table::identity(const QString& n)
{
    add(n, Type::Identity);
    primaryKey = {n};
    return *this;
}

Table& Table::guid(const QString& n)
{
    add(n, Type::Guid);
    columns.last().defaultKind = Column::Default::Guid;
    return *this;
}

Table& Table::notNull()
{
    columns.last().notNull = true;
    return *this;
}

Table& Table::def(const QVariant& v)
{
    columns.last().defaultKind = Column::Default::Value;
    columns.last().defaultValue = v;
    return *this;
}

Table& Table::defNow()
{
    columns.last().defaultKind = Column::Default::Now;
    return *this;
}

Table& Table::key(const QStringList& cols)
{
    primaryKey = cols;
    return *this;
}

Table& Table::unique(const QStringList& cols)
{
    Index ix;
    ix.columns = cols;
    ix.unique = true;
    indexes.append(ix);
    return *this;
}

Table& Table::index(const QStringList& cols)
{
    Index ix;
    ix.columns = cols;
    indexes.append(ix);
    return *this;
}

Table& Table::partialIndex(const QStringList& cols, const QString& tag, const QString& where)
{
    Index ix;
    ix.columns = cols;
    ix.where = where;
    ix.tag = tag;
    indexes.append(ix);
    return *this;
}

Table& Table::serverExpressionIndex(const QString& tag, const QString& expression)
{
    Index ix;
    ix.tag = tag;
    ix.expression = expression;
    ix.serverOnly = true;
    indexes.append(ix);
    return *this;
}

Table& Table::audit()
{
    audited = true;
    return *this;
}

Table& Table::addColumns(const QList<Column>& cols)
{
    columns += cols;
    return *this;
}

QList<Column> columnsOf(const QList<Table>& declared, const QString& table)
{
    for (const Table& t : declared)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return t.columns;
    qFatal("schema: %s is used before it is declared", qPrintable(table));
    return {};
}

QList<Column> archiveColumnsOf(const QList<Table>& declared, const QString& table)
{
    QList<Column> out = columnsOf(declared, table);
    for (Column& c : out) {
        if (c.type == Type::Identity)
            c.type = Type::BigInt;
        else if (c.type == Type::Guid)
            c.type = Type::Text;
        c.notNull = false;
        c.defaultKind = Column::Default::None;
        c.defaultValue = QVariant();
    }
    return out;
}

const Column* Table::column(const QString& n) const
{
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<Table>& tables()
{
    static const QList<Table> all = [] {
        QList<Table> out;
        declareFrameTables(out);
        declareResultsTables(out);
        declareMicroTables(out);
        declareOrdersTables(out);
        declareHistologyTables(out);
        declareHistoryTables(out);
        declareMicroReportsTables(out);
        declareDefinitionsTables(out);
        declareReviewTables(out);
        declareMicroBatchTables(out);
        declareStatisticsTables(out);
        return out;
    }();
    return all;
}

Table auditTable(const Table& t)
{
    Table a;
    a.name = t.name + QStringLiteral("Audit");
    a.area = t.area;
    for (Column c : t.columns) {
        if (c.type == Type::Identity)
            c.type = Type::BigInt;
        c.notNull = false;
        c.defaultKind = Column::Default::None;
        a.columns.append(c);
    }
    a.text(QStringLiteral("ArchivedBy"));
    a.dateTime(QStringLiteral("ArchiveDateTime"));
    // Readers find the copies of one row by its key (or by the table's first index);
    // those of a sample by its number, where the key is only the row's counter.
    const bool counted = t.primaryKey.size() == 1 && t.column(t.primaryKey.first())->type == Type::Identity;
    if (counted && t.hasColumn(QStringLiteral("SampleID")) && !t.indexes.isEmpty())
        a.index(t.indexes.first().columns);
    else if (!t.primaryKey.isEmpty())
        a.index(t.primaryKey);
    else if (!t.indexes.isEmpty())
        a.index(t.indexes.first().columns);
    return a;
}

const Table* find(const QString& name)
{
    static const QList<Table> audits = [] {
        QList<Table> out;
        for (const Table& t : tables())
            if (t.audited)
                out.append(auditTable(t));
        return out;
    }();
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    for (const Table& t : audits)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

static QString literal(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

static QString typeName(const Dialect& d, Type t)
{
    switch (t) {
    case Type::Integer: return d.typeInteger();
    case Type::BigInt: return d.typeBigInt();
    case Type::Double: return d.typeDouble();
    case Type::Text: return d.typeText(true);
    case Type::TextCS: return d.typeText(false);
    case Type::DateTime: return d.typeDateTime();
    case Type::Bytes: return d.typeBytes();
    case Type::Identity: return d.identityColumn();
    case Type::Guid: return d.typeText(true);
    }
    return {};
}

static QString guidDefault(const Dialect& d)
{
    if (d.isPostgres())
        return QStringLiteral("(gen_random_uuid()::text)");
    return QStringLiteral("(lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)),2) || '-' || "
                          "substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)),2) || '-' || hex(randomblob(6))))");
}

QString columnDefinition(const Dialect& d, const Column& c)
{
    QString s = ident(c.name) + QLatin1Char(' ') + typeName(d, c.type);
    if (c.notNull && c.type != Type::Identity)
        s += QStringLiteral(" NOT NULL");
    switch (c.defaultKind) {
    case Column::Default::None:
        break;
    case Column::Default::Value:
        s += QStringLiteral(" DEFAULT ") + (d.isSQLite() ? QLatin1Char('(') + literal(c.defaultValue) + QLatin1Char(')')
                                                          : literal(c.defaultValue));
        break;
    case Column::Default::Now:
        s += QStringLiteral(" DEFAULT ") + (d.isSQLite() ? QLatin1Char('(') + d.now() + QLatin1Char(')') : d.now());
        break;
    case Column::Default::Guid:
        s += QStringLiteral(" DEFAULT ") + guidDefault(d);
        break;
    }
    return s;
}

static QString indexName(const QString& prefix, const QString& table, const QStringList& cols)
{
    QString n = prefix + QLatin1Char('_') + table + QLatin1Char('_') + cols.join(QLatin1Char('_'));
    if (n.size() > 60) {
        const QByteArray h = QCryptographicHash::hash(n.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
        n = n.left(51) + QLatin1Char('_') + QString::fromLatin1(h);
    }
    return n.toLower();
}

QString indexName(const QString& table, const QStringList& columns, const QString& tag)
{
    QStringList parts = columns;
    if (!tag.isEmpty())
        parts.append(tag);
    return indexName(QStringLiteral("ix"), table, parts);
}

static QString idents(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out.append(ident(n));
    return out.join(QStringLiteral(", "));
}

static QString indexStatement(const Dialect& d, const Table& t, const Index& ix, const QString& ifNotExists)
{
    if (ix.serverOnly && !d.keepsExpressionIndexes())
        return {};
    QStringList nameParts = ix.columns;
    if (!ix.tag.isEmpty())
        nameParts.append(ix.tag);
    QString sql = QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                      .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ifNotExists,
                           indexName(ix.unique ? QStringLiteral("ux") : QStringLiteral("ix"), t.name, nameParts), t.name,
                           ix.expression.isEmpty() ? idents(ix.columns) : ix.expression);
    if (!ix.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + ix.where;
    return sql;
}

static QString sqliteTriggerName(const QString& table, const char* event)
{
    return QStringLiteral("trg_%1_%2").arg(table.toLower(), QString::fromLatin1(event).toLower());
}

// SQLite triggers name the columns they copy: the old row's values of `columns`,
// then who changed it and when.
static QStringList sqliteAuditTriggers(const Dialect& d, const QString& table, const QString& audit, const QStringList& columns)
{
    QStringList cols, olds, out;
    for (const QString& c : columns) {
        cols.append(ident(c));
        olds.append(QStringLiteral("OLD.") + ident(c));
    }
    for (const char* ev : {"UPDATE", "DELETE"}) {
        out.append(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW BEGIN "
                                  "INSERT INTO %4 (%5, ArchivedBy, ArchiveDateTime) VALUES (%6, qv_user(), %7); END")
                       .arg(sqliteTriggerName(table, ev), QString::fromLatin1(ev), table, audit, cols.join(QStringLiteral(", ")),
                            olds.join(QStringLiteral(", ")), d.now()));
    }
    return out;
}

void refreshAuditTriggers(Connection& c, const Table& t)
{
    if (!c.dialect().isSQLite() || !t.audited)
        return;
    const QString audit = t.name + QStringLiteral("Audit");
    if (!tableExists(c, t.name) || !tableExists(c, audit))
        return;
    QStringList auditCols;
    for (const QString& n : columns(c, audit))
        auditCols.append(n.toLower());
    QStringList common;
    for (const QString& n : columns(c, t.name))
        if (auditCols.contains(n.toLower()) && n.compare(QLatin1String("ArchivedBy"), Qt::CaseInsensitive) != 0
            && n.compare(QLatin1String("ArchiveDateTime"), Qt::CaseInsensitive) != 0)
            common.append(n);
    Transaction tx(c);
    for (const char* ev : {"UPDATE", "DELETE"})
        exec(c, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(sqliteTriggerName(t.name, ev)));
    for (const QString& s : sqliteAuditTriggers(c.dialect(), t.name, audit, common))
        exec(c, s);
    tx.commit();
}

// The audit copy of a table and the triggers that fill it.
static QStringList auditStatements(const Dialect& d, const Table& t)
{
    const Table a = auditTable(t);
    QStringList out = createStatements(d, a);
    if (d.isSQLite()) {
        QStringList names;
        for (const Column& c : t.columns)
            names.append(c.name);
        out += sqliteAuditTriggers(d, t.name, a.name, names);
    } else {
        out.append(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OR DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION qv_audit()")
                       .arg(QStringLiteral("trg_%1_audit").arg(t.name.toLower()), t.name));
    }
    return out;
}

QStringList addColumnStatements(const Dialect& d, const Table& t, const Column& c)
{
    Column added = c;
    added.notNull = false; // existing rows have no value
    if (d.isSQLite() && c.defaultKind == Column::Default::Now) {
        // SQLite adds no column whose default is an expression: a trigger fills it instead.
        added.defaultKind = Column::Default::None;
        return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, columnDefinition(d, added)),
                QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NULL BEGIN "
                               "UPDATE %2 SET %3 = %4 WHERE rowid = NEW.rowid; END")
                    .arg(QStringLiteral("trg_%1_%2_now").arg(t.name.toLower(), c.name.toLower()), t.name, ident(c.name), d.now())};
    }
    if (!d.isSQLite() && (c.defaultKind == Column::Default::Now || c.defaultKind == Column::Default::Guid)) {
        // The rows stored before the column came get no value: a time of record
        // or an identifier made up at the upkeep would claim what nobody stored.
        // Only rows added from now on take the default.
        added.defaultKind = Column::Default::None;
        return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, columnDefinition(d, added)),
                QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3")
                    .arg(t.name, ident(c.name),
                         c.defaultKind == Column::Default::Now ? d.now() : guidDefault(d))};
    }
    return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, columnDefinition(d, added))};
}

QStringList createStatements(const Dialect& d, const Table& t)
{
    QStringList out;
    QStringList defs;
    bool identityKey = false;
    for (const Column& c : t.columns) {
        defs.append(columnDefinition(d, c));
        if (c.type == Type::Identity)
            identityKey = true;
    }
    if (!t.primaryKey.isEmpty() && !identityKey)
        defs.append(QStringLiteral("PRIMARY KEY (%1)").arg(idents(t.primaryKey)));
    out.append(QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, defs.join(QStringLiteral(",\n  "))));
    for (const Index& ix : t.indexes)
        if (const QString s = indexStatement(d, t, ix, QString()); !s.isEmpty())
            out.append(s);
    if (t.audited)
        out += auditStatements(d, t);
    return out;
}

QString createIndexStatement(const Dialect& d, const Table& t, const Index& ix)
{
    return indexStatement(d, t, ix, QStringLiteral("IF NOT EXISTS "));
}

namespace schemafile {

// A name of the server's catalogue (the schema) written into SQL text: as an
// identifier and as a literal, its quotes doubled.
QString quotedIdent(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString quotedLiteral(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace schemafile

QStringList supportStatements(Connection& c)
{
    if (c.dialect().isSQLite())
        return {}; // soundex, folding and qv_user are registered by the connection
    const QString name = scalar(c, QStringLiteral("SELECT current_schema()")).toString();
    const QString s = schemafile::quotedIdent(name);
    // Functions that run with their owner's rights look up nothing in the site's
    // schema: whatever a role may once have left there (a function taking one of
    // the tables' row types, an operator) would be chosen over the server's own
    // and run as the owner. The server's own come first, a session's own objects
    // last, every table, type and operator of the site is named with its schema,
    // and only the roles the owner names may call them.
    const QString definer = QStringLiteral("SECURITY DEFINER SET search_path = pg_catalog, pg_temp");
    // The laboratory's zone, as the session that sets the schema up took it from
    // its workstation: every other time the program stores is the workstations'
    // local time, and the server's own zone may be another (UTC on many servers).
    const QString zone = scalar(c, QStringLiteral("SELECT current_setting('TimeZone')")).toString();
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
        QStringLiteral("CREATE OR REPLACE FUNCTION qv_user() RETURNS text LANGUAGE sql STABLE AS "
                       "$$ SELECT COALESCE(current_setting('qv.user', true), '') $$"),
        // The same soundex as on SQLite (db::soundex): H and W keep the previous code,
        // accented letters count as their plain letter.
        QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION soundex(input text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  s text := COALESCE(input, '');
  out text := '';
  last text := '';
  ch text;
  code text;
  i int;
BEGIN
  IF input IS NULL THEN RETURN NULL; END IF;
  -- Accented letters count as their plain letter: decomposed, the accents are
  -- marks that the loop passes over.
  IF current_setting('server_encoding') = 'UTF8' THEN s := normalize(s, NFD); END IF;
  s := upper(s);
  FOR i IN 1..length(s) LOOP
    ch := substr(s, i, 1);
    IF ch !~ '^[A-Z]$' THEN CONTINUE; END IF;
    code := CASE
      WHEN ch IN ('B','F','P','V') THEN '1'
      WHEN ch IN ('C','G','J','K','Q','S','X','Z') THEN '2'
      WHEN ch IN ('D','T') THEN '3'
      WHEN ch = 'L' THEN '4'
      WHEN ch IN ('M','N') THEN '5'
      WHEN ch = 'R' THEN '6'
      WHEN ch IN ('H','W') THEN 'h'
      ELSE '0' END;
    IF out = '' THEN
      out := ch; last := code; CONTINUE;
    END IF;
    IF code = 'h' THEN CONTINUE; END IF;
    IF code <> '0' AND code <> last THEN out := out || code; END IF;
    last := code;
    EXIT WHEN length(out) = 4;
  END LOOP;
  IF out = '' THEN RETURN ''; END IF;
  RETURN rpad(out, 4, '0');
END $$)SQL"),
        // Copies the old row into <table>Audit with who changed it and when: the
        // server's clock read in the zone the schema was set up in, whatever zone
        // the writing session chose (a session could otherwise move the time of
        // its own change by up to a day). The record
        // is made once per row (a "(record).*" would make it once per column). It runs
        // with its owner's rights, so that the program's login needs none on the audit
        // copies; it keeps copies of its own schema's tables only, so that a table of
        // a session's own (a temporary one) or of another schema cannot make it write.
        QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION %1.qv_audit() RETURNS trigger LANGUAGE plpgsql
%2 SET TimeZone = %4 AS $$
BEGIN
  IF TG_TABLE_SCHEMA <> %3 OR TG_WHEN <> 'AFTER' OR TG_LEVEL <> 'ROW' THEN
    RAISE EXCEPTION 'qv_audit keeps copies of the rows of the schema % only', %3 USING ERRCODE = '42501';
  END IF;
  EXECUTE format('INSERT INTO %I.%I SELECT * FROM jsonb_populate_record(NULL::%I.%I, $1)',
                 %3, TG_TABLE_NAME || 'audit', %3, TG_TABLE_NAME || 'audit')
  USING to_jsonb(OLD) || jsonb_build_object('archivedby', COALESCE(current_setting('qv.user', true), ''),
                                            'archivedatetime', LOCALTIMESTAMP(0));
  RETURN NULL;
END $$)SQL").arg(s, definer, schemafile::quotedLiteral(name), schemafile::quotedLiteral(zone)),
        // A trigger's function is called with the trigger owner's right, never the
        // session's: nobody needs to call it.
        QStringLiteral("REVOKE EXECUTE ON FUNCTION %1.qv_audit() FROM PUBLIC").arg(s),
        // Older databases' functions: one took any hash for any plain audit copy,
        // the next took the plain text itself (a statement's values reach the
        // server's log) and rewrote audit copies holding it.
        QStringLiteral("DROP FUNCTION IF EXISTS %1.qv_hash_audit_password(text, text, text)").arg(s),
        QStringLiteral("DROP FUNCTION IF EXISTS %1.qv_rehash_user_password(text, text, text)").arg(s),
        QStringLiteral("DROP FUNCTION IF EXISTS %1.qv_rehash_option_password(text, bigint, text)").arg(s),
        // A plain password of an older database becomes its hash at the user's next
        // log-on. The plain text is never sent: the function replaces whatever plain
        // text the user's row holds (the workstation has just checked the typed
        // password against it) by a hash, never a hash by anything. Whoever calls it
        // can do no more than the program's own update of Users does. The copy its
        // own update leaves (the user's row, plain) takes the same hash in the same
        // transaction: the copies there before the call are told from it by where
        // they lie, read before the update, and are left as they are (the owner's
        // upkeep hashes those).
        QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION %1.qv_rehash_user_password(p_hash text, p_name text)
RETURNS integer LANGUAGE plpgsql %2 AS $$
DECLARE
  n integer;
  earlier tid[];
BEGIN
  IF p_hash IS NULL OR p_hash NOT LIKE '$argon2id$%' THEN
    RETURN 0;
  END IF;
  earlier := ARRAY(SELECT ctid FROM %1.usersaudit WHERE name OPERATOR(%1.=) CAST(p_name AS %1.citext));
  UPDATE %1.users SET password = p_hash
   WHERE name OPERATOR(%1.=) CAST(p_name AS %1.citext) AND COALESCE(password::text, '') <> ''
     AND password::text NOT LIKE '$argon2id$%';
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n > 0 THEN
    UPDATE %1.usersaudit SET password = p_hash
     WHERE name OPERATOR(%1.=) CAST(p_name AS %1.citext) AND ctid <> ALL (earlier)
       AND COALESCE(password::text, '') <> '' AND password::text NOT LIKE '$argon2id$%';
  END IF;
  RETURN n;
END $$)SQL").arg(s, definer),
        QStringLiteral("REVOKE EXECUTE ON FUNCTION %1.qv_rehash_user_password(text, text) FROM PUBLIC").arg(s),
        // The same for the password options (OPTPASS, PRINTALL), by the option's row.
        QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION %1.qv_rehash_option_password(p_hash text, p_option bigint)
RETURNS integer LANGUAGE plpgsql %2 AS $$
DECLARE n integer;
  earlier tid[];
BEGIN
  IF p_hash IS NULL OR p_hash NOT LIKE '$argon2id$%' THEN
    RETURN 0;
  END IF;
  earlier := ARRAY(SELECT ctid FROM %1.optionsaudit WHERE optionid = p_option);
  UPDATE %1.options SET contents = p_hash
   WHERE optionid = p_option AND COALESCE(trim(contents::text), '') <> '' AND contents::text NOT LIKE '$argon2id$%'
     AND upper(trim(description::text)) IN ('OPTPASS', 'PRINTALL');
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n > 0 THEN
    UPDATE %1.optionsaudit SET contents = p_hash
     WHERE optionid = p_option AND ctid <> ALL (earlier) AND COALESCE(trim(contents::text), '') <> ''
       AND contents::text NOT LIKE '$argon2id$%' AND upper(trim(description::text)) IN ('OPTPASS', 'PRINTALL');
  END IF;
  RETURN n;
END $$)SQL").arg(s, definer),
        QStringLiteral("REVOKE EXECUTE ON FUNCTION %1.qv_rehash_option_password(text, bigint) FROM PUBLIC").arg(s),
    };
}

int createMissingTable(Connection& c, const Table& t)
{
    if (tableExists(c, t.name)) {
        // An older database may lack an audit copy that is read now.
        if (!t.audited || tableExists(c, t.name + QStringLiteral("Audit")))
            return 0;
        if (c.dialect().isSQLite()) {
            for (const char* ev : {"UPDATE", "DELETE"})
                exec(c, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(sqliteTriggerName(t.name, ev)));
        } else {
            exec(c, QStringLiteral("DROP TRIGGER IF EXISTS trg_%1_audit ON %2").arg(t.name.toLower(), t.name));
        }
        for (const QString& s : auditStatements(c.dialect(), t))
            exec(c, s);
        return 1;
    }
    for (const QString& s : createStatements(c.dialect(), t))
        exec(c, s);
    return 1;
}

void writeMark(Connection& c)
{
    const QString by = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    exec(c,
         QStringLiteral("INSERT INTO %1 (Name, Version, MarkedBy) SELECT ?, ?, ? "
                        "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE Name = ?)")
             .arg(QLatin1String(MarkTable)),
         {QLatin1String(MarkName), MarkVersion, by.isEmpty() ? QStringLiteral("Quorvane") : by, QLatin1String(MarkName)});
}

int createMissing(Connection& c)
{
    Transaction tx(c);
    for (const QString& s : supportStatements(c))
        exec(c, s);
    int created = 0;
    for (const Table& t : tables())
        created += createMissingTable(c, t);
    writeMark(c);
    tx.commit();
    return created;
}

} // namespace db::schema

namespace db::schema {

bool bringTextCollationOver(Connection& c)
{
    if (!c.dialect().isSQLite())
        return false;
    const QString former = QStringLiteral("COLLATE NOCASE");
    const QString own = QStringLiteral("COLLATE ") + QLatin1String(TextCollation);
    if (!exists(c, QStringLiteral("SELECT 1 FROM sqlite_master WHERE instr(sql, ?) > 0"), {former}))
        return false;
    {
        // The declarations are text in the file's schema; the new text takes
        // effect for every connection when the schema's version moves on.
        Transaction tx(c);
        const qint64 version = scalar(c, QStringLiteral("PRAGMA schema_version")).toLongLong();
        exec(c, QStringLiteral("PRAGMA writable_schema = ON"));
        try {
            exec(c, QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, ?, ?) WHERE instr(sql, ?) > 0"),
                 {former, own, former});
            exec(c, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
        } catch (...) {
            exec(c, QStringLiteral("PRAGMA writable_schema = OFF"));
            throw;
        }
        exec(c, QStringLiteral("PRAGMA writable_schema = OFF"));
        tx.commit();
    }
    // This connection reads the schema it changed afresh (others do at their
    // next statement), then builds every text index again by the collation.
    exec(c, QStringLiteral("PRAGMA writable_schema = RESET"));
    exec(c, QStringLiteral("REINDEX ") + QLatin1String(TextCollation));
    return true;
}

} // namespace db::schema
