/*
 * Ties the reader targets to libFuzzer through a table of names and functions. libFuzzer calls the
 * initializer once before any input; it picks one table entry from the command line and keeps it
 * in a shared pointer. Each input then goes to that entry, so one process fuzzes a single reader.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_targets.h"

namespace qtx::fuzz {

const TFuzzTarget kTargets[] = {
    {"png", FuzzPng},
    {"jpeg", FuzzJpeg},
    {"gif", FuzzGif},
    {"gif_transparency", FuzzGifTransparency},
    {"tiff", FuzzTiff},
    {"bmp", FuzzBmp},
    {"ico", FuzzIco},
    {"metafile", FuzzMetafile},
    {"container", FuzzContainer},
    {"document_open", FuzzDocumentOpen},
    {"undo_snapshot", FuzzUndoSnapshot},
    {"old_container", FuzzOldContainer},
    {"exchange_stream", FuzzExchangeStream},
    {"exchange_bmp", FuzzExchangeBmp},
    {"hand_off", FuzzHandOff},
    {"sister_exchange", FuzzSisterExchange},
    {"gradient_string", FuzzGradientString},
    {"gradient_presets", FuzzGradientPresets},
    {"ini", FuzzIni},
    {"number_text", FuzzNumberText},
    {"tool_file", FuzzToolFile},
    {"gallery_list", FuzzGalleryList},
    {"gallery_macro", FuzzGalleryMacro},
    {"stage_list", FuzzStageList},
    {"effect_defaults", FuzzEffectDefaults},
    {"library_account", FuzzLibraryAccount},
    {"base_palette_list", FuzzBasePaletteList},
    {"user_tools", FuzzUserTools},
    {"model_3ds", Fuzz3ds},
    {"plugin_module", FuzzPluginModule},
    {"plugin_parameters", FuzzPluginParameters},
    {"messages", FuzzMessages},
    {"file_sizes", FuzzFileSizes},
};
const size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];

// Built on the first call and then shared by every later input of the process.
const TScratchFolder& Scratch() {
  static const TScratchFolder folder;
  return folder;
}

namespace {
const TFuzzTarget* gTarget = nullptr;
}  // namespace

}  // namespace qtx::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace qtx::fuzz;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = (*argv)[i];
    if (std::strcmp(arg, "--list") == 0) {
      for (size_t t = 0; t < kTargetCount; ++t) std::printf("%s\n", kTargets[t].Name);
      std::exit(0);
    }
    // Other arguments are left to libFuzzer, which ignores those that start with two dashes. The 9
    // is the length of "--target=", so arg + 9 is the name; it must match whole, so "gif" does not
    // pick "gif_transparency".
    if (std::strncmp(arg, "--target=", 9) != 0) continue;
    for (size_t t = 0; t < kTargetCount; ++t)
      if (std::strcmp(arg + 9, kTargets[t].Name) == 0) gTarget = &kTargets[t];
  }
  if (!gTarget) {
    std::fprintf(stderr, "name the reader to fuzz with --target=NAME, one of:");
    for (size_t t = 0; t < kTargetCount; ++t) std::fprintf(stderr, " %s", kTargets[t].Name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The pointer is set here, since the initializer exits without a target. The view borrows
  // libFuzzer's bytes, which have no terminating zero.
  qtx::fuzz::gTarget->Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
