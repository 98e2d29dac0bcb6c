#!/usr/bin/env bash
# scripts/with-test-session with a kept keyring (as scripts/run uses it): a
# secret stored in one session is there in the next, the command keeps its
# own HOME and never sees the keyring's password, and the keyring folder is
# the owner's only. Without the folder the keyring is thrown away.
# Usage: with_test_session_cases.sh <path of scripts/with-test-session>
set -euo pipefail
script="$1"
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "no $tool: skipped"
    exit 77
  fi
done
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
passed=0
failed=0
check() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1: got '$2', wanted '$3'"
  fi
}

export PENMOOR_SESSION_KEYRING_DIR="$dir/keyring"
first="$("$script" bash -c 'echo -n kept | secret-tool store --label=case penmoor-case key &&
  echo "$PENMOOR_TEST_SECRET_SERVICE $HOME ${PENMOOR_TEST_KEYRING_PASSWORD_FILE:-none}"')"
check "the first session" "$first" "1 $HOME none"
check "the secret in the next session" "$("$script" secret-tool lookup penmoor-case key)" kept
check "the keyring folder's mode" "$(stat -c %a "$dir/keyring")" 700
check "the password file's mode" "$(stat -c %a "$dir/keyring/password")" 600

unset PENMOOR_SESSION_KEYRING_DIR
home="$("$script" bash -c 'echo "$HOME"')"
check "a throw-away keyring's home is another one" "$([ "$home" != "$HOME" ] && echo yes)" yes
check "a throw-away keyring is gone afterwards" "$([ -e "$home" ] && echo there || echo gone)" gone

echo "with-test-session: $passed passed, $failed failed"
[ "$failed" = 0 ]
