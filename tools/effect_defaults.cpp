// The factory defaults of the gallery's effect parameters, presetseffect.cfg,
// written from the gallery's control rows (their designed defaults), so the
// shipped file and the rows cannot disagree:
//
//   qtx_effect_defaults <resources folder>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "gallery/gallery_values.h"
#include "ini/ini_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qtx_effect_defaults <resources folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path file = std::filesystem::path(argv[1]) / qtx::kEffectDefaultsFile;
    qtx::WriteFileAtomic(file, qtx::EffectDefaultsBytes());
    std::printf("%s\n", file.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_effect_defaults: %s\n", e.what());
    return 1;
  }
  return 0;
}
