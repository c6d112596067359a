// The run-up: the demo from its start to a later time on the virtual clock, without showing or
// sounding it, so that what follows starts from every part's state as a full run leaves it (the
// part-time chain, part 1's reveals, the scenes that later parts draw again). Play from a time and
// a capture of a span both begin with it.
#pragma once

#include <cstdint>

#include "runtime/virtual_clock.h"

// Runs the timeline on the virtual clock of a begun offscreen run or virtual clock until the
// first frame that starts at or after `ms` is the next one to draw (or the demo has ended).
// Every step of every part runs exactly as in a full run, with the same state changes in GL; only
// the picture is not made: the renderer sends no geometry (renderSendsGeometry, which leaves GL
// as the full draw would), the rest goes to a 1 x 1 viewport with a 1 x 1 scissor and rasteriser
// discard (so that the parts' clears and overlays cost nothing either), and the run's frame and
// audio hooks never see these frames. The viewport, the scissor box and test, discard and geometry
// are put back before the first frame after the run-up is drawn. Load steps on the way take no time, as on any virtual clock.
// When the run-up's last step goes on to draw the first frame after it (a part's load follows
// its predecessor's last frame in one step), that frame is drawn and presented as any other: the
// run then stands one frame further on.
void runUpTo(int64_t ms);

// The virtual frame rate of play's run-up to `ms`: 60 frames a second while that stays short, fewer
// for a run-up deep into the demo (5 at the least), so that it takes about 1000 frames: with
// llvmpipe's rasteriser threads every glFlush of an overlay waits for all of them, even at 1 x 1,
// and a run-up to part 10 at 60 would take over 10 s. Whatever the rate, every part's state at `ms`
// is that of a full run at it (the part starts differ by less than a frame); part 1, whose
// reveals count beats frame by frame, always runs up at 60.
FrameRate playRunUpRate(int64_t ms);
