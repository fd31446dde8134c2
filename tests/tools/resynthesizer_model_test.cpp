// The "Resynthesizer" window's work without widgets: the texture sources
// listed from the open documents, the sensitivity mapping, and "Generate"
// into the active document as one undo step, with its ways of ending early.
#include <gtest/gtest.h>

#include <set>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "progress/progress.h"
#include "test_support.h"
#include "tools/resynthesizer_model.h"

namespace qtx {
namespace {

class THost : public test::TTestToolHost {
 public:
  TDocument* ActiveDocument() override { return Active; }
  bool IsOpen(const TDocument* doc) override {
    for (TDocument* d : Open)
      if (d == doc) return true;
    return false;
  }
  std::vector<TDocument*> OpenDocuments() override { return Open; }
  void DocumentChanged(TDocument&) override { ++Repaints; }
  void UpdateLayerPalette() override { ++Palettes; }
  void ProgressComplete() override { ++Completions; }
  void FocusDocument(TDocument& doc) override { Focused.push_back(&doc); }
  void LockForTool(bool locked) override { Locks.push_back(locked); }
  TDocument* Active = nullptr;
  std::vector<TDocument*> Open;
  std::vector<TDocument*> Focused;
  std::vector<bool> Locks;
  int Palettes = 0, Completions = 0, Repaints = 0;
};

TBitmap32 Stripes(int w, int h, TColor32 a, TColor32 b) {
  TBitmap32 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.SetPixel(x, y, ((x / 2 + y) % 3 == 0) ? a : b);
  return bmp;
}

class ResynthesizerModel : public ::testing::Test {
 protected:
  ResynthesizerModel() : output(dir.Path), input(dir.Path), model(&host) {
    output.FileName = "/pictures/wall.png";
    input.FileName = "/pictures/stones.qtx";
    output.Background = TBitmap32(16, 12);
    output.Background.Clear(0xFF000000u);
    input.Background = Stripes(10, 9, 0xFF405060u, 0xFFA09080u);
    host.Open = {&output, &input};
    host.Active = &output;
    model.FResynth.SetRandom(&seeded);
  }
  test::TTempDir dir;
  TDocument output, input;
  THost host;
  TResynthesizerModel model;
  TSeededResynthRandom seeded{5};
};

TEST_F(ResynthesizerModel, ListsTheDocumentsLastWindowFirstAndChoosesTheActiveOne) {
  model.FormShow();
  EXPECT_EQ(model.Names(), (std::vector<std::string>{"stones.qtx", "wall.png"}));
  EXPECT_EQ(model.ChosenAtShow(), 1);
  EXPECT_EQ(host.Locks, std::vector<bool>{true});
  host.Active = nullptr;
  model.FormShow();
  EXPECT_EQ(model.ChosenAtShow(), -1);
  model.FormClose();
  model.FormClose();
  EXPECT_EQ(host.Locks, (std::vector<bool>{true, false}));
}

TEST_F(ResynthesizerModel, SliderAndSpinEditMapping) {
  EXPECT_DOUBLE_EQ(model.FResynth.Autism(), 0.117);  // the engine's own until a control moves
  struct Case {
    int position;
    double autism;
  };
  for (const Case& c : {Case{0, 0.01}, Case{1, 0.01}, Case{12, 0.12}, Case{100, 1.0}}) {
    EXPECT_DOUBLE_EQ(model.SliderChanged(c.position), c.autism);
    EXPECT_DOUBLE_EQ(model.FResynth.Autism(), c.autism);
  }
  EXPECT_EQ(TResynthesizerModel::SliderPosition(0.12), 12);
  EXPECT_EQ(TResynthesizerModel::SliderPosition(0.125), 12);  // halves to even
  EXPECT_EQ(TResynthesizerModel::SliderPosition(0.57), 57);
}

TEST_F(ResynthesizerModel, GenerateWritesTheTextureAsOneUndoStep) {
  model.FormShow();
  const TBitmap32 before = output.Background;
  ASSERT_EQ(model.Generate(0, [] { return false; }), TResynthOutcome::Done);
  EXPECT_EQ(host.Focused, (std::vector<TDocument*>{&input, &output}));
  std::set<TColor32> colours;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) colours.insert(output.Background.Pixel(x, y));
  EXPECT_EQ(colours, (std::set<TColor32>{0xFF405060u, 0xFFA09080u}));
  EXPECT_TRUE(test::SamePixels(input.Background, Stripes(10, 9, 0xFF405060u, 0xFFA09080u)));
  EXPECT_EQ(host.Palettes, 1);
  EXPECT_EQ(host.Completions, 1);
  EXPECT_EQ(host.Locks.back(), false);
  output.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(output.Background, before));
}

// Stopped by the user before its end (a key, a click or a close while it
// works): the output, its undo history and its modified flag as before.
TEST_F(ResynthesizerModel, AGenerateTheUserStopsLeavesTheOutputAndItsHistoryAsBefore) {
  model.FormShow();
  const TBitmap32 before = output.Background;
  TAbortAfterProgress stopping(1);
  SetProgress(&stopping);
  EXPECT_EQ(model.Generate(0, [] { return false; }), TResynthOutcome::Stopped);
  SetProgress(nullptr);
  EXPECT_GE(stopping.Pumps, 1);
  EXPECT_TRUE(test::SamePixels(output.Background, before));
  EXPECT_FALSE(output.UndoRedo().CanUndo());
  EXPECT_FALSE(output.UndoRedo().Modified());
  EXPECT_EQ(host.Completions, 1);
}

