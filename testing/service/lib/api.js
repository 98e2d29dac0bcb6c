'use strict';
// The web API: the endpoints the client's web API clients call, with the
// checks the real service makes (body signature, sign-in token, password).

const { sendJson, parseCookies, bearerToken, isPlainObject, parseJson } = require('./http_util');
const { verify } = require('./signature');
const { State, DEFAULT_DESKTOP_SETTING } = require('./state');

const COOKIE = 'accessToken';

const ERR = {
  badSignature: 10001,
  unsigned: 10002,
  notSignedIn: 20001,
  forbidden: 20002,
  badCredentials: 30001,
  badBody: 40001,
  notFound: 40401,
};

// A reply without data leaves "data" out rather than sending null, which the
// client's record readers would take for a malformed record.
function ok(action, data, message = 'ok') {
  const reply = { success: true, action, message, errorCode: 0 };
  if (data !== null && data !== undefined) reply.data = data;
  return reply;
}

// A refusal carries no "data": the client reads "data" as a record when present.
function fail(action, message, errorCode) {
  return { success: false, action, message, errorCode };
}

class Refusal extends Error {
  constructor(status, errorCode, message) {
    super(message);
    this.status = status;
    this.errorCode = errorCode;
  }
}

const badBody = (message) => new Refusal(400, ERR.badBody, message);

const SETTING_KINDS = {
  fontSize: ['string', ['small', 'medium', 'large', 'extraLarge']],
  fontFamily: ['string'],
  theme: ['integer'],
  isAutoIndent: ['boolean'],
  snapshotInterval: ['integer'],
  editorWidth: ['string', ['default', 'wide', 'full']],
  editorBackground: ['string', ['default', 'custom']],
  defaultNotebookName: ['string'],
};

function hasKind(value, kind) {
  if (kind === 'integer') return Number.isInteger(value);
  return typeof value === kind;
}

