// Saving and reopening a large layered document, against writing the same
// number of bytes raw: the container should cost little beyond the I/O.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "document/document.h"
#include "document/document_container.h"
#include "ini/ini_file.h"
#include "numerics/random.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

void Fill(TBitmap32& b, uint32_t seed) {
  TRandomLcg g{seed};
  for (int i = 0; i < b.Width() * b.Height(); ++i) b.Bits()[i] = g.Step() | 0xFF000000u;
}

struct TBigDocument {
  fs::path Dir = fs::temp_directory_path() / "qtx_bench_document";
  std::unique_ptr<TDocument> Doc;
  TBigDocument() {
    fs::create_directories(Dir);
    Doc = std::make_unique<TDocument>(Dir);
    Doc->Background.SetSize(4096, 4096);
    Fill(Doc->Background, 1);
    for (int i = 0; i < 5; ++i) Fill(Doc->NewBitmapLayer(-1, -1)->Bitmap, 10 + i);
  }
  ~TBigDocument() {
    Doc.reset();
    fs::remove_all(Dir);
  }
};

void BM_SaveContainer4096x5(benchmark::State& state) {
  TBigDocument big;
  const fs::path file = big.Dir / "big.qtx";
  for (auto _ : state) SaveTexture2(*big.Doc, file, true);
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_SaveContainer4096x5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenContainer4096x5(benchmark::State& state) {
  TBigDocument big;
  const fs::path file = big.Dir / "big.qtx";
  SaveTexture2(*big.Doc, file, true);
  TDocument target(big.Dir);
  for (auto _ : state) LoadTexture2(target, file, true);
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_OpenContainer4096x5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawWriteSameBytes(benchmark::State& state) {
  TBigDocument big;
  const std::string bytes(size_t(6) * 4096 * 4096 * 4, '\x5A');
  const fs::path file = big.Dir / "raw.bin";
  for (auto _ : state) WriteFileAtomic(file, bytes);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_RawWriteSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawReadSameBytes(benchmark::State& state) {
  TBigDocument big;
  const std::string bytes(size_t(6) * 4096 * 4096 * 4, '\x5A');
  const fs::path file = big.Dir / "raw.bin";
  WriteFileAtomic(file, bytes);
  for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(file));
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_RawReadSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qtx
