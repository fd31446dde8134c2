// Readers of outside files on generated files of growing size (1, 4, 16 and
// 64 MB): the INI text by sections, the document container by layers, the
// text lists (tool palette, language file, stage list, gallery list,
// gradient presets) by lines. Counter s_per_MB is the time per megabyte read:
// it stays flat as the files grow when a reader is linear, and grows with
// them when it is not. Message box texts of 64 KB to 16 MB are put into
// French, and into a hostile language (s_per_KB, flat likewise), and a
// metafile's embedded bitmap is decoded with its peak memory counted.
// Documents of 256 to 16384 empty layers are opened as the program opens
// them (s_per_layer, flat likewise), sparse files of zeros of 3 and 20 GiB
// named as documents are refused (peak_MiB, at most 100), and documents of
// three large layers opened (peak_per_document, about 1).
//
// The hostile files of the shared fixtures (a 20,000-section INI text, a
// 2,000-layer container, a user's preset store of 16,000 sections) are timed
// when their folder is there (QTX_HOSTILE_FIXTURES, else
// ../shared/fixtures/hostile beside the source tree); files of the same shape
// are generated and timed in any case. Each should load in well under 0.1 s.
//
// 3DS objects of faces on the same corners, of a cone's tip and of two
// normals alternating on one corner are read (s_per_face, flat), a
// translated text is looked up in tables of growing size (flat), and PNG and
// GIF pictures are opened as documents with their peak memory over the
// picture's size counted (at most 2.5). The small files of the slow fixtures
// (QTX_SLOW_FIXTURES, else ../shared/fixtures/slow) are read when there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_once.h"
#include "codecs/gif_codec.h"
#include "codecs/jpeg_codec.h"
#include "costly_objects.h"
#include "codecs/metafile_codec.h"
#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "document/document.h"
#include "document/document_container.h"
#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "document/layer_commands.h"
#include "document/layer_palette_model.h"
#include "document/picture_helpers.h"
#include "document/view_composite.h"
#include "engine/texture_parameters_state.h"
#include "gallery/gallery_list.h"
#include "ini/ini_file.h"
#include "metafile_writer.h"
#include "services/language_manager.h"
#include "services/message_texts.h"
#include "services/translated_text.h"
#include "stream/byte_stream.h"
#include "text/text_codec.h"
#include "textures/preset_store.h"
#include "textures/stage_list.h"
#include "textures/tool_palette_list.h"
#include "tools/model_3ds.h"
#include "tools/model_3ds_writer.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMB = size_t(1) << 20;

