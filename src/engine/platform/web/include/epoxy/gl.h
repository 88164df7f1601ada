#pragma once

// The browser's WebGL 2 is OpenGL ES 3.0 with every entry point linked directly: no loader is needed,
// and the context is never desktop GL.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
    return false;
}
inline int epoxy_gl_version() {
    return 30;
}
