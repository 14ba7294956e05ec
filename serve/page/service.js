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

// POSTs the photo and resolves with { report, exported, explanation } (the latter two Blobs or
// null); `onProgress(fraction)` follows the upload. Rejects with a CheckProblem.
export function checkOnServer(file, { prepare, onProgress }) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('POST', 'v1/check?with=export,explanation' + (prepare ? '&prepare=1' : ''));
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
      const explanation = report.explanation
        ? new Blob([bytesOf(report.explanation)], { type: 'image/png' }) : null;
      delete report.export;
      delete report.explanation;
      resolve({ report, exported, explanation });
    });
    request.addEventListener('timeout', () =>
      reject(new CheckProblem('上传或检测超时（' + UPLOAD_TIMEOUT_MS / 1000 + ' 秒），请检查网络后重试。')));
    request.addEventListener('error', () => reject(new CheckProblem(problemFor(0))));
    const form = new FormData();
    form.append('photo', file);
    request.send(form);
  });
}

// The rules as the server states them, or null where it does not.
export async function rulesOfServer() {
  try {
    const response = await fetch('v1/rules');
    return response.ok ? await response.json() : null;
  } catch (e) {
    return null;
  }
}
