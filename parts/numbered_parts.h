// A part table made of one load and one draw function for all thirteen parts, each called with the
// part's number: the stand-in program's parts and the test programs' parts are written this way.
// What every part set does the same is done here: part 1's load starts the frame-rate count, and
// part 1's draw runs that load itself on the very first call, as the demo's own part 1 does.
#pragma once

#include <utility>

#include "music/music.h"
#include "parts/parts.h"
#include "parts/timeline_state.h"

namespace numbered {

template <void (*Load)(int), int Part>
void loadStep() {
    if (Part == 1) startFrameRate();
    Load(Part);
}

template <void (*Load)(int), void (*Draw)(int), int Part>
void drawStep() {
    if (Part == 1 && stepIndex == 0) {
        loadStep<Load, 1>();
        stepIndex = 1;
    }
    Draw(Part);
}

template <void (*Load)(int), void (*Draw)(int), int... Index>
constexpr PartTable table(void (*release)(), std::integer_sequence<int, Index...>) {
    return PartTable{{{loadStep<Load, Index + 1>, drawStep<Load, Draw, Index + 1>}...}, release};
}

}  // namespace numbered

// The table whose part k runs load(k) for its load step and draw(k) for each frame.
template <void (*Load)(int), void (*Draw)(int)>
constexpr PartTable numberedPartTable(void (*release)()) {
    return numbered::table<Load, Draw>(release, std::make_integer_sequence<int, demoPartCount>());
}
