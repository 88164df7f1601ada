// Node has a global fetch that cannot read local files: hand the module its .wasm directly.
Module["wasmBinary"] = require("fs").readFileSync(require("path").join(__dirname, "tidehop.wasm"));