// Stopped in its preparation, the run has written nothing into the output:
// the output is not loaded back from its undo point, nor drawn again (on a
// large picture either would cost far more than the stop), and the engine
// gives back the memory it had prepared in.
TEST_F(ResynthesizerModel, AStopInThePreparationLeavesTheOutputWhereItIs) {
  model.FormShow();
  const TBitmap32 before = output.Background;
  const TColor32* pixels = output.Background.Bits();
  TAbortAfterProgress stopping(2);  // the pump before the run, then the preparation's first
  SetProgress(&stopping);
  EXPECT_EQ(model.Generate(0, [] { return false; }), TResynthOutcome::Stopped);
  SetProgress(nullptr);
  EXPECT_EQ(output.Background.Bits(), pixels);
  EXPECT_TRUE(test::SamePixels(output.Background, before));
  EXPECT_EQ(host.Repaints, 0);
  EXPECT_FALSE(output.UndoRedo().CanUndo());
  EXPECT_FALSE(output.UndoRedo().Modified());
  EXPECT_EQ(model.FResynth.Status().Width() * model.FResynth.Status().Height(), 0);
  EXPECT_EQ(model.FResynth.ShuffledPoints().capacity(), 0u);
  // The history back as before all the same, and the next run as ever.
  EXPECT_EQ(model.Generate(0, [] { return false; }), TResynthOutcome::Done);
  EXPECT_EQ(output.UndoRedo().UndoPos(), 0);
  output.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(output.Background, before));
}

TEST_F(ResynthesizerModel, GenerateEndsEarlyWithoutADocumentOrAUsableTexture) {
  TDocument closed(dir.Path);
  closed.FileName = "closed.png";
  closed.Background = Stripes(4, 4, 1, 2);
  TDocument empty(dir.Path);
  empty.FileName = "empty.png";
  struct Case {
    const char* name;
    TDocument* active;
    std::vector<TDocument*> listed;  // at show
    std::vector<TDocument*> open;    // at Generate
    int chosen;
    TResynthOutcome outcome;
    bool undoPoint;
  };
  const Case cases[] = {
      {"no active document", nullptr, {&input}, {&input}, 0, TResynthOutcome::NoOutput, false},
      {"nothing chosen", &output, {&input}, {&input, &output}, -1, TResynthOutcome::NoInput, false},
      {"beyond the list", &output, {&input}, {&input, &output}, 3, TResynthOutcome::NoInput, false},
      {"closed since", &output, {&closed}, {&output}, 0, TResynthOutcome::NoInput, false},
      {"empty texture", &output, {&empty}, {&empty, &output}, 0, TResynthOutcome::Failed, true},
  };
  for (const Case& c : cases) {
    TDocument out(dir.Path);
    out.Background = Stripes(8, 8, 3, 4);
    host.Active = c.active == &output ? &out : nullptr;
    host.Open = c.listed;
    model.FormShow();
    host.Open = c.open;
    if (c.active) host.Open.push_back(&out);
    host.Palettes = host.Completions = 0;
    EXPECT_EQ(model.Generate(c.chosen, [] { return true; }), c.outcome) << c.name;
    EXPECT_TRUE(test::SamePixels(out.Background, Stripes(8, 8, 3, 4))) << c.name;
    EXPECT_EQ(out.UndoRedo().CanUndo(), c.undoPoint) << c.name;
    EXPECT_EQ(host.Palettes, 1) << c.name;  // the same ending every way
    EXPECT_EQ(host.Completions, 1) << c.name;
  }
  EXPECT_EQ(model.Result(), TResynthResult::InputTooSmall);
}

TEST_F(ResynthesizerModel, LargeOutputsAskFirst) {
  // 600000 pixels do not ask; 600001 do, and Abort keeps the picture (the
  // undo point is taken already). An empty texture keeps the runs short.
  input.Background.SetSize(0, 0);
  struct Case {
    int w, h;
    bool answer;
    bool asked;
    TResynthOutcome outcome;
  };
  const Case cases[] = {
      {1000, 600, false, false, TResynthOutcome::Failed},
      {1373, 437, false, true, TResynthOutcome::Aborted},  // 600001
      {1373, 437, true, true, TResynthOutcome::Failed},
  };
  for (const Case& c : cases) {
    output.Background.SetSize(c.w, c.h);
    model.FormShow();
    bool asked = false;
    EXPECT_EQ(model.Generate(0, [&] { return asked = true, c.answer; }), c.outcome) << c.w;
    EXPECT_EQ(asked, c.asked) << c.w;
  }
  EXPECT_EQ(TResynthesizerModel::LargeOutputWarning(),
            "This texture is very large and the resynthesizer process is slow. \n\r The calculation will last several "
            "minutes.");
}

}  // namespace
}  // namespace qtx
