// Offscreen GL with no X server: EGL on Mesa's surfaceless platform, a pbuffer as the default
// framebuffer, and the desktop GL API bound so that the fixed-function pipeline is there.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// The three handles describe one context at a time. EGL_NO_DISPLAY in display means nothing is
// held, and a teardown then returns at once.
EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;
EGLSurface surface = EGL_NO_SURFACE;

// Prints before it cleans up, because the EGL calls of the teardown would overwrite the error that
// eglGetError reports. It returns false so that a failing step can leave with one return
// statement. The code shown can be 0x3000, EGL_SUCCESS, when a call worked but found nothing, as
// when eglChooseConfig matches no config.
bool fail(const char* what) {
    std::fprintf(stderr, "offscreen GL: %s (EGL error 0x%04x)\n", what, unsigned(eglGetError()));
    destroyOffscreenContext();
    return false;
}

}  // namespace

bool createOffscreenContext(int width, int height) {
    destroyOffscreenContext();

    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return fail("EGL_MESA_platform_surfaceless is not offered");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("eglGetPlatformDisplayEXT is missing");

    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail("no surfaceless display");
    if (!eglInitialize(display, nullptr, nullptr)) return fail("eglInitialize failed");
    // The bound API is per-thread state that eglCreateContext reads. Left at its default, it would
    // ask for an OpenGL ES context.
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("desktop OpenGL is not available");

    // The sizes are minimums, not exact values. EGL_SURFACE_TYPE defaults to window support, so
    // the pbuffer bit has to be asked for.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
        return fail("no RGBA8 + depth pbuffer config for desktop GL");

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface failed");

    // No version or profile attributes: Mesa then gives a compatibility context, which is what the
    // fixed-function pipeline needs.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("eglCreateContext failed");
    if (!eglMakeCurrent(display, surface, surface, context)) return fail("eglMakeCurrent failed");
    return true;
}

void destroyOffscreenContext() {
    if (display == EGL_NO_DISPLAY) return;
    // A context still current is only marked for deletion, so it is released from this thread
    // before it is destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglTerminate(display);
    // With the handles reset, a second call returns at once and createOffscreenContext can start
    // afresh.
    display = EGL_NO_DISPLAY;
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
}
