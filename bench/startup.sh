#!/usr/bin/env bash
# Start-up figures: process start to login window shown, and login (Enter pressed) to main
# window shown, for the real program under Xvfb against the bundled simulator.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]
#
# Needs xvfb and xdotool (apt-get install xvfb xdotool). The first run builds the number-segment
# database of a fresh data folder and is reported apart; the figures are the median of the rest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
velmora="$build/src/app/velmora"
sim="$build/tools/gateway-sim/velmora-gateway-sim"
work="$(mktemp -d)"
trap 'kill "$xvfb_pid" 2>/dev/null || true; exec 3>&- 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 4 -screen 0 1280x800x24 4>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

# The simulator ends when this script closes its standard input.
coproc SIM { exec "$sim" --exit-on-stdin-eof; }
exec 3>&"${SIM[1]}"
read -r _ port <&"${SIM[0]}"

data="$work/data"
mkdir -p "$data"
cat > "$data/config.ini" <<INI
[SysInfo]
UserID=demo
SaveUserInfo=N
VendorServiceUrl=http://127.0.0.1:$port/
VendorWebUrl=http://127.0.0.1:$port/
[Sms]
Server=127.0.0.1
port=$port
Type=3
LiChar=;
SendCount=100
CharCount=70;58
index=0
INI

now_ms() { date +%s%3N; }

# xdotool's own --sync polls only every half second; this looks every 10 ms.
wait_window() {
  local id=""
  until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
    sleep 0.01
  done
  echo "$id"
}

measure() {
  local start login_shown entered main_shown
  start=$(now_ms)
  "$velmora" --data-dir "$data" >/dev/null 2>&1 &
  local pid=$!
  local win
  win=$(wait_window '^登录$')
  login_shown=$(now_ms)
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  xdotool type --window "$win" --delay 0 'Velmora2026'
  entered=$(now_ms)
  xdotool key --window "$win" Return
  wait_window '^Velmora$' >/dev/null
  main_shown=$(now_ms)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$((login_shown - start)) $((main_shown - entered))"
}

first=$(measure)
echo "first start (builds myid.dll): start->login ${first% *} ms, login->main ${first#* } ms"
: > "$work/figures"
for _ in $(seq "$runs"); do measure >> "$work/figures"; done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "median of $runs runs: start->login $(cut -d' ' -f1 "$work/figures" | median) ms," \
     "login->main $(cut -d' ' -f2 "$work/figures" | median) ms"