struct TScratch {
  fs::path Dir = fs::temp_directory_path() / ("qtx_bench_readers_" + std::to_string(::getpid()));
  TScratch() { fs::create_directories(Dir); }
  ~TScratch() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

const TScratch& Scratch() {
  static const TScratch scratch;
  return scratch;
}

fs::path WriteFile(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return file;
}

// Repeats make(i) for i = 0, 1, ... until the text holds `bytes` bytes.
template <typename Make>
std::string Grow(size_t bytes, Make make) {
  std::string text;
  text.reserve(bytes + 256);
  for (int i = 0; text.size() < bytes; ++i) text += make(i);
  return text;
}

// Times read() per iteration and reports the time per megabyte of `bytes`.
template <typename Read>
void TimeReader(benchmark::State& state, size_t bytes, Read read) {
  for (auto _ : state) read();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["MB"] = double(bytes) / double(kMB);
  state.counters["s_per_MB"] = benchmark::Counter(double(bytes) / double(kMB),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

size_t SizeArg(const benchmark::State& state) { return size_t(state.range(0)) * kMB; }

// ------------------------------------------------------------------ INI text

std::string IniSection(int i) {
  return "[S" + std::to_string(i) + "]\r\nP1=" + std::to_string(i) + "\r\nName=Section " + std::to_string(i) + "\r\n";
}

// Loads the file within a text file's bound and reads one key of every
// section, as the preset store does (a settings file's own bound is lower
// than the largest files here).
void ReadIniFile(const fs::path& file) {
  TMemIniFile ini;
  ini.LoadFromBytes(ReadTextFileBytes(file));
  int64_t sum = 0;
  for (const std::string& section : ini.ReadSections()) sum += ini.ReadInteger(section, "P1", 0);
  benchmark::DoNotOptimize(sum);
}

void BM_ReadIniSections(benchmark::State& state) {
  const std::string text = Grow(SizeArg(state), IniSection);
  const fs::path file = WriteFile(Scratch().Dir / "sections.ini", text);
  TimeReader(state, text.size(), [&] { ReadIniFile(file); });
}
BENCHMARK(BM_ReadIniSections)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

// 20,000 sections of one key each.
void BM_ReadIniHostileShape(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "[S" + std::to_string(i) + "]\r\nP1=1\r\n";
  const fs::path file = WriteFile(Scratch().Dir / "hostile.ini", text);
  TimeReader(state, text.size(), [&] { ReadIniFile(file); });
}
BENCHMARK(BM_ReadIniHostileShape)->Unit(benchmark::kMillisecond);

// -------------------------------------------------------------- preset store

// The shipped store of the source tree.
fs::path ShippedPresets() { return fs::path(QTX_SOURCE_DIR) / "resources" / kPresetStoreFile; }

// What the program does at start with a user's copy of the store: the preset
// list (the shipped sections, then the user's own) and its first section read.
void OpenPresetStore(const fs::path& userFile) {
  TPropertiesForm form;
  form.SetStore(ShippedPresets(), userFile);
  benchmark::DoNotOptimize(form.ShownSection().size());
}

std::string UserPresetSection(int i) {
  return "[User preset " + std::to_string(i) + "]\r\nP1=1\r\nP2=2\r\nMap=a.jpg\r\n";
}

// A user's copy of 1,000 to 64,000 sections of its own (about 45 bytes each):
// the time per section stays flat when the list is made in linear time.
void BM_OpenPresetStoreSections(benchmark::State& state) {
  const int sections = int(state.range(0));
  std::string text;
  for (int i = 0; i < sections; ++i) text += UserPresetSection(i);
  const fs::path file = WriteFile(Scratch().Dir / "user_presets.cfg", text);
  TimeReader(state, text.size(), [&] { OpenPresetStore(file); });
  state.counters["sections"] = sections;
  state.counters["s_per_section"] = benchmark::Counter(
      double(sections), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenPresetStoreSections)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::RowMinTime(0.5));

// ----------------------------------------------------------------- container

void AppendBlock(TByteWriter& w, int side) {
  TBitmap32 b;
  b.SetSize(side, side);
  WriteBitmapBlock(w, b);
}

// A container of `layers` side x side layers, each with its position, name,
// visibility, blend mode and opacity keys; the preview is four bytes, which
// the reader skips.
std::string ContainerBytes(int layers, int side = 1) {
  TByteWriter w;
  w.Bytes(std::string_view("\xFF\xD8\xFF\xD9", 4));
  AppendBlock(w, 1);
  std::string keys = "[Info]\r\nQTX=" + std::to_string(QtxFormatVersion) + "\r\nLC=" + std::to_string(layers) + "\r\n";
  for (int n = 1; n <= layers; ++n) {
    AppendBlock(w, side);
    const std::string i = std::to_string(n);
    keys += "L" + i + "=0\r\nT" + i + "=0\r\nR" + i + "=1\r\nB" + i + "=1\r\nC" + i + "=0\r\nM" + i + "=255\r\nV" + i +
            "=1\r\nLN" + i + "=Layer " + i + "\r\n";
  }
  std::string bytes = w.Take();
  const uint32_t T = uint32_t(bytes.size());
  bytes += EncodeText(keys, TTextEncoding::Utf16LE, true);
  TByteWriter trailer;
  trailer.U32(4);
  trailer.U32(T);
  return bytes + trailer.Take();
}

void OpenContainer(const fs::path& file) {
  TDocument doc(Scratch().Dir);
  LoadTexture2(doc, file, false);
  benchmark::DoNotOptimize(doc.LayerCount());
}

void BM_OpenContainerLayers(benchmark::State& state) {
  // About 200 bytes a layer of 1 x 1 pixels; past the most layers a
  // document may have, that many layers of more pixels.
  const int layers = int(std::min<size_t>(SizeArg(state) / 200, kMaxLayers));
  const int side = int(std::sqrt(double(SizeArg(state) / size_t(layers) - 196) / 4));
  const std::string bytes = ContainerBytes(layers, side);
  const fs::path file = WriteFile(Scratch().Dir / "layers.qtx", bytes);
  TimeReader(state, bytes.size(), [&] { OpenContainer(file); });
  state.counters["layers"] = layers;
  state.counters["side"] = side;
}
BENCHMARK(BM_OpenContainerLayers)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

// The most layers a container may claim, each an empty block and no keys
// (256 KB): one layer object each, nothing more.
void BM_OpenContainerEmptyLayers(benchmark::State& state) {
  const int layers = kMaxLayers;
  TByteWriter w;
  w.Bytes(std::string_view("\xFF\xD8\xFF\xD9", 4));
  AppendBlock(w, 1);
  for (int n = 0; n < layers; ++n) AppendBlock(w, 0);
  std::string bytes = w.Take();
  const uint32_t T = uint32_t(bytes.size());
  bytes += EncodeText("[Info]\r\nLC=" + std::to_string(layers) + "\r\n", TTextEncoding::Utf16LE, true);
  TByteWriter trailer;
  trailer.U32(4);
  trailer.U32(T);
  bytes += trailer.Take();
  const fs::path file = WriteFile(Scratch().Dir / "empty_layers.qtx", bytes);
  TimeReader(state, bytes.size(), [&] { OpenContainer(file); });
}
BENCHMARK(BM_OpenContainerEmptyLayers)->Unit(benchmark::kMillisecond);

void BM_OpenContainerHostileShape(benchmark::State& state) {
  const std::string bytes = ContainerBytes(2000);
  const fs::path file = WriteFile(Scratch().Dir / "hostile.qtx", bytes);
  TimeReader(state, bytes.size(), [&] { OpenContainer(file); });
}
BENCHMARK(BM_OpenContainerHostileShape)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- text lists

void BM_ReadPaletteList(benchmark::State& state) {
  const std::string text = Grow(SizeArg(state), [](int i) {
    const std::string n = std::to_string(i);
    return "gal,Gallery " + n + "\r\ntlx,Box " + n + "\r\nbtn,0301042421,\"Copper " + n + "\",\"Copper " + n +
           "\",-1\r\nbtn,0241042422,\"Amber " + n + "\",\"Amber " + n + "\",-1\r\n";
  });
  const fs::path file = WriteFile(Scratch().Dir / kToolPaletteFile, text);
  TimeReader(state, text.size(), [&] {
    const std::vector<std::string> lines = ReadPaletteList(file);
    benchmark::DoNotOptimize(PaletteToolboxes(lines).size());
  });
}
BENCHMARK(BM_ReadPaletteList)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

void BM_ReadLanguageFile(benchmark::State& state) {
  const fs::path folder = Scratch().Dir / "languages";
  fs::create_directories(folder);
  const std::string text = "[$HEADER]\r\nLangName=Bench\r\nLangID=1036\r\n" + Grow(SizeArg(state), [](int i) {
                             const std::string n = std::to_string(i);
                             return "[TForm" + n + "]\r\nbOk" + n + ".Caption=&Valider " + n + "\r\nbOk" + n +
                                    ".Hint=Valider la fen\xC3\xAAtre " + n + "\r\n";
                           });
  WriteFile(folder / "bench.lng", text);
  TimeReader(state, text.size(), [&] {
    TLanguageManager languages;
    languages.ScanForLangFiles(folder, "*.lng", false);
    languages.SetLanguageID(1036);
    benchmark::DoNotOptimize(languages.LanguageID());
  });
}
BENCHMARK(BM_ReadLanguageFile)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

// A stage list holds at most kMaxStageLines lines: its lines grow instead.
void BM_ReadStageList(benchmark::State& state) {
  const size_t lineLength = SizeArg(state) / kMaxStageLines;
  const std::string text = Grow(SizeArg(state), [&](int i) {
    std::string line = "\"Stage " + std::to_string(i) + "=0,";
    line.resize(lineLength - 2, '7');
    return line + "\r\n";
  });
  const fs::path file = WriteFile(Scratch().Dir / "stages.txt", text);
  TimeReader(state, text.size(), [&] { benchmark::DoNotOptimize(LoadStageListFile(file).size()); });
}
BENCHMARK(BM_ReadStageList)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

void BM_ReadGalleryList(benchmark::State& state) {
  const fs::path folder = Scratch().Dir / "gallery";
  fs::create_directories(folder);
  const std::string text = Grow(SizeArg(state), [](int i) {
    const std::string n = std::to_string(i);
    return "[Category " + n + "]\r\nEffect " + n + "=1\r\nOther " + n + "=2001\r\nEffect " + n + "=3\r\n";
  });
  WriteFile(folder / "presetsfilter.cfg", text);
  TimeReader(state, text.size(), [&] {
    std::string error;
    benchmark::DoNotOptimize(LoadGalleryList(folder.string(), &error).EntryCount());
    if (!error.empty()) state.SkipWithError(error.c_str());
  });
}
BENCHMARK(BM_ReadGalleryList)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

void BM_ReadGradientPresets(benchmark::State& state) {
  const std::string text = Grow(SizeArg(state), [](int i) {
    return "Preset " + std::to_string(i) + "=$00FF0000,0;$0000FF00,0.5;$000000FF,1\r\n";
  });
  const fs::path file = WriteFile(Scratch().Dir / kGradientPresetFile, text);
  TimeReader(state, text.size(), [&] {
    TGradientPresetList list;
    list.LoadFromFile(file);
    benchmark::DoNotOptimize(list.Count());
  });
}
BENCHMARK(BM_ReadGradientPresets)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

// What every text reader pays before it parses anything: the file's bytes
// read, their lines checked and decoded. The other readers' time per MB is
// best read against this one: where it rises with the size, the memory the
// bytes pass through (no longer in the processor's caches, pages fresh from
// the system) costs more per MB, not the reader.
void BM_ReadTextBytes(benchmark::State& state) {
  const std::string text = Grow(SizeArg(state), [](int i) { return "Line " + std::to_string(i) + "=value\r\n"; });
  const fs::path file = WriteFile(Scratch().Dir / "bytes.txt", text);
  TimeReader(state, text.size(), [&] { benchmark::DoNotOptimize(DecodeText(ReadTextFileBytes(file)).Text.size()); });
}
BENCHMARK(BM_ReadTextBytes)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

// A file of one line longer than a text line may be is refused before it is
// decoded, at the cost of finding its line ends.
void BM_RefuseLongLine(benchmark::State& state) {
  const std::string text(SizeArg(state) + 1, 'x');
  const fs::path file = WriteFile(Scratch().Dir / "long.txt", text);
  TimeReader(state, text.size(), [&] {
    try {
      ReadPaletteList(file);
      state.SkipWithError("a long line was read");
    } catch (const EFileError&) {
    }
  });
}
BENCHMARK(BM_RefuseLongLine)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

// ---------------------------------------------------- translated messages

std::string SizeText(size_t bytes) { return std::to_string(bytes >> 10) + " KB"; }

// The time per KB of message, flat when the translation is linear.
void CountPerKB(benchmark::State& state, size_t bytes) {
  state.counters["KB"] = double(bytes) / 1024.0;
  state.counters["s_per_KB"] = benchmark::Counter(double(bytes) / 1024.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}

// A message box's text of 64 KB to 16 MB put into French: lines of the
// program's messages (some inside others, the 3DS reader's three deep) and
// lines that are none.
void BM_TranslateMessage(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) << 10;
  const std::string text = Grow(bytes, [](int i) {
    const std::string n = std::to_string(i);
    return "Load Error : File \"/pictures/holiday " + n + ".png\" is corrupted.\r\n"
           "Cannot read \"/pictures/" + n + "\": it is a folder\r\n"
           "Load Error : Cannot read \"/p/big" + n + ".png\": the file holds 20480 MiB, more than the 2112 MiB a "
           "picture file may hold (the memory limit for a picture is 1024 MiB)\r\n"
           "Msg: chunk 4110 at byte " + n + ": 12 vertices need 144 bytes at byte 46, but the chunk holds only 6 more\r\n"
           "A line that is no message " + n + "\r\n";
  });
  TranslationTable() = ReadLanguageConstants(fs::path(QTX_SOURCE_DIR) / "resources" / "Francais.lng");
  size_t made = 0;
  for (auto _ : state) made = TranslatedMessage(text).size();
  TranslationTable().clear();
  CountPerKB(state, text.size());
  state.counters["made_KB"] = double(made) / 1024.0;
}
BENCHMARK(BM_TranslateMessage)->RangeMultiplier(4)->Range(64, 16 << 10)->Unit(benchmark::kMillisecond)->MinTime(bench::RowMinTime(0.5));

// The same sizes in a hostile language: the text of a message nested in
// messages and that of a message without parts each repeat "%s" 131,072
// times, and the message's lines nest "Msg: " eight deep or are that
// message without parts. What is made stays within its bound (twice the
// message and 256 KiB), and the time per KB stays flat.
void BM_TranslateHostileMessage(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) << 10;
  std::string many;
  for (int i = 0; i < 131072; ++i) many += "%s";
  std::string nested;
  for (int level = 0; level < 8; ++level) nested += "Msg: ";
  const std::string text = Grow(bytes, [&](int i) {
    return nested + "x" + std::to_string(i) + "\r\nIncorrect Version\r\n";
  });
  TranslationTable() = {"SMsg_3dsMessage=" + many, "SMsg_3dsVersionCaption=" + many};
  size_t made = 0;
  for (auto _ : state) made = TranslatedMessage(text).size();
  TranslationTable().clear();
  CountPerKB(state, text.size());
  state.counters["made_KB"] = double(made) / 1024.0;
  if (made > MaxTranslatedMessageBytes(text.size()) + 3)
    state.SkipWithError(("the message grew to " + SizeText(made) + " from " + SizeText(text.size())).c_str());
}
BENCHMARK(BM_TranslateHostileMessage)->RangeMultiplier(4)->Range(64, 16 << 10)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------ a translated text

// One text looked up by its key in a language table of 1,000 to 1,250,000
// constants (a damaged language file of 117 MiB holds that many): the time a
// look-up takes stays flat when it goes by an index, not along the lines.
void BM_LookUpTranslation(benchmark::State& state) {
  const int entries = int(state.range(0));
  std::vector<std::string> lines;
  lines.reserve(size_t(entries));
  for (int i = 0; i < entries; ++i) lines.push_back("SMsg_" + std::to_string(i) + "=" + std::string(87, 'v'));
  TranslationTable() = std::move(lines);
  const std::string key = "SMsg_" + std::to_string(entries - 1);
  for (auto _ : state) benchmark::DoNotOptimize(TranslatedText(key, "English").size());
  TranslationTable().clear();
  state.counters["entries"] = entries;
}
BENCHMARK(BM_LookUpTranslation)->Arg(1000)->Arg(64000)->Arg(1250000)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------- a metafile's bitmap

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 without it.
int64_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key + ":")) return std::stoll(line.substr(key.size() + 1)) << 10;
  return -1;
}

