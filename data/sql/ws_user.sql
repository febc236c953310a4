/*
The rows every new project starts with; the program reads them and never
creates them. Run after ws.sql. Category names are this file's own choice
(a locale variant such as ws_user.de.sql may translate them).

  keywords_category 1  the library: holds every keyword
  se_category 1        the active library: every engine in use
  se_category 2        the inactive library: engines no longer available
  urls_category 1      the library: holds every domain
  urls_category 2      the main domain, a smart category
  urls 1               the project's own domain, in both domain categories

The keys are given, and PostgreSQL's generators are moved past them; through
ODBC the keys are left to the database (1 and 2 in the fresh tables), since
the generator there cannot be moved in a way SQLite would accept too.
*/

IF(QSQLITE QMYSQL3 QPSQL7) INSERT INTO keywords_category (category_id, name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES (1, 'Library', 1, 0, 1, 1, 1, 'TODAY_DATE')
IF(QODBC3) INSERT INTO keywords_category (name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES ('Library', 1, 0, 1, 1, 1, 'TODAY_DATE')

IF(QSQLITE QMYSQL3 QPSQL7) INSERT INTO se_category (category_id, name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES (1, 'Active Library', 1, 0, 1, 1, 1, 'TODAY_DATE')
IF(QODBC3) INSERT INTO se_category (name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES ('Active Library', 1, 0, 1, 1, 1, 'TODAY_DATE')

IF(QSQLITE QMYSQL3 QPSQL7) INSERT INTO se_category (category_id, name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES (2, 'Inactive Library', 1, 0, 1, 1, 2, 'TODAY_DATE')
IF(QODBC3) INSERT INTO se_category (name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES ('Inactive Library', 1, 0, 1, 1, 2, 'TODAY_DATE')

IF(QSQLITE QMYSQL3 QPSQL7) INSERT INTO urls_category (category_id, name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES (1, 'Library', 1, 0, 1, 1, 1, 'TODAY_DATE')
IF(QODBC3) INSERT INTO urls_category (name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES ('Library', 1, 0, 1, 1, 1, 'TODAY_DATE')

IF(QSQLITE QMYSQL3 QPSQL7) INSERT INTO urls_category (category_id, name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES (2, 'Main Domain', 1, 1, 0, 1, 2, 'TODAY_DATE')
IF(QODBC3) INSERT INTO urls_category (name, no_delete, is_smart, is_library, display_fixed, display_order, date_created) VALUES ('Main Domain', 1, 1, 0, 1, 2, 'TODAY_DATE')

IF(QSQLITE QMYSQL3 QPSQL7) INSERT INTO urls (url_id, name, no_delete, date_created) VALUES (1, 'example.com', 1, 'TODAY_DATE')
IF(QODBC3) INSERT INTO urls (name, no_delete, date_created) VALUES ('example.com', 1, 'TODAY_DATE')

INSERT INTO urls_link (url_id, category_id, display_order, no_delete, date_created) VALUES (1, 1, 1, 1, 'TODAY_DATE')

INSERT INTO urls_link (url_id, category_id, display_order, no_delete, date_created) VALUES (1, 2, 1, 1, 'TODAY_DATE')

IF(QPSQL7) SELECT setval(pg_get_serial_sequence('keywords_category', 'category_id'), 1)

IF(QPSQL7) SELECT setval(pg_get_serial_sequence('se_category', 'category_id'), 2)

IF(QPSQL7) SELECT setval(pg_get_serial_sequence('urls_category', 'category_id'), 2)

IF(QPSQL7) SELECT setval(pg_get_serial_sequence('urls', 'url_id'), 1)

