#!/bin/sh
# Runs the Qt Quick runner ("$@") on the QML warning check's test file: passes only when the run
# failed, every test named *_fails failed with a warning named in its failure, and every test
# named *_passes passed.
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -eq 0 ]; then
  echo "expected the run to fail"
  exit 1
fi
fails="test_type_error_in_a_binding_fails test_binding_loop_fails test_type_error_in_a_function_fails test_console_warning_fails"
for name in $fails; do
  if ! printf '%s\n' "$output" | grep -A1 -F "::QmlWarningCheck::$name()" | grep -q -e "TypeError" -e "Binding loop" -e "a warning from QML"; then
    echo "expected $name to fail, naming its warning"
    exit 1
  fi
done
for name in test_ignored_type_error_passes test_quiet_binding_passes; do
  if ! printf '%s\n' "$output" | grep -q -E "^PASS +: .*::QmlWarningCheck::$name\(\)"; then
    echo "expected $name to pass"
    exit 1
  fi
done
expected=$(echo "$fails" | wc -w)
if ! printf '%s\n' "$output" | grep -q "Totals: .* $expected failed"; then
  echo "expected exactly $expected failures"
  exit 1
fi
echo "the QML warning check fails each warning's test and only those"
