// A closer frame and a white backdrop for a rejected photo: when each applies, and the photo
// before and after, side by side and zoomable, for the candidate to look at before using it.

const ZOOMS = [1, 1.5, 2, 3, 4];

// A face too narrow or too short, and neither too wide nor too tall: what a closer frame mends.
export function faceTooSmall(report, rules) {
  if (!['face-width', 'face-height'].includes(report.verdict) || !report.face || !report.width)
    return false;
  if (!rules)
    return true;
  const width = (report.face.width * 100) / report.width;
  const height = (report.face.height * 100) / report.height;
  return (width < rules.faceWidth.min || height < rules.faceHeight.min)
    && width <= rules.faceWidth.max && height <= rules.faceHeight.max;
}

export const FRAME_TEXT = '照片中的人脸太小，可能是离镜头太远。可以以人脸为中心自动裁剪照片：不放大，不改变颜色。'
  + '处理后会先显示处理前后的照片，由您确认后再使用。';

// `upload`: the page checks here and the service does the whitening; null: no service to do it.
export function whitenText(upload) {
  if (upload === null)
    return '照片的背景不够白。把背景换成白色需要报名网站的检测服务，而本网站没有提供，所以这里无法处理。'
      + '请在白色背景前重新拍摄。';
  return '照片的背景不够白。可以把人像后面的背景换成白色，人像本身不变。'
    + (upload ? '本机无法处理背景：点按下面的按钮后，照片将上传到报名网站的服务器处理。' : '')
    + '处理后会先显示处理前后的照片，由您确认后再使用。';
}

// What a mended check says it could not do, a sentence each.
export function mendRefusals(report, steps) {
  const refusals = [];
  if (report.whiten_refused)
    refusals.push('无法把背景换成白色：' + report.whiten_refused.message + (report.whiten_refused.details
      ? '（' + report.whiten_refused.details + '）' : ''));
  else if (steps.whiten && !report.whitened)
    refusals.push('照片的背景已符合要求，无需处理。');
  if (steps.frame && !report.framed)
    refusals.push('无法自动裁剪这张照片，请重新拍摄。');
  return refusals;
}

function pane(caption, url, alt) {
  const figure = document.createElement('figure');
  figure.className = 'mend-pane';
  const box = document.createElement('div');
  box.className = 'mend-box';
  // The keyboard scrolls a zoomed photo too.
  box.tabIndex = 0;
  box.setAttribute('role', 'group');
  box.setAttribute('aria-label', caption);
  const image = document.createElement('img');
  image.src = url;
  image.alt = alt;
  image.className = 'mend-image';
  // The box keeps the photo's shape as it is zoomed, so that nothing below it moves.
  image.addEventListener('load', () => {
    box.style.aspectRatio = image.naturalWidth + ' / ' + image.naturalHeight;
  }, { once: true });
  box.append(image);
  const text = document.createElement('figcaption');
  text.textContent = caption;
  figure.append(text, box);
  return { figure, box };
}

// The same place in both: the other box follows a scroll, in shares of what it can scroll.
function scrollTogether(boxes) {
  let following = false;
  for (const box of boxes)
    box.addEventListener('scroll', () => {
      if (following)
        return;
      following = true;
      for (const other of boxes) {
        if (other === box)
          continue;
        const share = (position, size, client) => (size > client ? position / (size - client) : 0);
        const x = share(box.scrollLeft, box.scrollWidth, box.clientWidth);
        const y = share(box.scrollTop, box.scrollHeight, box.clientHeight);
        other.scrollLeft = x * (other.scrollWidth - other.clientWidth);
        other.scrollTop = y * (other.scrollHeight - other.clientHeight);
      }
      requestAnimationFrame(() => { following = false; });
    });
}

function zoomControl(boxes) {
  const line = document.createElement('p');
  line.className = 'mend-zoom';
  const label = document.createElement('label');
  label.htmlFor = 'mend-zoom';
  label.textContent = '放大';
  const range = document.createElement('input');
  range.type = 'range';
  range.id = 'mend-zoom';
  range.min = '0';
  range.max = String(ZOOMS.length - 1);
  range.step = '1';
  range.value = '0';
  const shown = document.createElement('output');
  shown.htmlFor = 'mend-zoom';
  const apply = () => {
    const zoom = ZOOMS[Number(range.value)];
    shown.textContent = zoom * 100 + '%';
    range.setAttribute('aria-valuetext', shown.textContent);
    // What was in the middle stays there.
    const [first] = boxes;
    const x = (first.scrollLeft + first.clientWidth / 2) / first.scrollWidth;
    const y = (first.scrollTop + first.clientHeight / 2) / first.scrollHeight;
    for (const box of boxes) {
      box.style.setProperty('--zoom', zoom);
      box.scrollLeft = x * box.scrollWidth - box.clientWidth / 2;
      box.scrollTop = y * box.scrollHeight - box.clientHeight / 2;
    }
  };
  range.addEventListener('input', apply);
  apply();
  line.append(label, range, shown);
  return line;
}

function button(id, text, secondary, onClick) {
  const element = document.createElement('button');
  element.type = 'button';
  element.id = id;
  element.className = secondary ? 'button secondary' : 'button';
  element.textContent = text;
  element.addEventListener('click', onClick);
  return element;
}

// The view of a mended photo: `before` and `after` are image URLs, `passed` whether the mended
// photo passes, `message` why it does not.
export function mendView({ before, after, passed, message, onUse, onCancel }) {
  const view = document.createElement('div');
  view.className = 'mend-view';
  view.id = 'mend-view';
  const title = document.createElement('h3');
  title.id = 'mend-title';
  title.tabIndex = -1;
  title.textContent = '处理前后对比';
  const panes = [pane('原照片', before, '原照片'), pane('处理后', after, '处理后的照片')];
  const side = document.createElement('div');
  side.className = 'mend-panes';
  side.append(...panes.map((p) => p.figure));
  const boxes = panes.map((p) => p.box);
  scrollTogether(boxes);
  const look = document.createElement('p');
  look.id = 'mend-look';
  look.textContent = '请放大查看头发、耳朵、肩膀和衣服的边缘是否完整、自然，没有被换成白色或被裁掉。确认无误后再使用。';
  const outcome = document.createElement('p');
  outcome.id = 'mend-outcome';
  outcome.className = passed ? 'mend-passes' : 'mend-fails';
  outcome.textContent = passed ? '处理后的照片符合全部规则。' : '处理后的照片仍不符合要求：' + message;
  const choices = document.createElement('p');
  choices.className = 'mend-choices';
  choices.append(button('mend-use', '使用处理后的照片', false, onUse), button('mend-cancel', '不使用', true, onCancel));
  view.append(title, zoomControl(boxes), side, look, outcome, choices);
  return view;
}
