'use strict';
// The stand-in of Penmoor's online service. Usage:
//   node server.js [--api-port P] [--content-port Q] [--storage-port R] [--crash-port S]
//                  [--signing-key KEY] [--content-dir DIR] [--max-skew-ms N] [--state FILE]
//                  [--exit-on-stdin-close]
// Port 0 picks a free port. Once every server listens, one JSON line on stdout
// gives the addresses (see README.md).

const http = require('http');
const path = require('path');
const { State, DEMO_ACCOUNT } = require('./lib/state');
const { Recorder } = require('./lib/recorder');
const { Failures } = require('./lib/failures');
const { frontDoor } = require('./lib/front_door');
const { createApi } = require('./lib/api');
const { createStorage } = require('./lib/storage');
const { createContent } = require('./lib/content');
const { createCrash } = require('./lib/crash');
const { createControl, PREFIX } = require('./lib/control');
const { attachSync } = require('./lib/sync');
const { SyncSwitches } = require('./lib/sync_switches');
const { StateFile } = require('./lib/persistence');

const DEFAULT_SIGNING_KEY = 'penmoor-development-signing-key-00000000';

function parseArgs(argv) {
  const options = {
    apiPort: 47300,
    contentPort: 47301,
    storagePort: 47302,
    crashPort: 47303,
    signingKey: process.env.PENMOOR_SIGNING_KEY || DEFAULT_SIGNING_KEY,
    contentDir: path.join(__dirname, 'content'),
    maxSkewMs: 0,
    exitOnStdinClose: false,
    crashKey: 'penmoor',
    crashProject: '1',
    stateFile: '',
  };
  const numeric = { '--api-port': 'apiPort', '--content-port': 'contentPort', '--storage-port': 'storagePort', '--crash-port': 'crashPort', '--max-skew-ms': 'maxSkewMs' };
  const texts = { '--signing-key': 'signingKey', '--content-dir': 'contentDir', '--crash-key': 'crashKey', '--crash-project': 'crashProject', '--state': 'stateFile' };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--exit-on-stdin-close') options.exitOnStdinClose = true;
    else if (arg in numeric || arg in texts) {
      const value = argv[++i];
      if (value === undefined) throw new Error(`${arg} needs a value`);
      if (arg in numeric) {
        if (!/^[0-9]+$/.test(value)) throw new Error(`${arg} needs a whole number`);
        options[numeric[arg]] = Number(value);
      } else options[texts[arg]] = value;
    } else throw new Error(`unknown option ${arg}`);
  }
  return options;
}

// The web pages the client opens in a browser (sign-up, feedback, release notes).
function sitePage(req, res) {
  const text = `<!doctype html><title>Penmoor stand-in</title><p>Stand-in page for ${req.url.replace(/[<>&"]/g, '')}.</p>`;
  res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'content-length': Buffer.byteLength(text) });
  res.end(text);
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

// Tracks open connections, so that closing ends stalled replies too.
function tracked(server) {
  const sockets = new Set();
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  server.destroyAll = () => sockets.forEach((s) => s.destroy());
  return server;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const config = { ...options, imageHost: '' };
  const state = new State(options.signingKey);
  const ctx = {
    config,
    state,
    recorder: new Recorder(),
    failures: new Failures(),
    syncSwitches: new SyncSwitches(),
    persist: () => {},
    log: (message) => console.error(message),
  };
  if (options.stateFile) {
    const file = new StateFile(state, options.stateFile);
    file.open();
    ctx.persist = () => {
      try {
        file.save();
      } catch (e) {
        console.error(`stand-in service: the state file could not be written: ${e.message}`);
      }
    };
  }

  const control = createControl(ctx);
  const api = frontDoor('api', ctx, createApi(ctx));
  const apiServer = tracked(
    http.createServer((req, res) => {
      if (req.url.startsWith(PREFIX)) return control(req, res);
      if (/^\/site(\/|$)/.test(req.url)) return sitePage(req, res);
      return api(req, res);
    })
  );
  const contentHandler = frontDoor('content', ctx, createContent(ctx));
  const contentServers = [tracked(http.createServer(contentHandler))];
  const storageServer = tracked(http.createServer(frontDoor('storage', ctx, createStorage(ctx))));
  const crashServer = tracked(http.createServer(frontDoor('crash', ctx, createCrash(ctx))));
  attachSync(apiServer, ctx);

  const apiPort = await listen(apiServer, options.apiPort, '127.0.0.1');
  // "localhost" may resolve to ::1 first, so the content server answers there
  // too, on the same port, when the machine has an IPv6 loopback. A free port
  // on 127.0.0.1 may be taken on ::1; then another one is picked.
  let contentPort;
  const v6 = tracked(http.createServer(contentHandler));
  for (let attempt = 0; ; attempt++) {
    contentPort = await listen(contentServers[0], options.contentPort, '127.0.0.1');
    try {
      await listen(v6, contentPort, '::1');
      contentServers.push(v6);
      break;
    } catch (e) {
      if (e.code !== 'EADDRINUSE' || options.contentPort !== 0 || attempt >= 5) break;
      await new Promise((resolve) => contentServers[0].close(resolve));
    }
  }
  const storagePort = await listen(storageServer, options.storagePort, '127.0.0.1');
  const crashPort = await listen(crashServer, options.crashPort, '127.0.0.1');

  const apiBase = `http://127.0.0.1:${apiPort}`;
  const contentServer = `http://localhost:${contentPort}`;
  config.imageHost = `${contentServer}/images/`;
  const info = {
    ready: true,
    apiBase,
    contentServer,
    storageUploadHost: `http://127.0.0.1:${storagePort}`,
    imageHost: config.imageHost,
    crashReportEndpoint: `http://${options.crashKey}@127.0.0.1:${crashPort}/${options.crashProject}`,
    controlBase: `${apiBase}${PREFIX.slice(0, -1)}`,
    webSite: `${apiBase}/site`,
    ports: { api: apiPort, content: contentPort, storage: storagePort, crash: crashPort },
    demoAccount: { username: DEMO_ACCOUNT.username, password: DEMO_ACCOUNT.password, id: DEMO_ACCOUNT._id },
  };
  ctx.readyInfo = () => info;

  const servers = [apiServer, ...contentServers, storageServer, crashServer];
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    ctx.failures.clear();
    for (const s of servers) {
      s.close();
      s.destroyAll();
    }
    setTimeout(() => process.exit(0), 200).unref();
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  if (options.exitOnStdinClose) {
    process.stdin.on('end', stop);
    process.stdin.on('close', stop);
    process.stdin.resume();
  }
  process.stdout.write(`${JSON.stringify(info)}\n`);
}

main().catch((e) => {
  console.error(`stand-in service: ${e.message}`);
  process.exit(1);
});
