/*
 * Parses a frame rate into a reduced fraction, and turns frame numbers into milliseconds and audio
 * samples, or milliseconds into frames. The conversions multiply first and divide once, in whole
 * numbers, so nothing accumulates from frame to frame. They divide by the rate's parts, which
 * parseFrameRate leaves positive.
 */
#include "options/frame_rate.h"

#include "demo/demo.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace {

// Digits only, at most `maxDigits` of them; false on anything else.
bool readDigits(const char*& text, int maxDigits, int64_t& value, int& count) {
    value = 0;
    count = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        if (++count > maxDigits) return false;
        value = value * 10 + (*text++ - '0');
    }
    return true;
}

}  // namespace

bool parseFrameRate(const char* text, FrameRate& rate) {
    int64_t numerator = 0;
    int64_t denominator = 1;
    int digits = 0;
    // readDigits accepts an empty run, so the count has to be tested as well.
    if (!readDigits(text, 7, numerator, digits) || digits == 0) return false;
    if (*text == '/') {
        ++text;
        if (!readDigits(text, 7, denominator, digits) || digits == 0) return false;
    } else if (*text == '.') {
        ++text;
        int64_t fraction = 0;
        if (!readDigits(text, 3, fraction, digits) || digits == 0) return false;
        // Scaling by the digits read keeps leading zeros: 29.07 has fraction 7 and two digits, so
        // 2900/100 becomes 2907/100.
        for (int i = 0; i < digits; ++i) {
            numerator *= 10;
            denominator *= 10;
        }
        numerator += fraction;
    }
    // Without the zero test, 0/0 would pass the range check below and end in a division by zero.
    if (*text != '\0' || denominator == 0) return false;
    // 1 to 1000 frames per second, compared as fractions
    if (numerator < denominator || numerator > fastestFrameRate * denominator) return false;
    int64_t divisor = std::gcd(numerator, denominator);
    rate.numerator = numerator / divisor;
    rate.denominator = denominator / divisor;
    return true;
}

double framesPerSecond(const FrameRate& rate) { return double(rate.numerator) / double(rate.denominator); }

uint32_t frameStartMs(const FrameRate& rate, int64_t frame) {
    // The ms clock is 32 bits wide and wraps like the real one, after 49 days of frames.
    return uint32_t(frame * 1000 * rate.denominator / rate.numerator);
}

// Adding numerator - 1 rounds up: at 60000/1001, frame 1 falls at sample 735.735 and gives 736.
int64_t frameStartSample(const FrameRate& rate, int64_t frame) {
    int64_t scaled = frame * demoSampleRate * rate.denominator;
    return (scaled + rate.numerator - 1) / rate.numerator;
}

// Rounds up for ms from 0: at 60 frames per second, 17 ms gives (1020 + 999) / 1000 = 2, as frame
// 1 starts at 16.67 ms.
int64_t firstFrameFrom(const FrameRate& rate, int64_t ms) {
    int64_t scaled = ms * rate.numerator;
    int64_t step = 1000 * rate.denominator;
    return (scaled + step - 1) / step;
}
