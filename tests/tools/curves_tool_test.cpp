// The curves model: the spline tables against values worked out by hand,
// the lookup tables, the curve type switch, the graph drawing and the
// curves file with crafted files.
#include "tools/curves_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "test_support.h"

namespace qtx {
namespace {

using TSlots = std::vector<std::pair<int, std::array<int32_t, 2>>>;  // slot, (x, y)

TCurves WithSlots(int channel, const TSlots& slots) {
  TCurves k;
  InitCurves(k);
  for (auto& p : k.points[static_cast<size_t>(channel)]) p = {-1, -1};
  for (const auto& [slot, xy] : slots) k.points[static_cast<size_t>(channel)][static_cast<size_t>(slot)] = xy;
  CalculateCurve(k, channel);
  return k;
}

struct TSplineCase {
  const char* What;
  TSlots Slots;
  std::vector<std::pair<int, int>> Entries;  // input, expected output
};

// How the entries were worked out. A segment from P2 to P3 with neighbours
// P1 and P4 follows the Catmull-Rom polynomial
//   p(t) = (2 P2 + (P3 - P1) t + (2 P1 - 5 P2 + 4 P3 - P4) t^2 + (3 P2 - P1 - 3 P3 + P4) t^3) / 2
// at t = k / 1000; curve[x] keeps the y of the last step that rounds to x.
// - Two slots (0, 0), (255, 255): the outer points are the end points, x(t)
//   and y(t) are the same polynomial, so every x gets y = x.
// - Two slots (0, 255), (255, 0): y(t) = 255 - x(t), the inverted line.
// - Three slots (0, 0), (128, 192), (255, 255), first segment:
//   x(t) = 64 t + 128.5 t^2 - 64.5 t^3, y(t) = 96 t + 256.5 t^2 - 160.5 t^3.
//   x(0.503) = 56.495 is the last step below 56.5 and y(0.503) = 92.76, so
//   curve[56] = 93; x(0.098) = 7.445 is the last below 7.5 (x(0.099) =
//   7.533) and y(0.098) = 11.72, so curve[7] = 12. The control point itself wins:
//   curve[128] = 192. Left of slot 0 nothing; right of the last slot its y.
// - One slot (100, 77): flat at 77 on both sides.
// - Slots (64, 50), (192, 200): flat 50 below 64 and 200 from 192 on.
// - Slot order, not x order: slots 0 = (200, 40) and 1 = (50, 220) make
//   everything left of 200 the first y and everything from 50 on the last
//   y, the later fill winning: [0, 50) = 40, [50, 255] = 220 except the
//   points themselves (curve[200] = 40 written last).
const TSplineCase kSplines[] = {
    {"two-point identity", {{0, {0, 0}}, {16, {255, 255}}}, {}},
    {"two points at the ends inverted", {{0, {0, 255}}, {16, {255, 0}}},
     {{0, 255}, {1, 254}, {64, 191}, {127, 128}, {128, 127}, {200, 55}, {255, 0}}},
    {"three-point bend",
     {{0, {0, 0}}, {8, {128, 192}}, {16, {255, 255}}},
     {{0, 0}, {7, 12}, {56, 93}, {128, 192}, {255, 255}}},
    {"a single point is flat", {{5, {100, 77}}}, {{0, 77}, {99, 77}, {100, 77}, {101, 77}, {255, 77}}},
    {"inner points fill the ends flat", {{3, {64, 50}}, {11, {192, 200}}},
     {{0, 50}, {63, 50}, {64, 50}, {192, 200}, {255, 200}}},
    {"slots are taken in slot order", {{0, {200, 40}}, {1, {50, 220}}},
     {{0, 40}, {49, 40}, {200, 40}, {255, 220}}},
};

TEST(CurvesSpline, TablesWorkedOutByHand) {
  for (const auto& t : kSplines) {
    SCOPED_TRACE(t.What);
    const TCurves k = WithSlots(2, t.Slots);
    if (t.Entries.empty()) {
      for (int i = 0; i < 256; ++i) EXPECT_EQ(k.curve[2][static_cast<size_t>(i)], i) << i;
    }
    for (const auto& [i, v] : t.Entries) EXPECT_EQ(k.curve[2][static_cast<size_t>(i)], v) << "input " << i;
    // Other channels untouched.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(k.curve[1][static_cast<size_t>(i)], i);
  }
}

TEST(CurvesSpline, InvertedLineAndBendAreMonotonic) {
  const TCurves inv = WithSlots(0, {{0, {0, 255}}, {16, {255, 0}}});
  for (int i = 0; i < 256; ++i) EXPECT_EQ(inv.curve[0][static_cast<size_t>(i)], 255 - i) << i;
  const TCurves bend = WithSlots(0, {{0, {0, 0}}, {8, {128, 192}}, {16, {255, 255}}});
  for (int i = 1; i < 256; ++i) EXPECT_GE(bend.curve[0][static_cast<size_t>(i)], bend.curve[0][static_cast<size_t>(i - 1)]);
}

TEST(CurvesSpline, DuplicateXAndFreeChannels) {
  // Two slots at the same x: a segment of zero width; the later slot's y is
  // written last at that x.
  const TCurves dup = WithSlots(1, {{0, {0, 0}}, {4, {100, 30}}, {5, {100, 200}}, {16, {255, 255}}});
  EXPECT_EQ(dup.curve[1][100], 200);
  EXPECT_EQ(dup.curve[1][0], 0);
  EXPECT_EQ(dup.curve[1][255], 255);

  // A free channel is not recomputed from its points.
  TCurves k;
  InitCurves(k);
  k.curve_type[3] = 1;
  k.curve[3].fill(9);
  k.points[3][8] = {128, 0};
  CalculateCurve(k, 3);
  EXPECT_EQ(k.curve[3][128], 9);
  // Damaged records never index outside the curve.
  k.curve_type[3] = 0;
  k.points[3][8] = {1000, 5};
  k.points[3][9] = {-7, 5};
  CalculateCurve(k, 3);
  PlotCurveSegment(k, 3, 0, 99, 16, 16);
  CalculateCurve(k, 9);
}

TEST(CurvesRecord, ResetAndLayout) {
  TCurves k;
  InitCurves(k);
  k.curve_type[2] = 1;
  k.curve[2].fill(0);
  k.points[2][5] = {40, 40};
  ResetCurveChannel(k, 2);
  EXPECT_EQ(k.curve_type[2], 1);  // the type stays
  EXPECT_EQ(k.curve[2][77], 77);
  EXPECT_EQ((k.points[2][0]), (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ((k.points[2][16]), (std::array<int32_t, 2>{255, 255}));
  EXPECT_EQ((k.points[2][5]), (std::array<int32_t, 2>{-1, -1}));
  EXPECT_EQ(offsetof(TCurves, points), 20u);
  EXPECT_EQ(offsetof(TCurves, curve), 700u);
}

// ---------------------------------------------------------------- lookup tables

TBitmap32 EveryByte() {
  TBitmap32 b(256, 4);
  for (int y = 0; y < 4; ++y)
    for (int i = 0; i < 256; ++i)
      b.SetPixel(i, y, (TColor32(i ^ (y * 85)) << 24) | (TColor32(i) << 16) | (TColor32(255 - i) << 8) |
                           TColor32((i * 7 + y) & 255));
  return b;
}

TEST(CurvesLut, NeutralCurvesAreTheIdentity) {
  TQTXCurvesTool32 tool(EveryByte());
  TBitmap32 out;
  tool.QTX_curves_tool_map(out);
  EXPECT_TRUE(test::SamePixels(out, EveryByte()));
  // Drawn back to the identity by hand, reset, or switched free and back.
  tool.f_curves.curve[0][10] = 99;
  tool.Curves_All_Channel_Reset();
  tool.SetCurveType(1);
  tool.SetCurveType(0);
  tool.QTX_curves_tool_map(out);
  EXPECT_TRUE(test::SamePixels(out, EveryByte()));
}

TEST(CurvesLut, ColourChannelsPassTheirCurveThenTheValueCurve) {
  struct TCase {
    const char* What;
    int RedLevel;      // red curve flat at this level
    bool ValueStep;    // value curve: 0 below 128, 255 from 128
    int Red, Green;    // expected red and green table entries (for any input)
  };
  const TCase cases[] = {
      {"red flat 255", 255, false, 255, -1},
      {"red flat 0", 0, false, 0, -1},
      {"red 100 then a value step", 100, true, 0, -2},
      {"red 200 then a value step", 200, true, 255, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TQTXCurvesTool32 tool(EveryByte());
    tool.f_curves.curve[1].fill(static_cast<uint8_t>(c.RedLevel));
    if (c.ValueStep)
      for (int i = 0; i < 256; ++i) tool.f_curves.curve[0][static_cast<size_t>(i)] = i < 128 ? 0 : 255;
    tool.CurvesLutSetup(3);
    ASSERT_EQ(tool.f_lut.luts.size(), 3u);
    for (int i : {0, 1, 77, 128, 254, 255}) {
      EXPECT_EQ(tool.f_lut.luts[0][static_cast<size_t>(i)], c.Red) << i;
      const int green = tool.f_lut.luts[1][static_cast<size_t>(i)];
      const int want = c.Green == -1 ? i : (i < 128 ? 0 : 255);  // identity, or the value step
      EXPECT_EQ(green, want) << i;
    }
  }
  // Off the identity the specified + 0.5 holds: a green curve equal to the
  // identity except at 0 moves odd values up by one.
  TQTXCurvesTool32 tool(EveryByte());
  tool.f_curves.curve[2][0] = 1;
  tool.CurvesLutSetup(3);
  EXPECT_EQ(tool.f_lut.luts[1][3], 4);
  EXPECT_EQ(tool.f_lut.luts[1][4], 4);
  EXPECT_EQ(tool.f_lut.luts[1][255], 255);
  EXPECT_EQ(tool.f_lut.luts[0][3], 3);  // red untouched
}

TEST(CurvesLut, LutFuncEnds) {
  TCurves k;
  InitCurves(k);
  k.curve[1].fill(51);
  EXPECT_DOUBLE_EQ(CurvesLutFunc(k, 3, 0, -0.5), 51 / 255.0);  // below 0: entry 0, then the value curve
  EXPECT_DOUBLE_EQ(CurvesLutFunc(k, 1, 1, 2.0), 51 / 255.0);   // one table: channel 1 alone
  EXPECT_DOUBLE_EQ(CurvesLutFunc(k, 1, 0, 1.0), 1.0);
}

// ---------------------------------------------------------------- curve type

TEST(CurvesType, SmoothSamplesNinePointsFromTheDrawnCurve) {
  TQTXCurvesTool32 tool(EveryByte());
  tool.f_channel = 2;
  tool.SetCurveType(1);
  EXPECT_EQ(tool.f_curves.curve_type[2], 1);
  for (int i = 0; i < 256; ++i) tool.f_curves.curve[2][static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  tool.f_curves.points[2][3] = {50, 60};  // an odd slot keeps what it held
  tool.SetCurveType(0);
  EXPECT_EQ(tool.f_curves.curve_type[2], 0);
  const int xs[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ((tool.f_curves.points[2][static_cast<size_t>(2 * i)]), (std::array<int32_t, 2>{xs[i], 255 - xs[i]}));
  EXPECT_EQ((tool.f_curves.points[2][3]), (std::array<int32_t, 2>{50, 60}));
  EXPECT_EQ(tool.f_curves.curve[2][50], 60);  // recomputed through the kept point
  // The same type again does nothing; the last chosen type is per tool.
  tool.f_channel = 1;
  tool.SetCurveType(0);
  EXPECT_EQ(tool.f_curves.curve_type[1], 0);
}

// ---------------------------------------------------------------- drawing

TEST(CurvesDrawing, GraphGridCurvePointsAndRamps) {
  TQTXCurvesTool32 tool(EveryByte());
  TBitmap32 graph(256, 256), x(256, 12), y(12, 256);
  tool.curves_update(7, &graph, &x, &y);
  const TColor32 grid = 0xFF7F7F7Fu;
  // a = b = 250: grid lines at 3 + 62 i, frame 3..252.
  EXPECT_EQ(graph.Pixel(100, 65), grid);
  EXPECT_EQ(graph.Pixel(65, 100), grid);
  EXPECT_EQ(graph.Pixel(3, 200), grid);
  EXPECT_EQ(graph.Pixel(252, 200), grid);
  // The identity curve: point k at (Round(k 250 / 256) + 3, Round((255 - k) 250 / 256) + 3).
  EXPECT_EQ(graph.Pixel(128 * 250 / 256 + 3, 127 * 250 / 256 + 3), 0xFF000000u);
  // Control points: filled discs in 6 x 6 boxes, slot (0, 0) in the box
  // (0, 249)..(5, 254) around the curve point (3, 252); the box's corners free.
  EXPECT_EQ(graph.Pixel(1, 252), 0xFF000000u);
  EXPECT_EQ(graph.Pixel(0, 251), 0xFF000000u);
  EXPECT_NE(graph.Pixel(0, 249), 0xFF000000u);
  EXPECT_NE(graph.Pixel(5, 254), 0xFF000000u);
  // Histogram background white elsewhere.
  EXPECT_EQ(graph.Pixel(200, 20) & 0xFFFFFFu, 0xFFFFFFu);
  // Horizontal ramp from the value curve: grey, entry x.
  EXPECT_EQ(x.Pixel(200, 0) & 0xFFFFFFu, 0xC8C8C8u);
  // Vertical ramp of channel 0: top row entry 255.
  EXPECT_EQ(y.Pixel(5, 0) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(y.Pixel(5, 255) & 0xFFFFFFu, 0x000000u);

  // Red channel: the vertical ramp is red; the horizontal one comes from
  // the red, green and blue curves, only its upper half repainted.
  tool.set_prty_Channel(1);
  tool.f_curves.curve[1].fill(0);
  tool.curves_update(3, nullptr, &x, &y);
  EXPECT_EQ(y.Pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(x.Pixel(200, 0) & 0xFFFFFFu, 0x00C8C8u);
  EXPECT_EQ(x.Pixel(200, 11) & 0xFFFFFFu, 0xC8C8C8u);

  // A free channel shows no points.
  tool.f_curves.curve_type[1] = 1;
  tool.curves_update(4, &graph, nullptr, nullptr);
  EXPECT_NE(graph.Pixel(0, 251), 0xFF000000u);
}

TEST(CurvesDrawing, DrawArcWholeAndPie) {
  TBitmap32 b(20, 20);
  b.Clear(0xFFFFFFFFu);
  DrawArc(b, true, 2, 2, 10, 10, 0, 23040, 0xFF000000u, 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(7, 7), 0xFF00FF00u);  // inside: brush
  EXPECT_EQ(b.Pixel(2, 7), 0xFF000000u);  // edge: pen
  EXPECT_EQ(b.Pixel(2, 2), 0xFFFFFFFFu);  // corner of the box: outside
  EXPECT_EQ(b.Pixel(12, 7), 0xFFFFFFFFu); // right edge of the box excluded
  // A quarter pie from three o'clock to twelve: the upper right quarter.
  b.Clear(0xFFFFFFFFu);
  DrawArc(b, true, 2, 2, 10, 10, 0, 90 * 64, 0xFF000000u, 0xFF00FF00u);
  EXPECT_NE(b.Pixel(9, 4), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(4, 9), 0xFFFFFFFFu);
}

TEST(CurvesHistogram, BarsLinearAndLogarithmic) {
  TBitmap32 src(4, 1);
  src.SetPixel(0, 0, 0xFF000000u);
  src.SetPixel(1, 0, 0xFF000000u);
  src.SetPixel(2, 0, 0xFF808080u);
  src.SetPixel(3, 0, 0xFFFF0000u);  // value 255, red 255
  TQTXHistogram32 h;
  h.QTX_histogram_calculate(src);
  EXPECT_EQ(h.QTX_histogram_get_value(0, 255), 1);
  EXPECT_EQ(h.QTX_histogram_get_value(1, 0), 2);
  h.QTX_histogram_view_expose(0);
  // Bin 0 holds the maximum 2: a full bar of 255 pixels; bin 128 holds 1: 128.
  EXPECT_EQ(h.f_HistogramMap.Pixel(0, 1), h.f_LineColor);
  EXPECT_EQ(h.f_HistogramMap.Pixel(0, 0), h.f_BackgroundColor);
  EXPECT_EQ(h.f_HistogramMap.Pixel(128, 255 - 127), h.f_LineColor);
  EXPECT_EQ(h.f_HistogramMap.Pixel(128, 255 - 128), h.f_BackgroundColor);
  // Logarithmic with a largest bin of one pixel draws nothing.
  TBitmap32 one(1, 1);
  h.QTX_histogram_calculate(one);
  h.f_scale = QTX_HISTOGRAM_SCALE_LOGARITHMIC;
  h.QTX_histogram_view_expose(0);
  EXPECT_EQ(h.f_HistogramMap.Pixel(0, 255), h.f_BackgroundColor);
}

// ---------------------------------------------------------------- files

TCurves Shaped() {
  TCurves k = WithSlots(2, {{0, {0, 10}}, {6, {100, 150}}, {16, {255, 240}}});
  k.curve_type[4] = 1;
  k.curve[4][7] = 200;
  k.points[1][3] = {-1, 77};  // an emptied slot keeps its y
  return k;
}

TEST(CurvesFile, RoundTripIsByteExact) {
  test::TTempDir dir;
  const TCurves k = Shaped();
  const std::string path = (dir / "a.crv").string();
  ASSERT_TRUE(SaveCurvesFile(path, k));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 1984u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QTXC");
  // The rest is the record as it lies in memory (little-endian).
  EXPECT_EQ(std::memcmp(bytes.data() + 4, &k, sizeof k), 0);
  EXPECT_EQ(bytes[4 + 16], 1);           // curve_type[4]
  EXPECT_EQ(bytes[704 + 4 * 256 + 7], 200);  // curve[4][7]

  TCurves back;
  InitCurves(back);
  ASSERT_TRUE(LoadCurvesFile(path, back));
  EXPECT_EQ(std::memcmp(&back, &k, sizeof k), 0);
  ASSERT_TRUE(SaveCurvesFile((dir / "b.crv").string(), back));
  std::ifstream in2((dir / "b.crv").string(), std::ios::binary);
  std::vector<uint8_t> again((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  EXPECT_EQ(again, bytes);
}

TEST(CurvesFile, CraftedFilesAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = CurvesFileBytes(Shaped());
  auto put = [](std::vector<uint8_t> b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return b;
  };
  const size_t point0 = 24 + 2 * 17 * 8;  // channel 2, slot 0
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
  };
  std::vector<uint8_t> magic = good;
  magic[3] = 'X';
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const TCase cases[] = {
      {"empty", {}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte more", longer},
      {"another magic", magic},
      {"type 2", put(good, 4 + 8, 2)},
      {"type -1", put(good, 4, -1)},
      {"x 256", put(good, point0, 256)},
      {"x -2", put(good, point0, -2)},
      {"y 300", put(good, point0 + 4, 300)},
      {"used slot with y -1", put(good, point0 + 4, -1)},
      {"empty slot with y -5", put(put(good, point0, -1), point0 + 4, -5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TCurves k;
    InitCurves(k);
    k.curve[0][5] = 42;
    const TCurves before = k;
    EXPECT_FALSE(CurvesFromFileBytes(c.Bytes, k));
    EXPECT_EQ(std::memcmp(&k, &before, sizeof k), 0);
  }
  TCurves k;
  EXPECT_TRUE(CurvesFromFileBytes(good, k));
  test::TTempDir dir;
  EXPECT_FALSE(LoadCurvesFile((dir / "missing.crv").string(), k));
  EXPECT_FALSE(SaveCurvesFile((dir / "no" / "folder.crv").string(), k));
}

// The tool counts a channel when it first draws it: every channel, on either
// scale, looks as the histogram counted in full draws it.
TEST(CurvesHistogram, EachChannelDrawnAsTheFullCount) {
  TBitmap32 src(97, 61);
  uint32_t seed = 12345;
  for (int i = 0; i < 97 * 61; ++i) {
    TColor32& p = src.Bits()[i];
    seed = seed * 1664525u + 1013904223u;
    // Channels of different spreads, so that each draws differently.
    p = Color32(static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>((seed >> 16) & 0x3F),
                static_cast<uint8_t>(128 + ((seed >> 8) & 0x7F)));
  }
  TQTXHistogram32 full;
  full.QTX_histogram_calculate(src);
  TQTXCurvesTool32 tool(src);
  for (const TQTXHistogramScale scale : {QTX_HISTOGRAM_SCALE_LINEAR, QTX_HISTOGRAM_SCALE_LOGARITHMIC}) {
    tool.set_prty_Scale(scale);
    full.f_scale = scale;
    for (const int channel : {0, 2, 1, 3, 4, 0}) {
      tool.set_prty_Channel(channel);
      full.QTX_histogram_view_expose(channel);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(tool.f_hist.f_HistogramMap.Pixel(x, y), full.f_HistogramMap.Pixel(x, y))
              << "channel " << channel << " at " << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace qtx
