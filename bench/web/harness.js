// SPDX-License-Identifier: BSD-2-Clause
// What a driver calls on harness.html: runHarness(program, args, paths,
// windowBytes) runs the program on the files of the two inputs (paths[i]
// the name the i-th file is mounted under) and resolves to
// { status, output (base64), seconds } or the runner's other answers;
// readFloor(blockBytes) reads both files in a worker as fast as the File
// API allows, slices of blockBytes, and resolves to { seconds, bytes },
// timed as runHarness is, from the worker's start to its answer.
'use strict';

function picked() {
  return ['first', 'second'].map(function (id) {
    return document.getElementById(id).files[0];
  }).filter(Boolean);
}

function toBase64(bytes) {
  var text = '';
  for (var i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

window.lastProgress = null;

function runHarness(program, args, paths, windowBytes) {
  var files = picked().map(function (file, i) { return { path: paths[i], file: file }; });
  var started = performance.now();
  var run = DravelinRunner.run({
    program: program, args: args, files: files, windowBytes: windowBytes,
    onProgress: function (read, total) { window.lastProgress = [read, total]; }
  });
  window.currentRun = run;
  return run.done.then(function (result) {
    var seconds = (performance.now() - started) / 1000;
    if (result.output)
      return { status: result.status, output: toBase64(result.output),
        errorOutput: toBase64(result.errorOutput), seconds: seconds };
    return result;
  });
}

// The floor: a worker that only reads both files, one after the other,
// through FileReaderSync slices, as the runner's file system does.
var kFloorWorker =
  'onmessage = function (event) {\n' +
  '  var reader = new FileReaderSync();\n' +
  '  var block = event.data.blockBytes, bytes = 0;\n' +
  '  event.data.files.forEach(function (file) {\n' +
  '    for (var at = 0; at < file.size; at += block)\n' +
  '      bytes += reader.readAsArrayBuffer(file.slice(at, at + block)).byteLength;\n' +
  '  });\n' +
  '  postMessage(bytes);\n' +
  '};\n';

function readFloor(blockBytes) {
  var started = performance.now();
  var url = URL.createObjectURL(new Blob([kFloorWorker], { type: 'text/javascript' }));
  var worker = new Worker(url);
  return new Promise(function (resolve) {
    worker.onmessage = function (event) {
      worker.terminate();
      URL.revokeObjectURL(url);
      resolve({ seconds: (performance.now() - started) / 1000, bytes: event.data });
    };
    worker.postMessage({ files: picked(), blockBytes: blockBytes });
  });
}
