"""Runs the fleet commands of README.md and docs/fleet.md as they are
written, from the top of a copy of the sources, against the test fleet:

  walkthrough.py VEYRANT ROOT WORKDIR INVENTORY "HOST..."

The first code block under each document's fleet heading runs in bash, in
a folder that holds what a clone holds at its top for these commands
(docs/ansible) and the fleet's inventory as hosts.ini, with veyrant on
PATH and none of the test's own Ansible settings. Then every HOST's report
must be in reports/<host>.json there and the playbook's folder must hold
none, the summary must count them, and the page that the commands write
must pass check_page.py.
"""
import os
import shutil
import subprocess
import sys

exe, root, work, inventory, hosts = sys.argv[1:6]
hosts = hosts.split()
sys.path.insert(0, os.path.join(root, "tests", "page"))
import check_page  # noqa: E402

BLOCKS = [("README.md", "## Many machines"), ("docs/fleet.md", "## In short")]


def first_block(path, heading):
    lines = open(os.path.join(root, path), encoding="utf-8").read().splitlines()
    code = []
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("    "):
            code.append(line[4:])
        elif code or line.startswith("#"):
            break
    return "\n".join(code) + "\n"


shutil.rmtree(work, ignore_errors=True)
clone, bin_dir = os.path.join(work, "clone"), os.path.join(work, "bin")
shutil.copytree(os.path.join(root, "docs", "ansible"), os.path.join(clone, "docs", "ansible"))
shutil.copy(inventory, os.path.join(clone, "hosts.ini"))
os.makedirs(bin_dir)
os.symlink(exe, os.path.join(bin_dir, "veyrant"))
env = {k: v for k, v in os.environ.items()
       if k not in ("ANSIBLE_CONFIG", "ANSIBLE_CALLBACK_PLUGINS", "ANSIBLE_CALLBACKS_ENABLED",
                    "FLEET_RECORD")}
env["PATH"] = bin_dir + ":" + env["PATH"]

problems = []
done = {}
for path, heading in BLOCKS:
    commands = first_block(path, heading)
    if not commands.strip():
        problems.append(f"{path}: no commands under '{heading}'")
        continue
    if commands in done.values():
        print(f"walkthrough: {path} runs the same commands as {next(k for k, v in done.items() if v == commands)}")
        continue
    done[path] = commands
    for left in ("reports", "fleet.html"):
        shutil.rmtree(os.path.join(clone, left), ignore_errors=True)
    run = subprocess.run(["bash", "-c", commands], cwd=clone, env=env, capture_output=True,
                         text=True)
    print(f"walkthrough: {path}, exit {run.returncode}:\n{commands}")
    name = os.path.basename(path)
    for kind, text in (("out", run.stdout), ("err", run.stderr)):
        with open(os.path.join(work, f"{name}.{kind}"), "w", encoding="utf-8") as log:
            log.write(text)
    arrived = sorted(os.listdir(os.path.join(clone, "reports"))) \
        if os.path.isdir(os.path.join(clone, "reports")) else []
    missing = [h for h in hosts if h + ".json" not in arrived]
    if missing:
        problems.append(f"{path}: no reports/<host>.json for {missing}; the commands said:\n"
                        + run.stdout[-3000:] + run.stderr[-3000:])
    if os.path.exists(os.path.join(clone, "docs", "ansible", "reports")):
        problems.append(f"{path}: reports went into docs/ansible/reports")
    if f"{len(arrived)} reports, " not in run.stdout:
        problems.append(f"{path}: the summary does not count {len(arrived)} reports:\n"
                        + run.stdout[-2000:] + run.stderr[-2000:])
    page = os.path.join(clone, "fleet.html")
    if not arrived or not os.path.exists(page):
        problems.append(f"{path}: no fleet.html of the reports")
    elif check_page.missing():
        print(f"walkthrough: {check_page.missing()} missing, the page is not looked at")
    else:
        problems += [f"{path}: fleet.html: {p}" for p in check_page.check(page, len(arrived))]

for p in problems:
    print("walkthrough:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
