// "Scrolling", "Spread", "Make Seamless" and "Deformation" without their
// windows, against a real document: the arguments the controls give the
// engine, the Undo/Redo toggle, the tiled view following the changes, the
// picture's size after Make Seamless, the deferred first deformation and its
// random draws; Cancel puts the picture back exactly, OK keeps one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "engine/cal.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "progress/progress.h"
#include "test_support.h"
#include "tools/deform_model.h"
#include "tools/make_seamless_model.h"
#include "tools/tiling_models.h"

namespace qtx {
namespace {

// Every byte value in every channel, alpha included.
TBitmap32 TilingEveryByte() {
  TBitmap32 b(256, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(255 - x), uint8_t((x * 7 + y) & 255), uint8_t((x + 85 * y) & 255)));
  return b;
}

TBitmap32 TilingPicture(int w = 24, int h = 18) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 10), uint8_t(y * 13), uint8_t((x * y) & 255), 255));
  return b;
}

// One document and a host that keeps a tiled view of it.
class TTiledHost : public test::TTestToolHost {
 public:
  explicit TTiledHost(TDocument* doc) : Doc(doc) {}
  TDocument* ActiveDocument() override { return Doc; }
  bool IsOpen(const TDocument* doc) override { return doc && doc == Doc; }
  void DocumentChanged(TDocument&) override { ++Repaints; }
  void UpdateLayerPalette() override { ++PaletteUpdates; }
  void ProgressComplete() override { ++Completions; }
  bool TiledViewShown() override { return Tiled; }
  void ShowTiledView() override {
    Tiled = true;
    ++TiledDraws;
  }
  void EditTextureTiled() override {
    if (Tiled)
      Tiled = false;
    else
      ShowTiledView();
  }
  void SetTiledWindowEnabled(bool enabled) override { TiledWindowEnabled = enabled; }
  void DocumentResized(TDocument& doc) override { CaptionSize = {doc.ImageWidth, doc.ImageHeight}; }

  TDocument* Doc;
  bool Tiled = false;
  bool TiledWindowEnabled = true;
  int TiledDraws = 0, Repaints = 0, PaletteUpdates = 0, Completions = 0;
  std::pair<int, int> CaptionSize{0, 0};
};

class TilingModels : public ::testing::Test {
 protected:
  TilingModels() : doc(dir.Path), host(&doc) { SetPicture(TilingPicture()); }
  void SetPicture(const TBitmap32& b) {
    doc.Background = b;
    doc.ImageWidth = b.Width();
    doc.ImageHeight = b.Height();
  }
  // A selected layer of w x h pixels shown over `shown`.
  TBitmapLayerPlus& AddLayer(const TBitmap32& pixels, TFloatRect shown) {
    TBitmapLayerPlus* l = doc.NewBitmapLayer(pixels.Width(), pixels.Height());
    l->Bitmap.AssignPixels(pixels);
    l->Location = shown;
    doc.SetSelection(l);
    return *l;
  }
  test::TTempDir dir;
  TDocument doc;
  TTiledHost host;
  TCal cal;
};

