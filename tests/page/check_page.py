"""Opens a page of `veyrant --summary --format html` in Debian's Chromium,
headless and offline, and checks it as a user would meet it:

  check_page.py PAGE MACHINES [HOSTILE]

MACHINES is the number of reports the page was made of; HOSTILE, a text
that one of them holds, must show as text and nothing in it may run. The
page must show its table of machines, sort it and filter it, show a
machine's report on a click, fetch nothing and log no error. How long it
took to show is printed, not judged. Exits 77 when Chromium, its driver or
Selenium is missing.
"""
import json
import os
import shutil
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

CHROMIUM, DRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"


def missing():
    """What the check needs and this machine lacks, or None."""
    if webdriver is None:
        return "python3-selenium"
    for tool in (CHROMIUM, DRIVER):
        if not os.access(tool, os.X_OK):
            return tool
    return None


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile, "--window-size=1280,1024"):
        options.add_argument(flag)
    # Chromium's sandbox cannot start for root.
    if os.getuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": True})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def check(page, machines, hostile=None):
    problems = []
    profile = tempfile.mkdtemp(prefix="veyrant-page-")
    driver = browser(profile)
    try:
        wait = WebDriverWait(driver, 60)
        driver.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                      upload_throughput=0)
        driver.get_log("performance")  # the start page's own, before ours
        started = time.monotonic()
        driver.get("file://" + os.path.abspath(page))
        wait.until(lambda d: d.execute_script("return document.readyState") == "complete")
        table = driver.find_element(By.ID, "machine-table")
        wait.until(lambda d: table.is_displayed())
        returned = time.monotonic() - started
        timing = driver.execute_script("""
            const nav = performance.getEntriesByType("navigation")[0];
            const paint = performance.getEntriesByType("paint")
                .filter(p => p.name === "first-contentful-paint")[0];
            return {load: nav.loadEventEnd, paint: paint ? paint.startTime : null,
                    bytes: nav.decodedBodySize};""")
        print(f"page: {machines} machines, {timing['bytes'] / 1e6:.1f} MB: first paint "
              f"{(timing['paint'] or 0) / 1000:.2f} s, loaded {timing['load'] / 1000:.2f} s, "
              f"shown to the driver in {returned:.2f} s")

        def rows():
            return table.find_elements(By.CSS_SELECTOR, "tbody tr")

        def visible():  # the rows shown, by their text
            return driver.execute_script(
                "return Array.from(document.querySelectorAll('#machine-table tbody tr'))"
                ".filter(r => r.offsetParent !== null).map(r => r.textContent)")
        if len(rows()) != machines:
            problems.append(f"{len(rows())} rows for {machines} machines")

        # Sorting by memory puts the rows in the order of their numbers, both ways.
        def memory_column():
            return [float(v) if v else None for v in driver.execute_script(
                "return Array.from(document.querySelectorAll('#machine-table tbody tr'))"
                ".map(r => r.cells[4].dataset.sort)")]
        first_before = visible()[0]
        memory_head = driver.find_element(By.XPATH, "//th[button[text()='Memory']]")
        memory_head.find_element(By.TAG_NAME, "button").click()
        numbers = [n for n in memory_column() if n is not None]
        if numbers != sorted(numbers):
            problems.append("sorting by memory does not put the rows in order")
        if memory_head.get_attribute("aria-sort") != "ascending":
            problems.append("the sorted column is not marked")
        memory_head.find_element(By.TAG_NAME, "button").click()
        numbers = [n for n in memory_column() if n is not None]
        if numbers != sorted(numbers, reverse=True):
            problems.append("sorting again does not reverse the order")
        if len(set(numbers)) > 1 and visible()[0] == first_before:
            problems.append("sorting did not change the first row")

        # Filtering shows the rows that have the words, and says how many.
        names = driver.execute_script(
            "return Array.from(document.querySelectorAll('#machine-table tbody tr a'))"
            ".map(a => a.textContent)")
        word = min(names, key=len)
        wanted = sum(1 for text in visible() if word.lower() in text.lower())
        search = driver.find_element(By.ID, "machine-filter")
        search.send_keys(word)
        wait.until(lambda d: len(visible()) == wanted)
        shown = driver.find_element(By.ID, "machines-shown").text
        if shown != f"{wanted} of {machines} machines shown" or wanted == machines:
            problems.append(f"filtering by {word!r}: {len(visible())} rows shown, '{shown}'")
        search.clear()
        search.send_keys(" ")
        wait.until(lambda d: len(visible()) == machines)
        lines = driver.find_elements(By.CSS_SELECTOR, "#differences article")
        if lines:
            line_filter = driver.find_element(By.ID, "line-filter")
            line_filter.send_keys("Computer Name")
            wait.until(lambda d: sum(a.is_displayed() for a in lines) < len(lines) or len(lines) == 1)
            if not any(a.is_displayed() for a in lines):
                problems.append("filtering the lines by 'Computer Name' shows none")

        # One click on a machine shows its report.
        link = driver.find_element(By.CSS_SELECTOR, "#machine-table tbody tr a")
        report = driver.find_element(By.ID, link.get_attribute("hash")[1:])
        if report.is_displayed():
            problems.append("a report shows before its machine is clicked")
        link.click()
        wait.until(lambda d: report.is_displayed())
        if "[General]" not in report.text:
            problems.append("the report shown has no [General] section")

        if hostile is not None:
            if driver.execute_script("return window.pwned") is not None:
                problems.append("a report's text ran as a script")
            if driver.find_elements(By.TAG_NAME, "img"):
                problems.append("a report's text made a picture")
            text = driver.execute_script("return document.body.textContent")
            if hostile not in text:
                problems.append("the hostile text does not show as text")

        for entry in driver.get_log("browser"):
            if entry["level"] == "SEVERE":
                problems.append(f"console: {entry['message']}")
        fetched = []
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                if not url.startswith(("file:", "about:")):
                    fetched.append(url)
        if fetched:
            problems.append(f"fetched {fetched[:5]}")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return problems


def main():
    if missing():
        print(f"page: {missing()} missing, skipped", file=sys.stderr)
        sys.exit(77)
    page, machines = sys.argv[1], int(sys.argv[2])
    problems = check(page, machines, sys.argv[3] if len(sys.argv) > 3 else None)
    for p in problems:
        print("page:", p, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
