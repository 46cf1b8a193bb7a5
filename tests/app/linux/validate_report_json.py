#!/usr/bin/python3
"""Checks JSON reports against the schema:
  validate_report_json.py [--saved] SCHEMA FILE...

Each file is read as strict UTF-8, so a byte that is not well-formed fails
here before the schema is asked. --saved: reports that another version may
have saved, whose list of sections is that version's; every section and line
still has the shape the schema gives it."""
import json
import sys

import jsonschema

args = sys.argv[1:]
saved = args[:1] == ["--saved"]
if saved:
    args = args[1:]
schema = json.load(open(args[0], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
if saved:
    for key in ("if", "then"):
        schema.pop(key)
validator = jsonschema.Draft202012Validator(schema)
failed = False
files = args[1:]
for path in files:
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    for error in validator.iter_errors(document):
        failed = True
        where = "/".join(str(p) for p in error.absolute_path)
        print(f"{path}: {where}: {error.message[:300]}")
print("invalid" if failed else f"valid: {len(files)} files")
sys.exit(1 if failed else 0)