// An enhanced metafile of 160 x 160 pixels that draws one 1-bit bitmap of
// side x side pixels over its whole frame (side 16000: a file of 32 MB whose
// picture takes 977 MiB, within the default budget). Counter peak_MiB is what
// the decode held at its peak above what the process held before it, and
// peak_per_picture that over the decoded picture's bytes: about 1 when the
// picture is decoded once and never copied. Above 1.5 the case fails (the
// fuzz step runs it at side 4000).
void BM_DecodeEmfBitmap(benchmark::State& state) {
  const int side = int(state.range(0));
  const test::metafile::TDib1 dib = test::metafile::Dib1(side, side, 0x5A);
  const std::string emf =
      test::metafile::TEmfWriter(160, 160).StretchDib(0, 0, 160, 160, side, side, dib.Info, dib.Bits).Finish();
  const double picture = double(side) * side * 4;
  double peak = 0;
  for (auto _ : state) {
    // The peak is counted from here (writing 5 resets it).
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = StatusBytes("VmRSS");
    TBitmap32 frame;
    DecodeMetafile(emf, frame);
    const int64_t high = StatusBytes("VmHWM");
    if (before < 0 || high < 0 || frame.Width() != 160) {
      state.SkipWithError("the metafile was not read, or the memory cannot be measured here");
      return;
    }
    peak = std::max(peak, double(high - before));
  }
  state.counters["file_MB"] = double(emf.size()) / double(kMB);
  state.counters["peak_MiB"] = peak / double(kMB);
  state.counters["peak_per_picture"] = peak / picture;
  if (peak > 1.5 * picture)
    state.SkipWithError(("decoding held " + std::to_string(int64_t(peak) >> 20) + " MiB at its peak for a picture of " +
                         std::to_string(int64_t(picture) >> 20) + " MiB")
                            .c_str());
}
BENCHMARK(BM_DecodeEmfBitmap)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ------------------------------------------- documents opened, large files

