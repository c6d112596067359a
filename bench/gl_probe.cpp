// Names the GL the benchmarks run on: the renderer and version strings of the same offscreen
// context (EGL, surfaceless) that the benchmarks and the offscreen runs draw into. Frame rates
// mean little without them: llvmpipe, a software rasteriser, and a GPU differ a hundredfold.
#include <GL/gl.h>

#include <cstdio>

#include "platform/platform.h"

int main() {
    if (!createOffscreenContext(640, 480)) return 1;
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? reinterpret_cast<const char*>(value) : "?";
    };
    std::printf("renderer: %s\nversion: %s\nvendor: %s\n", text(GL_RENDERER), text(GL_VERSION), text(GL_VENDOR));
    destroyOffscreenContext();
    return 0;
}
