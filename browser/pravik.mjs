// The check in the browser, for a Web Worker (or node): the same rules, report and export as
// pravik-check, over a photo's bytes. See docs/ARCHITECTURE.md, "One photo through the page".
import createPravikModule from './pravik-module.mjs';

const PREPARE = 1;
const EXPLAIN = 2;
const RECHECK_MARKED = 4;
const FRAME = 8;
const EXPORT = 0;
const EXPLANATION = 1;
const PREPARED = 2;
const MENDED = 3;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

class Pravik {
  #m;

  constructor(module) {
    this.#m = module;
    module._pravik_start();
    // The longest files that a check and a prepared check read; longer ones go to checkLength.
    this.limits = {
      maxBytes: module._pravik_max_bytes(0),
      maxPrepareBytes: module._pravik_max_bytes(PREPARE),
    };
  }

  // The rules' figures, the same object as the service's GET /v1/rules.
  rules() {
    return JSON.parse(this.#string(this.#m._pravik_rules()));
  }

  // bytes: the whole file (Uint8Array). name: what the report calls the file. frame: a distant face
  // is framed closer first, as pravik-check --frame does (this build cannot whiten).
  check(bytes, { name = 'photo.jpg', prepare = false, explain = false, marked = 'accept', frame = false } = {}) {
    const flags = this.#flags({ prepare, explain, marked, frame });
    const m = this.#m;
    const photo = m._malloc(Math.max(bytes.length, 1));
    if (!photo) throw new RangeError('no memory for the photo');
    try {
      m.HEAPU8.set(bytes, photo);
      return this.#call(name, (text) => m._pravik_check(photo, bytes.length, text, flags));
    } finally {
      m._free(photo);
    }
  }

  // The result for a file that is not read: `length` bytes, longer than the limit, or -1 for one
  // that cannot be opened.
  checkLength(length, { name = 'photo.jpg', prepare = false, explain = false } = {}) {
    const flags = this.#flags({ prepare, explain });
    return this.#call(name, (text) => this.#m._pravik_refuse(length, text, flags));
  }

  #flags({ prepare, explain, marked = 'accept', frame = false }) {
    return (prepare ? PREPARE : 0) | (explain ? EXPLAIN : 0) | (marked === 'recheck' ? RECHECK_MARKED : 0)
      | (frame ? FRAME : 0);
  }

  #call(name, run) {
    const m = this.#m;
    const utf8 = encoder.encode(name);
    const text = m._malloc(utf8.length + 1);
    if (!text) throw new RangeError('no memory for the name');
    let outcome;
    try {
      m.HEAPU8.set(utf8, text);
      m.HEAPU8[text + utf8.length] = 0;
      outcome = run(text);
    } finally {
      m._free(text);
    }
    if (outcome < 0) throw new RangeError('no memory for the check');
    const json = this.#string(m._pravik_json());
    return {
      json,
      report: JSON.parse(json),
      accepted: outcome === 1,
      exportBytes: this.#output(EXPORT),
      explanationPng: this.#output(EXPLANATION),
      preparedBytes: this.#output(PREPARED),
      // What framing made of the photo (PNG), to show before it is used, whatever the verdict.
      mendedPng: this.#output(MENDED),
    };
  }

  #string(pointer) {
    const heap = this.#m.HEAPU8;
    return decoder.decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
  }

  // A copy, so that it outlives the next check and can be transferred.
  #output(which) {
    const size = this.#m._pravik_output_size(which);
    if (!size) return null;
    const pointer = this.#m._pravik_output(which);
    return this.#m.HEAPU8.slice(pointer, pointer + size);
  }
}

// options.wasmUrl: where the module's .wasm is, when not beside this file under its own name;
// options.wasmBinary: its bytes, when the caller has them already.
export async function loadPravik(options = {}) {
  const settings = {};
  if (options.wasmUrl) settings.locateFile = (file) => (file.endsWith('.wasm') ? String(options.wasmUrl) : file);
  if (options.wasmBinary) settings.wasmBinary = options.wasmBinary;
  return new Pravik(await createPravikModule(settings));
}
