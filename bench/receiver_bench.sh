#!/bin/sh
# kerv-receiver under load: CLIENTS concurrent clients (default 8), each a
# curl process posting REQUESTS registrations (default 250) one after the
# other over keep-alive connections, first over HTTP, then over HTTPS with a
# certificate made here. Prints the registrations stored per second (counted
# in the database afterwards, not from the answers alone). The database lies
# in a temporary directory ($TMPDIR or /tmp), so the figure includes one
# synced commit per registration on that disk.
# Usage: bench/receiver_bench.sh <build dir>
set -eu
build="$1"
clients="${CLIENTS:-8}"
requests="${REQUESTS:-250}"
receiver="$build/receiver/kerv-receiver"
[ -x "$receiver" ] || { echo "receiver_bench: $receiver is not built" >&2; exit 1; }
command -v curl >/dev/null || { echo "receiver_bench: curl is missing" >&2; exit 1; }

work="$(mktemp -d)"
pid=""
stop_receiver() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
}
trap 'stop_receiver; rm -rf "$work"' EXIT

# A stamp with all 37 keys, as the wizard writes it (CR LF lines).
{
  printf '[STAMP]\r\n'
  for pair in "Run Count=1" "FirstName=Ada" "Initial=K" "LastName=Lovelace" \
    "Company=Analytical Engines, Ltd." "Address=12 Engine Row" "address2=" "City=London" \
    "Country=GBR" "State=" "Zip=EC1A 1BB" "Phone=020 7946 0018" "Phone Extension=" \
    "Email=ada@example.com" "Email2=" "Gender=FEMALE" "Address Type=WORK" "Phone Type=WORK" \
    "Use=BUSINESS" "Serial Number=4711-0815-2342" "Kerv EXE type=WIN32" \
    "Kerv EXE Version=1.0.0.1" "Kerv Source=IP" "q_350-857-421=0,2" "q_371-857-435=7" \
    "q_371-857-438=3" "q_371-857-455=1,4" "q_371-857-519=2" "q_371-857-402=-1" \
    "q_371-857-457=0" "q_371-857-436=1,3" "q_371-857-458=5" "q_371-857-456=0,10" \
    "q_371-857-437=2,11" "q_371-857-440=101,205" "q_371-857-416=-1" "q_371-857-422=0"; do
    printf '%s\r\n' "$pair"
  done
} >"$work/REG4F2A.tmp"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

# run NAME [RECEIVER OPTIONS...]: one measurement against a fresh database.
run() {
  name="$1"
  shift
  rm -f "$work"/registrations.db* "$work"/answers.* "$work/url" "$work/curl.err"
  "$receiver" serve --port 0 --db "$work/registrations.db" "$@" >"$work/url" 2>/dev/null &
  pid=$!
  tries=0
  until grep -q '^listening on ' "$work/url" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || { echo "receiver_bench: the receiver did not start" >&2; exit 1; }
    sleep 0.05
  done
  url="$(sed -n 's/^listening on //p' "$work/url")"

  start=$(date +%s%N)
  client_pids=""
  i=0
  while [ "$i" -lt "$clients" ]; do
    # "?n=[1-N]" makes curl post N times over its kept-alive connection; the
    # receiver ignores the query.
    curl -sS --cacert "$work/cert.pem" -o /dev/null -w '%{http_code}\n' \
      -F version=1.0 -F "stamp=@$work/REG4F2A.tmp;type=text/plain" \
      "$url?n=[1-$requests]" >"$work/answers.$i" 2>>"$work/curl.err" &
    client_pids="$client_pids $!"
    i=$((i + 1))
  done
  for client in $client_pids; do
    wait "$client" || true
  done
  end=$(date +%s%N)
  stop_receiver

  answered=$(cat "$work"/answers.* | grep -c '^200$' || true)
  stored=$("$receiver" export --db "$work/registrations.db" | grep -c '^[0-9][0-9]*,20' || true)
  expected=$((clients * requests))
  if [ "$stored" -ne "$expected" ] || [ "$answered" -ne "$expected" ]; then
    echo "receiver_bench: $name: $answered answered and $stored stored of $expected" >&2
    head -n 5 "$work/curl.err" >&2
    exit 1
  fi
  elapsed_us=$(((end - start) / 1000))
  rate=$((stored * 1000000 / elapsed_us))
  echo "receiver over $name: $stored registrations from $clients concurrent clients in $((elapsed_us / 1000)) ms: $rate registrations stored per second"
}

run HTTP
run HTTPS --cert "$work/cert.pem" --key "$work/key.pem"
