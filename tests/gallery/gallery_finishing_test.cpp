/*
 * Drives the end of a gallery run against fakes: the make-seamless pass, the placing of the result
 * in the document, the switch between before and after, and the ways of closing. A typical test
 * opens a document, calls TakeSource to save the picture and its place, runs an effect through the
 * dispatcher or a stage list through btnGenerateClick, then compares pixels. The result, the flags
 * and the control values live in the shared run, model and TextureState objects, so the order of
 * the calls decides what a later one sees. The fake blur adds Slider6 to red, so black at 10
 * becomes 0xFF0A0000.
 */
#include "gallery/gallery_finishing.h"
#include "hosts/test_hosts.h"

#include <gtest/gtest.h>

#include "effects/effect_blend_modes.h"
#include "gallery/gallery_closing.h"
#include "gallery_fakes.h"
#include "progress/progress.h"
#include "textures/texture_driver.h"

namespace qtx {
namespace {

using test::Flat;
using test::Macro;
using test::TFakeEffect;
using test::TWrapperRow;

// Tests start with Gaussian Blur chosen and Slider6 at 10. One that needs another effect or amount
// has to set it before the run.
class Finishing : public test::GalleryCoreTest {
 protected:
  Finishing() : blurRow("Gaussian Blur", blur.Wrapper()) {
    model.EffectText = "Gaussian Blur";
    model.Values.SetValue("Slider6", 10);
  }
  // A document with one selected layer of w x h at `location`.
  TBitmapLayerPlus& OpenLayer(int w, int h, TFloatRect location, TColor32 c) {
    // The order matters: the layer gets its picture and place and becomes the selection before
    // TakeSource saves them for the run. Changes to the layer made after this call are not part of
    // the saved source.
    OpenDocument(100, 100, 0xFF000000);
    TBitmapLayerPlus* layer = doc->NewBitmapLayer(w, h);
    layer->Bitmap.Clear(c);
    layer->Location = location;
    doc->SetSelection(layer);
    TakeSource();
    return *layer;
  }
  // Must stay declared before blurRow: members are built in this order, and the initializer of
  // blurRow calls blur.Wrapper().
  TFakeEffect blur{"Slider6", 100};
  TWrapperRow blurRow;
};

// ---------------------------------------------------------------- make seamless

TEST_F(Finishing, UncheckedTheResultIsExactlyThePictureBeforeThePass) {
  OpenDocument(6, 4, 0xFF000000);
  // Noise has detail up to its edges, so a fade or a shift would change pixels here, where a flat
  // picture would hide it.
  doc->Background = test::NoiseBitmap(6, 4, 5);
  TakeSource();
  dispatcher.RunEffect();
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, run.UnseamedResult));
  EXPECT_TRUE(test::SamePixels(doc->Background, run.ResultBitmap));
}

// A copy that is a run's own step takes a large picture's fresh memory with
// stop points between its pages: a stop asked for there is left to the run
// (its flag, at the run's sink), and the copy goes to its end.
TEST_F(Finishing, ARunsOwnCopyGoesToItsEndWhenAStopIsAsked) {
  const TBitmap32 picture = test::NoiseBitmap(1500, 1000, 7);  // fresh memory of its own
  TAbortAfterProgress stopping(0);
  SetProgress(&stopping);
  // A count above zero makes the copy a step inside a run. It goes back to zero below, so that the
  // fixture is left as it was found.
  run.RunsOnStack = 1;
  {
    // (In work that may stop, as a generation that runs the gallery's stages.)
    TStoppableWork work;
    TBitmap32 copy;
    // A stop taken inside the copy would come out as an exception and leave the picture half
    // copied, so both are checked: nothing is thrown, and the pixels are complete.
    EXPECT_NO_THROW(g().CopyStep([&] { copy.Assign(picture); }));
    EXPECT_TRUE(test::SamePixels(copy, picture));
  }
  run.RunsOnStack = 0;
  // The sink is a local of this test, so it has to be unset before the function returns, or the
  // progress code would keep a dangling pointer.
  SetProgress(nullptr);
}

