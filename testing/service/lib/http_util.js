'use strict';
// Small helpers over Node's http module, shared by every server of the stand-in.

const MAX_BODY_BYTES = 32 * 1024 * 1024;

class BodyTooLarge extends Error {}

function readBody(req, limit = MAX_BODY_BYTES) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        reject(new BodyTooLarge(`body over ${limit} bytes`));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

function sendJson(res, status, value, headers = {}) {
  const text = JSON.stringify(value);
  res.writeHead(status, {
    'content-type': 'application/json; charset=utf-8',
    'content-length': Buffer.byteLength(text),
    ...headers,
  });
  res.end(text);
}

function sendBytes(res, status, bytes, contentType, headOnly = false) {
  res.writeHead(status, { 'content-type': contentType, 'content-length': bytes.length });
  res.end(headOnly ? undefined : bytes);
}

// Cookie header → map; the first cookie of a name wins, as browsers send the
// most specific one first.
function parseCookies(header) {
  const cookies = {};
  if (!header) return cookies;
  for (const part of header.split(';')) {
    const eq = part.indexOf('=');
    if (eq < 0) continue;
    const name = part.slice(0, eq).trim();
    const value = part.slice(eq + 1).trim();
    if (name && !(name in cookies)) cookies[name] = value;
  }
  return cookies;
}

function bearerToken(header) {
  if (typeof header !== 'string') return '';
  const m = /^Bearer (.+)$/.exec(header);
  return m ? m[1] : '';
}

function isPlainObject(v) {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

// Parses a JSON body; undefined when it is not JSON at all.
function parseJson(buffer) {
  try {
    return JSON.parse(buffer.toString('utf8'));
  } catch {
    return undefined;
  }
}

module.exports = {
  BodyTooLarge,
  readBody,
  sendJson,
  sendBytes,
  parseCookies,
  bearerToken,
  isPlainObject,
  parseJson,
};
