'use strict';
// The control endpoint, under /__control/ on the API port: tests read the
// record, reset the state, seed items and switch failures on through it.

const { readBody, sendJson, isPlainObject, parseJson } = require('./http_util');
const { objectId } = require('./state');
const { connections, renewToken } = require('./sync');
const { ItemError } = require('./items');

const PREFIX = '/__control/';

function createControl(ctx) {
  const { state, recorder, failures, syncSwitches } = ctx;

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
      syncSwitches.clear();
      // The sign-ins end with the reset, and so do the connections made with them.
      for (const socket of connections(ctx)) socket.disconnect(true);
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
    'GET sync/replies': () => [200, { switches: syncSwitches.rules }],
    'POST sync/replies': (q, body) => {
      const { username, userId, ...rule } = body;
      let account = null;
      if (username !== undefined || userId !== undefined) {
        account = accountFor(body);
        if (!account) throw new Error('no such account');
      }
      return [200, { switch: syncSwitches.add({ ...rule, userId: account ? account._id : '' }) }];
    },
    'DELETE sync/replies': () => {
      syncSwitches.clear();
      return [200, { ok: true }];
    },
    'GET sync/connections': () => [
      200,
      {
        connections: connections(ctx).map((s) => ({ socketId: s.id, userId: s.data.account._id, connectedAt: s.data.connectedAt })),
      },
    ],
    // A change made by another device: the next pull (or push's deltaChanges)
    // of the account's connections carries it.
    'POST sync/edit': (q, body) => {
      const account = accountFor(body);
      if (!account) throw new Error('no such account');
      const collection = { notebook: 'notebooks', story: 'stories', page: 'pages' }[body.collection] || body.collection;
      const action = body.action;
      try {
        if (action === 'delete') {
          const id = typeof body.id === 'string' ? body.id : isPlainObject(body.item) ? body.item._id : undefined;
          if (typeof id !== 'string' || !state.collection(collection).has(id)) throw new Error('"id" must name a stored item');
          const applied = state.applyChange(collection, 'delete', id, account._id, 'control');
          if (applied === null) throw new Error("that item is another account's");
          return [200, { applied, timestamp: state.clock }];
        }
        if (action !== 'create' && action !== 'update') throw new Error('"action" must be create, update or delete');
        if (!isPlainObject(body.item)) throw new Error('"item" must be an object');
        const item = { ...body.item };
        if (action === 'create' && (item._id === undefined || item._id === '')) item._id = objectId();
        if (action === 'update' && !state.collection(collection).has(item._id)) throw new Error('"item._id" must name a stored item');
        const applied = state.applyChange(collection, action, item, account._id, 'control');
        if (applied === null) throw new Error("that item is another account's");
        return [200, { applied, timestamp: state.clock }];
      } catch (e) {
        if (e instanceof ItemError) throw new Error(e.message);
        throw e;
      }
    },
    'POST sync/cut': (q, body) => {
      const account = body.username !== undefined || body.userId !== undefined ? accountFor(body) : null;
      if ((body.username !== undefined || body.userId !== undefined) && !account) throw new Error('no such account');
      const sockets = connections(ctx, account ? account._id : '');
      for (const socket of sockets) socket.disconnect(true);
      return [200, { disconnected: sockets.length }];
    },
    // Renews the sign-in of every connection of the account and sends each its
    // new token; the old one stays valid unless "revokeOld" is true.
    'POST sync/update-token': (q, body) => {
      const account = accountFor(body);
      if (!account) throw new Error('no such account');
      const sockets = connections(ctx, account._id);
      if (sockets.length === 0) throw new Error('the account has no sync connection');
      const tokens = sockets.map((socket) => renewToken(ctx, socket, body.revokeOld === true));
      return [200, { tokens }];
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
      ctx.persist();
      sendJson(res, status, value);
    } catch (e) {
      sendJson(res, 400, { error: e.message });
    }
  };
}

module.exports = { createControl, PREFIX };