// An effect without a wrapper on a fresh run (no result yet) must not empty
// the document, with or without the make-seamless option.
TEST_F(Finishing, AnEffectWithoutAWrapperLeavesTheDocumentAsItIs) {
  for (int seamless : {0, 1}) {
    OpenDocument(6, 4, 0xFF000000);
    doc->Background = test::NoiseBitmap(6, 4, 5);
    const TBitmap32 before = doc->Background;
    TakeSource();
    // Takes away whatever result is left, so that both rounds begin with nothing to put into the
    // document.
    run.ResultBitmap.Delete();
    model.Values.SetValue("CheckBox7", seamless);
    TWrapperRow noRow("Maximum", {});  // no wrapper for the run
    model.EffectText = "Maximum";
    dispatcher.RunEffect();
    EXPECT_TRUE(test::SamePixels(doc->Background, before)) << seamless;
  }
}

TEST_F(Finishing, CheckedThePassRunsWithItsAmountAndKeepsTheInputsSize) {
  // A flat picture stays flat, alpha included (the pass draws opaque); the
  // engine's outcome is the picture less the seamless bands:
  // Round(40 / (100 / 2.5)) = 1 column and Round(30 / 40) = 1 row.
  OpenDocument(40, 30, 0x80336699);
  TakeSource();
  // At 0 the fake blur adds nothing, so the pass gets the flat picture itself and the expected
  // colour is known exactly.
  model.Values.SetValue("Slider6", 0);
  model.Values.SetValue("CheckBox7", 1);
  // The amount is halved into a share of each side: 5 gives 2.5 percent, which is 1 of 40 columns
  // and 0.75 of 30 rows, rounded to 1.
  model.Values.SetValue("Slider80", 5);
  dispatcher.RunEffect();
  EXPECT_EQ(cal.Prima.Width(), 39);
  EXPECT_EQ(cal.Prima.Height(), 29);
  // Prima keeps the smaller 39 x 29 outcome, while the result is brought back to 40 x 30 so that
  // the document does not change its size.
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(40, 30, 0x80336699)));
  EXPECT_TRUE(test::SamePixels(doc->Background, run.ResultBitmap));
  EXPECT_TRUE(test::SamePixels(run.UnseamedResult, Flat(40, 30, 0x80336699)));
}

TEST_F(Finishing, InStageModeThePassKeepsTheEnginesWorkingBitmap) {
  OpenDocument(40, 30, 0xFF000000);
  TakeSource();
  // The option comes from the last line of the stage list here, not from controls set by the test.
  EnterStageMode({Macro("Gaussian Blur", {{"Slider6", 0}}), "MS=CheckBox7=1,Slider80=5"}, doc->Background);
  // A 7 x 5 picture cannot be mistaken for the 40 x 30 one, so a working bitmap replaced by the
  // pass would show by its size alone.
  const TBitmap32 working = test::NoiseBitmap(7, 5, 9);
  cal.bmap = working;
  dispatcher.btnGenerateClick();
  EXPECT_TRUE(test::SamePixels(cal.bmap, working));
  EXPECT_EQ(run.ResultBitmap.Width(), 40);
  // In plain mode Prima is left at the reduced size. In stage mode it ends as a full-size copy of
  // the result.
  EXPECT_TRUE(test::SamePixels(cal.Prima, run.ResultBitmap));  // where the texture generator takes it
}

