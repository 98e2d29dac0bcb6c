#!/usr/bin/env bash
# Runs scripts/check-layers on small source trees: each include that points up
# a layer is named with its file and line, and a tree that keeps the rule passes.
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case <name> <expected exit: 0 or 1> <expected line or ""> <file:include>...
case_() {
  local name="$1" expected="$2" line="$3"
  shift 3
  local tree="$work/$name/src"
  mkdir -p "$tree"/{core,platform,domain,data,app/core}
  for spec in "$@"; do
    local file="${spec%%:*}" include="${spec#*:}"
    mkdir -p "$(dirname "$tree/$file")"
    printf '#pragma once\n#include "%s"\n' "$include" >>"$tree/$file"
  done
  local out rc
  out="$("$check" "$tree" 2>&1)"
  rc=$?
  if [ "$rc" -ne "$expected" ]; then
    echo "FAIL $name: exit $rc, expected $expected"; echo "$out"; failures=$((failures + 1))
  elif [ -n "$line" ] && ! grep -qF "$line" <<<"$out"; then
    echo "FAIL $name: no line '$line' in:"; echo "$out"; failures=$((failures + 1))
  else
    echo "PASS $name"
  fi
}

case_ core_includes_platform 1 'core/utils/logger.cpp:2: includes "platform/crash/crash_report_client.h"' \
  "core/utils/logger.cpp:platform/crash/crash_report_client.h"
case_ domain_includes_data 1 'domain/entities/page.h:2: includes "data/models/page_model.h"' \
  "domain/entities/page.h:data/models/page_model.h"
case_ domain_includes_platform 1 'domain/core/errors.h:2: includes "platform/http/http_client.h"' \
  "domain/core/errors.h:platform/http/http_client.h"
case_ data_includes_app 1 'data/reposities/x.cpp:2: includes "app/l10n/ux_locale.h"' \
  "data/reposities/x.cpp:app/l10n/ux_locale.h"
case_ platform_includes_domain 1 'platform/state/cubit.h:2: includes "domain/core/enums.h"' \
  "platform/state/cubit.h:domain/core/enums.h"
case_ downward_includes_pass 0 "" \
  "platform/http/a.h:core/utils/redact.h" "domain/b.h:core/date_time.h" \
  "data/c.cpp:platform/http/a.h" "data/d.cpp:domain/b.h" "app/core/e.h:data/c.h" \
  "app/features/f.cpp:platform/state/cubit.h" "app/features/g.cpp:app/core/e.h"

exit $((failures > 0))
