#include "textures/format_slider_caption.h"

#include <gtest/gtest.h>

namespace qtx {
namespace {

TEST(FormatSliderCaption, UnitComesFromTheCaptionAndTheOldValueGoes) {
  struct TCase {
    const char* Caption;
    int Value;
    const char* Expected;
  };
  const TCase cases[] = {
      {"Horizontal Shift : %", 30, "Horizontal Shift : 30 %"},
      {"&Range : %", 5, "&Range : 5 %"},
      {"&Range : 100 %", -5, "&Range : -5 %"},
      {"&Angle : \xC2\xB0", 135, "&Angle : 135\xC2\xB0"},
      {"&Angle : 270\xC2\xB0", 0, "&Angle : 0\xC2\xB0"},
      {"Count :", 3, "Count : 3"},
      {"Count : 3", 12, "Count : 12"},
      {"Radius", 7, "Radius : 7"},                   // no ':' removes nothing
      {":x", 1, ":x : 1"},                           // nor a ':' in front
      {"Both %\xC2\xB0 :", 2, "Both %\xC2\xB0 : 2 %"},  // per cent wins over degrees
      // Ten characters go, counted as characters: the degree sign is one.
      {"&Angle : 12345\xC2\xB0x", 7, "&Angle : 7\xC2\xB0"},
      {"\xC3\x84 : 1234567 %", 5, "\xC3\x84 % : 5 %"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatSliderCaption(c.Caption, c.Value), c.Expected) << c.Caption;
}

}  // namespace
}  // namespace qtx
