// The fuzz targets: one per reader of outside data, all in one libFuzzer
// program that runs the target named by its --target=NAME argument (libFuzzer
// ignores arguments that start with "--"); --list lists them. An input may be refused with the
// reader's own error; anything else (a crash, a sanitizer report, another
// exception, a broken promise of the reader, too much memory or time) is a
// finding.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qtx::fuzz {

struct TFuzzTarget {
  const char* Name;
  void (*Run)(std::string_view input);
};

// Every target, in the order scripts/fuzz.sh runs them.
extern const TFuzzTarget kTargets[];
extern const size_t kTargetCount;

// Pictures are decoded within this budget, so that the run's memory limit
// catches any allocation the budget does not govern.
constexpr int64_t kPictureBudget = int64_t(16) << 20;

// Stops the run as a finding when a reader breaks a promise that the
// sanitizers cannot see.
inline void Expect(bool promiseKept) {
  if (!promiseKept) __builtin_trap();
}

// A folder of this process for the readers that take a file; removed at exit.
class TScratchFolder {
 public:
  TScratchFolder()
      : Path(std::filesystem::temp_directory_path() / ("qtx_fuzz_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(Path);
  }
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  // Writes the input to a file of the folder.
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = Path / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
  }
  const std::filesystem::path Path;
};

const TScratchFolder& Scratch();

void FuzzPng(std::string_view input);
void FuzzOldContainer(std::string_view input);
void FuzzJpeg(std::string_view input);
void FuzzGif(std::string_view input);
void FuzzTiff(std::string_view input);
void FuzzBmp(std::string_view input);
void FuzzIco(std::string_view input);
void FuzzMetafile(std::string_view input);
void FuzzContainer(std::string_view input);
void FuzzDocumentOpen(std::string_view input);
void FuzzUndoSnapshot(std::string_view input);
void FuzzExchangeStream(std::string_view input);
void FuzzExchangeBmp(std::string_view input);
void FuzzHandOff(std::string_view input);
void FuzzGradientString(std::string_view input);
void FuzzGradientPresets(std::string_view input);
void FuzzIni(std::string_view input);
void FuzzNumberText(std::string_view input);
void FuzzToolFile(std::string_view input);
void FuzzGalleryList(std::string_view input);
void FuzzGalleryMacro(std::string_view input);
void FuzzStageList(std::string_view input);
void Fuzz3ds(std::string_view input);
void FuzzPluginModule(std::string_view input);
void FuzzSisterExchange(std::string_view input);
void FuzzPluginParameters(std::string_view input);
void FuzzGifTransparency(std::string_view input);
void FuzzUserTools(std::string_view input);
void FuzzBasePaletteList(std::string_view input);
void FuzzLibraryAccount(std::string_view input);
void FuzzEffectDefaults(std::string_view input);
void FuzzMessages(std::string_view input);
void FuzzFileSizes(std::string_view input);

}  // namespace qtx::fuzz
