// Stamps a built site with its files' content hashes, so that a browser never runs a mix of two
// builds: the page asks for the game's files by their hashes (`lumora.wasm?v=<sha256>`), and the
// service worker lists every file of the site with its hash and names its cache after that list.
// Run again on a site whose files changed, it stamps the new hashes (tools/web.sh runs it last).
//   usage: node web/stamp.js SITE_DIR
"use strict";
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");

const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

// Every file under `dir`, as paths relative to it with forward slashes, sorted.
function listFiles(dir, prefix = "") {
  const out = [];
  for (const entry of fs.readdirSync(path.join(dir, prefix), { withFileTypes: true })) {
    const rel = prefix ? prefix + "/" + entry.name : entry.name;
    if (entry.isDirectory()) out.push(...listFiles(dir, rel));
    else if (entry.isFile()) out.push(rel);
  }
  return out.sort();
}

// Replaces the one line of `text` that starts with `head` by `line`; a template without it is a
// fault of the build, not something to paper over.
function replaceLine(text, head, line, file) {
  const lines = text.split("\n");
  const at = lines.findIndex((l) => l.trimStart().startsWith(head));
  if (at < 0) throw new Error(`${file}: no line starting with "${head}" to stamp`);
  const indent = lines[at].slice(0, lines[at].length - lines[at].trimStart().length);
  lines[at] = indent + line;
  return lines.join("\n");
}

function stamp(site) {
  const read = (name) => fs.readFileSync(path.join(site, name));
  const files = listFiles(site).filter((f) => f !== "sw.js" && f !== "index.html");
  const build = {};
  for (const f of files) build[f] = sha256(read(f));

  // The page loads these three by hash; the rest (manifest, icons, licences) it names plainly.
  const page = {};
  for (const f of ["lumora.js", "lumora.wasm", "lumora.data"]) {
    if (!build[f]) throw new Error(`${site}: no ${f}`);
    page[f] = build[f];
  }
  const html = replaceLine(read("index.html").toString(), "var lumoraBuild =",
                           `var lumoraBuild = ${JSON.stringify(page)};`, "index.html");
  fs.writeFileSync(path.join(site, "index.html"), html);
  build["index.html"] = sha256(Buffer.from(html));

  const sorted = Object.fromEntries(Object.keys(build).sort().map((k) => [k, build[k]]));
  const list = JSON.stringify(sorted);
  const version = sha256(Buffer.from(list)).slice(0, 16);
  let worker = read("sw.js").toString();
  worker = replaceLine(worker, "const BUILD =", `const BUILD = ${list};`, "sw.js");
  worker = replaceLine(worker, "const CACHE =", `const CACHE = "lumora-${version}";`, "sw.js");
  fs.writeFileSync(path.join(site, "sw.js"), worker);
  return { version, files: sorted };
}

if (require.main === module) {
  const site = process.argv[2];
  if (!site) {
    console.error("usage: node web/stamp.js SITE_DIR");
    process.exit(2);
  }
  const { version, files } = stamp(site);
  console.log(`stamped build ${version}: ${Object.keys(files).length} files`);
}

module.exports = { stamp };
