// The browser build in headless Chromium on a phone-sized, touch-enabled viewport: it loads and
// draws the title menu, touches and keys reach the game, a round is started, played and left, the
// page's visibility is the background, and the settings and the saved round survive a reload (also
// one in the middle of a write). Every test and hook has a time limit: a hang fails, it does not
// block the run.
//   LUMORA_WEB_SITE   the folder tools/web.sh built (required)
//   LUMORA_WEB_OUT    where screenshots and the measured figures go (default: the system's tmp)
//   CHROMIUM          the browser (default /usr/bin/chromium)
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { chromium } = require("playwright-core");
const { serve } = require("./server.js");

const site = process.env.LUMORA_WEB_SITE;
const out = process.env.LUMORA_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), "lumora-web-"));
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const limit = { timeout: 60000 };

// Where things are on the game's 390 x 844 points (origin bottom-left, y up): the title menu and
// the round lay out in proportion to the window, as on the desktop.
const W = 390, H = 844;
const places = {
  play: { x: 0.5 * W, y: 0.225 * H },                   // the title menu's play icon
  playCream: { x: 0.5 * W - 0.025 * H, y: 0.225 * H },   // its cream part, left of the triangle
  trackpad: { x: 0.5 * W + 0.0625 * H, y: 0.273 * H },   // the swipe area under the board
  pausedPlay: { x: 0.5 * W - 0.024 * H, y: 0.278 * H },  // the paused round's play button, its cream part
  statistics: { x: 0.5 * W + 0.16 * H, y: 0.225 * H },  // the statistics icon beside the play icon
};

let server, browser, base;

before(async () => {
  assert.ok(site && fs.existsSync(path.join(site, "index.html")), "LUMORA_WEB_SITE must name a built site");
  fs.mkdirSync(out, { recursive: true });
  server = await serve(path.resolve(site));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // WebGL on the CPU: CI machines have no GPU.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
  });
}, limit);

after(async () => {
  await browser?.close();
  server?.close();
}, limit);

// A page of a fresh phone profile (its own IndexedDB), with the console collected.
async function newPhonePage(context) {
  const page = await (context || (await browser.newContext(phone))).newPage();
  page.logs = [];
  page.on("console", (m) => page.logs.push(m.text()));
  page.on("pageerror", (e) => page.logs.push("page error: " + e.message));
  return page;
}

// Loads (or reloads) the game and waits until it has drawn `frames` frames. `query` is the page's
// parameters: `?seed=5&fixedstep` plays the same board at 1/60 s a frame.
async function openGame(page, { reload = false, frames = 10, query = "" } = {}) {
  if (reload) await page.reload();
  else await page.goto(base + query);
  await page.waitForFunction((n) => Module.lumoraFrames >= n, frames, { timeout: 30000 });
}

// The page hidden or shown, as a browser does when its tab or the phone's screen changes.
const setHidden = (page, hidden) =>
  page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);

// Waits, frame by frame, for the round to be where a touch is to meet it (lumora.board()): the
// page's round trips add frames between the test's steps, so counts of frames would not do.
const State = { orbit: 0, flight: 2, halted: 3 };
const inState = (page, state) =>
  page.waitForFunction((s) => lumora.board().state === s, state, { polling: "raf", timeout: 10000 });
// Until the items in orbit are all three cells or more from the corners, so that a launch now goes
// straight inward (one by a corner crosses the others' way and can leave them lost on the rim).
const awayFromCorners = (page) =>
  page.waitForFunction(
    (last) => {
      const b = lumora.board();
      const along = ([x, y]) => (x === 0 || x === last ? y : x);
      return b.state === 0 && b.flying.length > 0 && b.flying.every((c) => along(c) >= 3 && along(c) <= last - 4);
    },
    12,
    { polling: "raf", timeout: 20000 }
  );

// How often the game sent these custom events since the first call for each (which gives 0).
const events = (page, ...names) => page.evaluate((list) => list.map((n) => lumora.events(n)), names);

const input = (page) => page.evaluate(() => lumora.input());

// A point in the game's coordinates (points, origin bottom-left, y up: what the desktop's input
// scripts use) to the page's CSS pixels, where Playwright touches.
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    const frame = lumora.input();
    return { left: b.left, top: b.top, scale: b.width / frame.width, height: b.height };
  });
  return { x: r.left + x * r.scale, y: r.top + r.height - y * r.scale };
}

// Fingers on the screen at game points: `phase` is touchStart, touchMove, touchEnd or touchCancel, `fingers`
// every finger still down after it ({ id, x, y }).
async function touchGame(page, phase, fingers) {
  const cdp = page.cdp || (page.cdp = await page.context().newCDPSession(page));
  const touchPoints = [];
  for (const f of fingers) touchPoints.push({ id: f.id, ...(await pagePoint(page, f.x, f.y)) });
  await cdp.send("Input.dispatchTouchEvent", { type: phase, touchPoints });
}

