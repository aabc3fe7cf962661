/*
 * Drives GlState through 2000 random steps and after each one asks GL itself whether it holds what
 * was last requested. A step either calls one of the state's setters or changes GL directly and
 * then tells the state to forget, and it makes the same change to an Expected record.
 * ExpectGlHolds compares that record with fresh GL queries, so a call wrongly skipped shows up at
 * the step where it happens. Nothing is drawn; programs, textures and buffers serve only as ids to
 * bind.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>

#include "engine/gfx/gl_handle.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture_2d.h"
#include "gl_test_fixture.h"

namespace eng::gl {
namespace {

constexpr const char* kVertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
constexpr const char* kFragment =
    "layout(location = 0) out vec4 color;\nvoid main() { color = vec4(1.0); }\n";

// What the switches should be after the calls so far, as a fresh query of GL reports them.
struct Expected {
  // These defaults are what a new GL context holds. They have to match from the start, since the
  // first step changes one part and then compares everything.
  bool depthTest = false;
  bool cull = false;
  bool depthWrite = true;
  bool blend = false;
  GLint program = 0;
  // Width and height only; the viewport's origin is not compared.
  std::array<GLint, 2> viewport{};
  std::array<float, 3> clearColor{};
  // The texture on unit 0, while mask is the one on kMaskUnit and viewBlock the buffer at uniform
  // binding 0.
  GLint image = 0;
  GLint mask = 0;
  GLint viewBlock = 0;
};

bool IsOn(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

void ExpectGlHolds(const Expected& expected, int step) {
  EXPECT_EQ(IsOn(GL_DEPTH_TEST), expected.depthTest) << "step " << step;
  EXPECT_EQ(IsOn(GL_CULL_FACE), expected.cull) << "step " << step;
  EXPECT_EQ(IsOn(GL_BLEND), expected.blend) << "step " << step;
  GLboolean depthWrite = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  EXPECT_EQ(depthWrite == GL_TRUE, expected.depthWrite) << "step " << step;
  EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), expected.program) << "step " << step;
  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  EXPECT_EQ(viewport[2], expected.viewport[0]) << "step " << step;
  EXPECT_EQ(viewport[3], expected.viewport[1]) << "step " << step;
  std::array<float, 4> clear{};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
  // Green is 0 in every colour the test asks for, so red and blue are enough to tell the colours
  // apart.
  EXPECT_EQ(clear[0], expected.clearColor[0]) << "step " << step;
  EXPECT_EQ(clear[2], expected.clearColor[2]) << "step " << step;
  // The state must leave unit 0 active after each call, BindMask included; the plain glBindTexture
  // calls in the test would otherwise land on the mask unit.
  EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "step " << step;
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), expected.image) << "step " << step;
  glActiveTexture(GL_TEXTURE0 + GlState::kMaskUnit);
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), expected.mask) << "step " << step;
  // Puts unit 0 back, because this switch bypasses the state and the next image bind relies on it.
  glActiveTexture(GL_TEXTURE0);
  GLint block = 0;
  glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &block);
  EXPECT_EQ(block, expected.viewBlock) << "step " << step;
  // Binding a buffer to an indexed point also sets the general binding, so both queries must give
  // the same buffer.
  EXPECT_EQ(Integer(GL_UNIFORM_BUFFER_BINDING), expected.viewBlock) << "step " << step;
}

// The state skips every call that would set what it knows is set: after any sequence of its own
// calls, and of changes made behind its back and then reported with Forget, GL holds exactly
// what was last asked for.
TEST_F(GlTest, StateSkipsOnlyCallsThatChangeNothing) {
  std::string error;
  std::array<std::optional<ShaderProgram>, 2> programs;
  for (auto& program : programs) {
    program = ShaderProgram::Build("state", kVertex, kFragment, ShaderDialect::kEs300, error);
    ASSERT_TRUE(program.has_value()) << error;
  }
  constexpr std::uint8_t kPixel[4] = {255, 255, 255, 255};
  const std::array<Texture2D, 2> textures{
      Texture2D::Create(1, 1, PixelFormat::kRgba8, kPixel, false),
      Texture2D::Create(1, 1, PixelFormat::kRgba8, kPixel, false)};
  // Undoes the binding left by making the textures, so that GL starts with image 0 as expected.
  // The state does not exist yet and needs no telling.
  glBindTexture(GL_TEXTURE_2D, 0);
  const std::array<BufferObject, 2> blocks{BufferObject::Create(), BufferObject::Create()};
  for (const BufferObject& block : blocks) {
    glBindBuffer(GL_UNIFORM_BUFFER, block.Id());
    glBufferData(GL_UNIFORM_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  GlState state;
  Expected expected;
  expected.viewport = {kWidth, kHeight};
  // A fixed seed repeats the same steps on every run with a given standard library, so a failing
  // step number can be reproduced.
  std::mt19937 random(20261226);
  const auto pick = [&random](int count) {
    // Both ends are inclusive: pick(12) gives 0 to 11, where 0 to 9 are the state's own calls and
    // 11 falls to the default case.
    return std::uniform_int_distribution<int>(0, count - 1)(random);
  };
  for (int step = 0; step < 2000; ++step) {
    const bool on = pick(2) == 1;
    switch (pick(12)) {
      case 0:
        state.DepthTest(on);
        expected.depthTest = on;
        break;
      case 1:
        state.CullBackFaces(on);
        expected.cull = on;
        break;
      case 2:
        state.DepthWrite(on);
        expected.depthWrite = on;
        break;
      case 3:
        state.AlphaBlending(on);
        expected.blend = on;
        break;
      case 4: {
        const GLuint program = programs[static_cast<std::size_t>(pick(2))]->Id();
        state.UseProgram(program);
        expected.program = static_cast<GLint>(program);
        break;
      }
      case 5: {
        // Sizes differ by one pixel at most, so a repeat of the current size and a change in just
        // one dimension both come up often.
        const std::array<GLint, 2> size{kWidth - pick(2), kHeight - pick(2)};
        state.Viewport(size[0], size[1]);
        expected.viewport = size;
        break;
      }
      case 6: {
        const std::array<float, 3> color{static_cast<float>(pick(2)), 0.0f,
                                         static_cast<float>(pick(2))};
        state.ClearColor(color[0], color[1], color[2]);
        expected.clearColor = color;
        break;
      }
      case 7: {
        const GLuint texture = textures[static_cast<std::size_t>(pick(2))].Id();
        state.BindImage(texture);
        expected.image = static_cast<GLint>(texture);
        break;
      }
      case 8: {
        const GLuint texture = textures[static_cast<std::size_t>(pick(2))].Id();
        state.BindMask(texture);
        expected.mask = static_cast<GLint>(texture);
        break;
      }
      case 9: {
        const GLuint block = blocks[static_cast<std::size_t>(pick(2))].Id();
        state.BindUniformBlock(0, block);
        expected.viewBlock = static_cast<GLint>(block);
        break;
      }
      case 10:
        // Another renderer switching everything off and unbinding behind the state's back, then
        // saying so.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
        // After DepthTest(true) and the glDisable above, a state that was not told would skip the
        // next DepthTest(true) and leave the test off. The mask, viewport and clear colour were
        // not touched, so their expected values stay.
        state.Forget();
        expected.depthTest = expected.cull = expected.blend = false;
        expected.depthWrite = true;
        expected.program = 0;
        expected.image = 0;
        expected.viewBlock = 0;
        break;
      default:
        // Making or filling a texture binds it on the image unit; the state is told.
        glBindTexture(GL_TEXTURE_2D, textures[0].Id());
        // Only the image binding changed here, so the state may keep what it knows about
        // everything else.
        state.ForgetImage();
        expected.image = static_cast<GLint>(textures[0].Id());
        break;
    }
    ExpectGlHolds(expected, step);
    // Stops at the first bad step; the same mismatch could otherwise be reported again for each
    // step that follows.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace eng::gl
