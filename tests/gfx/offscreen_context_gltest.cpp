/*
 * Checks that an offscreen GL context reads back what was drawn and that context, render target
 * and shader creation fail with a usable message. Tests on the shared fixture start with a live
 * context already made on their thread, which the second-context case relies on. The failure cases
 * pair an empty result with a search of the error text. The missing-driver case stands apart from
 * the fixture and runs in a child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/gfx/offscreen_context.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/shader_program.h"
#include "gl_test_fixture.h"

namespace eng::gl {
namespace {

using OffscreenContextTest = GlTest;

TEST_F(OffscreenContextTest, ReadsBackWhatWasClearedRowsFromTheTop) {
  EXPECT_FALSE(Context().RendererName().empty());
  Clear(0.0f, 0.0f, 1.0f);
  // Paint the bottom quarter red: it must come back as the last rows.
  glEnable(GL_SCISSOR_TEST);
  // Scissor coordinates count from the bottom left, and glClear obeys them: 240 / 4 = 60, so only
  // image rows 180 to 239 turn red.
  glScissor(0, 0, kWidth, kHeight / 4);
  Clear(1.0f, 0.0f, 0.0f);
  glDisable(GL_SCISSOR_TEST);
  const RgbaImage image = Context().ReadPixels();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  EXPECT_EQ(image.At(0, 0), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(image.At(kWidth - 1, kHeight - 1), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenContextTest, RefusesASecondContextOnTheSameThread) {
  std::string error;
  EXPECT_EQ(OffscreenContext::Create(16, 16, error), nullptr);
  EXPECT_NE(error.find("already current"), std::string::npos) << error;
}

TEST_F(OffscreenContextTest, RefusesRenderTargetSizesTheDriverCannotMake) {
  // Each pair has one bad dimension and one ordinary one, so a check of width alone or height
  // alone would let a case through.
  for (const auto& [width, height] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{1 << 20, 4}}) {
    std::string error;
    EXPECT_FALSE(RenderTarget::Create(width, height, error).has_value()) << width << "x" << height;
    EXPECT_NE(error.find("must be between 1 and"), std::string::npos) << error;
  }
}

TEST_F(OffscreenContextTest, ShaderErrorsNameTheProgramStageAndBodyLine) {
  constexpr const char* kVertex = "void main() { gl_Position = vec4(0.0); }\n";
  // The undeclared name is on the third line of this string, hence the 0:3 expected below.
  constexpr const char* kBrokenFragment =
      "out vec4 color;\n"
      "void main() {\n"
      "  color = vec4(undeclaredThing);\n"
      "}\n";
  std::string error;
  EXPECT_FALSE(
      ShaderProgram::Build("probe", kVertex, kBrokenFragment, ShaderDialect::kEs300, error));
  EXPECT_NE(error.find("'probe'"), std::string::npos) << error;
  EXPECT_NE(error.find("fragment"), std::string::npos) << error;
  EXPECT_NE(error.find("undeclaredThing"), std::string::npos) << error;
  // Lines count from the start of the body, not of the preamble put in front of it.
  EXPECT_NE(error.find("0:3"), std::string::npos) << error;

  // Stages that compile alone but disagree fail at link time.
  constexpr const char* kVertexWithOutput =
      "flat out int vValue;\nvoid main() { vValue = 1; gl_Position = vec4(0.0); }\n";
  // vValue leaves the vertex stage as a flat int but arrives here as a vec3.
  constexpr const char* kFragmentWithMismatch =
      "in vec3 vValue;\nout vec4 color;\nvoid main() { color = vec4(vValue, 1.0); }\n";
  // Drops the compile error so the next check sees only this build's message.
  error.clear();
  EXPECT_FALSE(ShaderProgram::Build("mismatch", kVertexWithOutput, kFragmentWithMismatch,
                                    ShaderDialect::kEs300, error));
  EXPECT_NE(error.find("does not link"), std::string::npos) << error;
}

// A plain TEST, since the fixture's SetUp would also run in the child and use EGL before the
// variable is set.
TEST(OffscreenContextDeathTest, ReportsAMissingEglDriverInsteadOfCrashing) {
  // A fresh process, so the EGL loader reads the environment before its first use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The variable changes only in the child. Exit code 0 means Create returned null, and the
  // message goes to stderr because that is what the pattern is matched against.
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        std::string error;
        const auto context = OffscreenContext::Create(64, 64, error);
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(context == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "offscreen GL context: .*EGL");
}

}  // namespace
}  // namespace eng::gl
