#!/usr/bin/python3
"""The candidates' page in headless Chromium against pravik-serve, checking on the site's server:
as a site that asks for it (?check=service), or a pravik-serve without the module, has it."""
import base64
import json
import os
import sys
import unittest
import urllib.error
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser_session as session
from browser_session import (GREY_BACKGROUND, PASSING, BrowserTest, Serve, StaticSite, batch, distant_photo,
                             phone_photo, photo)


class PageTest(BrowserTest):
    @classmethod
    def start_sites(cls):
        cls.other_folder = os.path.join(cls.folder, "other")
        os.makedirs(cls.other_folder)
        cls.other = StaticSite(cls.other_folder)
        cls.stranger = StaticSite(cls.other_folder)
        cls.serve = Serve(cls.folder, "--allow-origin", cls.other.origin)

    @classmethod
    def stop_sites(cls):
        cls.serve.stop()
        cls.other.stop()
        cls.stranger.stop()

    def setUp(self):
        self.open_page(self.serve.origin + "/?check=service")

    def test_where_the_module_cannot_run_the_page_falls_back_to_the_server(self):
        try:
            urllib.request.urlopen(self.serve.origin + "/pravik-files.json")
            has_module = True
        except urllib.error.HTTPError:
            has_module = False
        self.driver.get(self.serve.origin + "/")
        self.wait(lambda: self.text("where"))
        self.posts()
        self.choose(PASSING)
        self.assertEqual(self.text("verdict"), "检测通过")
        if has_module:
            self.assertEqual(self.text("where"), "本机检测，照片不会上传")
            self.assertEqual(self.posts(), [])
        else:
            self.assertEqual(self.text("where"), "已上传到报名网站的服务器检测")
            self.assertEqual(self.posts(), [self.serve.origin + "/v1/check?with=export,explanation"])

    def test_on_the_server_the_page_says_the_photo_goes_there(self):
        self.assertEqual(self.text("where"), "照片将上传到报名网站的服务器检测")
        self.choose(PASSING)
        self.assertEqual(self.text("where"), "已上传到报名网站的服务器检测")
        self.assertEqual(self.posts(), [self.serve.origin + "/v1/check?with=export,explanation"])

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

        self.assert_downloaded_as_exported(self.folder, self.downloads, PASSING)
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
        large = phone_photo(self.folder)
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

    def test_a_grey_backdrop_is_whitened_only_when_asked_and_used_only_when_chosen(self):
        self.choose(GREY_BACKGROUND)
        self.assertEqual(self.posts(), [self.serve.origin + "/v1/check?with=export,explanation"])
        self.assertTrue(self.shown("whiten-offer"))
        self.assertFalse(self.shown("frame-offer"))
        self.assertFalse(self.shown("mend-view"))
        self.mend("whiten")
        self.assertEqual(self.posts(), [self.serve.origin + "/v1/check?with=export,explanation,mended&whiten=1"])
        self.assert_before_and_after(photo(GREY_BACKGROUND))
        self.assertEqual(self.text("mend-outcome"), "处理后的照片符合全部规则。")
        # Shown, not used: the verdict is still the photo's own, and nothing is there to download.
        self.assertEqual(self.driver.find_element(By.ID, "verdict-box").get_attribute("data-verdict"), "background")
        self.assertFalse(self.shown("passed"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "mend-title")

        # Zoomed all the way, both photos scroll, and together.
        zoom = self.driver.find_element(By.ID, "mend-zoom")
        zoom.send_keys(Keys.END)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "output[for='mend-zoom']").text, "400%")
        widths = self.driver.execute_script(
            "return [...document.querySelectorAll('.mend-box')].map((b) => [b.scrollWidth, b.clientWidth])")
        for scroll, client in widths:
            self.assertGreater(scroll, 3 * client)
        middle = self.driver.execute_script(
            "const b = document.querySelector('.mend-box');"
            "return [(b.scrollLeft + b.clientWidth / 2) / b.scrollWidth, (b.scrollTop + b.clientHeight / 2) / b.scrollHeight]")
        for share in middle:
            self.assertAlmostEqual(share, 0.5, delta=0.05)
        self.driver.execute_script("document.querySelector('.mend-box').scrollTo(10000, 300)")
        self.wait(lambda: self.driver.execute_script(
            "const [a, b] = document.querySelectorAll('.mend-box');"
            "return b.scrollLeft > 0 && Math.abs(a.scrollLeft / (a.scrollWidth - a.clientWidth)"
            " - b.scrollLeft / (b.scrollWidth - b.clientWidth)) < 0.02 && b.scrollTop > 0"))
        self.assert_accessible("the photo before and after whitening, zoomed")
        self.screenshot("page-1280-whiten-zoomed.png")
        zoom.send_keys(Keys.HOME)
        self.screenshot("page-1280-whiten.png")
        self.assert_fits_a_phone("the photo before and after whitening on a phone", "page-360-whiten.png")

        # Declined, the photo's own result stays; asked again and used, the whitened one is the result.
        self.driver.find_element(By.ID, "mend-cancel").click()
        self.assertFalse(self.shown("mend-view"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "whiten")
        self.mend("whiten")
        self.posts()
        self.driver.find_element(By.ID, "mend-use").click()
        self.wait(lambda: "检测完成（已把背景换成白色）" in self.text("status"))
        self.assertEqual(self.text("verdict"), "检测通过")
        self.assertEqual(self.posts(), [])
        self.assertIn("背景换成白色", self.text("figures"))
        self.wait(lambda: self.image_size(".preview") == [True, 295, 413])
        self.assert_downloaded_as_exported(self.folder, self.downloads, GREY_BACKGROUND, "--whiten")
        self.assert_accessible("a whitened pass")

    def test_a_whitened_photo_that_still_fails_is_shown_and_can_then_be_framed(self):
        distant = distant_photo(self.folder, GREY_BACKGROUND)
        self.choose(distant)
        self.mend("whiten")
        self.assert_before_and_after(distant)
        # The backdrop is white, the face still too small: shown as it is, with its own verdict.
        still = json.loads(batch("--json", "--whiten", distant))
        self.assertEqual(still["verdict"], "face-width")
        self.assertEqual(self.text("mend-outcome"), "处理后的照片仍不符合要求：" + still["message"])
        self.assertEqual(self.image_size(".mend-pane:last-child .mend-image")[1:], [still["width"], still["height"]])
        self.driver.find_element(By.ID, "mend-use").click()
        self.wait(lambda: self.shown("frame-offer"))
        self.assertEqual(self.driver.find_element(By.ID, "verdict-box").get_attribute("data-verdict"), "face-width")
        self.assertFalse(self.shown("whiten-offer"))
        self.posts()
        self.mend("frame")
        self.assertEqual(self.posts(),
                         [self.serve.origin + "/v1/check?with=export,explanation,mended&frame=1&whiten=1"])
        framed = json.loads(batch("--json", "--whiten", "--frame", distant))
        self.assertEqual(self.image_size(".mend-pane:last-child .mend-image")[1:],
                         [framed["framed"]["width"], framed["framed"]["height"]])
        self.assertEqual(self.text("mend-outcome"), "处理后的照片符合全部规则。")
        self.driver.find_element(By.ID, "mend-use").click()
        self.wait(lambda: "检测完成（已自动裁剪、已把背景换成白色）" in self.text("status"))
        self.assert_downloaded_as_exported(self.folder, self.downloads, distant, "--whiten", "--frame")

    def test_a_backdrop_that_cannot_be_whitened_says_why_and_keeps_the_verdict(self):
        clock = "portrait_clock_bg_05.jpg"
        self.choose(clock)
        self.mend("whiten")
        refused = json.loads(batch("--json", "--whiten", photo(clock)))["whiten_refused"]
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, ".mend-refusal").text,
                         f'无法把背景换成白色：{refused["message"]}（{refused["details"]}）')
        self.assertFalse(self.shown("mend-view"))
        self.assertEqual(self.driver.find_element(By.ID, "verdict-box").get_attribute("data-verdict"), "background")
        self.assertTrue(self.driver.find_element(By.ID, "whiten").is_enabled())
        self.assert_accessible("a whitening refused")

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
        self.driver.get(self.serve.origin + "/?check=service")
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
        self.driver.get(self.serve.origin + "/?check=service")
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



