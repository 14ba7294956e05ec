"""What the page's browser tests share: pravik-serve or a plain folder on a free loopback port,
headless Chromium driven through ChromeDriver, and the steps and checks of a test."""
import argparse
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
PASSING = "id_white_01.jpg"
GREY_BACKGROUND = "id_lightgrey_bg_01.jpg"


def parse_arguments(parser=None, testing=True):
    """The programs and files the tests (or, with `testing` false, a benchmark) use."""
    global ARGS
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--check", required=True)
    parser.add_argument("--make-phone-photo", required=True)
    for name in ("--serve", "--photos", "--screenshots", "--axe"):
        parser.add_argument(name, required=testing)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    ARGS, rest = parser.parse_known_args()
    return ARGS, rest


def photo(name):
    return os.path.abspath(os.path.join(ARGS.photos, name))


def batch(*arguments):
    run = subprocess.run([ARGS.check, *arguments], capture_output=True, check=False)
    return run.stdout.decode("utf-8")


def phone_photo(folder):
    """The 12-megapixel phone JPEG of the preparing tests, written into `folder`."""
    path = os.path.join(folder, "phone.jpg")
    subprocess.run([ARGS.make_phone_photo, path], check=True)
    return path


def distant_photo(folder, name):
    """The test photograph `name` taken by a candidate standing back, its face too narrow, written
    into `folder` under its own name."""
    path = os.path.join(folder, name)
    subprocess.run([ARGS.make_phone_photo, "--distant", name, path], check=True)
    return path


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
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


class StaticSite:
    """A folder served as it is, as any web server would, on another loopback port."""

    def __init__(self, folder):
        handler = lambda *a, **k: QuietFiles(*a, directory=folder, **k)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def browser(downloads, *flags):
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--lang=zh-CN", f"--user-data-dir={downloads}/profile", *flags):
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


class BrowserTest(unittest.TestCase):
    """A suite that shares one browser and a temporary folder for its downloads; `start_sites`
    and `stop_sites` bring up and take down what it browses."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="pravik-page-")
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.makedirs(cls.downloads)
        os.makedirs(ARGS.screenshots, exist_ok=True)
        cls.start_sites()
        cls.driver = browser(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.stop_sites()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open_page(self, address):
        """`address`, afresh, at 1280 px, once the page has said where it checks; the requests of
        the tests before are forgotten."""
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.set_window_size(1280, 1000)
        self.driver.get(address)
        self.wait(lambda: self.text("where"))
        self.requests()


    def wait(self, condition, seconds=30):
        return WebDriverWait(self.driver, seconds).until(lambda d: condition())

    def choose(self, name):
        """A test photograph, or a photo at a path, as the candidate chooses it."""
        self.driver.find_element(By.ID, "photo-file").send_keys(name if os.path.isabs(name) else photo(name))
        self.wait(lambda: "检测完成" in self.text("status") or "未能" in self.text("status"))

    def mend(self, offer):
        """Clicks the offer's button and waits for what it made, or why it made nothing."""
        self.driver.find_element(By.ID, offer).click()
        self.wait(lambda: self.shown("mend-view") or self.driver.find_elements(By.CSS_SELECTOR, ".mend-refusal"), 60)

    def assert_before_and_after(self, photo_path):
        """The mended view: the photo given beside what was made of it, both loaded, the sentence
        that asks the candidate to look, and the page's own result unchanged until it is used."""
        self.wait(lambda: all(self.driver.execute_script(
            "return [...document.querySelectorAll('.mend-image')].map((i) => i.complete && i.naturalWidth > 0)")))
        captions = [f.text for f in self.driver.find_elements(By.CSS_SELECTOR, ".mend-pane figcaption")]
        self.assertEqual(captions, ["原照片", "处理后"])
        look = self.text("mend-look")
        for part in ("头发", "耳朵", "肩膀", "衣服"):
            self.assertIn(part, look)
        given = json.loads(batch("--json", photo_path))
        self.assertEqual(self.image_size(".mend-image")[1:], [given["width"], given["height"]])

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
        if not hasattr(BrowserTest, "axe"):
            with open(ARGS.axe, encoding="utf-8") as f:
                BrowserTest.axe = f.read()
        self.driver.execute_script(BrowserTest.axe)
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

    def requests(self):
        """The requests the page sent since the last call: (method, url, whether a body went)."""
        sent = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                request = message["params"]["request"]
                sent.append((request["method"], request["url"], bool(request.get("hasPostData"))))
        return sent

    def posts(self):
        """The addresses the page POSTed to since the last call."""
        return [url for method, url, _ in self.requests() if method == "POST"]

    def no_sideways_scroll(self):
        return self.driver.execute_script(
            "return document.documentElement.scrollWidth <= document.documentElement.clientWidth")

    def assert_fits_a_phone(self, state, screenshot):
        """The page as it stands, laid out 360 px wide: nothing scrolls sideways, axe finds nothing,
        and the screenshot is taken; then back to the window's own width."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True})
        self.assertTrue(self.no_sideways_scroll(), state)
        self.assert_accessible(state)
        self.screenshot(screenshot)
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def assert_downloaded_as_exported(self, folder, downloads, name, *options):
        """The download of a pass is the bytes pravik-check --export writes for the photo (a test
        photograph, or one at a path), with the `options` that the page's steps stand for."""
        path = name if os.path.isabs(name) else photo(name)
        name = os.path.basename(path)
        link = self.driver.find_element(By.ID, "download")
        stem = os.path.splitext(name)[0]
        self.assertEqual(link.get_attribute("download"), stem + "_295x413.jpg")
        link.click()
        target = os.path.join(downloads, stem + "_295x413.jpg")
        self.wait(lambda: os.path.exists(target) and not os.path.exists(target + ".crdownload"))
        exports = os.path.join(folder, "exports")
        shutil.rmtree(exports, ignore_errors=True)
        batch("--export", exports, *options, path)
        with open(target, "rb") as downloaded, open(os.path.join(exports, name), "rb") as exported:
            self.assertEqual(downloaded.read(), exported.read())
        os.remove(target)
