// SPDX-License-Identifier: BSD-2-Clause
// Standard output and the error stream of a program in the worker, kept as
// the bytes it wrote: every write() lands here whole, so nothing is split
// into lines or decoded as text on the way.

function OutputCapture() {
  this.chunks = [];
  this.length = 0;
}

OutputCapture.prototype.write = function (data) {
  this.chunks.push(data.slice());
  this.length += data.length;
};

// All bytes written so far, in one array.
OutputCapture.prototype.bytes = function () {
  var all = new Uint8Array(this.length);
  var at = 0;
  for (var i = 0; i < this.chunks.length; i++) {
    all.set(this.chunks[i], at);
    at += this.chunks[i].length;
  }
  return all;
};

// Points the open descriptor `fd` of the emscripten file system `FS` at
// `capture`. The stream takes no seek, as a pipe would not.
function captureDescriptor(FS, fd, capture) {
  var stream = FS.getStream(fd);
  stream.stream_ops = {
    write: function (stream, buffer, offset, length) {
      capture.write(buffer.subarray(offset, offset + length));
      return length;
    },
    close: function () {}
  };
}
