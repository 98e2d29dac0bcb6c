'use strict';
// The crash-report receiver: Sentry's envelope endpoint, which keeps each
// envelope so tests can check what a report carries (and what it must not).

const zlib = require('zlib');
const { sendJson, parseJson } = require('./http_util');

// header line, then items: an item header line and a payload of "length"
// bytes, or up to the next newline when the header gives no length.
function parseEnvelope(bytes) {
  let pos = 0;
  const line = () => {
    let end = bytes.indexOf(0x0a, pos);
    if (end < 0) end = bytes.length;
    const text = bytes.subarray(pos, end);
    pos = end + 1;
    return text;
  };
  const header = parseJson(line());
  if (typeof header !== 'object' || header === null) return null;
  const items = [];
  while (pos < bytes.length) {
    const headerBytes = line();
    if (headerBytes.length === 0) continue;
    const itemHeader = parseJson(headerBytes);
    if (typeof itemHeader !== 'object' || itemHeader === null) return null;
    let payload;
    if (Number.isInteger(itemHeader.length)) {
      payload = bytes.subarray(pos, pos + itemHeader.length);
      pos += itemHeader.length + 1;
    } else {
      payload = line();
    }
    const parsed = parseJson(payload);
    items.push({ header: itemHeader, payload: parsed === undefined ? payload.toString('utf8') : parsed });
  }
  return { header, items };
}

function publicKey(req, url, envelopeHeader) {
  const auth = /sentry_key=([^,\s]+)/.exec(req.headers['x-sentry-auth'] || '');
  if (auth) return auth[1];
  if (url.searchParams.get('sentry_key')) return url.searchParams.get('sentry_key');
  if (typeof envelopeHeader?.dsn === 'string') {
    try {
      return new URL(envelopeHeader.dsn).username;
    } catch {
      return '';
    }
  }
  return '';
}

function createCrash(ctx) {
  const { state, config } = ctx;
  return async function handle(req, res, raw, { record }) {
    const url = new URL(req.url, 'http://stand-in');
    const m = /^\/api\/([^/]+)\/envelope\/?$/.exec(url.pathname);
    if (!m || req.method !== 'POST') return sendJson(res, 404, { detail: 'not found' });
    if (m[1] !== config.crashProject) return sendJson(res, 404, { detail: 'unknown project' });
    let bytes = raw;
    try {
      if (/gzip/i.test(req.headers['content-encoding'] || '')) bytes = zlib.gunzipSync(raw);
    } catch {
      return sendJson(res, 400, { detail: 'bad gzip body' });
    }
    const envelope = parseEnvelope(bytes);
    if (!envelope) return sendJson(res, 400, { detail: 'invalid envelope' });
    const key = publicKey(req, url, envelope.header);
    if (!key) return sendJson(res, 401, { detail: 'missing authorization information' });
    if (key !== config.crashKey) return sendJson(res, 403, { detail: 'invalid public key' });
    const report = { seq: record.seq, project: m[1], ...envelope };
    state.crashReports.push(report);
    record.envelope = envelope;
    sendJson(res, 200, { id: envelope.header.event_id || null });
  };
}

module.exports = { createCrash, parseEnvelope };