// A document of `layers` empty layers over a 1 x 1 background as the writer
// lays it out (32 KB for 4096: the reproducer that once took minutes to open).
std::string EmptyLayersDocument(int layers) {
  TByteWriter w;
  w.Bytes(std::string_view("\xFF\xD8\xFF\xD9", 4));
  AppendBlock(w, 1);
  for (int n = 0; n < layers; ++n) AppendBlock(w, 0);
  std::string bytes = w.Take();
  const uint32_t T = uint32_t(bytes.size());
  bytes += EncodeText("[Info]\r\nQTX=12120\r\nLC=" + std::to_string(layers) + "\r\n\r\n", TTextEncoding::Utf16LE, true);
  TByteWriter trailer;
  trailer.U32(4);
  trailer.U32(T);
  return bytes + trailer.Take();
}

// A document of `layers` empty layers opened as the program opens one: read
// from its file, then shown in the layer palette's rows. Counter s_per_layer
// is flat when opening is linear in the layers; a case whose open takes more
// than a second fails (not in a run of every row once, QTX_BENCH_ONCE, where
// the time is not judged).
void BM_OpenEmptyLayersShown(benchmark::State& state) {
  const int layers = int(state.range(0));
  const fs::path file = WriteFile(Scratch().Dir / "empty_layers_shown.qtx", EmptyLayersDocument(layers));
  double slowest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TDocument doc(Scratch().Dir);
    LoadTexture2(doc, file, false);
    TLayerPaletteModel palette;
    palette.FlagFocused = true;
    palette.InitLayerPalette(&doc, false);
    benchmark::DoNotOptimize(palette.LayerPanelList()->Count());
    slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["layers"] = layers;
  state.counters["s_per_layer"] = benchmark::Counter(double(layers), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
  if (slowest > 1.0 && !std::getenv("QTX_BENCH_ONCE"))
    state.SkipWithError(("opening " + std::to_string(layers) + " empty layers took " + std::to_string(slowest) + " s").c_str());
}
BENCHMARK(BM_OpenEmptyLayersShown)->RangeMultiplier(4)->Range(256, 16384)->Unit(benchmark::kMillisecond);

// The peak memory of a run of `read` above what the process held before it.
template <typename Read>
int64_t PeakOf(Read read) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t before = StatusBytes("VmRSS");
  read();
  const int64_t high = StatusBytes("VmHWM");
  return before < 0 || high < 0 ? -1 : high - before;
}

