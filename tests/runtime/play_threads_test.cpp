#include <gtest/gtest.h>

#include "runtime/runtime.h"

// The thread count handed to llvmpipe: a few at the demo's own size, more for a larger picture,
// never more than the processors the demo may run on and never none (0 would mean rasterising on
// the drawing thread, which play leaves to the offscreen run).
TEST(PlayRasteriserThreads, FewAtTheDemosSizeMoreForLargerPicturesWithinTheProcessors) {
    struct Case {
        int64_t pixels;
        int processors;
        int threads;
    } cases[] = {
        {640 * 480, 15, 4},  {640 * 480, 2, 2},   {640 * 480, 1, 1},  {160 * 120, 8, 4},
        {1440 * 1080, 15, 6}, {1440 * 1080, 2, 2}, {7680 * 4320, 64, 64}, {640 * 480, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playRasteriserThreads(c.pixels, c.processors), c.threads) << c.pixels << " pixels, " << c.processors;
}
