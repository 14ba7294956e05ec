// Validates CycloneDX 1.5 JSON documents (the releases' bills of materials) against the schema that
// @cyclonedx/cyclonedx-library ships, strictly, and parses every licence expression in them against
// SPDX's licence list. Exits 1 naming each document that fails; only a document that passes both is
// said to be valid.
import { readFileSync } from 'node:fs';
import { Validation } from '@cyclonedx/cyclonedx-library';
import parseSpdx from 'spdx-expression-parse';

// The library names its schema versions by their numbers.
const validator = new Validation.JsonStrictValidator('1.5');
let failed = false;
for (const file of process.argv.slice(2)) {
  const text = readFileSync(file, 'utf8');
  const errors = await validator.validate(text);
  if (errors !== null) {
    console.error(`${file}: not valid CycloneDX 1.5:\n${JSON.stringify(errors, null, 2)}`);
    failed = true;
    continue;
  }
  const document = JSON.parse(text);
  const components = document.components ?? [];
  let expressionsValid = true;
  for (const component of [document.metadata?.component, ...components].filter(Boolean)) {
    for (const licence of component.licenses ?? []) {
      if (licence.expression === undefined) continue;
      try {
        parseSpdx(licence.expression);
      } catch (error) {
        console.error(`${file}: ${component.name}: "${licence.expression}" is no SPDX expression (${error.message})`);
        expressionsValid = false;
      }
    }
  }
  if (expressionsValid) console.log(`${file}: valid CycloneDX 1.5, ${components.length} components`);
  else failed = true;
}
process.exit(failed ? 1 : 0);
