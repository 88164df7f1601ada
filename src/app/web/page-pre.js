// Saved progress: the game keeps it in the file /tidehop/prefs.bin, and the page keeps a copy of that
// file in the browser's localStorage, put back before the game starts and replaced after each commit
// that changed something. localStorage writes at once, so a reload or a closed tab right after a
// commit keeps it. A refused or full storage costs one console warning and the game plays on from
// memory.
(function () {
    var kKey = "tidehop/prefs.bin";
    var kFolder = "/tidehop";
    var warned = false;
    function warnOnce(what, error) {
        if (!warned) {
            warned = true;
            console.warn("tidehop: " + what + " (" + error + "); progress is kept in memory only");
        }
    }
    Module["tidehopPersist"] = function (file) {
        try {
            var bytes = FS.readFile(file);
            var text = "";
            for (var i = 0; i < bytes.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            }
            window.localStorage.setItem(kKey, btoa(text));
        } catch (error) {
            warnOnce("the browser refused to store the progress", error);
        }
    };
    Module["preRun"] = [].concat(Module["preRun"] || [], function () {
        FS.mkdir(kFolder);
        try {
            var saved = window.localStorage.getItem(kKey);
            if (saved) {
                var text = atob(saved);
                var bytes = new Uint8Array(text.length);
                for (var i = 0; i < text.length; ++i) {
                    bytes[i] = text.charCodeAt(i);
                }
                FS.writeFile(kFolder + "/prefs.bin", bytes);
            }
        } catch (error) {
            // A damaged copy is the game's to judge (it moves the file aside); no storage at all is ours.
            warnOnce("the saved progress could not be read", error);
        }
    });
})();
