'use strict';
// Failure switches: the next N requests (optionally of one server, path or
// method) get a broken reply instead of the real one.

const { sendJson } = require('./http_util');

const MODES = ['401', '500', '503', 'notJson', 'stall', 'cut', 'callbackFailure', '404', 'oversized'];

// What `oversized` sends unless told otherwise: more than a client's 32 MiB.
const OVERSIZED_BYTES = 40 * 1024 * 1024;

class Failures {
  constructor() {
    this.rules = [];
    this.nextId = 1;
    this.stalled = new Set();
  }

  add({ mode, count = 1, server = 'api', path = '', method = '', bytes = OVERSIZED_BYTES, announce = true }) {
    if (!MODES.includes(mode)) throw new Error(`unknown mode "${mode}"; one of ${MODES.join(', ')}`);
    if (!Number.isInteger(count) || count < 1) throw new Error('"count" must be a positive integer');
    if (mode === 'callbackFailure' && server !== 'storage') throw new Error('"callbackFailure" is for the storage server');
    if (!Number.isInteger(bytes) || bytes < 0) throw new Error('"bytes" must be a whole number');
    const rule = { id: this.nextId++, mode, remaining: count, server, path, method: method.toUpperCase() };
    if (mode === 'oversized') Object.assign(rule, { bytes, announce: announce !== false });
    this.rules.push(rule);
    return rule;
  }

  // Consumes one use of the first matching rule and returns its mode, or null.
  take(server, method, path) {
    const rule = this.takeRule(server, method, path);
    return rule ? rule.mode : null;
  }

  // The same, returning the rule with its options.
  takeRule(server, method, path) {
    const rule = this.rules.find(
      (r) => r.server === server && (!r.path || r.path === path) && (!r.method || r.method === method)
    );
    if (!rule) return null;
    rule.remaining -= 1;
    if (rule.remaining === 0) this.rules = this.rules.filter((r) => r !== rule);
    return rule;
  }

  clear() {
    this.rules = [];
    for (const res of this.stalled) res.socket?.destroy();
    this.stalled.clear();
  }

  // Answers with the broken reply of a generic mode; false when the mode is
  // not generic (the server handles it itself).
  apply(mode, res, rule = {}) {
    switch (mode) {
      case '401':
        return reply(res, 401, { success: false, action: 'failure', message: 'injected: not signed in', errorCode: 20001 });
      case '500':
        return reply(res, 500, { success: false, action: 'failure', message: 'injected: server error', errorCode: 50000 });
      case '503': {
        // What a gateway in front of the service says while the service is down.
        const text = '<html><body>503 Service Temporarily Unavailable</body></html>';
        res.writeHead(503, { 'content-type': 'text/html', 'content-length': Buffer.byteLength(text) });
        res.end(text);
        return true;
      }
      case '404':
        return reply(res, 404, { success: false, action: 'failure', message: 'injected: not found', errorCode: 404 });
      case 'notJson': {
        const text = '<html><body>502 Bad Gateway</body></html>';
        res.writeHead(200, { 'content-type': 'application/json; charset=utf-8', 'content-length': Buffer.byteLength(text) });
        res.end(text);
        return true;
      }
      case 'stall':
        this.stalled.add(res);
        res.on('close', () => this.stalled.delete(res));
        return true;
      case 'cut': {
        // Promise more than is sent, so the client sees the transfer break off.
        const head = '{"success":true,"action":"cut","data":{"par';
        res.writeHead(200, { 'content-type': 'application/json; charset=utf-8', 'content-length': 4096 });
        res.write(head, () => setImmediate(() => res.socket?.destroy()));
        return true;
      }
      case 'oversized':
        sendFiller(res, rule.bytes ?? OVERSIZED_BYTES, rule.announce !== false);
        return true;
      default:
        return false;
    }
  }
}

// A 200 with `bytes` bytes of filler, with its length announced or sent
// chunked, written as the client takes it so that no body is held whole.
function sendFiller(res, bytes, announce) {
  const headers = { 'content-type': 'application/octet-stream' };
  if (announce) headers['content-length'] = bytes;
  res.writeHead(200, headers);
  const chunk = Buffer.alloc(64 * 1024, 0x55);
  let left = bytes;
  const more = () => {
    while (left > 0) {
      const part = left >= chunk.length ? chunk : chunk.subarray(0, left);
      left -= part.length;
      if (!res.write(part)) return res.once('drain', more);
    }
    res.end();
  };
  res.on('close', () => { left = 0; });
  more();
}

function reply(res, status, value) {
  sendJson(res, status, value);
  return true;
}

module.exports = { Failures, MODES };
