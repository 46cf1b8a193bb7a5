#!/usr/bin/python3
"""Checks JSON reports against the schema: validate_report_json.py SCHEMA FILE...

Each file is read as strict UTF-8, so a byte that is not well-formed fails
here before the schema is asked."""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failed = False
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    for error in validator.iter_errors(document):
        failed = True
        where = "/".join(str(p) for p in error.absolute_path)
        print(f"{path}: {where}: {error.message[:300]}")
print("invalid" if failed else f"valid: {len(sys.argv) - 2} files")
sys.exit(1 if failed else 0)
