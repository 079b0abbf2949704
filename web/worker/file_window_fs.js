// SPDX-License-Identifier: BSD-2-Clause
// The files picked on the page, mounted read-only in the emscripten file
// system where the program looks for them. They are read as the programs
// read any file, in blocks, straight from each File: never copied whole
// into memory.
//
// Every read of a File is a slice and one FileReaderSync call, whose cost
// hardly depends on its size; tresk reads 16383 bytes at a time, and one
// such call for each of them makes two large files take minutes. So each
// file keeps one window, a large block read ahead, and the program's reads
// are served from it. Memory stays at one window per file, whatever the
// files' sizes.

// emscripten's numbers for the errors a read can end with.
var kErrnoIo = 29;
var kErrnoNoEntry = 44;
var kErrnoNotPermitted = 63;
var kErrnoInvalid = 28;

var kDirectoryMode = 0o040555;
var kFileMode = 0o100444;

// A file system type for FS.mount, whose options are { files: [{ path,
// file }] }: each File (or Blob) at its relative path, with the folders it
// names. `windowBytes` is the size of the read-ahead block; `onRead(count)`
// hears of every byte delivered to the program.
function makeFileWindowFs(FS, windowBytes, onRead) {
  var reader = new FileReaderSync();

  function errno(code) {
    return new FS.ErrnoError(code);
  }

  // The window of `node` starting at `position`. A File whose file on disk
  // went away or changed since it was picked throws here (NotFoundError,
  // NotReadableError): to the program that is a read error.
  function loadWindow(node, position, length) {
    var end = Math.min(node.size, position + Math.max(windowBytes, length));
    try {
      node.window = new Uint8Array(reader.readAsArrayBuffer(node.file.slice(position, end)));
    } catch (failure) {
      node.window = null;
      throw errno(kErrnoIo);
    }
    node.windowStart = position;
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
    // A file gone by the time the program opens it is a file not found,
    // as it would be on disk; the first window is read here to learn that.
    // A File that was not looked at before its file went away says its
    // size is 0, and only a read of the whole File (empty, if it is) fails.
    open: function (stream) {
      var node = stream.node;
      if (!FS.isFile(node.mode) || node.window)
        return;
      try {
        if (node.size === 0)
          reader.readAsArrayBuffer(node.file);
        else
          loadWindow(node, 0, 0);
      } catch (failure) {
        throw errno(kErrnoNoEntry);
      }
    },
    close: function () {},
    read: function (stream, buffer, offset, length, position) {
      var node = stream.node;
      if (position >= node.size)
        return 0;
      var count = Math.min(length, node.size - position);
      var window = node.window;
      if (!window || position < node.windowStart ||
          position + count > node.windowStart + window.length) {
        loadWindow(node, position, count);
        window = node.window;
      }
      var from = position - node.windowStart;
      buffer.set(window.subarray(from, from + count), offset);
      onRead(count);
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

  function makeNode(parent, name, mode, file) {
    var node = FS.createNode(parent, name, mode);
    node.mode = mode;
    node.node_ops = nodeOps;
    node.stream_ops = streamOps;
    if (file) {
      node.file = file;
      node.size = file.size;
      node.timestamp = file.lastModified || Date.now();
      node.window = null;
      node.windowStart = 0;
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
    mount: function (mount) {
      var root = makeNode(null, '/', kDirectoryMode);
      mount.opts.files.forEach(function (entry) {
        var names = entry.path.split('/');
        var folder = root;
        for (var i = 0; i < names.length - 1; i++) {
          folder = folder.contents[names[i]] ||
            makeNode(folder, names[i], kDirectoryMode);
        }
        makeNode(folder, names[names.length - 1], kFileMode, entry.file);
      });
      return root;
    }
  };
}
