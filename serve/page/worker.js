// Runs the module off the page's thread: one photo at a time, in the order they come.
import { loadPravik } from './pravik.mjs';

async function load() {
  // The module's file carries its hash in its name, so that a cache never serves an old one.
  const names = await fetch('pravik-files.json').then((r) => (r.ok ? r.json() : {})).catch(() => ({}));
  const wasm = names['pravik-module.wasm'];
  return loadPravik(wasm ? { wasmUrl: new URL(wasm, self.location.href).href } : {});
}

const loading = load();

loading.then(
  (pravik) => {
    const rules = pravik.rules ? pravik.rules() : null;
    self.postMessage({ ready: true, rules: typeof rules === 'string' ? JSON.parse(rules) : rules });
  },
  (error) => self.postMessage({ ready: false, error: String(error) }));

async function check(pravik, { file, prepare }) {
  const limit = prepare ? pravik.limits.maxPrepareBytes : pravik.limits.maxBytes;
  const options = { name: file.name, prepare, explain: true };
  if (file.size > limit)
    return pravik.checkLength(file.size, options);
  return pravik.check(new Uint8Array(await file.arrayBuffer()), options);
}

self.addEventListener('message', async ({ data }) => {
  try {
    const result = await check(await loading, data);
    const exported = result.exportBytes || null;
    const explanation = result.explanationPng || null;
    const transfer = [exported, explanation].filter(Boolean).map((bytes) => bytes.buffer);
    self.postMessage({ id: data.id, report: result.report, exported, explanation }, transfer);
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error) });
  }
});
