"""Writes a compile database with an entry for each source alone: the libraries and programs compile
theirs a few to a unit (cmake/CompileTogether.cmake), and each such source takes its unit's command.

    each-source-commands.py BUILD/compile_commands.json SOURCE_ROOT OUTPUT_FOLDER
"""
import json
import os
import re
import shlex
import sys

INCLUDED = re.compile(r'^#include "([^"]+)"$', re.MULTILINE)
MARK = "// Made by cmake/CompileTogether.cmake."


def main():
    database, root, output = sys.argv[1:]
    with open(database, encoding="utf-8") as file:
        entries = json.load(file)
    alone = []
    for entry in entries:
        unit = entry["file"]
        text = ""
        if unit.endswith(".cpp"):
            with open(unit, encoding="utf-8", errors="replace") as file:
                text = file.read()
        if not text.startswith(MARK):
            alone.append(entry)
            continue
        for relative in INCLUDED.findall(text):
            source = os.path.join(root, relative)
            words = [source if word == unit else word for word in shlex.split(entry["command"])]
            alone.append({"directory": entry["directory"], "command": shlex.join(words), "file": source})
    os.makedirs(output, exist_ok=True)
    with open(os.path.join(output, "compile_commands.json"), "w", encoding="utf-8") as file:
        json.dump(alone, file, indent=1)


if __name__ == "__main__":
    main()