// A sparse file of zeros named as a document, of 3 GiB and 20 GiB (nothing
// is written to the disk): refused from its first bytes. Counter peak_MiB is
// what the refusal held at its peak; above 100 MiB the case fails.
void BM_RefuseSparseDocument(benchmark::State& state) {
  const fs::path file = Scratch().Dir / "zeros.qtx";
  WriteFile(file, "");
  fs::resize_file(file, uint64_t(state.range(0)) << 30);
  int64_t peak = 0;
  bool refused = true;
  for (auto _ : state) {
    peak = std::max(peak, PeakOf([&] {
      TDocument doc(Scratch().Dir);
      try {
        LoadTexture2(doc, file, false);
        refused = false;
      } catch (const ELoadError&) {
      }
    }));
  }
  fs::remove(file);
  state.counters["peak_MiB"] = double(peak) / double(kMB);
  if (!refused || peak < 0 || peak > int64_t(100 * kMB))
    state.SkipWithError(refused ? "the refusal held more than 100 MiB, or the memory cannot be measured here"
                                : "the file was taken for a document");
}
BENCHMARK(BM_RefuseSparseDocument)->Arg(3)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

// A real document of a background and three layers of side x side pixels
// (zeros, left sparse in the file), opened from its file. Counter
// peak_per_document is the open's peak memory over the document's pixels:
// about 1 when each block is read straight into its bitmap; above 1.5 the
// case fails (a file read whole first makes it 2).
void BM_OpenLargeLayers(benchmark::State& state) {
  const int side = int(state.range(0));
  const uint64_t block = uint64_t(side) * side * 4;
  const fs::path file = Scratch().Dir / "large_layers.qtx";
  {
    // The blocks' sides written at their places; the pixels between stay holes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write("\xFF\xD8\xFF\xD9", 4);
    uint64_t at = 4;
    for (int n = 0; n < 4; ++n, at += 8 + block) {
      TByteWriter sides;
      sides.Int32(side);
      sides.Int32(side);
      out.seekp(std::streamoff(at));
      out.write(sides.Data().data(), 8);
    }
    TByteWriter tail;
    tail.Bytes(EncodeText("[Info]\r\nQTX=12120\r\nLC=3\r\n", TTextEncoding::Utf16LE, true));
    tail.U32(4);
    tail.U32(uint32_t(at));
    out.seekp(std::streamoff(at));
    out.write(tail.Data().data(), std::streamsize(tail.Data().size()));
  }
  const double pixels = 4.0 * double(block);
  int64_t peak = 0;
  int opened = -1;
  for (auto _ : state) {
    peak = std::max(peak, PeakOf([&] {
      TDocument doc(Scratch().Dir);
      LoadTexture2(doc, file, false);
      opened = doc.LayerCount();
    }));
  }
  fs::remove(file);
  state.counters["peak_MiB"] = double(peak) / double(kMB);
  state.counters["peak_per_document"] = double(peak) / pixels;
  if (opened != 3 || peak < 0 || double(peak) > 1.5 * pixels)
    state.SkipWithError(opened != 3 ? "the document did not open"
                                    : "the open held more than 1.5 times the document's pixels, or the memory cannot be measured here");
}
BENCHMARK(BM_OpenLargeLayers)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);
// ------------------------------------------------------------- 3DS objects

