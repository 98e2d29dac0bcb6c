'use strict';
// What every server of the stand-in does before its own routes: read the whole
// body, record the request, and hand it to a failure switch when one matches.

const { readBody, sendJson, BodyTooLarge } = require('./http_util');

function frontDoor(serverName, ctx, handler) {
  return async (req, res) => {
    let body;
    try {
      body = await readBody(req);
    } catch (e) {
      if (e instanceof BodyTooLarge && !res.headersSent) sendJson(res, 413, { error: e.message });
      return;
    }
    const record = ctx.recorder.add(serverName, req, body);
    // What a reply acknowledges is in the state file before the reply leaves.
    const end = res.end.bind(res);
    res.end = (...args) => {
      ctx.persist();
      return end(...args);
    };
    res.on('finish', () => {
      record.status = res.statusCode;
    });
    const rule = ctx.failures.takeRule(serverName, req.method, record.path);
    const mode = rule ? rule.mode : null;
    if (mode) {
      record.injected = mode;
      if (ctx.failures.apply(mode, res, rule)) return;
    }
    try {
      await handler(req, res, body, { record, mode });
    } catch (e) {
      console.error(`${serverName}: ${req.method} ${req.url}: ${e.stack || e}`);
      if (!res.headersSent) sendJson(res, 500, { success: false, action: 'error', message: String(e.message || e), errorCode: 50000 });
      else res.destroy();
    }
  };
}

module.exports = { frontDoor };
