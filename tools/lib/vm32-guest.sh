# Runs inside the 32-bit guest (tools/lib/vm32.sh boots it), the repository
# mounted at the same path as on the host.
#   prefix   makes the 32-bit Wine prefix in the image (once, at setup);
#            leaves the exit code in build/win32-prefix.rc
#   test     runs the win32 build's ctest list under 32-bit Wine, the way
#            tools/test runs the win64 one; leaves ctest's output in
#            build/win32-ctest.log and its exit code in build/win32-ctest.rc.
#            Extra ctest arguments come one a line from build/win32-ctest.args.
#   powercut before|after
#            tools/power-cut's two boots: the program on the guest's second disk
#            (/dev/vdb), driven by the scenario power_cut_before or _after; the
#            scenario's lines go to the console, where the host reads them.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/lib/common.sh"
source "$root/tools/lib/wine.sh"
# Here the 32-bit loader is the one to use.
export WINEARCH=win32
export WINELOADER=/usr/lib/wine/wine
export WINEPREFIX=/var/lib/mirvane/wine32
export HOME=/tmp/home
# Everything is slower under emulation.
export MIRVANE_DISPLAY_WAIT=180
export MIRVANE_TIME_SCALE=$MIRVANE_EMULATION_SCALE
mkdir -p "$HOME"
uptime() { cut -d' ' -f1 /proc/uptime; }

# Wine loads programs from the shared build folder. Over the init's 9p mount,
# 32-bit Wine found zeros in parts of the larger programs (the core tests
# crashed in their start-up code, in bytes that md5sum read right), while the
# same file copied to tmpfs ran. So the programs and the scenarios' folders
# live in tmpfs here, at the same paths.
if [ "${1:-test}" = test ]; then
  mkdir -p /tmp/win32/bin /tmp/win32/e2e
  cp -a "$root/build/win32/bin/." /tmp/win32/bin/
  mount --bind /tmp/win32/bin "$root/build/win32/bin"
  mkdir -p "$root/build/win32/e2e"
  mount --bind /tmp/win32/e2e "$root/build/win32/e2e"
fi

# A process's first window starts Wine's desktop process and waits ten seconds
# for it; under emulation it takes longer, and the process then goes on without
# a display (every window it makes fails). So the desktop is started once, with
# all the time it needs, and the server kept alive so it stays for every test.
# Notepad brings it up: the desktop is ready once notepad shows a window. A
# notepad that gave up waiting never shows one, so after a while another is
# started, the desktop process being on its way by then.
start_desktop() {
  wineserver -p
  local deadline=$((SECONDS + 900)) attempt=0 pid='' since=0
  until [ "$(wine_windows notepad)" -gt 0 ]; do
    if ((SECONDS >= deadline)); then
      say "guest: Wine's desktop did not come up in 900 s ($attempt notepads started)"
      return 1
    fi
    if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null || ((SECONDS - since > 180)); then
      [ -n "$pid" ] && kill "$pid" 2>/dev/null
      wine notepad.exe >/dev/null 2>&1 &
      pid=$! since=$SECONDS attempt=$((attempt + 1))
      ((attempt == 1)) || say "guest: no notepad window yet at $(uptime) s; starting notepad again"
    fi
    sleep 2
  done
  say "guest: desktop up at $(uptime) s ($(pgrep -fc 'explorer.exe') explorer, notepad window: $(wine_windows notepad))"
  kill "$pid" 2>/dev/null
  pkill -f 'notepad.exe' 2>/dev/null
  sleep 2
}
wine_windows() { xwininfo -root -tree 2>/dev/null | grep -ci "$1" || true; }

say "guest: up at $(uptime) s, $(nproc) CPUs, $(wine --version 2>/dev/null)"
start_display
say "guest: display $DISPLAY ready at $(uptime) s"
case ${1:-test} in
  prefix)
    rm -rf "$WINEPREFIX"
    make_prefix "$WINEPREFIX"
    # A prefix cut short (a full disk, say) still has its registry: check that
    # a program runs in it.
    out=$(wine cmd /c echo prefix-ok 2>&1)
    [[ $out == *prefix-ok* ]] && rc=0 || { rc=1; say "guest: the new prefix runs no program: $out"; }
    df -h / >&2
    wine_cleanup
    say "guest: prefix made at $(uptime) s"
    mkdir -p "$root/build"
    echo "$rc" >"$root/build/win32-prefix.rc"
    ;;
  test)
    # The cached image's prefix may predate this setting.
    unmanaged_windows
    log="$root/build/win32-ctest.log"
    rc=1
    if start_desktop; then
      args=()
      [ -f "$root/build/win32-ctest.args" ] && mapfile -t args <"$root/build/win32-ctest.args"
      ctest --test-dir "$root/build/win32" --output-on-failure "${args[@]}" 2>&1 | tee "$log"
      rc=${PIPESTATUS[0]}
      say "guest: tests ended at $(uptime) s"
    fi
    wine_cleanup
    umount "$root/build/win32/e2e" "$root/build/win32/bin"
    echo "$rc" >"$root/build/win32-ctest.rc"
    ;;
  powercut)
    unmanaged_windows
    mkdir -p /mnt/cut /tmp/win32
    mount /dev/vdb /mnt/cut || { say "guest: no second disk"; exit 1; }
    if [ "$2" = before ]; then
      mkdir -p /mnt/cut/app
      cp "$root/build/win32/bin/Mirvane.exe" /mnt/cut/app/
      sync
    fi
    cp "$root/build/win32/bin/mirvane_e2e.exe" /tmp/win32/
    if start_desktop; then
      say "guest: power cut, $2, at $(uptime) s"
      # Through a pipe, as under ctest: the driver's output is no console of Wine's.
      wine /tmp/win32/mirvane_e2e.exe "power_cut_$2" 'Z:\mnt\cut\app\Mirvane.exe' 2>&1 | cat
      say "guest: the scenario ended with ${PIPESTATUS[0]} at $(uptime) s"
    fi
    wine_cleanup
    umount /mnt/cut
    ;;
esac
sync