// The picture shifted by (dx, dy) with wrap-around, pixel by pixel.
TBitmap32 Shifted(const TBitmap32& src, int dx, int dy) {
  const int W = src.Width(), H = src.Height();
  TBitmap32 r(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      r.SetPixel(x, y, src.Pixel((((x - dx) % W) + W) % W, (((y - dy) % H) + H) % H));
  return r;
}

TEST_F(TilingModels, ScrollingShiftsWithWrapAround) {
  const struct {
    int dx, dy;
  } cases[] = {{3, -2}, {-1, 5}, {24, 0}, {-48, 36}, {25, -19}, {-1600, 1600}, {1600, -7}};
  for (const auto& c : cases) {
    TRollModel m(&host, &cal);
    m.OffsetX = c.dx;
    m.OffsetY = c.dy;
    m.FormShow();
    EXPECT_TRUE(test::SamePixels(doc.Background, Shifted(TilingPicture(), c.dx, c.dy))) << c.dx << "," << c.dy;
    m.btnCancelClick();
    m.FormClose();
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
  }
}

TEST_F(TilingModels, NeutralSettingsKeepEveryPixel) {
  SetPicture(TilingEveryByte());
  for (int kind = 0; kind < 2; ++kind) {
    std::unique_ptr<TTiledPreviewModel> m;
    if (kind == 0)
      m = std::make_unique<TRollModel>(&host, &cal);  // 0, 0
    else
      m = std::make_unique<TSpreadModel>(&host, &cal);  // 1 x 1: one cell of the image's size
    m->FormShow();
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingEveryByte())) << kind;
    if (kind == 0) {
      // A multiple of the size is no shift either.
      m->OffsetX = 512;
      m->OffsetY = -3;
      m->RunChange();
      EXPECT_TRUE(test::SamePixels(doc.Background, TilingEveryByte()));
    }
    m->btnOkClick();
    m->FormClose();
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingEveryByte())) << kind;
  }
}

TEST_F(TilingModels, UndoToggleShowsTheSavedPictureAndTheResult) {
  TRollModel m(&host, &cal);
  m.OffsetX = 5;
  EXPECT_EQ(m.UndoCaption(), "Und&o");
  m.FormShow();
  const TBitmap32 result = Shifted(TilingPicture(), 5, 0);
  ASSERT_TRUE(test::SamePixels(doc.Background, result));
  m.btnUndoClick();
  EXPECT_TRUE(m.UndoToggle());
  EXPECT_EQ(m.UndoCaption(), "Red&o");
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
  m.btnUndoClick();
  EXPECT_EQ(m.UndoCaption(), "Und&o");
  EXPECT_TRUE(test::SamePixels(doc.Background, result));
  // A change of an offset shows the result again.
  m.btnUndoClick();
  m.OffsetY = 1;
  m.RunChange();
  EXPECT_FALSE(m.UndoToggle());
  EXPECT_TRUE(test::SamePixels(doc.Background, Shifted(TilingPicture(), 5, 1)));
  // OK keeps it as one undo step.
  m.btnOkClick();
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(doc.Background, Shifted(TilingPicture(), 5, 1)));
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
}

TEST_F(TilingModels, TiledViewFollowsAndClosesWithTheDialog) {
  for (bool ok : {false, true}) {
    host.Tiled = true;
    host.TiledDraws = 0;
    TRollModel m(&host, &cal);
    m.FormShow();
    EXPECT_FALSE(host.TiledWindowEnabled);
    EXPECT_EQ(host.TiledDraws, 1);
    m.OffsetX = 2;
    m.RunChange();
    m.btnUndoClick();
    EXPECT_EQ(host.TiledDraws, 3);
    // F11 closes it and opens it again.
    m.ToggleTiledView();
    EXPECT_FALSE(host.Tiled);
    m.ToggleTiledView();
    EXPECT_TRUE(host.Tiled);
    host.TiledDraws = 0;
    if (ok) m.btnOkClick();
    m.FormClose();
    // The restore on Cancel is shown there before the view closes.
    EXPECT_EQ(host.TiledDraws, ok ? 0 : 1);
    EXPECT_FALSE(host.Tiled);
    EXPECT_TRUE(host.TiledWindowEnabled);
  }
}

