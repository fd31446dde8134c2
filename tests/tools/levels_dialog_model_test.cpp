// The levels window's model on a real document: neutral levels leave every
// byte, the preview follows the settings, OK keeps the result for one Undo,
// Cancel puts the picture back exactly, the bars' mouse mapping, the
// pickers, automatic levels and levels files.
#include "tools/levels_dialog_model.h"

#include <gtest/gtest.h>

#include <fstream>

#include "document/document.h"
#include "test_support.h"
#include "tools/fake_tool_host.h"
#include "tools/levels_file.h"

namespace qtx {
namespace {

// Every byte value on every channel: pixel i holds (i, 255 - i, i * 7, i).
TBitmap32 LevelsEveryByte() {
  TBitmap32 b(256, 2);
  for (int i = 0; i < 256; ++i) {
    b.SetPixel(i, 0, Color32(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(i)));
    b.SetPixel(i, 1, Color32(uint8_t(i * 3), uint8_t(i), uint8_t(255 - i), uint8_t(255 - i)));
  }
  return b;
}

class LevelsModel : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.Background = LevelsEveryByte();
    host.Doc = &doc;
    host.Active = &doc;
  }
  test::TTempDir dir;
  TDocument doc{dir.Path};
  test::TFakeToolHost host;
};

TEST_F(LevelsModel, NeutralLevelsLeaveEveryByte) {
  TLevelsDialogModel m(&host);
  ASSERT_TRUE(m.Bind());
  m.Init();
  m.ExecuteQTXLevels();
  EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
  // Changed and reset: the identity again.
  m.SetLowInput(40);
  m.ExecuteQTXLevels();
  EXPECT_FALSE(test::SamePixels(doc.Background, LevelsEveryByte()));
  m.ResetLevelsTool();
  EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
  m.Commit();
  EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
}

TEST_F(LevelsModel, OkKeepsTheResultForOneUndoCancelRestores) {
  for (bool ok : {true, false}) {
    doc.Background = LevelsEveryByte();
    TLevelsDialogModel m(&host);
    ASSERT_TRUE(m.Bind());
    m.FormShow();
    EXPECT_TRUE(host.Locked);
    m.Init();
    m.ChangeLevelsChannel(1);
    m.SetHighInput(128);  // the number box: redrawn, not yet mapped
    EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
    m.ExecuteQTXLevels();  // released: the preview follows
    EXPECT_EQ(RedComponent(doc.Background.Pixel(64, 0)), 128);
    EXPECT_EQ(GreenComponent(doc.Background.Pixel(64, 0)), 191);
    EXPECT_EQ(AlphaComponent(doc.Background.Pixel(64, 0)), 64);
    if (ok) {
      m.Commit();
      EXPECT_EQ(host.PaletteUpdates, 1);
      EXPECT_EQ(RedComponent(doc.Background.Pixel(64, 0)), 128);
      doc.UndoRedo().Undo();
      EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
      doc.UndoRedo().Redo();
      EXPECT_EQ(RedComponent(doc.Background.Pixel(64, 0)), 128);
    } else {
      m.Cancel();
      EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
    }
    EXPECT_FALSE(host.Locked);
    EXPECT_FALSE(m.HasTool());
  }
}

TEST_F(LevelsModel, PreviewOffWritesOnlyOnOkAndAFrameCloseEndsAsCancel) {
  {
    TLevelsDialogModel m(&host);
    ASSERT_TRUE(m.Bind());
    m.Init();
    m.Preview = false;
    m.SetLowOutput(100);
    m.ExecuteQTXLevels();
    EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
    m.Commit();
    EXPECT_EQ(BlueComponent(doc.Background.Pixel(0, 0)), 100);
  }
  doc.Background = LevelsEveryByte();
  TLevelsDialogModel m(&host);
  ASSERT_TRUE(m.Bind());
  m.Init();
  m.SetHighOutput(0);
  m.ExecuteQTXLevels();
  EXPECT_EQ(doc.Background.Pixel(255, 0), 0xFF000000u);
  m.FormClose();  // neither OK nor Cancel
  EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
  EXPECT_FALSE(m.HasTool());
}

TEST_F(LevelsModel, WritesIntoTheBoundDocumentAndKeepsTheLayersLook) {
  TBitmapLayerPlus* layer = doc.NewBitmapLayer(4, 3);
  layer->Bitmap.Clear(0x80406080u);
  layer->Bitmap.MasterAlpha = 100;
  const TDrawMode mode = layer->Bitmap.DrawMode;
  TLevelsDialogModel m(&host);
  ASSERT_TRUE(m.Bind());
  EXPECT_FALSE(m.PickersOffered());
  m.Init();
  TDocument other(dir.Path / "other");
  host.Active = &other;  // another window came to the front
  m.SetLowInput(64);
  m.ExecuteQTXLevels();
  EXPECT_EQ(host.Active, &doc);  // the bound one is focused again
  EXPECT_EQ(layer->Bitmap.Pixel(0, 0), 0x80002B56u);
  EXPECT_EQ(layer->Bitmap.MasterAlpha, 100);
  EXPECT_EQ(layer->Bitmap.DrawMode, mode);
  EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
  // The document closes under the window: nothing more is written.
  host.Doc = nullptr;
  m.SetLowInput(0);
  m.ExecuteQTXLevels();
  m.Cancel();
  EXPECT_EQ(layer->Bitmap.Pixel(0, 0), 0x80002B56u);
}

