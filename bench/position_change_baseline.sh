#!/bin/bash
# The Position Change report of a generated project (bench_reports' data)
# written by hand as one grouped statement: its CSV made as the report prints
# it (headings, quoting, CRLF), timed in fresh sqlite3 processes from start to
# the file written.
#   position_change_baseline.sh PROJECT [ROUNDS] [REPORT_CSV]
# REPORT_CSV, the report's own CSV of the same project (bench_reports with
# BENCH_CSV=file), is compared byte for byte with the statement's.
set -euo pipefail
db=$1
rounds=${2:-5}
report=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sqlite3 "$db" "SELECT DISTINCT substr(started, 1, 10) FROM rankings ORDER BY 1" > "$work/dates"
python3 - "$work/dates" > "$work/pc.sql" <<'PY'
import datetime, sys
dates = [d.strip() for d in open(sys.argv[1]) if d.strip()]
q = lambda e: "'\"' || replace(%s, '\"', '\"\"') || '\"'" % e
# The headings as the report shows a date column (C locale).
heads = ['Keyword', 'Engine', 'Title'] + [
    datetime.date.fromisoformat(d).strftime('%-d %b %Y 00:00:00') for d in dates]
cells = [q('rk.keyword'), q('se.name'), q('ri.item_title')] + [
    q("COALESCE(MIN(CASE WHEN substr(r.started, 1, 10) = '%s' THEN ri.item_rank END), 0)" % d)
    for d in dates]
print('.mode list')
print('.separator "," "\\r\\n"')
print("SELECT '%s';" % ','.join('"%s"' % h for h in heads))
print("SELECT " + " || ',' || ".join(cells))
print("FROM result_items ri, se, ranking_keywords rk, rankings r")
print("WHERE ri.item_host IN (SELECT u.name FROM urls_link l, urls u WHERE l.url_id = u.url_id "
      "AND l.category_id IN (1)) AND ri.set_type IN (0) AND ri.engine_id = se.engine_id "
      "AND ri.ranking_keyword_id = rk.ranking_keyword_id AND ri.ranking_id = r.ranking_id "
      "AND se.engine_type IN (0,3,5,99)")
print("GROUP BY rk.keyword, se.name, ri.item_title")
print("ORDER BY lower(rk.keyword), lower(se.name), lower(ri.item_title);")
PY

times=()
for _ in $(seq "$rounds"); do
  start=$(date +%s%N)
  sqlite3 "$db" < "$work/pc.sql" > "$work/pc.csv"
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "hand-written Position Change: min ${sorted[0]} ms, median ${sorted[$(( ${#sorted[@]} / 2 ))]} ms" \
  "($rounds rounds, $(($(wc -l < "$work/pc.csv") - 1)) rows); load average $(cat /proc/loadavg)"
if [ -n "$report" ]; then
  if cmp -s "$work/pc.csv" "$report"; then echo "the same CSV as $report"; else echo "differs from $report"; exit 1; fi
fi
