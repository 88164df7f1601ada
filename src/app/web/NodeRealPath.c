// The node build's realpath asks node once for the whole path. The C library's own walks the path one
// component at a time with readlink, and node answers every component that is not a link with a thrown
// error: the heaviest route's run resolved two hundred paths with a thousand such errors (16 ms, and the
// garbage they leave).
#include <emscripten.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Writes the resolved path (at most `size` bytes with its terminator) and returns 0, or returns a
// negative code for the error: -1 ENOENT, -2 ENOTDIR, -3 EACCES, -4 ELOOP, -5 ENAMETOOLONG, -6 EIO.
EM_JS(int, tidehop_node_realpath, (const char* path, char* out, int size), {
    let resolved;
    try {
        resolved = require("fs").realpathSync.native(UTF8ToString(path));
    } catch (e) {
        return -({ENOENT : 1, ENOTDIR : 2, EACCES : 3, ELOOP : 4, ENAMETOOLONG : 5}[e.code] || 6);
    }
    if (lengthBytesUTF8(resolved) >= size) {
        return -5;
    }
    stringToUTF8(resolved, out, size);
    return 0;
});

char* realpath(const char* restrict path, char* restrict resolved) {
    static const int errors[] = {ENOENT, ENOTDIR, EACCES, ELOOP, ENAMETOOLONG, EIO};
    if (!path) {
        errno = EINVAL;
        return NULL;
    }
    if (!*path) {
        errno = ENOENT;
        return NULL;
    }
    char buffer[PATH_MAX];
    const int code = tidehop_node_realpath(path, buffer, PATH_MAX);
    if (code < 0) {
        errno = errors[-code - 1];
        return NULL;
    }
    if (!resolved) {
        return strdup(buffer);
    }
    return strcpy(resolved, buffer);
}