async function tapGame(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

// A finger down at a game point, held for `frames` frames, then lifted.
async function pressGame(page, x, y, frames = 1) {
  await touchGame(page, "touchStart", [{ id: 1, x, y }]);
  await nextFrames(page, frames);
  await touchGame(page, "touchEnd", []);
}
// Waits for the next frames, in which queued input is delivered.
const nextFrames = (page, n = 2) =>
  page.evaluate((k) => {
    const until = Module.lumoraFrames + k;
    return new Promise((resolve) => {
      const check = () => (Module.lumoraFrames >= until ? resolve() : requestAnimationFrame(check));
      check();
    });
  }, n);

// Colour statistics of a PNG, computed by the browser itself on a blank page.
async function pictureStats(png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const colours = new Set();
      const band = (y0, y1) => {
        let r = 0, b = 0, n = 0;
        for (let y = Math.floor(y0 * c.height); y < Math.floor(y1 * c.height); y += 4)
          for (let x = 0; x < c.width; x += 4) {
            const i = (y * c.width + x) * 4;
            r += px[i]; b += px[i + 2]; n++;
          }
        return { red: r / n, blue: b / n };
      };
      for (let i = 0; i < px.length; i += 4 * 7) colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      return { width: c.width, height: c.height, colours: colours.size, top: band(0, 0.1), bottom: band(0.9, 1) };
    }, png.toString("base64"));
  } finally {
    await page.close();
  }
}

// The mean colour of a small box around each game point in a screenshot of the 390 x 844 canvas
// at 3x, computed by the browser itself on a blank page.
async function coloursAt(png, points) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async ({ b64, points, height }) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const scale = img.height / height;
      return points.map(({ x, y }) => {
        const px = g.getImageData(Math.round(x * scale) - 12, Math.round((height - y) * scale) - 12, 24, 24).data;
        const mean = [0, 0, 0];
        for (let i = 0; i < px.length; i += 4) for (let k = 0; k < 3; ++k) mean[k] += px[i + k] / (px.length / 4);
        return mean.map(Math.round);
      });
    }, { b64: png.toString("base64"), points, height: H });
  } finally {
    await page.close();
  }
}
const isCream = ([r, g, b]) => r > 200 && g > 190 && b > 170;

test("the page fills the phone's screen in portrait at the device-pixel ratio and draws the title menu", limit, async () => {
  const page = await newPhonePage();
  const started = Date.now();
  await openGame(page, { frames: 60, query: "?seed=5" });
  const loadMs = Date.now() - started;
  const canvas = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height };
  });
  assert.deepEqual(canvas, { width: 1170, height: 2532, cssWidth: 390, cssHeight: 844 });

  const png = await page.screenshot({ path: path.join(out, "title.png") });
  const stats = await pictureStats(png);
  assert.equal(stats.width, 1170);
  // A drawn scene, not a cleared canvas: the background's gradient, the small board, icons, title.
  assert.ok(stats.colours > 500, `only ${stats.colours} colours on the screen`);
  // The right way up: the warm sky at the top, the dark blue space at the bottom.
  assert.ok(stats.top.red > stats.bottom.red + 60, JSON.stringify(stats));
  assert.ok(stats.bottom.blue > stats.bottom.red, JSON.stringify(stats));
  // The title menu's play icon, where the game lays it out on this window.
  const [play] = await coloursAt(png, [places.playCream]);
  assert.ok(isCream(play), `the play icon is ${play}`);
  assert.deepEqual(page.logs.filter((l) => /error|could not|cannot/i.test(l)), []);

  const firstFrameMs = await page.evaluate(() => Module.lumoraFirstFrameMs);
  fs.writeFileSync(path.join(out, "timing.json"), JSON.stringify({ firstFrameMs, loadMs }, null, 1) + "\n");
  await page.context().close();
});

test("touches, several fingers and the mouse reach the game at the points they touch", limit, async () => {
  const page = await newPhonePage();
  await openGame(page);
  const cases = [
    { name: "a tap", act: () => tapGame(page, 100, 644), want: { downs: 1, moves: 0, ups: 1, active: 0, lastX: 100, lastY: 644 } },
    {
      name: "two fingers down",
      act: async () => {
        await touchGame(page, "touchStart", [{ id: 1, x: 50, y: 144 }]);
        await touchGame(page, "touchStart", [{ id: 1, x: 50, y: 144 }, { id: 2, x: 300, y: 744 }]);
      },
      want: { downs: 3, moves: 0, ups: 1, active: 2, lastX: 300, lastY: 744 },
    },
    {
      name: "one of them moves",
      act: () => touchGame(page, "touchMove", [{ id: 1, x: 50, y: 144 }, { id: 2, x: 320, y: 704 }]),
      want: { downs: 3, moves: 1, ups: 1, active: 2, lastX: 320, lastY: 704 },
    },
    { name: "both lifted", act: () => touchGame(page, "touchEnd", []), want: { downs: 3, moves: 1, ups: 3, active: 0 } },
    {
      name: "a finger the browser takes over is cancelled, not lifted",
      act: async () => {
        await touchGame(page, "touchStart", [{ id: 3, x: 200, y: 300 }]);
        await touchGame(page, "touchCancel", []);
      },
      want: { downs: 4, ups: 3, cancels: 1, active: 0 },
    },
    {
      name: "a mouse drag (page pixels: top-left origin)",
      act: async () => {
        await page.mouse.move(200, 400);
        await page.mouse.down();
        await page.mouse.move(220, 300);
        await page.mouse.up();
      },
      want: { downs: 5, moves: 2, ups: 4, cancels: 1, active: 0, lastX: 220, lastY: 544 },
    },
  ];
  for (const c of cases) {
    await c.act();
    await nextFrames(page);
    const got = await input(page);
    for (const [key, value] of Object.entries(c.want)) assert.equal(got[key], value, `${c.name}: ${key}`);
  }
  await page.context().close();
});