// An object of `faces` copies of one face on the same three corners: every
// corner is shared by every face, so a reader that visits each face's
// neighbours one corner at a time does faces^2 work. Counter s_per_face
// stays flat when reading is linear (the 65535 faces of the largest object
// a 3DS face list holds among them).
std::string SameCorners3ds(int faces) {
  T3dsObject object{"Same corners", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {}};
  object.Faces.assign(size_t(faces), {0, 1, 2});
  return Compose3ds({object});
}

void Read3ds(benchmark::State& state, std::string_view bytes, int faces) {
  for (auto _ : state) {
    File3ds model;
    T3dsLoadReport report;
    Read3dsBytes(bytes, model, report);
    for (const auto& mesh : model.Meshes) mesh->CalcNormals(0.2f);
    benchmark::DoNotOptimize(model.Meshes.size());
  }
  state.counters["faces"] = faces;
  state.counters["s_per_face"] = benchmark::Counter(
      double(faces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Read3dsSameCorners(benchmark::State& state) {
  const int faces = int(state.range(0));
  Read3ds(state, SameCorners3ds(faces), faces);
}
BENCHMARK(BM_Read3dsSameCorners)->Arg(1000)->Arg(8000)->Arg(65535)->Unit(benchmark::kMillisecond);

// Faces on one corner whose equal normals do not come in runs: the tip of a
// flat cone, every face with a normal of its own, and faces on the same
// corners with two normals alternating. s_per_face stays flat when the
// neighbour sums are linear (the largest of each: the slow fixtures'
// cone_tip_65533.3ds and alternate_normals_65535.3ds, byte for byte).
void BM_Read3dsConeTip(benchmark::State& state) {
  const int faces = int(state.range(0));
  Read3ds(state, test::costly::ConeTip3ds(faces), faces);
}
BENCHMARK(BM_Read3dsConeTip)->Arg(1000)->Arg(8000)->Arg(65533)->Unit(benchmark::kMillisecond);

void BM_Read3dsAlternateNormals(benchmark::State& state) {
  const int faces = int(state.range(0));
  Read3ds(state, test::costly::AlternateNormals3ds(faces), faces);
}
BENCHMARK(BM_Read3dsAlternateNormals)->Arg(1000)->Arg(8000)->Arg(65535)->Unit(benchmark::kMillisecond);

// ------------------------------------------- a picture opened as a document

// Counts the peak of the process's memory from here on: VmRSS now, and
// Peak() the highest VmHWM above it since (writing 5 to clear_refs resets
// the high-water mark). Negative when the system cannot tell.
struct TMemoryPeak {
  int64_t Before;
  TMemoryPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    Before = StatusBytes("VmRSS");
  }
  int64_t Peak() const {
    const int64_t high = StatusBytes("VmHWM");
    return Before < 0 || high < 0 ? -1 : high - Before;
  }
};

// What opening a PNG or GIF does to a document and its window: the picture
// read into the background and shown, then moved into the layer over an
// empty transparent background and shown again, the window's pictures built
// as it builds them. `read` reads the file into the bitmap.
template <typename Read>
void OpenAsDocument(Read read) {
  TDocument doc(Scratch().Dir);
  TBitmap32 picture;
  read(picture);
  doc.Background.SwapPixels(picture);
  doc.Background.DrawMode = dmOpaque;
  TViewComposite view;
  view.Compose(doc, 1.0);
  BackgroundToLayer(doc);
  view.Compose(doc, 1.0);
  benchmark::DoNotOptimize(view.Picture().Bits());
}

// A picture of side x side pixels, opaque but for its first `clearRows`
// rows, which let the background through (their alpha 128).
TBitmap32 OpenedPicture(int side, int clearRows) {
  TBitmap32 b(side, side);
  for (int y = 0; y < side; ++y) {
    TColor32* row = b.ScanLine(y);
    const bool clear = y < clearRows;
    for (int x = 0; x < side; ++x)
      row[x] = Color32(uint8_t(x * 255 / side), uint8_t(y * 255 / side), uint8_t(((x ^ y) >> 4) | 0x80), clear ? 128 : 255);
  }
  return b;
}

// Opens the file `bytes` hold, `runs` times. Counter peak_per_picture is the
// memory held at the peak above what the process held before, over the
// picture's bytes: the decoded picture and the window's picture of it make
// 2. The case fails above `limit`.
template <typename Read>
void MeasureOpen(benchmark::State& state, int side, double limit, Read read) {
  const double picture = double(side) * side * 4;
  double peak = 0;
  for (auto _ : state) {
    const TMemoryPeak counting;
    OpenAsDocument(read);
    if (counting.Peak() < 0) {
      state.SkipWithError("the memory cannot be measured here");
      return;
    }
    peak = std::max(peak, double(counting.Peak()));
  }
  state.counters["peak_MiB"] = peak / double(kMB);
  state.counters["peak_per_picture"] = peak / picture;
  if (peak > limit * picture)
    state.SkipWithError(("opening held " + std::to_string(int64_t(peak) >> 20) + " MiB at its peak for a picture of " +
                         std::to_string(int64_t(picture) >> 20) + " MiB")
                            .c_str());
}

// An opaque PNG of 8000 x 8000 pixels (244 MiB decoded); fails above 2.5.
void BM_OpenPngAsDocument(benchmark::State& state) {
  const int side = int(state.range(0));
  const fs::path file = WriteFile(Scratch().Dir / "open.png", EncodePng(OpenedPicture(side, 0), 1));
  MeasureOpen(state, side, 2.5, [&](TBitmap32& b) { LoadPictureFile(file, b); });
}
BENCHMARK(BM_OpenPngAsDocument)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same as a GIF of that size with a transparent index (its pixels in
// 64 rows); fails above 2.5.
void BM_OpenGifAsDocument(benchmark::State& state) {
  const int side = int(state.range(0));
  TBitmap32 picture = OpenedPicture(side, 0);
  for (int y = side / 2; y < side / 2 + 64; ++y) picture.SetPixel(y, y, clBlack32);
  TGifWriteOptions options;
  options.Palette = TGifPalette::Web;
  options.Dither = TGifDither::NoDither;
  options.Transparent = true;
  options.TransparentColour = clBlack32;
  const fs::path file = WriteFile(Scratch().Dir / "open.gif", EncodeGif(picture, options));
  MeasureOpen(state, side, 2.5, [&](TBitmap32& b) { LoadGIF(file, b, false); });
}
BENCHMARK(BM_OpenGifAsDocument)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A PNG whose rows let the background through (1/8 of them, and all of
// them): where they do, the window keeps its picture over the
// checkerboard's white as well, up to a third picture for a picture
// transparent in every row. Reported; fails above 3.2.
void BM_OpenClearPngAsDocument(benchmark::State& state) {
  const int side = 8000, clearRows = int(state.range(0));
  const fs::path file = WriteFile(Scratch().Dir / "clear.png", EncodePng(OpenedPicture(side, clearRows), 1));
  MeasureOpen(state, side, 3.2, [&](TBitmap32& b) { LoadPictureFile(file, b); });
  state.counters["clear_rows"] = clearRows;
}
BENCHMARK(BM_OpenClearPngAsDocument)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ----------------------------------- large pictures opened as the program does

// The rows of its picture a document window 600 rows high reads to show a
// picture of `height` rows at `scale`, from its top.
std::vector<TRowSpan> WindowReads(int height, double scale) {
  constexpr int kWindowRows = 600;
  const int shown = std::max(1, int(height * scale + 0.5));
  return ViewReads(height, 0, shown, false, 0, std::min(shown, kWindowRows) - 1);
}

// Opens `file` as the program opens a picture named on its command line:
// read into a document, its window's pictures built at 100 % and again
// fitted into the window (600 rows), then, for a PNG or a GIF, the picture
// moved into a layer over an empty transparent background and the window's
// pictures built again, and the window redrawn.
void OpenAsProgram(const fs::path& file) {
  TDocument doc(Scratch().Dir);
  const TPictureKind kind = OpenPictureInto(doc, file, kDefaultPictureMemoryBudget, TBitmap32());
  const int height = doc.Background.Height();
  const double fit = std::min(1.0, 600.0 / std::max(height, 1));
  TViewComposite view;
  view.Compose(doc, 1.0, WindowReads(height, 1.0));
  view.Compose(doc, fit, WindowReads(height, fit));
  if (PictureOpensAsLayer(kind)) {
    BackgroundToLayer(doc);
    view.Compose(doc, fit, WindowReads(height, fit));
  }
  view.MakeWhite(doc, WindowReads(height, fit));
  benchmark::DoNotOptimize(view.Picture().Bits());
}

// A 16000 x 16000 picture (977 MiB decoded) in each format the program
// opens, made here and opened as the program opens it (OpenAsProgram).
// Counter peak_per_picture is the memory held at the peak above what the
// process held before, over the picture's bytes: the picture and the
// window's picture of it make 2 (a picture that lets the background through
// adds the rows of its picture over white that the window reads); the case
// fails above 2.5.
enum class TLargeKind { Png, ClearPng, Jpeg, Gif, Tiff, Emf };

std::string LargePicture(TLargeKind kind, int side) {
  if (kind == TLargeKind::Emf) {
    // A metafile whose frame is the picture: an ellipse on white.
    return test::metafile::TEmfWriter(side, side).Ellipse(side / 8, side / 8, side - side / 8, side - side / 8).Finish();
  }
  // Every row lets the background through in the clear PNG (alpha 128).
  TBitmap32 picture = OpenedPicture(side, kind == TLargeKind::ClearPng ? side : 0);
  switch (kind) {
    case TLargeKind::Png:
    case TLargeKind::ClearPng:
      return EncodePng(picture, 1);
    case TLargeKind::Jpeg:
      return EncodeJpeg(picture, 90);
    case TLargeKind::Tiff:
      return EncodeTiff(picture, false);
    case TLargeKind::Gif: {
      // A transparent index in 64 rows, as BM_OpenGifAsDocument's.
      for (int y = side / 2; y < side / 2 + 64; ++y) picture.SetPixel(y, y, clBlack32);
      TGifWriteOptions options;
      options.Palette = TGifPalette::Web;
      options.Dither = TGifDither::NoDither;
      options.Transparent = true;
      options.TransparentColour = clBlack32;
      return EncodeGif(picture, options);
    }
    case TLargeKind::Emf:
      break;
  }
  return {};
}

void BM_OpenLargePicture(benchmark::State& state, TLargeKind kind, const char* ext) {
  const int side = int(state.range(0));
  const fs::path file = Scratch().Dir / (std::string("large") + ext);
  WriteFile(file, LargePicture(kind, side));
  const double picture = double(side) * side * 4;
  double peak = 0;
  for (auto _ : state) {
    const TMemoryPeak counting;
    OpenAsProgram(file);
    if (counting.Peak() < 0) {
      state.SkipWithError("the memory cannot be measured here");
      return;
    }
    peak = std::max(peak, double(counting.Peak()));
  }
  state.counters["file_MB"] = double(fs::file_size(file)) / double(kMB);
  fs::remove(file);
  state.counters["peak_MiB"] = peak / double(kMB);
  state.counters["peak_per_picture"] = peak / picture;
  if (peak > 2.5 * picture)
    state.SkipWithError(("opening held " + std::to_string(int64_t(peak) >> 20) + " MiB at its peak for a picture of " +
                         std::to_string(int64_t(picture) >> 20) + " MiB")
                            .c_str());
}
BENCHMARK_CAPTURE(BM_OpenLargePicture, png, TLargeKind::Png, ".png")
    ->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenLargePicture, clear_png, TLargeKind::ClearPng, ".png")
    ->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenLargePicture, jpeg, TLargeKind::Jpeg, ".jpg")
    ->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenLargePicture, gif, TLargeKind::Gif, ".gif")
    ->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenLargePicture, tiff, TLargeKind::Tiff, ".tif")
    ->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenLargePicture, emf, TLargeKind::Emf, ".emf")
    ->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ------------------------------------------------------ the hostile fixtures

