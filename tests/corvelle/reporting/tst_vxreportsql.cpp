// The text operations that keep report definitions from changing what a
// report statement does.

#include <QtTest>

#include "vxreportsql.h"

using vxReportSql::Dialect;

// These functions turn text into text, so the tests compare strings and need no database. Most are
// tables of rows: the _data function fills them and the function of the same name runs once for
// each row.
class tst_vxReportSql : public QObject
{
    Q_OBJECT

private slots:
    void setItems_data();
    void setItems();
    void namesAndTypes_data();
    void namesAndTypes();
    void expressions_data();
    void expressions();
    void fractionTextMySql();
    void resultNames();
    void namesRead();
    void isoDateAndAggregates();
};

// The dialect travels as an int, which a QTest column takes without a registered type, and
// setItems() casts it back.
void tst_vxReportSql::setItems_data()
{
    QTest::addColumn<QString>("inSet");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("expected");
    QTest::newRow("numbers stay bare") << "1,2,30" << int(Dialect::SQLite) << "1,2,30";
    QTest::newRow("decimals and negatives") << "-1,2.5" << int(Dialect::SQLite) << "-1,2.5";
    QTest::newRow("words quoted") << "apple,banana" << int(Dialect::SQLite) << "'apple','banana'";
    QTest::newRow("empty items dropped") << "b,,a," << int(Dialect::SQLite) << "'b','a'";
    // There is no comma, so this is one item. Its own quote is doubled and the whole is put in
    // quotes, which leaves the DROP as text inside a literal.
    QTest::newRow("hostile text is one literal")
        << "'; DROP TABLE urls; --" << int(Dialect::SQLite) << "'''; DROP TABLE urls; --'";
    // Quotes around an item count as part of its text and do not mark it as already quoted: each
    // one is doubled inside the new pair.
    QTest::newRow("a quoted item is requoted") << "'x'" << int(Dialect::PostgreSql) << "'''x'''";
    // The item is an a and one backslash. MySQL reads a backslash in a literal as an escape, so a
    // single one would take the closing quote with it. The comma still splits, and the 1 stays a
    // number.
    QTest::newRow("mysql doubles backslashes") << "a\\,1" << int(Dialect::MySql) << "'a\\\\',1";
    QTest::newRow("sqlite keeps backslashes") << "a\\" << int(Dialect::SQLite) << "'a\\'";
    // Blanks around an item go before it is tested for being a number, so " 7 " stays bare; the
    // blank inside "x y" is kept.
    QTest::newRow("number with blanks is trimmed") << " 7 ,x y" << int(Dialect::SQLite) << "7,'x y'";
    QTest::newRow("nothing") << "" << int(Dialect::SQLite) << "";
}

void tst_vxReportSql::setItems()
{
    QFETCH(QString, inSet);
    QFETCH(int, dialect);
    QFETCH(QString, expected);
    QCOMPARE(vxReportSql::setItems(inSet, Dialect(dialect)), expected);
}

// Each row gives a type as a definition spells it and what each back-end gets for it. An empty
// result means that the type is refused.
void tst_vxReportSql::namesAndTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgresql");
    QTest::addColumn<QString>("mysql");
    // Texts of any size are kept whole in the program's own tables.
    QTest::newRow("varchar") << "VARCHAR(255)"
                             << "VARCHAR(255)"
                             << "TEXT"
                             << "LONGTEXT";
    QTest::newRow("letter case and blanks") << " varchar ( 96 ) "
                                            << "VARCHAR(96)"
                                            << "TEXT"
                                            << "LONGTEXT";
    QTest::newRow("text") << "TEXT"
                          << "TEXT"
                          << "TEXT"
                          << "LONGTEXT";
    // PostgreSQL has no TINYINT, so the next wider whole number type is used there.
    QTest::newRow("tinyint") << "TINYINT"
                             << "TINYINT"
                             << "SMALLINT"
                             << "TINYINT";
    // PostgreSQL has no type named DATETIME; the value is kept as text there.
    QTest::newRow("datetime") << "DATETIME"
                              << "DATETIME"
                              << "TEXT"
                              << "DATETIME";
    QTest::newRow("decimal") << "DECIMAL(10,2)"
                             << "DECIMAL(10,2)"
                             << "DECIMAL(10,2)"
                             << "DECIMAL(10,2)";
    QTest::newRow("double precision") << "double precision"
                                      << "DOUBLE PRECISION"
                                      << "DOUBLE PRECISION"
                                      << "DOUBLE";
    // It begins with a type that could stand alone, so the whole text has to match, not just its
    // start.
    QTest::newRow("closes the table") << "SMALLINT); DROP TABLE urls; --"
                                      << ""
                                      << ""
                                      << "";
    // In PostgreSQL two dollar signs open a quoted string, which could hide the rest of the
    // statement from a reader that knows only single quotes.
    QTest::newRow("dollar quote") << "INTEGER, ×$$ INTEGER); DROP TABLE keywords; --$$"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("unknown type") << "BLOB"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("size on a date") << "DATE(3)"
                                    << ""
                                    << ""
                                    << "";
}

