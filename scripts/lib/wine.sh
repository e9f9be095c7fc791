# Functions for running the Windows build under Wine, sourced by the scripts that do.
#
#   wine_start PREFIX   makes (or reuses) the Wine prefix PREFIX, with a Chinese Windows's code
#                       page (936) and Wine's messages off, and keeps one Wine server running
#                       for it so each program starts in a fraction of a second; without a
#                       DISPLAY it starts a virtual X display (Xvfb) for it
#   wine_stop           ends that server, every Windows program still running in the prefix
#                       and the virtual display
#
# One display for the server's whole life: Wine's desktop process, started with the first
# window, stays bound to the display it first saw, so programs on another display would fail.
#
# Wine hands no QT_ variable to a Windows program (it would be the host Qt's); it passes
# WINEQT_X on as QT_X, e.g. WINEQT_QPA_PLATFORM=offscreen.
#
# Sourcing this puts scripts/lib/wine-bin first in PATH: its `wine` runs Wine with the same
# address-space layout every time (see there).

PATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-bin:$PATH"

wine_start() {
  export WINEPREFIX=$(realpath -m "$1")
  export WINEDEBUG=${WINEDEBUG:--all}
  # The locale makes Wine's ANSI code page 936, as on a Chinese Windows PC (scripts/setup
  # generates it); wine_stop gives the caller its own back.
  wine_saved_lc_all=${LC_ALL-unset}
  export LC_ALL=zh_CN.UTF-8
  mkdir -p "$WINEPREFIX"
  wine_xvfb_pid=
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display number itself and writes it to descriptor 3.
    local number_file=$WINEPREFIX/.xvfb-display
    : >"$number_file"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
      3>"$number_file" </dev/null >/dev/null 2>&1 &
    wine_xvfb_pid=$!
    local tries=0
    while ! grep -q '[0-9]' "$number_file" && [ $tries -lt 100 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    export DISPLAY=":$(tr -dc 0-9 <"$number_file")"
  fi
  # The server is started in a session of its own, its output nowhere, so that whoever waits
  # for this script's children does not wait for it too.
  setsid wineserver -p </dev/null >/dev/null 2>&1 &
  timeout 300 wine wineboot.exe -i </dev/null >/dev/null 2>&1
  # Wine ends the desktop process (explorer.exe) a second after the last program on the desktop
  # has gone, and the next program with a window starts it again. Started by a test, it would
  # hold that test's output pipe, and ctest would wait for it until it ended, minutes later.
  # One program that stays, waiting on a pipe nobody writes to, keeps the desktop for the
  # server's whole life, started here with its output nowhere.
  setsid sh -c 'sleep infinity | exec wine cmd.exe' </dev/null >/dev/null 2>&1 &
  wine_keeper_pid=$!
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
  if [ -n "${wine_keeper_pid:-}" ]; then
    kill -- -"$wine_keeper_pid" 2>/dev/null || true
    unset wine_keeper_pid
  fi
  if [ "${wine_saved_lc_all:-unset}" = unset ]; then unset LC_ALL; else export LC_ALL=$wine_saved_lc_all; fi
  if [ -n "${wine_xvfb_pid:-}" ]; then
    kill "$wine_xvfb_pid" 2>/dev/null || true
    wait "$wine_xvfb_pid" 2>/dev/null || true
    unset DISPLAY wine_xvfb_pid
  fi
}
