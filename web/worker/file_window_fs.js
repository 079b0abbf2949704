// SPDX-License-Identifier: BSD-2-Clause
// The files picked on the page, mounted read-only in the emscripten file
// system where the program looks for them. They are read as the programs
// read any file, in blocks, straight from each File: never copied whole
// into memory.
//
// Every read of a File is a slice and one read call, whose cost hardly
// depends on its size; tresk reads 16383 bytes at a time, and one such
// call for each of them makes two large files take minutes. So each file
// keeps one window, a large block read ahead, and the program's reads are
// served from it. Memory stays at one window per file, whatever the
// files' sizes.
//
// A window is read one of two ways, chosen for each file by trying the
// first: here, with FileReaderSync, the fast way; or, where the browser
// refuses this worker the file's bytes (WebKit does, for a page opened
// from disk, to every reader in a worker), by the page, which reads the
// slice and posts it back. The program then waits for it the only way a
// worker without shared memory can: its read unwinds the WebAssembly
// stack (emscripten's Asyncify, applied to the read call), the worker
// takes the page's answer, and the stack is rewound to finish the read.

// emscripten's numbers for the errors a read can end with.
var kErrnoIo = 29;
var kErrnoNoEntry = 44;
var kErrnoNotPermitted = 63;
var kErrnoInvalid = 28;

var kDirectoryMode = 0o040555;
var kFileMode = 0o100444;

// How the bytes of a file reach its windows.
var kReadHere = 'worker';     // FileReaderSync in this worker
var kReadByPage = 'page';     // the page reads each window and posts it

