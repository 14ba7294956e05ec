// The page: takes a photo, has it checked (in the browser where it can, else on the site's
// server) and lays out what the check says. Every message, detail and figure comes from the
// check and from the rules it states; the page only words and places them.
import { CheckProblem, checkOnServer, rulesOfServer } from './service.js';
import { deviceChecker } from './device.js';
import { FRAME_TEXT, faceTooSmall, mendRefusals, mendView, whitenText } from './mend.js';
import { scriptUrl } from './trusted.js';
import { RULE_STATES, readRules, ruleStates, ruleTexts } from './rules.js';

const ACCEPTED = ['pass', 'pass-mark'];
// Browsers and file systems keep names of up to 255 bytes; a download also needs room for the
// ".crdownload" and " (1)" a browser may add while saving.
const MAX_DOWNLOAD_NAME_BYTES = 200;
const WHERE = {
  device: '本机检测，照片不会上传',
  service: '照片将上传到报名网站的服务器检测',
  uploaded: '已上传到报名网站的服务器检测',
};

const byId = (id) => document.getElementById(id);

// Object URLs of the photo shown, released when the next photo replaces them.
let urls = [];
function urlFor(blob) {
  const url = URL.createObjectURL(blob);
  urls.push(url);
  return url;
}

function image(src, alt, className) {
  const element = document.createElement('img');
  element.src = src;
  element.alt = alt;
  if (className)
    element.className = className;
  return element;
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
  if (report.framed)
    addFigure(list, '自动裁剪', '从原照片中裁出 ' + report.framed.width + ' × ' + report.framed.height + ' 像素');
  if (report.whitened)
    addFigure(list, '背景换成白色', '原背景颜色 RGB(' + report.whitened.backdrop.join(', ') + ')，改变了 '
              + report.whitened.changed_share.toFixed(1) + '% 的像素');
}

