#!/usr/bin/env bash
# The Debian packages as a school admin meets them: installed with apt into a fresh Debian 12 root
# made here from Debian's archive. The server's packages must come without Qt or X; the demo base
# must be in /var/lib/klio, whole and owned by the service's user; klioweb, started as its unit
# starts it (its user, directory, listen address, a read-only system with only the knowledge base
# writable, a private /tmp), must serve its first page; the desktop packages must install too; and
# a reinstall, a removal and a purge must leave a teacher's knowledge base exactly as it was.
#
# Usage (as root): tests/deb/install_e2e.sh [OUT]   OUT holds the packages of `make deb`
# (default build-deb). It builds nothing. The debootstrap tarball and apt's downloads are kept
# in OUT/cache, so a second run downloads nothing new.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/e2e_poll.sh"

suite=bookworm
mirror=http://deb.debian.org/debian
server_packages=(klio-data kliodos kliokb klioweb)
desktop_packages=(klio klio-demos)
programs=(kliodos klio viewer kliokb klioweb dotgrow dotplay winlaunch)
kb=/var/lib/klio

fail() {
    echo "test-deb: FAIL: $*" >&2
    exit 1
}
ok() { echo "ok - $*"; }

# --- Outside: a work folder, a private mount namespace for everything mounted, and cleanup. ---
if [ "${1:-}" != --inside ]; then
    [ "$(id -u)" -eq 0 ] || fail "must run as root (debootstrap, chroot and mounts)"
    for tool in debootstrap unshare chroot curl ip systemd-analyze setpriv findmnt timeout; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
    done
    out=$(realpath "${1:-build-deb}")
    for p in "${server_packages[@]}" "${desktop_packages[@]}"; do
        compgen -G "$out/${p}_*.deb" >/dev/null || fail "no $p package in $out: run make deb first"
    done
    mkdir -p "$out/cache/apt-archives/partial"
    work=$(mktemp -d "$out/test-root.XXXXXX")
    cleanup() {
        # Every mount was made in the namespace below and went with it; this only makes sure
        # that nothing is left mounted before the root is deleted, and never crosses into one.
        if grep -qF " $work/" /proc/self/mountinfo; then
            umount -R -l "$work/root" 2>/dev/null || true
        fi
        rm -rf --one-file-system "$work"
    }
    trap cleanup EXIT
    status=0
    unshare --mount --propagation private -- bash "$0" --inside "$out" "$work" || status=$?
    [ "$status" -eq 0 ] && echo "test-deb: all passed" || echo "test-deb: FAILED" >&2
    exit "$status"
fi

# --- Inside the private mount namespace. ---
out=$2
work=$3
root=$work/root
debs=/tmp/klio-debs # inside the root
deb_of() { ls "$out/${1}"_*.deb; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
apt_in_root() { timeout 900 chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o Dpkg::Use-Pty=0 "$@"; }

# A fresh Debian 12 minbase from the archive; the downloaded packages are kept as a tarball.
tarball=$out/cache/debootstrap-$suite-minbase.tgz
if [ ! -s "$tarball" ]; then
    timeout 900 debootstrap --variant=minbase --make-tarball="$tarball.part" "$suite" \
        "$work/tarball-work" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log"; fail "debootstrap could not download $suite"; }
    mv "$tarball.part" "$tarball"
fi
timeout 900 debootstrap --variant=minbase --unpack-tarball="$tarball" "$suite" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || { tail -20 "$work/debootstrap.log"; fail "debootstrap failed"; }
ok "fresh $suite root made by debootstrap"

cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As in a container or an image build: no service is started by a maintainer script here.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind "$out/cache/apt-archives" "$root/var/cache/apt/archives"
mkdir -p "$root$debs"
for p in "${server_packages[@]}" "${desktop_packages[@]}"; do cp "$(deb_of "$p")" "$root$debs/"; done
debs_of() { local p; for p in "$@"; do echo "$debs/$(basename "$(deb_of "$p")")"; done; }

# --- The server's packages: no Qt, no X. ---
apt_in_root update >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get update"; }
# A Debian 12 server runs systemd, which minbase leaves out.
apt_in_root install systemd >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get install systemd"; }
mapfile -t server_debs < <(debs_of "${server_packages[@]}")
apt_in_root install "${server_debs[@]}" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "apt-get install of ${server_packages[*]}"; }
ok "apt installs ${server_packages[*]}"
gui=$(in_root dpkg-query -W -f '${Package}\n' | grep -E '^(libqt|qt6|libx11|libxcb|libsdl|libwayland|libgl)' || true)
[ -z "$gui" ] || fail "the server's packages pulled in a desktop: $(echo $gui)"
ok "no Qt, X or SDL on the server"