// A file system type for FS.mount, whose options are { files: [{ path,
// file }] }: each File (or Blob) at its relative path, with the folders it
// names. options:
//   windowBytes          the size of the read-ahead block
//   onRead(count)        hears of every byte delivered to the program
//   askPage(index, start, end, answer)
//                        asks the page for bytes start..end of files[index];
//                        the page calls answer(bytes) or answer(null, reason)
//   onRefused(path, reason)
//                        hears of each file the browser would not read
// Before the program runs, prepare(ready) reads each file's first window,
// the way that works, and calls ready().
function makeFileWindowFs(FS, options) {
  var reader = new FileReaderSync();
  var windowBytes = options.windowBytes;
  var fileNodes = [];

  function errno(code) {
    return new FS.ErrnoError(code);
  }

  function windowEnd(node, position, length) {
    return Math.min(node.size, position + Math.max(windowBytes, length));
  }

  // A File whose file on disk went away or changed since it was picked
  // throws on its next read, as does one the browser will not let this
  // worker read; a File not looked at before its file went away says its
  // size is 0, and only a read of the whole File (empty, if it is) fails.
  function readHere(node, start, end) {
    var slice = node.size === 0 ? node.file : node.file.slice(start, end);
    return new Uint8Array(reader.readAsArrayBuffer(slice));
  }

  // A File the browser will not read is a read error to the program, at
  // its first read, whatever the browser's reason: even a NotFoundError
  // does not say the file is gone (WebKit says it of a file changed since
  // it was picked, Firefox an AbortError of one deleted). The page hears
  // the reason.
  function refuse(node, failure) {
    node.window = null;
    if (!node.refusal) {
      node.refusal = failure && failure.name || String(failure);
      options.onRefused(node.path, node.refusal);
    }
  }

  function pageCanRead() {
    return typeof Asyncify !== 'undefined';
  }

  // The first window of each file, tried here; a file this worker may not
  // read is asked of the page, one after another, then ready() is called.
  function prepare(ready) {
    var waiting = [];
    fileNodes.forEach(function (node) {
      try {
        node.window = readHere(node, 0, windowEnd(node, 0, 0));
      } catch (failure) {
        if (pageCanRead())
          waiting.push(node);
        else
          refuse(node, failure);
      }
    });
    (function next() {
      var node = waiting.shift();
      if (!node) {
        ready();
        return;
      }
      options.askPage(node.index, 0, windowEnd(node, 0, 0), function (bytes, reason) {
        if (bytes) {
          node.source = kReadByPage;
          node.window = bytes;
        } else {
          refuse(node, { name: reason });
        }
        next();
      });
    })();
  }

  // Loads the window of `node` starting at `position`; false when the
  // program is being unwound to wait for the page (the read then returns
  // nothing, and is made again once the window is here).
  function loadWindow(node, position, length) {
    var end = windowEnd(node, position, length);
    if (node.source === kReadByPage)
      return loadFromPage(node, position, end);
    try {
      node.window = readHere(node, position, end);
    } catch (failure) {
      refuse(node, failure);
      throw errno(kErrnoIo);
    }
    node.windowStart = position;
    return true;
  }

  function loadFromPage(node, position, end) {
    Asyncify.handleSleep(function (wakeUp) {
      options.askPage(node.index, position, end, function (bytes, reason) {
        node.window = bytes;
        node.windowStart = position;
        node.pageFailure = bytes ? null : reason;
        wakeUp();
      });
    });
    if (Asyncify.state === Asyncify.State.Unwinding)
      return false;
    if (node.pageFailure) {
      refuse(node, { name: node.pageFailure });
      throw errno(kErrnoIo);
    }
    return true;
  }

  var nodeOps = {
    getattr: function (node) {
      var time = new Date(node.timestamp);
      return {
        dev: 1, ino: node.id, mode: node.mode, nlink: 1, uid: 0, gid: 0, rdev: 0,
        size: node.size, atime: time, mtime: time, ctime: time,
        blksize: 4096, blocks: Math.ceil(node.size / 4096)
      };
    },
    setattr: function () { throw errno(kErrnoNotPermitted); },
    lookup: function () { throw errno(kErrnoNoEntry); },
    mknod: function () { throw errno(kErrnoNotPermitted); },
    rename: function () { throw errno(kErrnoNotPermitted); },
    unlink: function () { throw errno(kErrnoNotPermitted); },
    rmdir: function () { throw errno(kErrnoNotPermitted); },
    readdir: function (node) {
      return ['.', '..'].concat(Object.keys(node.contents));
    },
    symlink: function () { throw errno(kErrnoNotPermitted); },
    readlink: function () { throw errno(kErrnoInvalid); }
  };

  var streamOps = {
    open: function () {},
    close: function () {},
    read: function (stream, buffer, offset, length, position) {
      var node = stream.node;
      if (node.refusal && !node.window)
        throw errno(kErrnoIo);
      if (position >= node.size)
        return 0;
      var count = Math.min(length, node.size - position);
      var window = node.window;
      // While the stack is rewound after a wait, the read that waited is
      // this one, and loadWindow ends the rewinding.
      if (!window || position < node.windowStart ||
          position + count > node.windowStart + window.length ||
          pageCanRead() && Asyncify.state === Asyncify.State.Rewinding) {
        if (!loadWindow(node, position, count))
          return 0;
        window = node.window;
      }
      var from = position - node.windowStart;
      buffer.set(window.subarray(from, from + count), offset);
      options.onRead(count);
      return count;
    },
    write: function () { throw errno(kErrnoIo); },
    llseek: function (stream, offset, whence) {
      var position = offset;
      if (whence === 1)
        position += stream.position;
      else if (whence === 2 && FS.isFile(stream.node.mode))
        position += stream.node.size;
      if (position < 0)
        throw errno(kErrnoInvalid);
      return position;
    }
  };

  function makeNode(parent, name, mode, entry) {
    var node = FS.createNode(parent, name, mode);
    node.mode = mode;
    node.node_ops = nodeOps;
    node.stream_ops = streamOps;
    if (entry) {
      node.file = entry.file;
      node.path = entry.path;
      node.index = fileNodes.length;
      node.size = entry.file.size;
      node.timestamp = entry.file.lastModified || Date.now();
      node.source = kReadHere;
      node.window = null;
      node.windowStart = 0;
      node.refusal = null;
      node.pageFailure = null;
      fileNodes.push(node);
    } else {
      node.size = 4096;
      node.timestamp = Date.now();
      node.contents = {};
    }
    if (parent)
      parent.contents[name] = node;
    return node;
  }

  return {
    prepare: prepare,
    mount: function (mount) {
      var root = makeNode(null, '/', kDirectoryMode);
      mount.opts.files.forEach(function (entry) {
        var names = entry.path.split('/');
        var folder = root;
        for (var i = 0; i < names.length - 1; i++) {
          folder = folder.contents[names[i]] ||
            makeNode(folder, names[i], kDirectoryMode);
        }
        makeNode(folder, names[names.length - 1], kFileMode, entry);
      });
      return root;
    }
  };
}
