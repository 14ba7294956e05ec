#!/usr/bin/python3
"""The candidates' page in a real browser: headless Chromium, driven through ChromeDriver, against
pravik-serve on a free loopback port."""
import argparse
import base64
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
PASSING = "id_white_01.jpg"
GREY_BACKGROUND = "id_lightgrey_bg_01.jpg"


def photo(name):
    return os.path.abspath(os.path.join(ARGS.photos, name))


class Serve:
    """pravik-serve on a free loopback port, stopped with the object."""

    def __init__(self, folder, *arguments):
        self.log_path = os.path.join(folder, "serve.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [ARGS.serve, "--listen", "127.0.0.1:0", "--workers", "2", *arguments],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        deadline = time.monotonic() + 30
        self.port = None
        while time.monotonic() < deadline and self.port is None:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                match = re.search(r'"event":"listening","detail":"127\.0\.0\.1:(\d+)"', f.read())
            if match:
                self.port = int(match.group(1))
            elif self.process.poll() is not None:
                break
            time.sleep(0.05)
        if self.port is None:
            self.stop()
            raise RuntimeError("pravik-serve did not start")
        self.origin = f"http://127.0.0.1:{self.port}"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


class QuietFiles(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class OtherOrigin:
    """A page of another origin, served from a folder on another loopback port."""

    def __init__(self, folder):
        handler = lambda *a, **k: QuietFiles(*a, directory=folder, **k)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--lang=zh-CN", f"--user-data-dir={downloads}/profile"):
        options.add_argument(flag)
    # Chromium will not start as root with its sandbox; nobody else needs it off.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    # The network log tells which requests carried a photo.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
    })
    driver = webdriver.Chrome(service=Service(executable_path=ARGS.chromedriver), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    driver.set_window_size(1280, 1000)
    return driver


def batch(*arguments):
    run = subprocess.run([ARGS.check, *arguments], capture_output=True, check=False)
    return run.stdout.decode("utf-8")


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="pravik-page-")
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.makedirs(cls.downloads)
        cls.other_folder = os.path.join(cls.folder, "other")
        os.makedirs(cls.other_folder)
        cls.other = OtherOrigin(cls.other_folder)
        cls.stranger = OtherOrigin(cls.other_folder)
        cls.serve = Serve(cls.folder, "--allow-origin", cls.other.origin)
        cls.driver = browser(cls.downloads)
        os.makedirs(ARGS.screenshots, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.serve.stop()
        cls.other.stop()
        cls.stranger.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.set_window_size(1280, 1000)
        self.driver.get(self.serve.origin + "/")

    def wait(self, condition, seconds=30):
        return WebDriverWait(self.driver, seconds).until(lambda d: condition())

    def choose(self, name):
        self.driver.find_element(By.ID, "photo-file").send_keys(photo(name))
        self.wait(lambda: "检测完成" in self.text("status") or "未能" in self.text("status"))

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def shown(self, element_id):
        found = self.driver.find_elements(By.ID, element_id)
        return bool(found) and found[0].is_displayed()

    def rule_classes(self):
        return [li.get_attribute("class") for li in self.driver.find_elements(By.CSS_SELECTOR, "#rules li")]

    def image_size(self, selector):
        return self.driver.execute_script(
            "const i = document.querySelector(arguments[0]);"
            "return i ? [i.complete, i.naturalWidth, i.naturalHeight] : [false, 0, 0];", selector)

    def assert_accessible(self, state):
        """axe-core over the page as it stands: no violation of WCAG 2.x A and AA, or of its best
        practices."""
        if not hasattr(PageTest, "axe"):
            with open(ARGS.axe, encoding="utf-8") as f:
                PageTest.axe = f.read()
        self.driver.execute_script(PageTest.axe)
        result = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, { resultTypes: ['violations'] }).then(
                (r) => done(r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '))),
                (e) => done(['axe failed: ' + e]));""")
        self.assertEqual(result, [], state)

    def screenshot(self, name):
        height = self.driver.execute_script("return document.documentElement.scrollHeight")
        width = self.driver.execute_script("return window.innerWidth")
        metrics = {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600}
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
        self.driver.save_screenshot(os.path.join(ARGS.screenshots, name))

    def posts(self):
        """The POST requests the page sent since the last call, as (url, bytes of their body)."""
        sent = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                request = message["params"]["request"]
                if request["method"] == "POST":
                    sent.append(request["url"])
        return sent

    def no_sideways_scroll(self):
        return self.driver.execute_script(
            "return document.documentElement.scrollWidth <= document.documentElement.clientWidth")

    def test_a_passing_photo_shows_its_preview_and_downloads_the_export(self):
        self.choose(PASSING)
        self.assertEqual(self.text("verdict"), "检测通过")
        self.assertTrue(self.shown("passed"))
        self.wait(lambda: self.image_size(".preview") == [True, 295, 413])
        self.wait(lambda: self.image_size(".explanation-image")[1] > 0)
        explanation = self.driver.find_element(By.CSS_SELECTOR, ".explanation-image").get_attribute("src")
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#explanation-box a").get_attribute("href"),
                         explanation)
        self.assertEqual(self.rule_classes(), ["passed"] * 6)

        link = self.driver.find_element(By.ID, "download")
        self.assertEqual(link.get_attribute("download"), "id_white_01_295x413.jpg")
        link.click()
        target = os.path.join(self.downloads, "id_white_01_295x413.jpg")
        self.wait(lambda: os.path.exists(target) and not os.path.exists(target + ".crdownload"))
        exports = os.path.join(self.folder, "exports")
        batch("--export", exports, photo(PASSING))
        with open(target, "rb") as downloaded, open(os.path.join(exports, "id_white_01.jpg"), "rb") as exported:
            self.assertEqual(downloaded.read(), exported.read())
        self.assert_accessible("a pass")
        self.screenshot("page-1280-pass.png")

    def test_a_grey_background_shows_the_message_and_the_figures(self):
        self.choose(GREY_BACKGROUND)
        expected = json.loads(batch("--json", "--marked", "recheck", photo(GREY_BACKGROUND)))
        self.assertEqual(self.text("verdict"), "检测未通过")
        self.assertEqual(self.text("message"), expected["message"])
        self.assertEqual(self.text("details"), expected["details"])
        figures = self.text("figures")
        self.assertIn(f'{expected["width"]} × {expected["height"]} 像素', figures)
        self.assertIn(f'{expected["bytes"]} 字节', figures)
        self.assertEqual(self.rule_classes(), ["passed"] * 4 + ["failed", "unchecked"])
        failed = self.driver.find_element(By.CSS_SELECTOR, "#rules li.failed")
        self.assertEqual(failed.get_attribute("aria-current"), "step")
        self.assertIn("不符合", failed.text)
        self.assertFalse(self.shown("passed"))
        self.wait(lambda: self.image_size(".explanation-image")[1] > 0)
        self.assert_accessible("a rejection")
        self.screenshot("page-1280-background.png")

    def test_a_large_photo_is_prepared_on_request_and_passes(self):
        large = os.path.join(self.folder, "phone.jpg")
        subprocess.run([ARGS.make_phone_photo, large], check=True)
        self.assertGreater(os.path.getsize(large), 3_000_000)
        self.posts()
        self.driver.find_element(By.ID, "photo-file").send_keys(large)
        self.wait(lambda: self.shown("prepare-offer"))
        self.wait(lambda: "检测" in self.text("status") and "正在" not in self.text("status"))
        self.assertFalse(self.shown("passed"))
        # The size rule is decided before anything is sent, in the check's own words.
        self.assertEqual(self.text("verdict"), "检测未通过")
        self.assertEqual(self.text("message"), json.loads(batch("--json", large))["message"])
        self.assertEqual(self.posts(), [])
        self.assert_accessible("the size verdict with its offer")
        self.screenshot("page-1280-large.png")

        # A phone's uplink of 3 Mbit/s: the upload shows how far it got.
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 100, "downloadThroughput": 1_250_000, "uploadThroughput": 375_000})
        try:
            self.driver.find_element(By.ID, "prepare").click()
            self.wait(lambda: self.shown("progress-box") and 0 < int(self.driver.find_element(
                By.ID, "progress").get_attribute("value")) < 100)
            self.screenshot("page-1280-uploading.png")
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            self.wait(lambda: "检测完成（已自动缩小）" in self.text("status"), 90)
        finally:
            self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.assertEqual(self.text("verdict"), "检测通过")
        self.assertFalse(self.shown("prepare-offer"))
        figures = self.text("figures")
        self.assertIn(f"由 {os.path.getsize(large)} 字节", figures)
        self.wait(lambda: self.image_size(".preview") == [True, 295, 413])
        self.assertEqual(self.rule_classes(), ["passed"] * 6)
        # One upload brought the verdict, the export and the explanation.
        self.assertEqual(self.posts(), [self.serve.origin + "/v1/check?with=export,explanation&prepare=1"])
        # The focus stays on the verdict once the button that asked for it is gone.
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "verdict-box")
        self.assert_accessible("a prepared pass")
        self.screenshot("page-1280-prepared.png")

    def test_the_empty_page_and_a_failed_upload_say_so_in_chinese(self):
        self.assert_accessible("the empty page")
        self.serve.stop()
        try:
            self.choose(PASSING)
            self.assertTrue(self.shown("problem"))
            problem = self.text("problem-text")
            self.assertRegex(problem, "[\u4e00-\u9fff]")
            self.assertNotRegex(problem, "[A-Za-z]{3,}")
            self.assertTrue(self.shown("retry"))
            self.assert_accessible("a failed upload")
            self.screenshot("page-1280-problem.png")
        finally:
            type(self).serve = Serve(self.folder, "--allow-origin", self.other.origin)

    def test_a_dropped_photo_is_checked(self):
        with open(photo(GREY_BACKGROUND), "rb") as f:
            data = base64.b64encode(f.read()).decode("ascii")
        self.driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], arguments[1], { type: 'image/jpeg' }));
            const zone = document.getElementById('drop-zone');
            for (const type of ['dragenter', 'dragover', 'drop'])
                zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
            """, data, GREY_BACKGROUND)
        self.wait(lambda: "检测完成" in self.text("status"))
        self.assertEqual(self.driver.find_element(By.ID, "verdict-box").get_attribute("data-verdict"), "background")

    def test_a_phone_sized_window_keeps_everything_in_its_width(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.driver.get(self.serve.origin + "/")
        self.assertTrue(self.no_sideways_scroll())
        self.choose(PASSING)
        self.wait(lambda: self.image_size(".preview") == [True, 295, 413])
        self.assertTrue(self.no_sideways_scroll())
        for selector in (".preview", ".explanation-image", "#download"):
            right = self.driver.execute_script(
                "return document.querySelector(arguments[0]).getBoundingClientRect().right", selector)
            self.assertLessEqual(right, 360, selector)
        self.assert_accessible("a pass on a phone")
        self.screenshot("page-360-pass.png")
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def test_at_200_percent_zoom_nothing_scrolls_sideways(self):
        # 200 % of a 1280 px window lays the page out in 640 CSS px.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 640, "height": 500, "deviceScaleFactor": 2, "mobile": False})
        self.driver.get(self.serve.origin + "/")
        self.choose(GREY_BACKGROUND)
        self.assertTrue(self.no_sideways_scroll())

    def test_the_keyboard_reaches_the_photo_chooser_and_the_download(self):
        def tab():
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            return self.driver.switch_to.active_element.get_attribute("id")

        self.assertEqual(tab(), "photo-file")
        self.choose(PASSING)
        self.wait(lambda: self.shown("passed"))
        self.assertIn("download", [tab() for _ in range(5)])
        # Every image says what it shows.
        for image in self.driver.find_elements(By.TAG_NAME, "img"):
            if image.is_displayed():
                self.assertTrue(image.get_attribute("alt"))

    def test_a_page_of_an_allowed_origin_reads_the_answer(self):
        with open(os.path.join(self.other_folder, "index.html"), "w", encoding="utf-8") as f:
            f.write(f"""<!doctype html><meta charset="utf-8"><title>sign-up</title>
<input type="file" id="photo"><pre id="answer"></pre>
<script>
document.getElementById('photo').addEventListener('change', async (event) => {{
  const form = new FormData();
  form.append('photo', event.target.files[0]);
  try {{
    const response = await fetch('{self.serve.origin}/v1/check', {{ method: 'POST', body: form }});
    document.getElementById('answer').textContent = JSON.stringify(await response.json());
  }} catch (e) {{
    document.getElementById('answer').textContent = 'failed: ' + e.message;
  }}
}});
</script>""")
        answers = {}
        for site in (self.other, self.stranger):
            self.driver.get(site.origin + "/index.html")
            self.driver.find_element(By.ID, "photo").send_keys(photo(PASSING))
            self.wait(lambda: self.text("answer"))
            answers[site.origin] = self.text("answer")
        self.assertEqual(json.loads(answers[self.other.origin])["verdict"], "pass")
        self.assertTrue(answers[self.stranger.origin].startswith("failed"), answers[self.stranger.origin])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--serve", required=True)
    parser.add_argument("--check", required=True)
    parser.add_argument("--photos", required=True)
    parser.add_argument("--make-phone-photo", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--axe", required=True, help="axe-core's axe.min.js")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
