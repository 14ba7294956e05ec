#!/usr/bin/python3
"""Checks every answer the service tests received (recorded by AnswerRecorder) against the
service's OpenAPI description: its status, its type and its body."""
import base64
import glob
import json
import os
import sys
import urllib.parse

import jsonschema

SIGNATURES = {"image/jpeg": b"\xff\xd8\xff", "image/png": b"\x89PNG\r\n\x1a\n", "image/svg+xml": b"<svg"}


def follow(doc, node):
    """The object a $ref names, or the node itself."""
    while isinstance(node, dict) and "$ref" in node:
        target = doc
        for part in node["$ref"].lstrip("#/").split("/"):
            target = target[part]
        node = target
    return node


def refs(node):
    if isinstance(node, dict):
        if "$ref" in node:
            yield node["$ref"]
        for value in node.values():
            yield from refs(value)
    elif isinstance(node, list):
        for value in node:
            yield from refs(value)


def broken_refs(doc):
    broken = []
    for ref in refs(doc):
        try:
            follow(doc, {"$ref": ref})
        except (KeyError, TypeError):
            broken.append(f"{ref}: names nothing in the description")
    return broken


def media_type(doc_content, content_type):
    base = content_type.split(";")[0].strip().lower()
    if base in doc_content:
        return doc_content[base]
    wildcard = base.split("/")[0] + "/*"
    return doc_content.get(wildcard)


def check_body(doc, record, media, problems, where):
    schema = media.get("schema", {})
    headers = {k.lower(): v for k, v in record["headers"].items()}
    content_type = headers.get("content-type", "")
    base = content_type.split(";")[0].strip()
    validator = jsonschema.Draft202012Validator(schema, resolver=jsonschema.RefResolver("", doc))
    if base == "application/json":
        try:
            value = json.loads(record["body"])
        except (KeyError, ValueError) as error:
            problems.append(f"{where}: not JSON: {error}")
            return
    elif base.startswith("text/"):
        value = record.get("body", "")
    else:
        head = base64.b64decode(record.get("body_head_base64", ""))
        signature = SIGNATURES.get(base)
        if signature is None or not head.startswith(signature):
            problems.append(f"{where}: the body is no {base}")
        return
    for error in validator.iter_errors(value):
        problems.append(f"{where}: {error.message} at {list(error.absolute_path)}")


def check_headers(doc, record, response, problems, where):
    headers = {k.lower(): v for k, v in record["headers"].items()}
    for name, header in response.get("headers", {}).items():
        header = follow(doc, header)
        if name.lower() in headers:
            validator = jsonschema.Draft202012Validator(header["schema"], resolver=jsonschema.RefResolver("", doc))
            for error in validator.iter_errors(headers[name.lower()]):
                problems.append(f"{where}: header {name}: {error.message}")


def check(doc, record, answered):
    problems = []
    method = record["method"].lower()
    path = urllib.parse.urlsplit(record["target"]).path
    status = record["status"]
    where = f'{record["method"]} {record["target"]} -> {status}'
    # HEAD is answered as GET, without the body.
    operation = doc["paths"].get(path, {}).get("get" if method == "head" else method)
    if operation is None:
        # No such route: any answer must be a client error, in the error's form.
        operation = {"responses": {"4XX": {"$ref": "#/components/responses/ClientError"}}}
    else:
        answered.add(path)
    responses = operation["responses"]
    response = responses.get(str(status)) or responses.get(f"{status // 100}XX") or responses.get("default")
    if response is None:
        return [f"{where}: status not described"]
    response = follow(doc, response)
    check_headers(doc, record, response, problems, where)
    content = response.get("content")
    if method == "head" or not content:
        if record["body_length"] != 0:
            problems.append(f"{where}: a body where none is described")
        return problems
    content_type = {k.lower(): v for k, v in record["headers"].items()}.get("content-type", "")
    media = media_type(content, content_type)
    if media is None:
        return problems + [f"{where}: type {content_type!r} not described"]
    check_body(doc, record, media, problems, where)
    return problems


def main():
    description, folder = sys.argv[1], sys.argv[2]
    with open(description, encoding="utf-8") as f:
        doc = json.load(f)
    for name, schema in doc["components"]["schemas"].items():
        jsonschema.Draft202012Validator.check_schema(schema)
    records = sorted(glob.glob(os.path.join(folder, "*.json")))
    if not records:
        print(f"no answers recorded in {folder}")
        return 1
    broken = broken_refs(doc)
    if broken:
        print("\n".join(broken))
        return 1
    problems = []
    answered = set()
    for name in records:
        with open(name, encoding="utf-8") as f:
            problems += check(doc, json.load(f), answered)
    # A route that no test reaches is described from hope, not from answers.
    for path in doc["paths"]:
        if path not in answered:
            problems.append(f"{path}: described, but no test received an answer from it")
    for problem in problems[:50]:
        print(problem)
    print(f"{len(records)} answers checked against {os.path.basename(description)}, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
