#!/usr/bin/python3
"""The page as the browser build's static folder (build-wasm/page/), served by a plain web server
with no service behind it: the check runs in the browser, no request carries the photo, and the
page works offline once loaded."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By

import browser_session as session
from browser_session import (GREY_BACKGROUND, PASSING, BrowserTest, Serve, StaticSite, batch, distant_photo,
                             phone_photo, photo)


class DeviceTest(BrowserTest):
    @classmethod
    def start_sites(cls):
        cls.site = StaticSite(session.ARGS.module_page)

    @classmethod
    def stop_sites(cls):
        cls.site.stop()

    def setUp(self):
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.open_page(self.site.origin + "/")

    def assert_nothing_sent(self):
        """No request carried a body or went to another origin; the object URLs the page shows
        its pictures by are no requests. Returns the requests it looked at."""
        sent = self.requests()
        carried = [r for r in sent
                   if not r[1].startswith("blob:") and (r[0] != "GET" or r[2] or not r[1].startswith(self.site.origin))]
        self.assertEqual(carried, [])
        return sent

    def test_a_pass_is_checked_here_and_downloads_the_export(self):
        self.assertEqual(self.text("where"), "本机检测，照片不会上传")
        self.choose(PASSING)
        self.assertEqual(self.text("verdict"), "检测通过")
        self.wait(lambda: self.image_size(".preview") == [True, 295, 413])
        self.wait(lambda: self.image_size(".explanation-image")[1] > 0)
        self.assert_downloaded_as_exported(self.folder, self.downloads, PASSING)
        self.assert_nothing_sent()
        self.assert_accessible("a pass on the device")
        self.screenshot("device-1280-pass.png")

    def test_a_rejection_says_what_pravik_check_says(self):
        self.choose(GREY_BACKGROUND)
        expected = json.loads(batch("--json", photo(GREY_BACKGROUND)))
        self.assertEqual(self.text("verdict"), "检测未通过")
        self.assertEqual(self.text("message"), expected["message"])
        self.assertEqual(self.text("details"), expected["details"])
        self.assertFalse(self.shown("passed"))
        # The drawing's legend names the marks it has: no face was found, so no face marks.
        legend = [li.get_attribute("data-mark")
                  for li in self.driver.find_elements(By.CSS_SELECTOR, ".legend li") if li.is_displayed()]
        self.assertEqual(legend, ["background", "background"])
        self.assert_nothing_sent()
        self.assert_accessible("a rejection on the device")

    def test_a_file_that_is_no_photo_is_said_in_words_alone(self):
        """Drawn here, its explanation would be an empty panel, and its thumbnail a broken picture."""
        path = os.path.join(self.folder, "not_a_photo.jpg")
        with open(path, "wb") as f:
            f.write(b"\xff\xd8\xff\xe0" + b"no photo follows " * 64)
        self.choose(path)
        self.assertEqual(self.text("message"), "无法加载照片，该文件可能已经损坏或不是正确的照片文件！")
        self.wait(lambda: not self.driver.find_element(By.CSS_SELECTOR, "#thumbnail img").is_displayed())
        self.assertFalse(self.shown("explanation"))
        self.assert_nothing_sent()

    def test_a_phone_photo_is_prepared_here_and_no_request_carries_it(self):
        large = phone_photo(self.folder)
        self.driver.find_element(By.ID, "photo-file").send_keys(large)
        self.wait(lambda: self.shown("prepare-offer"))
        self.driver.find_element(By.ID, "prepare").click()
        self.wait(lambda: "检测完成（已自动缩小）" in self.text("status"), 120)
        expected = json.loads(batch("--json", "--prepare", large))
        self.assertEqual(self.text("verdict"), "检测通过" if expected["verdict"] == "pass" else "检测未通过")
        self.assertIn(f"由 {os.path.getsize(large)} 字节", self.text("figures"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "verdict-box")
        self.assert_nothing_sent()
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 360, "height": 740, "deviceScaleFactor": 1, "mobile": True})
        self.assert_accessible("a prepared pass on a phone")
        self.screenshot("device-360-prepared.png")

    def test_a_distant_face_is_framed_here_and_used_only_when_chosen(self):
        distant = distant_photo(self.folder, PASSING)
        self.choose(distant)
        self.assertEqual(self.driver.find_element(By.ID, "verdict-box").get_attribute("data-verdict"), "face-width")
        self.assertFalse(self.shown("whiten-offer"))
        self.mend("frame")
        self.assert_before_and_after(distant)
        framed = json.loads(batch("--json", "--frame", distant))
        self.assertEqual(self.image_size(".mend-pane:last-child .mend-image")[1:],
                         [framed["framed"]["width"], framed["framed"]["height"]])
        self.assertEqual(self.text("mend-outcome"), "处理后的照片符合全部规则。")
        self.assertFalse(self.shown("passed"))
        self.assert_fits_a_phone("the photo before and after framing on a phone", "device-360-frame.png")
        self.driver.find_element(By.ID, "mend-use").click()
        self.wait(lambda: "检测完成（已自动裁剪）" in self.text("status"))
        self.assertEqual(self.text("verdict"), "检测通过")
        self.assert_downloaded_as_exported(self.folder, self.downloads, distant, "--frame")
        self.assert_nothing_sent()

    def test_with_no_service_behind_the_page_whitening_is_not_offered_but_said_to_need_it(self):
        self.choose(GREY_BACKGROUND)
        self.wait(lambda: self.shown("whiten-offer"))
        self.assertIn("需要报名网站的检测服务", self.text("whiten-offer"))
        self.assertEqual(self.driver.find_elements(By.ID, "whiten"), [])
        # The folder says it stands alone, so the page does not ask for a service and log its 404.
        self.assertEqual([url for _, url, _ in self.assert_nothing_sent() if "/v1/" in url], [])
        self.assert_accessible("whitening without a service")

    def test_beside_the_service_the_page_uploads_for_whitening_only_when_asked(self):
        serve = Serve(self.folder)
        try:
            self.driver.get(serve.origin + "/")
            self.wait(lambda: self.text("where") == "本机检测，照片不会上传")
            self.choose(GREY_BACKGROUND)
            self.wait(lambda: self.shown("whiten"))
            self.assertIn("照片将上传到报名网站的服务器处理", self.text("whiten-offer"))
            self.assertEqual([r for r in self.requests() if r[0] != "GET" or r[2]], [])
            self.mend("whiten")
            self.assertEqual(self.posts(), [serve.origin + "/v1/check?with=export,explanation,mended&whiten=1"])
            self.assert_before_and_after(photo(GREY_BACKGROUND))
            self.assertEqual(self.text("where"), "已上传到报名网站的服务器检测")
            self.assert_accessible("whitening beside the service")
            self.screenshot("device-1280-whiten-beside-service.png")
            # The next photo is checked here again, and the page says so.
            self.choose(PASSING)
            self.assertEqual(self.text("where"), "本机检测，照片不会上传")
            self.assertEqual(self.posts(), [])
        finally:
            serve.stop()

    def test_pravik_serve_runs_the_module_under_its_own_policy(self):
        """pravik-serve, built with the module, serves the same page: the worker's policy lets it
        compile the module, and the photo stays here."""
        serve = Serve(self.folder)
        try:
            self.driver.get(serve.origin + "/")
            self.wait(lambda: self.text("where"))
            self.assertEqual(self.text("where"), "本机检测，照片不会上传")
            self.requests()
            self.choose(PASSING)
            self.assertEqual(self.text("verdict"), "检测通过")
            carried = [r for r in self.requests() if r[0] != "GET" or r[2]]
            self.assertEqual(carried, [])
        finally:
            serve.stop()

    def test_once_loaded_the_page_checks_offline(self):
        self.wait(lambda: self.driver.execute_script("return !!navigator.serviceWorker.controller")
                  or self.driver.refresh() or False, 30)
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.driver.get(self.site.origin + "/")
        self.wait(lambda: self.text("where") == "本机检测，照片不会上传")
        self.choose(PASSING)
        self.assertEqual(self.text("verdict"), "检测通过")


class DeviceParityTest(BrowserTest):
    """The page's own worker says of every test photograph and fixture what pravik-check --json
    says, plain and prepared."""

    # Each file fetched from the site as the page gets it, checked by a worker of the page's.
    CHECK_ALL = """
        const [names, prepare, done] = arguments;
        (async () => {
          const { scriptUrl } = await import('./trusted.js');
          const worker = new Worker(scriptUrl('worker.js'), { type: 'module' });
          const answer = () => new Promise((resolve) =>
            worker.addEventListener('message', ({ data }) => resolve(data), { once: true }));
          const ready = await answer();
          if (!ready.ready) return done([ready.error]);
          const reports = [];
          for (const name of names) {
            const bytes = await fetch('photos/' + encodeURIComponent(name)).then((r) => r.blob());
            worker.postMessage({ id: name, file: new File([bytes], name), prepare });
            const { report, error } = await answer();
            reports.push(report || error);
          }
          worker.terminate();
          done(reports);
        })();"""

    @classmethod
    def start_sites(cls):
        # The page's folder and the photos beside it, so that the page fetches them as its own.
        cls.root = tempfile.mkdtemp(prefix="pravik-device-parity-")
        page = os.path.abspath(session.ARGS.module_page)
        for name in os.listdir(page):
            os.symlink(os.path.join(page, name), os.path.join(cls.root, name))
        cls.photos = os.path.join(cls.root, "photos")
        os.mkdir(cls.photos)
        for folder in [session.ARGS.photos, *session.ARGS.fixtures]:
            for name in os.listdir(folder):
                shutil.copyfile(os.path.join(folder, name), os.path.join(cls.photos, name))
        cls.site = StaticSite(cls.root)

    @classmethod
    def stop_sites(cls):
        cls.site.stop()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_every_photo_and_fixture_gets_the_json_of_pravik_check(self):
        names = sorted(os.listdir(self.photos))
        self.driver.get(self.site.origin + "/")
        self.driver.set_script_timeout(300)
        for mode in ([], ["--prepare"]):
            with self.subTest(mode=mode):
                run = subprocess.run([session.ARGS.check, "--json", *mode, *names], cwd=self.photos,
                                     capture_output=True, text=True, check=False)
                expected = [json.loads(line) for line in run.stdout.splitlines()]
                reports = self.driver.execute_async_script(self.CHECK_ALL, names, bool(mode))
                self.assertEqual((len(expected), len(reports)), (len(names), len(names)))
                for name, mine, theirs in zip(names, reports, expected):
                    self.assertEqual(mine, theirs, name)


if __name__ == "__main__":
    parser = session.argparse.ArgumentParser()
    parser.add_argument("--module-page", required=True, help="the browser build's static folder")
    parser.add_argument("--fixtures", nargs="*", default=[], help="folders of fixtures besides the photos")
    _, rest = session.parse_arguments(parser)
    unittest.main(argv=[sys.argv[0], "-v", *rest])
