#pragma once

#include <GLES3/gl3.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/gfx/gl_handle.h"

namespace eng::gl {

// The two contexts the renderer runs on speak the same shading language but for its first line:
// OpenGL ES 3.0 (and WebGL 2), the one to prefer, and desktop GL 3.3 core.
enum class ShaderDialect { kEs300, kDesktop330 };

// The lines put in front of every shader body: the version, default float precision, and a
// #line reset so compiler messages count lines from the start of the body.
std::string_view ShaderPreamble(ShaderDialect dialect);

// A linked vertex + fragment program. Bodies are written without a version line; vertex inputs
// and fragment outputs choose their locations with layout qualifiers.
class ShaderProgram {
 public:
  // Compiles both stages and links them in the current context. On failure: nullopt, and an
  // error naming the program, the stage and the compiler's or linker's log.
  static std::optional<ShaderProgram> Build(std::string_view name, std::string_view vertexBody,
                                            std::string_view fragmentBody, ShaderDialect dialect,
                                            std::string& error);

  GLuint Id() const { return program_.Id(); }
  // The location of a uniform, -1 when the program has none by that name (or the compiler
  // dropped it as unused; setting -1 is a harmless no-op in GL).
  GLint UniformLocation(const char* name) const {
    return glGetUniformLocation(program_.Id(), name);
  }

 private:
  explicit ShaderProgram(ProgramObject program) : program_(std::move(program)) {}

  ProgramObject program_;
};

}  // namespace eng::gl
