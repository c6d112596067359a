/*
 * Makes the input files of the audio tests. For an MP3, sox synthesises a WAV in a scratch folder
 * and lame encodes it to the wanted path, so both programs must be installed; a failure is
 * recorded in the test and also returned as false. The tracker module is put together byte by byte
 * at fixed offsets in a zeroed buffer and written in one go.
 */
#include "tests/support/music_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/scratch.h"

bool makeToneMp3(const std::string& path, const ToneMp3& tone) {
    ScratchDir work;
    std::string wav = work.file("tone.wav");
    std::vector<std::string> sox = {"sox", "-r", std::to_string(tone.sampleRate), "-c",
                                    std::to_string(tone.channels), "-n", "-b", "16", wav, "synth",
                                    std::to_string(tone.toneSeconds), "sine", "440"};
    if (tone.channels == 2) {
        // Each output channel takes its own input at its own volume, for example "1v0.5" and
        // "2v0.25". A mono tone uses only the left level.
        sox.insert(sox.end(), {"remix", "1v" + std::to_string(tone.left), "2v" + std::to_string(tone.right)});
    } else {
        sox.insert(sox.end(), {"vol", std::to_string(tone.left)});
    }
    // Effects run in order, so the silence is added after the finished tone, with none before it.
    sox.insert(sox.end(), {"pad", "0", std::to_string(tone.silenceSeconds)});
    ProcessResult made = runProcess(sox, work.path);
    EXPECT_EQ(made.exitCode, 0) << "sox: " << made.err;
    if (made.exitCode != 0) return false;
    ProcessResult encoded = runProcess({"lame", "--quiet", "-b", "192", wav, path}, work.path);
    EXPECT_EQ(encoded.exitCode, 0) << "lame: " << encoded.err;
    return encoded.exitCode == 0;
}

namespace {

void putBigEndian16(std::vector<uint8_t>& data, size_t at, unsigned value) {
    data[at] = uint8_t(value >> 8);
    data[at + 1] = uint8_t(value);
}

// One cell of a pattern: sample number, Amiga period, effect and its parameter.
void putCell(std::vector<uint8_t>& data, int row, int channel, int sample, int period, int effect, int parameter) {
    // Cells are 4 bytes, 4 to a row, after the 1084-byte header: row 8, channel 0 is at 1084 + 32
    // * 4 = 1212. Sample 1 with period 428 (0x1AC) is stored as 01 AC 10 00.
    size_t at = 1084 + size_t(row * 4 + channel) * 4;
    data[at] = uint8_t((sample & 0xF0) | (period >> 8));
    data[at + 1] = uint8_t(period & 0xFF);
    data[at + 2] = uint8_t(((sample & 0x0F) << 4) | effect);
    data[at + 3] = uint8_t(parameter);
}

}  // namespace

void writeTinyModule(const std::string& path) {
    const size_t headerSize = 1084;
    const size_t patternSize = 64 * 4 * 4;
    const size_t sampleBytes = 64;
    std::vector<uint8_t> data(headerSize + patternSize + sampleBytes, 0);

    const char title[] = "quarzel test";
    std::copy(title, title + sizeof title - 1, data.begin());
    // Sample 1: 64 bytes, volume 64, looped over its whole length (lengths count 16-bit words).
    size_t sample = 20;
    const char name[] = "square";
    std::copy(name, name + sizeof name - 1, data.begin() + long(sample));
    putBigEndian16(data, sample + 22, sampleBytes / 2);
    data[sample + 25] = 64;
    putBigEndian16(data, sample + 26, 0);
    putBigEndian16(data, sample + 28, sampleBytes / 2);
    // The 31 sample headers take 30 bytes each from offset 20, so they end at 950, where the order
    // count follows.
    for (int i = 1; i < 31; ++i) putBigEndian16(data, 20 + size_t(i) * 30 + 28, 1);  // unused: no loop

    data[950] = 1;    // one order
    data[951] = 127;  // restart byte, as ProTracker writes it
    data[952] = 0;    // order 0 plays pattern 0
    const char tag[] = "M.K.";
    std::copy(tag, tag + 4, data.begin() + 1080);

    putCell(data, 0, 0, 1, 428, 0x0, 0x00);  // C-3 with sample 1
    putCell(data, 0, 1, 0, 0, 0xF, 0x01);    // speed 1: one 20 ms tick per row at tempo 125
    putCell(data, 8, 0, 0, 0, 0xC, 0x00);    // volume 0
    // Rows 0 to 15 at 20 ms each make 0.32 s, with the note silenced from row 8, at 0.16 s.
    putCell(data, 15, 1, 0, 0, 0xD, 0x00);   // break: the song ends after row 15

    // One square wave cycle of signed bytes: 32 at 100, then 32 at -100, stored as 156.
    for (size_t i = 0; i < sampleBytes; ++i) data[headerSize + patternSize + i] = uint8_t(i < sampleBytes / 2 ? 100 : -100);

    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
}
