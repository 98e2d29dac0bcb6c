'use strict';
// The sync channel: Socket.IO namespace "/sync" on the API server. For now it
// admits only a signed-in user (query "userId" and "token"); the pull and push
// events come with the sync engine.

const { Server } = require('socket.io');

function attachSync(httpServer, ctx) {
  const io = new Server(httpServer, { transports: ['websocket'], serveClient: false });
  const sync = io.of('/sync');
  sync.use((socket, next) => {
    const { userId, token } = socket.handshake.query;
    const account = ctx.state.accountForToken(typeof token === 'string' ? token : '');
    if (!account || account._id !== userId) return next(new Error('unauthorized'));
    socket.data.account = account;
    next();
  });
  return io;
}

module.exports = { attachSync };
