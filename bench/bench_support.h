// Inputs shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "engine/cal.h"
#include "engine/effect_conventions.h"
#include "engine/engine_instance.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"

namespace qtx::bench {

// An opaque side x side image of fixed-seed noise, made once per size.
inline const TBitmap32& NoiseImage(int side) {
  static TBitmap32 small, large;
  TBitmap32& b = side <= 1024 ? small : large;
  if (b.Width() != side) {
    b.SetSize(side, side);
    TRandomLcg g{4711};
    for (size_t i = 0; i < size_t(side) * side; ++i) b.Bits()[i] = g.Step() | 0xFF000000u;
  }
  return b;
}

// Times op(Src, Dst) with Dst a fresh copy of Src and FilterSeed 99 at every
// iteration, as the gallery hands an effect its bitmaps.
template <typename Op>
void RunEffect(benchmark::State& state, const TBitmap32& src, Op op) {
  TBitmap32 dst;
  for (auto _ : state) {
    state.PauseTiming();
    dst.Assign(src);
    FilterSeed() = 99;
    state.ResumeTiming();
    op(src, dst);
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(src.Width()) * src.Height());
}

// What the texture generator needs around it, for the life of the object:
// the shipped preset store with its per-user copy in a scratch folder of the
// temporary folder, an engine, the given progress sink, an open document of
// width x height (the generator draws previews only while one is open) and
// the recipes registered. Everything is taken down again at the end.
class TTextureBenchSetup : public test::TTestTextureGenerationHost {
 public:
  TTextureBenchSetup(const std::string& folder, int width, int height, IProgress& progress)
      : FUser(MadeFolder(folder)), FDoc(FUser) {
    FStore.SetStore(GetExeFolder() / kPresetStoreFile, FUser / kPresetStoreFile);
    SetPropertiesForm(&FStore);
    SetCal(&FEngine);
    SetProgress(&progress);
    FDoc.Background.SetSize(width, height);
    SetTextureGenerationHost(this);
    ResetTextureState();
    RegisterTextureRecipes();
    RegisterSpecialTextureRecipes();
  }
  ~TTextureBenchSetup() override {
    SetTextureGenerationHost(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    SetPropertiesForm(nullptr);
    ResetTextureState();
    std::error_code ec;
    std::filesystem::remove_all(FUser, ec);
  }
  TTextureBenchSetup(const TTextureBenchSetup&) = delete;
  TTextureBenchSetup& operator=(const TTextureBenchSetup&) = delete;

  TDocument* ActiveDocument() override { return &FDoc; }

 private:
  static std::filesystem::path MadeFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    return folder;
  }
  std::filesystem::path FUser;
  TPropertiesForm FStore;
  TCal FEngine;
  TDocument FDoc;
};

}  // namespace qtx::bench
