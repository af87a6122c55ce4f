// The page in headless Chromium on a phone-sized landscape screen with touch: the first start
// into the tutorial played with thumbs and taps (shoot the target, walk, jump, the arrow rain,
// a hunter) while the statistics log in local storage fills in order; a reload that keeps the
// store and the log (the second start goes to the main menu); the menu with taps (the shop, a
// bow bought, play); a battle with both thumbs at once; the upright hint, offline start and a
// damaged store; every component class of the build known to the page. Saves screenshots and
// prints the page's figures.
//
//   node web/browser-test.mjs [SITE_DIR] [SCREENSHOT_DIR] [COMPONENT_LIST]
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const site = path.resolve(process.argv[2] || "build/web/site");
const shots = path.resolve(process.argv[3] || "build/web/screenshots");
// The component classes the build's modules register, one a line (written by the web build).
const componentList = path.resolve(process.argv[4] || path.join(site, "..", "component-check", "components.txt"));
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
const storeNow = async () => JSON.parse((await state()).stored || "null");
async function waitFrames(n, timeout = 30000) {
  await page.waitForFunction((k) => window.arrowstand && window.arrowstand.frames >= k, n, { timeout });
}
// Lets the game run a few frames from now (touch events land between frames).
async function frames(n = 1) {
  await waitFrames((await state()).frames + n);
}
async function waitScene(name, timeout = 30000) {
  await page.waitForFunction((s) => window.arrowstand && window.arrowstand.scene === s, name, { timeout });
}
// Waits for a condition evaluated in the page; false (not an exception) when it never came.
async function until(fn, arg, timeout) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
    return true;
  } catch (e) {
    if (e.name === "TimeoutError" || /Timeout/.test(String(e))) return false;
    throw e;
  }
}
const position = (name) => page.evaluate((n) => {
  const s = Module.ccall("arrowstand_object_position", "string", ["string"], [n]);
  return s ? s.split(" ").map(Number) : null;
}, name);
// Where an object shows on the page (CSS pixels, what a touch carries), or null.
const onScreen = (name) => page.evaluate((n) => {
  const s = Module.ccall("arrowstand_object_screen", "string", ["string"], [n]);
  if (!s) return null;
  const [x, y] = s.split(" ").map(Number);
  return { x, y };
}, name);
const arrowsInFlight = () => page.evaluate(() => Module.ccall("arrowstand_component_count", "number", ["string"], ["Arrow"]));

// The statistics log the game keeps in its data folder, mirrored into local storage.
const logKey = "arrowstand.file/analytics.log";
const statsLines = () => page.evaluate((k) => (localStorage.getItem(k) || "").split("\n").filter((l) => l), logKey);
const eventNames = (lines) => lines.map((l) => l.split(" ")[2]);
const waitEvent = (name, timeout) =>
  until(([k, n]) => (localStorage.getItem(k) || "").split("\n").some((l) => l.endsWith(" " + n)), [logKey, name], timeout);

// Touch events on the canvas, several fingers at once: the fingers held stay in `held`, and each
// event carries them all with the one that changed.
const held = new Map();
async function finger(type, id, p) {
  if (type === "touchend") held.delete(id);
  else held.set(id, p);
  const fingers = Object.fromEntries(held);
  await page.evaluate(({ type, fingers, changed }) => {
    const canvas = document.getElementById("canvas");
    const mk = (id, p) => new Touch({ identifier: id, target: canvas, clientX: p.x, clientY: p.y, pageX: p.x, pageY: p.y });
    const all = Object.entries(fingers).map(([id, p]) => mk(Number(id), p));
    canvas.dispatchEvent(new TouchEvent(type, { touches: all, targetTouches: all, changedTouches: [mk(changed[0], changed[1])],
                                                bubbles: true, cancelable: true }));
  }, { type, fingers, changed: [id, p] });
}
// A thumb lands and slides to `to` in a few moves, and stays down.
async function thumb(id, from, to) {
  await finger("touchstart", id, from);
  await frames();
  for (let i = 1; i <= 4; ++i) {
    await finger("touchmove", id, { x: from.x + (to.x - from.x) * i / 4, y: from.y + (to.y - from.y) * i / 4 });
    await frames();
  }
}
async function lift(id) {
  await finger("touchend", id, held.get(id));
  await frames();
}
// A short tap: down for a couple of frames, then up.
async function tap(p, id = 7) {
  await finger("touchstart", id, p);
  await frames(2);
  await lift(id);
}
async function tapObject(name) {
  const p = await onScreen(name);
  if (!p) throw new Error(`nothing called ${name} to tap`);
  await tap(p);
  return p;
}
const inside = (p) => p && p.x >= 0 && p.y >= 0 && p.x <= 844 && p.y <= 390;

