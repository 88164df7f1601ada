// The page around the game: lays the portrait view out inside the safe area (full screen on a phone,
// centred with side bars on a wide screen), shows the loading bar, keeps the page from scrolling,
// zooming or opening menus, starts sound on the first touch, stops the game while the page is hidden,
// and offers window.tidehop to tests and embedding pages.
"use strict";
(function () {
    var canvas = document.getElementById("canvas");
    var safe = document.getElementById("safe");
    var status = document.getElementById("status");
    var message = document.getElementById("message");
    var fill = document.getElementById("fill");
    var started = false;
    // The widest view that is still portrait; wider screens get side bars.
    var kMaxAspect = 0.75, kDesktopAspect = 9 / 16;

    function show(text) {
        message.textContent = text;
        document.getElementById("bar").classList.add("hidden");
        status.classList.remove("hidden");
    }

    if (!document.createElement("canvas").getContext("webgl2")) {
        show("Tidehop needs WebGL 2, which this browser does not offer. Try a current Chrome, Firefox " +
             "or Safari, or turn on hardware acceleration.");
        return;
    }
    // The smallest module that uses 128-bit SIMD, which the game is built with.
    var kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8,
                                      0, 65, 0, 253, 15, 253, 98, 11]);
    if (typeof WebAssembly !== "object" || !WebAssembly.validate(kSimdProbe)) {
        show("Tidehop needs WebAssembly with SIMD, which this browser does not offer. Try a current " +
             "Chrome, Firefox or Safari.");
        return;
    }

    function layout() {
        var area = safe.getBoundingClientRect();
        var h = Math.max(1, Math.floor(area.height));
        var w = Math.max(1, Math.floor(area.width));
        if (w / h > kMaxAspect) {
            w = Math.max(1, Math.round(h * kDesktopAspect));
        }
        canvas.style.width = w + "px";
        canvas.style.height = h + "px";
        canvas.style.left = Math.round(area.left + (area.width - w) / 2) + "px";
        canvas.style.top = Math.round(area.top) + "px";
        if (started) {
            Module._tidehop_resize(w, h);
        }
    }
    layout();
    window.addEventListener("resize", layout);
    window.addEventListener("orientationchange", layout);
    if (window.visualViewport) {
        window.visualViewport.addEventListener("resize", layout);
    }

    // No scrolling, pinch zoom, double-tap zoom, long-press menu or text selection.
    var stop = function (e) { e.preventDefault(); };
    ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick", "contextmenu", "selectstart"]
        .forEach(function (type) { document.addEventListener(type, stop, {passive: false}); });

    // Browsers start sound only from a user's gesture.
    function resumeSound() {
        var ctx = Module["SDL2"] && Module["SDL2"].audioContext;
        if (ctx && ctx.state !== "running") {
            ctx.resume();
        }
    }
    ["pointerdown", "touchend", "keydown"].forEach(function (type) {
        document.addEventListener(type, resumeSound, {capture: true});
    });

    function visibility() {
        if (started) {
            Module._tidehop_set_hidden(document.hidden ? 1 : 0);
        }
        var ctx = Module["SDL2"] && Module["SDL2"].audioContext;
        if (ctx && document.hidden && ctx.state === "running") {
            ctx.suspend();
        } else if (ctx && !document.hidden && ctx.state === "suspended" && started) {
            ctx.resume();
        }
    }
    document.addEventListener("visibilitychange", visibility);
    // Back from the browser's page cache, the page may be shown without a visibility change.
    window.addEventListener("pageshow", visibility);
    window.addEventListener("pagehide", function () {
        if (started) {
            Module._tidehop_set_hidden(1);
        }
    });

    var firstFrameAt = null, startedAt = null;
    window.tidehop = {
        /// {level, coins, state, crowd}: the saved level index and coins, the game state and the crowd.
        state: function () {
            return started ? JSON.parse(Module.UTF8ToString(Module._tidehop_state())) : null;
        },
        /// The drag {dx, dy} in CSS pixels that aims at neighbour `index`, or null while none may.
        aim: function (index) {
            return started ? JSON.parse(Module.UTF8ToString(Module._tidehop_aim(index | 0))) : null;
        },
        /// The buttons a tap would press: [{name, x, y}], their middles in CSS pixels from the canvas.
        buttons: function () {
            return started ? JSON.parse(Module.UTF8ToString(Module._tidehop_buttons())) : [];
        },
        /// Sets the crowd to `count` soldiers (1 to 1000); false without a level.
        setCrowd: function (count) { return started && Module._tidehop_set_crowd(count | 0) === 1; },
        /// Milliseconds from navigation to the first drawn frame, or null before it.
        firstFrameMs: function () { return firstFrameAt; },
        /// Milliseconds from navigation to the game's start (scene loaded, before its first frame).
        startedMs: function () { return startedAt; },
        /// Frames the game has run so far (none while the page is hidden).
        frames: function () { return started ? Module._tidehop_frames() : 0; },
    };

    // The sound device at the mixer's rate (44100 Hz, as natively): the browser converts to the
    // speaker's rate as it plays, which costs the start-up nothing, instead of the mixer converting
    // every clip in software first. A browser that cannot be asked for a rate gets its own.
    var audio = {};
    try {
        audio.audioContext = new AudioContext({sampleRate: 44100});
    } catch (error) {
        audio = {};
    }

    window.Module = {
        canvas: canvas,
        SDL2: audio,
        setStatus: function (text) {
            var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
            if (m) {
                fill.style.width = Math.min(100, 100 * Number(m[1]) / Number(m[2])) + "%";
            }
        },
        tidehopStarted: function () {
            started = true;
            startedAt = performance.now();
            status.classList.add("hidden");
            layout();
            visibility();
        },
        tidehopFirstFrame: function () {
            firstFrameAt = performance.now();
        },
        tidehopFailed: function () {
            show("Tidehop could not start (see the browser console).");
        },
        onAbort: function () {
            show("Tidehop stopped after an error (see the browser console).");
        },
    };
    var script = document.createElement("script");
    script.src = "tidehop.js";
    document.body.appendChild(script);
})();