function createApi(ctx) {
  const { state, config } = ctx;

  function signedInAccount(req) {
    const cookie = parseCookies(req.headers.cookie)[COOKIE] || '';
    const bearer = bearerToken(req.headers.authorization);
    if (!cookie && !bearer) throw new Refusal(401, ERR.notSignedIn, 'not signed in');
    if (!cookie) throw new Refusal(401, ERR.notSignedIn, `the "${COOKIE}" cookie is missing`);
    if (!bearer) throw new Refusal(401, ERR.notSignedIn, 'the "authorization: Bearer" header is missing');
    if (cookie !== bearer) throw new Refusal(401, ERR.notSignedIn, 'the bearer token and the cookie differ');
    const account = state.accountForToken(bearer);
    if (!account) throw new Refusal(401, ERR.notSignedIn, 'the sign-in has expired');
    return account;
  }

  function ownAccount(account, userId) {
    if (account._id !== userId) throw new Refusal(403, ERR.forbidden, 'that account is not the signed-in one');
  }

  const sessionCookie = (token) => `${COOKIE}=${token}; Path=/; HttpOnly`;

  const routes = [
    {
      method: 'POST',
      pattern: /^\/users\/login$/,
      action: 'login',
      auth: false,
      handle({ body, res }) {
        if (typeof body.username !== 'string' || typeof body.password !== 'string') {
          throw badBody('"username" and "password" must be texts');
        }
        const account = state.findAccountByName(body.username);
        if (!account || account.passwordDigest === '' || account.passwordDigest !== body.password) {
          return sendJson(res, 200, fail('login', 'wrong user name or password', ERR.badCredentials));
        }
        const token = state.openSession(account);
        sendJson(res, 200, ok('login', state.userJson(account, token), 'signed in'), {
          'set-cookie': sessionCookie(token),
        });
      },
    },
    {
      method: 'POST',
      pattern: /^\/users\/auto-login$/,
      action: 'autoLogin',
      handle({ account, token, res }) {
        sendJson(res, 200, ok('autoLogin', state.userJson(account, token), 'signed in'), {
          'set-cookie': sessionCookie(token),
        });
      },
    },
    {
      method: 'GET',
      pattern: /^\/users\/logout$/,
      action: 'logout',
      handle({ token, res }) {
        state.closeSession(token);
        sendJson(res, 200, ok('logout', undefined, 'signed out'), {
          'set-cookie': `${COOKIE}=; Path=/; HttpOnly; Max-Age=0`,
        });
      },
    },
    {
      method: 'GET',
      pattern: /^\/users\/([^/]+)\/desktop-setting$/,
      action: 'getDesktopSetting',
      handle({ account, params, res }) {
        ownAccount(account, params[0]);
        sendJson(res, 200, ok('getDesktopSetting', account.desktopSetting));
      },
    },
    {
      method: 'POST',
      pattern: /^\/users\/([^/]+)\/desktop-setting$/,
      action: 'updateDesktopSetting',
      handle({ account, params, body, res }) {
        ownAccount(account, params[0]);
        const next = { ...DEFAULT_DESKTOP_SETTING, ...account.desktopSetting };
        for (const [key, [kind, allowed]] of Object.entries(SETTING_KINDS)) {
          const value = body[key];
          if (value === undefined || value === null) continue;
          if (!hasKind(value, kind) || (allowed && !allowed.includes(value))) {
            throw badBody(`"${key}" must be ${allowed ? `one of ${allowed.join(', ')}` : `a ${kind}`}`);
          }
          next[key] = value;
        }
        account.desktopSetting = next;
        sendJson(res, 200, ok('updateDesktopSetting', next, 'updated'));
      },
    },
    {
      method: 'GET',
      pattern: /^\/pages\/([^/]+)$/,
      action: 'getPage',
      handle({ account, params, res }) {
        const page = state.pages.get(params[0]);
        if (!page || State.pageAuthorId(page) !== account._id) {
          return sendJson(res, 200, fail('getPage', 'page not found', ERR.notFound));
        }
        sendJson(res, 200, ok('getPage', page));
      },
    },
    {
      method: 'POST',
      pattern: /^\/pages\/([^/]+)\/local$/,
      action: 'syncLocal',
      handle({ account, params, body, res }) {
        if (typeof body.title !== 'string' || typeof body.content !== 'string') {
          throw badBody('"title" and "content" must be texts');
        }
        const id = params[0];
        const page = state.pages.get(id);
        if (page && State.pageAuthorId(page) !== account._id) return sendJson(res, 200, false);
        if (page) {
          page.title = body.title;
          page.content = body.content;
          page.updated = new Date().toISOString();
          state.touch('pages', id, 'api');
        } else {
          state.putPage({ _id: id, title: body.title, content: body.content }, account._id, 'api');
        }
        sendJson(res, 200, true);
      },
    },
    {
      method: 'POST',
      pattern: /^\/vendors\/qiniu\/upload\/token$/,
      action: 'uploadToken',
      handle({ account, body, res }) {
        if (typeof body.userId !== 'string') throw badBody('"userId" must be a text');
        if (!Number.isInteger(body.fileSize) || body.fileSize < 0) throw badBody('"fileSize" must be a whole number of bytes');
        ownAccount(account, body.userId);
        const token = state.issueUploadToken(account, body.fileSize);
        sendJson(res, 200, ok('uploadToken', { token, hashId: account.hashId }));
      },
    },
  ];

  return async function handle(req, res, raw) {
    const path = new URL(req.url, 'http://stand-in').pathname;
    const matching = routes.map((r) => ({ r, m: r.pattern.exec(path) })).filter((x) => x.m);
    if (matching.length === 0) return sendJson(res, 404, fail('notFound', `no route for ${path}`, 404));
    const found = matching.find((x) => x.r.method === req.method);
    if (!found) return sendJson(res, 405, fail('methodNotAllowed', `${req.method} is not allowed on ${path}`, 405));
    const { r: route, m } = found;
    try {
      let body = {};
      if (req.method !== 'GET') {
        const parsed = parseJson(raw);
        if (!isPlainObject(parsed)) throw new Refusal(400, ERR.unsigned, 'the body must be a JSON object');
        const refusal = verify(parsed, config.signingKey, { maxSkewMs: config.maxSkewMs });
        if (refusal) throw new Refusal(refusal.status, refusal.errorCode, refusal.message);
        body = parsed;
      }
      const account = route.auth === false ? null : signedInAccount(req);
      const token = account ? bearerToken(req.headers.authorization) : '';
      let params;
      try {
        params = m.slice(1).map(decodeURIComponent);
      } catch {
        throw badBody('the path is not valid percent-encoding');
      }
      await route.handle({ req, res, body, account, token, params });
    } catch (e) {
      if (!(e instanceof Refusal)) throw e;
      sendJson(res, e.status, fail(route.action, e.message, e.errorCode));
    }
  };
}

module.exports = { createApi, ERR, COOKIE };
