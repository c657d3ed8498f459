#include "board/puzzle_generator.h"

// The save file's owner arrives with the save slots; until then a board is not written anywhere
// and nothing is restored.
void PuzzleGenerator::SaveFile() {}
void PuzzleGenerator::LoadFile(int) {}
