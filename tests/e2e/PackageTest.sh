#!/usr/bin/env bash
# PackageTest.sh DEB [CACHE_DIR]: installs the Debian package into a clean Debian 12 root (apt and
# what it needs, nothing more), runs the installed game headless there, removes it and requires
# that nothing of it is left. The package's dependencies come from Debian's mirror, as a player's
# apt would fetch them; they are installed first, so that the file lists compared before and after
# are those of the package alone.
#
# The root is made once a week with mmdebstrap (--variant=apt) from the mirrors apt is configured
# with, kept as a tarball in CACHE_DIR (default build/package) with apt's downloads and lists, and
# unpacked afresh for every run. Needs root (a chroot in a mount namespace of its own) and the
# network to the mirror.
set -euo pipefail
deb=$(realpath "$1")
cache=$(mkdir -p "${2:-build/package}" && cd "${2:-build/package}" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "PackageTest: needs root (it installs into a chroot)" >&2; exit 1; }

base=$cache/bookworm-apt.tar
if [ ! -s "$base" ] || [ -n "$(find "$base" -mtime +6)" ]; then
  echo "making a clean Debian 12 root (mmdebstrap --variant=apt)"
  # The host's own binary sources (one-line and deb822 entries), so that the root is made from the
  # mirrors this machine reaches.
  mapfile -t mirrors < <(
    grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk 'BEGIN { RS = ""; FS = "\n" } {
      t = u = s = c = ""
      for (i = 1; i <= NF; i++) {
        k = $i; sub(/:.*/, "", k); v = $i; sub(/^[^:]*:[ \t]*/, "", v)
        if (k == "Types") t = v; else if (k == "URIs") u = v; else if (k == "Suites") s = v; else if (k == "Components") c = v
      }
      if (t ~ /(^| )deb( |$)/) { n = split(u, us, " "); m = split(s, ss, " ")
        for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print "deb " us[a] " " ss[b] " " c }
    }')
  [ ${#mirrors[@]} -gt 0 ] || mirrors=("http://deb.debian.org/debian")
  partial=$cache/bookworm-apt.partial.tar # mmdebstrap picks the format by the ending
  rm -rf "$partial"
  mmdebstrap --variant=apt --quiet bookworm "$partial" "${mirrors[@]}"
  mv "$partial" "$base"
fi

tmp=$(mktemp -d /tmp/lumora-package-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
mkdir -p "$root" "$cache/apt-archives/partial" "$cache/apt-lists/partial"
tar -xf "$base" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/lumora.deb"

cat >"$root/tmp/inside.sh" <<'INSIDE'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
fail() { echo "FAIL: $*" >&2; exit 1; }
# Every path of the root but the kernel's, the temporary folders and apt's downloads (kept between
# runs), with its type.
snapshot() {
  find / \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/tmp \
            -o -path /var/cache/apt/archives -o -path /var/lib/apt/lists \) -prune -o -printf '%y %p\n' | sort
}
deb=/tmp/lumora.deb
apt-get update -qq
# The dependencies, as the package states them (the computed Depends and the Recommends, both of
# which apt installs), from the mirror.
needs="$(dpkg-deb -f "$deb" Depends), $(dpkg-deb -f "$deb" Recommends)"
apt-get satisfy -y -qq --no-install-recommends "$needs" >/tmp/satisfy.log 2>&1 || { cat /tmp/satisfy.log; fail "its dependencies cannot be installed"; }
snapshot >/tmp/before.txt

apt-get install -y -qq "$deb" >/tmp/install.log 2>&1 || { cat /tmp/install.log; fail "apt cannot install it"; }
[ "$(dpkg-query -W -f '${Status}' lumora)" = "install ok installed" ] || fail "not installed"
for f in /usr/bin/lumora /usr/share/lumora/assets/phases.xml /usr/share/applications/lumora.desktop \
         /usr/share/metainfo/com.vendel.lumora.metainfo.xml /usr/share/icons/hicolor/256x256/apps/lumora.png \
         /usr/share/icons/hicolor/scalable/apps/lumora.svg; do
  dpkg -S "$f" >/dev/null 2>&1 || fail "$f is not the package's"
done
[ "$(command -v lumora)" = /usr/bin/lumora ] || fail "lumora is not on the PATH"

# A player's run, from a folder of their own: the installed game finds its assets, opens its
# offscreen window and keeps its progress in the player's data folder (and Mesa its shader cache in
# the player's cache folder, which it finds from the password entry, not $HOME).
mkdir -p /tmp/player/work
(cd /tmp/player/work && HOME=/tmp/player XDG_DATA_HOME=/tmp/player/data XDG_CACHE_HOME=/tmp/player/cache SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
  lumora --headless --frames 30 --seed 1 --screenshot /tmp/player/last.png >/tmp/run.out 2>/tmp/run.err) || {
  rc=$?
  cat /tmp/run.err
  fail "the installed game exited $rc"
}
grep -qi "warn\|error\|source tree" /tmp/run.err && { cat /tmp/run.err; fail "the installed game logged a problem"; }
[ -s /tmp/player/data/lumora/settings.sqlite ] || fail "no settings store in the player's data folder"
[ -s /tmp/player/last.png ] || fail "no screenshot of the installed game"

apt-get purge -y -qq lumora >/tmp/purge.log 2>&1 || { cat /tmp/purge.log; fail "apt cannot remove it"; }
dpkg-query -W -f '${Status}' lumora 2>/dev/null | grep -q "installed\|config-files" && fail "dpkg still knows it: $(dpkg-query -W -f '${Status}' lumora)"
snapshot >/tmp/after.txt
if ! diff /tmp/before.txt /tmp/after.txt >/tmp/left.diff; then
  cat /tmp/left.diff >&2
  fail "the removal left the root different from before the install"
fi
echo "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')installed into a clean root, run, removed: nothing left ($(wc -l </tmp/before.txt) paths compared)"
INSIDE

started=$(date +%s)
unshare --mount --fork bash -c '
  set -e
  root=$1; cache=$2
  mount -t proc proc "$root/proc"
  mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
  mount --bind "$cache/apt-lists" "$root/var/lib/apt/lists"
  chroot "$root" /bin/bash /tmp/inside.sh
' bash "$root" "$cache"
cp "$root/tmp/player/last.png" "$cache/installed-run.png"
echo "package test: $(( $(date +%s) - started )) s in the root"
