#pragma once

#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace th {

/// One linked GLES 3 shader program. Needs a current GL context for its whole life; a compile or link
/// failure is logged with the driver's message and leaves the program invalid (drawing with it does
/// nothing), so a bad driver shows a clear line instead of a crash.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const char* vertexSource, const char* fragmentSource, const std::string& name);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Valid() const { return program_ != 0; }
    void Use() const;
    /// -1 when the program has no such active uniform; setting -1 is a no-op in GL.
    GLint Uniform(const char* name) const;
    /// Ties the uniform block `name` to buffer binding point `binding`; no-op when there is no such block.
    void BindUniformBlock(const char* name, GLuint binding) const;

private:
    GLuint program_ = 0;
};

}  // namespace th
