// The check in this browser: the module runs in a worker, so that the page never freezes, and
// the photo never leaves the device.
import { scriptUrl } from './trusted.js';
import { readRules } from './rules.js';

// Loading the module takes well under a second; one that has not answered by then is not coming.
const LOAD_TIMEOUT_MS = 15000;

function startWorker() {
  return new Promise((resolve, reject) => {
    const worker = new Worker(scriptUrl('worker.js'), { type: 'module' });
    const timer = setTimeout(() => reject(new Error('the module did not load in time')), LOAD_TIMEOUT_MS);
    worker.addEventListener('error', (event) => {
      clearTimeout(timer);
      event.preventDefault();
      reject(new Error('the worker did not start'));
    }, { once: true });
    worker.addEventListener('message', ({ data }) => {
      clearTimeout(timer);
      if (data.ready)
        resolve({ worker, rules: data.rules });
      else
        reject(new Error(data.error));
    }, { once: true });
  });
}

// Resolves with { where: 'device', rules, check(file, { prepare, frame }) }, or null where this browser
// cannot run the module (then the site's server checks).
export async function deviceChecker() {
  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function')
    return null;
  let started;
  try {
    started = await startWorker();
  } catch (e) {
    return null;
  }
  const { worker } = started;
  let next = 0;
  const waiting = new Map();
  worker.addEventListener('message', ({ data }) => {
    const call = waiting.get(data.id);
    if (!call)
      return;
    waiting.delete(data.id);
    if (data.error)
      return call.reject(new Error(data.error));
    call.resolve({
      report: data.report,
      exported: data.exported ? new Blob([data.exported], { type: 'image/jpeg' }) : null,
      explanation: data.explanation ? new Blob([data.explanation], { type: 'image/png' }) : null,
      mended: data.mended ? new Blob([data.mended], { type: 'image/png' }) : null,
    });
  });
  return {
    where: 'device',
    rules: readRules(started.rules),
    // The worker reads the file itself, and only as far as the rules let it.
    check: (file, { prepare, frame }) => new Promise((resolve, reject) => {
      const id = ++next;
      waiting.set(id, { resolve, reject });
      worker.postMessage({ id, file, prepare, frame });
    }),
  };
}
