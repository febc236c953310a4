/*
The rows every new project starts with. Run after rk.sql.

  rk_report_groups     1 the ranking reports, 2 the news (article) report
  rk_standard_reports  the twelve stock reports under their groups
  engine_selections    its single row: the keyword library and the active
                       engine library
  engine_options       the row of engine 0 (every engine), every option unset
*/

INSERT INTO rk_report_groups (report_group_id, name, display_order) VALUES (1, 'Ranking Reports', 1)

INSERT INTO rk_report_groups (report_group_id, name, display_order) VALUES (2, 'News Reports', 2)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (1, 1, 'Position Summary', 1)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (2, 1, 'Best Positions', 2)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (4, 1, 'Top Positions', 3)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (5, 1, 'Top Pages', 4)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (6, 1, 'Indexed Pages', 5)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (7, 1, 'Competitor Summary', 6)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (8, 1, 'Keyword Competition', 7)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (9, 1, 'Spelling Suggestions', 8)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (10, 1, 'Search Engine Summary', 9)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (11, 1, 'Sponsored Listings', 10)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (12, 1, 'Position Change', 11)

INSERT INTO rk_standard_reports (standard_report_id, report_group_id, name, display_order) VALUES (100, 2, 'Article Summary', 1)

INSERT INTO engine_selections (keywords_category_id, se_category_id) VALUES (1, 1)

INSERT INTO engine_options (engine_id) VALUES (0)

