'use strict';
// Keeps every request the client makes, so tests can assert on what went over
// the wire (headers that must or must not be there, the signed body).

const MAX_RECORDS = 5000;
const MAX_TEXT_BYTES = 256 * 1024;

class Recorder {
  constructor() {
    this.clear();
  }

  clear() {
    this.records = [];
    this.nextSeq = 1;
  }

  add(server, req, body) {
    const url = new URL(req.url, 'http://stand-in');
    const text = body.length <= MAX_TEXT_BYTES ? body.toString('utf8') : body.subarray(0, MAX_TEXT_BYTES).toString('utf8');
    const record = {
      seq: this.nextSeq++,
      time: new Date().toISOString(),
      server,
      method: req.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: { ...req.headers },
      body: text,
      bodyLength: body.length,
      bodyTruncated: body.length > MAX_TEXT_BYTES,
      status: null,
      injected: null,
    };
    this.records.push(record);
    if (this.records.length > MAX_RECORDS) this.records.shift();
    return record;
  }

  // A sync channel event: `direction` "in" (the client's: connect, refused,
  // pull, push, disconnect) is recorded as method RECV, "out" (the service's
  // replies) as SEND; the event name is the path.
  addEvent(direction, event, { socketId, userId, query, payload, injected }) {
    const text = payload === null || payload === undefined ? '' : JSON.stringify(payload);
    const record = {
      seq: this.nextSeq++,
      time: new Date().toISOString(),
      server: 'sync',
      method: direction === 'in' ? 'RECV' : 'SEND',
      path: event,
      query,
      headers: {},
      body: text.length <= MAX_TEXT_BYTES ? text : text.slice(0, MAX_TEXT_BYTES),
      bodyLength: Buffer.byteLength(text),
      bodyTruncated: text.length > MAX_TEXT_BYTES,
      status: null,
      injected,
      socketId,
      userId,
    };
    this.records.push(record);
    if (this.records.length > MAX_RECORDS) this.records.shift();
    return record;
  }

  query({ server, method, path, since } = {}) {
    return this.records.filter(
      (r) =>
        (!server || r.server === server) &&
        (!method || r.method === method.toUpperCase()) &&
        (!path || r.path === path) &&
        (!since || r.seq > Number(since))
    );
  }
}

module.exports = { Recorder };