void tst_vxReportSql::namesAndTypes()
{
    QFETCH(QString, type);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgresql);
    QFETCH(QString, mysql);
    QCOMPARE(vxReportSql::columnType(type, Dialect::SQLite), sqlite);
    QCOMPARE(vxReportSql::columnType(type, Dialect::PostgreSql), postgresql);
    QCOMPARE(vxReportSql::columnType(type, Dialect::MySql), mysql);
}

namespace {

// replace() nested depth deep, each level making ten of every "a": the text
// of 100 characters would become 10^(depth+2).
QString replaceBomb(int depth)
{
    QString text = QLatin1Char('\'') + QString(100, QLatin1Char('a')) + QLatin1Char('\'');
    // Every round wraps the text so far as the first argument. The expression grows by 28
    // characters a round while its value grows tenfold: 8 rounds make 326 characters that stand
    // for 10^10, so the cost has to be worked out without running it.
    for (int i = 0; i < depth; ++i)
        text = QStringLiteral("replace(") + text + QStringLiteral(", 'a', 'aaaaaaaaaa')");
    return text;
}

// count copies of item joined by separator.
QString repeated(const QString &item, const QString &separator, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << item;
    // join() puts the separator between the copies only, so callers add what comes before and
    // after. With an empty separator it builds runs of parentheses.
    return items.join(separator);
}

} // namespace

