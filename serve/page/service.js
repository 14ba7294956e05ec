// The check on the site's server: one upload to /v1/check that brings the verdict, the export and
// the explanation, with its progress, a deadline and a way to tell what went wrong.

// Long enough for a 40 MB photo to be prepared over a slow uplink, short enough not to hang.
const UPLOAD_TIMEOUT_MS = 120000;

// Why a request brought no verdict, in words a candidate can act on; the server's own text is
// English and for the log, so it is never shown.
function problemFor(status) {
  if (status === 0)
    return '无法连接报名网站的检测服务，请检查网络后重试。';
  if (status === 413)
    return '照片文件太大，检测服务无法接收。';
  if (status === 503)
    return '检测服务繁忙，请稍后重试。';
  if (status >= 500)
    return '检测服务出错（' + status + '），请稍后重试。';
  return '检测服务未接受这次请求（' + status + '）。';
}

export class CheckProblem extends Error {
  constructor(text) {
    super(text);
    this.name = 'CheckProblem';
  }
}

function bytesOf(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i)
    bytes[i] = text.charCodeAt(i);
  return bytes;
}

// The address of a check with the steps asked for; a mending step brings what it made of the photo.
function checkAddress({ prepare, frame, whiten }) {
  return 'v1/check?with=export,explanation' + (frame || whiten ? ',mended' : '') + (prepare ? '&prepare=1' : '')
    + (frame ? '&frame=1' : '') + (whiten ? '&whiten=1' : '');
}

// POSTs the photo and resolves with { report, exported, explanation, mended } (the last three
// Blobs or null); `onProgress(fraction)` follows the upload. Rejects with a CheckProblem.
export function checkOnServer(file, { prepare, frame, whiten, onProgress }) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('POST', checkAddress({ prepare, frame, whiten }));
    request.responseType = 'json';
    request.timeout = UPLOAD_TIMEOUT_MS;
    request.upload.addEventListener('progress', (event) => {
      if (event.lengthComputable)
        onProgress(event.loaded / event.total);
    });
    request.addEventListener('load', () => {
      const report = request.response;
      if (request.status !== 200 || !report || !report.verdict)
        return reject(new CheckProblem(problemFor(request.status)));
      const exported = report.export ? new Blob([bytesOf(report.export)], { type: 'image/jpeg' }) : null;
      const png = (base64) => (base64 ? new Blob([bytesOf(base64)], { type: 'image/png' }) : null);
      const explanation = png(report.explanation);
      const mended = png(report.mended);
      delete report.export;
      delete report.explanation;
      delete report.mended;
      resolve({ report, exported, explanation, mended });
    });
    request.addEventListener('timeout', () =>
      reject(new CheckProblem('上传或检测超时（' + UPLOAD_TIMEOUT_MS / 1000 + ' 秒），请检查网络后重试。')));
    request.addEventListener('error', () => reject(new CheckProblem(problemFor(0))));
    const form = new FormData();
    form.append('photo', file);
    request.send(form);
  });
}

// The rules as the server states them, or null where it does not (or where there is no server).
export async function rulesOfServer() {
  try {
    const response = await fetch('v1/rules');
    return response.ok ? await response.json() : null;
  } catch (e) {
    return null;
  }
}
