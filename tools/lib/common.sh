# Shared helpers of the tools/ scripts.
say() { printf '[mirvane] %s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

MIRVANE_CACHE=${MIRVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirvane}
# The win32 build's tests run only in the emulated 32-bit machine, several
# times slower than natively: their time limits grow by this factor.
MIRVANE_EMULATION_SCALE=8
jpeg_prefix() { printf '%s/libjpeg-turbo/%s' "$MIRVANE_CACHE" "$1"; }
png_prefix() { printf '%s/libpng/%s' "$MIRVANE_CACHE" "$1"; }
sqlite_prefix() { printf '%s/sqlite3/%s' "$MIRVANE_CACHE" "$1"; }

# Source packages come from the same archive as the binary ones: derive a
# deb-src entry from each existing deb entry instead of naming any host here.
enable_deb_src() {
  local f made=0
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src ' /etc/apt/sources.list; then
    return
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q '^Types: deb$' "$f" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" | as_root tee "/etc/apt/sources.list.d/mirvane-src-$(basename "$f")" >/dev/null
    made=1
  done
  if ((made == 0)) && grep -qs '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee /etc/apt/sources.list.d/mirvane-src.list >/dev/null
    made=1
  fi
  ((made)) || die "no apt source entry to derive a deb-src entry from"
  as_root apt-get update -qq
}