fs::path HostileFolder() {
  if (const char* env = std::getenv("QTX_HOSTILE_FIXTURES")) return env;
  return fs::path(QTX_SOURCE_DIR).parent_path() / "shared" / "fixtures" / "hostile";
}

// Registered only when the fixture is there.
const bool gHostileRegistered = [] {
  std::error_code ec;
  const fs::path ini = HostileFolder() / "timeout-quadratic-20000-sections.ini";
  if (fs::is_regular_file(ini, ec)) {
    benchmark::RegisterBenchmark("BM_ReadIniHostileFixture", [ini](benchmark::State& state) {
      TimeReader(state, size_t(fs::file_size(ini)), [&] { ReadIniFile(ini); });
    })->Unit(benchmark::kMillisecond);
  }
  const fs::path presets = HostileFolder() / "user-presets-16000-sections.cfg";
  if (fs::is_regular_file(presets, ec)) {
    benchmark::RegisterBenchmark("BM_OpenPresetStoreHostileFixture", [presets](benchmark::State& state) {
      TimeReader(state, size_t(fs::file_size(presets)), [&] { OpenPresetStore(presets); });
    })->Unit(benchmark::kMillisecond);
    // A recipe's read of one section from the opened store, as each texture
    // generation does once or more.
    benchmark::RegisterBenchmark("BM_ReadPresetHostileFixture", [presets](benchmark::State& state) {
      TPropertiesForm form;
      form.SetStore(ShippedPresets(), presets);
      for (auto _ : state) {
        form.ReadParams("User preset 9999");
        benchmark::DoNotOptimize(form.ShownSection().size());
      }
    })->Unit(benchmark::kMicrosecond);
  }
  const fs::path qtx = HostileFolder() / "timeout-quadratic-2000-layers-keys.qtx";
  if (fs::is_regular_file(qtx, ec)) {
    // Its background is empty, which a document's may not be: it is refused
    // (opened counts 0), and the refusal is timed.
    benchmark::RegisterBenchmark("BM_OpenContainerHostileFixture", [qtx](benchmark::State& state) {
      bool opened = true;
      TimeReader(state, size_t(fs::file_size(qtx)), [&] {
        try {
          OpenContainer(qtx);
        } catch (const ELoadError&) {
          opened = false;
        }
      });
      state.counters["opened"] = opened;
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// ------------------------------------------------------ the slow fixtures

// Small files that cost the program far more than their size
// (QTX_SLOW_FIXTURES, else ../shared/fixtures/slow beside the source tree),
// each timed or measured when it is there.
fs::path SlowFolder() {
  if (const char* env = std::getenv("QTX_SLOW_FIXTURES")) return env;
  return fs::path(QTX_SOURCE_DIR).parent_path() / "shared" / "fixtures" / "slow";
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const bool gSlowRegistered = [] {
  std::error_code ec;
  const fs::path object = SlowFolder() / "min_faces_8000_same_corners.3ds";
  if (fs::is_regular_file(object, ec)) {
    benchmark::RegisterBenchmark("BM_Read3dsSameCornersFixture", [object](benchmark::State& state) {
      Read3ds(state, FileBytes(object), 8000);
    })->Unit(benchmark::kMillisecond);
  }
  // A 35-byte GIF claiming a 16000 x 16000 screen: refused before anything
  // is allocated for it (fails above 16 MiB).
  const fs::path gif = SlowFolder() / "gif_16000sq_screen_1px.gif";
  if (fs::is_regular_file(gif, ec)) {
    benchmark::RegisterBenchmark("BM_OpenGifScreenFixture", [gif](benchmark::State& state) {
      int64_t peak = 0;
      for (auto _ : state) {
        const TMemoryPeak counting;
        try {
          OpenAsDocument([&](TBitmap32& b) { LoadGIF(gif, b, false); });
        } catch (const EPictureError&) {
        }
        peak = std::max(peak, counting.Peak());
      }
      state.counters["peak_MiB"] = double(peak) / double(kMB);
      if (peak > int64_t(16) << 20) state.SkipWithError("opening the GIF held more than 16 MiB");
    })->Unit(benchmark::kMillisecond)->Iterations(1);
  }
  return true;
}();

}  // namespace
}  // namespace qtx