TEST_F(LevelsModel, DraggingTheMarks) {
  TLevelsDialogModel m(&host);
  ASSERT_TRUE(m.Bind());
  m.Init();  // bars of 262 pixels: marks at 3, 130, 258
  TQTXLevelsTool32& t = *m.f_LevelsTool;
  EXPECT_EQ(t.f_slider_pos[2], 258);
  // Down near the white mark, moved to the middle: high input 127.5 -> 128.
  m.InputBarMouseDown(250);
  EXPECT_EQ(t.f_active_slider, 2);
  EXPECT_TRUE(m.f_Drawing);
  m.InputBarMouseMove(131);
  EXPECT_EQ(t.prty_Levels_High_Input(), 128);
  EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));  // mapped on release
  m.InputBarMouseUp();
  EXPECT_FALSE(m.f_Drawing);
  EXPECT_EQ(RedComponent(doc.Background.Pixel(64, 0)), 128);
  // The black mark cannot pass the white one.
  m.InputBarMouseDown(0);
  EXPECT_EQ(t.f_active_slider, 0);
  EXPECT_EQ(t.prty_Levels_Low_Input(), 0);
  m.InputBarMouseMove(250);
  EXPECT_EQ(t.prty_Levels_Low_Input(), 128);
  m.InputBarMouseMove(67);
  m.InputBarMouseUp();
  EXPECT_EQ(t.prty_Levels_Low_Input(), 64);
  // The grey mark: at the black mark gamma 10, at the white one 0.1.
  const int pos0 = t.f_slider_pos[0], pos2 = t.f_slider_pos[2];
  m.InputBarMouseDown(t.f_slider_pos[1]);
  EXPECT_EQ(t.f_active_slider, 1);
  m.InputBarMouseMove(pos0 - 20);
  EXPECT_NEAR(t.prty_Levels_Gamma(), 10.0, 1e-12);
  EXPECT_EQ(m.GammaPosition(), 100);
  m.InputBarMouseMove(pos2);
  EXPECT_NEAR(t.prty_Levels_Gamma(), 0.1, 1e-12);
  m.InputBarMouseUp();
  // Coinciding marks: the gamma stays.
  m.SetLowInput(128);
  m.levels_update(luAll);
  t.f_active_slider = 1;
  m.MoveInputSlider(200);
  EXPECT_NEAR(t.prty_Levels_Gamma(), 0.1, 1e-12);
  // Output: the nearer of the two marks; any order allowed.
  m.OutputBarMouseDown(240);
  EXPECT_EQ(t.f_active_slider, 4);
  m.OutputBarMouseMove(-50);
  m.OutputBarMouseUp();
  EXPECT_EQ(t.prty_Levels_High_Output(), 0);
  EXPECT_EQ(t.f_slider_pos[4], 3);
}

TEST_F(LevelsModel, BarsShowTransfersAboveAndTheFirstRampBelow) {
  TLevelsDialogModel m(&host);
  m.ButtonFace = 0xFFF0F0F0u;
  ASSERT_TRUE(m.Bind());
  m.Init();
  EXPECT_EQ(m.InputBar.Width(), 262);
  EXPECT_EQ(m.InputBar.Height(), 20);
  EXPECT_EQ(m.f_InputColorBarBmp.Width(), 256);
  EXPECT_EQ(m.InputBar.Pixel(0, 0) & 0xFFFFFF, 0xF0F0F0u);
  m.SetLowInput(128);
  const auto rgb = [](TColor32 c) { return c & 0xFFFFFFu; };
  EXPECT_EQ(rgb(m.InputBar.Pixel(3 + 100, 0)), 0u);         // transfer of 100: 0
  EXPECT_EQ(rgb(m.InputBar.Pixel(3 + 100, 8)), 0x646464u);  // the ramp of the first drawing
  EXPECT_EQ(rgb(m.InputBar.Pixel(3 + 255, 0)), 0xFFFFFFu);
  // Red: the bar shows the three colour transfers; the output bar the red ramp.
  m.ChangeLevelsChannel(1);
  m.SetLowInput(255);
  EXPECT_EQ(rgb(m.InputBar.Pixel(3 + 100, 0)), 0x006464u);
  EXPECT_EQ(rgb(m.OutputBar.Pixel(3 + 100, 11)), 0x640000u);
  EXPECT_EQ(m.GammaText(), "1.00");
  m.SetGammaPosition(25);
  EXPECT_EQ(m.GammaText(), "2.50");
  EXPECT_EQ(m.GammaPosition(), 25);
  m.SetGammaPosition(1);
  EXPECT_EQ(m.GammaText(), "0.10");
}

