/*
 * Opens an EGL display that needs no window system, creates an OpenGL ES 3 context on it and makes
 * that current with no surface. Create runs the steps in a fixed order: the session's Open picks
 * display, configuration and context, and then the render target is made, since its GL calls need
 * a current context. A step that fails writes its reason into `error` and returns, and the
 * session's destructor undoes what had been reached. Teardown runs the other way: the
 * framebuffer's objects first, then the context.
 */
#include "engine/gfx/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <string_view>

namespace eng::gl {
namespace {

constexpr std::string_view kSurfacelessExtension = "EGL_MESA_platform_surfaceless";

// eglGetError resets the thread's error as it reads it, so call this once, right after the EGL
// call that failed. A code outside the table still shows its number; a listed one reads like
// "EGL_BAD_ALLOC, 0x3003".
std::string EglErrorText() {
  struct Named {
    EGLint code;
    const char* name;
  };
  static constexpr Named kErrors[] = {
      {EGL_SUCCESS, "no error recorded"},       {EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"},
      {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},       {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},
      {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"}, {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},
      {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},     {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},
      {EGL_BAD_MATCH, "EGL_BAD_MATCH"},         {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"},
  };
  const EGLint code = eglGetError();
  const char* name = "unknown error";
  for (const Named& error : kErrors) {
    if (error.code == code) name = error.name;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s, 0x%04X", name, static_cast<unsigned>(code));
  return text;
}

// Compares whole space-separated names, since a substring search would also accept a longer name
// that merely contains `wanted`. A null list, which eglQueryString returns on failure, counts as
// empty.
bool HasExtension(const char* list, std::string_view wanted) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t end = rest.find(' ');
    // On the last name `end` is npos, and substr then takes the rest of the text.
    if (rest.substr(0, end) == wanted) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

// The display is left initialised when a session ends. EGL hands every caller the same display
// for the platform, so terminating it would pull it from under any other user, and it unloads
// the driver: the next context pays to load it again, and the driver's unload leaks.
struct OffscreenContext::EglSession {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;

  EglSession() = default;
  EglSession(const EglSession&) = delete;
  EglSession& operator=(const EglSession&) = delete;
  ~EglSession() {
    // Open can fail before a context exists, so there may be nothing to destroy. The context is
    // released first because eglDestroyContext defers the deletion while it is still current.
    if (context != EGL_NO_CONTEXT) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    // Drops EGL's per-thread state, such as the API chosen by eglBindAPI.
    eglReleaseThread();
  }

  bool Open(std::string& error) {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
      error = "offscreen GL context: another context is already current on this thread";
      return false;
    }
    // Client extensions are listed for EGL_NO_DISPLAY; without the surfaceless platform (or
    // without any EGL driver, when the list is empty) there is nothing to draw with.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, kSurfacelessExtension)) {
      error = "offscreen GL context: EGL offers no surfaceless platform (" +
              std::string(kSurfacelessExtension) + " missing; is an EGL driver installed?)";
      return false;
    }
    // The extension entry point, not eglGetPlatformDisplay, so EGL 1.4 loaders work too.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
      error = "offscreen GL context: eglGetPlatformDisplayEXT is not available";
      return false;
    }
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
      error = "offscreen GL context: no surfaceless EGL display (" + EglErrorText() + ")";
      return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
      error = "offscreen GL context: eglInitialize failed (" + EglErrorText() + ")";
      return false;
    }
    return ChooseAndCreate(error);
  }

 private:
  bool ChooseAndCreate(std::string& error) {
    // Surfaceless configs are only listed when a pbuffer surface type is asked for.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of zero, so both
    // results are checked.
    if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE ||
        configCount < 1) {
      error = "offscreen GL context: no EGL configuration renders OpenGL ES 3";
      return false;
    }
    // The bound API is per-thread state that eglCreateContext reads, so this has to come before
    // the context is created.
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
      error = "offscreen GL context: cannot select the OpenGL ES API (" + EglErrorText() + ")";
      return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    // Kept in the member at once: if making it current fails below, the destructor finds it there
    // and destroys it.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
      error =
          "offscreen GL context: cannot create an OpenGL ES 3.0 context (" + EglErrorText() + ")";
      return false;
    }
    // With no surface there is no default framebuffer to draw into, so Create goes on to make a
    // render target.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
      error = "offscreen GL context: cannot make the context current without a surface (" +
              EglErrorText() + ")";
      return false;
    }
    return true;
  }
};

// target_ is still empty here; Create fills it before handing the object out, as Width, Bind and
// ReadPixels dereference it.
OffscreenContext::OffscreenContext(CreationKey, std::unique_ptr<EglSession> session)
    : session_(std::move(session)) {}

OffscreenContext::~OffscreenContext() {
  // The framebuffer's objects go while the context is still current.
  target_.reset();
}

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height,
                                                           std::string& error) {
  auto session = std::make_unique<EglSession>();
  if (!session->Open(error)) return nullptr;
  auto context = std::make_unique<OffscreenContext>(CreationKey{}, std::move(session));
  context->target_ = RenderTarget::Create(width, height, error);
  // Returning destroys the half-built context, and with it the EGL session.
  if (!context->target_) {
    error = "offscreen GL context: " + error;
    return nullptr;
  }
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString returns null on error, and a std::string must not be built from a null pointer.
  context->rendererName_ = renderer != nullptr ? renderer : "unknown renderer";
  return context;
}

}  // namespace eng::gl