void tst_vxReportSql::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("sql"); // empty: refused
    QTest::addColumn<QString>("reason"); // a part of why it is refused
    const int lite = int(Dialect::SQLite);
    const int my = int(Dialect::MySql);
    const int pg = int(Dialect::PostgreSql);
    // For text that must come out exactly as it went in. It fits only input already in the written
    // form: names in the schema's spelling and nothing the dialect needs rewritten.
    const auto same = [](const char *name, const QString &text, int dialect) {
        QTest::newRow(name) << text << dialect << text << QString();
    };
    // The empty sql marks the row as refused. The reason is read as UTF-8 because one of them
    // holds a character outside ASCII.
    const auto refused = [](const char *name, const QString &text, int dialect, const char *reason) {
        QTest::newRow(name) << text << dialect << QString() << QString::fromUtf8(reason);
    };

    // Values a report computes from its row.
    same("function of a column", QStringLiteral("substr(started, 1, 10)"), lite);
    // With the "C" collation PostgreSQL's upper() changes only ASCII letters, as SQLite's does by
    // default, instead of following the database's locale.
    QTest::newRow("qualified, concatenated")
        << "upper(rk.keyword) || ' (' || se.name || ')'" << pg
        << "upper(rk.keyword COLLATE \"C\") || ' (' || se.name || ')'" << QString();
    same("condition words",
        QStringLiteral("CASE WHEN rk.keyword IN ('a','b') AND NOT ri.item_title IS NULL THEN 1 ELSE 2.5 END"),
        lite);
    same("simple case", QStringLiteral("CASE ri.item_rank WHEN 1 THEN 'first' ELSE 'other' END"), pg);
    same("cases nested twice",
        QStringLiteral(
            "CASE WHEN ri.item_rank <= 3 THEN CASE WHEN ri.item_page = 1 THEN CASE WHEN "
            "ri.item_position = 1 THEN 'top' END ELSE 'near' END ELSE substr(ri.item_title,1,20) END"),
        my);
    // PostgreSQL stops with an error when 32-bit arithmetic overflows, where SQLite counts in 64
    // bits. Widening the first operand is enough, since the rest of the chain follows it; a
    // remainder cannot grow, so it is widened only after the %.
    QTest::newRow("arithmetic over columns")
        << "(ri.item_page - 1) * 10 + ri.item_position % 10 / 2" << pg
        << "(CAST(ri.item_page AS BIGINT) - 1) * 10 + CAST(ri.item_position % 10 AS BIGINT) / 2" << QString();
    same("a sign after an operator", QStringLiteral("ri.item_rank*-1 + -2"), lite);
    same("comparisons", QStringLiteral("ri.item_rank BETWEEN 1 AND 3 OR rk.keyword NOT LIKE 'a%' ESCAPE '!'"),
        lite);
    // Names as the schema spells them: MariaDB tells table aliases by their letter case.
    QTest::newRow("unqualified and in capitals")
        << "UPPER(ITEM_TITLE) <> RK.KEYWORD" << lite << "UPPER(item_title) <> rk.keyword" << QString();
    QTest::newRow("aliases in other letter case, mysql")
        << "RI.item_rank + Se.Engine_ID" << my << "ri.item_rank + se.engine_id" << QString();
    // PostgreSQL wants one type for all arguments of coalesce, so the whole number columns are
    // cast to text beside the text ones.
    QTest::newRow("columns of every table")
        << "coalesce(pi.item_text, p.page_num, er.total_engine, re.display_order, r.name, se.locale)" << pg
        << "coalesce(pi.item_text, CAST(p.page_num AS TEXT), er.total_engine, CAST(re.display_order AS "
           "TEXT), "
           "r.name, se.locale)"
        << QString();
    QTest::newRow("casts") << "cast(ri.item_rank AS text) || CAST(ri.item_title AS VARCHAR(20))" << pg
                           << "CAST(ri.item_rank AS TEXT) || CAST(ri.item_title AS VARCHAR(20))" << QString();
    // Takes the sign and digits at the start of the text, so "12abc" gives 12. DECIMAL(65,0) holds
    // more digits than 64 bits do, and LEAST and GREATEST then bring the number into the 64-bit
    // range before the last cast.
    QTest::newRow("cast to a whole number, mysql")
        << "cast(ri.item_title as signed integer)" << my
        << "CAST(LEAST(GREATEST(CAST(REGEXP_SUBSTR(ri.item_title, '^[[:space:]]*[-+]?[0-9]+') AS "
           "DECIMAL(65,0)), -9223372036854775808), 9223372036854775807) AS SIGNED)"
        << QString();
    // SQLite's round() takes negative places as 0, so tens are rounded by dividing first: 125
    // becomes 12.5, then 13, then 130. Two places change nothing in a whole number, and only the
    // cast to the REAL that round() gives remains.
    QTest::newRow("round to places") << "round(ri.item_rank, -1) + round(ri.item_rank, 2)" << lite
                                     << "(round((ri.item_rank) / 10.0) * 10) + CAST(ri.item_rank AS REAL)"
                                     << QString();
    same("one lengthening replace", QStringLiteral("replace(ri.item_url, '&', '&amp;')"), my);
    // Neither replace can make its text longer, so nesting them costs nothing; two lengthening
    // ones nested are refused further down.
    same("shortening replaces nested",
        QStringLiteral("replace(replace(ri.item_title, '&amp;', '&'), '&lt;', '<')"), lite);
    // Exactly at the limit of length. The rows with nine columns and with 4100 literal characters
    // lie just past it.
    same("eight columns and 4096 characters",
        repeated(QStringLiteral("rk.keyword"), QStringLiteral(" || "), 8) + QStringLiteral(" || '")
            + QString(4096, QLatin1Char('x')) + QLatin1Char('\''),
        lite);
    same("nested eight deep",
        repeated(QStringLiteral("("), QString(), 8) + QStringLiteral("1")
            + repeated(QStringLiteral(")"), QString(), 8),
        lite);
    // The backslash is doubled for MySQL's literals, and || becomes CONCAT because MySQL by
    // default reads || as OR.
    QTest::newRow("literal, mysql") << "lower('a\\') || rk.keyword" << my
                                    << "CONCAT(lower('a\\\\'), rk.keyword)" << QString();
    // The E form reads a backslash as an escape whatever the server's setting for plain literals,
    // so the doubled one means one backslash everywhere.
    QTest::newRow("literal, postgresql") << "lower('a\\')" << pg << "lower(E'a\\\\')" << QString();
    same("statement in a literal", QStringLiteral("'x''; DROP TABLE urls; --'"), lite);

    // Text of another kind.
    refused("query", QStringLiteral("(SELECT name FROM urls)"), lite, "SELECT");
    refused("separator", QStringLiteral("rk.keyword; DROP TABLE urls"), lite, ";");
    // A quote follows the comment sign here and in the next two rows. A reader that missed the
    // comment would complain of an open literal instead, so the reason has to name the comment
    // sign.
    refused("line comment", QStringLiteral("rk.keyword -- '"), lite, "comment");
    refused("block comment", QStringLiteral("rk.keyword /* ' */"), my, "comment");
    refused("hash", QStringLiteral("rk.keyword # '"), my, "#");
    refused("dollar quote", QStringLiteral("x AS ×$$; DROP TABLE urls; --$$"), pg, "x");
    refused("double quote", QStringLiteral("\"x\""), lite, "\"");
    refused("escape string prefix", QStringLiteral("E'\\''"), pg, "E");
    refused("unknown function", QStringLiteral("setval('keywords_keyword_id_seq', 1)"), pg, "setval");
    // The blank before the parenthesis does not hide the call, and the schema in front does not
    // make the name a known one.
    refused("function of a schema", QStringLiteral("pg_catalog.setval ('keywords_keyword_id_seq', 1)"), pg,
        "pg_catalog.setval");
    refused("open literal", QStringLiteral("lower('x)"), lite, "closing quote");
    // Unbalanced on purpose: pasted into a statement, the parenthesis would close whatever
    // surrounds the value and the rest would become a clause of its own.
    refused("closing parenthesis", QStringLiteral("rk.keyword) FROM urls ("), lite, ")");
    refused("cast of postgresql", QStringLiteral("ri.item_rank::text"), pg, ":");
    refused("bytes above ascii", QStringLiteral("ri.item_rank × 2"), lite, "×");
    refused("nothing", QStringLiteral("  "), lite, "no value");

    // Names that are not columns of the report's tables.
    refused("current_user", QStringLiteral("current_user"), pg, "current_user");
    // Such words call a server function without parentheses and look just like a column. They are
    // caught because a bare name has to be a known column.
    refused("session_user in a call", QStringLiteral("upper(session_user)"), pg, "session_user");
    refused("user, mysql", QStringLiteral("'x' || user"), my, "user");
    refused("current_schema", QStringLiteral("current_schema"), pg, "current_schema");
    refused("server functions", QStringLiteral("version() || database() || user()"), my, "version");
    // A type name before a literal is a cast in PostgreSQL. It is refused by its name, like any
    // other word that is no column.
    refused("typed literal", QStringLiteral("regclass 'pg_authid'"), pg, "regclass");
    refused("xml literal", QStringLiteral("xml '<a/>'"), pg, "xml");
    refused("date literal", QStringLiteral("DATE '2024-01-01'"), pg, "DATE");
    refused("literal right after a column", QStringLiteral("ri.item_url 'x'"), pg, "right after a value");
    // Standard SQL joins two literals into one when a line break separates them, so this would be
    // valid in PostgreSQL and is still refused.
    refused("two literals in a row", QStringLiteral("'a'\n'b'"), pg, "right after a value");
    refused("two columns in a row", QStringLiteral("rk.keyword se.name"), lite, "right after a value");
    refused("unknown table alias", QStringLiteral("urls.name"), lite, "urls.name");
    // item_url is a column of ri, not of rk: the alias and the column are checked as a pair.
    refused("column of another table", QStringLiteral("rk.item_url"), lite, "rk.item_url");
    refused("unknown column", QStringLiteral("ri.password"), lite, "ri.password");
    // Only the writer puts a COLLATE into a statement, as in upper() for PostgreSQL; a definition
    // may not name one.
    refused("collation", QStringLiteral("rk.keyword COLLATE utf8mb4_general_ci"), my, "COLLATE");

    // Operators outside the list.
    refused("json arrow", QStringLiteral("ri.item_url -> '$.a'"), lite, "->");
    refused("json text arrow", QStringLiteral("ri.item_url->>'$'"), lite, "->>");
    refused("null-safe equal", QStringLiteral("ri.item_rank <=> 1"), my, "<=>");
    refused("double equal", QStringLiteral("ri.item_rank == 1"), lite, "==");
    // A single | is an operator of its own and must not be taken for half of a ||.
    refused("bit or", QStringLiteral("ri.item_rank | 1"), lite, "|");
    // The same sign is a power in PostgreSQL and an exclusive or in MySQL, so it has no common
    // meaning.
    refused("power", QStringLiteral("ri.item_rank ^ 1000"), pg, "^");
    refused("operator without a left side", QStringLiteral("* ri.item_rank"), lite, "without a value");
    refused("operator at the end", QStringLiteral("ri.item_rank +"), lite, "without a value");

    // Parentheses, commas and CASE ... END.
    refused("END without CASE", QStringLiteral("'a' END || CASE WHEN rk.keyword = 'b' THEN 'c'"), lite,
        "without its \"CASE\"");
    refused("CASE without END", QStringLiteral("CASE WHEN rk.keyword = 'b' THEN 'c'"), lite,
        "without its \"END\"");
    refused(
        "WHEN outside a case", QStringLiteral("'a' WHEN rk.keyword = 'b' THEN 'c'"), lite, "outside a case");
    refused("ELSE outside a case", QStringLiteral("'a' ELSE rk.keyword"), lite, "outside a case");
    refused("THEN before WHEN", QStringLiteral("CASE THEN 1 END"), lite, "out of place");
    refused("two ELSEs", QStringLiteral("CASE WHEN ri.item_rank = 1 THEN 1 ELSE 2 ELSE 3 END"), lite,
        "out of place");
    refused("case without a branch", QStringLiteral("CASE ri.item_rank END"), lite, "out of place");
    // Parentheses and CASE ... END each balance when counted apart, but they overlap. They have to
    // be closed in the reverse order of opening.
    refused("parenthesis across END", QStringLiteral("(CASE WHEN ri.item_rank = 1 THEN 1) END"), lite,
        "without its \"END\"");
    // Outside a call or a list a comma would turn one value into two columns.
    refused("comma outside parentheses", QStringLiteral("rk.keyword, se.name"), lite, ",");
    refused("empty call", QStringLiteral("upper()"), lite, ")");
    refused("AS outside a cast", QStringLiteral("rk.keyword AS name"), lite, "AS");
    refused("cast to another type", QStringLiteral("cast('pg_authid' AS regclass)"), pg, "regclass");
    // PostgreSQL pads char(n) with blanks, so a short title would become 100000 characters.
    refused("cast to a padded size", QStringLiteral("cast(ri.item_title AS char(100000))"), pg, "char");
    refused("more after a cast's type", QStringLiteral("cast(ri.item_title AS text || 'a')"), pg, "type");

    // Written as the back-end must read it to mean what SQLite means.
    QTest::newRow("|| as CONCAT, mysql")
        << "'(' || rk.keyword || ')' = ri.item_title OR 1 + 2 = 3" << my
        << "CAST(CONCAT('(', rk.keyword, ')') AS BINARY) = CAST(ri.item_title AS BINARY) OR 1 + 2 = 3"
        << QString();
    // Two numbers cannot be joined by || in PostgreSQL, so the number columns are written as text
    // first.
    QTest::newRow("|| of numbers, postgresql")
        << "ri.item_rank || '.' || ri.item_page" << pg
        << "CAST(ri.item_rank AS TEXT) || '.' || CAST(ri.item_page AS TEXT)" << QString();
    // MySQL's / keeps the fraction, so 7 / 2 gives 3.5 where SQLite gives 3; DIV drops it. Beside
    // a fraction / stays, and 2.0e0 makes MySQL calculate in doubles instead of decimals.
    QTest::newRow("whole numbers divided, mysql")
        << "ri.item_rank / 2 + ri.item_rank / 2.0" << my
        << "CAST(CAST(ri.item_rank DIV 2 AS DECIMAL(20,0)) AS SIGNED) + ri.item_rank / 2.0e0" << QString();
    // PostgreSQL raises an error on a division by 0 where SQLite gives null; NULLIF turns the 0
    // into null to match. The column is widened before its sign is changed, since the smallest
    // 32-bit number has no positive counterpart in 32 bits.
    QTest::newRow("division by a value, postgresql")
        << "ri.item_rank % ri.item_page / -ri.item_page" << pg
        << "CAST(ri.item_rank % NULLIF(ri.item_page, 0) AS BIGINT) / NULLIF(-CAST(ri.item_page AS BIGINT), 0)"
        << QString();
    // A plain || gives null as soon as one side is null, so concat's column is wrapped in coalesce
    // to count as empty. right(x, 2) starts two characters before the end, so "hello" gives "lo".
    QTest::newRow("functions sqlite lacks")
        << "concat(rk.keyword, 'x') || left(rk.keyword, 2) || right(rk.keyword, 2) || char_length(rk.keyword)"
        << lite
        << "(coalesce(rk.keyword, '') || 'x') || substr(rk.keyword, 1, 2) || substr(rk.keyword, -2, 2) || "
           "length(rk.keyword)"
        << QString();
    // SQLite takes a substr's length in 32 bits: past them, the whole text.
    QTest::newRow("left and right past 32 bits")
        << "left(rk.keyword, 2147483648) || right(rk.keyword, 9223372036854775807)" << lite
        << "substr(rk.keyword, 1) || substr(rk.keyword, 1)" << QString();
    // A whole number in quotes in 64 bits, a text cast to one read from
    // its start: neither through a double.
    QTest::newRow("a whole number in quotes, mysql")
        << "'9223372036854775807' - ri.item_rank" << my
        << "CAST('9223372036854775807' AS SIGNED) - ri.item_rank" << QString();
    // strpos takes the text and the searched part in the same order as instr. Its 32-bit result is
    // widened before the addition, which then runs in 64 bits.
    QTest::newRow("functions postgresql lacks")
        << "instr(rk.keyword, 'w') + length(ifnull(rk.keyword, 'x'))" << pg
        << "CAST(strpos(rk.keyword, 'w') AS BIGINT) + length(coalesce(rk.keyword, 'x'))" << QString();
    // SQLite's LIKE ignores the case of ASCII letters, hence ILIKE, and knows no escape character
    // unless one is given, hence the empty ESCAPE. The truth value is cast to the 1 or 0 that
    // SQLite gives.
    QTest::newRow("a condition's value, postgresql")
        << "CASE WHEN rk.keyword = 'a' THEN ri.item_rank LIKE '1%' END" << pg
        << "CASE WHEN rk.keyword = 'a' THEN CAST((CAST(ri.item_rank AS TEXT) ILIKE '1%' ESCAPE '') AS "
           "INTEGER) "
           "END"
        << QString();
    QTest::newRow("a condition in parentheses, postgresql")
        << "(ri.item_rank = 1)" << pg << "CAST(((ri.item_rank = 1)) AS INTEGER)" << QString();
    // The back-ends group this differently: SQLite joins first and then adds 1, PostgreSQL adds
    // first and then joins. Without parentheses there is no common reading.
    refused("|| beside arithmetic", QStringLiteral("'n' || ri.item_rank + 1"), lite, "arithmetic");
    // A truth value has no common text: SQLite joins a 1 where PostgreSQL joins "true".
    refused("a condition joined by ||", QStringLiteral("'n' || (ri.item_rank = 1)"), pg, "truth");
    refused("a condition in arithmetic", QStringLiteral("(ri.item_rank = 1) + 1"), my, "truth");
    // SQLite compares from the left, so the second = would test the 0 or 1 of the first;
    // PostgreSQL does not accept such a chain at all.
    refused("two comparisons", QStringLiteral("ri.item_rank = 1 = 1"), lite, "another comparison");
    refused("like beside =", QStringLiteral("rk.keyword LIKE 'a%' = 0"), my, "another comparison");
    refused("between without its and", QStringLiteral("ri.item_rank BETWEEN 1 OR 2"), pg, "BETWEEN");
    refused("is other than is null", QStringLiteral("rk.keyword IS 'x'"), lite, "IS NULL");
    refused("not out of place", QStringLiteral("ri.item_rank = NOT 1"), lite, "NOT");
    refused("in without a list", QStringLiteral("ri.item_rank IN ri.item_page"), lite, "IN");
    refused("escape without like", QStringLiteral("rk.keyword = 'a' ESCAPE '!'"), pg, "ESCAPE");
    // SQLite cuts both sides of % to whole numbers and MySQL does not: with a rank of 3, 4.5 % 2
    // is 0 in one and 0.5 in the other.
    refused("% of a fraction", QStringLiteral("ri.item_rank * 1.5 % 2"), lite, "need not be whole");
    refused("% of a fraction in quotes, mysql", QStringLiteral("'7.5' % 2"), my, "arithmetic over a text");
    refused("a sign before a text, mysql", QStringLiteral("-rk.keyword"), my, "a sign before a text");
    // round() gives a fraction and the 1 is whole, so in SQLite the text would be "14.0" or "2"
    // depending on which of the two coalesce returns. No single way of writing it fits both.
    refused("a number that may be whole or a fraction made text after arithmetic",
        QStringLiteral("(2 * coalesce(round(7), 1)) || ''"), lite, "may be whole or a fraction");
    refused("/ of a text, mysql", QStringLiteral("rk.keyword / 2"), my, "not known to be a number");
    // SQLite would read the four characters as a number; PostgreSQL has no + for a text and a
    // number.
    refused("arithmetic over a text, postgresql", QStringLiteral("substr(r.started, 1, 4) + 1"), pg, "text");
    // Position 0 lies before the text: SQLite and PostgreSQL count it and return one character,
    // MySQL returns none.
    refused("substr from 0", QStringLiteral("substr(rk.keyword, 0, 2)"), pg, "position below 1");
    // SQLite counts a negative position from the end and gives the last two characters, while
    // PostgreSQL gives the whole text.
    refused("substr from the end", QStringLiteral("substr(rk.keyword, -2)"), lite, "position below 1");
    refused("substr of a negative length", QStringLiteral("substr(rk.keyword, 1, -2)"), my, "length below 0");
    refused("left of a computed length", QStringLiteral("left(rk.keyword, ri.item_rank)"), my, "0 or more");
    refused("trim of characters, mysql", QStringLiteral("trim(rk.keyword, 'x')"), my, "MariaDB/MySQL");
    refused("coalesce of one", QStringLiteral("coalesce(rk.keyword)"), lite, "with 1 argument");
    refused("instr of three", QStringLiteral("instr(rk.keyword, 'a', 2)"), my, "with 3 arguments");
    refused("cast to a date", QStringLiteral("cast(r.started AS date)"), pg, "dates");
    refused("cast to decimal places", QStringLiteral("cast(ri.item_rank AS decimal(5,2))"), my, "places");
    refused("cast to unsigned", QStringLiteral("cast(ri.item_rank AS unsigned)"), my, "below 0");

    // What a value may cost.
    refused("replace bomb", replaceBomb(8), lite, "longer than a report allows");
    // One such replace alone is allowed. Nested, the growth multiplies: a character may become 5
    // and each of those up to 4, which makes 20.
    refused("lengthening replaces nested",
        QStringLiteral("replace(replace(ri.item_url, '&', '&amp;'), '<', '&lt;')"), my,
        "longer than a report allows");
    // With a column as the replacement the growth depends on the data and has no bound that can be
    // read from the expression.
    refused("replace by a column", QStringLiteral("replace(ri.item_title, 'a', ri.item_title)"), lite,
        "texts in quotes");
    refused("nine columns", repeated(QStringLiteral("rk.keyword"), QStringLiteral(" || "), 9), pg,
        "longer than a report allows");
    // 4000 and 100 characters pass one by one, but the value holds both: 4100 is over the 4096
    // allowed.
    refused("concat past 4096 characters",
        QStringLiteral("concat(rk.keyword, '") + QString(4000, QLatin1Char('x')) + QStringLiteral("', '")
            + QString(100, QLatin1Char('y')) + QStringLiteral("')"),
        my, "longer than a report allows");
    refused(
        "round's places from a column", QStringLiteral("round(ri.item_rank, ri.item_page)"), lite, "places");
    refused("round to more places", QStringLiteral("round(ri.item_rank, 31)"), pg, "places");
    // One level more than the row with eight, which is accepted.
    refused("nested nine deep",
        repeated(QStringLiteral("("), QString(), 9) + QStringLiteral("1")
            + repeated(QStringLiteral(")"), QString(), 9),
        lite, "levels");
    // SQLite's parser runs out of room for 100 of them.
    refused("NOTs nine deep", repeated(QStringLiteral("NOT "), QString(), 9) + QStringLiteral("ri.item_rank"),
        lite, "levels");
    // Five signs or five parentheses alone would stay below the limit of eight. Together they pass
    // it, so both draw on one count.
    refused("signs inside parentheses nine deep",
        repeated(QStringLiteral("- ("), QString(), 5) + QStringLiteral("1")
            + repeated(QStringLiteral(")"), QString(), 5),
        my, "levels");
    // Four NOTs and four signs just reach the limit. The blanks between the signs matter, as two
    // minus signs side by side would start a comment.
    same("NOTs and signs eight deep",
        repeated(QStringLiteral("NOT "), QString(), 4) + repeated(QStringLiteral("- "), QString(), 4)
            + QStringLiteral("ri.item_rank"),
        lite);
    // Nothing is nested here and the result is one number, so neither the depth nor the length of
    // the value stops it; the number of calls has a limit of its own.
    refused("seventeen calls", repeated(QStringLiteral("length(rk.keyword)"), QStringLiteral(" + "), 17),
        lite, "calls");
    // The value would be a mere truth value. It is the length of the expression's own text that is
    // refused.
    refused("too long a text",
        QStringLiteral("rk.keyword = '") + QString(8200, QLatin1Char('x')) + QLatin1Char('\''), lite,
        "characters");
}