function markRules(verdict) {
  const rules = Array.from(byId('rules').children);
  const states = verdict ? ruleStates(verdict, rules.map((rule) => rule.dataset.verdicts.split(' '))) : [];
  rules.forEach((rule, index) => {
    const state = states[index];
    rule.classList.remove('passed', 'failed', 'skipped', 'unchecked');
    if (state)
      rule.classList.add(state);
    if (state === 'failed')
      rule.setAttribute('aria-current', 'step');
    else
      rule.removeAttribute('aria-current');
    rule.querySelector('.rule-state').textContent = state ? RULE_STATES[state] : '';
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
  const url = urlFor(blob);
  const link = document.createElement('a');
  // Its figures are small on a phone; the drawing at its own size is a tap away.
  link.href = url;
  link.target = '_blank';
  link.rel = 'noopener';
  link.append(image(url, '检测说明图：' + (report.message || '照片符合全部规则，紫色框为裁剪范围'), 'explanation-image'));
  byId('explanation-box').replaceChildren(link);
  // The legend names only the marks this drawing has.
  const drawn = { background: report.background_share != null, face: !!report.face, crop: !!report.crop };
  for (const entry of byId('explanation').querySelectorAll('.legend li'))
    entry.hidden = !drawn[entry.dataset.mark];
  byId('explanation').hidden = false;
}

// The UTF-8 length of a text, counted without encoding it.
function utf8Bytes(text) {
  let bytes = 0;
  for (const c of text) {
    const code = c.codePointAt(0);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return bytes;
}

// The download keeps the photo's own name, so that a candidate knows which photo it came from,
// cut (between characters) to a length that every browser saves.
export function downloadName(fileName) {
  const suffix = '_295x413.jpg';
  let stem = (fileName || '').replace(/\.[^.]*$/, '') || '报名照片';
  while (utf8Bytes(stem + suffix) > MAX_DOWNLOAD_NAME_BYTES)
    stem = Array.from(stem).slice(0, -1).join('');
  return stem + suffix;
}

function showPassed(blob, file) {
  const url = urlFor(blob);
  byId('preview-box').replaceChildren(image(url, '裁剪后的报名照片', 'preview'));
  const link = document.createElement('a');
  link.id = 'download';
  link.className = 'button';
  link.href = url;
  link.download = downloadName(file.name);
  link.textContent = '下载报名照片';
  byId('download-box').replaceChildren(link);
  byId('passed').hidden = false;
}

function showChosen(file) {
  const url = urlFor(file);
  const thumbnail = image(url, '所选照片', 'thumbnail-image');
  // A file the browser cannot show would stand as a broken picture beside its name.
  thumbnail.addEventListener('error', () => { thumbnail.hidden = true; });
  byId('thumbnail').replaceChildren(thumbnail);
  byId('photo-name').textContent = file.name || '照片';
}

function showProblem(text, retry) {
  byId('problem-text').textContent = text;
  byId('retry').onclick = retry;
  byId('problem').hidden = false;
  setStatus('检测未能完成：' + text);
}

function showProgress(fraction) {
  const box = byId('progress-box');
  box.hidden = false;
  byId('progress').value = Math.round(fraction * 100);
  byId('progress-label').textContent = fraction < 1 ? '正在上传 ' + Math.round(fraction * 100) + '%' : '上传完成，正在检测';
}

// What the page can offer for a result checked with `steps` (prepare, frame, whiten): preparing a
// large photo, a closer frame, a white backdrop. Each offer: when(result, file, steps) says whether
// it applies; run(file, steps, panel) does it; an offer with no button only says why it cannot.
export const offers = [
  {
    id: 'prepare',
    when: (result, file) => result.report.verdict === 'size' && !result.report.prepared
      && (!rules || file.size <= rules.maxPrepareBytes),
    text: () => '照片文件太大。可以把照片按原比例缩小并重新压缩为符合要求的 JPEG 后再检测：不裁剪，不改变颜色和背景。',
    button: () => '自动缩小后检测',
    run: (file, steps) => checkPhoto(file, { ...steps, prepare: true }),
  },
  {
    id: 'frame',
    when: (result, file, steps) => !steps.frame && faceTooSmall(result.report, rules),
    text: () => FRAME_TEXT,
    button: () => '自动裁剪',
    run: (file, steps, panel) => previewMended(file, { ...steps, frame: true }, panel),
  },
  {
    id: 'whiten',
    when: (result, file, steps) => result.report.verdict === 'background' && !steps.whiten,
    text: () => whitenText(whitening.service ? checker.where === 'device' : null),
    button: () => (whitening.service ? '把背景换成白色' : null),
    run: (file, steps, panel) => previewMended(file, { ...steps, whiten: true }, panel),
  },
];

function showOffers(result, file, steps) {
  const box = byId('offers');
  box.replaceChildren();
  for (const offer of offers) {
    if (!offer.when(result, file, steps))
      continue;
    const panel = document.createElement('div');
    panel.className = 'offer';
    panel.id = offer.id + '-offer';
    const text = document.createElement('p');
    text.textContent = offer.text(result, file);
    panel.append(text);
    const label = offer.button();
    if (label) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'button';
      button.id = offer.id;
      button.textContent = label;
      button.addEventListener('click', () => offer.run(file, steps, panel));
      const line = document.createElement('p');
      line.append(button);
      panel.append(line);
    }
    box.append(panel);
  }
}

// Whether a service is there to whiten a backdrop: the one that checks, or, for a page checking
// here, one behind the same site, asked once and only when a backdrop needs it. A page the site
// says stands alone does not ask, since the answer would be an error in the console.
const whitening = { service: false, asked: null };
function findWhitening() {
  if (checker.where === 'service')
    whitening.service = true;
  else if (document.querySelector('meta[name="pravik-service"]')?.content === 'none')
    whitening.asked ??= Promise.resolve();
  else
    whitening.asked ??= rulesOfServer().then((json) => { whitening.service = json !== null; });
  return whitening.asked;
}

// Checks the photo again with a mending step and shows what it made beside the photo; the
// candidate decides whether it is used.
async function previewMended(file, steps, panel) {
  const button = panel.querySelector('button');
  button.disabled = true;
  panel.querySelectorAll('.mend-view, .mend-refusal').forEach((shown) => shown.remove());
  setStatus('正在处理 ' + (file.name || '照片') + ' …');
  let result;
  try {
    result = await runCheck(file, steps);
  } catch (e) {
    if (current === file) {
      byId('progress-box').hidden = true;
      button.disabled = false;
      const text = e instanceof CheckProblem ? e.message : '处理未能完成，请重试。';
      panel.append(refusalText([text]));
      setStatus('处理未能完成：' + text);
    }
    return;
  }
  if (current !== file)
    return;
  byId('progress-box').hidden = true;
  const report = result.report;
  const refusals = mendRefusals(report, steps);
  if (refusals.length)
    panel.append(refusalText(refusals));
  if (!result.mended) {
    button.disabled = false;
    setStatus(refusals.join(''));
    return;
  }
  const view = mendView({
    before: urlFor(file),
    after: urlFor(result.mended),
    passed: ACCEPTED.includes(report.verdict),
    message: report.message || '',
    onUse: () => useMended(file, result, steps),
    onCancel: () => {
      view.remove();
      panel.querySelector('.mend-refusal')?.remove();
      button.disabled = false;
      button.focus();
    },
  });
  panel.append(view);
  setStatus('处理完成，请查看处理前后的照片。');
  view.querySelector('#mend-title').focus();
}

function refusalText(texts) {
  const box = document.createElement('div');
  box.className = 'mend-refusal';
  for (const text of texts) {
    const line = document.createElement('p');
    line.textContent = text;
    box.append(line);
  }
  return box;
}

function useMended(file, result, steps) {
  reset();
  showChosen(file);
  showResult(file, result, steps);
}

function reset() {
  urls.forEach(URL.revokeObjectURL);
  urls = [];
  for (const id of ['verdict-box', 'passed', 'explanation', 'problem', 'progress-box'])
    byId(id).hidden = true;
  byId('offers').replaceChildren();
  markRules(null);
}

// The verdict is where the eye and the screen reader go once the check ends.
function bringVerdictIntoView() {
  const box = byId('verdict-box');
  box.scrollIntoView({ block: 'start', behavior: 'smooth' });
  box.focus({ preventScroll: true });
}

let rules = null;
let checker = null;
let current = null;

// The size rule decided here, before a byte is sent: a photo the server would refuse unread.
function sizeVerdictHere(file) {
  if (!rules || file.size < rules.sizeLimit)
    return null;
  return {
    report: {
      file: file.name, verdict: 'size', message: rules.sizeMessage, bytes: file.size,
      details: '文件大小：' + file.size + ' 字节，须小于 ' + rules.sizeLimit + ' 字节。',
    },
    exported: null,
    explanation: null,
  };
}

// Says where this photo went: a page checking here uploads one only to whiten it.
function showWhere(uploaded) {
  const where = byId('where');
  where.textContent = uploaded ? WHERE.uploaded : WHERE[checker.where];
  where.classList.toggle('uploaded', uploaded);
}

// The module cannot whiten: a white backdrop is always the service's.
async function runCheck(file, steps) {
  if (checker.where === 'device' && !steps.whiten) {
    showWhere(false);
    return checker.check(file, steps);
  }
  const here = steps.prepare ? null : sizeVerdictHere(file);
  if (here)
    return here;
  const result = await checkOnServer(file, { ...steps, onProgress: showProgress });
  showWhere(true);
  return result;
}

// What was done to the photo before its check, for the status line.
function stepsDone(report) {
  const done = [];
  if (report.prepared)
    done.push('已自动缩小');
  if (report.framed)
    done.push('已自动裁剪');
  if (report.whitened)
    done.push('已把背景换成白色');
  return done.length ? '（' + done.join('、') + '）' : '';
}

async function showResult(file, result, steps) {
  const report = result.report;
  showReport(report);
  // Drawn here, without words, a file that did not load is an empty panel: the verdict says it all.
  const wordless = checker.where === 'device' && !steps.whiten && report.width == null;
  if (result.explanation && !wordless)
    showExplanation(result.explanation, report);
  if (result.exported)
    showPassed(result.exported, file);
  if (report.verdict === 'background' && !steps.whiten)
    await findWhitening();
  if (current !== file)
    return;
  showOffers(result, file, steps);
  setStatus('检测完成' + stepsDone(report) + '：' + byId('verdict').textContent
            + (report.message ? '。' + report.message : ''));
  bringVerdictIntoView();
}

export async function checkPhoto(file, steps = {}) {
  current = file;
  reset();
  byId('result').hidden = false;
  showChosen(file);
  setStatus('正在检测 ' + (file.name || '照片') + ' …');
  let result;
  try {
    result = await runCheck(file, steps);
  } catch (e) {
    if (current === file)
      showProblem(e instanceof CheckProblem ? e.message : '检测未能完成，请重试。', () => checkPhoto(file, steps));
    return;
  }
  // A photo chosen in the meantime has the page now.
  if (current !== file)
    return;
  byId('progress-box').hidden = true;
  showResult(file, result, steps);
}

async function takeFirst(files) {
  await started;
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

function showRules() {
  if (!rules)
    return;
  const texts = ruleTexts(rules);
  for (const rule of byId('rules').children)
    if (texts[rule.dataset.rule])
      rule.querySelector('.rule-text').textContent = texts[rule.dataset.rule];
}

async function start() {
  // The site says where photos are checked: in its copy of the page, or in a link to it.
  const wanted = new URLSearchParams(location.search).get('check')
    || document.querySelector('meta[name="pravik-check"]')?.content;
  checker = wanted === 'service' ? null : await deviceChecker();
  if (!checker)
    checker = { where: 'service' };
  // A page checking here may stand on a site with no service behind it: the module states the rules.
  rules = checker.where === 'device' ? checker.rules : readRules(await rulesOfServer());
  showWhere(false);
  document.documentElement.dataset.checker = checker.where;
  showRules();
}

// Once loaded, the page works offline: a service worker keeps its files and the module.
function keepForOffline() {
  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register(scriptUrl('offline.js'), { type: 'module' }).catch(() => {});
}

const started = start();
started.then(keepForOffline);

for (const id of ['photo-file', 'photo-camera']) {
  const input = byId(id);
  input.addEventListener('change', () => {
    const files = Array.from(input.files);
    input.value = '';
    takeFirst(files);
  });
}
listenForDrops(byId('drop-zone'));