test("a turned or resized window keeps the whole game on the screen, and touches still hit their points", limit, async () => {
  const page = await newPhonePage();
  await openGame(page);
  await page.setViewportSize({ width: 844, height: 390 }); // the phone turned
  await nextFrames(page, 3);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, left: r.left, top: r.top, cssWidth: r.width, cssHeight: r.height };
  });
  // The game's 390 x 844 points, as large as fits 390 pixels of height, centred; drawn at 3x.
  assert.equal(canvas.cssHeight, 390);
  assert.ok(Math.abs(canvas.cssWidth - (390 * 390) / 844) < 0.5, JSON.stringify(canvas));
  assert.ok(Math.abs(canvas.left - (844 - canvas.cssWidth) / 2) < 1, JSON.stringify(canvas));
  assert.equal(canvas.height, 1170);
  assert.equal(canvas.width, Math.round(canvas.cssWidth * 3));
  const frame = await input(page);
  assert.deepEqual([frame.width, frame.height], [390, 844]);

  await tapGame(page, 195, 422); // the middle
  await nextFrames(page);
  const got = await input(page);
  assert.ok(Math.abs(got.lastX - 195) < 2.5 && Math.abs(got.lastY - 422) < 2.5, JSON.stringify(got));
  const stats = await pictureStats(await page.screenshot({ path: path.join(out, "turned.png") }));
  assert.ok(stats.colours > 300, `only ${stats.colours} colours`);
  await page.context().close();
});

test("Escape is the back key: on the title menu it leaves and comes straight back, the game runs on", limit, async () => {
  const page = await newPhonePage();
  await openGame(page, { query: "?seed=5&fixedstep" });
  await page.evaluate(() => lumora.setSetting("tutorial_step", "6")); // the lessons are done
  await page.waitForFunction(() => lumora.storageIdle());
  await openGame(page, { reload: true });
  await events(page, "leavesApp", "startGame");

  // The game ends itself here; a page cannot, so it goes to the background (the game saves) and
  // back, and frames keep coming.
  await page.keyboard.press("Escape");
  await page.keyboard.press("a"); // other keys stay the page's
  await nextFrames(page, 10);
  let got = await input(page);
  assert.deepEqual([got.backKeys, got.endRequests, got.background], [1, 1, false]);
  assert.deepEqual(await events(page, "leavesApp", "startGame"), [1, 0]);
  assert.equal(await page.evaluate(() => Module.lumoraExitCode), undefined);

  // Still the title menu, and it still answers: its play icon starts a round ...
  await pressGame(page, places.play.x, places.play.y);
  await nextFrames(page, 40);
  assert.deepEqual(await events(page, "leavesApp", "startGame"), [1, 1]);
  // ... where Escape pauses the round, saves it and goes back to the title menu, not away.
  await page.keyboard.press("Escape");
  await nextFrames(page, 40);
  got = await input(page);
  assert.deepEqual([got.backKeys, got.endRequests], [2, 1]);
  assert.equal(await page.evaluate(() => lumora.getSetting("has_unfinished_game")), "1");
  await page.keyboard.press("Escape");
  await nextFrames(page, 10);
  assert.equal((await input(page)).endRequests, 2);
  await page.context().close();
});

test("the keyboard plays in the browser, and the page's wish for less motion reaches the game", limit, async () => {
  const page = await newPhonePage(await browser.newContext({ ...phone, reducedMotion: "reduce" }));
  await openGame(page, { query: "?seed=5&fixedstep" });
  await page.evaluate(() => lumora.setSetting("tutorial_step", "6")); // the lessons are done
  await page.waitForFunction(() => lumora.storageIdle());
  await openGame(page, { reload: true });
  assert.equal((await input(page)).reducedMotion, true);
  await events(page, "startGame", "game_gravityWaves_changed", "stoppedPlanets");

  await page.keyboard.press(" "); // the title menu's play icon
  await nextFrames(page, 40);
  assert.deepEqual(await events(page, "startGame"), [1]);
  await awayFromCorners(page);
  const [waves] = await events(page, "game_gravityWaves_changed"); // the new round's three
  await page.keyboard.press("Enter"); // launch
  await inState(page, State.flight);
  // Halt, and while Space holds the flight an arrow swipes it: one gravity wave. Sent together, so
  // that the page's round trips cannot outlast the long press.
  await page.keyboard.down(" ");
  await page.keyboard.press("ArrowUp");
  await page.waitForFunction((n) => lumora.events("game_gravityWaves_changed") > n, waves, {
    polling: "raf",
    timeout: 10000,
  });
  await page.keyboard.up(" ");
  await nextFrames(page, 2);
  assert.deepEqual(await events(page, "game_gravityWaves_changed", "stoppedPlanets"), [waves + 1, 0]);
  await page.keyboard.press("p"); // pause: the round is saved
  await nextFrames(page, 10);
  assert.equal(await page.evaluate(() => lumora.getSetting("has_unfinished_game")), "1");
  assert.ok(!page.logs.some((l) => l.startsWith("page error")), page.logs.join("\n"));
  await page.context().close();
});

