#include "pictures.h"

#include "main.h"

namespace qav {

// Placeholder bodies until the picture work lands.
int16_t FImageSize(int16_t, int16_t, int16_t, int16_t) { return 0; }
uint16_t PicRecordSize(int16_t, int16_t) { return 0; }
void GenLoadPic(Game&, const std::string&, int16_t, PicHandle& where) { where = nullptr; }
void EncodeRLE(Game&, PicHandle&, uint16_t) {}
void ShowImageRLE(Game&, const uint8_t*, int16_t, int16_t, int16_t, int16_t) {}
void FreePic(Game&, PicHandle) {}

}  // namespace qav
