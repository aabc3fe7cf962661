#pragma once

#include <GLES3/gl3.h>

#include <utility>

namespace eng::gl {

// Owns one GL object name and deletes it when it goes out of scope. The GL context that made the
// object must still be current then: objects are destroyed before their context.
template <typename Kind>
class GlHandle {
 public:
  GlHandle() = default;
  // Takes ownership of an existing name (0 is the empty handle).
  explicit GlHandle(GLuint id) : id_(id) {}
  ~GlHandle() { Reset(); }

  GlHandle(const GlHandle&) = delete;
  GlHandle& operator=(const GlHandle&) = delete;
  GlHandle(GlHandle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GlHandle& operator=(GlHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }

  // A new object name from the current context.
  static GlHandle Create() { return GlHandle(Kind::Generate()); }

  GLuint Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_ != 0) Kind::Delete(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

struct BufferKind {
  static GLuint Generate() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteBuffers(1, &id); }
};

struct VertexArrayKind {
  static GLuint Generate() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteVertexArrays(1, &id); }
};

struct TextureKind {
  static GLuint Generate() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteTextures(1, &id); }
};

struct FramebufferKind {
  static GLuint Generate() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteFramebuffers(1, &id); }
};

struct RenderbufferKind {
  static GLuint Generate() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return id;
  }
  static void Delete(GLuint id) { glDeleteRenderbuffers(1, &id); }
};

struct ProgramKind {
  static GLuint Generate() { return glCreateProgram(); }
  static void Delete(GLuint id) { glDeleteProgram(id); }
};

// Shaders are made with a stage, so they have no Create(): wrap glCreateShader's result.
struct ShaderKind {
  static void Delete(GLuint id) { glDeleteShader(id); }
};

using BufferObject = GlHandle<BufferKind>;
using VertexArrayObject = GlHandle<VertexArrayKind>;
using TextureObject = GlHandle<TextureKind>;
using FramebufferObject = GlHandle<FramebufferKind>;
using RenderbufferObject = GlHandle<RenderbufferKind>;
using ProgramObject = GlHandle<ProgramKind>;
using ShaderObject = GlHandle<ShaderKind>;

}  // namespace eng::gl
