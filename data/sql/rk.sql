/*
Ranking, engine option, report and project browser tables. Run by the
Project Tools module on a new project, after the website scripts and before
rk_user.sql (the initial rows). The columns are listed in SCHEMA.md; the
reading rules of the script runner are told at the top of ws.sql.

The one statement that creates engine_options is also what an older project's
engine_options is re-created from when it is opened: it must stay a single
statement and keep its columns in this order.

ODBC: the same statements have to work through the SQLite and the PostgreSQL
ODBC drivers; the ALTER ... IDENTITY statements give the keys a generator on
PostgreSQL and fail, harmlessly, on SQLite.
*/
DRIVER;QSQLITE;key;vxAUTOKEY;INTEGER PRIMARY KEY AUTOINCREMENT
DRIVER;QMYSQL3;key;vxAUTOKEY;INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY
DRIVER;QPSQL7;key;vxAUTOKEY;SERIAL PRIMARY KEY
DRIVER;QODBC3;key;vxAUTOKEY;INTEGER PRIMARY KEY
DRIVER;QSQLITE;type;vxTEXT;TEXT
DRIVER;QMYSQL3;type;vxTEXT;MEDIUMTEXT
DRIVER;QPSQL7;type;vxTEXT;TEXT
DRIVER;QODBC3;type;vxTEXT;TEXT
DRIVER;QMYSQL3;table;vxTABLE;ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin

/*
A query ("ranking") with its keywords and engines. started is the start
time as text, yyyy-MM-ddThh:mm:ss, on every driver.
*/
CREATE TABLE rankings (
  ranking_id vxAUTOKEY,
  name VARCHAR(255) DEFAULT '',
  started VARCHAR(19) DEFAULT '',
  keywords_category_id INTEGER NOT NULL DEFAULT 0,
  keywords_category_name VARCHAR(255) DEFAULT '',
  se_category_id INTEGER NOT NULL DEFAULT 0,
  se_category_name VARCHAR(255) DEFAULT '',
  imported_from INTEGER NOT NULL DEFAULT 0,
  total_time DOUBLE PRECISION NOT NULL DEFAULT 0
) vxTABLE

CREATE TABLE ranking_keywords (
  ranking_keyword_id vxAUTOKEY,
  ranking_id INTEGER NOT NULL DEFAULT 0,
  keyword VARCHAR(255) DEFAULT '',
  display_order INTEGER NOT NULL DEFAULT 0
) vxTABLE

CREATE TABLE ranking_engines (
  ranking_id INTEGER NOT NULL DEFAULT 0,
  engine_id INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0
) vxTABLE

/*
One row per engine and keyword whose job ended; total_engine is the
engine's own count of results as text.
*/
CREATE TABLE engine_rankings (
  engine_ranking_id vxAUTOKEY,
  ranking_id INTEGER NOT NULL DEFAULT 0,
  ranking_keyword_id INTEGER NOT NULL DEFAULT 0,
  engine_id INTEGER NOT NULL DEFAULT 0,
  locale VARCHAR(32) DEFAULT '',
  user_agent vxTEXT,
  total_time DOUBLE PRECISION NOT NULL DEFAULT 0,
  started VARCHAR(19) DEFAULT '',
  total_pages INTEGER NOT NULL DEFAULT 0,
  total_natural INTEGER NOT NULL DEFAULT 0,
  total_engine VARCHAR(32) DEFAULT ''
) vxTABLE

CREATE TABLE pages (
  page_id vxAUTOKEY,
  engine_ranking_id INTEGER NOT NULL DEFAULT 0,
  ranking_id INTEGER NOT NULL DEFAULT 0,
  page_num INTEGER NOT NULL DEFAULT 0,
  download_seconds DOUBLE PRECISION NOT NULL DEFAULT 0,
  process_seconds DOUBLE PRECISION NOT NULL DEFAULT 0
) vxTABLE

CREATE TABLE page_text (
  page_id INTEGER NOT NULL DEFAULT 0,
  ranking_id INTEGER NOT NULL DEFAULT 0,
  page_text vxTEXT
) vxTABLE

/*
item_name is the page attribute's code, item_text its text.
*/
CREATE TABLE page_items (
  page_id INTEGER NOT NULL DEFAULT 0,
  ranking_id INTEGER NOT NULL DEFAULT 0,
  item_name INTEGER NOT NULL DEFAULT 0,
  item_text vxTEXT
) vxTABLE

/*
One row per stored result item. Every field of an item is stored in the
column item_<field>; a field without a column is dropped, so every field an
engine definition or a report uses has its column here.
*/
CREATE TABLE result_items (
  ranking_id INTEGER NOT NULL DEFAULT 0,
  page_id INTEGER NOT NULL DEFAULT 0,
  engine_id INTEGER NOT NULL DEFAULT 0,
  ranking_keyword_id INTEGER NOT NULL DEFAULT 0,
  set_type INTEGER NOT NULL DEFAULT 0,
  item_rank INTEGER NOT NULL DEFAULT 0,
  item_page INTEGER NOT NULL DEFAULT 0,
  item_position INTEGER NOT NULL DEFAULT 0,
  item_url vxTEXT,
  item_title vxTEXT,
  item_description vxTEXT,
  item_host vxTEXT,
  item_body vxTEXT,
  item_href vxTEXT,
  item_source vxTEXT,
  item_date vxTEXT,
  item_listing_type vxTEXT
) vxTABLE

/*
The single row of the categories last chosen for a new query.
*/
CREATE TABLE engine_selections (
  keywords_category_id INTEGER NOT NULL DEFAULT 0,
  se_category_id INTEGER NOT NULL DEFAULT 0
) vxTABLE

