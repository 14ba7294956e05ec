// node pravik-check.mjs [--prepare] [--marked accept|recheck] FILE...
// Prints what `pravik-check --json` prints for the same files, one JSON line each, from the
// browser's module: the check as the page runs it, for comparing with the other builds.
import { closeSync, fstatSync, openSync, readFileSync, readSync } from 'node:fs';
import { loadPravik } from './pravik.mjs';

const args = process.argv.slice(2);
const options = { prepare: false, marked: 'accept' };
const files = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--prepare') options.prepare = true;
  else if (args[i] === '--marked' && ['accept', 'recheck'].includes(args[i + 1])) options.marked = args[++i];
  else if (args[i] === '--') files.push(...args.splice(i + 1));
  else if (args[i].startsWith('--')) {
    process.stderr.write(`pravik-check.mjs: unknown option ${args[i]}\n`);
    process.exit(2);
  } else files.push(args[i]);
}

const wasmBinary = readFileSync(new URL('./pravik-module.wasm', import.meta.url));
const pravik = await loadPravik({ wasmBinary });
const limit = options.prepare ? pravik.limits.maxPrepareBytes : pravik.limits.maxBytes;

// The whole file when it is a regular one of at most `limit` bytes; its length when longer; null
// when it cannot be opened or read.
function readPhoto(file) {
  let fd;
  try {
    fd = openSync(file, 'r');
  } catch {
    return null;
  }
  try {
    const stat = fstatSync(fd);
    if (!stat.isFile()) return null;
    if (stat.size > limit) return { length: stat.size };
    // One byte past the limit shows a file that grew since it was measured.
    const bytes = Buffer.alloc(Math.min(stat.size, limit) + 1);
    let length = 0;
    for (let n; length < bytes.length && (n = readSync(fd, bytes, length, bytes.length - length, null)); )
      length += n;
    return length > limit ? { length } : { bytes: bytes.subarray(0, length) };
  } catch {
    return null;
  } finally {
    closeSync(fd);
  }
}

let allAccepted = files.length > 0;
for (const file of files) {
  const photo = readPhoto(file);
  const settings = { ...options, name: file };
  const result = !photo
    ? pravik.checkLength(-1, settings)
    : photo.bytes
      ? pravik.check(new Uint8Array(photo.bytes), settings)
      : pravik.checkLength(photo.length, settings);
  process.stdout.write(result.json + '\n');
  allAccepted &&= result.accepted;
}
process.exitCode = allAccepted ? 0 : 1;
