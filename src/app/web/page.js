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

    performance.mark("tidehop:page");
    // The smallest module that uses 128-bit SIMD, which the game is built with.
    var kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8,
                                      0, 65, 0, 253, 15, 253, 98, 11]);
    if (typeof WebAssembly !== "object" || !WebAssembly.validate(kSimdProbe)) {
        show("Tidehop needs WebAssembly with SIMD, which this browser does not offer. Try a current " +
             "Chrome, Firefox or Safari.");
        return;
    }

    // A cold browser takes about half a second to start its graphics process, and a page's first
    // WebGL context waits for it. A worker asks for one first, so that the wait holds up neither the
    // page nor the module's download and compilation, and the page's own check below finds the
    // process running. Resolves once the worker is done, whatever it found.
    function startGraphics() {
        return new Promise(function (resolve) {
            if (typeof Worker !== "function" || typeof OffscreenCanvas !== "function") {
                resolve();
                return;
            }
            try {
                var url = URL.createObjectURL(new Blob(
                    ["try { new OffscreenCanvas(1, 1).getContext('webgl2'); } catch (e) {} postMessage(0);"],
                    {type: "text/javascript"}));
                var worker = new Worker(url);
                var done = function (event) {
                    if (event && event.preventDefault) {
                        event.preventDefault();
                    }
                    worker.terminate();
                    URL.revokeObjectURL(url);
                    resolve();
                };
                worker.onmessage = done;
                worker.onerror = done;
            } catch (error) {
                resolve();
            }
        });
    }
    // The check is made on the page, where the game draws (and where a browser may refuse what a
    // worker is allowed).
    var hasWebGl2 = startGraphics().then(function () {
        performance.mark("tidehop:graphics");
        return !!document.createElement("canvas").getContext("webgl2");
    });

    // The loading bar: bytes of the module and the data received, of both files' sizes.
    var loads = {};
    function progress(name, loaded, total) {
        loads[name] = {loaded: loaded, total: total};
        var have = 0, all = 0;
        for (var key in loads) {
            have += loads[key].loaded;
            all += loads[key].total;
        }
        if (all > 0) {
            fill.style.width = Math.min(100, 100 * have / all) + "%";
        }
    }
    // The response's body, passed on unchanged, with its progress reported as it arrives.
    function counted(name, response) {
        var total = Number(response.headers.get("Content-Length")) || 0;
        if (!response.ok || !response.body || typeof TransformStream !== "function" || !total) {
            return response;
        }
        var loaded = 0;
        var counter = new TransformStream({
            transform: function (chunk, controller) {
                loaded += chunk.byteLength;
                progress(name, loaded, total);
                controller.enqueue(chunk);
            },
        });
        return new Response(response.body.pipeThrough(counter), {status: response.status, headers: response.headers});
    }
    function fetched(name) {
        return fetch(name, {credentials: "same-origin"}).then(function (response) {
            if (!response.ok) {
                throw new Error(name + ": HTTP " + response.status);
            }
            return counted(name, response);
        });
    }
    // The module compiles and the data arrives while the graphics process starts. A server that does
    // not label the module application/wasm costs the streaming: it compiles once whole.
    var compiled = fetched("tidehop.wasm").then(function (response) {
        var copy = response.clone();
        return WebAssembly.compileStreaming(response).catch(function () {
            return copy.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
        });
    });
    var data = fetched("tidehop.data").then(function (response) { return response.arrayBuffer(); });
    // Handled where they are used; these keep a page that stops at the check from logging them.
    data.catch(function () {});
    compiled.then(function () { performance.mark("tidehop:compiled"); }, function () {});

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
        // The module compiled above, instantiated with the imports the script asks for.
        instantiateWasm: function (imports, receiveInstance) {
            compiled.then(function (module) {
                return WebAssembly.instantiate(module, imports).then(function (instance) {
                    receiveInstance(instance, module);
                });
            }).catch(function (error) {
                console.error("tidehop: the game's module could not start:", error);
                show("Tidehop could not load (see the browser console).");
            });
            return {};
        },
        // The data fetched above; the script runs only once it has arrived.
        getPreloadedPackage: function () {
            var bytes = dataBytes;
            dataBytes = null;
            return bytes;
        },
        tidehopStarted: function () {
            started = true;
            startedAt = performance.now();
            performance.mark("tidehop:started");
            status.classList.add("hidden");
            layout();
            visibility();
        },
        tidehopFirstFrame: function () {
            firstFrameAt = performance.now();
            performance.mark("tidehop:first-frame");
        },
        tidehopFailed: function () {
            show("Tidehop could not start (see the browser console).");
        },
        onAbort: function () {
            show("Tidehop stopped after an error (see the browser console).");
        },
    };
    // The script is evaluated and the module instantiated as soon as the data is here; the game
    // itself waits for the check, and never starts without WebGL 2.
    Module.preRun = [function () {
        Module.addRunDependency("tidehop-webgl2");
        hasWebGl2.then(function (yes) {
            if (yes) {
                performance.mark("tidehop:webgl2");
                Module.removeRunDependency("tidehop-webgl2");
            } else {
                show("Tidehop needs WebGL 2, which this browser does not offer. Try a current Chrome, " +
                     "Firefox or Safari, or turn on hardware acceleration.");
            }
        });
    }];
    var dataBytes = null;
    data.then(function (bytes) {
        dataBytes = bytes;
        var script = document.createElement("script");
        script.src = "tidehop.js";
        document.body.appendChild(script);
    }).catch(function (error) {
        console.error("tidehop: the game's data could not load:", error);
        show("Tidehop could not load its data (see the browser console).");
    });
})();