// Esc in a tiling dialog: over the tiled view it ends the view alone and the
// preview stays in the document; without the view it is left to the
// dialog's Cancel.
TEST_F(TilingModels, EscEndsTheTiledViewAloneAndKeepsTheWork) {
  TRollModel roll(&host, &cal);
  TMakeSeamlessModel seamless(&host, &cal);
  const struct {
    const char* Name;
    std::function<void()> Show, ToggleView, Close;
    std::function<bool()> Esc;
  } cases[] = {
      {"Scrolling", [&] { roll.FormShow(); roll.OffsetX = 5; roll.RunChange(); }, [&] { roll.ToggleTiledView(); },
       [&] { roll.FormClose(); }, [&] { return roll.EndTiledView(); }},
      {"Make Seamless", [&] { seamless.FormShow(); }, [&] { seamless.FullScreenEditClick(); },
       [&] { seamless.FormClose(); }, [&] { return seamless.EndTiledView(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetPicture(TilingPicture());
    c.Show();
    const TBitmap32 result = doc.Background;
    ASSERT_FALSE(test::SamePixels(result, TilingPicture()));
    EXPECT_FALSE(c.Esc());  // no tiled view: Esc is the dialog's
    c.ToggleView();
    ASSERT_TRUE(host.Tiled);
    EXPECT_TRUE(c.Esc());
    EXPECT_FALSE(host.Tiled);
    EXPECT_TRUE(test::SamePixels(doc.Background, result));
    EXPECT_FALSE(seamless.FullScreenEdit);
    c.Close();
  }
}

TEST_F(TilingModels, WithoutADocumentTheControlsWorkAndNothingChanges) {
  host.Doc = nullptr;
  TSpreadModel spread(&host, &cal);
  spread.OffsetX = 3;
  spread.FormShow();
  spread.RunChange();
  spread.btnUndoClick();
  spread.FormClose();
  TRollModel roll(&host, &cal);
  roll.OffsetX = 3;
  roll.FormShow();
  roll.btnUndoClick();
  EXPECT_EQ(roll.UndoCaption(), "Red&o");
  roll.FormClose();
  TMakeSeamlessModel seamless(&host, &cal);
  seamless.FormShow();
  seamless.RadioGroupClick(0);
  seamless.FormClose();
  TDeformModel deform(&host, &cal);
  deform.FormShow();
  const uint32_t seed = MainSeed();
  deform.Timer1Timer();
  EXPECT_EQ(MainSeed(), seed);  // no chain, no draws
  deform.FormClose();
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
}

TEST_F(TilingModels, SpreadTilesReducedCopies) {
  const struct {
    int kx, ky, cw, ch;
  } cases[] = {{2, 3, 12, 6}, {4, 2, 6, 9}, {3, 1, 8, 18}, {1, 6, 24, 3}};
  for (const auto& c : cases) {
    TSpreadModel m(&host, &cal);
    m.OffsetX = c.kx;
    m.OffsetY = c.ky;
    m.FormShow();
    const TBitmap32& b = doc.Background;
    ASSERT_EQ(b.Width(), 24);
    ASSERT_EQ(b.Height(), 18);
    EXPECT_EQ(b.Resampler.Kind, TResamplerKind::Linear);
    // Every cell repeats the first.
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(b.Pixel(x, y), b.Pixel(x % c.cw, y % c.ch)) << c.kx << "x" << c.ky << " at " << x << "," << y;
    EXPECT_FALSE(test::SamePixels(b, TilingPicture()));
    m.FormClose();
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
  }
}

TEST_F(TilingModels, SpreadFillsALayersShownSize) {
  const TBitmap32 pixels = TilingPicture(10, 8);
  TBitmapLayerPlus& layer = AddLayer(pixels, TFloatRect{3, 2, 23.4f, 17.6f});  // shown at 20 x 16 (rounded)
  TSpreadModel m(&host, &cal);
  m.OffsetX = 2;
  m.OffsetY = 2;
  m.FormShow();
  EXPECT_EQ(layer.Bitmap.Width(), 20);
  EXPECT_EQ(layer.Bitmap.Height(), 16);
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(layer.Bitmap, pixels));
}

TEST_F(TilingModels, SpreadOnALayerKeepsItsPixelsAndBlend) {
  // A picture layer drawn by its blend mode, with a transparent corner: each
  // of the 2 x 2 cells holds the picture at half size, alpha included.
  TBitmap32 pixels = TilingPicture(20, 16);
  pixels.FillRectS(0, 0, 10, 8, 0);
  TBitmapLayerPlus& layer = AddLayer(pixels, TFloatRect{0, 0, 20, 16});
  ASSERT_EQ(layer.Bitmap.DrawMode, dmCustom);
  const TPixelCombineEvent blend = layer.Bitmap.OnPixelCombine;
  TSpreadModel m(&host, &cal);
  m.OffsetX = 2;
  m.OffsetY = 2;
  m.FormShow();
  m.btnOkClick();
  m.FormClose();
  const TBitmap32& b = layer.Bitmap;
  ASSERT_EQ(b.Width(), 20);
  ASSERT_EQ(b.Height(), 16);
  EXPECT_EQ(b.DrawMode, dmCustom);
  EXPECT_EQ(b.OnPixelCombine, blend);
  for (int cy = 0; cy < 2; ++cy)
    for (int cx = 0; cx < 2; ++cx) {
      // The cell's transparent quarter and its opaque rest.
      EXPECT_EQ(AlphaComponent(b.Pixel(cx * 10 + 1, cy * 8 + 1)), 0) << cx << "," << cy;
      const TColor32 p = b.Pixel(cx * 10 + 7, cy * 8 + 6);
      EXPECT_EQ(AlphaComponent(p), 255) << cx << "," << cy;
      EXPECT_EQ(p, b.Pixel(7, 6));  // every cell alike
    }
}

TEST_F(TilingModels, SpreadTooLargeForABitmapKeepsThePicture) {
  // 100 x 100 whole copies of a layer shown at another size: far beyond a bitmap.
  const TBitmap32 pixels = TilingPicture(600, 600);
  TBitmapLayerPlus& layer = AddLayer(pixels, TFloatRect{0, 0, 601, 601});
  TSpreadModel m(&host, &cal);
  m.FormShow();
  m.OffsetX = m.OffsetY = 100;
  EXPECT_NO_THROW(m.RunChange());
  EXPECT_TRUE(test::SamePixels(layer.Bitmap, pixels));
  m.btnOkClick();
  m.FormClose();
}

// ------------------------------------------------------------------ Make Seamless

TEST_F(TilingModels, MakeSeamlessSizes) {
  SetPicture(TilingPicture(200, 100));
  const struct {
    int direction;
    bool preserve;
    int w, h;
  } cases[] = {
      {TMakeSeamlessModel::sdBilateral, false, 150, 75},   // 50 %: a quarter of each side goes
      {TMakeSeamlessModel::sdHorizontal, false, 150, 100},
      {TMakeSeamlessModel::sdVertical, false, 200, 75},
      {TMakeSeamlessModel::sdBilateral, true, 200, 100},
  };
  for (const auto& c : cases) {
    TMakeSeamlessModel m(&host, &cal);
    m.SliderX = m.SliderY = 50;
    m.PreserveSize = c.preserve;
    m.RadioGroupClick(c.direction);  // before the first show: nothing runs
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture(200, 100)));
    EXPECT_EQ(m.SliderXEnabled(), c.direction != TMakeSeamlessModel::sdVertical);
    EXPECT_EQ(m.SliderYEnabled(), c.direction != TMakeSeamlessModel::sdHorizontal);
    host.Completions = 0;
    m.FormShow();
    EXPECT_TRUE(m.PreserveSizeEnabled());
    EXPECT_EQ(doc.Background.Width(), c.w);
    EXPECT_EQ(doc.Background.Height(), c.h);
    EXPECT_EQ(doc.ImageWidth, c.w);
    EXPECT_EQ(doc.ImageHeight, c.h);
    EXPECT_EQ(host.CaptionSize, std::make_pair(c.w, c.h));
    EXPECT_EQ(host.Completions, 1);
    m.FormClose();
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture(200, 100)));
    EXPECT_EQ(doc.ImageWidth, 200);
    EXPECT_EQ(host.CaptionSize, std::make_pair(200, 100));
  }
}

