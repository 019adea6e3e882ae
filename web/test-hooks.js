// The test build's hooks, as `lumora.…` for the browser tests and tools: what input reached the
// game, the game's events and files, the settings store, the round on the board, and the platform
// services called the way the game calls them. Only the page tools/web-test.sh builds has them;
// set on the page itself, since the optimiser drops what the rest of the script does not use.
globalThis.lumora = {
  input: function () { return JSON.parse(Module.UTF8ToString(Module._lumoraInputLog())); },
  getSetting: function (key) { return Module.ccall("lumoraGetSetting", "string", ["string"], [key]); },
  setSetting: function (key, value) { Module.ccall("lumoraSetSetting", null, ["string", "string"], [key, value]); },
  // How often the game sent the custom event `name` since the first call for it (which returns 0).
  events: function (name) { return Module.ccall("lumoraEventCount", "number", ["string"], [name]); },
  // The text of a file in the game's writable folder ("" when there is none).
  file: function (name) { return Module.ccall("lumoraReadFile", "string", ["string"], [name]); },
  storageIdle: function () { return !Module.lumoraSyncBusy && !Module.lumoraSyncAgain; },
  // The round: {state: 0 orbit, 2 flight, 3 halted, 5 launch asked, 6 turn end asked, -1 no round;
  // flying: the [x, y] cells of the items in orbit or in flight; items: every item as
  // [x, y, type, colour], those in orbit or flight first}.
  board: function () { return JSON.parse(Module.UTF8ToString(Module._lumoraBoard())); },
  openURL: function (url) { Module.ccall("lumoraOpenURL", null, ["string"], [url]); },
  share: function (text, link, image) { Module.ccall("lumoraShare", null, ["string", "string", "string"], [text, link, image]); },
  // The bytes of a file in the game's writable folder (a Uint8Array), or null when there is none.
  fileBytes: function (name) { return lumoraLoaded(Module.ccall("lumoraLoadFile", "number", ["number", "string"], [0, name])); },
  // On a page opened with ?bot=N: the replays of the rounds played so far, in order.
  keptReplays: function () {
    var all = [];
    for (var i = 1; ; ++i) {
      var name = "round-" + String(i).padStart(4, "0") + ".lmr";
      var bytes = lumoraLoaded(Module.ccall("lumoraLoadFile", "number", ["number", "string"], [1, name]));
      if (!bytes) return all;
      all.push(bytes);
    }
  },
  // On a page opened with ?replay: plays the replay file's bytes (a Uint8Array or an array of
  // numbers) as lumora --replay does, and resolves with lumora.replayResult() once it has ended or
  // the file was refused.
  playReplay: function (bytes) {
    if (!new URLSearchParams(location.search).has("replay"))
      return Promise.reject(new Error("the page was not opened with ?replay"));
    return new Promise(function (resolve) {
      Module.lumoraReplayDone = function () { resolve(lumora.replayResult()); };
      Module.lumoraReplayBytes = new Uint8Array(bytes);
    });
  },
  // {exitCode: 0 matched, 3 no longer matches, 2 refused (error: why); finished; recorded and
  // replayed: the final scores; mismatchTurn: the turn where it stopped matching, or null; turns;
  // turnsChecked}.
  replayResult: function () { return JSON.parse(Module.UTF8ToString(Module._lumoraReplayResult())); }
};

function lumoraLoaded(size) {
  if (size < 0) return null;
  var at = Module._lumoraLoadedBytes();
  return Module.HEAPU8.slice(at, at + size);
}

// A run that ends (a replay played, the automatic player's rounds over) answers what waits for it.
(function () {
  var pageEnd = Module.onLumoraEnd;
  Module.onLumoraEnd = function (code) {
    if (pageEnd) pageEnd(code);
    if (Module.lumoraReplayDone) Module.lumoraReplayDone();
  };
})();