void tst_vxReportSql::expressions()
{
    QFETCH(QString, text);
    QFETCH(int, dialect);
    QFETCH(QString, sql);
    QFETCH(QString, reason);
    QString written;
    QString why;
    const bool allowed = vxReportSql::expression(text, Dialect(dialect), &written, &why);
    // The outcome is compared first, and why goes into the failure message, so a row refused by
    // mistake says what it was refused for.
    QVERIFY2(allowed == !sql.isEmpty(), qPrintable(why));
    if (allowed) {
        QCOMPARE(written, sql);
    } else {
        QVERIFY(!why.isEmpty());
        // Only a part of the reason is compared, mostly the offending word, so the sentence around
        // it may be reworded freely.
        QVERIFY2(why.contains(reason), qPrintable(why));
    }
}

// A fraction's text on MySQL: ".0" after a whole one and the exponent's sign
// and digits with no back-reference (MySQL's regular expressions read "\\1"
// as a 1), its places one less where LOG10 rounds up below a power of ten,
// declared as long as a double's text can be. What it gives, the case value
// test compares on MariaDB.
void tst_vxReportSql::fractionTextMySql()
{
    QString written;
    QVERIFY(vxReportSql::expression(QStringLiteral("'x' || r.total_time"), Dialect::MySql, &written));
    QVERIFY2(written.startsWith(QLatin1String("CONCAT('x', CASE WHEN ")), qPrintable(written));
    QVERIFY2(!written.contains(QLatin1Char('\\')), qPrintable(written));
    // The comparison with 0 adds 1 for a zero value and nothing otherwise, because MySQL's LOG10
    // gives null for 0; a zero is then measured as 1.
    QVERIFY2(
        written.contains(QLatin1String("(ABS(r.total_time) + (r.total_time = 0) < POW(10, FLOOR(LOG10(")),
        qPrintable(written));
    QVERIFY2(written.contains(QLatin1String(" AS CHAR(40)), '.0'), '.', 2)")), qPrintable(written));
}

