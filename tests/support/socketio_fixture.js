'use strict';
// A small Socket.IO server on the real socket.io package, for the tests of
// the channel client. Usage:
//   node socketio_fixture.js --socketio PATH [--ping-interval MS] [--ping-timeout MS]
//                            [--tls-key FILE --tls-cert FILE]
// It listens on a free loopback port (TLS with the key and certificate given), prints {"type":"ready","port":N} and then
// one JSON line per thing that happens (a connection with its query, an event
// with its argument as sent, a pong, a disconnect). It reads one JSON command
// per line on stdin and answers each with {"type":"done","id":...}; it exits
// when stdin closes.
//
// Commands ("cmd"):
//   emit {event, arg | argText}     an event to every socket of "/sync"; argText
//                                   is sent as written, so member order is the test's
//   frame {text}                    a raw websocket text frame to every connection
//   big {bytes}                     an event frame of about that many bytes
//   refuse {message} / accept       refuse the namespace from now on, or not
//   silence                         stop pinging and stop expecting pongs
//   close                           close every connection (the transport)
//   kick                            disconnect every socket from the namespace
//   echo {on}                       answer every event with "echo" {event, arg}

const fs = require('fs');
const http = require('http');
const https = require('https');
const readline = require('readline');

function parseArgs(argv) {
  const options = { socketio: null, pingInterval: 25000, pingTimeout: 20000, tlsKey: null, tlsCert: null };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    switch (argv[i]) {
      case '--socketio': options.socketio = value; i++; break;
      case '--ping-interval': options.pingInterval = Number(value); i++; break;
      case '--ping-timeout': options.pingTimeout = Number(value); i++; break;
      case '--tls-key': options.tlsKey = value; i++; break;
      case '--tls-cert': options.tlsCert = value; i++; break;
      default: throw new Error(`unknown option ${argv[i]}`);
    }
  }
  if (!options.socketio) throw new Error('--socketio is required');
  return options;
}

const options = parseArgs(process.argv.slice(2));
const { Server } = require(options.socketio);

function say(record) {
  process.stdout.write(JSON.stringify(record) + '\n');
}

function notFound(req, res) {
  res.writeHead(404);
  res.end();
}
const httpServer = options.tlsKey
  ? https.createServer({ key: fs.readFileSync(options.tlsKey), cert: fs.readFileSync(options.tlsCert) }, notFound)
  : http.createServer(notFound);
// A refused TLS handshake is what some tests are about; say so instead of failing.
httpServer.on('tlsClientError', (error) => say({ type: 'tlsError', message: String(error && error.message) }));
const io = new Server(httpServer, {
  transports: ['websocket'],
  pingInterval: options.pingInterval,
  pingTimeout: options.pingTimeout,
  maxHttpBufferSize: 64 * 1024 * 1024,
});
const sync = io.of('/sync');
let refusal = null;
let echo = false;

sync.use((socket, next) => {
  if (refusal !== null) {
    say({ type: 'refused', query: socket.handshake.query });
    next(new Error(refusal));
  } else next();
});

sync.on('connection', (socket) => {
  // The query as it arrived, in its order, and as the service reads it.
  const raw = socket.request.url;
  say({ type: 'connection', id: socket.id, url: raw, query: socket.handshake.query });
  socket.conn.on('packet', (packet) => {
    if (packet.type === 'pong') say({ type: 'pong', id: socket.id });
  });
  socket.onAny((event, ...args) => {
    const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    say({ type: 'event', id: socket.id, event, argText: JSON.stringify(args[0]), count: args.length, ack: !!ack });
    if (ack) ack({ event, arg: args[0] });
    if (echo) socket.emit('echo', { event, arg: args[0] });
  });
  socket.on('disconnect', (reason) => say({ type: 'disconnect', id: socket.id, reason }));
});

function connections() {
  return [...sync.sockets.values()];
}

function rawSend(socket, text) {
  socket.conn.transport.socket.send(text);
}

function run(command) {
  switch (command.cmd) {
    case 'emit':
      for (const socket of connections()) {
        if ('argText' in command) rawSend(socket, `42/sync,[${JSON.stringify(command.event)},${command.argText}]`);
        else socket.emit(command.event, command.arg);
      }
      break;
    case 'frame':
      for (const socket of connections()) rawSend(socket, command.text);
      break;
    case 'big': {
      const filler = 'x'.repeat(command.bytes);
      for (const socket of connections()) rawSend(socket, `42/sync,["big","${filler}"]`);
      break;
    }
    case 'refuse':
      refusal = command.message || 'refused';
      break;
    case 'accept':
      refusal = null;
      break;
    case 'silence':
      for (const socket of connections()) {
        const conn = socket.conn;
        clearTimeout(conn.pingIntervalTimer);
        clearTimeout(conn.pingTimeoutTimer);
        conn.schedulePing = () => {};
        conn.resetPingTimeout = () => {};
      }
      break;
    case 'close':
      for (const socket of connections()) socket.conn.close();
      break;
    case 'kick':
      for (const socket of connections()) socket.disconnect(true);
      break;
    case 'echo':
      echo = !!command.on;
      break;
    default:
      throw new Error(`unknown command ${command.cmd}`);
  }
}

httpServer.listen(0, '127.0.0.1', () => {
  say({ type: 'ready', port: httpServer.address().port });
});

const input = readline.createInterface({ input: process.stdin });
input.on('line', (line) => {
  if (!line.trim()) return;
  let command;
  try {
    command = JSON.parse(line);
    run(command);
    say({ type: 'done', id: command.id });
  } catch (error) {
    say({ type: 'done', id: command && command.id, error: String(error && error.message) });
  }
});
input.on('close', () => {
  io.close();
  httpServer.close();
  process.exit(0);
});
