// The virtual clock's arithmetic: rates as exact fractions, frame times and audio positions
// computed from the frame number, spans counted in frames.
#include <gtest/gtest.h>

#include <ostream>

#include "runtime/virtual_clock.h"

namespace {

struct RateText {
    const char* text;
    bool valid;
    int64_t numerator;
    int64_t denominator;
};

void PrintTo(const RateText& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class RateParsing : public ::testing::TestWithParam<RateText> {};

TEST_P(RateParsing, KeepsTheRateAsAFractionInLowestTerms) {
    const RateText& c = GetParam();
    FrameRate rate;
    ASSERT_EQ(parseFrameRate(c.text, rate), c.valid) << c.text;
    if (!c.valid) return;
    EXPECT_EQ(rate.numerator, c.numerator) << c.text;
    EXPECT_EQ(rate.denominator, c.denominator) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, RateParsing,
                         ::testing::Values(RateText{"60", true, 60, 1}, RateText{"5", true, 5, 1},
                                           RateText{"1000", true, 1000, 1}, RateText{"1", true, 1, 1},
                                           RateText{"60000/1001", true, 60000, 1001},
                                           RateText{"120/2", true, 60, 1}, RateText{"29.97", true, 2997, 100},
                                           RateText{"23.976", true, 2997, 125}, RateText{"25.0", true, 25, 1},
                                           RateText{"", false, 0, 0}, RateText{"0", false, 0, 0},
                                           RateText{"0.5", false, 0, 0}, RateText{"1001", false, 0, 0},
                                           RateText{"60/0", false, 0, 0}, RateText{"60/", false, 0, 0},
                                           RateText{"1.2345", false, 0, 0}, RateText{"-5", false, 0, 0},
                                           RateText{"60fps", false, 0, 0}, RateText{"1e2", false, 0, 0},
                                           RateText{"99999999", false, 0, 0}));

TEST(VirtualClock, FractionalRatesDoNotDrift) {
    FrameRate ntsc{60000, 1001};
    // 60000 frames at 60000/1001 fps last exactly 1001 s, however many times over.
    for (int64_t k : {1, 7, 100}) {
        EXPECT_EQ(frameStartMs(ntsc, 60000 * k), uint32_t(1001000 * k));
        EXPECT_EQ(frameStartSample(ntsc, 60000 * k), 1001 * 44100 * k);
    }
    // In between, each frame is 16.683 ms: the clock reads the start rounded down.
    EXPECT_EQ(frameStartMs(ntsc, 1), 16u);
    EXPECT_EQ(frameStartMs(ntsc, 2), 33u);
    EXPECT_EQ(frameStartMs(ntsc, 3), 50u);
    EXPECT_EQ(frameStartMs(ntsc, 59), 984u);  // 984.317
    EXPECT_EQ(frameStartMs(ntsc, 60), 1001u);
    // 735.735 samples a frame: every frame gets 735 or 736, and they add up exactly.
    for (int64_t frame = 0; frame < 2000; ++frame) {
        int64_t samples = frameStartSample(ntsc, frame + 1) - frameStartSample(ntsc, frame);
        ASSERT_TRUE(samples == 735 || samples == 736) << "frame " << frame << ": " << samples;
    }
}

TEST(VirtualClock, SampleAndMillisecondBoundariesAgree) {
    // Samples belong to the millisecond in which they start: 44.1 per ms.
    for (int64_t ms : {0, 1, 9, 10, 999, 226901}) {
        int64_t first = firstSampleOfMs(ms);
        EXPECT_EQ(msOfSample(first), ms);
        if (first > 0) {
            EXPECT_EQ(msOfSample(first - 1), ms - 1);
        }
    }
    FrameRate rate{30000, 1001};
    for (int64_t frame = 0; frame < 500; ++frame)
        ASSERT_EQ(msOfSample(frameStartSample(rate, frame)), int64_t(frameStartMs(rate, frame))) << frame;
}

struct Span {
    FrameRate rate;
    int64_t fromMs;
    int64_t toMs;
    int64_t frames;
};

void PrintTo(const Span& c, std::ostream* out) {
    *out << c.rate.numerator << "/" << c.rate.denominator << " fps, " << c.fromMs << " to " << c.toMs << " ms";
}

class SpanFrames : public ::testing::TestWithParam<Span> {};

TEST_P(SpanFrames, CountsTheFramesThatStartInTheSpan) {
    const Span& c = GetParam();
    EXPECT_EQ(firstFrameFrom(c.rate, c.toMs) - firstFrameFrom(c.rate, c.fromMs), c.frames);
    // The same by enumeration: frame n starts at n * 1000 * den / num ms, exactly.
    int64_t counted = 0;
    for (int64_t n = 0; n * 1000 * c.rate.denominator < c.toMs * c.rate.numerator; ++n)
        if (n * 1000 * c.rate.denominator >= c.fromMs * c.rate.numerator) ++counted;
    EXPECT_EQ(counted, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, SpanFrames,
    ::testing::Values(Span{{60, 1}, 0, 10000, 600}, Span{{60, 1}, 1000, 1001, 1}, Span{{60, 1}, 1001, 1016, 0},
                      Span{{24, 1}, 1000, 2000, 24}, Span{{30000, 1001}, 0, 1000, 30},
                      Span{{30000, 1001}, 500, 2000, 45}, Span{{60000, 1001}, 0, 1001000, 60000},
                      // The whole demo at 5 and at 60 fps: frames start before 226.901 s.
                      Span{{5, 1}, 0, 226901, 1135}, Span{{60, 1}, 0, 226901, 13615}));

}  // namespace
