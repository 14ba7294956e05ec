// node outputs.mjs API_MJS OUT_DIR [--prepare] FILE...
// Writes what the browser's module makes of each file into OUT_DIR/export, OUT_DIR/prepared and
// OUT_DIR/explain under the file's stem, as pravik-check --export, --prepared and --explain name
// them for files whose names differ, so that parity.sh can compare them with the Linux build's.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, extname, join } from 'node:path';

const [api, out, ...rest] = process.argv.slice(2);
const prepare = rest[0] === '--prepare';
const files = prepare ? rest.slice(1) : rest;
const { loadPravik } = await import(api);
const pravik = await loadPravik({ wasmBinary: readFileSync(new URL('pravik-module.wasm', 'file://' + api)) });
for (const kind of ['export', 'prepared', 'explain']) mkdirSync(join(out, kind), { recursive: true });
for (const file of files) {
  const stem = basename(file, extname(file));
  const result = pravik.check(readFileSync(file), { name: file, prepare, explain: true });
  if (result.exportBytes) writeFileSync(join(out, 'export', stem + '.jpg'), result.exportBytes);
  if (result.preparedBytes) writeFileSync(join(out, 'prepared', stem + '.jpg'), result.preparedBytes);
  writeFileSync(join(out, 'explain', stem + '.png'), result.explanationPng);
}