TEST_F(TilingModels, MakeSeamlessMatchesTheEngineAndKeepsOneUndoStep) {
  SetPicture(TilingPicture(60, 40));
  TMakeSeamlessModel m(&host, &cal);
  m.SliderX = 40;
  m.SliderY = 20;
  m.FormShow();
  TCal reference;
  reference.bmap.AssignPixels(TilingPicture(60, 40));
  reference.MakeSeamlessEx(40, 20, true, true);
  EXPECT_TRUE(test::SamePixels(doc.Background, reference.Prima));
  // The engine's own bitmap keeps its settings.
  EXPECT_EQ(cal.Prima.Resampler.Kind, TResamplerKind::Nearest);
  const TBitmap32 result = doc.Background;
  m.btnOkClick();
  EXPECT_EQ(host.PaletteUpdates, 1);
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(doc.Background, result));
  EXPECT_EQ(doc.ImageWidth, result.Width());
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture(60, 40)));
}

TEST_F(TilingModels, MakeSeamlessKeepsALayersSize) {
  const TBitmap32 pixels = TilingPicture(40, 30);
  TBitmapLayerPlus& layer = AddLayer(pixels, TFloatRect{0, 0, 40, 30});
  TMakeSeamlessModel m(&host, &cal);
  m.PreserveSize = false;  // does not apply to a layer
  m.FormShow();
  EXPECT_FALSE(m.PreserveSizeEnabled());
  EXPECT_EQ(layer.Bitmap.Width(), 40);
  EXPECT_EQ(layer.Bitmap.Height(), 30);
  EXPECT_FALSE(test::SamePixels(layer.Bitmap, pixels));
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
  EXPECT_EQ(host.CaptionSize, std::make_pair(0, 0));  // the document's size is not touched
  m.btnCancelClick();
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(layer.Bitmap, pixels));
}

