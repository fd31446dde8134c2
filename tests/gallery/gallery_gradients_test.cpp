/*
 * Checks how the gallery's gradient commands move a gradient between the model's values, the
 * shared clipboard and the dialogs, and when they run the effect again. The model's EffectText
 * decides which editor a popup command works on; a double click names its editor itself. Gradients
 * travel as strings, and the callback given to the constructor only counts runs, so each test can
 * tell a command that changed the picture from one that did not.
 */
#include "gallery/gallery_gradients.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/gradient_editor_model.h"
#include "gallery/gallery_model.h"
#include "engine/gradient_string.h"
#include "engine/gradient_map.h"

namespace qtx {
namespace {

constexpr const char* kBlackWhite = "$FF000000$FFFFFFFF,$0000$2710";
constexpr const char* kGradientRedBlue = "$FFFF0000$FF0000FF,$0000$2710";

// The clipboard is shared by the whole process, so it is cleared before and after each test;
// otherwise a gradient copied in one test could be pasted in the next.
class GalleryGradients : public ::testing::Test {
 protected:
  // The callback writes to runs through this, and gradients works on model, so both members are
  // declared before gradients and are destroyed after it.
  GalleryGradients() : gradients(model, [this] { ++runs; }) {
    GradientClipboard().Clear();
    for (const char* e : {"GradientEditor1", "GradientEditor2", "GradientEditor3", "GradientEditor4"})
      model.Values.SetGradient(e, kBlackWhite);
  }
  ~GalleryGradients() override { GradientClipboard().Clear(); }
  void Show(const char* effect) { model.EffectText = effect; }