class SignedPageTest(BrowserTest):
    """A site with a mark key: what its page downloads comes back as its own."""

    # Its crop holds less white than the photo: checked again, it fails the background rule.
    SHRINKS = "id_white_08.jpg"

    @classmethod
    def start_sites(cls):
        cls.key = os.path.join(cls.folder, "mark.key")
        with open(cls.key, "wb") as f:
            f.write(os.urandom(32))
        os.chmod(cls.key, 0o600)
        cls.serve = Serve(cls.folder, "--mark-key", cls.key)

    @classmethod
    def stop_sites(cls):
        cls.serve.stop()

    def test_the_downloaded_photo_chosen_again_passes_as_the_sites_own(self):
        self.open_page(self.serve.origin + "/")
        self.choose(self.SHRINKS)
        self.assertEqual(self.text("verdict"), "检测通过")
        stem = os.path.splitext(self.SHRINKS)[0]
        target = os.path.join(self.downloads, stem + "_295x413.jpg")
        self.driver.find_element(By.ID, "download").click()
        self.wait(lambda: os.path.exists(target) and not os.path.exists(target + ".crdownload"))
        signed = json.loads(batch("--json", "--marked", "recheck", "--mark-key", self.key, target))
        self.assertEqual((signed["verdict"], signed.get("mark")), ("pass-mark", "verified"))
        self.assertEqual(json.loads(batch("--json", "--marked", "recheck", target))["verdict"], "background")

        self.open_page(self.serve.origin + "/")
        self.driver.find_element(By.ID, "photo-file").send_keys(target)
        self.wait(lambda: "检测完成" in self.text("status") or "未能" in self.text("status"))
        self.assertEqual(self.text("verdict"), "检测通过")
        # Accepted by its mark: the rules after the intake are not tried.
        self.assertEqual(self.rule_classes(), ["passed"] * 2 + ["skipped"] * 4)
        self.screenshot("page-1280-signed-again.png")


if __name__ == "__main__":
    _, rest = session.parse_arguments()
    unittest.main(argv=[sys.argv[0], "-v", *rest])
