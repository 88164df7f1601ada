// Node has a global fetch that cannot read local files: hand the module its .wasm directly.
Module["wasmBinary"] = require("fs").readFileSync(require("path").join(__dirname, "tidehop.wasm"));
// V8 recompiles a wasm function with its optimising compiler once the function has run about this many
// bytes of code. At its default (1.8 million) it recompiles some two hundred functions in a run of the
// heaviest route, mostly the loaders' large one-off ones after their work is done: half a second of
// processor time beside a run of a quarter second natively, which on a two-core machine doubles the
// run's wall time. At thirty times the default it recompiles the frame's hot loops and little else.
require("v8").setFlagsFromString("--wasm-tiering-budget=54000000");