test("a hidden page is the background until it shows again", limit, async () => {
  const page = await newPhonePage();
  await openGame(page);
  await setHidden(page, true);
  assert.equal((await input(page)).background, true);
  await setHidden(page, false);
  assert.equal((await input(page)).background, false);
  await nextFrames(page); // the game draws again
  await page.context().close();
});

test("a round: the play icon starts it, touches launch and halt, a reload restores it paused, a swipe is a wave", limit, async () => {
  const context = await browser.newContext(phone);
  const page = await newPhonePage(context);
  await openGame(page, { query: "?seed=5&fixedstep" });
  await page.evaluate(() => lumora.setSetting("tutorial_step", "6")); // the lessons are done
  await page.waitForFunction(() => lumora.storageIdle());
  await openGame(page, { reload: true, frames: 30 });

  await events(page, "startGame");
  await pressGame(page, places.play.x, places.play.y);
  await nextFrames(page, 40);
  assert.deepEqual(await events(page, "startGame"), [1]);

  // Launch from the middle of a side, and once the items are a cell in halt the flight with a
  // tap: the turn ends where the items stopped (a tap ends a turn only from a halted flight).
  const { x, y } = places.trackpad;
  await events(page, "stoppedPlanets");
  await awayFromCorners(page);
  await pressGame(page, x, y);
  await inState(page, State.flight);
  await nextFrames(page, 20); // a step takes 15 frames
  await pressGame(page, x, y);
  await nextFrames(page, 40);
  assert.deepEqual(await events(page, "stoppedPlanets"), [1]);
  const inPlay = await page.screenshot({ path: path.join(out, "round.png") });

  // Hidden, the game saves the round; once IndexedDB has it, a reload brings it back.
  await setHidden(page, true);
  await page.waitForFunction(() => lumora.storageIdle());
  const saved = await page.evaluate(() => [lumora.getSetting("has_unfinished_game"), lumora.file("ssai.ai")]);
  assert.equal(saved[0], "1");
  assert.match(saved[1], /^(-?\d+,)+$/);
  await openGame(page, { reload: true, frames: 30 });
  assert.equal(await page.evaluate(() => lumora.getSetting("has_unfinished_game")), "1");

  // Into the game: the restored round, paused (its play button where the trackpad is in play).
  await pressGame(page, places.play.x, places.play.y);
  await nextFrames(page, 40);
  const paused = await page.screenshot({ path: path.join(out, "restored.png") });
  const [[trackpadInPlay], [playPaused]] = [await coloursAt(inPlay, [places.pausedPlay]), await coloursAt(paused, [places.pausedPlay])];
  assert.ok(!isCream(trackpadInPlay) && isCream(playPaused), `in play ${trackpadInPlay}, restored ${playPaused}`);
  // Going away again saves the restored round exactly as it was read.
  await setHidden(page, true);
  assert.equal(await page.evaluate(() => lumora.file("ssai.ai")), saved[1]);
  await setHidden(page, false);

  // Played on: launch, halt and swipe downwards, one gravity wave (only a halted flight takes one).
  await pressGame(page, places.pausedPlay.x, places.pausedPlay.y);
  await nextFrames(page, 30);
  await events(page, "game_gravityWaves_changed");
  await awayFromCorners(page);
  await pressGame(page, x, y);
  // Halted at once: a launch toward the pieces already there may end its flight in a step.
  await inState(page, State.flight);
  await touchGame(page, "touchStart", [{ id: 1, x, y }]);
  await inState(page, State.halted);
  await touchGame(page, "touchMove", [{ id: 1, x, y: y - 30 }]);
  await nextFrames(page, 3);
  await touchGame(page, "touchMove", [{ id: 1, x, y: y - 70 }]);
  await nextFrames(page, 2);
  await touchGame(page, "touchEnd", []);
  await nextFrames(page, 2);
  assert.deepEqual(await events(page, "game_gravityWaves_changed"), [1]);
  assert.deepEqual(page.logs.filter((l) => /saved game|error/i.test(l)), []);
  await context.close();
});