TEST_F(Finishing, OffScreenStageRunsLeaveThePictureAndTheDocument) {
  OpenDocument(4, 2, 0xFF000000);
  EnterStageMode({}, doc->Background);
  TextureState().GenerateIntoDocument = false;
  model.Values.SetValue("CheckBox7", 1);
  // The two pictures differ, so an unwanted copy is visible: on screen, the unchecked option would
  // turn the result into 0xFF111111.
  run.UnseamedResult = Flat(4, 2, 0xFF111111);
  run.ResultBitmap = Flat(4, 2, 0xFF222222);
  ExeSeamless(g());
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(4, 2, 0xFF222222)));
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF000000)));
  model.Values.SetValue("CheckBox7", 0);
  ExeSeamless(g());
  EXPECT_TRUE(test::SamePixels(run.ResultBitmap, Flat(4, 2, 0xFF222222)));
}

TEST_F(Finishing, NothingHappensWhileValuesLoad) {
  OpenDocument(4, 2, 0xFF000000);
  run.UnseamedResult = Flat(4, 2, 0xFF111111);
  // The model counts as loading until the end of the test, so ExeSeamless has to return before it
  // touches the result or the document. UnseamedResult is filled above so that there is something
  // it could have copied.
  TControlsLoadingScope loading(model);
  ExeSeamless(g());
  EXPECT_TRUE(run.ResultBitmap.Empty());
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF000000)));
}

TEST_F(Finishing, MakeSeamlessIntoKeepsTheSourcesSize) {
  const TBitmap32 src = Flat(40, 20, 0xFF102030);
  TBitmap32 dst;
  // An amount of 10 is halved to 5 percent, so 40 columns lose 2. Prima keeps the other 38, and
  // dst comes back at the full 40 x 20.
  MakeSeamlessInto(src, dst, 10, 10);
  EXPECT_TRUE(test::SamePixels(dst, src));
  EXPECT_EQ(cal.Prima.Width(), 38);  // Round(40 / 20) columns faded off
}

// ---------------------------------------------------------------- layer placement

TEST_F(Finishing, TheResultGoesIntoTheSelectedLayerAtItsSavedPlace) {
  TBitmapLayerPlus& layer = OpenLayer(8, 8, TFloatRect{4, 4, 12, 12}, 0xFF0000FF);
  // The new picture must not reset how the layer is drawn. The alpha of 77 and the combine
  // function survive the run, and because a function is set the mode ends as dmCustom, although
  // dmBlend was asked for here.
  layer.Bitmap.DrawMode = dmBlend;
  layer.Bitmap.MasterAlpha = 77;
  layer.Bitmap.OnPixelCombine = BlendScreen;
  layer.Location = TFloatRect{0, 0, 8, 8};  // moved since the gallery was shown
  // Chosen different from the 77 of MasterAlpha, so that a mix-up of the two values would be
  // noticed.
  host.Opacity = 40;
  dispatcher.RunEffect();
  EXPECT_TRUE(test::SamePixels(layer.Bitmap, Flat(8, 8, 0xFF0A00FF)));
  // The place is the one saved by TakeSource in OpenLayer, so the move to 0, 0 is undone by the
  // run.
  EXPECT_EQ(layer.Location, (TFloatRect{4, 4, 12, 12}));
  EXPECT_EQ(layer.Bitmap.DrawMode, dmCustom);
  EXPECT_EQ(layer.Bitmap.MasterAlpha, 77);
  EXPECT_TRUE(layer.Bitmap.OnPixelCombine);
  EXPECT_EQ(doc->Selection(), &layer);
  EXPECT_EQ(host.Opacity, 40);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(100, 100, 0xFF000000)));
}

