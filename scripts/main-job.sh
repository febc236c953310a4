#!/usr/bin/env bash
# The main job of ./run.sh: query the offline demo engine with trovik and
# summarise the results file.
#
#   scripts/main-job.sh [keyword]        (default keyword: "corvelle demo")
#
# The demo engine (data/demo, built into bin/demo) is served by the local test
# server cvhttpd on 127.0.0.1 at a free port. trovik runs with a temporary
# XDG data, config and cache home, so the user's engines, cache and settings
# are not touched. A copy of the results file and the log is left in
# build/main-job/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
BIN="$BUILD/bin"
KEYWORD="${1:-corvelle demo}"

fail() { echo "main job: $*" >&2; exit 1; }

TROVIK="$BIN/trovik"
[ -x "$TROVIK" ] || fail "$TROVIK is missing; build first (./run.sh)"
HTTPD=""
for candidate in "$BUILD/tools/cvhttpd" "$BUILD/tests/cvhttpd"; do
  if [ -x "$candidate" ]; then HTTPD="$candidate"; break; fi
done
[ -n "$HTTPD" ] || fail "the local server cvhttpd is missing (built with the tests)"
[ -f "$BIN/demo/server.json" ] || fail "$BIN/demo is missing; build first"
command -v python3 >/dev/null || fail "python3 is needed for the summary"

echo "Built in $BIN:"
for p in trovik sweeper db_create; do
  if [ -x "$BIN/$p" ]; then
    printf '  %-10s %s\n' "$p" "$(timeout 10 "$BIN/$p" -version 2>/dev/null | head -n 1 || true)"
  fi
done
# The desktop program is not started: it opens windows.
[ -x "$BIN/corvelle" ] && printf '  %-10s %s\n' corvelle "(desktop program)"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvelle-main-job.XXXXXX")"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server prints its port on the first line once it listens.
"$HTTPD" --config "$BIN/demo/server.json" --log "$WORK/requests.log" >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
PORT=""
for _ in $(seq 100); do
  PORT="$(head -n 1 "$WORK/server.out" 2>/dev/null || true)"
  [ -n "$PORT" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
[[ "$PORT" =~ ^[0-9]+$ ]] || fail "the demo server did not start: $(cat "$WORK/server.err")"

export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
export XDG_RUNTIME_DIR="$WORK/run"
DATA="$XDG_DATA_HOME/Bexmoor/Corvelle/6"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$DATA/engines"
chmod 700 "$XDG_RUNTIME_DIR" # Qt wants its runtime folder private
sed "s/127\.0\.0\.1:18080/127.0.0.1:$PORT/g" "$BIN/demo/100.xml" >"$DATA/engines/100.xml"

echo
echo "Querying the demo engine (id 100) on 127.0.0.1:$PORT for \"$KEYWORD\":"
# -to_edf makes 100.edf from 100.xml; the test mode (-engine, -keywords) then
# reads it and fetches up to three result pages.
set +e
timeout 120 "$TROVIK" -to_edf 100 -engine 100 -keywords "$KEYWORD" -results demo.r -log demo.log
RC=$?
set -e
echo "  trovik exit code: $RC"
if [ "$RC" -ne 0 ] && [ -f "$DATA/cache/demo.log" ]; then
  sed 's/^/    log: /' "$DATA/cache/demo.log"
fi

OUT="$BUILD/main-job"
mkdir -p "$OUT"
rm -f "$OUT/demo.r" "$OUT/demo.log"
cp "$DATA/cache/demo.r" "$DATA/cache/demo.log" "$OUT/" 2>/dev/null || true

python3 - "$DATA/cache/demo.r" "$WORK/requests.log" "$OUT" <<'EOF'
import base64, json, sys, xml.etree.ElementTree as ET

results, requests, out = sys.argv[1:4]
print("  requests the server answered:")
for line in open(requests, encoding="utf-8"):
    r = json.loads(line)
    body = base64.b64decode(r.get("body", "")).decode("utf-8", "replace")
    print("    %-4s %s%s" % (r["method"], r["target"], "   body: " + body if body else ""))
try:
    root = ET.parse(results).getroot()
except (OSError, ET.ParseError) as e:
    sys.exit("  no results file: %s" % e)

def pairs(element):
    return {m.get("first"): m.get("second") for m in element}

pages, counts, natural, total = 0, {}, [], None
for page in root.find("rePages"):
    number = int(page.get("first"))
    if number < 1:
        continue
    pages += 1
    entry = page.find("rePageResults")
    items = pairs(entry.find("rePageItems"))
    if total is None and items.get("total_natural"):
        total = items["total_natural"]
    for result_set in entry.find("reResultSets"):
        name = result_set.get("first")
        for vector in result_set.find("reResults"):
            counts[name] = counts.get(name, 0) + 1
            if name == "natural":
                natural.append(pairs(vector.find("reResultItems")))

print("Results file (copy in %s/demo.r):" % out)
print("  engine %s, keyword \"%s\", %s s" % (root.get("_EngineID"), root.findtext("_Keyword"), root.get("_TotalSeconds")))
print("  pages: %d   items: %d (%s)" % (pages, sum(counts.values()),
      ", ".join("%s %d" % kv for kv in sorted(counts.items())) or "none"))
print("  results the engine reports: %s" % (total or "-"))
print("  top 10 natural results:")
for rank, item in enumerate(natural[:10], 1):
    print("    %2d. %-45s %s" % (rank, item.get("url", "-"), item.get("title", "")))
EOF
exit "$RC"
