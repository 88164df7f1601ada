// Node has a global fetch that cannot read local files: hand the module its .wasm directly.
Module["wasmBinary"] = require("fs").readFileSync(require("path").join(__dirname, "tidehop.wasm"));
// Resolving a path asks readlink of each of its folders, and node answers "not a link" by building and
// throwing an error with a stack trace: a tenth of a level's load. An lstat answers the same question
// without one; links, and paths that are missing, still go through readlink for its exact answer.
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
    var lstat = require("fs").lstatSync;
    var readlink = FS.readlink;
    FS.readlink = function (path) {
        var stats = lstat(path, {throwIfNoEntry: false});
        if (stats && !stats.isSymbolicLink()) {
            throw new FS.ErrnoError(28 /* EINVAL */);
        }
        return readlink.apply(this, arguments);
    };
});
