#!/usr/bin/env python3
"""Writes the game's picture catalogue: one JSON resource per category and one per month, in
assets/. Every link names a distinct picture of the pack that `puzzle-assets build` makes from
the same catalogue. Run it again after changing the counts below."""
import json
import os
import sys

SOURCE_HOST_PREFIX = "https://pictures.quarnival-catalogue.example/puzzles/"
CATEGORIES = ["CityAsset", "NatureAsset", "FlowerAsset", "FoodAsset", "AnimalAsset", "MacroAsset",
              "ArtAsset", "AnimeAsset", "LoveAsset", "FantasyAsset", "MusicAsset", "HolidaysAsset",
              "MinimalismAsset", "SmilesAsset", "SpaceAsset", "SportAsset", "WordAsset"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]
PER_CATEGORY = 72
PER_MONTH = 31  # one a day, short months too


def write(path, names):
    doc = {"ImageLink": [{"link": SOURCE_HOST_PREFIX + n} for n in names]}
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    for cat in CATEGORIES:
        write(os.path.join(assets, cat + ".json"),
              [f"{cat}_{i:03d}_300x300.jpg" for i in range(1, PER_CATEGORY + 1)])
    for month in MONTHS:
        write(os.path.join(assets, "MonthOfYear", month + ".json"),
              [f"{month}_{d:02d}_300x300.jpg" for d in range(1, PER_MONTH + 1)])


if __name__ == "__main__":
    main()
