/*
Website tables: keywords, search engines and domain names, each as a detail
table, a category table and a link table. Run by the Website Ranking module on
a new project, before ws_user.sql (the initial rows) and before the engine
catalogue is written into se and se_link. The columns are listed in SCHEMA.md.

How the script runner reads this file: a statement ends at an empty line;
its lines are joined without a separator, so every line ends where a blank
would not matter (after a comma or a bracket). Comments are whole blocks like
this one, opened by a line that begins with slash-star and closed by a line
that begins with star-slash. The lines that define words replaced per driver
and the lines kept only for the drivers they name act even inside a comment
block, so none of its lines may begin with either keyword.

ODBC: the same statements have to work through the SQLite and the PostgreSQL
ODBC drivers, which the driver name cannot tell apart. Keys are plain
INTEGER PRIMARY KEY (SQLite numbers them); the ALTER ... IDENTITY statements
give them a generator on PostgreSQL and fail, harmlessly, on SQLite.
*/
DRIVER;QSQLITE;key;vxAUTOKEY;INTEGER PRIMARY KEY AUTOINCREMENT
DRIVER;QMYSQL3;key;vxAUTOKEY;INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY
DRIVER;QPSQL7;key;vxAUTOKEY;SERIAL PRIMARY KEY
DRIVER;QODBC3;key;vxAUTOKEY;INTEGER PRIMARY KEY
DRIVER;QSQLITE;type;vxTEXT;TEXT
DRIVER;QMYSQL3;type;vxTEXT;MEDIUMTEXT
DRIVER;QPSQL7;type;vxTEXT;TEXT
DRIVER;QODBC3;type;vxTEXT;TEXT
/*
MySQL tables store text with a binary collation: letter case and accents
count, as on the other drivers (the server's default would merge "Café" and
"cafe" in every comparison, grouping and duplicate check).
*/
DRIVER;QMYSQL3;table;vxTABLE;ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin
/*
An engine in use has the empty text here; query runs on MySQL look for the
zero date instead, so there the column is a DATE (the session's sql_mode
allows zero dates, and '' is stored as the zero date).
*/
DRIVER;QSQLITE;type;vxDATEINACTIVE;VARCHAR(10) NOT NULL DEFAULT ''
DRIVER;QMYSQL3;type;vxDATEINACTIVE;DATE NOT NULL DEFAULT '0000-00-00'
DRIVER;QPSQL7;type;vxDATEINACTIVE;VARCHAR(10) NOT NULL DEFAULT ''
DRIVER;QODBC3;type;vxDATEINACTIVE;VARCHAR(10) NOT NULL DEFAULT ''

/*
Keywords
*/
CREATE TABLE keywords (
  keyword_id vxAUTOKEY,
  name VARCHAR(255) DEFAULT '',
  no_delete INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

CREATE TABLE keywords_link (
  link_id vxAUTOKEY,
  keyword_id INTEGER NOT NULL DEFAULT 0,
  category_id INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  no_delete INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

CREATE TABLE keywords_category (
  category_id vxAUTOKEY,
  name VARCHAR(255) DEFAULT '',
  no_delete INTEGER NOT NULL DEFAULT 0,
  is_smart INTEGER NOT NULL DEFAULT 0,
  is_library INTEGER NOT NULL DEFAULT 0,
  display_fixed INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

/*
Search engines: se.engine_id is the catalogue's engine id, never generated.
*/
CREATE TABLE se (
  engine_id INTEGER NOT NULL PRIMARY KEY,
  engine_type INTEGER NOT NULL DEFAULT 0,
  engine_set VARCHAR(255) DEFAULT '',
  short_name VARCHAR(255) DEFAULT '',
  name VARCHAR(255) DEFAULT '',
  locale VARCHAR(32) DEFAULT '',
  home_url vxTEXT,
  add_url vxTEXT,
  notes vxTEXT,
  no_delete INTEGER NOT NULL DEFAULT 0,
  date_inactive vxDATEINACTIVE,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

CREATE TABLE se_link (
  link_id vxAUTOKEY,
  engine_id INTEGER NOT NULL DEFAULT 0,
  category_id INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  no_delete INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

CREATE TABLE se_category (
  category_id vxAUTOKEY,
  name VARCHAR(255) DEFAULT '',
  no_delete INTEGER NOT NULL DEFAULT 0,
  is_smart INTEGER NOT NULL DEFAULT 0,
  is_library INTEGER NOT NULL DEFAULT 0,
  display_fixed INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

/*
Domain names
*/
CREATE TABLE urls (
  url_id vxAUTOKEY,
  name VARCHAR(255) DEFAULT '',
  no_delete INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

CREATE TABLE urls_link (
  link_id vxAUTOKEY,
  url_id INTEGER NOT NULL DEFAULT 0,
  category_id INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  no_delete INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

CREATE TABLE urls_category (
  category_id vxAUTOKEY,
  name VARCHAR(255) DEFAULT '',
  no_delete INTEGER NOT NULL DEFAULT 0,
  is_smart INTEGER NOT NULL DEFAULT 0,
  is_library INTEGER NOT NULL DEFAULT 0,
  display_fixed INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  date_created VARCHAR(10) DEFAULT ''
) vxTABLE

/*
Generated keys through ODBC on PostgreSQL (fails on SQLite, see above).
*/
IF(QODBC3) ALTER TABLE keywords ALTER COLUMN keyword_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE keywords_link ALTER COLUMN link_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE keywords_category ALTER COLUMN category_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE se_link ALTER COLUMN link_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE se_category ALTER COLUMN category_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE urls ALTER COLUMN url_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE urls_link ALTER COLUMN link_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE urls_category ALTER COLUMN category_id ADD GENERATED BY DEFAULT AS IDENTITY

/*
Name checks, category contents and an item's categories.
*/
CREATE INDEX ix_keywords_name ON keywords (name)

CREATE INDEX ix_keywords_link_category ON keywords_link (category_id, display_order)

CREATE INDEX ix_keywords_link_keyword ON keywords_link (keyword_id)

CREATE INDEX ix_se_link_category ON se_link (category_id, display_order)

CREATE INDEX ix_se_link_engine ON se_link (engine_id)

CREATE INDEX ix_urls_name ON urls (name)

CREATE INDEX ix_urls_link_category ON urls_link (category_id, display_order)

CREATE INDEX ix_urls_link_url ON urls_link (url_id)

