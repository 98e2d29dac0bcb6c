'use strict';
// The cloud storage upload host: a Qiniu-style form upload (POST / with the
// fields "token", optional "key", custom variables "x:..." and "file").

const crypto = require('crypto');
const path = require('path');
const { sendJson } = require('./http_util');

const BLOCK = 4 * 1024 * 1024;

// Qiniu's object hash: a one-byte prefix and SHA-1 (of the data, or of the
// SHA-1s of its 4 MB blocks), URL-safe Base64.
function qiniuEtag(bytes) {
  const sha1 = (b) => crypto.createHash('sha1').update(b).digest();
  if (bytes.length <= BLOCK) return Buffer.concat([Buffer.from([0x16]), sha1(bytes)]).toString('base64url');
  const parts = [];
  for (let i = 0; i < bytes.length; i += BLOCK) parts.push(sha1(bytes.subarray(i, i + BLOCK)));
  return Buffer.concat([Buffer.from([0x96]), sha1(Buffer.concat(parts))]).toString('base64url');
}

// Splits a multipart/form-data body into { fields, files }; null when malformed.
function parseMultipart(contentType, body) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  if (!m) return null;
  const delimiter = Buffer.from(`--${m[1] || m[2]}`);
  const fields = {};
  const files = {};
  let pos = body.indexOf(delimiter);
  if (pos < 0) return null;
  for (;;) {
    pos += delimiter.length;
    if (body.subarray(pos, pos + 2).toString() === '--') break;
    pos += 2; // CRLF after the delimiter
    const headerEnd = body.indexOf('\r\n\r\n', pos);
    if (headerEnd < 0) return null;
    const headers = body.subarray(pos, headerEnd).toString('utf8');
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), delimiter]), headerEnd + 4);
    if (next < 0) return null;
    const data = body.subarray(headerEnd + 4, next);
    const disposition = /content-disposition:[^\r\n]*/i.exec(headers)?.[0] || '';
    const name = /\bname="([^"]*)"/i.exec(disposition)?.[1];
    const filename = /\bfilename="([^"]*)"/i.exec(disposition)?.[1];
    const type = /content-type:\s*([^\r\n]+)/i.exec(headers)?.[1]?.trim() || 'application/octet-stream';
    if (name !== undefined) {
      if (filename !== undefined) files[name] = { filename, contentType: type, data };
      else fields[name] = data.toString('utf8');
    }
    pos = next + 2;
  }
  return { fields, files };
}

function createStorage(ctx) {
  const { state, config } = ctx;

  return async function handle(req, res, body, { record, mode }) {
    const urlPath = new URL(req.url, 'http://stand-in').pathname;
    if (req.method !== 'POST' || urlPath !== '/') {
      return sendJson(res, 404, { error: 'only the form upload (POST /) is served' });
    }
    const form = parseMultipart(req.headers['content-type'], body);
    if (!form) return sendJson(res, 400, { error: 'the body is not multipart/form-data' });
    record.form = {
      fields: form.fields,
      files: Object.fromEntries(
        Object.entries(form.files).map(([k, f]) => [k, { filename: f.filename, contentType: f.contentType, size: f.data.length }])
      ),
    };
    const grant = state.uploadTokens.get(form.fields.token || '');
    if (!form.fields.token) return sendJson(res, 401, { error: 'token not specified' });
    if (!grant) return sendJson(res, 401, { error: 'bad token' });
    if (grant.expires < Date.now()) return sendJson(res, 401, { error: 'expired token' });
    const file = form.files.file;
    if (!file) return sendJson(res, 400, { error: 'file not specified in multipart' });
    if (file.data.length === 0) return sendJson(res, 400, { error: 'file is empty' });

    const hash = qiniuEtag(file.data);
    const ext = path.extname(file.filename || '').toLowerCase();
    const key = form.fields.key || `${grant.hashId}/${hash}${ext}`;
    if (state.images.has(key) && state.images.get(key).hash !== hash) {
      return sendJson(res, 614, { error: 'file exists' });
    }
    state.images.set(key, { bytes: Buffer.from(file.data), contentType: file.contentType, hash, user: form.fields['x:user'] || '' });

    // The service's upload policy has the storage call the service back with
    // "x:user"; a callback that fails leaves the object stored and quotes its
    // key in the failure reply.
    if (mode === 'callbackFailure' || form.fields['x:user'] !== grant.hashId) {
      return sendJson(res, 579, { error: 'callback failed', key, hash });
    }
    sendJson(res, 200, { key, hash, success: true, data: { url: `${config.imageHost}${key}`, key, hash } });
  };
}

module.exports = { createStorage, parseMultipart, qiniuEtag };
