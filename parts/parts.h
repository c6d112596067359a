// The thirteen demo parts in timeline order: a load step and a draw step each. The timeline calls
// them; drawPart1 runs loadPart1 itself on the very first call.
#pragma once

#include "demo/demo.h"

void loadPart1();
void drawPart1();
void loadPart2();
void drawPart2();
void loadPart3();
void drawPart3();
void loadPart4();
void drawPart4();
void loadPart5();
void drawPart5();
void loadPart6();
void drawPart6();
void loadPart7();
void drawPart7();
void loadPart8();
void drawPart8();
void loadPart9();
void drawPart9();
void loadPart10();
void drawPart10();
void loadPart11();
void drawPart11();
void loadPart12();
void drawPart12();
void loadPart13();
void drawPart13();

// What the runtime knows of a set of parts: the thirteen load and draw steps in timeline order and
// the exit step's release of what the parts keep between them. The demo installs demoPartTable;
// tests and the stand-in program install tables of their own.
struct PartSteps {
    void (*load)();
    void (*draw)();
};

struct PartTable {
    PartSteps parts[demoPartCount];
    void (*release)();
};

extern const PartTable demoPartTable;

// Frees the 16384-byte plasma buffer of parts 2 and 9 (null before part 2 has loaded); called by
// the exit step.
void freePlasmaGrid();