// The page's ?seed= is the run's seed: the round the play icon starts (its eight planets around the
// centre and the first pattern's items) is the same on every load with one seed, another with another.
test("two loads with one seed give one board, another seed another", limit, async () => {
  const boardOf = async (seed) => {
    const context = await browser.newContext(phone);
    const page = await newPhonePage(context);
    await openGame(page, { query: `?seed=${seed}&fixedstep` });
    await page.evaluate(() => lumora.setSetting("tutorial_step", "6")); // the lessons are done
    await page.waitForFunction(() => lumora.storageIdle());
    await openGame(page, { reload: true, frames: 30 });
    await events(page, "startGame");
    await pressGame(page, places.play.x, places.play.y);
    await page.waitForFunction(
      () => {
        const b = lumora.board();
        return lumora.events("startGame") === 1 && b.flying.length > 0 && b.items.length - b.flying.length >= 8;
      },
      null,
      { polling: "raf", timeout: 10000 }
    );
    const b = await page.evaluate(() => lumora.board());
    await context.close();
    // The items in orbit move on frame by frame; their kinds and colours are the pattern's.
    return { resting: b.items.slice(b.flying.length), orbiting: b.items.slice(0, b.flying.length).map((i) => i.slice(2)) };
  };
  const first = await boardOf(5);
  const again = await boardOf(5);
  const other = await boardOf(6);
  assert.deepEqual(again, first);
  assert.notDeepEqual(other, first);
});

// The daily entry through real touches: the page's ?date= gives the day; two loads of one day with
// other seeds start the same round (the eight planets and the first pattern), another day another.
test("the daily entry starts the day's round, the same for any seed, another on another day", limit, async () => {
  const dailyEntry = { x: 0.5 * W, y: 0.13 * H };
  const boardOf = async (seed, date) => {
    const context = await browser.newContext(phone);
    const page = await newPhonePage(context);
    await openGame(page, { query: `?seed=${seed}&fixedstep&date=${date}` });
    await page.evaluate(() => lumora.setSetting("tutorial_step", "6")); // the lessons are done
    await page.waitForFunction(() => lumora.storageIdle());
    await openGame(page, { reload: true, frames: 30 });
    await events(page, "startDailyGame");
    await pressGame(page, dailyEntry.x, dailyEntry.y);
    await page.waitForFunction(
      () => {
        const b = lumora.board();
        return lumora.events("startDailyGame") === 1 && b.flying.length > 0 && b.items.length - b.flying.length >= 8;
      },
      null,
      { polling: "raf", timeout: 10000 }
    );
    const b = await page.evaluate(() => lumora.board());
    await context.close();
    return { resting: b.items.slice(b.flying.length), orbiting: b.items.slice(0, b.flying.length).map((i) => i.slice(2)) };
  };
  const first = await boardOf(5, "2027-01-01");
  const otherSeed = await boardOf(6, "2027-01-01");
  const otherDay = await boardOf(5, "2027-01-02");
  assert.deepEqual(otherSeed, first);
  assert.notDeepEqual(otherDay, first);
});

test("a page address with a seed that is not a whole number plays on, with one log line", limit, async () => {
  const page = await newPhonePage();
  for (const seed of ["abc", "", "5x", "99999999999999999999999"]) {
    page.logs.length = 0;
    await openGame(page, { query: "?seed=" + encodeURIComponent(seed) });
    assert.equal(page.logs.filter((l) => /seed .* is not a whole number; ignored/.test(l)).length, 1, `seed "${seed}"`);
  }
  await page.context().close();
});

test("a reload keeps the settings, and another profile does not see them", limit, async () => {
  const context = await browser.newContext(phone);
  const page = await newPhonePage(context);
  await openGame(page);
  // The game's first launch records itself and flushes.
  assert.equal(await page.evaluate(() => lumora.getSetting("asft_1_0")), "1");
  // Flushes in quick succession (one task, the same millisecond): the last one is what is kept.
  await page.evaluate(() => {
    lumora.setSetting("web_test", "first");
    lumora.setSetting("web_test", "second");
    lumora.setSetting("web_test", "kept");
  });
  await page.waitForFunction(() => lumora.storageIdle());

  await openGame(page, { reload: true });
  assert.equal(await page.evaluate(() => lumora.getSetting("web_test")), "kept");
  assert.equal(await page.evaluate(() => lumora.getSetting("asft_1_0")), "1");

  // Writes whose clock reads the same millisecond (a coarse or frozen clock) are still told apart.
  await page.evaluate(() => {
    const frozen = Date.now();
    Date.now = () => frozen;
    lumora.setSetting("web_test", "before");
  });
  await page.waitForFunction(() => lumora.storageIdle());
  await page.evaluate(() => lumora.setSetting("web_test", "after"));
  await page.waitForFunction(() => lumora.storageIdle());
  await openGame(page, { reload: true });
  assert.equal(await page.evaluate(() => lumora.getSetting("web_test")), "after");

  const stranger = await newPhonePage();
  await openGame(stranger);
  assert.equal(await stranger.evaluate(() => lumora.getSetting("web_test")), "");
  assert.equal(await stranger.evaluate(() => lumora.getSetting("asft_1_0")), "1");
  await stranger.context().close();
  await context.close();
});

// Pixels of the statistics' mint histogram bars in a screenshot, counted by the browser itself.
async function mintPixels(png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < px.length; i += 4)
        n += px[i] > 90 && px[i] < 150 && px[i + 1] > 185 && px[i + 2] > 160 && px[i + 2] < 225 ? 1 : 0;
      return n;
    }, png.toString("base64"));
  } finally {
    await page.close();
  }
}

