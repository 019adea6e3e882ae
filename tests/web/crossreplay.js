// Replays between the desktop and the browser build, in headless Chromium on the test page
// (tools/web.sh --test-hooks):
//   node tests/web/crossreplay.js play DIR...          plays every .lmr file of the folders (or
//                                                      the files named) in the page, as
//                                                      `lumora --replay` does, and counts those
//                                                      that match
//   node tests/web/crossreplay.js record N SEED OUT [PARAMS]
//                                                      the automatic player plays N rounds in the
//                                                      page (seed SEED; PARAMS: more of the page's
//                                                      parameters, e.g. "botturns=4&measured");
//                                                      every round's replay goes to OUT as
//                                                      round-0001.lmr, …
//   LUMORA_WEB_SITE   the test page's folder (default build/web/test-site)
//   LUMORA_WEB_PAGES  pages played side by side (default 4)
//   CHROMIUM          the browser (default /usr/bin/chromium)
// The page is 540 x 960 points, the desktop window's size, at a quarter of a pixel a point
// (LUMORA_WEB_DPR): the drawing is what a page spends its time on, and the rules never read it.
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const { serve } = require("./server.js");

const site = path.resolve(process.env.LUMORA_WEB_SITE || "build/web/test-site");
const pages = Math.max(1, Number(process.env.LUMORA_WEB_PAGES || 4));
const desktopWindow = { viewport: { width: 540, height: 960 }, deviceScaleFactor: Number(process.env.LUMORA_WEB_DPR || 0.25) };

async function withBrowser(work) {
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
  });
  try {
    return await work(browser, base);
  } finally {
    await browser.close();
    server.close();
  }
}

// One replay file in a page of its own: the result of lumora.playReplay.
async function playInPage(browser, base, bytes) {
  const context = await browser.newContext(desktopWindow);
  const page = await context.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  try {
    await page.goto(base + "?replay");
    await page.waitForFunction(() => typeof lumora !== "undefined", null, { timeout: 60000 });
    const result = await page.evaluate((b) => lumora.playReplay(b), Array.from(bytes));
    result.log = logs.filter((l) => l.startsWith("replay:"));
    return result;
  } finally {
    await context.close();
  }
}

async function play(args) {
  const files = [];
  for (const a of args) {
    if (fs.statSync(a).isDirectory()) {
      for (const f of fs.readdirSync(a).sort()) if (f.endsWith(".lmr")) files.push(path.join(a, f));
    } else {
      files.push(a);
    }
  }
  if (!files.length) throw new Error("no .lmr files given");
  const results = new Array(files.length);
  await withBrowser(async (browser, base) => {
    let next = 0;
    const worker = async () => {
      for (let i = next++; i < files.length; i = next++) {
        const started = Date.now();
        const r = await playInPage(browser, base, fs.readFileSync(files[i]));
        results[i] = r;
        const where = r.mismatchTurn === null ? "" : `, first mismatch at turn ${r.mismatchTurn}`;
        console.log(`${path.basename(files[i])}: exit ${r.exitCode}, recorded ${r.recorded}, replayed ${r.replayed}, ` +
                    `${r.turnsChecked} of ${r.turns} turns${where}${r.error ? ", " + r.error : ""} ` +
                    `(${((Date.now() - started) / 1000).toFixed(1)} s)`);
        if (r.exitCode !== 0) for (const l of r.log) console.log("  " + l);
      }
    };
    await Promise.all(Array.from({ length: Math.min(pages, files.length) }, worker));
  });
  const matched = results.filter((r) => r.exitCode === 0).length;
  console.log(`${matched} of ${files.length} replays match in the browser`);
  return matched === files.length ? 0 : 3;
}

async function record([rounds, seed, outDir, params]) {
  if (!rounds || !seed || !outDir) throw new Error("usage: record N SEED OUT [PARAMS]");
  fs.mkdirSync(outDir, { recursive: true });
  return withBrowser(async (browser, base) => {
    const context = await browser.newContext(desktopWindow);
    const page = await context.newPage();
    await page.goto(base + `?bot=${Number(rounds)}&seed=${Number(seed)}` + (params ? "&" + params : ""));
    await page.waitForFunction(() => Module.lumoraExitCode !== undefined, null, { timeout: 3600000, polling: 1000 });
    const kept = await page.evaluate(() => lumora.keptReplays().map((b) => Array.from(b)));
    kept.forEach((b, i) => fs.writeFileSync(path.join(outDir, `round-${String(i + 1).padStart(4, "0")}.lmr`), Buffer.from(b)));
    console.log(`${kept.length} rounds recorded in the browser (seed ${seed}) in ${outDir}`);
    await context.close();
    return kept.length === Number(rounds) ? 0 : 1;
  });
}

const [command, ...rest] = process.argv.slice(2);
const run = command === "play" ? play : command === "record" ? record : null;
if (!run) {
  console.error("usage: node tests/web/crossreplay.js play DIR... | record N SEED OUT [PARAMS]");
  process.exit(2);
}
run(rest).then((code) => process.exit(code), (e) => {
  console.error(e.message);
  process.exit(1);
});
