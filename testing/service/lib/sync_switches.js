'use strict';
// Switches of the sync channel: the next N replies ("pulled", "pushed" or
// either) of one account or of any are delayed, dropped, doubled, held back
// behind the following reply, malformed, or replaced by a cut connection; the
// next N pushes are refused (answered changesApplied false, nothing applied).

const { emptyChangeMap } = require('./items');

const REPLY_ACTIONS = ['delay', 'drop', 'duplicate', 'reorder', 'malformed', 'cut'];
const ACTIONS = [...REPLY_ACTIONS, 'refuse'];
const EVENTS = ['', 'pulled', 'pushed'];
const SHAPES = ['notObject', 'missingChanges', 'fractionalTimestamp', 'textTimestamp', 'createdNotArray', 'badItem', 'missingChangesApplied'];

// A page that no client can read: a title that is a number and a date that is none.
const BAD_PAGE = { _id: '000000000000000000000bad', title: 42, created: 'not a date', type: 0 };

class SyncSwitches {
  constructor() {
    this.clear();
  }

  clear() {
    this.rules = [];
    this.nextId = 1;
  }

  add({ action, event = '', count = 1, ms = 0, shape = '', userId = '' }) {
    if (!ACTIONS.includes(action)) throw new Error(`unknown action "${action}"; one of ${ACTIONS.join(', ')}`);
    if (!EVENTS.includes(event)) throw new Error('"event" must be "pulled", "pushed" or left out');
    if (!Number.isInteger(count) || count < 1) throw new Error('"count" must be a positive integer');
    if (action === 'delay' && (!Number.isInteger(ms) || ms < 0)) throw new Error('"ms" must be a whole number of milliseconds');
    if (action === 'malformed' && !SHAPES.includes(shape)) throw new Error(`"shape" must be one of ${SHAPES.join(', ')}`);
    const rule = { id: this.nextId++, action, event: action === 'refuse' ? 'push' : event, remaining: count, userId };
    if (action === 'delay') rule.ms = ms;
    if (action === 'malformed') rule.shape = shape;
    this.rules.push(rule);
    return rule;
  }

  take(match) {
    const rule = this.rules.find(match);
    if (!rule) return null;
    rule.remaining -= 1;
    if (rule.remaining === 0) this.rules = this.rules.filter((r) => r !== rule);
    return rule;
  }

  takeReply(event, userId) {
    return this.take((r) => REPLY_ACTIONS.includes(r.action) && (!r.event || r.event === event) && (!r.userId || r.userId === userId));
  }

  takeRefusal(userId) {
    return this.take((r) => r.action === 'refuse' && (!r.userId || r.userId === userId)) !== null;
  }

  malform(payload, shape) {
    const broken = JSON.parse(JSON.stringify(payload));
    const changes = () => {
      if (typeof broken.changes !== 'object' || broken.changes === null) broken.changes = emptyChangeMap();
      return broken.changes;
    };
    switch (shape) {
      case 'notObject':
        return 'not an object';
      case 'missingChanges':
        delete broken.changes;
        break;
      case 'fractionalTimestamp':
        broken.timestamp = 1.5;
        break;
      case 'textTimestamp':
        broken.timestamp = String(payload.timestamp);
        break;
      case 'createdNotArray':
        changes().pages.created = {};
        break;
      case 'badItem': {
        const created = changes().pages.created;
        created.splice(Math.floor(created.length / 2), 0, BAD_PAGE);
        break;
      }
      case 'missingChangesApplied':
        delete broken.changesApplied;
        break;
      default:
        break;
    }
    return broken;
  }
}

module.exports = { SyncSwitches, SHAPES, ACTIONS, BAD_PAGE };