# --- The service's user and the knowledge base of the first install. ---
IFS=: read -r _ _ uid _ _ home shell < <(in_root getent passwd klio) || fail "no user klio"
IFS=: read -r _ _ gid _ < <(in_root getent group klio) || fail "no group klio"
((uid < 1000)) || fail "klio is no system user (uid $uid)"
[ "$home" = "$kb" ] || fail "klio's home is $home"
case $shell in */nologin | */false) ;; *) fail "klio may log in (shell $shell)" ;; esac
ok "system user klio (uid $uid, $shell)"

# Owners as numbers: the names are the root's, not this machine's.
[ "$(stat -c '%u:%g %a' "$root$kb")" = "$uid:$gid 2770" ] ||
    fail "$kb is $(stat -c '%u:%g %a' "$root$kb"), not klio:klio ($uid:$gid) 2770"
demo_files=0
while IFS= read -r -d '' file; do
    rel=${file#"$root/usr/share/klio/demo/"}
    cmp -s "$file" "$root$kb/$rel" || fail "$kb/$rel is not the demo's"
    [ "$(stat -c '%u:%g %a' "$root$kb/$rel")" = "$uid:$gid 660" ] ||
        fail "$kb/$rel is $(stat -c '%u:%g %a' "$root$kb/$rel"), not klio:klio 660"
    demo_files=$((demo_files + 1))
done < <(find "$root/usr/share/klio/demo" -type f -print0)
((demo_files > 0)) || fail "the demo base is empty"
[ -e "$root$kb/predmets.txt" ] || fail "no catalogue in $kb"
ok "$kb holds the demo base ($demo_files files, klio:klio, group only)"

in_root setpriv --reuid=klio --regid=klio --init-groups kliokb check "$kb" >"$work/check.log" 2>&1 ||
    { cat "$work/check.log"; fail "kliokb check $kb"; }
ok "kliokb check $kb (as klio): $(wc -l <"$work/check.log") lines, no damage"

# --- The unit and its settings. ---
unit=$root/lib/systemd/system/klioweb.service
[ -f "$unit" ] || fail "no klioweb.service"
# The manual page is checked below, with the other programs'.
systemd-analyze verify --man=no --root="$root" klioweb.service >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; fail "systemd-analyze verify klioweb.service"; }
[ -L "$root/etc/systemd/system/multi-user.target.wants/klioweb.service" ] ||
    fail "klioweb.service is not enabled on install"
for setting in User=klio Group=klio Restart=on-failure NoNewPrivileges=yes ProtectSystem=strict \
    ReadWritePaths=$kb PrivateTmp=yes ProtectHome=yes EnvironmentFile=-/etc/default/klioweb; do
    grep -qx "$setting" "$unit" || fail "klioweb.service lacks $setting"
done
in_root dpkg-query -W -f '${Conffiles}\n' klioweb | grep -q ' /etc/default/klioweb ' ||
    fail "/etc/default/klioweb is no conffile: an admin's address would be lost on upgrade"
ok "klioweb.service is valid, enabled, sandboxed; /etc/default/klioweb is a conffile"

