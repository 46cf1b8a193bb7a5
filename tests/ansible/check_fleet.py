"""Checks what the playbook left after a run over the test fleet.

  check_fleet.py VEYRANT WORKDIR STATUS "HEALTHY..." HOST=EXPECTED...

EXPECTED is "report" (the report arrives, on time) or KIND:WORDS (the host
is named as unreachable or failed, with one of the |-separated WORDS in the
reason). Then the
summary over the reports with --all must name exactly the lines whose values
differ, which this script works out on its own from the JSON; without --all
it leaves out some of those lines that have a label (an environment string's
label is its name), the ones that change by themselves, and names the rest.
"""
import json
import os
import re
import subprocess
import sys
from collections import defaultdict

exe, work, status, healthy = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split()
expected = dict(arg.split("=", 1) for arg in sys.argv[5:])
reports = os.path.join(work, "reports")
problems = []

try:
    tasks = json.load(open(os.path.join(work, "run.json")))["tasks"]
except (OSError, ValueError) as e:
    sys.exit(f"fleet: no record of the run ({e}); the playbook said:\n"
             + open(os.path.join(work, "run.err")).read()[-4000:]
             + open(os.path.join(work, "run.out")).read()[-4000:])


def task_results(name):
    return [t["hosts"] for t in tasks if t["name"] == name]


gathered = task_results("Gather them with the reason")
faults = gathered[0]["localhost"]["ansible_facts"]["veyrant_faults"] if gathered else None
if faults is None:
    problems.append("the playbook did not get to naming the hosts without a report")
    faults = {}
if any(want != "report" for want in expected.values()) == (status == 0):
    problems.append(f"the playbook's exit status {status} with faults {faults}")

for host, want in expected.items():
    if want == "report":
        if host in faults:
            problems.append(f"{host}: named as faulty: {faults[host]}")
        continue
    kind, words = want.split(":", 1)
    fault = faults.get(host)
    if fault is None:
        problems.append(f"{host}: not named, expected {kind}")
    elif not fault.startswith(kind + ":") or not any(
        w.lower() in fault.lower() for w in words.split("|")
    ):
        problems.append(f"{host}: named as '{fault}', expected {kind} with '{words}'")
for host in faults:
    if host not in expected:
        problems.append(f"{host}: named as faulty: {faults[host]}")

# Each report arrived, from the host it names.
arrived = healthy + [h for h, want in expected.items() if want == "report"]
documents = {}
for host in arrived:
    path = os.path.join(reports, host + ".json")
    if not os.path.exists(path):
        problems.append(f"{host}: no report")
        continue
    documents[host] = json.load(open(path))
    general = {e.get("label"): e.get("value") for e in documents[host]["sections"][0]["entries"]}
    if general.get("Computer Name") != host:
        problems.append(f"{host}: report names {general.get('Computer Name')}")
for name in sorted(os.listdir(reports)) if os.path.isdir(reports) else []:
    if name[:-5] not in arrived:
        problems.append(f"a report from {name}, which should have given none")

# The report on the host with the hung print server kept its own deadline.
for result in task_results("Write the report"):
    for host, r in result.items():
        if expected.get(host) == "report":
            h, m, s = r.get("delta", "9:0:0").split(":")
            seconds = int(h) * 3600 + int(m) * 60 + float(s)
            print(f"fleet: the report on {host} (print server hung) took {seconds:.1f} s")
            if seconds >= 15:
                problems.append(f"{host}: the report took {seconds:.1f} s")


# The lines that differ, worked out from the JSON as --compare matches them.
def keyed(document):
    seen = defaultdict(int)
    ordinal = defaultdict(int)
    for section in document["sections"]:
        s = section["name"]
        yield f"[{s}]", "", False
        for e in section["entries"]:
            group = e["group"] + " " if "group" in e else ""
            labelled = False
            if "label" in e:
                key, value = group + e["label"], e.get("value", "Error " + e.get("error", ""))
                labelled = "value" in e
            elif "error" in e:
                key, value = group + "Error " + e["error"], ""
            elif "header" in e:
                h = e["header"]
                block = s == "Drives" and h.startswith("Drive ") and h.endswith(":")
                key, value = h if block else f"[{h}]", ""
            elif s == "Environment":
                key, _, value = e["line"].partition("=")
                labelled = True  # the variable's name is its label
            elif s == "Ports":
                key, _, value = e["line"].partition("\t")
            elif e.get("group") in ("Months", "Days"):
                ordinal[e["group"]] += 1
                key, value = group + str(ordinal[e["group"]]), e["line"]
            else:
                key, value = group + e["line"], ""
            key = f"[{s}] {key}"
            seen[key] += 1
            yield key + (f" #{seen[key]}" if seen[key] > 1 else ""), value, labelled


values = defaultdict(dict)
labelled = set()
for host, document in documents.items():
    for key, value, has_label in keyed(document):
        values[key][host] = value
        if has_label:
            labelled.add(key)
differing = {
    key
    for key, by_host in values.items()
    if len(by_host) < len(documents) or len(set(by_host.values())) > 1
}


def summary(*options):
    run = subprocess.run(
        [exe, "--summary", "--format", "json", *options]
        + [os.path.join(reports, h + ".json") for h in sorted(documents)],
        capture_output=True,
    )
    if run.returncode != 1:
        problems.append(f"--summary {' '.join(options)} exit {run.returncode}: {run.stderr.decode()}")
        return None
    return json.loads(run.stdout)


everything, named = summary("--all"), summary()
if everything is not None and named is not None:
    listed_all = {d["key"] for d in everything["differences"]}
    for key in sorted(differing - listed_all):
        problems.append(f"--summary --all leaves out {key}")
    for key in sorted(listed_all - differing):
        problems.append(f"--summary --all names {key}, the same on all")
    listed = {d["key"] for d in named["differences"]}
    for key in sorted(listed - listed_all):
        problems.append(f"--summary names {key}, which --all does not")
    # What changes by itself is the program's to say; it can only be a line with a label.
    left_out = listed_all - listed
    for key in sorted(left_out - labelled):
        problems.append(f"--summary leaves out {key}, which has no label")
    # Each session's shell sets these anew: they are no difference between the hosts.
    for key in sorted(listed & {f"[Environment] {v}" for v in ("_", "PWD", "OLDPWD", "SHLVL")}):
        problems.append(f"--summary names {key}, which a shell sets for each process")
    for d in named["differences"]:
        if d["key"] == "[General] Computer Name":
            machines = {m for v in d["values"] for m in v.get("machines", [])}
            if machines != set(documents):
                problems.append(f"--summary names the machines {sorted(machines)}")
    if "[General] Computer Name" not in listed:
        problems.append("--summary leaves out the computer names")
    print(f"fleet: --summary over {len(documents)} reports names {len(listed)} lines:",
          ", ".join(sorted(listed)))
    print(f"fleet: and leaves out {len(left_out)} that change by themselves:",
          ", ".join(sorted(left_out)))

for p in problems:
    print("fleet:", p, file=sys.stderr)
print("fleet: faults named:", json.dumps(faults, indent=1))
sys.exit(1 if problems else 0)
