// Position tracks of the key-frame section, read into keys; their tangents and their evaluation
// are in scene/keyframes.cpp.
#include "scene/keyframes.h"
#include "scene/reader.h"

void readPositionTrack(SceneReader& reader, Track& track) {
    track.flags = readU16(reader);
    uint8_t unused[8];
    readBytes(reader, unused, 8);
    uint32_t count = readU32(reader);
    // Every key takes at least 18 bytes: frame, spline flags and the value.
    if (uint64_t(count) * 18 > reader.chunk.end - reader.position)
        chunkError(reader, reader.chunk, "%u keys need at least %llu bytes, the chunk holds %u more", unsigned(count),
                   (unsigned long long)(uint64_t(count) * 18), unsigned(reader.chunk.end - reader.position));
    delete[] track.keys;
    track.keys = nullptr;
    track.keyCount = 0;
    track.keys = new Key[count]();
    track.keyCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        Key& key = track.keys[i];
        key.frame = readU32(reader);
        key.splineFlags = readU16(reader);
        // The file's spline values are consumed and dropped: tangents use zeros.
        for (int bit = 0; bit < 5; ++bit)
            if (key.splineFlags & (1u << bit)) readF32(reader);
        key.tension = key.continuity = key.bias = key.easeTo = key.easeFrom = 0.0f;
        float x = readF32(reader), y = readF32(reader), z = readF32(reader);
        key.value = toSceneAxes(x, y, z);
    }
    computeKeyTangents(track);
}
