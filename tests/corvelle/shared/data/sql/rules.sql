/* Test script for the statement reader
still a comment: CREATE TABLE never
*/
CREATE TABLE early ( id AUTOINC )

DRIVER;QMYSQL3;word;AUTOINC;AUTO_INCREMENT
DRIVER;QSQLITE;too few
DRIVER;QPSQL7;word;BWORD;first
DRIVER;QPSQL7;word;AWORD;BWORD
DRIVER ; QPSQL7 ; word ; BWORD ; done 
CREATE TABLE a (
   id INTEGER AUTOINC,
   name   TEXT
)

SELECT 'AWORD'

IF(QMYSQL3) CREATE INDEX i ON a(id)

IF(QMYSQL3,QPSQL7)   INSERT INTO a VALUES (1)   
INSERT INTO a VALUES (2, 'TODAY_DATE TODAY_TIME')
   
, (3)

IF(QSQLITE no paren

/* block */ still comment */
INSERT INTO a VALUES (4)

*/ end
  /* not a comment
SELECT 5

/*
IF(QSQLITE) SELECT 6

*/
SELECT 8
/* flushes the statement
*/
SELECT 9
