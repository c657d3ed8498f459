#!/usr/bin/env bash
# Screenshots of the menu scene for docs/screens: tools/menu_screens.sh [OUTDIR]
# Serves a fresh picture pack on a free port, plays input scripts in the headless game on the
# wall clock (downloads arrive as on a device) and writes menu-*.png at 1080 x 2400, and the
# home page, the categories, one category and the difficulty panel at 1080 x 1920 as well; the
# calendar and the profile over a save file of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screens}"
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

build/puzzle-assets serve --pack "$work/pack" --port 0 >"$work/server.log" 2>&1 &
server=$!
url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's/^listening on //p' "$work/server.log")
  [ -n "$url" ] && break
  sleep 0.05
done
[ -n "$url" ] || { echo "the asset server did not start"; cat "$work/server.log"; exit 1; }

play() {  # play NAME SIZE ADS [DATE]: runs $work/NAME.txt on a data folder of its own
  XDG_CACHE_HOME="$work/cache" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    build/puzzle --headless --realtime --screen "$2" --data-dir "$work/data-$1" \
    --asset-server "$url/" --date "${4:-2024-03-05}" --ads "$3" --input "$work/$1.txt" >/dev/null 2>&1
}

for size in 1080x2400 1080x1920; do
  suffix=""
  [ "$size" = 1080x2400 ] || suffix="-$size"
  cat >"$work/pages.txt" <<EOF
420 screenshot $out/menu-home$suffix.png
420 tap MainButton(2)
480 screenshot $out/menu-categories$suffix.png
480 tap CategoriesButton(Animals)
720 screenshot $out/menu-category$suffix.png
720 tap MainButton(0)
780 tap MainScrollViewButton(0)
800 tap ChangeImagePuzzlePreviewLine
820 screenshot $out/menu-difficulty$suffix.png
821 quit
EOF
  play pages "$size" online=0
done

cat >"$work/panels.txt" <<EOF
420 tap SettingButton
440 screenshot $out/menu-settings.png
440 tap SettingButton/close
450 tap FreeCoinButton
470 screenshot $out/menu-present.png
470 tap WatchFreeCoinButton
840 tap AdClose
870 screenshot $out/menu-present-open.png
871 quit
EOF
play panels 1080x2400 fill=1

# A board started from the picture of the day and left: the same card then offers to go on.
cat >"$work/continue.txt" <<EOF
420 tap MainScrollViewButton(0)
440 tap StartButton
660 tap HomeButton
670 tap BackToHome
900 tap MainScrollViewButton(0)
930 screenshot $out/menu-continue.png
931 quit
EOF
play continue 1080x2400 online=0
# The calendar on the 14th with boards saved for three of its days (finished, half done, just
# started) and two other pictures, then the profile's two tabs with those boards.
mkdir -p "$work/data-daily"
python3 - "$url/" "$work/data-daily/SaveFile.json" <<'PY'
import json, sys
base, path = sys.argv[1], sys.argv[2]
month = base + "GameAssets/Quarnival/quarnival-Thumbnail/MonthofYear/March/March_%02d_1280x1280.jpg"
city = base + "GameAssets/Quarnival/quarnival-Thumbnail/CityAsset/CityAsset_%03d_1280x1280.jpg"
boards = [(month % 3, 100), (month % 7, 45), (month % 12, 5), (city % 4, 70), (city % 9, 100)]
slots = []
for i, (link, percent) in enumerate(boards):
    pieces = [{"isInRightSpot": True, "isInScroll": False, "currentPosX": 0, "currentPosY": 0,
               "rotateAngle": 0}] * percent
    slots.append({"rowNumber": 10, "slotIndex": i, "totalCornerNotInPos": 0, "totalCorner": 0,
                  "imageLink": link, "percentFinish": percent, "isRotating": False,
                  "puzzleDataList": pieces})
json.dump({"saveSlotList": slots}, open(path, "w"))
PY
cat >"$work/daily.txt" <<EOF
300 tap MainButton(1)
1100 screenshot $out/menu-daily.png
1100 tap MainButton(3)
1200 screenshot $out/menu-profile-inprogress.png
1200 tap CompletedButton
1300 screenshot $out/menu-profile-completed.png
1301 quit
EOF
play daily 1080x2400 online=0 2024-03-14
# The screenshots come out barely packed; ImageMagick, where there is one, packs them tighter.
if command -v convert >/dev/null; then
  for f in "$out"/menu-*.png; do
    convert "$f" -define png:compression-level=9 -define png:compression-filter=5 "$f.tmp.png"
    mv "$f.tmp.png" "$f"
  done
fi
ls "$out"/menu-*.png
