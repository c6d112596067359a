/*
 * Binds the demo's steps by position: entry 0 is part 1 and entry 12 is part 13, with the plasma
 * buffer's release last.
 */
#include "parts/parts.h"

const PartTable demoPartTable = {
    {
        {loadPart1, drawPart1},   {loadPart2, drawPart2},   {loadPart3, drawPart3},   {loadPart4, drawPart4},
        {loadPart5, drawPart5},   {loadPart6, drawPart6},   {loadPart7, drawPart7},   {loadPart8, drawPart8},
        {loadPart9, drawPart9},   {loadPart10, drawPart10}, {loadPart11, drawPart11}, {loadPart12, drawPart12},
        {loadPart13, drawPart13},
    },
    freePlasmaGrid,
};
