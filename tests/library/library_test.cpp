#include "library/library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fatal.h"
#include "tests/support/scratch.h"
#include "tools/library_writer/library_writer.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Libraries are opened by short names from a scratch working folder, as the demo opens "3d".
class LibraryReader : public ::testing::Test {
protected:
    void TearDown() override { closeLibrary(library); }

    void writeLibrary(const std::vector<LibraryEntry>& entries, const std::string& name = "lib") {
        scratch.write(name, libraryBytes(entries));
    }
    void writeRaw(const std::vector<uint8_t>& bytes, const std::string& name = "lib") { scratch.write(name, bytes); }

    // Looks the entry up and reads what follows: its offset, its length and the data bytes.
    struct Found {
        long offset;
        uint32_t length;
        std::string data;
    };
    Found lookUp(const char* name) {
        seekEntry(library, name);
        Found found{std::ftell(library.file), library.entryLength, ""};
        for (uint32_t i = 0; i < library.entryLength; ++i) {
            int c = std::fgetc(library.file);
            if (c == EOF) break;
            found.data += char(c);
        }
        return found;
    }

    ScratchDir scratch;
    EnterDir enter{scratch.path};
    LibraryFile library{};
};

// Offsets: "first" header at 0, data at 10; "rum.3ds" at 13, data 25; "" at 30, data 35; "empty" at
// 35, data 45; "dup" at 45, data 53; "dup" at 55, data 63; "last" at 65, data 74 up to the end, 78.
const std::vector<LibraryEntry> sample = {
    {"first", bytesOf("abc")}, {"rum.3ds", bytesOf("scene")}, {"", bytesOf("")},         {"empty", bytesOf("")},
    {"dup", bytesOf("11")},    {"dup", bytesOf("22")},        {"last", bytesOf("tail")},
};

TEST_F(LibraryReader, FindsEachEntryAtItsDataWithItsLength) {
    writeLibrary(sample);
    openLibrary(library, "lib");
    struct Case {
        const char* name;
        long offset;
        uint32_t length;
        const char* data;
    };
    const Case cases[] = {
        {"first", 10, 3, "abc"},  // the very first bytes of the file
        {"last", 74, 4, "tail"},  // data ending at the last byte
        {"rum.3ds", 25, 5, "scene"},
        {"dup", 53, 2, "11"},     // of two entries of one name, the first
        {"", 35, 0, ""},          // an empty name is a name like any other
        {"first", 10, 3, "abc"},  // after others, from the start again
    };
    for (const Case& c : cases) {
        Found found = lookUp(c.name);
        EXPECT_EQ(found.offset, c.offset) << c.name;
        EXPECT_EQ(found.length, c.length) << c.name;
        EXPECT_EQ(found.data, c.data) << c.name;
    }
}

TEST_F(LibraryReader, AnEmptyEntryLeavesTheStreamAtTheNextHeader) {
    writeLibrary(sample);
    openLibrary(library, "lib");
    seekEntry(library, "empty");
    EXPECT_EQ(library.entryLength, 0u);
    EXPECT_EQ(std::ftell(library.file), 45);
    EXPECT_EQ(std::fgetc(library.file), 'd');  // "dup"
}

TEST_F(LibraryReader, TheSameLookupTwiceGivesTheSamePositionEvenAfterReading) {
    writeLibrary(sample);
    openLibrary(library, "lib");
    Found once = lookUp("rum.3ds");
    std::fgetc(library.file);  // a decoder moved on
    Found twice = lookUp("rum.3ds");
    EXPECT_EQ(once.offset, twice.offset);
    EXPECT_EQ(once.data, twice.data);
}

TEST_F(LibraryReader, ComparesNamesExactlyAndReportsEveryOtherNameAsMissing) {
    writeLibrary(sample);
    openLibrary(library, "lib");
    for (const char* name : {"rum", "RUM.3DS", "Rum.3ds", "rum.3ds ", "firs", "lastx", "nothing"}) {
        FatalExit report = expectFatal([&] { seekEntry(library, name); });
        EXPECT_EQ(report.code, -1);
        EXPECT_EQ(report.caption, "TORVEL LIBRARY ERROR");
        EXPECT_EQ(report.text, std::string("File not found : ") + name);
    }
}

TEST_F(LibraryReader, ANotFoundReportOfAVeryLongNameIsCutToItsBuffer) {
    writeLibrary(sample);
    openLibrary(library, "lib");
    std::string name(400, 'n');
    FatalExit report = expectFatal([&] { seekEntry(library, name.c_str()); });
    EXPECT_EQ(report.text, "File not found : " + name.substr(0, 180 - 1 - 17));
}

