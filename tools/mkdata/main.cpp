// mkdata: builds the game's data files from the sources in data/.
//
//   mkdata palette   PALETTE.txt OUT.pal
//   mkdata picture   PALETTE.txt SPRITE.txt OUT.pic           one picture
//   mkdata turns     PALETTE.txt SPRITE.txt OUT.pic           32 bearings, 1 = as drawn
//   mkdata aircraft  PALETTE.txt SPRITE.txt RIGHT.pic LEFT.pic
//   mkdata landscape LANDSCAPE.txt OUT.bmp
//   mkdata dump      PALETTE.txt SPRITE.txt [right|left]      generated bearings as text
//   mkdata icon      PALETTE.txt SPRITE.txt SIZE OUT.png      a SIZE x SIZE desktop icon
//
// Every file is written whole or not at all (lib/output_file): a failed run leaves no half file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bmp.h"
#include "icon.h"
#include "landgen.h"
#include "output_file.h"
#include "palette.h"
#include "picfile.h"
#include "pictures.h"
#include "png_writer.h"
#include "rotate.h"
#include "sprite.h"

namespace {

using namespace mkdata;

constexpr int kBearings = 32;

// The pixel rows a record holds: the game's record size for the picture's header.
int RecordRows(const Image& img) {
  int s = qav::PicRecordSize(static_cast<int16_t>(img.w - 1), static_cast<int16_t>(img.h - 1));
  int rows = (s - 6) / img.w;
  if ((s - 6) % img.w != 0 || rows < img.h) {
    throw std::runtime_error("a " + std::to_string(img.w) + "x" + std::to_string(img.h) +
                             " picture does not fit the game's record size rule");
  }
  return rows;
}

std::vector<uint8_t> Records(const std::vector<Image>& pics) {
  std::vector<uint8_t> out;
  for (const Image& p : pics) {
    auto rec = PictureRecord(p, static_cast<int16_t>(p.h - 1), RecordRows(p));
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

// The left-hand set: picture i of the left set has its nose along (i + 15) x 11.25 degrees and
// shows the aircraft the other way up; it is the mirror image of right-hand picture 2 - i.
std::vector<Image> LeftSet(const std::vector<Image>& right) {
  std::vector<Image> left;
  for (int i = 1; i <= kBearings; ++i) {
    int j = ((2 - i) % kBearings + kBearings) % kBearings;  // 0 stands for 32
    left.push_back(MirrorX(right[(j == 0 ? kBearings : j) - 1]));
  }
  return left;
}

constexpr int kMaxIconSize = 1024;

int IconSize(const std::string& text) {
  const bool digits = !text.empty() && text.size() <= 4 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int size = digits ? std::stoi(text) : 0;
  if (size < 1 || size > kMaxIconSize) {
    throw std::runtime_error("the icon size must be a whole number from 1 to " +
                             std::to_string(kMaxIconSize) + ", not \"" + text + "\"");
  }
  return size;
}

// Written whole or not at all, like the data files.
void WriteIcon(const std::string& path, const Image& icon, const Palette& pal) {
  std::string error;
  if (!qav::WritePngRgba(path, IconRgba(icon, pal), icon.w, icon.h, error))
    throw std::runtime_error(error);
}

int Usage() {
  std::cerr << "usage:\n"
               "  mkdata palette   PALETTE.txt OUT.pal\n"
               "  mkdata picture   PALETTE.txt SPRITE.txt OUT.pic\n"
               "  mkdata turns     PALETTE.txt SPRITE.txt OUT.pic\n"
               "  mkdata aircraft  PALETTE.txt SPRITE.txt RIGHT.pic LEFT.pic\n"
               "  mkdata landscape LANDSCAPE.txt OUT.bmp\n"
               "  mkdata dump      PALETTE.txt SPRITE.txt [right|left]\n"
               "  mkdata icon      PALETTE.txt SPRITE.txt SIZE OUT.png\n";
  return 2;
}

int Run(const std::vector<std::string>& a) {
  if (a.empty()) return Usage();
  const std::string& cmd = a[0];
  if (cmd == "palette" && a.size() == 3) {
    qavlib::WriteFile(a[2], ReadPalette(a[1]).Bytes());
  } else if (cmd == "picture" && a.size() == 4) {
    Sprite s = ReadSprite(a[2], ReadPalette(a[1]));
    qavlib::WriteFile(a[3], Records({s.image}));
  } else if (cmd == "turns" && a.size() == 4) {
    Sprite s = ReadSprite(a[2], ReadPalette(a[1]));
    qavlib::WriteFile(a[3], Records(RotationSet(s, kBearings)));
  } else if (cmd == "aircraft" && a.size() == 5) {
    Sprite s = ReadSprite(a[2], ReadPalette(a[1]));
    auto right = RotationSet(s, kBearings);
    qavlib::WriteFile(a[3], Records(right));
    qavlib::WriteFile(a[4], Records(LeftSet(right)));
  } else if (cmd == "landscape" && a.size() == 3) {
    Landscape land = MakeLandscape(ReadLandParams(a[1]));
    qavlib::WriteFile(a[2], EncodeBmp(land.picture));
  } else if (cmd == "dump" && (a.size() == 3 || a.size() == 4)) {
    Sprite s = ReadSprite(a[2], ReadPalette(a[1]));
    auto set = RotationSet(s, kBearings);
    if (a.size() == 4 && a[3] == "left") set = LeftSet(set);
    for (size_t i = 0; i < set.size(); ++i) {
      std::cout << "touchup " << i + 1 << "   # " << i * 360.0 / kBearings << " degrees\n"
                << ImageToText(set[i], s) << "end\n";
    }
  } else if (cmd == "icon" && a.size() == 5) {
    const int size = IconSize(a[3]);
    const Palette pal = ReadPalette(a[1]);
    const Sprite s = ReadSprite(a[2], pal);
    Image icon;
    try {
      icon = FitIcon(s.image, size);
    } catch (const std::invalid_argument& e) {
      throw std::runtime_error(a[2] + ": " + e.what());
    }
    WriteIcon(a[4], icon, pal);
  } else {
    return Usage();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "mkdata: " << e.what() << "\n";
    return 1;
  }
}
