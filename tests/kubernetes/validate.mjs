// Checks the manifests of deploy/kubernetes against the Kubernetes API: every object against the
// JSON schema of its kind (types, required fields, enums, formats), and, through TypeScript's
// excess-property check on the same API's types, that no field is unknown (a misspelt probe would
// otherwise be dropped by the cluster without a word). Then what the service needs of them: the
// probes on the admin port, which pravik-serve is told to listen on, and --marked recheck.
//   node tests/kubernetes/validate.mjs deploy/kubernetes
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";
import { parseAllDocuments } from "yaml";

const here = dirname(fileURLToPath(import.meta.url));
const folder = process.argv[2];
const failures = [];
const fail = (text) => failures.push(text);

const objects = [];
for (const name of readdirSync(folder).filter((n) => n.endsWith(".yaml")).sort()) {
  for (const document of parseAllDocuments(readFileSync(join(folder, name), "utf8"))) {
    if (document.errors.length) fail(`${name}: ${document.errors.map((e) => e.message).join("; ")}`);
    else objects.push({ name, object: document.toJS() });
  }
}

// kustomization.yaml is kustomize's, not the API's: its resources must be the other files.
const kustomization = objects.find((o) => o.name === "kustomization.yaml");
for (const resource of kustomization?.object.resources ?? [])
  if (!objects.some((o) => o.name === resource)) fail(`kustomization.yaml: ${resource} not found`);
const resources = objects.filter((o) => o !== kustomization);

// "apps/v1" and "v1" are the folders of kubernetes-models, the kind its module.
const modelPath = ({ apiVersion, kind }) => `kubernetes-models/${apiVersion}/${kind}`;
const typeName = ({ kind }) => `I${kind}`;

for (const { name, object } of resources) {
  try {
    const module = await import(modelPath(object));
    new module[object.kind](object).validate();
  } catch (error) {
    fail(`${name}: ${object.kind}: ${error.message}`);
  }
}

const scratch = mkdtempSync(join(here, ".check-"));
try {
  const source = resources
    .map(({ name, object }, n) =>
      [
        `import type { ${typeName(object)} as T${n} } from "${modelPath(object)}";`,
        `// ${name}`,
        `export const object${n}: T${n} = ${JSON.stringify(object, null, 2)};`,
      ].join("\n"))
    .join("\n");
  writeFileSync(join(scratch, "manifests.ts"), source);
  execFileSync(process.execPath,
    [join(here, "node_modules/typescript/bin/tsc"), "--noEmit", "--strict", "--module", "nodenext",
      "--moduleResolution", "nodenext", "--skipLibCheck", join(scratch, "manifests.ts")],
    { stdio: ["ignore", "pipe", "pipe"] });
} catch (error) {
  fail(`unknown or mistyped fields:\n${error.stdout ?? error.message}`);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}

const deployment = resources.find((o) => o.object.kind === "Deployment")?.object;
// The pod template's first container: the one containers list in a Deployment.
const firstContainer = (node) => {
  if (!node || typeof node !== "object") return undefined;
  if (Array.isArray(node.containers)) return node.containers[0];
  for (const value of Object.values(node)) {
    const found = firstContainer(value);
    if (found) return found;
  }
  return undefined;
};
const container = firstContainer(deployment);
if (!container) {
  fail("no Deployment with a container");
} else {
  const args = container.args ?? [];
  const option = (flag) => args[args.indexOf(flag) + 1];
  if (!args.includes("--marked") || option("--marked") !== "recheck")
    fail("the Deployment does not pass --marked recheck");
  const admin = (container.ports ?? []).find((p) => p.name === "admin");
  if (!admin) fail("the container has no port named admin");
  else if (option("--admin-listen") !== `0.0.0.0:${admin.containerPort}`)
    fail(`pravik-serve is not told to listen on the admin port ${admin.containerPort} (--admin-listen)`);
  for (const probe of ["readinessProbe", "livenessProbe", "startupProbe"]) {
    const get = container[probe]?.httpGet;
    if (get && get.port !== "admin" && get.port !== admin?.containerPort)
      fail(`${probe} is not on the admin port`);
  }
  if (!container.readinessProbe || !container.livenessProbe) fail("the Deployment lacks a probe");
}

if (failures.length) {
  for (const failure of failures) console.error(`validate.mjs: ${failure}`);
  process.exit(1);
}
console.log(`Kubernetes manifests: ${resources.length} objects valid against the API schemas, none with an unknown field`);
