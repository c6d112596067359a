// --edit: the demo as a tool for the people who make its scenes, pictures and music. It plays as
// usual, and besides: Space pauses and resumes (picture, music and clock), Left and Right seek five
// seconds, Page Up and Page Down go to the previous and next part's start, Home to the start, '.'
// steps one frame while paused, 'h' hides the readout (part, time, frame rate, drawing size) drawn
// at the picture's corner. Every seek runs the demo up from its start on the virtual clock, as
// --from does, so each part is as a full run leaves it. When "3d" or the music changes on disk,
// everything is reloaded and run up to the time on screen; one that does not load is reported in
// the readout and on standard error, and the last one that did plays on.
#pragma once

#include "runtime/runtime.h"

// Before initMusic: the data files are read from private copies from now on, so that a file being
// rewritten on disk never reaches a load step half written.
void prepareEditing();

// After the window, initGlState and initWindowView: runs the window's loop with the editing keys;
// returns when the window is closed.
void runEditing(const CommandLine& options);