/*
Query options per engine; engine 0 holds those of every engine. Every option
is text, and the empty text means "not set".
*/
CREATE TABLE engine_options (
  engine_id INTEGER NOT NULL PRIMARY KEY,
  timeout VARCHAR(255) DEFAULT '',
  send_pages VARCHAR(255) DEFAULT '',
  send_redirects VARCHAR(255) DEFAULT '',
  max_attempts VARCHAR(255) DEFAULT '',
  max_redirects_http VARCHAR(255) DEFAULT '',
  max_redirects_html VARCHAR(255) DEFAULT '',
  max_wait_html VARCHAR(255) DEFAULT '',
  page_limit VARCHAR(255) DEFAULT '',
  delay_min VARCHAR(255) DEFAULT '',
  delay_max VARCHAR(255) DEFAULT '',
  get_links VARCHAR(255) DEFAULT '',
  get_images VARCHAR(255) DEFAULT '',
  hdr_user_agent VARCHAR(255) DEFAULT '',
  hdr_accept VARCHAR(255) DEFAULT '',
  hdr_accept_lang VARCHAR(255) DEFAULT '',
  keyword_delay VARCHAR(255) DEFAULT '',
  block_update VARCHAR(255) DEFAULT '',
  log_activity VARCHAR(255) DEFAULT '',
  matching_only VARCHAR(255) DEFAULT ''
) vxTABLE

/*
Ranking reports: the report groups and stock reports (rows in rk_user.sql)
and the user's custom reports with their three XML documents.
*/
CREATE TABLE rk_report_groups (
  report_group_id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255) DEFAULT '',
  display_order INTEGER NOT NULL DEFAULT 0
) vxTABLE

CREATE TABLE rk_standard_reports (
  standard_report_id INTEGER NOT NULL PRIMARY KEY,
  report_group_id INTEGER NOT NULL DEFAULT 0,
  name VARCHAR(255) DEFAULT '',
  display_order INTEGER NOT NULL DEFAULT 0
) vxTABLE

CREATE TABLE rk_custom_reports (
  custom_report_id vxAUTOKEY,
  standard_report_id INTEGER NOT NULL DEFAULT 0,
  name VARCHAR(255) DEFAULT '',
  display_order INTEGER NOT NULL DEFAULT 0,
  ro vxTEXT,
  rs vxTEXT,
  rf vxTEXT,
  rc vxTEXT
) vxTABLE

/*
Project browser: saved queries, snippets and the history of executed
statements (ndx grows with every entry).
*/
CREATE TABLE pb_queries (
  name VARCHAR(255) DEFAULT '',
  query_text vxTEXT
) vxTABLE

CREATE TABLE pb_snippets (
  snippet vxTEXT
) vxTABLE

CREATE TABLE pb_cache (
  ndx vxAUTOKEY,
  query_text vxTEXT
) vxTABLE

/*
Generated keys through ODBC on PostgreSQL (fails on SQLite, see above).
*/
IF(QODBC3) ALTER TABLE rankings ALTER COLUMN ranking_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE ranking_keywords ALTER COLUMN ranking_keyword_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE engine_rankings ALTER COLUMN engine_ranking_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE pages ALTER COLUMN page_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE rk_custom_reports ALTER COLUMN custom_report_id ADD GENERATED BY DEFAULT AS IDENTITY

IF(QODBC3) ALTER TABLE pb_cache ALTER COLUMN ndx ADD GENERATED BY DEFAULT AS IDENTITY

/*
Storing a job looks up the rows it just wrote; the query list, the reports
and deleting a query select result items by ranking, engine and keyword.
*/
CREATE INDEX ix_ranking_keywords_ranking ON ranking_keywords (ranking_id, display_order)

/*
A cross-tab's zero rows look each row key's keyword up in each ranking.
*/
CREATE INDEX ix_ranking_keywords_keyword ON ranking_keywords (ranking_id, keyword)

CREATE INDEX ix_ranking_engines_ranking ON ranking_engines (ranking_id, display_order)

CREATE INDEX ix_engine_rankings_ranking ON engine_rankings (ranking_id, ranking_keyword_id, engine_id)

CREATE INDEX ix_engine_rankings_keyword ON engine_rankings (ranking_keyword_id, engine_id)

CREATE INDEX ix_pages_engine_ranking ON pages (engine_ranking_id, page_num)

CREATE INDEX ix_page_text_page ON page_text (page_id)

CREATE INDEX ix_page_items_page ON page_items (page_id)

CREATE INDEX ix_result_items_ranking ON result_items (ranking_id, engine_id, ranking_keyword_id)

CREATE INDEX ix_result_items_keyword ON result_items (ranking_keyword_id, engine_id)

CREATE INDEX ix_result_items_page ON result_items (page_id)

/*
Reports keep the result items of the chosen rankings whose host is in the
chosen domain categories (the project's own domains by default, a few
percent of the items): this index finds them without reading the rest.
MySQL indexes text columns by a prefix only.
*/
IF(QSQLITE QPSQL7 QODBC3) CREATE INDEX ix_result_items_host ON result_items (ranking_id, item_host)

IF(QMYSQL3) CREATE INDEX ix_result_items_host ON result_items (ranking_id, item_host(191))

/*
The report list reads every custom report's name, order and outline. On
SQLite a row holds the start of its texts as well, a page or more each: the
list reads them from an index that holds all it needs instead.
*/
IF(QMYSQL3 QPSQL7 QODBC3) CREATE INDEX ix_rk_custom_reports_standard ON rk_custom_reports (standard_report_id)

IF(QSQLITE) CREATE INDEX ix_rk_custom_reports_standard ON rk_custom_reports (standard_report_id, display_order, custom_report_id, name, ro)

