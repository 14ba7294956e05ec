#!/usr/bin/python3
"""Time to the verdict of a 12 MP phone photo prepared in headless Chromium (the browser build's
static folder, the browser held to one core) beside pravik-check --prepare on the same core, in
one run. Prints each run and the ratio of the medians.

  verdict_time.py --module-page build-wasm/page --check build/bin/pravik-check \\
      --make-phone-photo build/bin/pravik_make_phone_photo [--runs 5] [--core N]"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "page"))
import browser_session as session  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def native_seconds(core, photo):
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", str(core), session.ARGS.check, "--json", "--prepare", photo],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def page_seconds(driver, origin, photo):
    """From the press of 自动缩小后检测 to the verdict on the page, as the page's clock says."""
    driver.get(origin + "/")
    driver.find_element(By.ID, "photo-file").send_keys(photo)
    session.WebDriverWait(driver, 60).until(lambda d: d.find_elements(By.ID, "prepare"))
    return driver.execute_async_script("""
        const done = arguments[0];
        const status = document.getElementById('status');
        const start = performance.now();
        new MutationObserver(() => {
          if (status.textContent.startsWith('检测完成（已自动缩小）'))
            done((performance.now() - start) / 1000);
        }).observe(status, { childList: true, characterData: true, subtree: true });
        document.getElementById('prepare').click();""")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--module-page", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--core", type=int, default=os.sched_getaffinity(0).pop())
    session.parse_arguments(parser, testing=False)
    args = session.ARGS
    folder = tempfile.mkdtemp(prefix="pravik-verdict-time-")
    try:
        photo = session.phone_photo(folder)
        site = session.StaticSite(args.module_page)
        # The browser and all its processes on one core, as a phone's single busy core would be.
        os.sched_setaffinity(0, {args.core})
        driver = session.browser(folder)
        driver.set_script_timeout(120)
        try:
            page_seconds(driver, site.origin, photo)  # the module compiled and cached once
            page, native = [], []
            for _ in range(args.runs):
                page.append(page_seconds(driver, site.origin, photo))
                native.append(native_seconds(args.core, photo))
                print(f"page {page[-1]:.3f} s   pravik-check --prepare {native[-1]:.3f} s", flush=True)
        finally:
            driver.quit()
            site.stop()
        print(f"median: page {statistics.median(page):.3f} s, pravik-check --prepare "
              f"{statistics.median(native):.3f} s, ratio {statistics.median(page) / statistics.median(native):.2f}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