TEST_F(Finishing, AnExpandingDistortionGrowsTheLayerAboutItsCentre) {
  TBitmapLayerPlus& layer = OpenLayer(40, 40, TFloatRect{10, 10, 50, 50}, 0xFF00FF00);
  TBitmap32 room;
  int transparentEdge = 0;
  // This wrapper records the canvas it is given and returns a picture twice as wide as the layer
  // but no higher, so growth is checked on one axis and rest on the other. It holds
  // transparentEdge by reference, so the second run sees the new margin.
  TWrapperRow marble("Marble", [&](TGalleryContext& g) {
    room = g.ExpandedSource();
    g.ResultBitmap() = Flat(80, 40, 0xFF00FF00);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < transparentEdge; ++x) {
        g.ResultBitmap().SetPixel(x, y, 0);
        g.ResultBitmap().SetPixel(79 - x, y, 0);
      }
  });
  model.EffectText = "Marble";
  dispatcher.RunEffect();
  // The distortion got the layer centred on a canvas of twice its side.
  ASSERT_EQ(room.Width(), 80);
  ASSERT_EQ(room.Height(), 80);
  // The margin is (80 - 40) / 2 = 20, so the layer covers pixels 20 to 59. The four checks sit
  // just outside and just inside two opposite corners.
  EXPECT_EQ(room.Pixel(19, 19), 0u);
  EXPECT_EQ(room.Pixel(20, 20), 0xFF00FF00u);
  EXPECT_EQ(room.Pixel(59, 59), 0xFF00FF00u);
  EXPECT_EQ(room.Pixel(60, 60), 0u);
  // 40 pixels wider: each side moves out by 20.
  EXPECT_EQ(layer.Location, (TFloatRect{-10, 10, 70, 50}));
  EXPECT_EQ(layer.Bitmap.Width(), 80);
  // Transparent edges are cropped off.
  transparentEdge = 2;
  dispatcher.RunEffect();
  // 80 less 2 on each side is 76, which is 36 more than the layer's 40, so each side moves out by
  // 18: 10 - 18 = -8 and 50 + 18 = 68.
  EXPECT_EQ(layer.Location, (TFloatRect{-8, 10, 68, 50}));
  EXPECT_EQ(layer.Bitmap.Width(), 76);
  EXPECT_EQ(doc->Selection(), &layer);
}

TEST_F(Finishing, AutoExpandComparesTheEffectsOwnName) {
  // The text compared the combo box's display names, so no distortion
  // expanded under a translated language.
  model.Translation = {"SFMarble=Marbre", "SFKaleido_scope=Kaleidoscope"};
  // EffectText holds the displayed name, which has to be led back through the table: Marbre
  // belongs to SFMarble, and Kaleidoscope to SFKaleido_scope, an effect that expands only while
  // CheckBox13 is checked.
  model.EffectText = "Marbre";
  EXPECT_TRUE(AutoExpand(model));
  model.EffectText = "Kaleidoscope";
  model.Values.SetValue("CheckBox13", 1);
  EXPECT_TRUE(AutoExpand(model));
  model.Values.SetValue("CheckBox13", 0);
  EXPECT_FALSE(AutoExpand(model));
  model.EffectText = "Gaussian Blur";
  EXPECT_FALSE(AutoExpand(model));
}

// The texture generator's view of the same document, for the time of a test.
class TTextureHost : public test::TTestTextureGenerationHost {
 public:
  // The host is registered for as long as this object lives. The destructor sets no host instead
  // of the previous one, so two of these must not be nested.
  explicit TTextureHost(TDocument* doc) : FDoc(doc) { SetTextureGenerationHost(this); }
  ~TTextureHost() override { SetTextureGenerationHost(nullptr); }
  TDocument* ActiveDocument() override { return FDoc; }

 private:
  // Borrowed from the fixture, which keeps ownership and has to outlive this host.
  TDocument* FDoc;
};

TEST_F(Finishing, AFamily043ToolGetsANewLayerWhichCancelTakesBack) {
  OpenDocument(4, 2, 0xFF000000);
  TakeSource();
  TTextureHost textureHost(doc.get());
  // With this family the generated picture goes into a layer added for it, so 0xFF0A0000 is
  // expected on the layer while the background stays black.
  TextureState().FamilyText = "043";
  EnterStageMode({Macro("Gaussian Blur", {{"Slider6", 10}})}, doc->Background);
  dispatcher.btnGenerateClick();
  ASSERT_EQ(doc->LayerCount(), 1);
  EXPECT_TRUE(TextureState().NewLayerAdded);
  EXPECT_TRUE(test::SamePixels(doc->Layer(0)->Bitmap, Flat(4, 2, 0xFF0A0000)));
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF000000)));
  // A close is always played in this order, first the button, then FormClose, and the document is
  // looked at only after both.
  btnCancelClick(g());
  FormClose(g(), true);
  EXPECT_EQ(doc->LayerCount(), 0);
}

