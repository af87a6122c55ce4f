// The page in headless Chromium on a phone-sized landscape screen with touch: the first start
// (boot into the tutorial, store seeded), a reload that keeps the store (the second start goes
// to the main menu), and a battle played with two thumbs (walk with the left joystick, jump with
// a tap on the right one). Saves screenshots and prints the page's figures.
//
//   node web/browser-test.mjs [SITE_DIR] [SCREENSHOT_DIR]
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const site = path.resolve(process.argv[2] || "build/web/site");
const shots = path.resolve(process.argv[3] || "build/web/screenshots");
fs.mkdirSync(shots, { recursive: true });

const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".json": "application/json", ".webmanifest": "application/manifest+json",
                ".png": "image/png" };
const server = http.createServer((req, res) => {
  const rel = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
  const file = path.resolve(site, rel);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}/`;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

const executablePath = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--autoplay-policy=no-user-gesture-required"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath, headless: true, args });
const context = await browser.newContext({
  viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: "en-US",
});
const page = await context.newPage();
const errors = [];
page.on("pageerror", (e) => errors.push(String(e)));
page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });

const state = () => page.evaluate(() => ({ ...window.arrowstand, stored: localStorage.getItem("arrowstand.store") }));
async function waitFrames(n, timeout = 30000) {
  await page.waitForFunction((k) => window.arrowstand && window.arrowstand.frames >= k, n, { timeout });
}
async function waitScene(name, timeout = 30000) {
  await page.waitForFunction((s) => window.arrowstand && window.arrowstand.scene === s, name, { timeout });
}
const position = (name) => page.evaluate((n) => {
  const s = Module.ccall("arrowstand_object_position", "string", ["string"], [n]);
  return s ? s.split(" ").map(Number) : null;
}, name);

// Touch events on the canvas, several fingers at once: fingers maps an id to its point (those
// held after the event); changed lists the ids that went down, moved or went up.
async function touch(type, fingers, changed) {
  await page.evaluate(({ type, fingers, changed }) => {
    const canvas = document.getElementById("canvas");
    const mk = (id, p) => new Touch({ identifier: id, target: canvas, clientX: p.x, clientY: p.y, pageX: p.x, pageY: p.y });
    const held = Object.entries(fingers).map(([id, p]) => mk(Number(id), p));
    const ch = changed.map(([id, p]) => mk(id, p));
    canvas.dispatchEvent(new TouchEvent(type, { touches: held, targetTouches: held, changedTouches: ch, bubbles: true, cancelable: true }));
  }, { type, fingers, changed });
}

try {
  // ---- first start: boot seeds the store and goes to the tutorial
  await page.goto(base);
  await waitFrames(1);
  await waitScene("tutorial");
  const first = await state();
  console.log(`first frame ${Math.round(first.firstFrameMs)} ms after the page started loading`);
  const stored = JSON.parse(first.stored || "null");
  check(stored && stored.FirstStarts === 1 && stored.gold === 250 && stored.bow === 1,
        `the first start's store is in local storage (${first.stored})`);
  await page.screenshot({ path: path.join(shots, "1-first-start.png") });

  // A file the game writes into its data folder (a service's log) is mirrored into local storage
  // after the frame; a stored name that would leave the folder is never written back.
  const log = "line one\nline two \u00e9\n";
  await page.evaluate((text) => {
    FS.writeFile("/data/events.log", text);
    localStorage.setItem("arrowstand.file/../escape.log", "outside");
  }, log);
  const framesNow = (await state()).frames;
  await waitFrames(framesNow + 3);
  check(await page.evaluate(() => localStorage.getItem("arrowstand.file/events.log") !== null),
        "a file of the data folder is mirrored into local storage");

  // ---- a reload keeps the store: the second start goes to the main menu, nothing reset
  await page.reload();
  await waitFrames(1);
  await waitScene("MainMenu");
  const second = await state();
  const stored2 = JSON.parse(second.stored || "null");
  check(stored2 && stored2.FirstStarts === 1 && stored2.gold === 250, "after a reload the store is kept and the menu shows");
  const back = await page.evaluate(() => [FS.readFile("/data/events.log", { encoding: "utf8" }),
                                           FS.analyzePath("/escape.log").exists, FS.analyzePath("/data/escape.log").exists]);
  check(back[0] === log, "after a reload the data folder's file is back, byte for byte");
  check(!back[1] && !back[2], "a stored name that leaves the data folder is not written back");
  await waitFrames(30);
  await page.screenshot({ path: path.join(shots, "2-main-menu.png") });

  // ---- held upright the page asks to turn the phone; sideways the game shows
  const turnShown = () => page.evaluate(() => getComputedStyle(document.getElementById("turn")).display !== "none");
  await page.setViewportSize({ width: 390, height: 844 });
  check(await turnShown(), "held upright, the page asks to turn the phone");
  await page.screenshot({ path: path.join(shots, "2b-upright.png") });
  await page.setViewportSize({ width: 844, height: 390 });
  check(!(await turnShown()), "sideways, nothing hides the game");

  // ---- offline: once loaded, the page starts again without the network
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  await waitFrames(5);
  check((await state()).scene === "MainMenu", "offline, the page loads from its own copy and plays");
  await context.setOffline(false);

  // ---- a damaged store is kept aside and the game starts afresh, not from garbage
  await page.evaluate(() => localStorage.setItem("arrowstand.store", "{\"gold\": 99, broken"));
  await page.reload();
  await waitFrames(1);
  await waitScene("tutorial");
  const damaged = await page.evaluate(() => [localStorage.getItem("arrowstand.store.damaged"), localStorage.getItem("arrowstand.store")]);
  check(damaged[0] === "{\"gold\": 99, broken", "the damaged store is kept under its own key");
  check(JSON.parse(damaged[1] || "null")?.gold === 250, `the new first start seeds a good store (${damaged[1]})`);

  // ---- a battle with touches
  await page.goto(base + "?scene=Battle");
  await waitScene("Battle");
  await waitFrames(30);
  const start = await position("Hero");
  check(start !== null, "the battle has its hero");
  // Left thumb: down on the left half and pushed right, held while the right thumb taps.
  const left = { x: 140, y: 300 }, right = { x: 680, y: 260 };
  await touch("touchstart", { 1: left }, [[1, left]]);
  for (let dx = 10; dx <= 60; dx += 10) {
    const p = { x: left.x + dx, y: left.y };
    await touch("touchmove", { 1: p }, [[1, p]]);
  }
  const held = { x: left.x + 60, y: left.y };
  await page.waitForTimeout(600);
  const walked = await position("Hero");
  check(walked && start && walked[0] > start[0] + 0.5, `the left thumb walks the hero right (x ${start?.[0]} -> ${walked?.[0]})`);
  // Right thumb taps while the left one still holds: a jump.
  let highest = walked ? walked[1] : 0;
  await touch("touchstart", { 1: held, 2: right }, [[2, right]]);
  await page.waitForTimeout(250);
  await touch("touchend", { 1: held }, [[2, right]]);
  for (let i = 0; i < 12; ++i) {
    await page.waitForTimeout(40);
    const p = await position("Hero");
    if (p) highest = Math.max(highest, p[1]);
  }
  // The jump lifts the hero off the ground (then gravity brings it back).
  check(walked && highest > walked[1] + 1, `a tap on the right joystick jumps (y ${walked?.[1]} -> ${highest})`);
  await page.screenshot({ path: path.join(shots, "3-battle-touch.png") });
  const still = await position("Hero");
  check(still && walked && still[0] > walked[0] + 0.5, `the left thumb kept walking during the tap (x ${walked?.[0]} -> ${still?.[0]})`);
  await page.screenshot({ path: path.join(shots, "3-battle-touch.png") });
  await touch("touchend", {}, [[1, held]]);

  // ---- the battle's frame rate
  const f0 = (await state()).frames, t0 = Date.now();
  await page.waitForTimeout(3000);
  const f1 = (await state()).frames;
  console.log(`battle: ${((f1 - f0) * 1000 / (Date.now() - t0)).toFixed(1)} frames per second in headless Chromium`);
  await page.screenshot({ path: path.join(shots, "4-battle.png") });

  check(errors.length === 0, `no page errors${errors.length ? ": " + errors.slice(0, 5).join(" | ") : ""}`);
} catch (e) {
  check(false, String(e));
  await page.screenshot({ path: path.join(shots, "failure.png") }).catch(() => {});
} finally {
  await browser.close();
  server.close();
}

// ---- the page's size as a browser fetches it (gzip)
let raw = 0, gz = 0;
for (const f of fs.readdirSync(site, { recursive: true })) {
  const p = path.join(site, f);
  if (!fs.statSync(p).isFile()) continue;
  const bytes = fs.readFileSync(p);
  raw += bytes.length;
  gz += zlib.gzipSync(bytes, { level: 9 }).length;
}
console.log(`page files: ${(raw / 1048576).toFixed(2)} MB, ${(gz / 1048576).toFixed(2)} MB compressed`);
process.exit(failures.length ? 1 : 0);
