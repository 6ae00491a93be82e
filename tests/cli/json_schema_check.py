#!/usr/bin/env python3
"""Validates JSON files against docs/cairnmill-build.schema.json with Debian's
python3-jsonschema. Prints nothing and exits 0 when every file is valid; otherwise says what
is wrong and exits 1. Arguments: the schema, then the files."""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator = jsonschema.Draft202012Validator(schema)
    wrong = 0
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as data_file:
            data = json.load(data_file)
        for error in validator.iter_errors(data):
            print(f"{path}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
            wrong += 1
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
