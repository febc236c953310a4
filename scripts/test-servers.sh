# Servers the test suite needs, started on 127.0.0.1 in temp folders and
# stopped at the end. Sourced by test.sh; also usable by hand:
#   source scripts/test-servers.sh && start_test_servers
# Tests find them through the CORVELLE_TEST_* variables exported here.

_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

_start_postgres() {
  local bin=/usr/lib/postgresql/15/bin
  [ -x "$bin/pg_ctl" ] || { echo "PostgreSQL 15 is not installed" >&2; return 1; }
  PG_DIR="$(mktemp -d /tmp/corvelle-pg.XXXXXX)"
  chown postgres:postgres "$PG_DIR" 2>/dev/null || true
  local port; port="$(_free_port)"
  local pw="$PG_DIR/pw"
  echo "cvtest" > "$pw"; chown postgres "$pw" 2>/dev/null || true
  local as=()
  [ "$(id -u)" -eq 0 ] && as=(runuser -u postgres --)
  "${as[@]}" "$bin/initdb" -D "$PG_DIR/data" -U postgres --pwfile="$pw" \
      --auth-local=trust --auth-host=scram-sha-256 >"$PG_DIR/initdb.log" 2>&1 || {
    cat "$PG_DIR/initdb.log" >&2; return 1; }
  "${as[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $PG_DIR -c fsync=off" start >/dev/null || {
    cat "$PG_DIR/server.log" >&2; return 1; }
  export CORVELLE_TEST_PG_HOST=127.0.0.1 CORVELLE_TEST_PG_PORT="$port"
  export CORVELLE_TEST_PG_USER=postgres CORVELLE_TEST_PG_PASSWORD=cvtest
  echo "PostgreSQL on 127.0.0.1:$port"
}

_stop_postgres() {
  [ -n "${PG_DIR:-}" ] || return 0
  local as=()
  [ "$(id -u)" -eq 0 ] && as=(runuser -u postgres --)
  "${as[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"; PG_DIR=
}

_start_mariadb() {
  command -v mariadbd >/dev/null || [ -x /usr/sbin/mariadbd ] || { echo "MariaDB is not installed" >&2; return 1; }
  MY_DIR="$(mktemp -d /tmp/corvelle-my.XXXXXX)"
  local port; port="$(_free_port)"
  mariadb-install-db --user=root --datadir="$MY_DIR/data" --auth-root-authentication-method=normal \
      --skip-test-db >"$MY_DIR/install.log" 2>&1 || { cat "$MY_DIR/install.log" >&2; return 1; }
  # Its own folder for the temporary tables of large statements: a shared
  # /tmp that someone tidies would fail them.
  mkdir -p "$MY_DIR/tmp"
  /usr/sbin/mariadbd --no-defaults --user=root --datadir="$MY_DIR/data" --socket="$MY_DIR/sock" \
      --port="$port" --bind-address=127.0.0.1 --pid-file="$MY_DIR/pid" --tmpdir="$MY_DIR/tmp" \
      --innodb-flush-log-at-trx-commit=0 >"$MY_DIR/server.log" 2>&1 &
  local i
  for i in $(seq 1 100); do
    mariadb-admin --no-defaults -S "$MY_DIR/sock" -u root ping >/dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb --no-defaults -S "$MY_DIR/sock" -u root -e \
    "CREATE USER 'cvtest'@'%' IDENTIFIED BY 'cvtest'; GRANT ALL ON *.* TO 'cvtest'@'%' WITH GRANT OPTION; FLUSH PRIVILEGES;" || {
    cat "$MY_DIR/server.log" >&2; return 1; }
  export CORVELLE_TEST_MYSQL_HOST=127.0.0.1 CORVELLE_TEST_MYSQL_PORT="$port"
  export CORVELLE_TEST_MYSQL_USER=cvtest CORVELLE_TEST_MYSQL_PASSWORD=cvtest
  echo "MariaDB on 127.0.0.1:$port"
}

_stop_mariadb() {
  [ -n "${MY_DIR:-}" ] || return 0
  mariadb-admin --no-defaults -S "$MY_DIR/sock" -u root shutdown >/dev/null 2>&1 || true
  rm -rf "$MY_DIR"; MY_DIR=
}

start_test_servers() {
  _start_postgres
  _start_mariadb
  # In CI every server must be there: a test that skips for want of one fails.
  export CORVELLE_TEST_SERVERS=1
}

stop_test_servers() {
  _stop_mariadb
  _stop_postgres
}
