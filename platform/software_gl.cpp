/*
 * Sizes llvmpipe's thread pool through the environment, counts the processors this process may run
 * on, and tells from GL's renderer string whether drawing happens in software.
 */
#include <GL/gl.h>
#include <sched.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

void setSoftwareRasteriserThreads(int threads) {
    char count[16];
    std::snprintf(count, sizeof count, "%d", threads < 0 ? 0 : threads);
    // The final 0 keeps a value already set in the environment.
    setenv("LP_NUM_THREADS", count, 0);
}

int usableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

bool softwareGl() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}
