#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format (the repo's .clang-format)
# makes of it; `make format` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find common desktop webtool tests bench tools fuzz -name '*.cpp' -o -name '*.h')
fi
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "format check: the files above differ from clang-format's layout (run: make format)" >&2
  exit 1
fi
echo "format check: ${#sources[@]} sources formatted"