// The statement computes the report's own result names beside a value, so
// no back-end lets the value read one: refused, saying so. One that is a
// column's name reads the column, of the column's type.
void tst_vxReportSql::resultNames()
{
    // One plain result name, one that is also a column, two names of server functions and one that
    // carries a statement: being on this list must not let any of them through by itself.
    const QStringList aliases { QStringLiteral("rk_keyword1"), QStringLiteral("keyword"),
        QStringLiteral("current_user"), QStringLiteral("USER"), QStringLiteral("x; DROP TABLE urls") };
    QString sql;
    QString why;
    QStringList names;
    QVERIFY(!vxReportSql::expression(QStringLiteral("upper(rk_keyword1) || ri.item_url"), Dialect::PostgreSql,
        &sql, &why, &names, aliases));
    QVERIFY2(why.contains(QStringLiteral("the report's result name \"rk_keyword1\"")), qPrintable(why));
    QVERIFY(vxReportSql::expression(
        QStringLiteral("keyword || ri.item_url"), Dialect::PostgreSql, &sql, &why, &names, aliases));
    QCOMPARE(sql, QStringLiteral("keyword || ri.item_url"));
    QCOMPARE(names, (QStringList { QStringLiteral("keyword"), QStringLiteral("ri.item_url") }));
    // Without the list of result names the same name is still refused, as an unknown one. The list
    // adds to the reason, not to what is allowed.
    QVERIFY(!vxReportSql::expression(QStringLiteral("rk_keyword1"), Dialect::PostgreSql, &sql));
    // These names are on the list, "user" in another letter case and "x" as the start of a longer
    // entry, and are refused all the same.
    for (const char *text : { "current_user", "user", "x" })
        QVERIFY2(!vxReportSql::expression(
                     QLatin1String(text), Dialect::PostgreSql, &sql, nullptr, nullptr, aliases),
            text);
}

