// The page as an installable app, made at build time (src/platform/web/web.cmake):
//
//   node tools/web-app.mjs icons ICON.png SITE
//     from the game's icon drawing (32 x 32, one pixel a pixel, as
//     quibroll_page_icon writes it) the manifest's icons: icon-192.png,
//     icon-512.png (every pixel a square block) and icon-maskable.png (512,
//     the drawing inside the circle a launcher may cut it to, on its own
//     wall's colour)
//   node tools/web-app.mjs worker TEMPLATE SITE
//     SITE/service-worker.js: TEMPLATE after the list of the site's files,
//     each with its SHA-256, and the version they make together. Any file
//     changed is a new version, which browsers see as a new service worker.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// ---- PNG files: 8-bit RGB, each row unfiltered, deflated ----

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, tail]);
}
function writePng(file, { width, height, rgb }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits a channel
  header[9] = 2;  // RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  fs.writeFileSync(file, Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
}

// The RGB picture of an 8-bit RGB PNG whose rows are unfiltered, as
// quibroll_page_icon writes them (stored_png_file.cpp).
function readPng(file) {
  const bytes = fs.readFileSync(file);
  const data = [];
  let width = 0, height = 0;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      if (body[8] !== 8 || body[9] !== 2) throw new Error(`${file}: not an 8-bit RGB PNG`);
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(data));
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    if (rows[y * (width * 3 + 1)] !== 0) throw new Error(`${file}: row ${y} is filtered`);
    rows.copy(rgb, y * width * 3, y * (width * 3 + 1) + 1, (y + 1) * (width * 3 + 1));
  }
  return { width, height, rgb };
}

// The drawing on a square of `side`, every pixel a block of `scale`, put at
// `offset` on the colour of the drawing's corner (its wall).
function placed(drawing, side, scale, offset) {
  const rgb = Buffer.alloc(side * side * 3);
  for (let i = 0; i < side * side; i++) drawing.rgb.copy(rgb, i * 3, 0, 3);
  for (let y = 0; y < drawing.height * scale; y++) {
    for (let x = 0; x < drawing.width * scale; x++) {
      const from = (Math.floor(y / scale) * drawing.width + Math.floor(x / scale)) * 3;
      drawing.rgb.copy(rgb, ((y + offset) * side + x + offset) * 3, from, from + 3);
    }
  }
  return { width: side, height: side, rgb };
}

function icons(iconFile, site) {
  const drawing = readPng(iconFile);
  if (drawing.width !== 32 || drawing.height !== 32) throw new Error(`${iconFile}: not the 32 x 32 drawing`);
  writePng(path.join(site, 'icon-192.png'), placed(drawing, 192, 6, 0));
  writePng(path.join(site, 'icon-512.png'), placed(drawing, 512, 16, 0));
  // A maskable icon may be cut to the circle of 80 % of its side: the
  // drawing's corners stay inside it at 9 blocks of 32 (288 of 512).
  writePng(path.join(site, 'icon-maskable.png'), placed(drawing, 512, 9, 112));
}

// ---- the service worker ----

function worker(template, site) {
  const names = fs.readdirSync(site)
    .filter((name) => !name.endsWith('.gz') && name !== 'service-worker.js' && fs.statSync(path.join(site, name)).isFile())
    .sort();
  const digest = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
  const files = names.map((name) => [name, digest(fs.readFileSync(path.join(site, name)))]);
  const version = digest(files.map(([name, sha]) => `${name} ${sha}\n`).join('')).slice(0, 16);
  const list = files.map(([name, sha]) => `  ['${name}', '${sha}'],\n`).join('');
  fs.writeFileSync(path.join(site, 'service-worker.js'),
                   `// Made by tools/web-app.mjs from web/service-worker.js: this version's files.\n` +
                   `const kVersion = '${version}';\nconst kFiles = [\n${list}];\n\n` + fs.readFileSync(template, 'utf8'));
}

const [command, from, site] = process.argv.slice(2);
if (command === 'icons' && from && site) icons(from, site);
else if (command === 'worker' && from && site) worker(from, site);
else {
  console.error('usage: node tools/web-app.mjs icons ICON.png SITE | worker TEMPLATE SITE');
  process.exit(2);
}