// The screen is 844 x 390 CSS pixels: the left joystick takes the left 40 %, the right one the
// rest; a full drag is a screen height / 2.7 (about 144 CSS pixels).
const full = 390 / 2.7;
const leftThumb = { x: 150, y: 270 }, rightThumb = { x: 600, y: 260 };

try {
  // ---- first start: boot seeds the store and goes to the tutorial
  await page.goto(base);
  await waitFrames(1);
  await waitScene("tutorial");
  const first = await state();
  const phases = Object.entries(first.startup || {}).map(([k, v]) => `${k} ${Math.round(v)}`).join(", ");
  console.log(`first frame ${Math.round(first.firstFrameMs)} ms after the page started loading (ms at the end of: ${phases})`);
  check(first.decodedBy && first.decodedBy["atlas.png"] === "browser" && first.decodedBy["font.png"] === "browser",
        `the browser decoded the sprite atlas and the letters while the game loaded (${JSON.stringify(first.decodedBy)})`);
  const stored = JSON.parse(first.stored || "null");
  check(stored && stored.FirstStarts === 1 && stored.gold === 250 && stored.bow === 1,
        `the first start's store is in local storage (${first.stored})`);
  check(await waitEvent("tutor1start", 10000), "the tutorial's start reaches the statistics log in local storage");
  const classes = fs.readFileSync(componentList, "utf8").split("\n").filter((l) => l);
  const unknown = await page.evaluate((names) => names.filter(
      (n) => Module.ccall("arrowstand_component_count", "number", ["string"], [n]) < 0), classes);
  check(classes.length > 40 && unknown.length === 0,
        `the page has all ${classes.length} component classes${unknown.length ? " but " + unknown.join(", ") : ""}`);
  await page.screenshot({ path: path.join(shots, "1-tutorial-start.png") });

  // Step 1: shoot the target away. The hero shoots against the drag: a drag right and a little
  // down looses arrows to the left and a little up. A few heights, each held a while.
  let shotAway = false;
  for (const down of [0.25, 0.15, 0.35, 0.05, 0.45]) {
    await thumb(2, rightThumb, { x: rightThumb.x + 0.9 * full, y: rightThumb.y + down * full });
    if (down === 0.25) {
      await until(() => Module.ccall("arrowstand_component_count", "number", ["string"], ["Arrow"]) > 0, null, 5000);
      await page.screenshot({ path: path.join(shots, "2-tutorial-aim.png") });
    }
    shotAway = await waitEvent("tutor2move", 6000);
    await lift(2);
    if (shotAway) break;
  }
  check(shotAway, "the right thumb's arrows shoot the first target away (the tutorial moves on)");

  // The sounds' package is fetched after the first frame, and the audio starts with the touches.
  const sounds = await page.evaluate(() => {
    const e = performance.getEntriesByType("resource").find((r) => r.name.endsWith("/arrowstand-sounds.data"));
    return { fetchedAt: e ? e.startTime : null, in: FS.analyzePath("/generated/sounds/click.wav").exists,
             audio: typeof AL !== "undefined" && Object.values(AL.contexts || {}).some((c) => c) };
  });
  check(sounds.fetchedAt !== null && sounds.fetchedAt >= first.firstFrameMs && sounds.in,
        `the sounds arrive after the first frame (fetched at ${Math.round(sounds.fetchedAt)} ms, first frame ${Math.round(first.firstFrameMs)} ms)`);
  check(sounds.audio, "the touches started the audio once the sounds were in");

  // Step 2: walk with the left thumb, then jump with a tap on the right joystick.
  const before = await position("Hero");
  await thumb(1, leftThumb, { x: leftThumb.x + 0.5 * full, y: leftThumb.y });
  const walked = await until((x0) => {
    const s = Module.ccall("arrowstand_object_position", "string", ["string"], ["Hero"]);
    return s && Number(s.split(" ")[0]) > x0 + 0.5;
  }, before ? before[0] : 0, 5000);
  await lift(1);
  check(before && walked, "the left thumb walks the hero in the tutorial");
  await frames(5);
  await tap(rightThumb, 3);
  check(await waitEvent("tutor3arrowmass", 5000), "a tap on the right joystick jumps, and the tutorial moves on");
  await frames(10);
  await page.screenshot({ path: path.join(shots, "3-tutorial-rain.png") });

  // Steps 3 and 4 through the HUD: the arrow rain, then a hunter hired with the gold it gives.
  const abilityAt = await tapObject("b_ability");
  check(inside(abilityAt), `the arrow rain's button is on the screen (${JSON.stringify(abilityAt)})`);
  check(await waitEvent("tutor4hirehunter", 10000), "a tap on the arrow rain lets the tutorial go on to the hunter");
  await frames(10);
  await page.screenshot({ path: path.join(shots, "4-tutorial-hunter.png") });
  const count = (kind) => page.evaluate((k) => Module.ccall("arrowstand_component_count", "number", ["string"], [k]), kind);
  const huntersBefore = await count("BotFriend");
  await tapObject("b_hunter");
  check(await until((n) => Module.ccall("arrowstand_component_count", "number", ["string"], ["BotFriend"]) > n, huntersBefore, 5000),
        `a tap on the hunter's button hires one with the tutorial's gold (hunters ${huntersBefore} -> ${await count("BotFriend")})`);

  // Free play, then the menu; the log holds the tutorial's events in order, from one run.
  check(await waitEvent("tutor5ended", 25000), "after the free play the tutorial ends");
  await waitScene("MainMenu", 5000);
  const lines = await statsLines();
  const tutorial = ["tutor1start", "tutor2move", "tutor3arrowmass", "tutor4hirehunter", "tutor5ended"];
  check(JSON.stringify(eventNames(lines)) === JSON.stringify(tutorial),
        `the statistics log holds the tutorial's events in order (${JSON.stringify(eventNames(lines))})`);
  check(new Set(lines.map((l) => l.split(" ")[1])).size === 1 && lines.every((l) => /^\d{4}-\d\d-\d\dT\S+Z [0-9a-f]{16} \w+$/.test(l)),
        "each line has its time and the run's id");

  // A file the game writes into its data folder (a service's log) is mirrored into local storage
  // after the frame; a stored name that would leave the folder is never written back.
  const log = "line one\nline two \u00e9\n";
  await page.evaluate((text) => {
    FS.writeFile("/data/events.log", text);
    localStorage.setItem("arrowstand.file/../escape.log", "outside");
  }, log);
  await frames(3);
  check(await page.evaluate(() => localStorage.getItem("arrowstand.file/events.log") !== null),
        "a file of the data folder is mirrored into local storage");

  // ---- a reload keeps the store and the log: the second start goes to the main menu
  const beforeReload = await storeNow();
  await page.reload();
  await waitFrames(1);
  await waitScene("MainMenu");
  const stored2 = await storeNow();
  check(stored2 && ["FirstStarts", "gold", "bow", "arrow", "record"].every((k) => stored2[k] === beforeReload[k]),
        `after a reload the store is kept and the menu shows (${JSON.stringify(stored2)})`);
  const back = await page.evaluate(() => [FS.readFile("/data/events.log", { encoding: "utf8" }),
                                           FS.analyzePath("/escape.log").exists, FS.analyzePath("/data/escape.log").exists]);
  check(back[0] === log, "after a reload the data folder's file is back, byte for byte");
  check(!back[1] && !back[2], "a stored name that leaves the data folder is not written back");
  await frames(30);
  const linesAfter = await statsLines();
  check(JSON.stringify(linesAfter.slice(0, lines.length)) === JSON.stringify(lines),
        "after a reload the statistics log still holds the tutorial's events");
  await page.screenshot({ path: path.join(shots, "5-main-menu.png") });

  // ---- the menu with taps: the shop, a bow bought with the stored gold, back, then play
  const menuAt = async () => (await position("MainMenu"))?.[0];
  const slidTo = (x) => until((want) => {
    const s = Module.ccall("arrowstand_object_position", "string", ["string"], ["MainMenu"]);
    return s && Number(s.split(" ")[0]) === want;
  }, x, 5000);
  await tapObject("b_shop");
  check(await slidTo(-300), `a tap on the shop opens it (menu at x ${await menuAt()})`);
  await tapObject("b_bow");
  check(await slidTo(-100), `a tap on the bows shows them (menu at x ${await menuAt()})`);
  await frames(5);
  const bowAt = await onScreen("panel_bows/2");
  check(inside(bowAt), `the second bow is on the screen (${JSON.stringify(bowAt)})`);
  const gold = (await storeNow()).gold;
  await tapObject("panel_bows/2");
  const bought = await until((g) => {
    const s = JSON.parse(localStorage.getItem("arrowstand.store"));
    return s.bow2 === 1 && s.bow === 2 && s.gold === g - 80;
  }, gold, 5000);
  check(bought, `a tap on the second bow buys and takes it (${JSON.stringify(await storeNow())})`);
  await frames(10);
  await page.screenshot({ path: path.join(shots, "6-shop-bows.png") });
  await tapObject("panel_bows/b_back");
  check(await slidTo(0), "a tap on back returns to the menu");
  await tapObject("b_play1");
  check(await slidTo(-400), "a tap on play shows the start panel");
  await tapObject("b_play");
  await waitScene("Battle", 10000);
  check(true, "a tap on the start panel's play starts a battle");

  // ---- a battle with both thumbs at once: walk right while aiming and shooting
  await frames(30);
  const start = await position("Hero");
  check(start !== null, "the battle has its hero");
  const arrowsBefore = await arrowsInFlight();
  await thumb(1, leftThumb, { x: leftThumb.x + 0.6 * full, y: leftThumb.y });
  await thumb(2, rightThumb, { x: rightThumb.x + 0.8 * full, y: rightThumb.y + 0.2 * full });
  const flew = await until((n) => Module.ccall("arrowstand_component_count", "number", ["string"], ["Arrow"]) > n, arrowsBefore, 5000);
  check(flew, `with the left thumb held, the right thumb shoots (arrows in flight ${arrowsBefore} -> ${await arrowsInFlight()})`);
  await page.screenshot({ path: path.join(shots, "7-battle-two-thumbs.png") });
  const walkedRight = await until((x0) => {
    const s = Module.ccall("arrowstand_object_position", "string", ["string"], ["Hero"]);
    return s && Number(s.split(" ")[0]) > x0 + 0.5;
  }, start ? start[0] : 0, 5000);
  const mid = await position("Hero");
  check(start && walkedRight, `while the right thumb aims, the left one walks the hero right (x ${start?.[0]} -> ${mid?.[0]})`);
  await lift(2);
  // Right thumb taps while the left one still holds: a jump.
  const ground = (await position("Hero"))[1];
  await tap(rightThumb, 3);
  const jumped = await until((y0) => {
    const s = Module.ccall("arrowstand_object_position", "string", ["string"], ["Hero"]);
    return s && Number(s.split(" ")[1]) > y0 + 1;
  }, ground, 3000);
  check(jumped, "a tap on the right joystick jumps while the left thumb walks");
  await lift(1);

  // ---- the battle's frame rate over a couple of seconds of play
  const f0 = (await state()).frames, t0 = Date.now();
  await waitFrames(f0 + 120);
  const f1 = (await state()).frames;
  console.log(`battle: ${((f1 - f0) * 1000 / (Date.now() - t0)).toFixed(1)} frames per second in headless Chromium`);
  await page.screenshot({ path: path.join(shots, "8-battle.png") });

  // ---- the session's recording: the page's small link saves it from the page's storage, and the
  // desktop runner, when built, replays it (a browser build's maths may differ from g++'s in the
  // last bits: the runner says so, and where the replay drifts, if it does)
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), page.click("#recording")]);
  const savedRecording = path.join(shots, download.suggestedFilename());
  await download.saveAs(savedRecording);
  const recordingBytes = fs.readFileSync(savedRecording);
  check(recordingBytes.subarray(0, 20).toString() === "arrowstand replay 1\n" && /^replay-\d{8}-\d{6}(_\d\d)?\.replay$/.test(download.suggestedFilename()),
        `the page's link saves the session's recording (${download.suggestedFilename()}, ${recordingBytes.length} bytes)`);
  for (const runner of ["build/release/arrowstand-runner", "build/debug/arrowstand-runner"]) {
    if (!fs.existsSync(runner)) continue;
    let out = "", status = 0;
    try {
      out = execFileSync(runner, ["--replay", savedRecording], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
    } catch (e) {
      out = String(e.stdout || "") + String(e.stderr || "");
      status = e.status;
    }
    const lines = out.trim().split("\n").filter((l) => l.startsWith("replay:"));
    check(status !== 2 && /the browser game's session/.test(out), `${runner} replays the browser's recording (status ${status})`);
    console.log(lines.map((l) => "  " + l).join("\n"));
    break;
  }

  // ---- a notch on the left (the page's safe-area insets): the HUD and the walk stick move clear
  const notch = 44, bar = 16;
  const clearOf = async () => [await onScreen("b_hunter"), await onScreen("JoystickBase1"), await onScreen("b_pause")];
  const open = await clearOf();
  const notchStyle = await page.addStyleTag({ content: `#safe-area { padding: 0 0 ${bar}px ${notch}px !important; }` });
  await page.setViewportSize({ width: 840, height: 390 });
  await frames(10);
  const kept = await clearOf();
  const movedBy = (a, b) => (a && b ? b.x - a.x : NaN);
  check(Math.abs(movedBy(open[0], kept[0]) - notch) < 1.5 && Math.abs(movedBy(open[2], kept[2]) - notch) < 1.5,
        `with a ${notch} px notch on the left the HUD buttons move right by as much (${JSON.stringify([open, kept])})`);
  check(Math.abs(movedBy(open[1], kept[1]) - notch) < 1.5 && Math.abs(kept[1].y - open[1].y + bar) < 1.5,
        `the walk stick keeps clear of the notch and the bottom bar (${JSON.stringify([open[1], kept[1]])})`);
  await page.screenshot({ path: path.join(shots, "8-battle-notch.png") });
  await notchStyle.evaluate((e) => e.remove());
  await page.setViewportSize({ width: 844, height: 390 });
  await frames(5);

  // ---- held upright the page asks to turn the phone; sideways the game shows
  const turnShown = () => page.evaluate(() => getComputedStyle(document.getElementById("turn")).display !== "none");
  await page.setViewportSize({ width: 390, height: 844 });
  check(await turnShown(), "held upright, the page asks to turn the phone");
  await page.screenshot({ path: path.join(shots, "9-upright.png") });
  await page.setViewportSize({ width: 844, height: 390 });
  check(!(await turnShown()), "sideways, nothing hides the game");

  // ---- offline: once loaded, the page starts again without the network
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  await waitFrames(5);
  const offline = await state();
  check(offline.scene === "MainMenu", "offline, the page loads from its own copy and plays");
  console.log(`first frame ${Math.round(offline.firstFrameMs)} ms after loading from the page's own copy`);
  await context.setOffline(false);

  // ---- started straight in the tutorial from the address: the services are there, so the
  // tutorial starts as on a first start (its first hint only, its start logged by a new run)
  const starts = async () => (await statsLines()).filter((l) => l.endsWith(" tutor1start")).length;
  const startsBefore = await starts();
  await page.goto(base + "?scene=tutorial");
  await waitScene("tutorial");
  await frames(10);
  const hints = [await onScreen("TutorialHints/cloud0"), await onScreen("TutorialHints/cloud1"), await onScreen("TutorialHints/cloud7")];
  check(hints[0] && !hints[1] && hints[2], `started straight in the tutorial, only the first step's hint and pointer show (${JSON.stringify(hints)})`);
  check(await until(([k, n]) => (localStorage.getItem(k) || "").split("\n").filter((l) => l.endsWith(" tutor1start")).length > n,
                    [logKey, startsBefore], 5000),
        "started straight in the tutorial, its start reaches the statistics log");

  // ---- a browser that cannot decode images by itself: the game decodes the atlas and the
  // letters (a failure to read them would be a logged error)
  const plain = await context.newPage();
  plain.on("pageerror", (e) => errors.push(String(e)));
  await plain.addInitScript(() => { delete window.createImageBitmap; });
  await plain.goto(base + "?scene=MainMenu");
  await plain.waitForFunction(() => window.arrowstand && window.arrowstand.frames >= 5, null, { timeout: 30000 });
  const plainState = await plain.evaluate(() => window.arrowstand);
  const byGame = plainState.decodedBy || {};
  check(byGame["atlas.png"] === "game" && byGame["font.png"] === "game" && plainState.scene === "MainMenu" &&
        plainState.errors.length === 0,
        `without the browser's image decoding the game decodes the atlas and the letters itself (${JSON.stringify(byGame)}, ${plainState.errors.join(" | ")})`);
  await plain.screenshot({ path: path.join(shots, "10-menu-atlas-decoded-by-the-game.png") });
  await plain.close();

  // ---- a Russian browser: the page's words and the game's texts are Russian, what the game
  // keeps is not (the menu's button is still "Shop" to the game)
  const ruContext = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: "ru-RU",
  });
  const ru = await ruContext.newPage();
  ru.on("pageerror", (e) => errors.push(String(e)));
  await ru.goto(base + "?scene=MainMenu");
  await ru.waitForFunction(() => window.arrowstand && window.arrowstand.frames >= 5, null, { timeout: 30000 });
  const ruTexts = await ru.evaluate(() => ({
    turn: document.getElementById("turn-text").textContent,
    shop: Module.ccall("arrowstand_text_shown", "string", ["string"], ["b_shop/label"]),
    record: Module.ccall("arrowstand_text_shown", "string", ["string"], ["record_label"]),
  }));
  check(ruTexts.turn === "Поверни телефон боком, чтобы играть" && ruTexts.shop === "Магазин" && ruTexts.record === "Рекорд",
        `a Russian browser shows the page and the game in Russian (${JSON.stringify(ruTexts)})`);
  await ru.screenshot({ path: path.join(shots, "11-menu-russian.png") });
  await ruContext.close();

  // ---- a damaged store is kept aside and the game starts afresh, not from garbage
  await page.evaluate(() => localStorage.setItem("arrowstand.store", "{\"gold\": 99, broken"));
  await page.goto(base);
  await waitFrames(1);
  await waitScene("tutorial");
  const damaged = await page.evaluate(() => [localStorage.getItem("arrowstand.store.damaged"), localStorage.getItem("arrowstand.store")]);
  check(damaged[0] === "{\"gold\": 99, broken", "the damaged store is kept under its own key");
  check(JSON.parse(damaged[1] || "null")?.gold === 250, `the new first start seeds a good store (${damaged[1]})`);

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