test("the statistics screen reads the history that the browser's store keeps over a reload", limit, async () => {
  const page = await newPhonePage();
  await openGame(page);
  await tapGame(page, places.statistics.x, places.statistics.y);
  await nextFrames(page, 40);
  const fresh = await page.screenshot({ path: path.join(out, "statistics-fresh.png") });
  assert.ok((await mintPixels(fresh)) < 50, "no bars on a fresh install");

  // Two rounds as the game writes them at a game over, then a reload: the file store keeps them.
  await page.evaluate(() => {
    lumora.setSetting("round_history_0", "1;1;2027-01-01T04:09:44Z;normal;;800;3;40;120;9;7");
    lumora.setSetting("round_history_1", "1;2;2027-01-01T04:19:44Z;normal;;1500;5;70;200;16;9");
    lumora.setSetting("round_totals", "1;2;2300;320;25;1500;5;9");
  });
  await page.waitForFunction(() => lumora.storageIdle());
  await openGame(page, { reload: true });
  assert.equal(await page.evaluate(() => lumora.getSetting("round_totals")), "1;2;2300;320;25;1500;5;9");
  await tapGame(page, places.statistics.x, places.statistics.y);
  await nextFrames(page, 40);
  const played = await page.screenshot({ path: path.join(out, "statistics-played.png") });
  assert.ok((await mintPixels(played)) > 2000, "the two rounds fill the histogram");
  assert.deepEqual(page.logs.filter((l) => /error|could not|cannot/i.test(l)), []);
  await page.context().close();
});

test("a reload in the middle of a write leaves either the old or the new settings, whole", limit, async () => {
  const context = await browser.newContext(phone);
  const page = await newPhonePage(context);
  await openGame(page);
  await page.evaluate(() => lumora.setSetting("round", "old"));
  await page.waitForFunction(() => lumora.storageIdle());
  for (let i = 0; i < 3; ++i) {
    // The write's copy to IndexedDB is still running when the page goes.
    await page.evaluate(() => {
      lumora.setSetting("round", "new");
      lumora.setSetting("other", "new");
    });
    await openGame(page, { reload: true });
    const round = await page.evaluate(() => lumora.getSetting("round"));
    const other = await page.evaluate(() => lumora.getSetting("other"));
    assert.ok(["old", "new"].includes(round), `round is "${round}"`);
    if (round === "new") assert.equal(other, "new");
    assert.deepEqual(page.logs.filter((l) => /could not be read/.test(l)), []);
    await page.evaluate(() => lumora.setSetting("round", "old"));
    await page.waitForFunction(() => lumora.storageIdle());
  }
  await context.close();
});

test("links open in a new tab; anything but a web address is refused", limit, async () => {
  const page = await newPhonePage();
  await openGame(page);
  await page.context().route("https://lumora.example/**", (route) =>
    route.fulfill({ status: 200, contentType: "text/html", body: "<title>stub</title>" }));
  const [tab] = await Promise.all([
    page.context().waitForEvent("page"),
    page.evaluate(() => lumora.openURL("https://lumora.example/privacy")),
  ]);
  await tab.waitForURL("https://lumora.example/privacy");
  assert.equal(await tab.evaluate(() => window.opener), null); // it cannot reach back into the game
  await tab.close();

  let opened = 0;
  page.context().on("page", () => ++opened);
  await page.evaluate(() => lumora.openURL("javascript:alert(1)"));
  await nextFrames(page);
  assert.equal(opened, 0);
  assert.ok(page.logs.some((l) => /refusing to open/.test(l)), page.logs.join("\n"));
  await page.context().close();
});

test("the share picture goes to the share sheet where there is one, else it is downloaded", limit, async () => {
  const picture = fs.readFileSync(path.join(__dirname, "../../assets/sprites/button_share.png"));
  const page = await newPhonePage();
  await openGame(page);

  // No share sheet: a download of the picture.
  await page.evaluate(() => {
    navigator.share = undefined;
    navigator.canShare = undefined;
  });
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.evaluate(() => lumora.share("My score", "https://lumora.example/", "assets/sprites/button_share.png")),
  ]);
  assert.equal(download.suggestedFilename(), "lumora.png");
  assert.deepEqual(fs.readFileSync(await download.path()), picture);

  // A share sheet that takes files: it gets the text, the link and the picture.
  const shared = await page.evaluate(async () => {
    let got = null;
    navigator.canShare = (data) => !!(data.files && data.files.length);
    navigator.share = async (data) => {
      got = { text: data.text, url: data.url, name: data.files[0].name, type: data.files[0].type,
              bytes: Array.from(new Uint8Array(await data.files[0].arrayBuffer())) };
    };
    lumora.share("My score", "https://lumora.example/", "assets/sprites/button_share.png");
    for (let i = 0; i < 50 && !got; ++i) await new Promise((r) => setTimeout(r, 10));
    return got;
  });
  assert.deepEqual({ ...shared, bytes: undefined },
                   { text: "My score", url: "https://lumora.example/", name: "lumora.png", type: "image/png", bytes: undefined });
  assert.deepEqual(Buffer.from(shared.bytes), picture);

  // A picture that is not there: nothing is offered, one log line.
  await page.evaluate(() => lumora.share("x", "", "no/such/picture.png"));
  assert.ok(page.logs.some((l) => /share: no picture/.test(l)), page.logs.join("\n"));
  await page.context().close();
});