TEST_F(TilingModels, MakeSeamlessFullScreenEditFollowsTheTiledView) {
  TMakeSeamlessModel m(&host, &cal);
  m.FormShow();
  EXPECT_FALSE(host.TiledWindowEnabled);
  m.FullScreenEditClick();
  EXPECT_TRUE(m.FullScreenEdit);
  EXPECT_TRUE(host.Tiled);
  host.TiledDraws = 0;
  m.SliderX = 10;
  m.SliderChanged();
  EXPECT_EQ(host.TiledDraws, 1);
  m.FormClose();
  EXPECT_FALSE(host.Tiled);
  EXPECT_FALSE(m.FullScreenEdit);
  EXPECT_TRUE(host.TiledWindowEnabled);
}

// ------------------------------------------------------------------ Deformation

// Draws the generator would give next, without moving it.
struct TDraws {
  TRandomLcg g{MainSeed()};
  int32_t Next(int32_t n) { return static_cast<int32_t>(g.Next(uint32_t(n))); }
};

double Jit(TDraws& d, double x) { return std::fabs((d.Next(int32_t(Round(x * 200))) - 100) / 200.0 + x); }

TEST_F(TilingModels, DeformationParametersFromTheSliders) {
  const struct {
    int smooth, twist;
    float s;
    int t;
  } cases[] = {{20, 30, float(0.2 * 0.124), 450}, {0, 0, 0.0f, 0}, {100, 100, 0.124f, 1500}, {55, 35, float(0.55 * 0.124), 525}};
  for (const auto& c : cases) {
    TDeformModel m(&host, &cal);
    m.SliderSmooth = c.smooth;
    m.SliderTwist = c.twist;
    m.SliderChanged();  // no document shown: parameters only
    EXPECT_EQ(m.S(), c.s);
    EXPECT_EQ(m.T(), c.t);
  }
}

