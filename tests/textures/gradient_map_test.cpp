/*
 * Turns a gradient into a colour table indexed by grey level, then recolours bitmaps through it:
 * each pixel's weighted grey picks an entry. A last test covers the copying of alpha between
 * bitmaps of equal size.
 */
#include "engine/gradient_map.h"

#include <gtest/gtest.h>

#include "ini/ini_file.h"
#include "engine/gradient_string.h"

namespace qtx {
namespace {

TEST(GradientMapTable, EndEntriesRepeatTheirNeighbours) {
  TGradientEditorModel e;  // black to white: strip column x is grey x
  const TGradientMapTable t = BuildGradientMapTable(e);
  // Entry 0 takes column 1 and entry 255 takes column 254, so pure black and pure white do not
  // come out of this table.
  EXPECT_EQ(t[0], Gray32(1));
  EXPECT_EQ(t[1], Gray32(1));
  EXPECT_EQ(t[128], Gray32(128));
  EXPECT_EQ(t[254], Gray32(254));
  EXPECT_EQ(t[255], Gray32(254));
}

TEST(GradientMap, OneStopMapsEveryGreyToItsColour) {
  TColorFormState form;
  form.GradientEditor.SetGradient({0xFF336699u}, {0.5f});
  TBitmap32 b(3, 1);
  b.SetPixel(0, 0, clBlack32);
  b.SetPixel(1, 0, clWhite32);
  b.SetPixel(2, 0, 0x80123456u);
  form.ApplyGradientMap(b);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, 0), 0xFF336699u);  // alpha from the gradient
}

TEST(GradientMap, PixelsPickTheEntryOfTheirWeightedGrey) {
  TColorFormState form;
  form.GradientEditor.SetGradient({clRed32, clBlue32}, {0.0f, 1.0f});
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, Color32(0, 255, 0));  // grey (255 x 174) shr 8 = 173
  // Equal channels keep their value as grey, here 100, and the alpha of 7 has no say in it.
  b.SetPixel(1, 0, Color32(100, 100, 100, 7));
  form.ApplyGradientMap(b);
  EXPECT_EQ(b.Pixel(0, 0), CombineReg(clBlue32, clRed32, 173));
  EXPECT_EQ(b.Pixel(1, 0), CombineReg(clBlue32, clRed32, 100));
}

TEST(CopyAlphaChannel, TakesAlphaOnlyAndSkipsEmptyOrMismatchedBitmaps) {
  TBitmap32 src(2, 1), dst(2, 1), other(3, 1), empty;
  src.Clear(0x7F000000u);
  dst.Clear(0xFF123456u);
  CopyAlphaChannel(src, dst);
  EXPECT_EQ(dst.Pixel(1, 0), 0x7F123456u);
  CopyAlphaChannel(empty, dst);
  CopyAlphaChannel(other, dst);
  EXPECT_EQ(dst.Pixel(1, 0), 0x7F123456u);
}

}  // namespace
}  // namespace qtx