// --- replays between the desktop and the page ------------------------------------------------------
// A replay plays in a page of its own, opened with ?replay, at the desktop window's size in points.
const desktopWindow = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 0.25 };
const replayLimit = { timeout: 180000 };

// lumora.playReplay of `bytes` in a fresh page: {exitCode, error, recorded, replayed, mismatchTurn,
// turns, turnsChecked}, and the page's replay lines.
async function playReplayInPage(bytes) {
  const context = await browser.newContext(desktopWindow);
  const page = await newPhonePage(context);
  try {
    await page.goto(base + "?replay");
    await page.waitForFunction(() => typeof lumora !== "undefined", null, { timeout: 30000 });
    const result = await page.evaluate((b) => lumora.playReplay(b), Array.from(bytes));
    result.logs = page.logs.filter((l) => l.startsWith("replay:"));
    assert.deepEqual(page.logs.filter((l) => /page error|abort/i.test(l)), []);
    return result;
  } finally {
    await context.close();
  }
}

// The checksum a replay file ends with: FNV-1a (64 bits) from the game's own starting value
// (1469598103934665603, which the files on disk were written with).
function replayChecksum(bytes) {
  let h = 1469598103934665603n;
  for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n);
  return h;
}

test("a round recorded on the desktop plays the same in the page; a changed board is found at its turn, a damaged file refused", replayLimit, async () => {
  const recorded = fs.readFileSync(path.join(__dirname, "replays/desktop-round.lmr"));
  // The last turn's board hash comes just before the file's checksum.
  const otherBoard = Buffer.from(recorded);
  otherBoard[otherBoard.length - 9] ^= 1;
  otherBoard.writeBigUInt64LE(replayChecksum(otherBoard.subarray(0, otherBoard.length - 8)), otherBoard.length - 8);
  const damaged = Buffer.from(recorded);
  damaged[damaged.length - 9] ^= 1;

  const same = await playReplayInPage(recorded);
  assert.equal(same.exitCode, 0, same.logs.join("\n"));
  assert.equal(same.replayed, same.recorded);
  assert.equal(same.mismatchTurn, null);
  assert.ok(same.turns > 0);
  assert.equal(same.turnsChecked, same.turns);

  const changed = await playReplayInPage(otherBoard);
  assert.equal(changed.exitCode, 3);
  assert.equal(changed.mismatchTurn, same.turns);
  assert.equal(changed.turnsChecked, same.turns - 1);
  assert.ok(changed.logs.some((l) => l.includes(`differs at the end of turn ${same.turns}`)), changed.logs.join("\n"));

  const refused = await playReplayInPage(damaged);
  assert.equal(refused.exitCode, 2);
  assert.match(refused.error, /damaged/);
});

test("sharing a finished round downloads its replay, named after the round, and the download plays again", replayLimit, async () => {
  const context = await browser.newContext({ ...desktopWindow, acceptDownloads: true });
  const page = await newPhonePage(context);
  const downloads = [];
  page.on("download", (d) => downloads.push(d));
  // The automatic player's round, then a tap on the game over's share button.
  await page.goto(base + "?bot=1&botturns=3&seed=4&share");
  await page.waitForFunction(() => typeof lumora !== "undefined" && lumora.keptReplays().length === 1, null,
                             { timeout: 150000, polling: 500 });
  const deadline = Date.now() + 20000;
  while (!downloads.some((d) => d.suggestedFilename().endsWith(".lmr")) && Date.now() < deadline)
    await new Promise((r) => setTimeout(r, 100));
  const download = downloads.find((d) => d.suggestedFilename().endsWith(".lmr"));
  assert.ok(download, "downloads: " + downloads.map((d) => d.suggestedFilename()).join(", "));
  const bytes = fs.readFileSync(await download.path());
  const kept = Buffer.from(await page.evaluate(() => Array.from(lumora.keptReplays()[0])));
  assert.deepEqual(bytes, kept);
  assert.deepEqual(Buffer.from(await page.evaluate(() => Array.from(lumora.fileBytes("replay_last.lmr")))), kept);
  const name = download.suggestedFilename().match(/^lumora-(lesson|round)-(\d+)\.lmr$/);
  assert.ok(name, download.suggestedFilename());
  await context.close();

  const again = await playReplayInPage(bytes);
  assert.equal(again.exitCode, 0, again.logs.join("\n"));
  assert.equal(again.recorded, Number(name[2]));
  assert.equal(again.replayed, again.recorded);
});

// --- the installable, offline page ------------------------------------------------------------
// A copy of the site on a server of its own, so that the test can take it away and serve a new
// build at the same address (a service worker belongs to its origin, port included).
const { stamp } = require("../../web/stamp.js");

async function stopServer(s) {
  await new Promise((resolve) => {
    s.close(resolve);
    s.closeAllConnections();
  });
}

