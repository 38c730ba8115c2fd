/*
 * Translates a SQLite schema script into PostgreSQL DDL. After the fixed setup, each parsed table
 * becomes a CREATE TABLE with named constraints and commented columns, followed by a BEFORE
 * trigger when a column needs normalising; the indexes and the script's inserts come next. The
 * sandbox part then creates lm_client, grants the client role its privileges, and puts a view with
 * an INSTEAD OF trigger in front of each table that has columns hidden from clients. Names are
 * folded to lower case and quoted, while comments keep the declared names and types.
 */
#include "server/engine/PostgresSchema.h"

#include "server/engine/SchemaScript.h"
#include "server/engine/SqlEngine.h"

namespace lm {

namespace {

// What every database needs before its tables: citext, the pinyin collation, the functions
// of the checks, and the functions of the portable SQL that PostgreSQL lacks (round() of a
// double: amounts are double precision).
const char kSetup[] = R"SQL(CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;
-- Chinese by pinyin after digits and Latin letters (kr-zzzz: the root order of scripts, as in
-- GBK; ICU's zh order puts Han first), letter case only as a tie-break (ks-level2).
CREATE COLLATION public.pinyin (provider = icu, locale = 'zh-u-co-pinyin-kr-zzzz-ks-level2');

-- A valid calendar date written 'yyyy-mm-dd'.
CREATE FUNCTION public.lm_is_date(value text) RETURNS boolean
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN value ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$'
    THEN substr(value, 9, 2)::int <= CASE substr(value, 6, 2)::int
        WHEN 2 THEN CASE WHEN substr(value, 1, 4)::int % 4 = 0
                              AND (substr(value, 1, 4)::int % 100 <> 0 OR substr(value, 1, 4)::int % 400 = 0)
                         THEN 29 ELSE 28 END
        WHEN 4 THEN 30 WHEN 6 THEN 30 WHEN 9 THEN 30 WHEN 11 THEN 30
        ELSE 31 END
    ELSE false END
$$;

-- A valid 'yyyy-mm-dd hh:mm:ss'.
CREATE FUNCTION public.lm_is_datetime(value text) RETURNS boolean
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN value ~ '^.{10} ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$'
    THEN public.lm_is_date(left(value, 10)) ELSE false END
$$;

-- Rounds half away from zero.
CREATE FUNCTION public.round(value double precision, digits integer) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT round(value::numeric, digits)::double precision';

)SQL";

QString folded(const QString &name)
{
    return name.toLower();
}

QString column(const QString &name)
{
    // Folding before quoting gives the name PostgreSQL would give the unquoted identifier, so BH
    // and bh both become "bh".
    return postgresIdentifier(folded(name));
}

QString table(const QString &name)
{
    return QStringLiteral("public.") + postgresIdentifier(folded(name));
}

QString stringLiteral(const QString &text)
{
    QString doubled = text;
    // Doubling quotes keeps any text one literal: O'Neil becomes 'O''Neil'.
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A constraint's name is an index's name too (unique keys, primary keys): at most 63 bytes.
QString constraintName(const QString &name, int line)
{
    // Counts UTF-8 bytes, so a Chinese character counts three; a longer name would be cut short by
    // the server, so the script is refused instead.
    if (name.toUtf8().size() > 63)
        failSchemaScript(line, QStringLiteral("约束名 %1 超过 63 字节").arg(name));
    // Unlike table and column names, constraint names keep their declared case, since error texts
    // show them.
    return postgresIdentifier(name);
}

// A key as error messages name it: "T.a, T.b".
QString keyName(const SchemaTable &t, const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts.append(t.name + QLatin1Char('.') + c);
    return constraintName(parts.join(QStringLiteral(", ")), t.line);
}

QString columnList(const QStringList &names)
{
    QStringList parts;
    for (const QString &name : names)
        parts.append(column(name));
    return parts.join(QStringLiteral(", "));
}

QString postgresType(const SchemaColumn &c)
{
    // Text types become citext so comparisons ignore case, as SQLite's COLLATE NOCASE does, which
    // each text column must therefore declare; BOOLEAN is stored as smallint, DATE and DATETIME as
    // text checked by the lm_is_ functions.
    static const struct { const char *declared; const char *type; bool text; } kTypes[] = {
        {"VARCHAR", "public.citext", true}, {"TEXT", "public.citext", true},
        {"INTEGER", "bigint", false},       {"SMALLINT", "smallint", false},
        {"DOUBLE", "double precision", false}, {"BOOLEAN", "smallint", false},
        {"DATE", "text", false},            {"DATETIME", "text", false},
        {"BLOB", "bytea", false},
    };
    for (const auto &t : kTypes) {
        if (c.typeName != QLatin1String(t.declared))
            continue;
        if (t.text && !c.noCase)
            failSchemaScript(c.line, QStringLiteral("字段 %1 的文本类型应有 COLLATE NOCASE").arg(c.name));
        if (!t.text && c.noCase)
            failSchemaScript(c.line, QStringLiteral("字段 %1 不是文本，不能有 COLLATE NOCASE").arg(c.name));
        return QString::fromLatin1(t.type);
    }
    failSchemaScript(c.line, QStringLiteral("不支持的类型 %1").arg(c.declaredType));
}

QString checkConstraint(const SchemaColumn &c, ColumnCheck check)
{
    const QString name = column(c.name);
    switch (check) {
    case ColumnCheck::Width:
        // The name spells the check in SQLite terms, "length(BH) <= 4"; the check counts
        // characters of the value cast to text, the form checkText() in PostgresErrorText.cpp
        // reads the column and width back from.
        return QStringLiteral(" CONSTRAINT %1 CHECK (char_length(%2::text) <= %3)")
            .arg(constraintName(QStringLiteral("length(%1) <= %2").arg(c.name).arg(c.width), c.line), name)
            .arg(c.width);
    case ColumnCheck::Date:
        return QStringLiteral(" CONSTRAINT %1 CHECK (public.lm_is_date(%2))")
            .arg(constraintName(QStringLiteral("date(%1)").arg(c.name), c.line), name);
    case ColumnCheck::DateTime:
        // A DATETIME column accepts a bare date as well as a date-time.
        return QStringLiteral(" CONSTRAINT %1 CHECK (public.lm_is_date(%2) OR public.lm_is_datetime(%2))")
            .arg(constraintName(QStringLiteral("datetime(%1)").arg(c.name), c.line), name);
    case ColumnCheck::Boolean:
        // -1 passes the check; in a column with minusOneBecomesOne the normalising trigger has
        // turned it into 1 before the check runs.
        return QStringLiteral(" CONSTRAINT %1 CHECK (%2 IN (0, 1, -1))")
            .arg(constraintName(QStringLiteral("%1 IN (0, 1, -1)").arg(c.name), c.line), name);
    }
    return {};
}

QString columnDefinition(const SchemaTable &t, const SchemaColumn &c)
{
    QString sql = QStringLiteral("    ") + column(c.name) + QLatin1Char(' ') + postgresType(c);
    // An autonumber column (INTEGER, so bigint) gets an identity sequence and is the primary key
    // itself, named like "T.ID".
    if (c.autoIncrement)
        sql += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY CONSTRAINT %1 PRIMARY KEY").arg(keyName(t, {c.name}));
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    // The default is SQL text from the script, pasted as written.
    if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
    if (c.unique)
        sql += QStringLiteral(" CONSTRAINT %1 UNIQUE").arg(keyName(t, {c.name}));
    for (ColumnCheck check : c.checks)
        sql += checkConstraint(c, check);
    return sql;
}

QString comment(const SchemaColumn &c)
{
    // The declared name and type, with AUTOINCREMENT added for an autonumber, survive here though
    // the identifiers are folded.
    return stringLiteral(c.name + QLatin1Char(' ') + c.declaredType
                         + (c.autoIncrement ? QStringLiteral(" AUTOINCREMENT") : QString()));
}

QString createTable(const SchemaTable &t)
{
    QStringList parts;
    for (const SchemaColumn &c : t.columns)
        parts.append(columnDefinition(t, c));
    if (!t.primaryKey.isEmpty())
        parts.append(QStringLiteral("    CONSTRAINT %1 PRIMARY KEY (%2)").arg(keyName(t, t.primaryKey), columnList(t.primaryKey)));
    for (const QStringList &key : t.uniqueKeys)
        parts.append(QStringLiteral("    CONSTRAINT %1 UNIQUE (%2)").arg(keyName(t, key), columnList(key)));
    QString sql = QStringLiteral("CREATE TABLE %1 (\n%2\n);\n").arg(table(t.name), parts.join(QStringLiteral(",\n")));
    // The table's comment is its declared spelling, which the folded identifier has lost.
    sql += QStringLiteral("COMMENT ON TABLE %1 IS %2;\n").arg(table(t.name), stringLiteral(t.name));
    for (const SchemaColumn &c : t.columns)
        sql += QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;\n").arg(table(t.name), column(c.name), comment(c));
    return sql;
}

// The table's normalising trigger, when it needs one. PostgreSQL runs the checks after BEFORE
// triggers, so the checks see the normalised value.
QString normaliseTrigger(const SchemaTable &t)
{
    QString body;
    for (const SchemaColumn &c : t.columns) {
        const QString value = QStringLiteral("NEW.") + column(c.name);
        // A DEFAULT clause applies only when a column is left out; this also gives the default to
        // an explicit NULL.
        if (c.nullBecomesDefault)
            body += QStringLiteral("    IF %1 IS NULL THEN %1 := %2; END IF;\n").arg(value, c.defaultValue);
        if (c.minusOneBecomesOne)
            body += QStringLiteral("    IF %1 = -1 THEN %1 := 1; END IF;\n").arg(value);
        // A valid date-time ending in " 00:00:00" keeps only its first ten characters, the date.
        if (c.midnightBecomesDate)
            body += QStringLiteral("    IF %1 LIKE '% 00:00:00' AND public.lm_is_datetime(%1) THEN %1 := left(%1, 10); END IF;\n")
                        .arg(value);
        // A key written by the statement (inserted or updated) moves the numbering past it, so
        // that the next row without one never takes a key already used. The comparison and the
        // move are one statement, so the numbering only ever moves forward.
        if (c.autoIncrement)
            body += QStringLiteral("    IF TG_OP = 'INSERT' AND %1 IS NULL THEN\n"
                                   "        %1 := nextval(pg_get_serial_sequence(%2, %3));\n"
                                   "    ELSIF TG_OP = 'INSERT' OR %1 IS DISTINCT FROM OLD.%4 THEN\n"
                                   "        PERFORM setval(pg_get_serial_sequence(%2, %3), %1)\n"
                                   "        FROM pg_sequences WHERE schemaname = 'public'\n"
                                   "         AND sequencename = split_part(pg_get_serial_sequence(%2, %3), '.', 2)\n"
                                   "         AND coalesce(last_value, 0) < %1;\n"
                                   "    END IF;\n")
                        .arg(value, stringLiteral(table(t.name)), stringLiteral(folded(c.name)), column(c.name));
    }
    // A table with nothing to normalise gets no function and no trigger.
    if (body.isEmpty())
        return {};
    // The function runs as the server's role that made it: clients may not move the numbering
    // themselves (they have no UPDATE on the sequences), the trigger moves it for them.
    const QString function = QStringLiteral("public.") + postgresIdentifier(folded(t.name) + QStringLiteral("_normalise"));
    return QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql\n"
                          "SECURITY DEFINER SET search_path = pg_catalog, public AS $$\nBEGIN\n%2    RETURN NEW;\nEND\n$$;\n"
                          "CREATE TRIGGER normalise BEFORE INSERT OR UPDATE ON %3 FOR EACH ROW EXECUTE FUNCTION %1();\n")
        .arg(function, body, table(t.name));
}

QString createIndex(const SchemaIndex &index)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3);\n")
        .arg(postgresIdentifier(folded(index.name)), table(index.table), columnList(index.columns));
}

