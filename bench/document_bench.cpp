// Saving and reopening a large layered document, against writing the same
// number of bytes raw: the container should cost little beyond the I/O.
// Undo snapshots of a 4000 x 3000 picture are timed side by side with a plain
// write and read of the same number of bytes (counters plain_ms, snapshot_ms
// and ratio); the target is a ratio of 2 or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "run_once.h"
#include "document/document.h"
#include "document/document_container.h"
#include "document/layer_commands.h"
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
BENCHMARK(BM_SaveContainer4096x5)->Unit(benchmark::kMillisecond)->Iterations(bench::RowIterations(3));

void BM_OpenContainer4096x5(benchmark::State& state) {
  TBigDocument big;
  const fs::path file = big.Dir / "big.qtx";
  SaveTexture2(*big.Doc, file, true);
  TDocument target(big.Dir);
  for (auto _ : state) LoadTexture2(target, file, true);
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_OpenContainer4096x5)->Unit(benchmark::kMillisecond)->Iterations(bench::RowIterations(3));

void BM_RawWriteSameBytes(benchmark::State& state) {
  TBigDocument big;
  const std::string bytes(size_t(6) * 4096 * 4096 * 4, '\x5A');
  const fs::path file = big.Dir / "raw.bin";
  for (auto _ : state) WriteFileAtomic(file, bytes);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_RawWriteSameBytes)->Unit(benchmark::kMillisecond)->Iterations(bench::RowIterations(3));

void BM_RawReadSameBytes(benchmark::State& state) {
  TBigDocument big;
  const std::string bytes(size_t(6) * 4096 * 4096 * 4, '\x5A');
  const fs::path file = big.Dir / "raw.bin";
  WriteFileAtomic(file, bytes);
  for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(file));
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_RawReadSameBytes)->Unit(benchmark::kMillisecond)->Iterations(bench::RowIterations(3));

// ---------------------------------------------------------------- undo snapshots

// A 4000 x 3000 picture as opened from a photograph: smooth colour with some grain.
struct TPictureDocument {
  fs::path Dir = fs::temp_directory_path() / "qtx_bench_snapshot";
  std::unique_ptr<TDocument> Doc;
  TPictureDocument() {
    fs::create_directories(Dir);
    Doc = std::make_unique<TDocument>(Dir);
    Doc->Background.SetSize(4000, 3000);
    TRandomLcg g{7};
    for (int y = 0; y < 3000; ++y) {
      TColor32* row = Doc->Background.ScanLine(y);
      for (int x = 0; x < 4000; ++x)
        row[x] = 0xFF000000u | uint32_t((x / 16) & 255) << 16 | uint32_t((y / 12) & 255) << 8 | (g.Step() >> 27);
    }
  }
  ~TPictureDocument() {
    Doc.reset();
    fs::remove_all(Dir);
  }
};

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void PlainWrite(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

void PlainRead(const fs::path& file, size_t size) {
  std::unique_ptr<char[]> buffer(new char[size]);
  std::ifstream in(file, std::ios::binary);
  in.read(buffer.get(), std::streamsize(size));
  benchmark::DoNotOptimize(buffer.get());
}

// Times `plain` and `snapshot` side by side in every iteration; the
// iteration's time is the snapshot's, the counters give both and their ratio.
template <typename Plain, typename Snapshot>
void TimeSideBySide(benchmark::State& state, size_t bytes, Plain plain, Snapshot snapshot) {
  double plainMs = 0, snapshotMs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    plain();
    const auto t1 = std::chrono::steady_clock::now();
    snapshot();
    const auto t2 = std::chrono::steady_clock::now();
    plainMs += Ms(t0, t1);
    snapshotMs += Ms(t1, t2);
    state.SetIterationTime(Ms(t1, t2) / 1000);
  }
  state.counters["plain_ms"] = plainMs / double(state.iterations());
  state.counters["snapshot_ms"] = snapshotMs / double(state.iterations());
  state.counters["ratio"] = snapshotMs / plainMs;
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// Each iteration writes the snapshot and, next to it, the same number of bytes plainly.
void BM_SnapshotWriteVsPlain(benchmark::State& state) {
  TPictureDocument pic;
  const fs::path snapshot = pic.Dir / "snapshot.tmp", plain = pic.Dir / "plain.bin";
  pic.Doc->GetState(snapshot);
  const std::string bytes(size_t(fs::file_size(snapshot)), '\x5A');
  TimeSideBySide(state, bytes.size(), [&] { PlainWrite(plain, bytes); }, [&] { pic.Doc->GetState(snapshot); });
}
BENCHMARK(BM_SnapshotWriteVsPlain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::RowIterations(8));

// Each iteration reads the snapshot back into the document and the same bytes plainly.
void BM_SnapshotReadVsPlain(benchmark::State& state) {
  TPictureDocument pic;
  const fs::path snapshot = pic.Dir / "snapshot.tmp", plain = pic.Dir / "plain.bin";
  pic.Doc->GetState(snapshot);
  const size_t size = size_t(fs::file_size(snapshot));
  PlainWrite(plain, std::string(size, '\x5A'));
  TimeSideBySide(state, size, [&] { PlainRead(plain, size); }, [&] { pic.Doc->SetState(snapshot); });
}
BENCHMARK(BM_SnapshotReadVsPlain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::RowIterations(8));

// The user's round: crop a pending selection, undo it, redo it.
void BM_CropUndoRedo4000x3000(benchmark::State& state) {
  TPictureDocument pic;
  TDocument& d = *pic.Doc;
  double crop = 0, undo = 0, redo = 0;
  for (auto _ : state) {
    TBitmapLayerPlus* sel = d.NewBitmapLayer(0, 0);
    sel->Location = TFloatRect{100, 100, 3900, 2900};
    d.Selector = d.IndexOf(sel);
    const auto t0 = std::chrono::steady_clock::now();
    CropToSelection(d);
    const auto t1 = std::chrono::steady_clock::now();
    d.UndoRedo().Undo();
    const auto t2 = std::chrono::steady_clock::now();
    d.UndoRedo().Redo();
    const auto t3 = std::chrono::steady_clock::now();
    crop += Ms(t0, t1);
    undo += Ms(t1, t2);
    redo += Ms(t2, t3);
    state.SetIterationTime(Ms(t0, t3) / 1000);
    // Back to the full picture without a pending selection for the next round.
    d.UndoRedo().Undo();
    d.Selector = -1;
    d.ClearLayers();
  }
  state.counters["crop_ms"] = crop / double(state.iterations());
  state.counters["undo_ms"] = undo / double(state.iterations());
  state.counters["redo_ms"] = redo / double(state.iterations());
}
BENCHMARK(BM_CropUndoRedo4000x3000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::RowIterations(5));

}  // namespace
}  // namespace qtx
