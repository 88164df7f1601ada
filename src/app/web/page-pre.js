// Saved progress lives in /tidehop, mirrored to the browser's IndexedDB: read back before the game
// starts, written after each commit that changed something. A refused or full storage costs one
// console warning and the game plays on from memory.
(function () {
    var warned = false;
    function warnOnce(what, error) {
        if (!warned) {
            warned = true;
            console.warn("tidehop: " + what + " (" + error + "); progress is kept in memory only");
        }
    }
    var writing = false, again = false;
    function write() {
        writing = true;
        again = false;
        FS.syncfs(false, function (error) {
            writing = false;
            if (error) {
                warnOnce("the browser refused to store the progress", error);
            }
            if (again) {
                write();
            }
        });
    }
    Module["tidehopPersist"] = function () {
        if (writing) {
            again = true;
        } else {
            write();
        }
    };
    Module["preRun"] = [].concat(Module["preRun"] || [], function () {
        FS.mkdir("/tidehop");
        try {
            FS.mount(IDBFS, {}, "/tidehop");
        } catch (error) {
            warnOnce("no persistent storage", error);
            return;
        }
        addRunDependency("tidehop-saves");
        FS.syncfs(true, function (error) {
            if (error) {
                warnOnce("the saved progress could not be read", error);
            }
            removeRunDependency("tidehop-saves");
        });
    });
})();
