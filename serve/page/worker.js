// Runs the module off the page's thread: one photo at a time, in the order they come.
import { loadPravik } from './pravik.mjs';

// The module's address with its hash in it, so that no cache ever serves an old one: the hashed
// name that pravik-files.json gives, or the plain name with the hash it gives as the query.
async function moduleUrl() {
  const files = await fetch('pravik-files.json').then((r) => (r.ok ? r.json() : {})).catch(() => ({}));
  const entry = files['pravik-module.wasm'];
  if (!entry)
    return null;
  return new URL(entry.includes('.') ? entry : 'pravik-module.wasm?' + entry, self.location.href).href;
}

async function load() {
  const wasmUrl = await moduleUrl();
  return loadPravik(wasmUrl ? { wasmUrl } : {});
}

const loading = load();

loading.then(
  (pravik) => {
    const rules = pravik.rules ? pravik.rules() : null;
    self.postMessage({ ready: true, rules: typeof rules === 'string' ? JSON.parse(rules) : rules });
  },
  (error) => self.postMessage({ ready: false, error: String(error) }));

async function check(pravik, { file, prepare, frame }) {
  const limit = prepare ? pravik.limits.maxPrepareBytes : pravik.limits.maxBytes;
  const options = { name: file.name, prepare, frame, explain: true };
  if (file.size > limit)
    return pravik.checkLength(file.size, options);
  return pravik.check(new Uint8Array(await file.arrayBuffer()), options);
}

self.addEventListener('message', async ({ data }) => {
  try {
    const result = await check(await loading, data);
    const exported = result.exportBytes || null;
    const explanation = result.explanationPng || null;
    const mended = result.mendedPng || null;
    const transfer = [exported, explanation, mended].filter(Boolean).map((bytes) => bytes.buffer);
    self.postMessage({ id: data.id, report: result.report, exported, explanation, mended }, transfer);
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error) });
  }
});
