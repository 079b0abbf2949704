// SPDX-License-Identifier: BSD-2-Clause
// The worker's side of a run: one program, started once. The page's
// runner (runner.js) joins this script, a line that hands over the
// program's WebAssembly, and em++'s script of the program into the worker
// it starts, then posts it the run:
//   { kind: 'run', args: [argv[1]...], files: [{ path, file }], windowBytes }
// The worker answers with
//   { kind: 'read', file, start, end }            the page is to read bytes
//                                                 start..end of files[file]
//                                                 and answer { kind: 'window',
//                                                 bytes } or { kind: 'window',
//                                                 failure: 'NotReadableError' }
//   { kind: 'progress', bytesRead, bytesTotal }   now and then
//   { kind: 'done', output, errorOutput, status, refused, pageReads }
//                                                 the exact bytes and status;
//                                                 refused: [{ path, reason }],
//                                                 the files the browser would
//                                                 not let the program read;
//                                                 pageReads: how many reads
//                                                 the page made for it
//   { kind: 'failure', message }                  the run could not happen
// and the runner ends the worker after the last. The page is asked to
// read only where this worker may not (file_window_fs.js).

// The program's reads are served from a window of this size per file
// (file_window_fs.js). In Chromium each slice read of a File costs a few
// milliseconds, so larger windows read faster: 1 MiB takes half again
// the time of 8 MiB on two 256 MiB files; past 8 MiB the gain is small
// while each doubling adds some 30 MiB to the page's peak (bench/web/).
var kWindowBytes = 8 * 1024 * 1024;
var kProgressInterval = 50;  // milliseconds between progress messages
var kWorkFolder = '/work';   // the program's working folder

var pendingRun = null;
var runtimeReady = false;
var exitStatus = null;
var runtimeMessages = [];
var pageAnswer = null;    // hears the page's answer to the read asked of it
var finishRun = null;     // posts the run's end, once the program exits

function fail(message) {
  postMessage({ kind: 'failure', message: message });
}

function decodeBase64(text) {
  var binary = atob(text);
  var bytes = new Uint8Array(binary.length);
  for (var i = 0; i < binary.length; i++)
    bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// em++'s script reads this object when it starts (just after this script).
var Module = {
  print: function (text) { runtimeMessages.push(text); },
  printErr: function (text) { runtimeMessages.push(text); },
  onRuntimeInitialized: function () {
    runtimeReady = true;
    startWhenReady();
  },
  onExit: function (status) {
    exitStatus = status;
    if (finishRun)
      finishRun();
  },
  onAbort: function (what) {
    fail('The program stopped unexpectedly: ' + (what || runtimeMessages.join(' ') || 'abort'));
  }
};

self.onmessage = function (event) {
  var message = event.data;
  if (message.kind === 'window') {
    var answer = pageAnswer;
    pageAnswer = null;
    // A program woken by the answer may run to its exit(), which ends it
    // by throwing emscripten's ExitStatus up to here; onExit has the
    // status and has posted the run's end by then.
    try {
      answer(message.bytes ? new Uint8Array(message.bytes) : null, message.failure);
    } catch (failure) {
      if (exitStatus === null)
        fail('The program stopped unexpectedly: ' + failure);
    }
    return;
  }
  pendingRun = message;
  startWhenReady();
};

var pageReads = 0;

function askPage(file, start, end, answer) {
  pageAnswer = answer;
  ++pageReads;
  postMessage({ kind: 'read', file: file, start: start, end: end });
}

function startWhenReady() {
  if (!pendingRun || !runtimeReady)
    return;
  var run = pendingRun;
  pendingRun = null;
  try {
    runProgram(run);
  } catch (failure) {
    fail('The program could not be run: ' + failure);
  }
}

function progressReporter(bytesTotal) {
  var bytesRead = 0;
  var lastReport = 0;
  return {
    count: function (bytes) {
      bytesRead += bytes;
      var now = Date.now();
      if (now - lastReport >= kProgressInterval) {
        lastReport = now;
        postMessage({ kind: 'progress', bytesRead: bytesRead, bytesTotal: bytesTotal });
      }
    },
    finish: function () {
      postMessage({ kind: 'progress', bytesRead: bytesRead, bytesTotal: bytesTotal });
    }
  };
}

function runProgram(run) {
  var FS = Module.FS;
  var output = new OutputCapture();
  var errorOutput = new OutputCapture();
  captureDescriptor(FS, 1, output);
  captureDescriptor(FS, 2, errorOutput);

  var bytesTotal = run.files.reduce(function (sum, entry) { return sum + entry.file.size; }, 0);
  var progress = progressReporter(bytesTotal);
  var refused = [];
  var fileSystem = makeFileWindowFs(FS, {
    windowBytes: run.windowBytes || kWindowBytes,
    onRead: progress.count,
    askPage: askPage,
    onRefused: function (path, reason) { refused.push({ path: path, reason: reason }); }
  });
  FS.mkdir(kWorkFolder);
  FS.mount(fileSystem, { files: run.files }, kWorkFolder);
  FS.chdir(kWorkFolder);

  finishRun = function () {
    finishRun = null;
    progress.finish();
    var bytes = output.bytes();
    var errorBytes = errorOutput.bytes();
    postMessage({ kind: 'done', output: bytes, errorOutput: errorBytes, status: exitStatus,
      refused: refused, pageReads: pageReads }, [bytes.buffer, errorBytes.buffer]);
  };
  fileSystem.prepare(function () {
    // exit() ends main by throwing emscripten's ExitStatus, which callMain
    // itself catches; onExit has posted the run's end by then. A program
    // waiting for the page returns from callMain at once, and exits later.
    try {
      Module.callMain(run.args);
    } catch (failure) {
      if (exitStatus === null)
        throw failure;
    }
    if (exitStatus === null && !pageAnswer) {
      finishRun = null;
      fail('The program ended without an exit status' +
        (runtimeMessages.length ? ': ' + runtimeMessages.join(' ') : '.'));
    }
  });
}
