#!/usr/bin/env bash
# Regenerates everything under assets/, and the application icons in desktop/icons/ and web/icons/,
# from the sources in assets-src/.
# Needs python3, librsvg2-bin (rsvg-convert), ImageMagick and sox; the fonts
# are copied from Debian's fonts-quicksand, and fonts-comfortaa.
# The outputs are committed, so a normal build never runs this. Running it
# twice gives byte-identical files.
set -euo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$src")"
out="$root/assets"
export SOURCE_DATE_EPOCH=0 LC_ALL=C TZ=UTC

step() { printf '== %s\n' "$*"; }

# --- text assets -------------------------------------------------------------
step text
mkdir -p "$out/config"
cp "$src/text/phases.xml" "$out/phases.xml"
cp "$src/text/config.ini" "$out/config/config.ini"
cp "$src/text/theme.ini" "$out/config/theme.ini"
cp "$src/text/ranks.txt" "$out/ranks.txt"

if [ "${1:-}" = "--text-only" ]; then exit 0; fi

# --- fonts -------------------------------------------------------------------
# TrueType-outline fonts (the engine rasterises glyf outlines), shipped under
# the file names the game asks for, each with its licence beside it. The
# files are copied unchanged.
step fonts
mkdir -p "$out/fonts"
tt=/usr/share/fonts/truetype
cp "$tt/quicksand/Quicksand-Bold.ttf" "$out/fonts/gidole.otf"
cp "$tt/comfortaa/Comfortaa-Bold.ttf" "$out/fonts/GOGOIA.otf"
cp "$tt/quicksand/Quicksand-Regular.ttf" "$out/fonts/norwester.otf"
cp /usr/share/doc/fonts-quicksand/copyright "$out/fonts/gidole.LICENSE.txt"
cp /usr/share/doc/fonts-comfortaa/copyright "$out/fonts/GOGOIA.LICENSE.txt"
cp /usr/share/doc/fonts-quicksand/copyright "$out/fonts/norwester.LICENSE.txt"
cat > "$out/fonts/README.txt" <<'TXT'
Fonts of the game (copied unchanged, renamed to the file names the code uses):
  gidole.otf     Quicksand Bold          (SIL Open Font License 1.1, see gidole.LICENSE.txt)
  GOGOIA.otf     Comfortaa Bold          (SIL Open Font License 1.1, see GOGOIA.LICENSE.txt)
  norwester.otf  Quicksand Regular       (SIL Open Font License 1.1, see norwester.LICENSE.txt)
All three use TrueType (glyf) outlines.
TXT

# --- sounds ------------------------------------------------------------------
step sounds
rm -rf "$out/soundranger"
bash "$src/sounds/make_sounds.sh" "$out/soundranger"

if [ "${1:-}" = "--no-pictures" ]; then exit 0; fi

