/*
 * Turns a pair of shader sources into a linked GL program, logging the driver's message when a
 * step fails. A program name of 0 stands for failure throughout: the constructor leaves or resets
 * it to 0, and the lookups check for it before asking GL.
 */
#include "engine/render/GlProgram.h"

#include <vector>

#include "engine/platform/Log.h"

namespace th {
namespace {

// Returns the new shader, which the caller must delete, or 0 after logging the failure and
// deleting it here.
GLuint Compile(GLenum kind, const char* source, const std::string& name) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zero byte is kept, so log.data() is a terminated string even when the
        // driver reports a length of 0.
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        Log::Error("GL: shader '" + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   ") does not compile: " + log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource, const std::string& name) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    // Both stages are compiled before this check, so errors in both reach the log. glDeleteShader
    // ignores 0.
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program_, length, nullptr, log.data());
        Log::Error("GL: shader program '" + name + "' does not link: " + log.data());
        glDeleteProgram(program_);
        // Back to 0, so Valid() reports the failure and the destructor does not delete the name
        // again.
        program_ = 0;
    }
}

GlProgram::~GlProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

void GlProgram::Use() const {
    glUseProgram(program_);
}

GLint GlProgram::Uniform(const char* name) const {
    return program_ != 0 ? glGetUniformLocation(program_, name) : -1;
}

void GlProgram::BindUniformBlock(const char* name, GLuint binding) const {
    if (program_ == 0) {
        return;
    }
    // The binding is kept in the program itself, so it need not be in use here.
    const GLuint index = glGetUniformBlockIndex(program_, name);
    if (index != GL_INVALID_INDEX) {
        glUniformBlockBinding(program_, index, binding);
    }
}

}  // namespace th
