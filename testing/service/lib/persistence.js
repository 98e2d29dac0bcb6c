'use strict';
// The state file: the whole state as JSON, read at start and written again
// after every change. A write goes to a temporary file beside it, is synced
// and then renamed over the old one, so a kill at any moment leaves either
// the old file or the new one, never half of one.

const fs = require('fs');
const path = require('path');

class StateFile {
  constructor(state, file) {
    this.state = state;
    this.file = path.resolve(file);
    this.written = null;
  }

  // Loads the file when there is one (true), else writes the seeded state.
  // A file that cannot be read is left as it is and stops the start.
  open() {
    let text;
    try {
      text = fs.readFileSync(this.file, 'utf8');
    } catch (e) {
      if (e.code !== 'ENOENT') throw new Error(`cannot read the state file ${this.file}: ${e.message}`);
      fs.mkdirSync(path.dirname(this.file), { recursive: true });
      this.save();
      return false;
    }
    try {
      this.state.load(JSON.parse(text));
    } catch (e) {
      throw new Error(`the state file ${this.file} is not usable (${e.message}); move it away to start afresh`);
    }
    this.written = JSON.stringify(this.state.toStored());
    return true;
  }

  save() {
    const text = JSON.stringify(this.state.toStored());
    if (text === this.written) return;
    const temporary = `${this.file}.${process.pid}.tmp`;
    const fd = fs.openSync(temporary, 'w', 0o600);
    try {
      fs.writeSync(fd, text);
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(temporary, this.file);
    this.written = text;
  }
}

module.exports = { StateFile };
