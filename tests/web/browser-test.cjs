// The browser build played in headless Chromium, by touch, as a phone would:
//   node tests/web/browser-test.cjs SITE_DIR SHOT_DIR
// Needs playwright-core on NODE_PATH and Chromium ($TIDEHOP_CHROMIUM, else found on PATH). Serves
// SITE_DIR on a free loopback port, then: the first frame is drawn within 5 s; a tap starts the guide
// level; drags by touch jump the carrier along the winning route; the success page's button saves the
// next level; a reload shows the saved level and coins. Any console error fails. Also measures the
// frame rate with 10 and 300 soldiers. Screenshots go to SHOT_DIR. The last line is
// "N passed, N failed"; exit 0 only when nothing failed.
"use strict";
const {spawn, execFileSync} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const {chromium} = require("playwright-core");

const [siteDir, shotDir] = process.argv.slice(2);
if (!siteDir || !shotDir) {
    console.error("usage: browser-test.cjs SITE_DIR SHOT_DIR");
    process.exit(2);
}
fs.mkdirSync(shotDir, {recursive: true});

let passed = 0, failed = 0;
function check(name, ok, detail) {
    ok ? passed++ : failed++;
    console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
    return ok;
}

function findChromium() {
    if (process.env.TIDEHOP_CHROMIUM) return process.env.TIDEHOP_CHROMIUM;
    // Debian's /usr/bin/chromium is a wrapper script around the real program.
    if (fs.existsSync("/usr/lib/chromium/chromium")) return "/usr/lib/chromium/chromium";
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
        try {
            return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
        } catch {}
    }
    throw new Error("no Chromium found: install Debian's chromium or set TIDEHOP_CHROMIUM");
}

/// Starts the page's server on a free loopback port and resolves to [process, address].
function serve() {
    const server = spawn(process.execPath, [path.join(__dirname, "../../scripts/web-serve.mjs"), siteDir,
                                            "127.0.0.1", "0"], {stdio: ["ignore", "pipe", "inherit"]});
    return new Promise((resolve, reject) => {
        let text = "";
        server.stdout.on("data", (chunk) => {
            text += chunk;
            const line = text.split("\n")[0];
            if (text.includes("\n")) resolve([server, line.trim()]);
        });
        server.on("exit", (code) => reject(new Error(`the page server stopped (${code})`)));
    });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, what, fn, arg, timeoutMs) {
    try {
        return await (await page.waitForFunction(fn, arg, {timeout: timeoutMs, polling: 50})).jsonValue();
    } catch (e) {
        throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    }
}