  TGalleryModel model;
  int runs = 0;
  TGalleryGradients gradients;
};

TEST_F(GalleryGradients, EachGradientEffectHasItsEditorAndNoOtherHasOne) {
  // Names have to match in full: Cellular 2 has an editor while Cellular has none. An empty effect
  // name is answered with an empty editor name.
  const std::pair<const char*, const char*> cases[] = {{"Cellular 2", "GradientEditor1"},
                                                       {"Brownian Motion", "GradientEditor2"},
                                                       {"Wood", "GradientEditor3"},
                                                       {"Colors Change", "GradientEditor4"},
                                                       {"Cellular", ""},
                                                       {"Gaussian Blur", ""},
                                                       {"", ""}};
  for (const auto& [effect, editor] : cases) {
    Show(effect);
    EXPECT_EQ(gradients.CurrentEditor(), editor) << effect;
  }
}

TEST_F(GalleryGradients, CopyAndPasteGoThroughTheSharedClipboard) {
  // Nothing copied since the start: paste does nothing and stays disabled.
  Show("Wood");
  // The argument is whether Paste is enabled now and the answer whether it should be: true if it
  // already was, or if the clipboard holds a gradient.
  EXPECT_FALSE(TGalleryGradients::GradientPopupMenuPopup(false));
  EXPECT_FALSE(gradients.PopupPasteClick());
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(TGalleryGradients::GradientPopupMenuPopup(true));  // never disabled again

  model.Values.SetGradient("GradientEditor2", kGradientRedBlue);
  Show("Brownian Motion");
  EXPECT_TRUE(gradients.PopupCopyClick());
  EXPECT_EQ(GradientClipboard().Text(), kGradientRedBlue);
  EXPECT_EQ(runs, 0);  // copying does not run the effect
  EXPECT_TRUE(TGalleryGradients::GradientPopupMenuPopup(false));

  Show("Wood");
  EXPECT_TRUE(gradients.PopupPasteClick());
  EXPECT_EQ(model.Values.Gradient("GradientEditor3"), kGradientRedBlue);
  EXPECT_EQ(runs, 1);
}

TEST_F(GalleryGradients, CommandsOnAnEffectWithoutEditorDoNothing) {
  // Filled directly, so that Paste is refused for lack of an editor and not because the clipboard
  // is empty.
  GradientClipboard().Copy([] {
    TGradientEditorModel e;
    StringToGradient(kGradientRedBlue, e);
    return e;
  }());
  bool dialogShown = false;
  // The assignment is also the return value, so a dialog shown by mistake would count as confirmed
  // and would be followed by a change and a run.
  gradients.RandomizeDialog = [&](std::string&) { return dialogShown = true; };
  Show("Cellular");
  EXPECT_FALSE(gradients.PopupCopyClick());
  EXPECT_FALSE(gradients.PopupPasteClick());
  EXPECT_FALSE(gradients.PopupEditClick());
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(GradientClipboard().Text(), kGradientRedBlue);
  EXPECT_EQ(runs, 0);
}

TEST_F(GalleryGradients, RandomizeHandsTheGradientToTheDialogAndTakesItBackOnOk) {
  Show("Colors Change");
  std::string seen;
  bool ok = false;
  // The dialog works on the string it is handed and reports OK by its return value. Both flags are
  // held by reference, so setting ok later changes how the same dialog answers.
  gradients.RandomizeDialog = [&](std::string& g) {
    seen = g;
    if (ok) g = kGradientRedBlue;
    return ok;
  };
  // Cancelled: gradient and picture unchanged.
  EXPECT_FALSE(gradients.PopupEditClick());
  EXPECT_EQ(seen, kBlackWhite);
  EXPECT_EQ(model.Values.Gradient("GradientEditor4"), kBlackWhite);
  EXPECT_EQ(runs, 0);
  ok = true;
  EXPECT_TRUE(gradients.PopupEditClick());
  EXPECT_EQ(model.Values.Gradient("GradientEditor4"), kGradientRedBlue);
  EXPECT_EQ(runs, 1);
}

TEST_F(GalleryGradients, DoubleClickGivesTheSelectedStopTheChosenColour) {
  TGradientEditorModel editor;
  StringToGradient("$80102030$FFFFFFFF,$0000$2710", editor);
  // Selects the first stop, the half-transparent one. The model's own gradient is still black to
  // white, which shows later that the whole edited gradient is stored and not just one colour.
  editor.SetSelectedIndex(0);
  int32_t preset = -1;
  std::optional<int32_t> answer;
  // An empty answer plays the cancelled dialog. The preset of -1 above would remain if the dialog
  // were never opened.
  gradients.ColorDialog = [&](int32_t& c) {
    preset = c;
    if (answer) c = *answer;
    return answer.has_value();
  };
  // Cancelled: nothing changes and nothing runs.
  EXPECT_FALSE(gradients.GradientEditorDblClick("GradientEditor3", editor));
  // Red and blue change places and the alpha is dropped: 0x80102030 has red 10, green 20 and blue
  // 30, which gives 0x302010.
  EXPECT_EQ(preset, 0x302010);  // the stop's colour as a Windows colour
  EXPECT_EQ(editor.SelectedColor(), 0x80102030u);
  EXPECT_EQ(model.Values.Gradient("GradientEditor3"), kBlackWhite);
  EXPECT_EQ(runs, 0);
  // Confirmed: the colour (opaque) goes to the stop and into the values.
  answer = 0x0000FF;  // red
  // The way back swaps again, so 0x0000FF becomes red, and the stop's alpha of 80 is replaced by
  // FF.
  EXPECT_TRUE(gradients.GradientEditorDblClick("GradientEditor3", editor));
  EXPECT_EQ(editor.SelectedColor(), 0xFFFF0000u);
  EXPECT_EQ(model.Values.Gradient("GradientEditor3"), "$FFFF0000$FFFFFFFF,$0000$2710");
  EXPECT_EQ(runs, 1);
}

TEST_F(GalleryGradients, AnEditorChangeRunsTheEffectAgain) {
  // No effect is shown and no value is set first: the change alone is enough for exactly one run.
  gradients.GradientEditorChange();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace qtx
