'use strict';
// Request-body signature: the service recomputes it from the body it received
// and refuses the request when it differs, so a client that signs the wrong
// text is caught at once instead of working against a lenient stand-in.

const crypto = require('crypto');

const URL_PATTERN = /^http(s)?:\/\//;

class UnsignableValue extends Error {}

// The text form of a value. Only texts, integers and booleans are signed by
// the client; anything else has no agreed text form, so the stand-in refuses
// it rather than guessing one that the real service might not share.
function textForm(key, value) {
  let text;
  if (typeof value === 'string') text = value;
  else if (typeof value === 'boolean') text = value ? 'true' : 'false';
  else if (typeof value === 'number' && Number.isInteger(value)) text = String(value);
  else throw new UnsignableValue(`the member "${key}" holds a value that cannot be signed`);
  if (URL_PATTERN.test(text)) {
    try {
      return encodeURI(text);
    } catch {
      throw new UnsignableValue(`the member "${key}" is not valid UTF-16`);
    }
  }
  return text;
}

function toQueryString(body) {
  const keys = Object.keys(body)
    .filter((k) => k !== 'sign' && k !== 'timestamp')
    .filter((k) => body[k] !== null && body[k] !== '')
    // Default sort compares UTF-16 code units, which is the agreed order.
    .sort();
  return keys.map((k) => `${k}=${textForm(k, body[k])}`).join('&');
}

function digest(body, signingKey, timestamp) {
  const text = `${toQueryString(body)}&key=${signingKey}&timestamp=${timestamp}`;
  return crypto.createHash('md5').update(text, 'utf8').digest('hex').toUpperCase();
}

// Returns null when the body is signed correctly, else { status, errorCode, message }.
function verify(body, signingKey, { maxSkewMs = 0, now = Date.now() } = {}) {
  if (typeof body.sign !== 'string' || body.sign === '') {
    return { status: 400, errorCode: 10002, message: 'the body has no "sign"' };
  }
  if (typeof body.timestamp !== 'string' || !/^[0-9]+$/.test(body.timestamp)) {
    return { status: 400, errorCode: 10002, message: '"timestamp" must be a text of decimal digits' };
  }
  if (maxSkewMs > 0 && Math.abs(now - Number(body.timestamp)) > maxSkewMs) {
    return { status: 403, errorCode: 10003, message: 'the timestamp is too far from the server clock' };
  }
  let expected;
  try {
    expected = digest(body, signingKey, body.timestamp);
  } catch (e) {
    if (e instanceof UnsignableValue) return { status: 400, errorCode: 10002, message: e.message };
    throw e;
  }
  if (expected !== body.sign) {
    return { status: 403, errorCode: 10001, message: 'the signature does not match the body' };
  }
  return null;
}

// The password digest the client sends at sign-in.
function passwordDigest(password, signingKey) {
  if (password === '') return '';
  return crypto.createHmac('sha1', Buffer.from(signingKey, 'utf8')).update(password, 'utf8').digest('base64');
}

module.exports = { toQueryString, digest, verify, passwordDigest, URL_PATTERN };
