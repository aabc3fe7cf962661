#!/usr/bin/env python3
"""Turns what emscripten wrote (index.html, index.js, index.wasm, index.data) into the folder a
host serves:

    python3 web/tools/finish_site.py --emitted DIR --icons DIR --manifest FILE --worker FILE
                                     --out DIR [--gzip PATH] [--brotli PATH]

- One hash over every byte of the build names it: the script, the module and the data become
  index.<hash>.js, .wasm and .data (cached for good by hosts, since a new build has new names),
  the page names those, and the service worker's cache is called gunrush-<hash>.
- The page, the service worker (which lists every file to keep offline), the manifest and the
  icons keep their names: they are revalidated at each visit.
- Every file that compresses gets `name.gz` (gzip -9) and `name.br` (brotli at its highest
  quality) beside it, for a server to send as they are.

The output folder is emptied first, so nothing of an older build stays there.
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HASH_LENGTH = 12
# Already compressed: a copy would only be larger.
INCOMPRESSIBLE = (".png",)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def replace_once(text, old, new, where):
    count = text.count(old)
    if count != 1:
        sys.exit(f"finish_site: expected {old!r} once in {where}, found it {count} times "
                 "(did emscripten's output change?)")
    return text.replace(old, new)


def build_hash(parts):
    digest = hashlib.sha256()
    for name, data in sorted(parts.items()):
        digest.update(name.encode() + b"\0" + len(data).to_bytes(8, "little") + data)
    return digest.hexdigest()[:HASH_LENGTH]


def compress(path, gzip_tool, brotli_tool):
    """Writes path.gz and path.br, keeping each only when it is smaller than the file."""
    size = os.path.getsize(path)
    with open(path + ".gz", "wb") as out:
        subprocess.run([gzip_tool, "-9", "-n", "-c", path], stdout=out, check=True)
    subprocess.run([brotli_tool, "-q", "11", "-f", "-o", path + ".br", path], check=True)
    for copy in (path + ".gz", path + ".br"):
        if os.path.getsize(copy) >= size:
            os.remove(copy)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--emitted", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--worker", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--gzip", default="gzip")
    parser.add_argument("--brotli", default="brotli")
    args = parser.parse_args()

    emitted = {name: read(os.path.join(args.emitted, name))
               for name in ("index.html", "index.js", "index.wasm", "index.data")}
    icons = {name: read(os.path.join(args.icons, name)) for name in sorted(os.listdir(args.icons))}
    manifest = read(args.manifest)
    worker = read(args.worker).decode()
    json.loads(manifest)  # a broken manifest fails the build, not the install

    build = build_hash({**emitted, **icons, "manifest.webmanifest": manifest,
                        "sw.js": worker.encode()})
    hashed = {name: name.replace("index.", f"index.{build}.") for name in
              ("index.js", "index.wasm", "index.data")}

    script = emitted["index.js"].decode()
    script = replace_once(script, '"index.wasm"', f'"{hashed["index.wasm"]}"', "index.js")
    script = replace_once(script, 'REMOTE_PACKAGE_BASE="index.data"',
                          f'REMOTE_PACKAGE_BASE="{hashed["index.data"]}"', "index.js")
    # The loading bar's measure of the module (web/page_app.js).
    script, count = re.subn(r"""["']__GUNRUSH_WASM_BYTES__["']""",
                            str(len(emitted["index.wasm"])), script)
    if count != 1:
        sys.exit(f"finish_site: expected the module's size mark once in index.js, found {count}")
    html = emitted["index.html"].decode()
    html = replace_once(html, 'src="index.js"', f'src="{hashed["index.js"]}"', "index.html")
    html = replace_once(html, "__GUNRUSH_BUILD__", build, "index.html")

    files = {
        "index.html": html.encode(),
        hashed["index.js"]: script.encode(),
        hashed["index.wasm"]: emitted["index.wasm"],
        hashed["index.data"]: emitted["index.data"],
        "manifest.webmanifest": manifest,
        **icons,
    }
    # The worker keeps every file but itself; the page's own address is stored as index.html.
    worker = replace_once(worker, "'__GUNRUSH_BUILD__'", json.dumps(build), "sw.js")
    worker = replace_once(worker, "__GUNRUSH_FILES__", json.dumps(sorted(files)), "sw.js")
    files["sw.js"] = worker.encode()

    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out)
    for name, data in files.items():
        path = os.path.join(args.out, name)
        with open(path, "wb") as f:
            f.write(data)
        if not name.endswith(INCOMPRESSIBLE):
            compress(path, args.gzip, args.brotli)
    print(f"finish_site: build {build} in {args.out}")


if __name__ == "__main__":
    main()
