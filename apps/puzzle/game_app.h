#pragma once

#include "puzzle/options.h"

// Runs the game with parsed options; returns the process exit code.
int RunGame(const Options& options);