async function main() {
    const [server, address] = await serve();
    const browser = await chromium.launch({
        executablePath: findChromium(),
        headless: true,
        args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
               "--autoplay-policy=no-user-gesture-required"],
    });
    const errors = [], warnings = [];
    try {
        const context = await browser.newContext({viewport: {width: 450, height: 800}, deviceScaleFactor: 1,
                                                  hasTouch: true, isMobile: true});
        // The phone's motor, as the page sees it: every pattern the game asks for is kept.
        await context.addInitScript(() => {
            window.vibrations = [];
            navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
            // When each animation frame began (ms from navigation), for the first seconds.
            window.frameTimes = [];
            const record = (t) => { window.frameTimes.push(t); if (t < 10000) requestAnimationFrame(record); };
            requestAnimationFrame(record);
        });
        const page = await context.newPage();
        page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
        page.on("console", (m) => m.type() === "warning" && warnings.push(m.text()));
        page.on("pageerror", (e) => errors.push(String(e)));
        const cdp = await context.newCDPSession(page);
        const touch = (type, x, y) =>
            cdp.send("Input.dispatchTouchEvent", {type, touchPoints: type === "touchEnd" ? [] : [{x, y}]});
        const canvasBox = async () => page.locator("#canvas").boundingBox();
        const state = () => page.evaluate(() => window.tidehop.state());
        // The game reads the finger once a frame: each step of a gesture must reach its own frames,
        // however slowly the machine draws them.
        const nextFrames = async (count) => {
            const from = await page.evaluate(() => window.tidehop.frames());
            await waitFor(page, `${count} frames`, ([f, c]) => window.tidehop.frames() >= f + c, [from, count], 5000);
        };

        // Loading: the first frame within 5 s of navigation.
        await page.goto(address);
        const firstFrame = await waitFor(page, "the first frame", () => window.tidehop &&
                                         window.tidehop.firstFrameMs && window.tidehop.firstFrameMs(), null, 5000);
        const startedMs = await page.evaluate(() => window.tidehop.startedMs());
        check("first frame drawn within 5 s", firstFrame <= 5000,
              `${Math.round(firstFrame)} ms from navigation (game started at ${Math.round(startedMs)} ms)`);
        // The longest wait between animation frames from the one that drew the first picture over the
        // next fifteen, before any touch: the first picture's own drawing, and whatever start-up work
        // (the music's making) holds up a frame after it. A figure: on a shared machine a frame's time
        // proves nothing.
        await nextFrames(15);
        const earlyGapMs = await page.evaluate((first) => {
            const t = window.frameTimes;
            const from = Math.max(0, t.findIndex((x) => x > first) - 1);
            const gaps = t.slice(from + 1, from + 16).map((x, i) => x - t[from + i]);
            return Math.max(...gaps);
        }, firstFrame);
        const box = await canvasBox();
        const mid = {x: box.x + box.width / 2, y: box.y + box.height / 2};
        check("portrait view fills the phone's screen", box.width === 450 && box.height === 800,
              `${box.width}x${box.height}`);

        // A tap starts the level.
        await touch("touchStart", mid.x, mid.y);
        await nextFrames(2);
        await touch("touchEnd");
        await waitFor(page, "the game state Start", () => window.tidehop.state().state === "Start", null, 5000);
        check("a tap on the guide page starts the level", true);

        // The winning route of the guide level, neighbour 0 twice, by touch drags.
        let aimed = 0;
        for (const neighbour of [0, 0]) {
            const aim = await waitFor(page, "the player able to aim", (i) => window.tidehop.aim(i), neighbour, 15000);
            await touch("touchStart", mid.x, mid.y);
            for (let step = 1; step <= 4; ++step) {
                await nextFrames(1);
                await touch("touchMove", mid.x + aim.dx * step / 4, mid.y + aim.dy * step / 4);
            }
            if (aimed === 0) {
                await page.screenshot({path: path.join(shotDir, "aiming.png")});
            }
            await nextFrames(2);
            await touch("touchEnd");
            // In the air the player cannot aim.
            await waitFor(page, "the carrier's jump", () => window.tidehop.aim(0) === null, null, 2000);
            aimed++;
        }
        check("two touch drags jump the carrier", aimed === 2);

        const next = await waitFor(page, "the success page's button", () =>
            window.tidehop.buttons().find((b) => b.name === "PassPage/Button") || null, null, 60000);
        const won = await state();
        check("the guide level is won by touch", won.crowd > 0, JSON.stringify(won));
        const vibrations = await page.evaluate(() => window.vibrations);
        check("the game's haptics reach navigator.vibrate",
              vibrations.length > 0 && vibrations.every((p) => Array.isArray(p) && p.length % 2 === 1 &&
                                                               p.every((ms) => Number.isInteger(ms) && ms >= 0)),
              `${vibrations.length} patterns, the first ${JSON.stringify(vibrations[0])}`);
        await page.screenshot({path: path.join(shotDir, "won.png")});
        await touch("touchStart", box.x + next.x, box.y + next.y);
        await nextFrames(2);
        await touch("touchEnd");
        await waitFor(page, "the next level saved", () => window.tidehop.state().level === 1, null, 5000);
        const saved = await state();
        // The page commits on the way out too; reloading must find what was saved.
        await page.reload();
        await waitFor(page, "the reloaded game", () => window.tidehop && window.tidehop.state(), null, 10000);
        const reloaded = await state();
        check("a reload shows the saved level and coins",
              reloaded.level === saved.level && reloaded.coins === saved.coins,
              `before ${JSON.stringify(saved)}, after ${JSON.stringify(reloaded)}`);
        await waitFor(page, "a frame after the reload", () => window.tidehop.firstFrameMs(), null, 5000);

        // Hidden, the game runs no frames; shown again, it goes on.
        const setHidden = (hidden) => page.evaluate((h) => {
            Object.defineProperty(document, "hidden", {configurable: true, get: () => h});
            Object.defineProperty(document, "visibilityState", {configurable: true, get: () => h ? "hidden" : "visible"});
            document.dispatchEvent(new Event("visibilitychange"));
        }, hidden);
        await setHidden(true);
        const hiddenAt = await page.evaluate(() => window.tidehop.frames());
        await sleep(1000);
        const hiddenAfter = await page.evaluate(() => window.tidehop.frames());
        await setHidden(false);
        const shownAfter = await waitFor(page, "frames after showing the page", (n) =>
            window.tidehop.frames() > n && window.tidehop.frames(), hiddenAfter, 5000).catch(() => hiddenAfter);
        check("a hidden page runs no frames and goes on when shown", hiddenAfter === hiddenAt && shownAfter > hiddenAfter,
              `frames ${hiddenAt} -> ${hiddenAfter} hidden, ${shownAfter} shown`);

        // Frame rate with 10 and with 300 soldiers, each over 4 s once the crowd has settled.
        const fps = {};
        for (const soldiers of [10, 300]) {
            const ok = await page.evaluate((n) => window.tidehop.setCrowd(n), soldiers);
            await sleep(1500);
            const f0 = await page.evaluate(() => window.tidehop.frames());
            const t0 = Date.now();
            await sleep(4000);
            const f1 = await page.evaluate(() => window.tidehop.frames());
            fps[soldiers] = ((f1 - f0) * 1000) / (Date.now() - t0);
            check(`frame rate with ${soldiers} soldiers measured`, ok && fps[soldiers] > 0,
                  `${fps[soldiers].toFixed(1)} fps, crowd ${(await state()).crowd}`);
            if (soldiers === 300) {
                await page.screenshot({path: path.join(shotDir, "crowd300.png")});
            }
        }

        // Navigation to the first frame, with the files in the browser's cache as on a second visit.
        await page.goto("about:blank");
        await page.goto(address);
        const again = await waitFor(page, "the first frame", () => window.tidehop && window.tidehop.firstFrameMs &&
                                    window.tidehop.firstFrameMs(), null, 5000);
        await context.close();

        // A wide screen at twice the pixel density: the portrait view centred with side bars, drawn at
        // device pixels, and following a resize.
        const desk = await browser.newContext({viewport: {width: 1280, height: 720}, deviceScaleFactor: 2});
        const deskPage = await desk.newPage();
        deskPage.on("console", (m) => m.type() === "error" && errors.push(m.text()));
        deskPage.on("pageerror", (e) => errors.push(String(e)));
        await deskPage.goto(address);
        await waitFor(deskPage, "the first frame", () => window.tidehop && window.tidehop.firstFrameMs &&
                      window.tidehop.firstFrameMs(), null, 10000);
        const view = () => deskPage.evaluate(() => {
            const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
            return {x: r.x, w: r.width, h: r.height, pixels: c.width, pixelRows: c.height};
        });
        const wide = await view();
        check("a wide screen shows the portrait view centred, at device pixels",
              wide.h === 720 && wide.w === 405 && Math.abs(wide.x - (1280 - 405) / 2) <= 1 && wide.pixels === 810 &&
              wide.pixelRows === 1440, JSON.stringify(wide));
        await deskPage.screenshot({path: path.join(shotDir, "desktop.png")});
        await deskPage.setViewportSize({width: 360, height: 640});
        // A loaded machine may take a few frames to deliver the resize.
        await deskPage.waitForFunction(() => document.getElementById("canvas").width === 720, null,
                                       {timeout: 5000, polling: 50}).catch(() => {});
        const turned = await view();
        check("the view follows a resize", turned.w === 360 && turned.h === 640 && turned.pixels === 720,
              JSON.stringify(turned));
        await desk.close();

        // A storage that refuses every write: one console warning, and the game plays on from memory.
        const full = await browser.newContext({viewport: {width: 450, height: 800}, hasTouch: true});
        const fullPage = await full.newPage();
        const fullWarnings = [];
        fullPage.on("console", (m) => m.type() === "error" && errors.push(m.text()));
        fullPage.on("console", (m) => m.type() === "warning" && fullWarnings.push(m.text()));
        fullPage.on("pageerror", (e) => errors.push(String(e)));
        await fullPage.addInitScript(() => {
            Storage.prototype.setItem = function () {
                throw new DOMException("the quota has been exceeded", "QuotaExceededError");
            };
        });
        await fullPage.goto(address);
        await waitFor(fullPage, "the first frame", () => window.tidehop && window.tidehop.firstFrameMs &&
                      window.tidehop.firstFrameMs(), null, 10000);
        // The vibration switch is a saved setting: each tap is a commit the storage refuses.
        for (let i = 0; i < 2; ++i) {
            const vib = await waitFor(fullPage, "the vibration button", () =>
                window.tidehop.buttons().find((b) => b.name === "Hud/VibBtn") || null, null, 5000);
            await fullPage.mouse.click(vib.x, vib.y);
            await sleep(300);
        }
        const refusals = () => fullWarnings.filter((w) => w.includes("refused to store")).length;
        for (let waited = 0; refusals() === 0 && waited < 5000; waited += 100) {
            await sleep(100);
        }
        const framesBefore = await fullPage.evaluate(() => window.tidehop.frames());
        const framesAfter = await waitFor(fullPage, "frames after the refusals", (n) =>
            window.tidehop.frames() > n && window.tidehop.frames(), framesBefore, 5000).catch(() => framesBefore);
        check("a storage that refuses writes gives one warning and the game plays on",
              refusals() === 1 && framesAfter > framesBefore, `${refusals()} warnings, frames ${framesBefore} -> ${framesAfter}`);
        await full.close();

        // No WebGL 2: a plain message instead of the game.
        const old = await browser.newContext({viewport: {width: 450, height: 800}});
        const oldPage = await old.newPage();
        await oldPage.addInitScript(() => {
            const get = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
                return type === "webgl2" ? null : get.call(this, type, ...rest);
            };
        });
        await oldPage.goto(address);
        // The check waits for the graphics process, so the message comes after the page's load.
        const text = await oldPage.waitForFunction(() => /WebGL/.test(document.getElementById("message").textContent) &&
                                                   document.getElementById("message").textContent, null,
                                                   {timeout: 10000, polling: 50})
            .then((h) => h.jsonValue(), () => oldPage.locator("#message").textContent());
        check("a browser without WebGL 2 gets a clear message", /WebGL 2/.test(text), text);
        await old.close();

        console.log(`FIGURE first_frame_ms=${Math.round(firstFrame)} first_frame_again_ms=${Math.round(again)} ` +
                    `fps_10=${fps[10].toFixed(1)} fps_300=${fps[300].toFixed(1)} ` +
                    `early_frame_gap_ms=${Math.round(earlyGapMs)}`);
    } catch (e) {
        check("the browser run", false, e.message);
    } finally {
        check("no console error", errors.length === 0, errors.slice(0, 5).join(" | "));
        for (const w of new Set(warnings)) console.log(`NOTE console warning: ${w}`);
        await browser.close();
        server.kill();
    }
}

main().then(() => {
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
}, (e) => {
    console.error(e);
    console.log(`${passed} passed, ${failed + 1} failed`);
    process.exit(1);
});