// Waits until a service worker controls the page and has kept its build; returns the cache names.
const workerReady = (page) =>
  page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r, { once: true }));
    return (await caches.keys()).filter((k) => k.startsWith("lumora-"));
  });

// The page's caches of builds, once they are `want` (or as they are after 30 s). Polled here:
// waitForFunction takes a promise for a true value.
async function keptBuilds(page, want) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const got = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("lumora-")));
    if (JSON.stringify(got) === JSON.stringify(want) || Date.now() > deadline) return got;
    await new Promise((r) => setTimeout(r, 100));
  }
}

// A launch from the middle of a side, then a halt: the turn ends where the items stopped.
async function playOneTurn(page) {
  await events(page, "startGame", "stoppedPlanets");
  await pressGame(page, places.play.x, places.play.y);
  await nextFrames(page, 40);
  assert.deepEqual(await events(page, "startGame"), [1]);
  await awayFromCorners(page);
  await pressGame(page, places.trackpad.x, places.trackpad.y);
  await inState(page, State.flight);
  await nextFrames(page, 20);
  await pressGame(page, places.trackpad.x, places.trackpad.y);
  await nextFrames(page, 40);
  assert.deepEqual(await events(page, "stoppedPlanets"), [1]);
}

test("the page installs as an app, starts and plays offline, and the next load after a new build runs that build", { timeout: 120000 }, async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "lumora-site-"));
  fs.cpSync(path.resolve(site), root, { recursive: true });
  const first = stamp(root); // the build as it is (stamping it again changes nothing)
  let own = await serve(root);
  const port = own.address().port;
  const origin = `http://127.0.0.1:${port}/`;
  const context = await browser.newContext(phone);
  try {
    const page = await newPhonePage(context);
    await page.goto(origin + "?seed=5&fixedstep");
    await page.waitForFunction(() => Module.lumoraFrames >= 10, null, { timeout: 30000 });
    assert.deepEqual(await workerReady(page), ["lumora-" + first.version]);

    // The manifest a browser installs from, and its icons at the sizes it states.
    const app = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of manifest.icons) {
        const img = new Image();
        img.src = new URL(icon.src, link.href).href;
        await img.decode();
        icons.push({ purpose: icon.purpose, sizes: icon.sizes, drawn: img.naturalWidth + "x" + img.naturalHeight });
      }
      return { ...manifest, icons };
    });
    assert.equal(app.name, "Lumora");
    assert.equal(app.short_name, "Lumora");
    assert.deepEqual([app.display, app.orientation, app.start_url], ["standalone", "portrait", "./"]);
    assert.match(app.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(app.background_color, /^#[0-9a-f]{6}$/);
    for (const icon of app.icons) assert.equal(icon.drawn, icon.sizes, JSON.stringify(icon));
    for (const [purpose, size] of [["any", "192x192"], ["any", "512x512"], ["maskable", "512x512"]])
      assert.ok(app.icons.some((i) => i.purpose === purpose && i.sizes === size), `no ${purpose} icon of ${size}`);

    await page.evaluate(() => lumora.setSetting("tutorial_step", "6")); // the lessons are done
    await page.waitForFunction(() => lumora.storageIdle());

    // No network: the server is gone and the browser is offline. A reload starts the kept build,
    // and a round plays.
    await stopServer(own);
    await context.setOffline(true);
    await openGame(page, { reload: true, frames: 30 });
    assert.equal(await page.evaluate(() => window.lumoraSecondBuild), undefined);
    await playOneTurn(page);
    await page.screenshot({ path: path.join(out, "offline.png") });
    if (process.env.LUMORA_UPDATE_DOCS)
      await page.screenshot({ path: path.join(__dirname, "../../docs/web-offline.png"), scale: "css" });

    // A new build at the same address (one file changed): the next load runs it, the new worker
    // keeps it whole and drops the old build's cache, and offline it is the new build that starts.
    fs.appendFileSync(path.join(root, "lumora.js"), "\nwindow.lumoraSecondBuild = true;\n");
    const second = stamp(root);
    assert.notEqual(second.version, first.version);
    own = await serve(root, port);
    await context.setOffline(false);
    await openGame(page, { reload: true, frames: 30 });
    assert.equal(await page.evaluate(() => window.lumoraSecondBuild), true);
    assert.deepEqual(await keptBuilds(page, ["lumora-" + second.version]), ["lumora-" + second.version]);
    await stopServer(own);
    await context.setOffline(true);
    await openGame(page, { reload: true, frames: 30 });
    assert.equal(await page.evaluate(() => window.lumoraSecondBuild), true);
    // Every game file of this load was the second build's: the page asked for them by hash.
    const asked = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name));
    for (const f of ["lumora.js", "lumora.wasm", "lumora.data"])
      assert.ok(asked.some((u) => u.endsWith(`/${f}?v=${second.files[f]}`)), `${f} by its new hash: ${asked.join(" ")}`);
    assert.deepEqual(page.logs.filter((l) => /error|could not|cannot|unavailable/i.test(l)), []);
  } finally {
    await context.close();
    own.listening && (await stopServer(own));
    fs.rmSync(root, { recursive: true, force: true });
  }
});
