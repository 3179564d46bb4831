# A virtual display and a throwaway 64-bit Wine prefix for running Mirvane and its tests.
# Source after common.sh; call wine_cleanup from an EXIT trap.

export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
# The 32-bit loader cannot run on this kernel: always the 64-bit one.
export WINELOADER=/usr/lib/wine/wine64
export PATH=/usr/lib/wine:$PATH
# ja_JP.UTF-8 makes Wine's ANSI code page 932 and its user locale Japanese.
# (bash warns when the running shell itself cannot switch; the children can.)
{ export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8; } 2>/dev/null

MIRVANE_XVFB_PID=

# Starts Xvfb on the first free display number from 90 on, unless a display is given.
# MIRVANE_DISPLAY_WAIT: seconds to wait for it (longer under emulation).
start_display() {
  local geometry=${1:-1280x1024x24} n
  for n in $(seq 90 190); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp -dpi "${MIRVANE_DPI:-96}" >/dev/null 2>&1 &
    MIRVANE_XVFB_PID=$!
    local i
    for i in $(seq 1 $((${MIRVANE_DISPLAY_WAIT:-10} * 10))); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$MIRVANE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$MIRVANE_XVFB_PID" 2>/dev/null || true
    MIRVANE_XVFB_PID=
  done
  die "could not start a virtual display"
}

# Creates (or completes) the prefix in the given folder.
make_prefix() {
  export WINEPREFIX=$1
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || die "wineboot did not create the prefix $WINEPREFIX"
  unmanaged_windows
  prefix_fonts
}

# Wine draws a window's caption buttons with Marlett. Debian's Wine does not find the copy in
# its own data folder (/usr/share/wine/fonts, from fonts-wine), so the buttons showed as the
# letters "0 1 r": the prefix gets it in its Windows font folder, where Wine looks first.
prefix_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$fonts/marlett.ttf" ] && return 0
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/marlett.ttf "$fonts/" || die "fonts-wine's marlett.ttf is missing"
}

# Hiding a top-level window that Wine hands to the window manager waits up to
# two seconds for the manager to confirm it; Xvfb has no manager, so every
# dialog the Windows-side tests closed cost those two seconds (over half their
# time). Wine manages no window of that test program, as inside its virtual
# desktop. The scenarios keep managed windows: the program and Notepad run
# there the way they run on a desktop with a manager, and the menu scenarios
# lost keys without it.
unmanaged_windows() {
  "$WINELOADER" reg add 'HKCU\Software\Wine\AppDefaults\mirvane_win_tests.exe\X11 Driver' \
    /v Managed /d N /f >/dev/null 2>&1 || die "could not set Wine's X11 driver to leave windows unmanaged"
  wineserver -w
}

wine_cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  if [ -n "$MIRVANE_XVFB_PID" ]; then
    kill "$MIRVANE_XVFB_PID" 2>/dev/null || true
    wait "$MIRVANE_XVFB_PID" 2>/dev/null || true
    MIRVANE_XVFB_PID=
  fi
}
