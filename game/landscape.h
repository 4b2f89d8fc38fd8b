// The landscape: loading its file into the height tables, and the world strips.
#pragma once

#include <cstdint>
#include <string>

#include "landscape_file.h"
#include "types.h"

namespace qav {

struct Game;

void AllocHeightTable(Game& g);
void FreeHeightTable(Game& g);
// `shownAs`, when not empty, is how its messages name `landFile`.
void LoadLandscape(Game& g, const std::string& landFile, const std::string& shownAs = "");

void AllocStrips(Game& g);
void ClearStrips(Game& g);
void FreeStrips(Game& g);
void VStripLine(Game& g, int16_t x, int16_t y1, int16_t y2, int16_t color, int16_t mode);
void RenderLandScape(Game& g);
void MakeStars(Game& g);

// Checked access to the tables and strips: an index outside the world is a run-time error.
uint8_t& HeightAt(Game& g, int32_t column);
uint8_t& WaterAt(Game& g, int32_t column);
uint8_t& StripAt(Game& g, int32_t row, int32_t column);

}  // namespace qav