QString insert(const SchemaInsert &insert)
{
    QStringList rows;
    for (const QStringList &row : insert.rows)
        rows.append(QLatin1Char('(') + row.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // One INSERT per script insert, all its rows in one VALUES list, the values as the script
    // wrote them.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES\n    %3;\n")
        .arg(table(insert.table), columnList(insert.columns), rows.join(QStringLiteral(",\n    ")));
}

// The key a write through the client's view finds its row by: the autonumber, a NOT NULL
// UNIQUE column, or the primary key.
QStringList rowKey(const SchemaTable &t)
{
    // Columns are checked in declared order, and the first that qualifies wins over the primary
    // key.
    for (const SchemaColumn &c : t.columns)
        if (c.autoIncrement || (c.unique && c.notNull))
            return {c.name};
    if (!t.primaryKey.isEmpty())
        return t.primaryKey;
    // Without a key the view's trigger could not find the row to change, so the script is refused.
    failSchemaScript(t.line, QStringLiteral("表 %1 有客户端不能读的字段，却没有找到行的键").arg(t.name));
}

// A view in lm_client under the table's name, first on the client's search path: the hidden
// columns read as NULL; inserts, updates and deletes go through to the table (an update that
// leaves a hidden column NULL keeps its stored value: the client read it as NULL, so a NULL
// there is no new value), and what they return shows the hidden columns as NULL too.
QString clientView(const SchemaTable &t, const QString &role)
{
    const QString view = QStringLiteral("lm_client.") + postgresIdentifier(folded(t.name));
    QStringList selected;
    QStringList visible;
    QStringList hidden;
    QStringList visibleValues;
    for (const SchemaColumn &c : t.columns) {
        if (hiddenFromClients(t.name, c.name)) {
            // A typed NULL keeps the view column's type the same as the table's, e.g.
            // NULL::public.citext.
            selected.append(QStringLiteral("NULL::%1 AS %2").arg(postgresType(c), column(c.name)));
            hidden.append(c.name);
        } else {
            selected.append(column(c.name));
            visible.append(c.name);
            visibleValues.append(QStringLiteral("NEW.") + column(c.name));
        }
    }
    QString sql = QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3;\n").arg(view, selected.join(QStringLiteral(", ")), table(t.name));
    sql += QStringLiteral("COMMENT ON VIEW %1 IS %2;\n").arg(view, stringLiteral(t.name));
    for (const SchemaColumn &c : t.columns) {
        sql += QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;\n").arg(view, column(c.name), comment(c));
        if (!c.defaultValue.isEmpty())
            sql += QStringLiteral("ALTER VIEW %1 ALTER COLUMN %2 SET DEFAULT %3;\n").arg(view, column(c.name), c.defaultValue);
    }

    const auto keyIs = [&](const QString &record) {
        QStringList parts;
        // Gives "id = OLD.id", or for a two-column key "a = OLD.a AND b = OLD.b".
        for (const QString &key : rowKey(t))
            parts.append(QStringLiteral("%1 = %2.%1").arg(column(key), record));
        return parts.join(QStringLiteral(" AND "));
    };
    QStringList sets;
    for (const QString &name : visible)
        sets.append(QStringLiteral("%1 = NEW.%1").arg(column(name)));
    QString hiddenWrites;
    QString hiddenNulls;
    QStringList values;
    // An insert writes hidden columns too, so a client can give a new row its password.
    for (const QString &name : visible + hidden)
        values.append(QStringLiteral("NEW.") + column(name));
    for (const QString &name : hidden) {
        // Written only when not NULL, so an update copying back the NULL the client read keeps the
        // stored value; the row is found by its NEW key because the update above may have changed
        // the key.
        hiddenWrites += QStringLiteral("        IF NEW.%1 IS NOT NULL THEN UPDATE %2 SET %1 = NEW.%1 WHERE %3; END IF;\n")
                            .arg(column(name), table(t.name), keyIs(QStringLiteral("NEW")));
        hiddenNulls += QStringLiteral("    NEW.%1 := NULL;\n").arg(column(name));
    }
    const QString function = QStringLiteral("lm_client.") + postgresIdentifier(folded(t.name) + QStringLiteral("_write"));
    // Returning NULL when no row was found makes the client's statement count that row as
    // unchanged.
    sql += QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$\nBEGIN\n"
                          "    IF TG_OP = 'DELETE' THEN\n"
                          "        DELETE FROM %2 WHERE %3;\n"
                          "        IF NOT FOUND THEN RETURN NULL; END IF;\n"
                          "        RETURN OLD;\n"
                          "    ELSIF TG_OP = 'INSERT' THEN\n"
                          "        INSERT INTO %2 (%4) VALUES (%5);\n"
                          "    ELSE\n"
                          "        UPDATE %2 SET %6 WHERE %3;\n"
                          "        IF NOT FOUND THEN RETURN NULL; END IF;\n"
                          "%7"
                          "    END IF;\n"
                          "%8"
                          "    RETURN NEW;\nEND\n$$;\n")
               .arg(function, table(t.name), keyIs(QStringLiteral("OLD")), columnList(visible + hidden),
                    values.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")), hiddenWrites, hiddenNulls);
    sql += QStringLiteral("CREATE TRIGGER write INSTEAD OF INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION %2();\n")
               .arg(view, function);

    // The trigger function is not SECURITY DEFINER, so its writes use these privileges: all
    // columns may be written, only the visible ones read directly.
    sql += QStringLiteral("GRANT SELECT (%1), INSERT, UPDATE, DELETE ON %2 TO %3;\n").arg(columnList(visible), table(t.name), role);
    sql += QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2;\n").arg(view, role);
    return sql;
}

QString sandbox(const SchemaScript &script, const QString &clientRole)
{
    const QString role = postgresIdentifier(clientRole);
    // USAGE lets the role resolve names in both schemas; each table still needs its own grant.
    QString sql = QStringLiteral("CREATE SCHEMA lm_client;\nGRANT USAGE ON SCHEMA public, lm_client TO %1;\n").arg(role);
    for (const SchemaTable &t : script.tables) {
        bool hides = false;
        for (const SchemaColumn &c : t.columns)
            hides = hides || hiddenFromClients(t.name, c.name);
        if (hides)
            sql += clientView(t, role);
        else
            sql += QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2;\n").arg(table(t.name), role);
    }
    // USAGE allows nextval but not setval, so only the normalising trigger, running as its owner,
    // moves a numbering forward.
    sql += QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1;\n").arg(role);
    return sql;
}

} // namespace

QString postgresIdentifier(const QString &name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // An embedded quote is doubled: a"b becomes "a""b".
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString postgresSchemaScript(const QString &sqliteScript, const QString &clientRole)
{
    // Tables and their triggers come before the inserts, so seed rows are normalised and checked;
    // the sandbox comes last because it grants on tables and sequences already made.
    const SchemaScript script = parseSchemaScript(sqliteScript);
    QString sql = QString::fromUtf8(kSetup);
    for (const SchemaTable &t : script.tables)
        sql += createTable(t) + normaliseTrigger(t) + QLatin1Char('\n');
    for (const SchemaIndex &index : script.indexes)
        sql += createIndex(index);
    for (const SchemaInsert &i : script.inserts)
        sql += insert(i);
    return sql + QLatin1Char('\n') + sandbox(script, clientRole);
}

} // namespace lm
