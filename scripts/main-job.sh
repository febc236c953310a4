#!/usr/bin/env bash
# The main job of ./run.sh: a service run of corvelle against the offline demo
# engine, and a readable summary of its answer file.
#
#   scripts/main-job.sh [keyword ...]   service run (default keywords: "corvelle demo", "widgets")
#   scripts/main-job.sh gui             the main window on a sample project (needs a display)
#
# The demo engine (data/demo, built into bin/demo) is served by the local test
# server cvhttpd on 127.0.0.1 at a free port. corvelle and trovik run with a
# temporary HOME and XDG folders, so the user's projects, engines and settings
# are not touched. Without a display the program runs on the offscreen
# platform. The request and answer files are left in build/main-job/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
BIN="$BUILD/bin"
TITLE="Ten tips for better results"

fail() { echo "main job: $*" >&2; exit 1; }

GUI=0
if [ "${1:-}" = "gui" ]; then GUI=1; shift; fi
KEYWORDS=("$@")
[ ${#KEYWORDS[@]} -gt 0 ] || KEYWORDS=("corvelle demo" "widgets")

for p in corvelle trovik; do
  [ -x "$BIN/$p" ] || fail "$BIN/$p is missing; build first (./run.sh)"
done
HTTPD="$BUILD/tests/cvhttpd"
[ -x "$HTTPD" ] || fail "the local server cvhttpd is missing (built with the tests)"
[ -f "$BIN/demo/server.json" ] || fail "$BIN/demo is missing; build first"
command -v python3 >/dev/null || fail "python3 is needed for the summary"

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
"$HTTPD" --config "$BIN/demo/server.json" >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
PORT=""
for _ in $(seq 100); do
  PORT="$(head -n 1 "$WORK/server.out" 2>/dev/null || true)"
  [ -n "$PORT" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
[[ "$PORT" =~ ^[0-9]+$ ]] || fail "the demo server did not start: $(cat "$WORK/server.err")"

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
export XDG_RUNTIME_DIR="$WORK/run"
DATA="$XDG_DATA_HOME/Bexmoor/Corvelle/6"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$DATA/engines" "$XDG_CONFIG_HOME/Bexmoor/Corvelle"
chmod 700 "$XDG_RUNTIME_DIR" # Qt wants its runtime folder private
# No version check or engine-pack download; the demo engine's pack; the
# update host on a closed local port, so nothing leaves this machine.
cat >"$XDG_CONFIG_HOME/Bexmoor/Corvelle/6.ini" <<INI
[pref]
app\\checkVersion=false
app\\checkEnginePacks=false
app\\demoEnginePack=true
app\\updateHost=http://127.0.0.1:9
INI
sed "s/127\.0\.0\.1:18080/127.0.0.1:$PORT/g" "$BIN/demo/100.xml" >"$DATA/engines/100.xml"
# -to_edf writes the compressed definition trovik reads (and ends with 1: no results file named).
"$BIN/trovik" -to_edf 100 >/dev/null 2>&1 || true
[ -f "$DATA/engines/100.edf" ] || fail "the demo engine definition could not be converted"

OUT="$BUILD/main-job"
mkdir -p "$OUT"

if [ "$GUI" -eq 1 ]; then
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || fail "'gui' needs a display (DISPLAY or WAYLAND_DISPLAY)"
  SAMPLE_TOOL="$BUILD/tests/unattended/sample/cvsampleproject"
  [ -x "$SAMPLE_TOOL" ] || fail "$SAMPLE_TOOL is missing (built with the tests)"
  SAMPLE="$OUT/sample.cvl"
  "$SAMPLE_TOOL" "$SAMPLE" || fail "the sample project could not be made"
  # One query over the sample's keywords, run unattended (no window needed),
  # so the window opens on stored results.
  cat >"$WORK/fill.xml" <<XML
<!DOCTYPE aAutoOptions>
<aAutoOptions><_LogFile>$WORK/fill.log</_LogFile><aBatches><vector><aBatch>
<_ProjectName>$SAMPLE</_ProjectName><aModules><vector><aModule><_Name>1000</_Name><aTasks><vector><aTask>
<_Name>1100</_Name><aOptions><vector><aOption><_Name>nr</_Name><aParams><map first="name" second="Sample query"/>
</aParams></aOption></vector></aOptions></aTask></vector></aTasks></aModule></vector></aModules></aBatch></vector>
</aBatches></aAutoOptions>
XML
  echo "Filling the sample project $SAMPLE with a query of the demo engine..."
  QT_QPA_PLATFORM=offscreen timeout 300 "$BIN/corvelle" -auto "$WORK/fill.xml" || true
  sed 's/^[^ ]* : /  /' "$WORK/fill.log" 2>/dev/null || true
  echo "Opening the main window on $SAMPLE (the demo server runs until the window is closed)."
  echo "The stored query is in Website Ranking > Query Engines; Website Ranking > Run Reports reports on it."
  "$BIN/corvelle" "$SAMPLE"
  exit 0
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi

# The request: the demo engine, the keywords, the press release title that
# the demo pages list, the page text of each hit and a title search.
python3 - "$OUT/request.xml" "$TITLE" "${KEYWORDS[@]}" <<'PY'
import sys
from xml.sax.saxutils import quoteattr, escape
out, title, keywords = sys.argv[1], sys.argv[2], sys.argv[3:]
items = "".join("<list value=%s/>" % quoteattr(k) for k in keywords)
open(out, "w", encoding="utf-8").write(
    '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE rRequest>\n'
    '<rRequest _Priority="100" _TestMode="0" _Version="1"><_GUID>main-job</_GUID>'
    '<rPressRelease _IncludeHTML="1" _PagesDeep="3" _AddTitleSearch="1" _Version="1">'
    '<rEngines><list value="100"/></rEngines>'
    '<rDocument><_Title>%s</_Title><_Body>Demo press release</_Body><rKeywords>%s</rKeywords></rDocument>'
    '</rPressRelease></rRequest>\n' % (escape(title), items))
PY
rm -f "$OUT/answer.xml"

echo "Service run: corvelle -service on the demo engine (id 100, 127.0.0.1:$PORT)"
echo "  keywords: ${KEYWORDS[*]}"
echo "  press release title: \"$TITLE\""
START=$(date +%s.%N)
set +e
timeout 300 "$BIN/corvelle" -service -request "$OUT/request.xml" -answer "$OUT/answer.xml" \
  -queued "$(date +%Y-%m-%dT%H:%M:%S)"
RC=$?
set -e
END=$(date +%s.%N)
python3 - "$RC" "$START" "$END" "$OUT/answer.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
rc, start, end, answer = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
meanings = {0: "answer written", 1: "in-memory project failed", 2: "engine options failed",
    3: "keywords failed", 4: "title keyword failed", 5: "engines failed", 6: "no module for the task",
    7: "no Query Engines task", 8: "answer file not opened", 9: "answer file not written",
    10: "answer written, but every query job failed", 12: "answer table failed", 13: "default rows failed",
    14: "found rows failed", 15: "final query failed", 21: "title search failed", 124: "timed out"}
print("  exit code %d (%s) after %.1f s" % (rc, meanings.get(rc, "?"), end - start))
try:
    root = ET.parse(answer).getroot()
except (OSError, ET.ParseError) as e:
    sys.exit("  no answer file: %s" % e)
print("Answer (%s):" % answer)
print("  job %s, queued %s, run %s .. %s" % (root.findtext("_GUID"), root.findtext("_DateQueued"),
      root.findtext("_DateBegin"), root.findtext("_DateEnd")))
print("  position of the press release per engine and keyword:")
print("    %-6s %-20s %8s %10s  %s" % ("engine", "keyword", "position", "results", "page text"))
for r in root.iter("aResult"):
    position = int(r.get("_PageRank", "0"))
    status = "no results" if r.get("_ErrorCode") == "1" else ("-" if position == 0 else "%d" % position)
    html = r.findtext("_HTML") or ""
    print("    %-6s %-20s %8s %10s  %s" % (r.get("_Engine"), r.findtext("_Keyword"), status,
          r.findtext("_Results"), "%d characters" % len(html) if html else "-"))
for t in root.iter("aTitleSearchResult"):
    serps = [s.get("_PageRank") for s in t.iter("aSERP")]
    print("  title search on engine %s: %s results reported, %d listed (positions %s)" % (
        t.get("_Engine"), t.findtext("_Results"), len(serps), ", ".join(serps[:12]) + (", ..." if len(serps) > 12 else "")))
PY
exit "$RC"
