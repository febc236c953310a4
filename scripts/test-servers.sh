# Servers the test suite needs, started on 127.0.0.1 in temp folders and stopped at the end.
# Sourced by test.sh. Each server exports what the tests read to find it.

start_test_servers() {
  :
}

stop_test_servers() {
  :
}
