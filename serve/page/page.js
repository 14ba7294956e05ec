'use strict';

// The page's one job: send a chosen photo to the service and show what it says. The messages and
// the details are the service's own; the page only lays them out.
(function () {
  const ACCEPTED = ['pass', 'pass-mark'];
  // Verdicts that come after every rule passed.
  const AFTER_THE_RULES = ['pass', 'export-size'];
  // A photo file must be shorter than this; a longer one can be prepared on request.
  const SIZE_LIMIT = 31744;
  const PREPARE = '?prepare=1';
  // The object URLs in use, released when the next photo replaces them.
  let urls = [];

  function byId(id) {
    return document.getElementById(id);
  }

  function formFor(file) {
    const form = new FormData();
    form.append('photo', file);
    return form;
  }

  // POSTs the photo to one of the service's routes; `query` passes options such as "?prepare=1".
  async function postPhoto(route, file, query) {
    return fetch(route + (query || ''), { method: 'POST', body: formFor(file) });
  }

  // The service's own words for a request it did not answer with a verdict, after a sentence a
  // candidate can act on.
  async function errorText(response) {
    let detail = response.statusText;
    try {
      const json = await response.json();
      if (json.error)
        detail = json.error;
    } catch (e) {
      // not JSON: the status says enough
    }
    const advice = response.status === 503 ? '检测服务繁忙，请稍后重试' : '检测服务未接受这次请求';
    return advice + '（' + response.status + '：' + detail + '）';
  }

  function releaseUrls() {
    urls.forEach(URL.revokeObjectURL);
    urls = [];
  }

  function urlFor(blob) {
    const url = URL.createObjectURL(blob);
    urls.push(url);
    return url;
  }

  function setStatus(text) {
    byId('status').textContent = text;
  }

  function addFigure(list, term, value) {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = value;
    list.append(dt, dd);
  }

  function showFigures(report) {
    const list = byId('figures');
    list.replaceChildren();
    addFigure(list, '文件大小', report.bytes + ' 字节');
    if (report.width !== undefined)
      addFigure(list, '照片尺寸', report.width + ' × ' + report.height + ' 像素');
    if (report.background_share !== undefined)
      addFigure(list, '白色背景占比', (Math.floor(report.background_share * 10) / 10).toFixed(1) + '%');
    if (report.face)
      addFigure(list, '人脸大小', report.face.width + ' × ' + report.face.height + ' 像素');
    const prepared = report.prepared;
    if (prepared)
      addFigure(list, '自动缩小', '由 ' + prepared.original_bytes + ' 字节、' + prepared.original_width + ' × '
                + prepared.original_height + ' 像素缩小为 ' + prepared.bytes + ' 字节、' + prepared.width + ' × '
                + prepared.height + ' 像素（JPEG 质量 ' + prepared.quality + '）');
  }

  const RULE_STATES = {
    passed: '符合',
    failed: '不符合',
    skipped: '已跳过',
    unchecked: '未检测',
  };

  // What the verdict says of each rule, in their order.
  function ruleStates(verdict, rules) {
    const failed = rules.findIndex((rule) => rule.dataset.verdicts.split(' ').includes(verdict));
    return rules.map((rule, index) => {
      if (failed !== -1)
        return index < failed ? 'passed' : index === failed ? 'failed' : 'unchecked';
      if (AFTER_THE_RULES.includes(verdict))
        return 'passed';
      // A photo with the pass mark skips the rules after it has loaded.
      if (verdict === 'pass-mark')
        return index < 2 ? 'passed' : 'skipped';
      return 'unchecked';
    });
  }

  function markRules(verdict) {
    const rules = Array.from(byId('rules').children);
    const states = ruleStates(verdict, rules);
    rules.forEach((rule, index) => {
      rule.classList.remove('passed', 'failed', 'skipped', 'unchecked');
      rule.classList.add(states[index]);
      if (states[index] === 'failed')
        rule.setAttribute('aria-current', 'step');
      else
        rule.removeAttribute('aria-current');
      rule.querySelector('.rule-state').textContent = RULE_STATES[states[index]];
    });
  }

  function clearRules() {
    Array.from(byId('rules').children).forEach((rule) => {
      rule.classList.remove('passed', 'failed', 'skipped', 'unchecked');
      rule.removeAttribute('aria-current');
      rule.querySelector('.rule-state').textContent = '';
    });
  }

  function showReport(report) {
    const accepted = ACCEPTED.includes(report.verdict);
    const box = byId('verdict-box');
    box.className = 'verdict ' + (accepted ? 'accepted' : 'rejected');
    box.dataset.verdict = report.verdict;
    byId('verdict').textContent = accepted ? '检测通过' : '检测未通过';
    byId('message').textContent = report.message || '';
    byId('details').textContent = report.details || '';
    showFigures(report);
    markRules(report.verdict);
    box.hidden = false;
  }

  function showExplanation(blob, report) {
    const image = byId('explanation-image');
    image.src = urlFor(blob);
    // Its figures are small on a phone; the drawing at its own size is a tap away.
    byId('explanation-link').href = image.src;
    image.alt = '检测说明图：' + (report.message || '照片符合全部规则，紫色框为裁剪范围');
    byId('explanation').hidden = false;
  }

  // The download keeps the photo's own name, so that a candidate knows which photo it came from.
  function downloadName(file) {
    const stem = (file.name || '').replace(/\.[^.]*$/, '') || '报名照片';
    return stem + '_295x413.jpg';
  }

  function showPassed(blob, file) {
    const url = urlFor(blob);
    byId('preview').src = url;
    const link = byId('download');
    link.href = url;
    link.download = downloadName(file);
    byId('passed').hidden = false;
  }

  // Sends the same photo again, prepared, once the candidate asks for it.
  function offerPreparing(file) {
    byId('prepare').onclick = () => checkPhoto(file, PREPARE);
    byId('prepare-offer').hidden = false;
  }

  function reset() {
    releaseUrls();
    byId('prepare-offer').hidden = true;
    byId('verdict-box').hidden = true;
    byId('passed').hidden = true;
    byId('explanation').hidden = true;
    clearRules();
  }

  let current = null;

  async function checkPhoto(file, query) {
    current = file;
    reset();
    byId('result').hidden = false;
    setStatus('正在检测 ' + (file.name || '照片') + ' …');
    try {
      const [checked, explained] = await Promise.all([
        postPhoto('v1/check', file, query),
        postPhoto('v1/explain', file, query),
      ]);
      const report = checked.ok ? await checked.json() : null;
      const offer = query !== PREPARE && file.size >= SIZE_LIMIT;
      const explanation = explained.ok ? await explained.blob() : null;
      const exported = report && ACCEPTED.includes(report.verdict) ? await postPhoto('v1/export', file, query) : null;
      const registration = exported && exported.ok ? await exported.blob() : null;
      // A photo chosen in the meantime has the page now.
      if (current !== file)
        return;
      if (offer)
        offerPreparing(file);
      if (!report) {
        setStatus('检测未能完成：' + (await errorText(checked)));
        return;
      }
      showReport(report);
      if (explanation)
        showExplanation(explanation, report);
      if (exported && !registration) {
        setStatus('报名照片未能生成：' + (await errorText(exported)));
        return;
      }
      if (registration)
        showPassed(registration, file);
      setStatus('检测完成' + (report.prepared ? '（已自动缩小）' : '') + '：' + byId('verdict').textContent);
    } catch (e) {
      if (current === file)
        setStatus('无法连接检测服务，请稍后重试。');
    }
  }

  function takeFirst(files) {
    if (files && files.length > 0)
      checkPhoto(files[0]);
  }

  function listenForDrops(zone) {
    const stop = (event) => {
      event.preventDefault();
      event.stopPropagation();
    };
    ['dragenter', 'dragover'].forEach((type) =>
      zone.addEventListener(type, (event) => {
        stop(event);
        zone.classList.add('dragging');
      }));
    ['dragleave', 'drop'].forEach((type) =>
      zone.addEventListener(type, (event) => {
        stop(event);
        zone.classList.remove('dragging');
      }));
    zone.addEventListener('drop', (event) => takeFirst(event.dataTransfer.files));
    // A photo dropped beside the zone is not opened by the browser in place of the page.
    ['dragover', 'drop'].forEach((type) => document.addEventListener(type, (event) => event.preventDefault()));
  }

  document.addEventListener('DOMContentLoaded', () => {
    ['photo-file', 'photo-camera'].forEach((id) => {
      const input = byId(id);
      input.addEventListener('change', () => {
        takeFirst(input.files);
        input.value = '';
      });
    });
    listenForDrops(byId('drop-zone'));
  });

  // For controls added later (a button that sends the photo again with other options).
  window.pravikPage = { checkPhoto, currentPhoto: () => current };
})();
