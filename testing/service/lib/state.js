'use strict';
// The service's accounts, sign-ins and items. reset() brings back the seeded
// state so that every test starts from the same account; toStored() and
// load() give and take the whole of it for the state file.

const crypto = require('crypto');
const { passwordDigest } = require('./signature');
const demo = require('./demo_content');
const { COLLECTIONS, ItemError, normalize, emptyChangeMap } = require('./items');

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
    this.notebooks = new Map(); // notebook id → notebook JSON
    this.stories = new Map(); // story id → story JSON
    // "<collection>/<id>" → { createdAt, updatedAt, deletedAt, origin }: the
    // sync clock's stamps of an item's changes, and who made the last one.
    this.changes = new Map();
    // The sync clock: the stamp of the latest change. It starts at the wall
    // clock so that stamps look like the service's (milliseconds) and stay
    // above every stamp a client kept from an earlier run of the service.
    this.clock = Math.max(this.clock || 0, Date.now());
    this.images = new Map(); // object key → { bytes, contentType, hash, user }
    this.content = new Map(); // content-server path → { bytes, contentType }
    this.crashReports = [];
    const account = this.addAccount(DEMO_ACCOUNT);
    for (const [collection, items] of [
      ['notebooks', demo.notebooks(account._id)],
      ['stories', demo.stories(account._id)],
      ['pages', demo.pages(account._id)],
    ]) {
      for (const item of items) this.applyChange(collection, 'create', item, account._id, 'seed');
    }
  }

  collection(name) {
    if (!COLLECTIONS.includes(name)) throw new ItemError(`unknown collection "${name}"`);
    return this[name];
  }

  // A stamp greater than every stamp before.
  stamp() {
    this.clock = Math.max(this.clock + 1, Date.now());
    return this.clock;
  }

  changeOf(collection, id) {
    return this.changes.get(`${collection}/${id}`) || null;
  }

  // Notes a change of an item that was written in place.
  touch(collection, id, origin) {
    const key = `${collection}/${id}`;
    const at = this.stamp();
    const known = this.changes.get(key);
    this.changes.set(key, known ? { ...known, updatedAt: at, deletedAt: 0, origin } : { createdAt: at, updatedAt: at, deletedAt: 0, origin });
    return at;
  }

  // Applies one change of `ownerId`'s: op "create" or "update" with an item
  // (members missing from an update keep their stored values; an update of an
  // unknown item creates it, so that nothing a client sent is lost), or
  // "delete" with an id. Returns what was applied (the stored item, or the id)
  // or null when the item belongs to another account. Throws ItemError for a
  // malformed item. An item that is sent again unchanged, or deleted again,
  // takes no new stamp.
  applyChange(collection, op, value, ownerId, origin) {
    const items = this.collection(collection);
    if (op === 'delete') {
      const id = value;
      if (typeof id !== 'string' || id === '') throw new ItemError('a deleted id must be a text');
      const stored = items.get(id);
      if (!stored) return id;
      if (State.pageAuthorId(stored) !== ownerId) return null;
      const change = this.changeOf(collection, id);
      if (change && change.deletedAt) return id;
      const at = this.stamp();
      this.changes.set(`${collection}/${id}`, { ...(change || { createdAt: at, updatedAt: at }), deletedAt: at, origin });
      return id;
    }
    if (op !== 'create' && op !== 'update') throw new ItemError(`unknown change "${op}"`);
    const id = value && typeof value === 'object' ? value._id : undefined;
    const stored = typeof id === 'string' ? items.get(id) : undefined;
    if (stored && State.pageAuthorId(stored) !== ownerId) return null;
    const item = normalize(collection, value, ownerId, stored || null);
    const change = stored ? this.changeOf(collection, id) : null;
    if (stored && !(change && change.deletedAt) && JSON.stringify(stored) === JSON.stringify(item)) return stored;
    items.set(item._id, item);
    this.touch(collection, item._id, origin);
    return item;
  }

  // The change map of `ownerId`'s items changed after `since`: for since 0
  // every live item as created; otherwise items created after it as created,
  // older items changed after it as updated, and ids deleted after it as
  // deleted. Changes last made by `excludeOrigin` are left out. With
  // `pageContentOnDemand`, pages of type page carry no content (the client
  // fetches it from the web API when it opens them).
  changesFor(ownerId, since, { excludeOrigin = null, pageContentOnDemand = false } = {}) {
    const map = emptyChangeMap();
    for (const collection of COLLECTIONS) {
      for (const item of this[collection].values()) {
        if (State.pageAuthorId(item) !== ownerId) continue;
        const change = this.changeOf(collection, item._id);
        if (!change) continue;
        if (excludeOrigin !== null && change.origin === excludeOrigin) continue;
        if (change.deletedAt) {
          if (since > 0 && change.deletedAt > since) map[collection].deleted.push(item._id);
          continue;
        }
        if (since > 0 && change.updatedAt <= since) continue;
        let form = item;
        if (pageContentOnDemand && collection === 'pages' && item.type === 0) form = { ...item, content: '' };
        map[collection][since === 0 || change.createdAt > since ? 'created' : 'updated'].push(form);
      }
    }
    return map;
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
  putPage(form, authorId, origin = 'control') {
    const now = new Date().toISOString();
    const page = { ...PAGE_DEFAULTS, created: now, updated: now, author: authorId, ...form };
    if (!page._id) page._id = objectId();
    this.pages.set(page._id, page);
    this.touch('pages', page._id, origin);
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
      notebooks: [...this.notebooks.values()],
      stories: [...this.stories.values()],
      changes: Object.fromEntries(this.changes),
      clock: this.clock,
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

// The state file's form; the crash reports, upload grants and content-server
// files of the control endpoint stay in memory.
const STORED_VERSION = 1;

State.prototype.toStored = function toStored() {
  return {
    version: STORED_VERSION,
    clock: this.clock,
    accounts: [...this.accounts.values()],
    sessions: [...this.sessions.entries()],
    notebooks: [...this.notebooks.values()],
    stories: [...this.stories.values()],
    pages: [...this.pages.values()],
    changes: [...this.changes.entries()],
    images: [...this.images.entries()].map(([key, v]) => ({ key, contentType: v.contentType, hash: v.hash, user: v.user, bytes: v.bytes.toString('base64') })),
  };
};

// Takes the whole state from a state file's form; throws when it is not one.
State.prototype.load = function load(stored) {
  const list = (name) => {
    if (!Array.isArray(stored[name])) throw new Error(`"${name}" must be a list`);
    return stored[name];
  };
  if (typeof stored !== 'object' || stored === null || stored.version !== STORED_VERSION) {
    throw new Error(`not a state file of version ${STORED_VERSION}`);
  }
  if (!Number.isInteger(stored.clock)) throw new Error('"clock" must be an integer');
  const byId = (items) => new Map(items.map((item) => [item._id, item]));
  this.accounts = byId(list('accounts'));
  this.sessions = new Map(list('sessions'));
  this.uploadTokens = new Map();
  this.notebooks = byId(list('notebooks'));
  this.stories = byId(list('stories'));
  this.pages = byId(list('pages'));
  this.changes = new Map(list('changes'));
  this.images = new Map(
    list('images').map((v) => [v.key, { bytes: Buffer.from(v.bytes, 'base64'), contentType: v.contentType, hash: v.hash, user: v.user }])
  );
  this.content = new Map();
  this.crashReports = [];
  this.clock = Math.max(stored.clock, Date.now());
};

module.exports = { State, DEMO_ACCOUNT, DEFAULT_DESKTOP_SETTING, PAGE_DEFAULTS, objectId };
