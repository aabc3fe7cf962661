/*
 * Compiles and links GL programs from shader bodies written without a version line. Build sends
 * each stage through Compile, which puts ShaderPreamble's text in front of the body, then attaches
 * and links the two. The first step to fail writes the error and ends the build, so callers get
 * either a linked program or nullopt.
 */
#include "engine/gfx/shader_program.h"

#include <vector>

namespace eng::gl {
namespace {

// GL has separate queries for shaders and programs, and isProgram must match the kind of object
// passed in.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The length GL reports counts the terminating null, so 1 also means an empty log.
  if (length <= 1) return "(no log)";
  std::vector<char> log(static_cast<std::size_t>(length));
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  // Copies up to the null, which keeps the terminator out of the string and lets the trimming
  // below see the last real character.
  std::string text(log.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::optional<ShaderObject> Compile(std::string_view programName, GLenum stage,
                                    std::string_view body, ShaderDialect dialect,
                                    std::string& error) {
  const char* stageName = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
  ShaderObject shader(glCreateShader(stage));
  if (!shader) {
    error = "shader program '" + std::string(programName) + "': cannot create its " + stageName +
            " shader (is a GL context current?)";
    return std::nullopt;
  }
  const std::string_view preamble = ShaderPreamble(dialect);
  // The preamble has to come first, since #version must precede everything else in a shader.
  // Explicit lengths are passed because a string_view need not end in a null.
  const char* parts[2] = {preamble.data(), body.data()};
  const GLint lengths[2] = {static_cast<GLint>(preamble.size()), static_cast<GLint>(body.size())};
  glShaderSource(shader.Id(), 2, parts, lengths);
  glCompileShader(shader.Id());
  // Starts as a failure, so a query that writes nothing is not taken for success.
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader.Id(), GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    error = "shader program '" + std::string(programName) + "': the " + stageName +
            " shader does not compile:\n" + InfoLog(shader.Id(), false);
    return std::nullopt;
  }
  return shader;
}

}  // namespace

std::string_view ShaderPreamble(ShaderDialect dialect) {
  // In both dialects "#line 1" numbers the line after it 1.
  switch (dialect) {
    case ShaderDialect::kDesktop330:
      return "#version 330 core\nprecision highp float;\n#line 1\n";
    case ShaderDialect::kEs300:
      break;
  }
  // Sits after the switch so that kEs300, and any value without a case, still returns a preamble.
  return "#version 300 es\nprecision highp float;\n#line 1\n";
}

std::optional<ShaderProgram> ShaderProgram::Build(std::string_view name,
                                                  std::string_view vertexBody,
                                                  std::string_view fragmentBody,
                                                  ShaderDialect dialect, std::string& error) {
  // Both stages get the same dialect, because their versions have to agree for the link to
  // succeed.
  auto vertex = Compile(name, GL_VERTEX_SHADER, vertexBody, dialect, error);
  if (!vertex) return std::nullopt;
  auto fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentBody, dialect, error);
  if (!fragment) return std::nullopt;
  ProgramObject program = ProgramObject::Create();
  if (!program) {
    error = "shader program '" + std::string(name) + "': cannot create a program object";
    return std::nullopt;
  }
  glAttachShader(program.Id(), vertex->Id());
  glAttachShader(program.Id(), fragment->Id());
  glLinkProgram(program.Id());
  GLint linked = GL_FALSE;
  glGetProgramiv(program.Id(), GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    // The log is read while the program object still exists; returning destroys its handle.
    error =
        "shader program '" + std::string(name) + "' does not link:\n" + InfoLog(program.Id(), true);
    return std::nullopt;
  }
  // The shaders are no longer needed once linked; detaching lets GL free them with our handles.
  glDetachShader(program.Id(), vertex->Id());
  glDetachShader(program.Id(), fragment->Id());
  return ShaderProgram(std::move(program));
}

}  // namespace eng::gl
