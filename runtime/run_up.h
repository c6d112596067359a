// The run-up: the demo from its start to a later time on the virtual clock, without showing or
// sounding it, so that what follows starts from every part's state as a full run leaves it (the
// part-time chain, part 1's reveals, the scenes that later parts draw again). Play from a time and
// a capture of a span both begin with it.
#pragma once

#include <cstdint>

// Runs the timeline on the virtual clock of a begun offscreen run or virtual clock until the
// first frame that starts at or after `ms` is the next one to draw (or the demo has ended).
// Every step of every part runs exactly as in a full run, with the same GL calls; only the
// picture is not made: the run-up frames go to a 1 x 1 viewport with a 1 x 1 scissor (so that
// the parts' clears cost nothing either), and the run's frame and audio hooks never see them.
// The viewport, the scissor box and the scissor test are put back before the first frame after
// the run-up is drawn. Load steps on the way take no time, as on any virtual clock.
// When the run-up's last step goes on to draw the first frame after it (a part's load follows
// its predecessor's last frame in one step), that frame is drawn and presented as any other: the
// run then stands one frame further on.
void runUpTo(int64_t ms);
