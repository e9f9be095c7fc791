# Functions for running the Windows build under Wine, sourced by the scripts that do.
#
#   wine_start PREFIX   makes (or reuses) the Wine prefix PREFIX, with a Chinese Windows's code
#                       page (936) and Wine's messages off, and keeps one Wine server running
#                       for it so each program starts in a fraction of a second
#   wine_stop           ends that server and every Windows program still running in the prefix
#
# Wine hands no QT_ variable to a Windows program (it would be the host Qt's); it passes
# WINEQT_X on as QT_X, e.g. WINEQT_QPA_PLATFORM=offscreen.

wine_start() {
  export WINEPREFIX=$(realpath -m "$1")
  export WINEDEBUG=${WINEDEBUG:--all}
  # The locale makes Wine's ANSI code page 936, as on a Chinese Windows PC (scripts/setup
  # generates it).
  export LC_ALL=zh_CN.UTF-8
  mkdir -p "$WINEPREFIX"
  # The server is started in a session of its own, its output nowhere, so that whoever waits
  # for this script's children does not wait for it too.
  setsid wineserver -p </dev/null >/dev/null 2>&1 &
  timeout 300 wineboot -i </dev/null >/dev/null 2>&1
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
}
