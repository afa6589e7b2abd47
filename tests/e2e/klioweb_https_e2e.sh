#!/usr/bin/env bash
# klioweb over HTTPS with a self-signed certificate made here: the pages are served over TLS and
# verified against that certificate, plain HTTP on the same port gets no page, the cookies carry
# Secure, and a key that cannot be read is refused at start.
# Usage: klioweb_https_e2e.sh KLIOWEB KLIODOS DEMO_DIR
set -u
KLIOWEB=$(realpath "$1")
KLIODOS=$2
DEMO=$3
HERE=$(dirname "$0")
source "$HERE/require_tools.sh"
source "$HERE/e2e_poll.sh"
require_tools openssl curl

WORK=$(mktemp -d)
SERVER=
cleanup() {
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$WORK/log" ] && tail -20 "$WORK/log" >&2; exit 1; }
mkdir "$WORK/kb" "$WORK/conf"
cp "$DEMO"/* "$WORK/kb"/ || exit 1

timeout 60 openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout "$WORK/key.pem" -out "$WORK/cert.pem" \
    2>/dev/null || fail "openssl could not make the certificate"
chmod 600 "$WORK/key.pem"

[ -e /etc/klio/password ] && fail "/etc/klio/password would decide the password"
export XDG_CONFIG_HOME=$WORK/conf
printf '864209\n864209\n' | timeout 30 "$KLIODOS" --set-password >/dev/null 2>&1 ||
    fail "kliodos --set-password"

# Only one of the two options, and a key that is not a key: refused, with the reason.
"$KLIOWEB" "$WORK/kb" --tls-cert "$WORK/cert.pem" 2>"$WORK/err" && fail "a certificate without a key served"
grep -q "даются только вместе" "$WORK/err" || fail "no reason for the lone --tls-cert"
timeout 10 "$KLIOWEB" "$WORK/kb" --listen 127.0.0.1:0 --tls-cert "$WORK/cert.pem" \
    --tls-key "$WORK/cert.pem" 2>"$WORK/err" && fail "a certificate as its own key served"
grep -q "не удалось прочитать сертификат" "$WORK/err" || fail "no reason for the bad key"

"$KLIOWEB" "$WORK/kb" --listen 127.0.0.1:0 --tls-cert "$WORK/cert.pem" --tls-key "$WORK/key.pem" \
    2>"$WORK/log" &
SERVER=$!
address() { grep -o 'https://127.0.0.1:[0-9]*/' "$WORK/log"; }
e2e_until 10 address >/dev/null || fail "klioweb did not start"
URL=$(address)
CURL=(curl --silent --show-error --max-time 10 --cacert "$WORK/cert.pem")

"${CURL[@]}" "$URL" >"$WORK/start" || fail "the start page over HTTPS"
grep -q "Базы знаний" "$WORK/start" || fail "the start page is not served"
# Plain HTTP to the HTTPS port: no page.
if curl --silent --max-time 5 "http://${URL#https://}" | grep -q "Базы знаний"; then
    fail "a page went out over plain HTTP"
fi
# Without the certificate to trust, the client refuses the connection.
curl --silent --max-time 5 "$URL" >/dev/null && fail "an unknown certificate was trusted"

# Both cookies are for HTTPS only.
"${CURL[@]}" -D "$WORK/signin" -o /dev/null --data-urlencode password=864209 "${URL}teacher/signin" ||
    fail "the sign-in over HTTPS"
grep -i "^set-cookie: klioweb_teacher=[0-9a-f]\{64\}; .*Secure" "$WORK/signin" >/dev/null ||
    fail "the teacher's cookie lacks Secure: $(grep -i set-cookie "$WORK/signin")"
"${CURL[@]}" -D "$WORK/run" -o /dev/null --data "b=.&s=0&t=0&l=0&mode=self" "${URL}run/start" ||
    fail "a self-test started over HTTPS"
grep -i "^set-cookie: klioweb_session=.*Secure" "$WORK/run" >/dev/null ||
    fail "the student's cookie lacks Secure"

kill -TERM "$SERVER"
ended() { ! kill -0 "$SERVER" 2>/dev/null; }
e2e_until 10 ended || fail "klioweb did not end on SIGTERM"
wait "$SERVER" || fail "klioweb ended with $?"
SERVER=
echo "PASS"