TEST_F(TilingModels, DeformationRunsOnTheTimerAndDrawsInOrder) {
  SetPicture(TilingPicture(40, 28));
  TDeformModel m(&host, &cal);
  m.SliderSmooth = 50;
  m.SliderTwist = 0;  // no marble: the chain's own draws only
  m.FormShow();
  EXPECT_TRUE(m.Timer1Enabled());
  EXPECT_EQ(TDeformModel::kTimerInterval, 50);
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture(40, 28)));  // deferred

  MainSeed() = 12345;
  // The chain as the sliders ask for it, with the same draws.
  TDraws d;
  const float S = float(0.5 * 0.124);
  TCal reference;
  reference.bmap.AssignPixels(TilingPicture(40, 28));
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) reference.Rotate90();
    const int W = reference.bmap.Width();
    const int32_t ud = int32_t(Round(W * double(S)));
    const double j1 = Jit(d, 2.3);
    const int32_t lr = int32_t(Round(W * (S * Jit(d, 0.16))));
    reference.SineWaveBoth(6, ud, float(6 * j1), lr);
    reference.SineWaveUD(6, int32_t(Round(W * (S * Jit(d, 0.65)))), true, true);
  }
  reference.SoftenLess();
  reference.bmap.Rotate270();

  m.Timer1Timer();
  EXPECT_FALSE(m.Timer1Enabled());
  EXPECT_EQ(MainSeed(), d.g.Seed);  // exactly the six draws
  EXPECT_TRUE(test::SamePixels(doc.Background, reference.bmap));
  EXPECT_FALSE(test::SamePixels(doc.Background, TilingPicture(40, 28)));
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture(40, 28)));
}

// The chain lets the user stop it between its steps (a key, a click or a
// close while it runs on a large picture): wherever it stops, the picture
// shows as it was; OK's run to the end then draws the whole chain.
TEST_F(TilingModels, DeformationStoppedAtAnyStepShowsThePictureAsItWas) {
  SetPicture(TilingPicture(40, 28));
  TDeformModel m(&host, &cal);
  m.FormShow();
  int stops = 0;
  for (int pumps = 1; pumps < 50; ++pumps) {
    TAbortAfterProgress stopping(pumps);
    SetProgress(&stopping);
    const bool done = m.SliderChanged();
    SetProgress(nullptr);
    EXPECT_EQ(m.PreviewStopped(), !done);
    if (done) break;
    ++stops;
    EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture(40, 28))) << "stopped at pump " << pumps;
  }
  EXPECT_GE(stops, 6);  // between each pair of its steps
  EXPECT_FALSE(m.PreviewStopped());
  EXPECT_FALSE(test::SamePixels(doc.Background, TilingPicture(40, 28)));
  m.FormClose();
}

TEST_F(TilingModels, DeformationWithoutSmoothnessOnlySoftensAndStillDraws) {
  // Smoothness 0: peaks 0 and heights 0 leave the waves flat; Intertwist 0:
  // no marble. The six draws still happen.
  SetPicture(TilingPicture(30, 30));
  TDeformModel m(&host, &cal);
  m.SliderSmooth = 0;
  m.SliderTwist = 0;
  m.FormShow();
  TDraws d;
  for (int32_t n : {460, 32, 130, 460, 32, 130}) d.Next(n);
  m.Timer1Timer();
  EXPECT_EQ(MainSeed(), d.g.Seed);
  TCal reference;
  reference.bmap.AssignPixels(TilingPicture(30, 30));
  reference.SoftenLess();
  EXPECT_TRUE(test::SamePixels(doc.Background, reference.bmap));
  // OK keeps it as one undo step.
  const TBitmap32 result = doc.Background;
  m.btnOkClick();
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(doc.Background, result));
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture(30, 30)));
}

TEST_F(TilingModels, DeformationWorksOnALayerAndKeepsItsBlend) {
  const TBitmap32 pixels = TilingPicture(20, 14);
  TBitmapLayerPlus& layer = AddLayer(pixels, TFloatRect{0, 0, 20, 14});
  layer.Bitmap.DrawMode = dmCustom;
  TDeformModel m(&host, &cal);
  m.FormShow();
  m.Timer1Timer();
  EXPECT_EQ(layer.Bitmap.Width(), 20);
  EXPECT_EQ(layer.Bitmap.Height(), 14);
  EXPECT_EQ(layer.Bitmap.DrawMode, dmCustom);
  EXPECT_FALSE(test::SamePixels(layer.Bitmap, pixels));
  EXPECT_TRUE(test::SamePixels(doc.Background, TilingPicture()));
  m.FormClose();
  EXPECT_TRUE(test::SamePixels(layer.Bitmap, pixels));
}

}  // namespace
}  // namespace qtx
