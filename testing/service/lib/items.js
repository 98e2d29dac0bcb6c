'use strict';
// The stored forms of notebooks, stories and pages, read from what a client
// sends. Members keep the order of the client's JSON forms; references to
// other items (author, notebook, story, parent, children) are kept as ids.

const COLLECTIONS = ['notebooks', 'stories', 'pages'];
const CHANGE_KEYS = ['created', 'updated', 'deleted'];

class ItemError extends Error {}

const isObject = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);

// Ids end up in paths and file names of clients: keep them to plain characters.
const ID_PATTERN = /^[A-Za-z0-9_-]{1,64}$/;

function isId(v) {
  return typeof v === 'string' && ID_PATTERN.test(v);
}

function reference(value, key) {
  if (value === null || value === undefined || value === '') return null;
  if (typeof value === 'string') return value;
  if (isObject(value) && typeof value._id === 'string') return value._id === '' ? null : value._id;
  throw new ItemError(`"${key}" must be an id, an item or null`);
}

function date(value, key) {
  if (value === null || value === undefined) return null;
  if (typeof value !== 'string' || Number.isNaN(Date.parse(value))) throw new ItemError(`"${key}" must be a date text or null`);
  return value;
}

const text = (fallback) => (value, key) => {
  if (value === undefined || value === null) return fallback;
  if (typeof value !== 'string') throw new ItemError(`"${key}" must be a text`);
  return value;
};

const optionalText = (value, key) => {
  if (value === undefined || value === null) return null;
  if (typeof value !== 'string') throw new ItemError(`"${key}" must be a text or null`);
  return value;
};

const integer = (fallback) => (value, key) => {
  if (value === undefined || value === null) return fallback;
  if (!Number.isInteger(value)) throw new ItemError(`"${key}" must be an integer`);
  return value;
};

const boolean = (fallback) => (value, key) => {
  if (value === undefined || value === null) return fallback;
  if (typeof value !== 'boolean') throw new ItemError(`"${key}" must be a boolean`);
  return value;
};

function children(value, key) {
  if (value === undefined || value === null) return null;
  if (!Array.isArray(value)) throw new ItemError(`"${key}" must be a list or null`);
  return value.map((v) => reference(v, key)).filter((v) => v !== null);
}

const SCHEMAS = {
  notebooks: [
    ['_id', null],
    ['title', text('')],
    ['status', integer(0)],
    ['created', date],
    ['updated', date],
    ['emojiIcon', optionalText],
    ['style', (v, k) => (v === undefined || v === null ? 'mint' : text('mint')(v, k))],
    ['author', reference],
  ],
  stories: [
    ['_id', null],
    ['title', text('')],
    ['status', integer(0)],
    ['order', integer(-1)],
    ['created', date],
    ['updated', date],
    ['emojiIcon', optionalText],
    ['author', reference],
    ['notebook', reference],
  ],
  pages: [
    ['_id', null],
    ['title', text('')],
    ['status', integer(0)],
    ['pageView', integer(0)],
    ['shareStatus', integer(0)],
    ['sharePassword', text('')],
    ['order', integer(-1)],
    ['isPublished', boolean(false)],
    ['type', integer(0)],
    ['cover', text('')],
    ['content', text('')],
    ['created', date],
    ['updated', date],
    ['publishContent', text('')],
    ['publishTitle', text('')],
    ['published', date],
    ['description', text('')],
    ['parent', reference],
    ['author', reference],
    ['story', reference],
    ['children', children],
  ],
};

// The stored form of `raw`, owned by `ownerId`; `base` gives the members that
// `raw` leaves out (an update of some members only). Throws ItemError.
function normalize(collection, raw, ownerId, base = null) {
  if (!isObject(raw)) throw new ItemError('an item must be an object');
  if (!isId(raw._id)) throw new ItemError('"_id" must be an id text');
  const now = new Date().toISOString();
  const item = {};
  for (const [key, read] of SCHEMAS[collection]) {
    if (key === '_id') item._id = raw._id;
    else if (key === 'author') item.author = ownerId;
    else if (!(key in raw) && base && key in base) item[key] = base[key];
    else item[key] = read(raw[key], key);
  }
  if (item.created === null) item.created = base?.created || now;
  if (item.updated === null) item.updated = now;
  return item;
}

function emptyChangeMap() {
  const map = {};
  for (const c of COLLECTIONS) map[c] = { created: [], updated: [], deleted: [] };
  return map;
}

// Reads a change map as a client sends it; throws ItemError when its shape is
// wrong. A missing collection is an empty one; inside a present change set the
// three keys must all be lists.
function readChangeMap(value) {
  if (!isObject(value)) throw new ItemError('the change map must be an object');
  const map = emptyChangeMap();
  for (const c of COLLECTIONS) {
    if (value[c] === undefined) continue;
    const set = value[c];
    if (!isObject(set)) throw new ItemError(`"${c}" must be a change set`);
    for (const k of CHANGE_KEYS) {
      if (!Array.isArray(set[k])) throw new ItemError(`"${c}.${k}" must be a list`);
      map[c][k] = set[k];
    }
  }
  return map;
}

module.exports = { COLLECTIONS, CHANGE_KEYS, ItemError, normalize, emptyChangeMap, readChangeMap, isId, isObject };
