'use strict';
// The service's accounts and items, in memory only. reset() brings back the
// seeded state so that every test starts from the same account.

const crypto = require('crypto');
const { passwordDigest } = require('./signature');

const DEMO_ACCOUNT = {
  _id: '5f0c2a1b3d4e5f6a7b8c9d0e',
  username: 'demo',
  email: 'demo@penmoor.invalid',
  inviteCode: 'PENMOOR',
  regisetrPlatform: 'desktop',
  password: 'penmoor-demo',
  hashId: 'demo-uploads',
  created: '2024-01-02T03:04:05.000Z',
};

const DEFAULT_DESKTOP_SETTING = Object.freeze({
  fontSize: 'medium',
  fontFamily: 'system',
  theme: 0,
  isAutoIndent: false,
  snapshotInterval: 60000,
  editorWidth: 'default',
  editorBackground: 'default',
  defaultNotebookName: '',
});

// The page's JSON form with every member at its default, in member order.
const PAGE_DEFAULTS = Object.freeze({
  _id: '',
  title: '',
  status: 0,
  pageView: 0,
  shareStatus: 0,
  sharePassword: '',
  order: -1,
  isPublished: false,
  type: 0,
  cover: '',
  content: '',
  created: null,
  updated: null,
  publishContent: '',
  publishTitle: '',
  published: null,
  description: '',
  parent: null,
  author: null,
  story: null,
  children: null,
});

function objectId() {
  return crypto.randomBytes(12).toString('hex');
}

class State {
  constructor(signingKey) {
    this.signingKey = signingKey;
    this.reset();
  }

  reset() {
    this.accounts = new Map(); // id → account
    this.sessions = new Map(); // access token → account id
    this.uploadTokens = new Map(); // upload token → { userId, hashId, fileSize, expires }
    this.pages = new Map(); // page id → page JSON
    this.images = new Map(); // object key → { bytes, contentType, hash, user }
    this.content = new Map(); // content-server path → { bytes, contentType }
    this.crashReports = [];
    this.addAccount(DEMO_ACCOUNT);
  }

  addAccount(spec) {
    const account = {
      _id: spec._id || objectId(),
      username: spec.username,
      email: spec.email || '',
      inviteCode: spec.inviteCode || '',
      regisetrPlatform: spec.regisetrPlatform || 'desktop',
      created: spec.created || new Date().toISOString(),
      updated: spec.updated || spec.created || new Date().toISOString(),
      hashId: spec.hashId || objectId(),
      passwordDigest: passwordDigest(spec.password, this.signingKey),
      desktopSetting: { ...DEFAULT_DESKTOP_SETTING },
    };
    this.accounts.set(account._id, account);
    return account;
  }

  findAccountByName(name) {
    for (const a of this.accounts.values()) {
      if (a.username === name || (a.email !== '' && a.email === name)) return a;
    }
    return null;
  }

  // The user's JSON form as the sign-in reply carries it.
  userJson(account, token = '') {
    return {
      _id: account._id,
      username: account.username,
      email: account.email,
      inviteCode: account.inviteCode,
      created: account.created,
      updated: account.updated,
      regisetrPlatform: account.regisetrPlatform,
      token,
    };
  }

  openSession(account) {
    const token = crypto.randomBytes(24).toString('hex');
    this.sessions.set(token, account._id);
    return token;
  }

  accountForToken(token) {
    const id = token ? this.sessions.get(token) : undefined;
    return id ? this.accounts.get(id) || null : null;
  }

  closeSession(token) {
    this.sessions.delete(token);
  }

  revokeAllSessions() {
    this.sessions.clear();
  }

  issueUploadToken(account, fileSize) {
    const policy = Buffer.from(
      JSON.stringify({ scope: 'penmoor-images', deadline: Math.floor(Date.now() / 1000) + 3600 })
    ).toString('base64url');
    const token = `standin:${crypto.randomBytes(12).toString('base64url')}:${policy}`;
    this.uploadTokens.set(token, {
      userId: account._id,
      hashId: account.hashId,
      fileSize,
      expires: Date.now() + 3600 * 1000,
    });
    return token;
  }

  // Seeds or replaces a page; members missing from the given form take their defaults.
  putPage(form, authorId) {
    const now = new Date().toISOString();
    const page = { ...PAGE_DEFAULTS, created: now, updated: now, author: authorId, ...form };
    if (!page._id) page._id = objectId();
    this.pages.set(page._id, page);
    return page;
  }

  static pageAuthorId(page) {
    const a = page.author;
    if (typeof a === 'string') return a;
    if (a && typeof a === 'object' && typeof a._id === 'string') return a._id;
    return '';
  }

  snapshot() {
    return {
      accounts: [...this.accounts.values()].map((a) => ({
        ...this.userJson(a),
        hashId: a.hashId,
        desktopSetting: a.desktopSetting,
        sessions: [...this.sessions.entries()].filter(([, id]) => id === a._id).map(([t]) => t),
      })),
      pages: [...this.pages.values()],
      images: [...this.images.entries()].map(([key, v]) => ({
        key,
        hash: v.hash,
        size: v.bytes.length,
        contentType: v.contentType,
        user: v.user,
      })),
    };
  }
}

module.exports = { State, DEMO_ACCOUNT, DEFAULT_DESKTOP_SETTING, PAGE_DEFAULTS, objectId };
