#!/usr/bin/env bash
# InstallTest.sh CMAKE BUILD_DIR SOURCE_DIR: installs the build into a DESTDIR under a temporary
# folder, checks the tree a player gets (executable, every asset the game opens and nothing else
# there, desktop entry, software-centre entry, icons, no tests) and runs the installed game headless
# from a folder outside the source tree, with nothing pointing it at its assets.
set -uo pipefail
cmake_cmd="$1"
build="$2"
source="$3"

tmp="$(mktemp -d /tmp/lumora-install-test.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
prefix=/opt/lumora
root="$tmp/root$prefix"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! DESTDIR="$tmp/root" "$cmake_cmd" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

# --- the tree ---------------------------------------------------------------------------------
[ -x "$root/bin/lumora" ] || fail "no executable bin/lumora"
[ "$(ls "$root/bin")" = "lumora" ] || fail "bin/ holds more than the game: $(ls "$root/bin" | tr '\n' ' ')"

# The assets are exactly the source tree's, less the fonts' licence texts (those go to the
# documentation): a file missing here breaks the installed game the first time it is asked for.
(cd "$source/assets" && find . -type f ! -name '*LICENSE*' ! -name 'README*' | sort) >"$tmp/want.txt"
(cd "$root/share/lumora/assets" 2>/dev/null && find . -type f | sort) >"$tmp/got.txt"
if ! diff "$tmp/want.txt" "$tmp/got.txt" >"$tmp/assets.diff"; then
  fail "installed assets differ from the ones the game opens:"
  cat "$tmp/assets.diff" >&2
fi
for f in phases.xml config/config.ini sprites/tiles.plist sprites/tiles.png fonts/gidole.otf \
         soundranger/pop_20.wav; do
  cmp -s "$source/assets/$f" "$root/share/lumora/assets/$f" || fail "assets/$f is not the source's copy"
done
for f in gidole GOGOIA norwester; do
  [ -s "$root/share/doc/lumora/fonts/$f.LICENSE.txt" ] || fail "no licence for the font $f"
done

if find "$root" \( -iname '*test*' -o -iname '*bench*' -o -iname '*fuzz*' \) | grep -q .; then
  fail "test, benchmark or fuzz files installed: $(find "$root" \( -iname '*test*' -o -iname '*bench*' -o -iname '*fuzz*' \) | tr '\n' ' ')"
fi

entry="$root/share/applications/lumora.desktop"
if [ ! -f "$entry" ]; then
  fail "no share/applications/lumora.desktop"
else
  grep -qx 'Exec=lumora' "$entry" || fail "the desktop entry does not start lumora"
  grep -qx 'Icon=lumora' "$entry" || fail "the desktop entry does not name the lumora icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
  else
    echo "note: desktop-file-validate not installed (desktop-file-utils); entry not validated" >&2
  fi
fi

metainfo="$root/share/metainfo/com.vendel.lumora.metainfo.xml"
if [ ! -f "$metainfo" ]; then
  fail "no share/metainfo/com.vendel.lumora.metainfo.xml (the software centre's entry)"
else
  grep -q '<launchable type="desktop-id">lumora.desktop</launchable>' "$metainfo" ||
    fail "the software centre's entry does not launch lumora.desktop"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$tmp/metainfo.log" 2>&1 ||
      { cat "$tmp/metainfo.log" >&2; fail "appstreamcli rejects the software centre's entry"; }
  else
    echo "note: appstreamcli not installed (appstream); software centre's entry not validated" >&2
  fi
fi

# A PNG's width and height are the two big-endian words after its IHDR tag (bytes 16..23).
png_size() {
  local hex
  hex="$(od -An -tx1 -j12 -N12 "$1" | tr -d ' \n')"
  [ "${hex:0:8}" = "49484452" ] || { echo "not-a-png"; return; }
  echo "$((16#${hex:8:8}))x$((16#${hex:16:8}))"
}
for size in 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/lumora.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
  else
    got="$(png_size "$icon")"
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
  fi
done
svg="$root/share/icons/hicolor/scalable/apps/lumora.svg"
grep -q '<svg' "$svg" 2>/dev/null || fail "no scalable icon"

# --- the installed game, on its own -----------------------------------------------------------
# Started from a folder outside the source tree, with no LUMORA_ASSETS and no --assets: it must
# find its assets beside itself (not the source tree's, which it would announce) and keep its
# progress under $XDG_DATA_HOME/lumora.
(cd "$root" && find . | sort) >"$tmp/tree-before.txt"
mkdir -p "$tmp/cwd" "$tmp/data-home"
(cd "$tmp/cwd" && env -u LUMORA_ASSETS XDG_DATA_HOME="$tmp/data-home" \
  "$root/bin/lumora" --headless --frames 30 --seed 1 >"$tmp/run.out" 2>"$tmp/run.err")
rc=$?
[ "$rc" -eq 0 ] || { fail "the installed game exited $rc"; cat "$tmp/run.err" >&2; }
if grep -q "source tree" "$tmp/run.err"; then
  fail "the installed game read the source tree's assets, not its own:"
  cat "$tmp/run.err" >&2
fi
grep -qi "warn\|error\|runtime error\|Sanitizer" "$tmp/run.err" && { fail "the run logged a problem:"; cat "$tmp/run.err" >&2; }
[ -s "$tmp/data-home/lumora/settings.sqlite" ] || fail "no settings store in \$XDG_DATA_HOME/lumora"
(cd "$root" && find . | sort) >"$tmp/tree-after.txt"
diff -q "$tmp/tree-before.txt" "$tmp/tree-after.txt" >/dev/null || fail "the run wrote into the installed tree"
[ -z "$(ls -A "$tmp/cwd")" ] || fail "the run left files in its working folder: $(ls -A "$tmp/cwd")"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install tree and installed run: ok"
