#!/usr/bin/python3
"""Writes a CycloneDX 1.5 bill of materials (JSON) for one artefact from the lines of
scripts/release/components.sh: each source package with its version, a package URL and the
licences its Debian copyright file names, as SPDX identifiers where they map to one.

    sbom.py ARTEFACT_FILE NAME VERSION TYPE COMPONENTS >ARTEFACT_FILE.cdx.json

ARTEFACT_FILE may be sha256:HEX instead, the digest that names it (an image's id).

TYPE is CycloneDX's component type of the artefact (application, container). Every date is
SOURCE_DATE_EPOCH's and the serial number comes from the artefact's hash, so that the same artefact
gives the same document.
"""
import datetime
import hashlib
import json
import os
import re
import sys
import urllib.parse
import uuid

# Debian's short licence names (DEP-5) as SPDX identifiers.
SPDX = {
    "apache-2": "Apache-2.0", "apache-2.0": "Apache-2.0", "artistic": "Artistic-1.0-Perl",
    "bsd-2": "BSD-2-Clause", "bsd-2-clause": "BSD-2-Clause", "bsd-3": "BSD-3-Clause",
    "bsd-3-clause": "BSD-3-Clause", "bsd-4-clause": "BSD-4-Clause", "bsl-1.0": "BSL-1.0",
    "cc0-1.0": "CC0-1.0", "curl": "curl", "expat": "MIT", "mit": "MIT", "ftl": "FTL", "ijg": "IJG",
    "isc": "ISC", "libpng": "Libpng", "libpng-2.0": "libpng-2.0", "mpl-1.1": "MPL-1.1",
    "mpl-2.0": "MPL-2.0", "x11": "X11", "zlib": "Zlib", "gfdl-1.3": "GFDL-1.3-only",
    "gfdl-niv-1.3": "GFDL-1.3-no-invariants-only", "unicode": "Unicode-DFS-2016",
    "ofl-1.1": "OFL-1.1", "python": "Python-2.0", "bzip2-1.0.6": "bzip2-1.0.6",
}
EXCEPTIONS = {
    "qt-1.0": "Qt-GPL-exception-1.0", "gcc-runtime-library": "GCC-exception-3.1",
    "gcc-exception-3.1": "GCC-exception-3.1", "autoconf": "Autoconf-exception-generic",
    "openssl": None, "libtool": "Libtool-exception",
}


def spdx_term(term):
    """One Debian licence name as SPDX, or None."""
    term = term.strip().lower().replace("gplv", "gpl-")
    exception = None
    found = re.fullmatch(r"(.+?) with (.+?) exception", term)
    if found:
        term, exception = found.group(1), EXCEPTIONS.get(found.group(2))
        if exception is None:
            return None
    found = re.fullmatch(r"(l?gpl)-([123](?:\.[01])?)(\.0)?(\+)?", term)
    if found:
        number = found.group(2) if "." in found.group(2) else found.group(2) + ".0"
        spdx = f"{found.group(1).upper()}-{number}-{'or-later' if found.group(4) else 'only'}"
    else:
        spdx = SPDX.get(term)
    if spdx is None:
        return None
    return f"{spdx} WITH {exception}" if exception else spdx


def spdx_expression(debian):
    """A Debian licence expression ("GPL-2+ or LGPL-3") as an SPDX expression; a name that SPDX
    does not list becomes a LicenseRef of it."""
    debian = re.sub(r"\s*,\s*(and|or)?\s*", lambda m: f" {m.group(1) or 'and'} ", debian.strip(),
                    flags=re.IGNORECASE)
    out = []
    for i, part in enumerate(re.split(r"\s+(or|and)\s+", debian, flags=re.IGNORECASE)):
        if i % 2 == 1:
            out.append(part.upper())
        else:
            out.append(spdx_term(part) or "LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", part).strip("-"))
    return " ".join(out)


def licences_of(copyright_file):
    """The distinct licences of the Files paragraphs of a DEP-5 copyright file."""
    with open(copyright_file, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if not re.match(r"Format:\s*\S*copyright-format", text):
        return []
    names = []
    for paragraph in re.split(r"\n\s*\n", text):
        if not re.search(r"^Files:", paragraph, re.MULTILINE):
            continue
        found = re.search(r"^License:[ \t]*(.+)$", paragraph, re.MULTILINE)
        if found and found.group(1).strip() not in names:
            names.append(found.group(1).strip())
    return names


def licence_field(names):
    """CycloneDX's licences: the one SPDX identifier, or all of them as one expression."""
    if not names:
        return []
    expressions = list(dict.fromkeys(spdx_expression(name) for name in names))
    if len(expressions) == 1 and " " not in expressions[0] and not expressions[0].startswith("LicenseRef-"):
        return [{"license": {"id": expressions[0]}}]
    return [{"expression": " AND ".join(f"({e})" if " " in e else e for e in expressions)}]


def main():
    artefact, name, version, kind, components_file = sys.argv[1:6]
    if artefact.startswith("sha256:"):
        digest = artefact[len("sha256:"):]
    else:
        with open(artefact, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    timestamp = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")

    components = []
    with open(components_file, encoding="utf-8") as f:
        for line in f:
            package, package_version, copyright_file = line.rstrip("\n").split("\t")
            purl = (f"pkg:deb/debian/{package}@{urllib.parse.quote(package_version, safe='')}"
                    "?arch=source&distro=debian-12")
            component = {"type": "library", "bom-ref": purl, "name": package,
                         "version": package_version, "purl": purl}
            licences = licence_field(licences_of(copyright_file))
            if licences:
                component["licenses"] = licences
            components.append(component)

    document = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.5",
        "serialNumber": uuid.uuid5(uuid.NAMESPACE_URL, f"sha256:{digest}").urn,
        "version": 1,
        "metadata": {
            "timestamp": timestamp,
            "tools": {"components": [{"type": "application", "name": "scripts/release/sbom.py",
                                      "version": version}]},
            "component": {"type": kind, "bom-ref": name, "name": name, "version": version,
                          "hashes": [{"alg": "SHA-256", "content": digest}],
                          "licenses": [{"license": {"id": "Apache-2.0"}}]},
        },
        "components": components,
        "dependencies": [{"ref": name, "dependsOn": [c["bom-ref"] for c in components]}],
    }
    json.dump(document, sys.stdout, indent=1, ensure_ascii=False)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
