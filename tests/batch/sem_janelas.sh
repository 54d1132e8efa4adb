#!/usr/bin/env bash
# The batch tool runs on a server without a desktop: neither it nor any library it loads needs
# Qt's widgets or printing (their packages, and a desktop's with them, stay off the server),
# and with no display named it starts offscreen and says nothing on standard error.
#   sem_janelas.sh TOOL
set -euo pipefail
TOOL="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK="$(mktemp -d -t estorno-sem-janelas.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

ldd "$TOOL" >"$WORK/ldd" || fail "ldd $TOOL"
grep -q 'libQt6Gui\.so' "$WORK/ldd" || { cat "$WORK/ldd" >&2; fail "ldd does not list Qt"; }
if grep -E 'libQt6(Widgets|PrintSupport)\.so|not found' "$WORK/ldd"; then
    fail "the batch tool loads Qt's widgets or printing, or misses a library"
fi

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR \
    "$TOOL" --version >"$WORK/out" 2>"$WORK/err" || { cat "$WORK/err" >&2; fail "--version"; }
grep -q '^estorno-relatorio ' "$WORK/out" || fail "--version printed $(cat "$WORK/out")"
[ ! -s "$WORK/err" ] || { cat "$WORK/err" >&2; fail "the tool wrote on standard error"; }
echo "the batch tool needs no window library"
