#!/usr/bin/env python3
"""cairnmill-build --list --json on Freedoom's IWADs: the JSON parses, follows the schema in
docs/, and says what the text listing says, level by level. Arguments: the build folder,
the source folder."""
import json
import os
import re
import subprocess
import sys

import jsonschema

GAMES = ["/usr/share/games/doom/freedoom1.wad", "/usr/share/games/doom/freedoom2.wad"]
LINE = re.compile(r"^(\S+)\s+(\S+)\s+(\d+) lumps?\s+(\d+) bytes(  GL nodes)?"
                  r"(  copy (\d+) of (\d+), (the one played|not played))?(  (.*))?$")


def run(tool, *arguments):
    done = subprocess.run([tool, *arguments], capture_output=True, check=True)
    return done.stdout


def counts(column):
    """The text column "47 textures (3 own), 12 flats (1 own)" as the JSON's numbers."""
    found = re.match(r"^(\d+) textures \((\d+) own\), (\d+) flats \((\d+) own\)$", column or "")
    if not found:
        return None
    return dict(zip(["textures", "own_textures", "flats", "own_flats"], map(int, found.groups())))


def text_levels(text):
    lines = text.decode().splitlines()
    head = re.match(r"^(.*): (IWAD|PWAD), (\d+) lumps?, (\d+) levels?$", lines[0])
    levels = []
    for line in lines[1:]:
        if line.startswith("  complevel: "):  # the compatibility level under a level
            levels[-1]["complevel"] = line[len("  complevel: "):]
            continue
        if line.startswith("  "):  # a note under a level
            continue
        match = LINE.match(line)
        if not match:
            raise AssertionError("unexpected line: " + line)
        copy, copies = (int(match[7]), int(match[8])) if match[6] else (1, 1)
        levels.append({"map": match[1], "format": match[2], "lumps": int(match[3]),
                       "bytes": int(match[4]), "gl_nodes": bool(match[5]), "copy": copy,
                       "copies": copies, "played": copy == copies,
                       "resources": counts(match[11])})
    return head, levels


def main():
    tool = os.path.join(sys.argv[1], "cairnmill-build")
    with open(os.path.join(sys.argv[2], "docs", "cairnmill-build.schema.json")) as schema:
        validator = jsonschema.Draft202012Validator(json.load(schema))
    missing = [game for game in GAMES if not os.path.exists(game)]
    if missing:
        print("install Debian's freedoom:", *missing)
        return 77
    for game in GAMES:
        data = json.loads(run(tool, "--list", game, "--json"))
        validator.validate(data)
        head, levels = text_levels(run(tool, "--list", game))
        assert data["schema"] == 4, data["schema"]
        assert data["file"] == head[1] == game, (data["file"], head[1])
        assert data["type"] == head[2] == "IWAD", data["type"]
        assert data["lumps"] == int(head[3]), (data["lumps"], head[3])
        assert len(data["levels"]) == int(head[4]) == len(levels)
        # The notes (UMAPINFO facts) are checked with the UMAPINFO work; here the levels.
        assert all(isinstance(level.pop("notes"), list) for level in data["levels"])
        # The compatibility level in the text's words.
        for level in data["levels"]:
            need = level["complevel"]
            level["complevel"] = (need["family"] + ": no compatibility level plays it"
                                  if need["family"] else
                                  need["level"] + (" (" + need["reason"] + ")" if need["reason"]
                                                   else ""))
        # The text shows textures and flats; the JSON adds patches and music.
        for level in data["levels"]:
            if level["resources"]:
                assert level["resources"].pop("patches") >= 0
                assert level["resources"].pop("music") in (0, 1)
        assert data["levels"] == levels, game
        assert len(levels) >= 32, len(levels)
        assert all(level["resources"] for level in levels), "Freedoom's levels use textures"
        print(game, "holds", len(levels), "levels; JSON and text agree")
    # Both games at once: an array of the two listings, valid too.
    both = json.loads(run(tool, "--list", "--json", *GAMES))
    validator.validate(both)
    assert [listing["file"] for listing in both] == GAMES
    return 0


if __name__ == "__main__":
    sys.exit(main())
