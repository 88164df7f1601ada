// Serves one folder over HTTP: node scripts/web-serve.mjs DIR [HOST] [PORT]
// PORT 0 (the default) takes a free port. The first line printed is the page's address, once it
// listens. Only files inside DIR are served; anything else is 404.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const [dir = ".", host = "127.0.0.1", portText = "0"] = process.argv.slice(2);
const rootDir = fs.realpathSync(dir);
const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
};

const server = http.createServer((req, res) => {
    let file;
    try {
        const urlPath = decodeURIComponent(new URL(req.url, "http://x").pathname);
        file = path.join(rootDir, urlPath.endsWith("/") ? urlPath + "index.html" : urlPath);
        // Resolved links and ".." must stay inside the folder.
        file = fs.realpathSync(file);
    } catch {
        file = null;
    }
    if (!file || (file !== rootDir && !file.startsWith(rootDir + path.sep)) || !fs.statSync(file).isFile()) {
        res.writeHead(404, {"Content-Type": "text/plain"});
        res.end("not found\n");
        return;
    }
    res.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
    });
    fs.createReadStream(file).pipe(res);
});

server.listen(Number(portText), host, () => {
    const {port} = server.address();
    const shown = host.includes(":") ? `[${host}]` : host;
    console.log(`http://${shown}:${port}/`);
    if (host === "0.0.0.0" || host === "::") {
        console.log("(listening on every network interface: open the address of this machine on that port)");
    }
});
