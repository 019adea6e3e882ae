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
  share: function (text, link, image) { Module.ccall("lumoraShare", null, ["string", "string", "string"], [text, link, image]); }
};
