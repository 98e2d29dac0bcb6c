'use strict';
// The control endpoint, under /__control/ on the API port: tests read the
// record, reset the state, seed items and switch failures on through it.

const { readBody, sendJson, isPlainObject, parseJson } = require('./http_util');

const PREFIX = '/__control/';

function createControl(ctx) {
  const { state, recorder, failures } = ctx;

  const accountFor = (body) => {
    if (typeof body.userId === 'string') return state.accounts.get(body.userId) || null;
    return state.findAccountByName(typeof body.username === 'string' ? body.username : 'demo');
  };

  const routes = {
    'GET status': () => [200, ctx.readyInfo()],
    'GET requests': (q) => [200, { requests: recorder.query(q) }],
    'DELETE requests': () => {
      recorder.clear();
      return [200, { ok: true }];
    },
    'POST reset': () => {
      failures.clear();
      state.reset();
      recorder.clear();
      return [200, { ok: true }];
    },
    'GET failures': () => [200, { failures: failures.rules }],
    'POST failures': (q, body) => [200, { failure: failures.add(body) }],
    'DELETE failures': () => {
      failures.clear();
      return [200, { ok: true }];
    },
    'GET state': () => [200, state.snapshot()],
    'POST pages': (q, body) => {
      const account = accountFor(body);
      if (!account) throw new Error('no such account');
      if (!Array.isArray(body.pages) || !body.pages.every(isPlainObject)) throw new Error('"pages" must be a list of objects');
      return [200, { pages: body.pages.map((p) => state.putPage(p, account._id)) }];
    },
    'POST accounts': (q, body) => {
      if (typeof body.username !== 'string' || typeof body.password !== 'string') {
        throw new Error('"username" and "password" must be texts');
      }
      if (state.findAccountByName(body.username)) throw new Error('that user name is taken');
      return [200, { account: state.userJson(state.addAccount(body)) }];
    },
    'POST sessions/revoke': () => {
      state.revokeAllSessions();
      return [200, { ok: true }];
    },
    'GET crash-reports': () => [200, { reports: state.crashReports }],
  };

  return async function handle(req, res) {
    const url = new URL(req.url, 'http://stand-in');
    const name = url.pathname.slice(PREFIX.length);
    const raw = await readBody(req);
    // Content files take any bytes, so they bypass the JSON body.
    if (name.startsWith('content/') && req.method === 'PUT') {
      state.content.set(`/${name.slice('content/'.length)}`, {
        bytes: raw,
        contentType: req.headers['content-type'] || 'application/octet-stream',
      });
      return sendJson(res, 200, { ok: true });
    }
    const route = routes[`${req.method} ${name}`];
    if (!route) return sendJson(res, 404, { error: `no control route ${req.method} ${name}` });
    const body = raw.length ? parseJson(raw) : {};
    if (!isPlainObject(body)) return sendJson(res, 400, { error: 'the body must be a JSON object' });
    try {
      const [status, value] = route(Object.fromEntries(url.searchParams), body);
      sendJson(res, status, value);
    } catch (e) {
      sendJson(res, 400, { error: e.message });
    }
  };
}

module.exports = { createControl, PREFIX };