TEST_F(Finishing, TheCompareButtonShowsTheBeforePictureAndTheResultAgain) {
  OpenDocument(4, 2, 0xFF000000);
  TakeSource();
  dispatcher.RunEffect();
  // The caption names what the next click will do, so it reads Redo while the before picture is
  // up. The second click has to find the result again and bring 0xFF0A0000 back.
  btnUndoClick(g());
  EXPECT_TRUE(run.ShowingBefore);
  EXPECT_EQ(run.UndoButtonCaption, "Redo");
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF000000)));
  btnUndoClick(g());
  EXPECT_FALSE(run.ShowingBefore);
  EXPECT_EQ(run.UndoButtonCaption, "Undo");
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF0A0000)));
}

// ---------------------------------------------------------------- keys and closing

using Closing = Finishing;

// Closing is an alias of Finishing, so these tests use the same fixture and only report under
// another suite name.
TEST_F(Closing, TheGallerysKeys) {
  struct TCase {
    int key;
    bool ctrl, used, cancelled, accepted, scalingOff;
  };
  const std::vector<TCase> cases = {
      {kKeyEscape, false, true, true, false, false},  {kKeyReturn, false, true, false, true, false},
      {kKeyS, true, true, false, false, true},        {kKeyS, false, false, false, false, false},
      {37 /* left arrow */, false, false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    // Fresh flags for each key, or the cancel set by Escape would still be there when Return is
    // checked.
    run = TGalleryRunState();
    EXPECT_EQ(FormKeyDown(g(), c.key, c.ctrl), c.used);
    EXPECT_EQ(run.GalleryCancelled, c.cancelled);
    EXPECT_EQ(run.GalleryAccepted, c.accepted);
    // Both closing keys also ask a running filter to stop, whether the gallery is accepted or
    // cancelled. The other keys must leave a run alone.
    EXPECT_EQ(run.FilterAbort, c.cancelled || c.accepted);
    EXPECT_EQ(run.StageScalingOff, c.scalingOff);
  }
  run = TGalleryRunState();
  FormKeyDown(g(), kKeyS, true);
  FormKeyDown(g(), kKeyS, true);
  EXPECT_FALSE(run.StageScalingOff);  // Ctrl+S twice
}

TEST_F(Closing, F11ClosesTheShownTiledViewAndClearsFullScreenEditMode) {
  // The view and CheckBox6 start in step and have to stay so: the first F11 turns both off, the
  // second turns both on.
  host.Tiled = true;
  model.Values.SetValue("CheckBox6", 1);
  EXPECT_TRUE(FormKeyDown(g(), kKeyF11, false));
  EXPECT_FALSE(host.Tiled);
  EXPECT_FALSE(model.Values.Checked("CheckBox6"));
  FormKeyDown(g(), kKeyF11, false);
  EXPECT_TRUE(host.Tiled);
  EXPECT_TRUE(model.Values.Checked("CheckBox6"));
}

TEST_F(Closing, AModifiedStageListIsOfferedForSavingFirst) {
  EXPECT_TRUE(FormCloseQuery(g()));  // plain mode never asks
  EXPECT_TRUE(host.Asked.empty());
  EnterStageMode({Macro("Gaussian Blur", {{"Slider6", 10}})}, Flat(4, 2, 0xFF000000));
  struct TCase {
    TYesNoCancel answer;
    bool closes, modifiedAfter;
    int toolsAdded;
  };
  // Cancel keeps the gallery open and the list modified. Yes adds one tool and closes, and No
  // closes without adding one; both clear the modified mark.
  for (const TCase& c : {TCase{TYesNoCancel::Cancel, false, true, 0}, TCase{TYesNoCancel::Yes, true, false, 1},
                         TCase{TYesNoCancel::No, true, false, 0}}) {
    host.ToolsAdded = 0;
    host.Asked.clear();
    // Set again in each round, because Yes and No clear it and the next round would then close
    // without a question.
    editor.UndoStore()->SetModified(true);
    host.Answer3 = c.answer;
    EXPECT_EQ(FormCloseQuery(g()), c.closes);
    EXPECT_EQ(host.Asked, (std::vector<std::string>{kStageListModifiedQuestion}));
    EXPECT_EQ(editor.UndoStore()->Modified(), c.modifiedAfter);
    EXPECT_EQ(host.ToolsAdded, c.toolsAdded);
  }
  host.Asked.clear();
  EXPECT_TRUE(FormCloseQuery(g()));  // not modified: no question
  EXPECT_TRUE(host.Asked.empty());
}

TEST_F(Closing, OkKeepsTheResultAndWritesTheMakeSeamlessLine) {
  OpenDocument(4, 2, 0xFF000000);
  TakeSource();
  const std::string stage = Macro("Gaussian Blur", {{"Slider6", 10}});
  // The make-seamless line is handed in with quotes around it and is expected back without them.
  EnterStageMode({stage, "\"MS=CheckBox7=0,Slider80=5\""}, doc->Background);
  dispatcher.btnGenerateClick();
  // Changed after the run, so the line written on closing has to come from the controls and not
  // from the list as it was handed in.
  model.Values.SetValue("CheckBox7", 1);
  model.Values.SetValue("Slider80", 9);
  btnOkClick(g());
  FormClose(g(), true);
  EXPECT_EQ(lines, (TStageLines{stage, "MS=CheckBox7=1,Slider80=9"}));
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF0A0000)));
  EXPECT_FALSE(model.StageEditMode);
  // Closing also ends the stage session: the undo store is gone and the saved original is
  // released.
  EXPECT_EQ(editor.UndoStore(), nullptr);
  EXPECT_TRUE(run.OriginalBitmap.Empty());
  EXPECT_FALSE(run.FlagFocused);
}

