// Serves the built page (build/web/site) the way a production host should, so that what a phone
// gets from scripts/web is what it would get from a real one:
// - the copies the build compressed ahead of time (`name.br`, `name.gz`) for a browser that
//   accepts them, with Content-Encoding and Vary: Accept-Encoding; brotli first, being smaller;
// - the module as application/wasm, so the browser compiles it while it downloads;
// - files whose name carries the build's hash (index.<hash>.js, .wasm, .data) cached for a year
//   and never revalidated, since a new build has new names; everything else (the page, the
//   service worker, the manifest and icons) revalidated on every load through its ETag, so a
//   new build reaches a returning player at once.
// Only GET and HEAD, only files inside the folder, no directory listings.
//
// Usage: node web/serve.mjs [--site DIR] [--port N] [--host ADDRESS]
// As a module: createSiteServer(site) gives an http.Server; its setSite(dir) swaps the folder
// served (the browser test deploys a new build that way).

import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

// The name the build gives its immutable files: index.0123456789ab.wasm.
const hashedName = /\.[0-9a-f]{12}\.[a-z]+$/;

export const longCache = 'public, max-age=31536000, immutable';
export const revalidate = 'no-cache';

// The encodings of Accept-Encoding with a weight above zero ("br;q=0" refuses brotli).
export function acceptedEncodings(header) {
  const accepted = new Set();
  for (const part of String(header ?? '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const weight = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (weight !== undefined && !(Number(weight.slice(2)) > 0)) continue;
    accepted.add(name);
  }
  return accepted;
}

// The file a request names inside `site`, or null for anything outside it or hidden.
function resolveFile(site, pathname) {
  let name;
  try {
    name = decodeURIComponent(pathname);
  } catch {
    return null;
  }
  if (name.endsWith('/')) name += 'index.html';
  if (name.includes('\0') || name.split('/').some((part) => part.startsWith('.'))) return null;
  const file = path.join(site, path.normalize(name));
  if (!file.startsWith(site + path.sep)) return null;
  try {
    return fs.statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// The copy to send: the precompressed one the browser accepts, else the file itself.
function chooseVariant(file, acceptEncoding) {
  const accepted = acceptedEncodings(acceptEncoding);
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!accepted.has(encoding)) continue;
    try {
      const stat = fs.statSync(file + suffix);
      if (stat.isFile()) return { path: file + suffix, encoding, stat };
    } catch {
      // no copy in this encoding
    }
  }
  return { path: file, encoding: null, stat: fs.statSync(file) };
}

// Cheap and stable for a given file's bytes as written by the build, distinct per encoding.
function entityTag(variant) {
  const key = `${variant.stat.size}-${variant.stat.mtimeMs}-${variant.encoding ?? 'identity'}`;
  return `"${crypto.createHash('sha1').update(key).digest('hex').slice(0, 16)}"`;
}

function handle(site, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const url = new URL(request.url, 'http://localhost');
  const file = resolveFile(site, url.pathname);
  if (file === null) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': revalidate })
      .end('not found\n');
    return;
  }
  const variant = chooseVariant(file, request.headers['accept-encoding']);
  const tag = entityTag(variant);
  const headers = {
    'Content-Type': contentTypes[path.extname(file)] ?? 'application/octet-stream',
    'Cache-Control': hashedName.test(path.basename(file)) ? longCache : revalidate,
    Vary: 'Accept-Encoding',
    ETag: tag,
    'Last-Modified': variant.stat.mtime.toUTCString(),
    'X-Content-Type-Options': 'nosniff',
  };
  if (variant.encoding) headers['Content-Encoding'] = variant.encoding;
  if (request.headers['if-none-match'] === tag) {
    response.writeHead(304, headers).end();
    return;
  }
  headers['Content-Length'] = variant.stat.size;
  response.writeHead(200, headers);
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  fs.createReadStream(variant.path).pipe(response);
}

export function createSiteServer(site) {
  let root = path.resolve(site);
  const server = http.createServer((request, response) => handle(root, request, response));
  server.setSite = (dir) => {
    root = path.resolve(dir);
  };
  return server;
}

function main(argv) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  let site = path.join(here, '..', 'build', 'web', 'site');
  let port = 8080;
  let host = '127.0.0.1';
  for (let i = 0; i < argv.length; i += 2) {
    if (argv[i] === '--site') site = argv[i + 1];
    else if (argv[i] === '--port') port = Number(argv[i + 1]);
    else if (argv[i] === '--host') host = argv[i + 1];
    else {
      console.error('usage: node web/serve.mjs [--site DIR] [--port N] [--host ADDRESS]');
      process.exit(2);
    }
  }
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    console.error(`gunrush: no page in ${site} (scripts/web --build-only builds it)`);
    process.exit(1);
  }
  createSiteServer(site).listen(port, host, () => {
    console.log(`gunrush: serving ${path.resolve(site)} on http://${host}:${port}/ (Ctrl-C stops)`);
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2));
}