TEST_F(LevelsModel, PickersTakeTheOriginalsColour) {
  TLevelsDialogModel m(&host);
  ASSERT_TRUE(m.Bind());
  EXPECT_TRUE(m.PickersOffered());
  m.Init();
  EXPECT_FALSE(m.PickAt(10, 0));  // no picker armed: the click is the document's
  m.ChangeActivePicker(lapBlack);
  EXPECT_TRUE(host.PickerCursor);
  EXPECT_TRUE(m.PickAt(9999, 0));  // outside the picture: taken, nothing changes
  EXPECT_EQ(m.f_LevelsTool->f_Levels.f_low_input[1], 0);
  // Pixel (20, 0): (20, 235, 140), read from the original even after a preview.
  m.SetHighOutput(10);
  m.ExecuteQTXLevels();
  ASSERT_TRUE(m.PickAt(20, 0));
  const TLevels& l = m.f_LevelsTool->f_Levels;
  EXPECT_EQ(l.f_low_input[0], 0);
  EXPECT_EQ(l.f_low_input[1], 20);
  EXPECT_EQ(l.f_low_input[2], 235);
  EXPECT_EQ(l.f_low_input[3], 140);
  EXPECT_EQ(doc.Background.Pixel(20, 0) & 0xFFFFFF, 0u);  // mapped at once
  m.ChangeActivePicker(lapNone);
  EXPECT_FALSE(host.PickerCursor);
  m.Cancel();
  EXPECT_TRUE(test::SamePixels(doc.Background, LevelsEveryByte()));
}

TEST_F(LevelsModel, AutoAdjustAsOneUndoStep) {
  // A dull picture: red only between 60 and 180.
  TBitmap32 dull(121, 1);
  for (int i = 0; i <= 120; ++i) dull.SetPixel(i, 0, Color32(uint8_t(60 + i), 128, 128));
  doc.Background = dull;
  TLevelsDialogModel m(&host);
  ASSERT_TRUE(m.Bind());
  m.Init();
  m.btnAutoAdjustmentClick();
  m.Commit();
  EXPECT_EQ(RedComponent(doc.Background.Pixel(0, 0)), 0);
  EXPECT_EQ(RedComponent(doc.Background.Pixel(120, 0)), 255);
  EXPECT_EQ(doc.UndoRedo().UndoPos(), 0);
  doc.UndoRedo().Undo();
  EXPECT_TRUE(test::SamePixels(doc.Background, dull));
}

TEST_F(LevelsModel, LevelsFilesReplaceAllChannels) {
  TLevelsDialogModel m(&host);
  ASSERT_TRUE(m.Bind());
  m.Init();
  m.ChangeLevelsChannel(2);
  TLevels saved;
  saved.f_low_input = {1, 2, 3, 4, 5};
  saved.f_gamma[4] = 0.5;
  ASSERT_TRUE(SaveLevelsFile(dir / "a.lve", saved));
  std::string error;
  ASSERT_TRUE(m.LoadLevelsFile(dir / "a.txt", error));  // read from the .lve name
  EXPECT_EQ(m.Channel(), 2);
  EXPECT_EQ(m.f_LevelsTool->f_Levels.f_low_input, saved.f_low_input);
  EXPECT_EQ(m.f_LevelsTool->f_Levels.f_gamma[4], 0.5);
  EXPECT_EQ(m.f_LevelsTool->f_slider_pos[0], 6);  // the marks follow
  EXPECT_NE(doc.Background.Pixel(10, 0), LevelsEveryByte().Pixel(10, 0));

  {
    std::ofstream bad(dir / "b.lve", std::ios::binary);
    bad << "QTXL too short";
  }
  EXPECT_FALSE(m.LoadLevelsFile(dir / "b.lve", error));
  EXPECT_EQ(error, "Error in reading file '" + (dir / "b.lve").string() + "'.");
  EXPECT_EQ(m.f_LevelsTool->f_Levels.f_low_input, saved.f_low_input);

  ASSERT_TRUE(m.SaveLevelsFile(dir / "c.levels", error));
  std::ifstream back(dir / "c.lve", std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(back), {});
  EXPECT_EQ(bytes, LevelsFileBytes(saved));
}

TEST_F(LevelsModel, NoDocumentNoWork) {
  host.Active = nullptr;
  TLevelsDialogModel m(&host);
  EXPECT_FALSE(m.Bind());
  m.levels_update(luAll);  // harmless without a tool
  m.ExecuteQTXLevels();
  m.btnAutoAdjustmentClick();
  m.LevelsColorPicked(0xFF000000u);
  EXPECT_FALSE(m.PickAt(0, 0));
  std::string error;
  EXPECT_FALSE(m.SaveLevelsFile(dir / "x.lve", error));
}

}  // namespace
}  // namespace qtx
