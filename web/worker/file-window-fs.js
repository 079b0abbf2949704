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
// So that the page's reading and the program's work overlap, the page is
// asked for each file's next window as soon as the current one is here:
// one window more per file in memory, and mostly no wait at a window's
// end but the trip through the worker's event loop.

/* global Asyncify */
'use strict';

const FileWindowFs = (() => {
    // emscripten's numbers for the errors a read can end with.
    const kErrnoIo = 29;
    const kErrnoNoEntry = 44;
    const kErrnoNotPermitted = 63;
    const kErrnoInvalid = 28;

    const kDirectoryMode = 0o040555;
    const kFileMode = 0o100444;

    // How the bytes of a file reach its windows.
    const kReadHere = 'worker';     // FileReaderSync in this worker
    const kReadByPage = 'page';     // the page reads each window and posts it

    // A file system type for FS.mount, whose options are { files: [{ path,
    // file }] }: each File (or Blob) at its relative path, with the folders it
    // names. options:
    //   windowBytes          the size of the read-ahead block read here
    //   pageWindowBytes      the size of the block the page reads (default
    //                        windowBytes)
    //   onRead(count)        hears of every byte delivered to the program
    //   askPage(index, start, end, answer)
    //                        asks the page for bytes start..end of files[index];
    //                        the page calls answer(bytes) or answer(null, reason)
    //   onRefused(path, reason)
    //                        hears of each file the browser would not read
    // Before the program runs, prepare(ready) reads each file's first window,
    // the way that works, and calls ready().
    function make(FS, options) {
        const reader = new FileReaderSync();
        const windowBytes = options.windowBytes;
        const pageWindowBytes = options.pageWindowBytes || windowBytes;
        const fileNodes = [];

        function errno(code) {
            return new FS.ErrnoError(code);
        }

        function windowEnd(node, position, length) {
            const bytes = node.source === kReadByPage ? pageWindowBytes : windowBytes;
            return Math.min(node.size, position + Math.max(bytes, length));
        }

        // A File whose file on disk went away or changed since it was picked
        // throws on its next read, as does one the browser will not let this
        // worker read; a File not looked at before its file went away says its
        // size is 0, and only a read of the whole File (empty, if it is) fails.
        function readHere(node, start, end) {
            const slice = node.size === 0 ? node.file : node.file.slice(start, end);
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
            const waiting = [];
            fileNodes.forEach((node) => {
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
                const node = waiting.shift();
                if (!node) {
                    ready();
                    return;
                }
                node.source = kReadByPage;
                options.askPage(node.index, 0, windowEnd(node, 0, 0), (bytes, reason) => {
                    if (bytes) {
                        node.window = bytes;
                        askNext(node);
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
            const end = windowEnd(node, position, length);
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

        // The page reads a file's next window while the program works through
        // the one it has, so that reading and comparing overlap: each file has
        // at most one such read asked ahead (node.ahead), whose answer waits
        // there until the program reaches it. A window the program never gets
        // to is never its error, whatever the page answered.
        function askAhead(node, start, end) {
            const ahead = { start, end, arrived: false, bytes: null, failure: null, wakeUp: null };
            node.ahead = ahead;
            options.askPage(node.index, start, end, (bytes, reason) => {
                ahead.arrived = true;
                ahead.bytes = bytes;
                ahead.failure = bytes ? null : reason;
                const wakeUp = ahead.wakeUp;
                ahead.wakeUp = null;
                if (wakeUp)
                    wakeUp();
            });
        }

        function askNext(node) {
            const start = node.windowStart + node.window.length;
            if (start < node.size)
                askAhead(node, start, windowEnd(node, start, 0));
        }

        function aheadFits(node, position, end) {
            const ahead = node.ahead;
            return ahead && ahead.start === position && ahead.end === end;
        }

        function loadFromPage(node, position, end) {
            const rewinding = Asyncify.state === Asyncify.State.Rewinding;
            if (rewinding || !aheadFits(node, position, end) || !node.ahead.arrived) {
                Asyncify.handleSleep((wakeUp) => {
                    if (!aheadFits(node, position, end))
                        askAhead(node, position, end);
                    if (node.ahead.arrived)
                        wakeUp();
                    else
                        node.ahead.wakeUp = wakeUp;
                });
                if (Asyncify.state === Asyncify.State.Unwinding)
                    return false;
            }
            const ahead = node.ahead;
            node.ahead = null;
            if (ahead.failure) {
                refuse(node, { name: ahead.failure });
                throw errno(kErrnoIo);
            }
            node.window = ahead.bytes;
            node.windowStart = position;
            askNext(node);
            return true;
        }

        // Whether the program waits for the page's answer to a read.
        function waiting() {
            return fileNodes.some((node) => {
                return node.ahead && node.ahead.wakeUp;
            });
        }

        const nodeOps = {
            getattr(node) {
                const time = new Date(node.timestamp);
                return {
                    dev: 1, ino: node.id, mode: node.mode, nlink: 1, uid: 0, gid: 0, rdev: 0,
                    size: node.size, atime: time, mtime: time, ctime: time,
                    blksize: 4096, blocks: Math.ceil(node.size / 4096),
                };
            },
            setattr() { throw errno(kErrnoNotPermitted); },
            lookup() { throw errno(kErrnoNoEntry); },
            mknod() { throw errno(kErrnoNotPermitted); },
            rename() { throw errno(kErrnoNotPermitted); },
            unlink() { throw errno(kErrnoNotPermitted); },
            rmdir() { throw errno(kErrnoNotPermitted); },
            readdir(node) {
                return ['.', '..'].concat(Object.keys(node.contents));
            },
            symlink() { throw errno(kErrnoNotPermitted); },
            readlink() { throw errno(kErrnoInvalid); },
        };

        const streamOps = {
            open() {},
            close() {},
            read(stream, buffer, offset, length, position) {
                const node = stream.node;
                if (node.refusal && !node.window)
                    throw errno(kErrnoIo);
                if (position >= node.size)
                    return 0;
                const count = Math.min(length, node.size - position);
                let window = node.window;
                const windowEnds = window ? node.windowStart + window.length : 0;
                // A read across the end of a window the page read takes its first
                // bytes from this window and the rest from the next, the one asked
                // ahead; a window read from the read's own start would read those
                // bytes again, and the window asked ahead in vain. A read that
                // waited is made again the same way as the stack is rewound: the
                // window changes only once the wait is over.
                if (window && node.source === kReadByPage && position >= node.windowStart &&
                    position < windowEnds && position + count > windowEnds &&
                    count <= pageWindowBytes) {
                    const head = window.subarray(position - node.windowStart);
                    if (!loadFromPage(node, windowEnds, windowEnd(node, windowEnds, 0)))
                        return 0;
                    buffer.set(head, offset);
                    buffer.set(node.window.subarray(0, count - head.length), offset + head.length);
                    options.onRead(count);
                    return count;
                }
                // While the stack is rewound after a wait, the read that waited is
                // this one, and loadWindow ends the rewinding.
                if (!window || position < node.windowStart ||
                    position + count > windowEnds ||
                    pageCanRead() && Asyncify.state === Asyncify.State.Rewinding) {
                    if (!loadWindow(node, position, count))
                        return 0;
                    window = node.window;
                }
                const from = position - node.windowStart;
                buffer.set(window.subarray(from, from + count), offset);
                options.onRead(count);
                return count;
            },
            write() { throw errno(kErrnoIo); },
            llseek(stream, offset, whence) {
                let position = offset;
                if (whence === 1)
                    position += stream.position;
                else if (whence === 2 && FS.isFile(stream.node.mode))
                    position += stream.node.size;
                if (position < 0)
                    throw errno(kErrnoInvalid);
                return position;
            },
        };

        function makeNode(parent, name, mode, entry) {
            const node = FS.createNode(parent, name, mode);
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
                node.ahead = null;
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
            prepare,
            waiting,
            mount(mount) {
                const root = makeNode(null, '/', kDirectoryMode);
                mount.opts.files.forEach((entry) => {
                    const names = entry.path.split('/');
                    let folder = root;
                    for (let i = 0; i < names.length - 1; i++) {
                        folder = folder.contents[names[i]] ||
                makeNode(folder, names[i], kDirectoryMode);
                    }
                    makeNode(folder, names[names.length - 1], kFileMode, entry);
                });
                return root;
            },
        };
    }

    return { make };
})();