TEST_F(Closing, CancelPutsTheDocumentAndTheStageListBack) {
  OpenDocument(4, 2, 0xFF000000);
  TakeSource();
  // A list of its own, because the editor changes the fixture's lines and the test needs the first
  // state to compare with.
  const TStageLines handedIn = {Macro("Gaussian Blur", {{"Slider6", 10}})};
  EnterStageMode(handedIn, doc->Background);
  editor.btnNewClick();  // a second stage, and a run
  dispatcher.btnGenerateClick();
  ASSERT_EQ(lines.size(), 2u);
  // Each of the two stages adds 10 to red, and 20 is 0x14. The check proves that there is
  // something for Cancel to take back.
  ASSERT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF140000)));
  btnCancelClick(g());
  FormClose(g(), true);
  EXPECT_EQ(lines, handedIn);
  EXPECT_TRUE(test::SamePixels(doc->Background, Flat(4, 2, 0xFF000000)));
  EXPECT_TRUE(run.ResultBitmap.Empty());
  EXPECT_TRUE(run.LastEffectName.empty());
  EXPECT_FALSE(model.StageEditMode);
}

TEST_F(Closing, CancelWithNoSavedListKeepsTheStageList) {
  EnterStageMode({}, Flat(4, 2, 0xFF000000));
  // Put in after stage mode began with an empty list, so Cancel has no saved lines to restore.
  // Writing the empty list back would lose this stage.
  lines = {Macro("Gaussian Blur", {{"Slider6", 10}})};
  btnCancelClick(g());
  FormClose(g(), true);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace qtx