# --- pictures and sprite sheets ---------------------------------------------
# art/*.py write every picture as SVG (kept in svg/ for review); render.sh turns
# them into PNGs at twice their on-screen size; pack_sheet.py packs the frames of
# the sprite sheets.
step pictures
rm -rf "$src/svg"
python3 "$src/art/art.py" "$src/svg"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
bash "$src/render.sh" "$src/svg" "$stage"
rm -rf "$out/sprites" "$out/effects" "$out/menuUI" "$out/unlockables" "$out/menu.png" "$out/menu.plist"
for d in sprites effects menuUI unlockables; do
  mkdir -p "$out/$d"
  cp "$stage/$d"/*.png "$out/$d/"
done

# The application icon: installed with the game, never opened by it, so it lives beside the
# desktop entry rather than under assets/.
rm -rf "$root/desktop/icons"
cp -r "$stage/icons" "$root/desktop/icons"
mkdir -p "$root/desktop/icons/scalable"
cp "$src/svg/icons/lumora.svg" "$root/desktop/icons/scalable/lumora.svg"
# The web page's icons, named by its manifest (web/manifest.webmanifest).
rm -rf "$root/web/icons"
cp -r "$stage/webicons" "$root/web/icons"

step sheets
# Everything the board draws shares the tile sheet (items, their effects, trails, lost-item markers,
# the hand, the burst particle), so a board full of specials draws in one call; the pictures are
# also shipped one by one for whatever shows one of them alone.
cp "$out/effects"/*.png "$stage/frames/sprites/tiles/"
for f in trail deadIndicator deathLine hand; do
  cp "$out/sprites/$f.png" "$stage/frames/sprites/tiles/"
done
python3 "$src/pack_sheet.py" "$stage/frames/sprites/tiles" "$out/sprites/tiles.png" "$out/sprites/tiles.plist"
python3 "$src/pack_sheet.py" "$stage/frames/menu" "$out/menu.png" "$out/menu.plist"
# The objects list draws its nine pictures and the lock from one sheet (few draw calls); the
# single files stay for whatever shows one picture alone.
mkdir -p "$stage/frames/objects"
cp "$out/unlockables"/o_*.png "$out/unlockables/locked.png" "$stage/frames/objects/"
python3 "$src/pack_sheet.py" "$stage/frames/objects" "$out/unlockables/objects.png" "$out/unlockables/objects.plist"

# The game's heads-up pictures, also shipped one by one: on one sheet the HUD draws in few calls.
mkdir -p "$stage/frames/hud"
for f in gravitywave life_0 life_1 life_2 life_3 life_4 pauseIcon icon_back icon_forward trackpad icon_play \
         icon_replay icon_replay_white notbg icon_time; do
  cp "$out/sprites/$f.png" "$stage/frames/hud/"
done
# The trackpad's touch hints and the first lesson's picture draw over the trackpad, so on its sheet
# they add no draw call to play or to the first lesson.
for f in touchEffect trackPadEffect tut_0; do
  cp "$out/menuUI/$f.png" "$stage/frames/hud/"
done
# The pictures the banners show (an object found, an item unlocked, a special's arrival) sit on the
# banner's sheet: a banner then draws its plate and picture in one call. Named by folder and file
# ("sprites/supernova.png"), as the tile sheet has a "supernova.png" of its own.
mkdir -p "$stage/frames/hud/unlockables"
for f in canis crab_nebula hoags proxima sombrero supernova; do
  cp "$out/unlockables/$f.png" "$stage/frames/hud/unlockables/"
done
cp "$out/unlockables"/o_*.png "$stage/frames/hud/unlockables/"
# The game-over panel's share button and star strip draw with the replay button and the banners.
# The strip's dimmed part (the stars above the player's rank) is a frame of its own: grey at 0.45
# of the lit picture's luminance, at 0.55 of its opacity, drawn beside the lit part's cut.
cp "$out/sprites/button_share.png" "$out/sprites/go_stars.png" "$stage/frames/hud/"
convert "$out/sprites/go_stars.png" -channel RGB -fx "(0.299*r+0.587*g+0.114*b)*0.45/0.55" \
  -channel A -fx "a*0.55" +channel -strip -define png:exclude-chunks=date,time \
  "PNG32:$stage/frames/hud/go_stars_dim.png"
# A swipe's wave sweeps over the board just before the lives and the wave icons draw: on their
# sheet it adds no call of its own (a game over under a banner has none to spare).
cp "$out/sprites/gravityWaveEffect.png" "$stage/frames/hud/"
mkdir -p "$stage/frames/hud/sprites"
for f in supernova black gammaray; do
  cp "$out/sprites/$f.png" "$stage/frames/hud/sprites/"
done
python3 "$src/pack_sheet.py" "$stage/frames/hud" "$out/sprites/hud.png" "$out/sprites/hud.plist"

# The title menu's icons, title and unlockable pictures, also shipped one by one; the frames are
# named by their asset paths (an unlockable's "supernova.png" must not clash with the tile's).
menu_frames="$stage/frames/title_menu/assets"
mkdir -p "$menu_frames/sprites" "$menu_frames/unlockables"
for f in icon_settings icon_time icon_objects icon_list icon_stats icon_play title; do
  cp "$out/sprites/$f.png" "$menu_frames/sprites/"
done
for f in canis crab_nebula hoags proxima sombrero supernova; do
  cp "$out/unlockables/$f.png" "$out/unlockables/${f}_locked.png" "$menu_frames/unlockables/"
done
python3 "$src/pack_sheet.py" "$stage/frames/title_menu" "$out/sprites/title_menu.png" "$out/sprites/title_menu.plist"

# The background, which a window drawing it whole decodes before its first frame, written without
# row filters: the same pixels, decoded in about two thirds of the time.
python3 "$src/unfiltered_png.py" "$out/sprites/bg.png"
# The two screen-filling backgrounds also at the density the 540 x 960 window draws them (the
# picture's rows halved; the overlays' backdrop halved both ways), decoded there instead of the
# whole picture: the same pixels as halving it in the game.
python3 "$src/half_density.py" "$out/sprites/bg.png" 0 1
python3 "$src/half_density.py" "$out/sprites/bg_dark.png" 1 1
# What the 540 x 960 title screen decodes before its first frame, unfiltered and in stored blocks:
# the same pixels, copied into place instead of inflated.
python3 "$src/unfiltered_png.py" --stored "$out/sprites/title_menu.png" "$out/sprites/tiles.png" \
  "$out/sprites/gamefield.png" "$out/sprites/go_bg_title.png" "$out/sprites/bg@half.png"
step done
