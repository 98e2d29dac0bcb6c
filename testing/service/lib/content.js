'use strict';
// The content server: fonts, white-noise recordings and uploaded images. Files
// put through the control endpoint or found in the content folder win; fonts
// and their previews are made up for any name, so font downloads work without
// real assets. The recordings are the content folder's own (sound/*.mp3,
// written by scripts/make-sounds): a name it does not hold is a 404.

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { sendBytes, sendJson } = require('./http_util');

const TYPES = { '.ttf': 'font/ttf', '.otf': 'font/otf', '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.gif': 'image/gif', '.mp3': 'audio/mpeg' };

const FONT_CANDIDATES = [
  '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
  '/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf',
  '/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf',
];

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

// A grey 64 x 16 picture: enough for a preview image to decode.
function makePng(width = 64, height = 16) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 0; // greyscale
  const rows = Buffer.alloc((width + 1) * height, 0xc0);
  for (let y = 0; y < height; y++) rows[y * (width + 1)] = 0; // filter byte
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', ihdr),
    pngChunk('IDAT', zlib.deflateSync(rows)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

function createContent(ctx) {
  const { state, config } = ctx;
  let generated = null;
  const stand = () => {
    if (!generated) {
      const font = FONT_CANDIDATES.find((f) => fs.existsSync(f));
      generated = { font: font ? fs.readFileSync(font) : null, png: makePng() };
    }
    return generated;
  };

  function find(urlPath) {
    const placed = state.content.get(urlPath);
    if (placed) return placed;
    if (urlPath.startsWith('/images/')) {
      const image = state.images.get(urlPath.slice('/images/'.length));
      return image ? { bytes: image.bytes, contentType: image.contentType } : null;
    }
    const type = TYPES[path.extname(urlPath).toLowerCase()] || 'application/octet-stream';
    if (config.contentDir) {
      const root = path.resolve(config.contentDir);
      const file = path.join(root, urlPath);
      if (file.startsWith(root + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile()) {
        return { bytes: fs.readFileSync(file), contentType: type };
      }
    }
    if (/^\/fonts\/[^/]+-Regular\.ttf$/.test(urlPath) && stand().font) return { bytes: stand().font, contentType: type };
    if (/^\/fonts\/[^/]+-Regular\.png$/.test(urlPath)) return { bytes: stand().png, contentType: type };
    return null;
  }

  return async function handle(req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') return sendJson(res, 405, { error: 'read only' });
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, 'http://stand-in').pathname);
    } catch {
      return sendJson(res, 400, { error: 'bad path' });
    }
    const found = find(urlPath);
    if (!found) return sendJson(res, 404, { error: `no file at ${urlPath}` });
    sendBytes(res, 200, found.bytes, found.contentType, req.method === 'HEAD');
  };
}

module.exports = { createContent, makePng };