// The names an expression reads, as the schema spells them: the statement
// builder tells by them which columns of a table the zero rows read.
void tst_vxReportSql::namesRead()
{
    QString sql;
    QStringList columns;
    QVERIFY(vxReportSql::expression(QStringLiteral("upper(RI.Item_Title) || Item_Page || rk.keyword"),
        Dialect::MySql, &sql, nullptr, &columns));
    // The names come in the order they are read. One written without an alias stays without it, so
    // whoever uses the list has to expect both forms.
    QCOMPARE(columns, (QStringList { "ri.item_title", "item_page", "rk.keyword" }));
}

void tst_vxReportSql::isoDateAndAggregates()
{
    // 2024 is a leap year and 2023 is not, so the pair shows that the day is checked against the
    // calendar and not only the digits against a pattern.
    QVERIFY(vxReportSql::isIsoDate(QStringLiteral("2024-02-29")));
    QVERIFY(!vxReportSql::isIsoDate(QStringLiteral("2023-02-29")));
    // Starts with a valid date: the whole text has to be one.
    QVERIFY(!vxReportSql::isIsoDate(QStringLiteral("2024-01-01' OR 1=1 --")));
    QVERIFY(!vxReportSql::isIsoDate(QStringLiteral("2024-1-1")));
    QVERIFY(!vxReportSql::isIsoDate(QString()));
    // Any letter case is accepted. The name doubles as the failure message, which tells which turn
    // of the loop failed.
    for (const char *name : { "AVG", "count", "Max", "MIN", "sum" })
        QVERIFY2(vxReportSql::isAggregateName(QLatin1String(name)), name);
    // ROUND is a function but no aggregate, and GROUP_CONCAT is an aggregate but not one that
    // reports accept. The third begins with an accepted name, so the whole text must match.
    for (const char *name : { "", "ROUND", "MIN(x)); DROP TABLE urls; --", "GROUP_CONCAT" })
        QVERIFY2(!vxReportSql::isAggregateName(QLatin1String(name)), name);
}

// Runs without an application object: nothing here needs an event loop or a window.
QTEST_APPLESS_MAIN(tst_vxReportSql)
#include "tst_vxreportsql.moc"
