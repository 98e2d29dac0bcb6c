'use strict';
// The sync channel: Socket.IO namespace "/sync" on the API server. A
// connection is admitted only with the query "userId" and "token" of a live
// sign-in of that user. "pull" answers "pulled" with the account's changes
// since "lastPulledAt"; "push" applies a change map and answers "pushed" with
// the echo of what it applied and the other connections' changes since the
// pusher's "lastPulledAt". Every reply passes the reply switches (see
// sync_switches.js), which the control endpoint sets.

const { Server } = require('socket.io');
const { COLLECTIONS, CHANGE_KEYS, ItemError, emptyChangeMap, readChangeMap } = require('./items');

const SCHEMA_VERSION = '1.0.0';

// A whole number, or the text of one, as the client may send either.
function readStamp(value) {
  if (Number.isSafeInteger(value) && value >= 0) return value;
  if (typeof value === 'string' && /^[0-9]{1,15}$/.test(value)) return Number(value);
  return null;
}

function recordEvent(recorder, direction, socket, event, payload, injected = null) {
  return recorder.addEvent(direction, event, {
    socketId: socket.id,
    userId: socket.data.account ? socket.data.account._id : String(socket.handshake.query.userId || ''),
    query: { ...socket.handshake.query },
    payload,
    injected,
  });
}

function attachSync(httpServer, ctx) {
  const { state, recorder, syncSwitches: switches } = ctx;
  // A push of many long pages is far above Socket.IO's default limit of 1 MB.
  const io = new Server(httpServer, { transports: ['websocket'], serveClient: false, maxHttpBufferSize: 256 * 1024 * 1024 });
  const sync = io.of('/sync');
  ctx.sync = sync;

  const record = (direction, socket, event, payload, injected = null) => recordEvent(recorder, direction, socket, event, payload, injected);

  sync.use((socket, next) => {
    const { userId, token } = socket.handshake.query;
    const account = state.accountForToken(typeof token === 'string' ? token : '');
    if (!account || typeof userId !== 'string' || account._id !== userId) {
      record('in', socket, 'refused', null);
      return next(new Error('unauthorized'));
    }
    socket.data.account = account;
    socket.data.token = token;
    socket.data.held = [];
    next();
  });

  // Sends a reply through the switches: delayed, dropped, doubled, held back
  // until the next reply, malformed, or replaced by a cut connection.
  function reply(socket, event, payload) {
    const rule = switches.takeReply(event, socket.data.account._id);
    const send = (value) => {
      if (socket.connected) socket.emit(event, value);
    };
    record('out', socket, event, payload, rule ? rule.action : null);
    const flushHeld = () => {
      const held = socket.data.held.splice(0);
      for (const f of held) f();
    };
    switch (rule ? rule.action : null) {
      case null:
        send(payload);
        break;
      case 'delay':
        setTimeout(() => send(payload), rule.ms);
        break;
      case 'drop':
        break;
      case 'duplicate':
        send(payload);
        send(payload);
        break;
      case 'reorder':
        socket.data.held.push(() => send(payload));
        return; // sent after the next reply
      case 'malformed':
        send(switches.malform(payload, rule.shape));
        break;
      case 'cut':
        socket.disconnect(true);
        return;
      default:
        send(payload);
    }
    flushHeld();
  }

  // The sign-in a connection was admitted with may have ended since.
  function stillSignedIn(socket) {
    const account = state.accountForToken(socket.data.token);
    if (account && account._id === socket.data.account._id) return true;
    socket.emit('error', { message: 'unauthorized' });
    socket.disconnect(true);
    return false;
  }

  function ownUser(socket, payload) {
    return payload !== null && typeof payload === 'object' && payload.userId === socket.data.account._id;
  }

  function onPull(socket, payload) {
    record('in', socket, 'pull', payload);
    if (!stillSignedIn(socket)) return;
    const since = payload && typeof payload === 'object' ? readStamp(payload.lastPulledAt) : null;
    if (!ownUser(socket, payload) || since === null) {
      socket.emit('error', { message: 'a pull needs the own "userId" and a whole "lastPulledAt"' });
      return;
    }
    const ownerId = socket.data.account._id;
    const changes = state.changesFor(ownerId, since, { pageContentOnDemand: since === 0 });
    reply(socket, 'pulled', { timestamp: state.clock, changes, schemaVersion: SCHEMA_VERSION });
  }

  // Applies the change map of a push (a push with a malformed envelope was
  // refused before). Items of another account are left out of the echo; so
  // are malformed ones, which stay marked on the client and come again with
  // its next push.
  function applyPush(socket, since, map) {
    const ownerId = socket.data.account._id;
    const applied = emptyChangeMap();
    for (const collection of COLLECTIONS) {
      for (const key of CHANGE_KEYS) {
        const op = key === 'created' ? 'create' : key === 'updated' ? 'update' : 'delete';
        for (const value of map[collection][key]) {
          try {
            const done = state.applyChange(collection, op, value, ownerId, socket.id);
            if (done !== null) applied[collection][key].push(done);
          } catch (e) {
            if (!(e instanceof ItemError)) throw e;
            ctx.log(`sync: an item of a push was left out: ${e.message}`);
          }
        }
      }
    }
    const deltaChanges = state.changesFor(ownerId, since, { excludeOrigin: socket.id });
    return { changesApplied: true, timestamp: state.clock, schemaVersion: SCHEMA_VERSION, changes: applied, deltaChanges };
  }

  function onPush(socket, payload) {
    record('in', socket, 'push', payload);
    if (!stillSignedIn(socket)) return;
    const since = payload && typeof payload === 'object' ? readStamp(payload.lastPulledAt) : null;
    let map = null;
    if (ownUser(socket, payload) && since !== null && typeof payload.changes === 'string') {
      try {
        map = readChangeMap(JSON.parse(payload.changes));
      } catch {
        map = null;
      }
    }
    if (map === null || switches.takeRefusal(socket.data.account._id)) {
      return reply(socket, 'pushed', { changesApplied: false });
    }
    const answer = applyPush(socket, since, map);
    ctx.persist();
    reply(socket, 'pushed', answer);
  }

  sync.on('connection', (socket) => {
    socket.data.connectedAt = new Date().toISOString();
    record('in', socket, 'connect', null);
    socket.on('pull', (payload) => onPull(socket, payload));
    socket.on('push', (payload) => onPush(socket, payload));
    socket.on('disconnect', (reason) => record('in', socket, 'disconnect', { reason }));
  });

  return io;
}

// The connected sockets of one account (all when `accountId` is empty).
function connections(ctx, accountId = '') {
  return [...ctx.sync.sockets.values()].filter((s) => !accountId || s.data.account._id === accountId);
}

// Gives a connection a new sign-in token and sends it "updateAccessToken";
// with `revokeOld` the sign-in it was admitted with ends.
function renewToken(ctx, socket, revokeOld) {
  const token = ctx.state.openSession(socket.data.account);
  if (revokeOld) ctx.state.closeSession(socket.data.token);
  socket.data.token = token;
  recordEvent(ctx.recorder, 'out', socket, 'updateAccessToken', { token });
  socket.emit('updateAccessToken', { token });
  return token;
}

module.exports = { attachSync, connections, renewToken, SCHEMA_VERSION };
