// Time to the first frame of the browser build on localhost: headless Chromium (WebGL on
// SwiftShader), a 390 x 844 phone at 3x, a fresh profile per load (no cache, empty IndexedDB).
// Reports the median, fastest and slowest of N loads, and the download size.
//   usage: node bench/web_first_frame.js SITE_DIR [N]     (after tools/web-test.sh, which installs
//          playwright-core into tests/web/node_modules)
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("../tests/web/node_modules/playwright-core");
const { serve } = require("../tests/web/server.js");

(async () => {
  const site = path.resolve(process.argv[2] || "build/web/site");
  const loads = Number(process.argv[3] || 7);
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
  });
  const firstFrame = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
    });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => Module.lumoraFrames >= 1, null, { timeout: 30000 });
    firstFrame.push(await page.evaluate(() => Module.lumoraFirstFrameMs));
    await context.close();
  }
  await browser.close();
  server.close();
  firstFrame.sort((a, b) => a - b);
  const ms = (v) => `${Math.round(v)} ms`;
  console.log(`first frame after navigation, ${loads} loads: median ${ms(firstFrame[loads >> 1])}, ` +
              `fastest ${ms(firstFrame[0])}, slowest ${ms(firstFrame[loads - 1])}`);
  for (const f of ["lumora.wasm", "lumora.data", "lumora.js", "index.html"]) {
    const bytes = fs.readFileSync(path.join(site, f));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    const br = zlib.brotliCompressSync(bytes).length;
    console.log(`${f.padEnd(12)} ${String(bytes.length).padStart(9)} bytes, gzip ${String(gz).padStart(9)}, brotli ${String(br).padStart(9)}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
