// SPDX-License-Identifier: BSD-2-Clause
// What a driver calls on harness.html: runHarness(program, args, paths,
// windowBytes) runs the program on the files of the two inputs (paths[i]
// the name the i-th file is mounted under) and resolves to
// { status, output (base64), seconds } or the runner's other answers;
// readFloor(way, blockBytes) reads both files as fast as the File API
// allows in one of the ways below, slices of blockBytes, and resolves to
// { seconds, bytes } or { failure }, timed as runHarness is, from the
// start to the answer.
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

// The floor's ways of reading both files, one after the other, in slices:
// 'worker-sync' a worker with FileReaderSync, as the runner's file system
// reads; 'worker-async' a worker awaiting each slice's arrayBuffer(); and
// 'page' the page itself awaiting them, the way left to an engine that
// lets no worker read a picked file.
var kFloorWorker =
  'onmessage = function (event) {\n' +
  '  var block = event.data.blockBytes, files = event.data.files, bytes = 0;\n' +
  '  try {\n' +
  '    if (event.data.way === "worker-sync") {\n' +
  '      var reader = new FileReaderSync();\n' +
  '      files.forEach(function (file) {\n' +
  '        for (var at = 0; at < file.size; at += block)\n' +
  '          bytes += reader.readAsArrayBuffer(file.slice(at, at + block)).byteLength;\n' +
  '      });\n' +
  '      postMessage({ bytes: bytes });\n' +
  '    } else {\n' +
  '      readSlices(files, block).then(function (bytes) { postMessage({ bytes: bytes }); },\n' +
  '        function (error) { postMessage({ failure: String(error) }); });\n' +
  '    }\n' +
  '  } catch (error) {\n' +
  '    postMessage({ failure: String(error) });\n' +
  '  }\n' +
  '};\n';

function readSlices(files, block) {
  var bytes = 0;
  var index = 0;
  var at = 0;
  function next() {
    while (index < files.length && at >= files[index].size) {
      index++;
      at = 0;
    }
    if (index === files.length)
      return Promise.resolve(bytes);
    var file = files[index];
    var start = at;
    at = Math.min(file.size, at + block);
    return file.slice(start, at).arrayBuffer().then(function (buffer) {
      bytes += buffer.byteLength;
      return next();
    });
  }
  return next();
}

function readFloor(way, blockBytes) {
  var started = performance.now();
  function answer(result) {
    if (result.bytes !== undefined)
      result.seconds = (performance.now() - started) / 1000;
    return result;
  }
  if (way === 'page') {
    return readSlices(picked(), blockBytes).then(function (bytes) {
      return answer({ bytes: bytes });
    }, function (error) { return { failure: String(error) }; });
  }
  var url = URL.createObjectURL(new Blob([kFloorWorker, readSlices.toString()],
    { type: 'text/javascript' }));
  var worker = new Worker(url);
  return new Promise(function (resolve) {
    worker.onmessage = function (event) {
      worker.terminate();
      URL.revokeObjectURL(url);
      resolve(answer(event.data));
    };
    worker.postMessage({ way: way, files: picked(), blockBytes: blockBytes });
  });
}