// A library cut short inside an entry that is skipped ends the scan as "not found", with where the
// library was cut; the entry that is asked for is found even when its own data is cut short (its
// decoder meets the end).
TEST_F(LibraryReader, TruncatedLibraries) {
    std::vector<uint8_t> whole = libraryBytes({{"one", bytesOf("12345")}, {"two", bytesOf("abcdef")}});
    struct Case {
        const char* what;
        size_t keep;
        const char* name;
        const char* report;  // nullptr: found
    };
    // "one": header 0..7, data 8..12; "two": header 13..20, data 21..26.
    const Case cases[] = {
        {"inside the second name", 15, "two",
         "File not found : two (the library is cut short inside the entry name at offset 13)"},
        {"inside a skipped length", 6, "two",
         "File not found : two (the library is cut short inside the length of entry \"one\" at offset 0)"},
        {"inside skipped data", 10, "two",
         "File not found : two (the library is cut short: entry \"one\" at offset 0 claims 5 bytes, 2 remain)"},
        {"inside the wanted entry's data", 24, "two", nullptr},
        {"inside the wanted entry's length", 18, "two", nullptr},
        {"an empty file", 0, "one", "File not found : one"},
        {"right after an entry", 13, "two", "File not found : two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.keep)));
        openLibrary(library, "lib");
        if (!c.report) {
            seekEntry(library, c.name);
        } else {
            FatalExit report = expectFatal([&] { seekEntry(library, c.name); });
            EXPECT_EQ(report.text, c.report);
        }
        closeLibrary(library);
    }
}

// Data of a skipped entry is read through the stream's buffer, not sought past one entry at a
// time, and a large entry is sought past with the same check of what the file holds.
TEST_F(LibraryReader, LargeAndManyEntriesAreSkippedAndCutOnesReported) {
    std::vector<LibraryEntry> entries(20000, LibraryEntry{"", {}});
    entries.push_back({"big", std::vector<uint8_t>(3u << 20, 7)});
    entries.push_back({"wanted", bytesOf("here")});
    std::vector<uint8_t> bytes = libraryBytes(entries);
    writeRaw(bytes);
    openLibrary(library, "lib");
    EXPECT_EQ(lookUp("wanted").data, "here");
    closeLibrary(library);

    // Cut 1020 bytes: the 15 of "wanted" and 1005 of the big entry's data.
    bytes.resize(bytes.size() - 1020);
    writeRaw(bytes);
    openLibrary(library, "lib");
    FatalExit report = expectFatal([&] { seekEntry(library, "wanted"); });
    EXPECT_EQ(report.text, "File not found : wanted (the library is cut short: entry \"big\" at offset 100000 claims "
                           "3145728 bytes, 3144723 remain)");
}

// A folder, a FIFO or a device as the library is refused at open: a FIFO is never read, so that
// the demo cannot hang on it.
TEST_F(LibraryReader, AnythingButARegularFileIsRefusedAtOpen) {
    for (const SpecialKind& special : makeableSpecialKinds()) {
        std::string name = std::string("node-") + special.kind;
        ASSERT_TRUE(makeSpecialFile(scratch.file(name), special.kind));
        FatalExit report = expectFatal([&] { openLibrary(library, name.c_str()); });
        EXPECT_EQ(report.code, -1);
        EXPECT_EQ(report.text, "cannot open library: " + name + " is " + special.phrase + ", not a regular file");
    }
}

TEST_F(LibraryReader, NamesOfNineteenBytesFitAndLongerOnesAreRefused) {
    std::string fits(19, 'a');
    writeLibrary({{"x", bytesOf("1")}, {fits, bytesOf("2")}, {std::string(20, 'b'), bytesOf("3")}});
    openLibrary(library, "lib");
    EXPECT_EQ(lookUp(fits.c_str()).data, "2");

    // Scanning on for a later name meets the 20-byte name after 7 + 25 bytes.
    FatalExit report = expectFatal([&] { seekEntry(library, "later"); });
    EXPECT_EQ(report.code, -1);
    EXPECT_EQ(report.text, "entry name longer than 19 bytes at offset 32 of lib");
}

TEST_F(LibraryReader, LibraryFileNamesOfNineteenCharactersFitAndLongerOnesAreRefused) {
    std::string fits(19, 'l');
    writeLibrary(sample, fits);
    openLibrary(library, fits.c_str());
    EXPECT_EQ(lookUp("last").data, "tail");
    closeLibrary(library);

    std::string tooLong(20, 'l');
    writeLibrary(sample, tooLong);
    FatalExit report = expectFatal([&] { openLibrary(library, tooLong.c_str()); });
    EXPECT_EQ(report.code, -1);
    EXPECT_EQ(report.caption, "TORVEL LIBRARY ERROR");
    EXPECT_EQ(report.text, "library file name longer than 19 characters: " + tooLong);
}

TEST_F(LibraryReader, AMissingLibraryAndAVanishedOneAreReported) {
    FatalExit missing = expectFatal([&] { openLibrary(library, "nothing"); });
    EXPECT_EQ(missing.code, -1);
    EXPECT_EQ(missing.caption, "TORVEL LIBRARY ERROR");
    EXPECT_EQ(missing.text, "cannot open library: nothing: No such file or directory");

    writeLibrary(sample);
    openLibrary(library, "lib");
    std::remove("lib");
    FatalExit vanished = expectFatal([&] { seekEntry(library, "first"); });
    EXPECT_EQ(vanished.code, -1);
    EXPECT_EQ(vanished.text, "cannot rewind library: lib: No such file or directory");
}

}  // namespace
