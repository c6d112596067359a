/*
 * Runs ffprobe or ffmpeg on a video and turns the printed output into stream records, a duration
 * or raw bytes. Each probe or decode starts its own process and shares no state with the others. A
 * non-zero exit code comes back as an empty result or -1, so callers must check for that before
 * using the data.
 */
#include "tests/capture/probe.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/process.h"

std::vector<ProbedStream> probeStreams(const std::string& path) {
    ProcessResult probed = runProcess({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                       "stream=codec_type,codec_name,nb_read_frames,duration", "-of", "csv=p=0", path},
                                      "/", {}, 120.0);
    std::vector<ProbedStream> streams;
    if (probed.exitCode != 0) return streams;
    std::istringstream lines(probed.out);
    std::string line;
    while (std::getline(lines, line)) {
        // codec_name,codec_type,duration,nb_read_frames in ffprobe's own order of the fields
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ',')) fields.push_back(field);
        // Blank or short lines are skipped, as fields 0 to 3 are read below.
        if (fields.size() < 4) continue;
        ProbedStream stream;
        stream.codec = fields[0];
        stream.type = fields[1];
        // Without this test atof would turn "N/A" into 0, which looks like a real duration.
        stream.seconds = fields[2] == "N/A" ? -1 : std::atof(fields[2].c_str());
        stream.frames = fields[3] == "N/A" ? -1 : std::atol(fields[3].c_str());
        streams.push_back(stream);
    }
    return streams;
}

double probeDuration(const std::string& path) {
    ProcessResult probed =
        runProcess({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}, "/");
    if (probed.exitCode != 0 || probed.out.empty() || probed.out[0] == 'N') return -1;
    return std::atof(probed.out.c_str());
}

// Returns the first match, pointing into the caller's vector, so that vector must outlive the
// pointer and stay unchanged.
const ProbedStream* findStream(const std::vector<ProbedStream>& streams, const std::string& type) {
    for (const ProbedStream& stream : streams)
        if (stream.type == type) return &stream;
    return nullptr;
}

std::string decodeMusic(const std::string& path) {
    ProcessResult decoded = runProcess({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "s16le", "-"}, "/", {}, 120.0);
    return decoded.exitCode == 0 ? decoded.out : "";
}

// Each pixel takes 3 bytes with no padding: at 320x240, frame n starts at byte n * 230400.
std::string decodeToRgb(const std::string& path) {
    ProcessResult decoded = runProcess(
        {"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, "/", {}, 120.0);
    return decoded.exitCode == 0 ? decoded.out : "";
}
