"""The fleet page of 1,000 reports in a real browser:

  page_test.py VEYRANT WORKDIR

Makes 1,000 JSON reports from this machine's own (each its own name and
address, some with other memory, another system, a printer more; one
machine twice, a day apart; one whose texts are markup and script), writes
`veyrant --summary --format html` of them and checks the page with
check_page.py.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_page  # noqa: E402  (beside this file)

COUNT = 1000
HOSTILE = "</pre><script>window.pwned = 1</script><img src=x onerror=\"window.pwned = 2\">"

exe, work = sys.argv[1], sys.argv[2]
if check_page.missing():
    print(f"page: {check_page.missing()} missing, skipped", file=sys.stderr)
    sys.exit(77)
shutil.rmtree(work, ignore_errors=True)
reports = os.path.join(work, "reports")
os.makedirs(reports)

base = json.loads(subprocess.run([exe, "--report", "--format", "json"], check=True,
                                 capture_output=True).stdout)


def with_values(document, values):
    """The document with the values of these labels replaced, where it has them."""
    document = json.loads(json.dumps(document))
    for section in document["sections"]:
        for entry in section["entries"]:
            if entry.get("label") in values and "value" in entry:
                entry["value"] = values[entry["label"]]
                entry.pop("raw", None)
    return document


for i in range(COUNT):
    name = f"ws{i:04d}"
    values = {"Computer Name": name, "IP Host Name": name,
              "IP Addres": f"10.1.{i // 256}.{i % 256}"}
    if i % 10 == 3:
        values["Physical Memory Total"] = "7 945 Mb"
    if i % 25 == 5:
        values["Physical Memory Total"] = f"{31 + i % 7} 780 Mb"
    if i % 50 == 7:
        values["Operating System"] = "Microsoft Windows XP (Whistler)  Service Pack 2"
    if i == 11:
        values["User Name"] = HOSTILE
    document = with_values(base, values)
    if i % 100 == 9:
        document["sections"][-1]["entries"].append(
            {"label": "Printer(9)", "value": f"Floor{i}  (HP LaserJet 4)"})
    if i == 11:
        document["sections"][3]["entries"].append({"line": "EVIL=" + HOSTILE})
    with open(os.path.join(reports, name + ".json"), "w", encoding="utf-8") as out:
        json.dump(document, out)
# The last machine again, a day later: its history is on the page too.
later = with_values(base, {"Computer Name": f"ws{COUNT - 1:04d}", "Physical Memory Total": "1 Mb"})
with open(os.path.join(reports, "later.json"), "w", encoding="utf-8") as out:
    json.dump(later, out)

page = os.path.join(work, "fleet.html")
files = sorted(os.path.join(reports, f) for f in os.listdir(reports))
with open(page, "wb") as out:
    status = subprocess.run([exe, "--summary", "--format", "html"] + files, stdout=out).returncode
if status != 1:
    sys.exit(f"page: --summary --format html exit {status}")
problems = check_page.check(page, len(files), HOSTILE)
for p in problems:
    print("page:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