unit_values() { sed -n "s/^$1=//p" "$unit"; }
unit_value() { unit_values "$1" | tail -n 1; }
# The service's environment as systemd makes it: Environment= lines, then the file's assignments.
declare -A env_of=()
while IFS= read -r assignment; do
    env_of[${assignment%%=*}]=${assignment#*=}
done < <(unit_values Environment)
env_file=$(unit_value EnvironmentFile)
env_file=${env_file#-}
while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*([A-Za-z_][A-Za-z0-9_]*)=(.*)$ ]] || continue
    name=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]}
    [[ $value =~ ^\"(.*)\"$ ]] && value=${BASH_REMATCH[1]}
    env_of[$name]=$value
done <"$root$env_file"
listen=${env_of[KLIOWEB_LISTEN]:-}
[[ $listen == 127.0.0.1:* ]] || fail "klioweb listens on '$listen' by default, not on localhost"
ok "/etc/default/klioweb: listen on $listen"
argv=()
for word in $(unit_value ExecStart); do
    while [[ $word =~ \$\{([A-Za-z_][A-Za-z0-9_]*)\} ]]; do
        word=${word/"${BASH_REMATCH[0]}"/${env_of[${BASH_REMATCH[1]}]:-}}
    done
    argv+=("$word")
done
env_args=()
for name in "${!env_of[@]}"; do env_args+=("$name=${env_of[$name]}"); done

# --- klioweb as the unit runs it, in namespaces of its own: a network with only loopback (so the
# default address is free whatever runs on this machine), its own processes, the system read-only
# but for the knowledge base, an empty /tmp, /home and /root, and a minimal /dev. ---
stamp() { find "$root$kb" -printf '%P %U %G %m %s %T@\n' | sort; }
stamp >"$work/before-server"
cat >"$work/serve.sh" <<'EOF'
set -euo pipefail
root=$1 kb=$2 listen=$3 log=$4 page=$5 user=$6 group=$7 umask=$8 workdir=$9
shift 9
env_args=() argv=()
while [ "$1" != -- ]; do env_args+=("$1"); shift; done
shift
argv=("$@")
ip link set lo up
mount --bind "$root" "$root"
mount --bind "$root$kb" "$root$kb"
for dir in /tmp /var/tmp /home /root; do mount -t tmpfs -o mode=1777 tmpfs "$root$dir"; done
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=755 tmpfs "$root/dev"
for node in null zero full random urandom; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
done
mount -o remount,bind,ro "$root"
chroot "$root" setpriv --reuid="$user" --regid="$group" --init-groups --no-new-privs \
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${env_args[@]}" sh -c 'umask "$1"; cd "$2"; shift 2; exec "$@"' sh "$umask" "$workdir" \
    "${argv[@]}" 2>"$log" &
server=$!
source "$(dirname "$0")/poll.sh"
fetch() { kill -0 "$server" && curl -fsS --max-time 5 -o "$page" -D "$page.headers" "http://$listen/"; }
e2e_until 30 fetch || { echo "klioweb served no page at $listen" >&2; cat "$log" >&2; exit 1; }
# Any page it links to, for the check that it serves this knowledge base.
n=0
for href in $(grep -o 'href="/[^"]*"' "$page" | sed 's/^href="//; s/"$//' | sort -u | head -n 8); do
    n=$((n + 1))
    curl -fsS --max-time 5 -o "$page.$n" "http://$listen$href" || true
done
kill -TERM "$server"
status=0
wait "$server" || status=$?
[ "$status" -eq 0 ] || { echo "klioweb ended with status $status on SIGTERM" >&2; cat "$log" >&2; exit 1; }
EOF
cp "$here/../e2e/e2e_poll.sh" "$work/poll.sh"
timeout 120 unshare --mount --propagation private --net --pid --fork --kill-child -- \
    bash "$work/serve.sh" "$root" "$kb" "$listen" "$work/klioweb.log" "$work/page.html" \
    "$(unit_value User)" "$(unit_value Group)" "$(unit_value UMask)" \
    "$(unit_value WorkingDirectory)" "${env_args[@]}" -- "${argv[@]}" ||
    fail "klioweb as the service"
grep -qi '^content-type: text/html' "$work/page.html.headers" || fail "the first page is no HTML"
grep -qi '<html' "$work/page.html" || fail "the first page is no HTML page"
# The knowledge base it serves: a subject of the demo on the first page or one link away.
subjects=$(in_root kliokb export "$kb" | sed -n 's/^# Предмет: //p')
[ -n "$subjects" ] || fail "kliokb export names no subject of the demo"
found=no
while IFS= read -r subject; do
    grep -qF -- "$subject" "$work"/page.html* && found=yes
done <<<"$subjects"
[ "$found" = yes ] || fail "klioweb's pages name no subject of $kb ($(echo $subjects))"
[ -s "$work/klioweb.log" ] || fail "klioweb logged no request"
stamp >"$work/after-server"
# Reading pages writes nothing; only a rating test would write jurnal.txt.
diff "$work/before-server" "$work/after-server" || fail "klioweb changed $kb by serving pages"
ok "klioweb as klio on $listen served $kb (first page $(wc -c <"$work/page.html") bytes) and ended on SIGTERM"

# --- The desktop packages install too, beside the server's. ---
mapfile -t desktop_debs < <(debs_of "${desktop_packages[@]}")
apt_in_root install "${desktop_debs[@]}" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "apt-get install of ${desktop_packages[*]}"; }
in_root klio --version >"$work/version.log" 2>&1 || { cat "$work/version.log"; fail "klio --version"; }
for program in "${programs[@]}"; do
    [ -x "$root/usr/bin/$program" ] || fail "$program is not installed"
    [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "$program has no manual page"
done
for file in /usr/share/applications/klio.desktop /usr/share/icons/hicolor/scalable/apps/klio.svg \
    /usr/share/klio/help.txt /usr/share/klio/klio-help.txt /usr/share/doc/kliokb/export_format.md.gz; do
    [ -f "$root$file" ] || fail "$file is not installed"
done
ok "apt installs ${desktop_packages[*]}; every program has its manual page"

# --- A teacher's work survives a reinstall, a removal, a purge and a new install. ---
# A mark changed, a lesson's store grown and a second knowledge base beside the first.
printf '\x5a' | dd of="$root$kb/jurnal.txt" bs=1 seek=1000 conv=notrunc status=none
printf 'teacher' >>"$root$kb/urok.txt"
mkdir -p "$root$kb/physics"
echo 'lesson' >"$root$kb/physics/notes.txt"
chown -R 0:0 "$root$kb/physics"
manifest() { (cd "$root$kb" && find . -printf '%p %U %G %m %s\n' | sort && find . -type f -exec md5sum '{}' + | sort); }
manifest >"$work/teacher"
same_base() { manifest | diff "$work/teacher" - >/dev/null || fail "$1 changed the knowledge base"; }

in_root dpkg -i "$(debs_of klioweb)" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "reinstall"; }
same_base "a reinstall of klioweb (an upgrade to its maintainer scripts)"
ok "a reinstall keeps the knowledge base"
apt_in_root remove "${server_packages[@]}" "${desktop_packages[@]}" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "apt-get remove"; }
[ ! -e "$root/usr/bin/klioweb" ] || fail "klioweb is still installed after apt-get remove"
same_base "apt-get remove"
in_root getent passwd klio >/dev/null || fail "removal deleted the user klio, who owns $kb"
ok "apt-get remove keeps the knowledge base and its user"
# dpkg, since apt no longer knows the packages that kept no configuration.
in_root dpkg --purge "${server_packages[@]}" "${desktop_packages[@]}" >"$work/dpkg.log" 2>&1 ||
    { tail -30 "$work/dpkg.log"; fail "dpkg --purge"; }
[ ! -e "$root/etc/default/klioweb" ] || fail "purge left /etc/default/klioweb"
same_base "a purge"
ok "a purge keeps a knowledge base that holds files"
apt_in_root install "${server_debs[@]}" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "install after purge"; }
same_base "a new install over a teacher's base"
ok "a new install leaves a teacher's base alone (the demo only goes into no base)"
