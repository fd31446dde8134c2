// The parts of the Windows plug-in modules that run on every platform: the
// 64-bit entry's selectors against a small host, the 32-bit plug-in's
// transfers between the host's planes and bitmaps, and the quoting of the
// launcher's command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/filter_run.h"
#include "core/host_bitmap.h"
#include "core/host_paths.h"
#include "core/plugin_parameters.h"
#include "test_descriptor_host.h"
#include "test_support.h"

namespace qtx::plugin {
namespace {

// --- a host with one interleaving-free plane per request ---
struct TFilterRunHandle {
  char* Data;
  int32_t Size;
  int Locks;
};

bool gFilterRunRefuseMemory = false;
PIHandle FilterRunNewHandle(int32_t size) {
  if (gFilterRunRefuseMemory) return nullptr;
  auto* h = new TFilterRunHandle{static_cast<char*>(std::calloc(size_t(size), 1)), size, 0};
  return &h->Data;
}
TFilterRunHandle* FilterRunBlock(PIHandle h) { return reinterpret_cast<TFilterRunHandle*>(h); }
void FilterRunDispose(PIHandle h) {
  std::free(FilterRunBlock(h)->Data);
  delete FilterRunBlock(h);
}
int32_t FilterRunGetSize(PIHandle h) { return FilterRunBlock(h)->Size; }
char* FilterRunLock(PIHandle h, PIBoolean) { return ++FilterRunBlock(h)->Locks, FilterRunBlock(h)->Data; }
void FilterRunUnlock(PIHandle h) { --FilterRunBlock(h)->Locks; }

// The document: 6 x 5 pixels, `planes` planes, sample = 10 * plane + 5 * y + x.
struct TFilterRunHost {
  int W = 6, H = 5;
  std::vector<uint8_t> Doc;
  std::vector<uint8_t> Mask;
  std::vector<uint8_t> In, Out;
  PIRect PendingOut{};
  int PendingPlane = -1;
  PIOSErr AdvanceResult = piNoErr;
  int AbortAfter = -1;  // progress steps before the abort answers true
  int Progress = 0;
};
TFilterRunHost* gFilterRunHost = nullptr;

void FilterRunFlush(PIFilterRecord& r) {
  TFilterRunHost& h = *gFilterRunHost;
  if (h.PendingPlane < 0) return;
  const PIRect& o = h.PendingOut;
  for (int y = o.top; y < o.bottom; ++y)
    for (int x = o.left; x < o.right; ++x)
      h.Doc[(size_t(h.PendingPlane) * h.H + y) * h.W + x] = h.Out[size_t(y - o.top) * r.outRowBytes + (x - o.left)];
  h.PendingPlane = -1;
}

PIFilterRecord gFilterRunRecord;

PIOSErr FilterRunAdvance() {
  TFilterRunHost& h = *gFilterRunHost;
  PIFilterRecord& r = gFilterRunRecord;
  FilterRunFlush(r);
  if (h.AdvanceResult != piNoErr) return h.AdvanceResult;
  if (r.bigDocumentData && r.bigDocumentData->PluginUsing32BitCoordinates) {
    // The requests come in 32-bit coordinates (the document is small).
    auto narrow = [](const PIVRect& v) {
      return PIRect{int16_t(v.top), int16_t(v.left), int16_t(v.bottom), int16_t(v.right)};
    };
    r.inRect = narrow(r.bigDocumentData->inRect32);
    r.outRect = narrow(r.bigDocumentData->outRect32);
    r.maskRect = narrow(r.bigDocumentData->maskRect32);
  }
  auto fill = [&](std::vector<uint8_t>& buffer, const PIRect& rect, int plane, int32_t& rowBytes) {
    rowBytes = (rect.right - rect.left) + 2;
    buffer.assign(size_t(rowBytes) * (rect.bottom - rect.top), 0xEE);
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x)
        buffer[size_t(y - rect.top) * rowBytes + (x - rect.left)] = h.Doc[(size_t(plane) * h.H + y) * h.W + x];
  };
  fill(h.In, r.inRect, r.inLoPlane, r.inRowBytes);
  fill(h.Out, r.outRect, r.outLoPlane, r.outRowBytes);
  r.inData = h.In.data();
  r.outData = h.Out.data();
  h.PendingOut = r.outRect;
  h.PendingPlane = r.outLoPlane;
  if (r.haveMask) {
    r.maskRowBytes = h.W;
    r.maskData = h.Mask.data() + size_t(r.maskRect.top) * h.W + r.maskRect.left;
  }
  return piNoErr;
}
PIBoolean FilterRunAbort() {
  TFilterRunHost& h = *gFilterRunHost;
  return h.AbortAfter >= 0 && h.Progress >= h.AbortAfter;
}
void FilterRunProgress(int32_t done, int32_t) { gFilterRunHost->Progress = done; }

PIHandleProcs gFilterRunHandleProcs{2, 7, FilterRunNewHandle, FilterRunDispose, FilterRunGetSize, nullptr,
                                    FilterRunLock,           FilterRunUnlock,  nullptr};

class FilterRunTest : public ::testing::Test {
 public:
  void SetUp() override {
    gFilterRunHost = &Host;
    gFilterRunRefuseMemory = false;
    Reset(3);
  }
  void TearDown() override {
    FreeHandles();
    gFilterRunHost = nullptr;
  }
  void FreeHandles() {
    if (gFilterRunRecord.parameters) FilterRunDispose(gFilterRunRecord.parameters);
    if (Data) FilterRunDispose(reinterpret_cast<PIHandle>(Data));
    gFilterRunRecord.parameters = nullptr;
    Data = 0;
  }
  void Reset(int planes) {
    FreeHandles();
    Host.Doc.assign(size_t(planes) * Host.W * Host.H, 0);
    for (int k = 0; k < planes; ++k)
      for (int y = 0; y < Host.H; ++y)
        for (int x = 0; x < Host.W; ++x) Host.Doc[(size_t(k) * Host.H + y) * Host.W + x] = uint8_t(10 * k + 5 * y + x);
    Host.Mask.assign(size_t(Host.W) * Host.H, 255);
    PIFilterRecord& r = gFilterRunRecord;
    std::memset(&r, 0, sizeof(r));
    r.abortProc = FilterRunAbort;
    r.progressProc = FilterRunProgress;
    r.imageSize = PIPoint{int16_t(Host.H), int16_t(Host.W)};
    r.planes = int16_t(planes);
    r.filterRect = PIRect{1, 1, 5, 6};  // 5 x 4 pixels at (1, 1)
    r.maxSpace = 1 << 20;
    r.handleProcs = &gFilterRunHandleProcs;
    r.advanceState = FilterRunAdvance;
    r.depth = 8;
    r.outTileWidth = 2;
    r.outTileHeight = 3;
    r.errorString = ErrorString;
  }
  int16_t Call(int16_t selector, const TExchangeStep& exchange = {}) {
    int16_t result = 999;
    RunFilterSelector(selector, &gFilterRunRecord, &Data, &result, exchange, nullptr);
    FilterRunFlush(gFilterRunRecord);
    return result;
  }
  uint8_t DocAt(int k, int x, int y) const { return Host.Doc[(size_t(k) * Host.H + y) * Host.W + x]; }

  TFilterRunHost Host;
  intptr_t Data = 0;
  unsigned char ErrorString[256] = {};
};

// Inverts red, green and blue of the exchange image, as the main program might.
TExchangeOutcome FilterRunInvert(TExchangeImage& image) {
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) image.At(x, y, c) = uint8_t(255 - image.At(x, y, c));
  return {};
}

TEST_F(FilterRunTest, StartSendsTheAreaAndWritesBackSelectedPixels) {
  Host.Mask[size_t(2) * Host.W + 3] = 0;  // one unselected pixel at (3, 2)
  gFilterRunRecord.haveMask = 1;
  ASSERT_EQ(Call(filterSelectorParameters), piNoErr);
  EXPECT_EQ(FilterRunBlock(gFilterRunRecord.parameters)->Locks, 0);
  TExchangeImage sent;
  const int16_t result = Call(filterSelectorStart, [&](TExchangeImage& image) {
    sent = image;
    return FilterRunInvert(image);
  });
  ASSERT_EQ(result, piNoErr);
  // The area sits at the exchange image's top-left corner; the image has the
  // document's size and zero elsewhere, also at the unselected pixel.
  ASSERT_EQ(sent.Width, 6);
  ASSERT_EQ(sent.Height, 5);
  EXPECT_EQ(sent.At(0, 0, 1), 10 + 5 + 1);  // area pixel (0, 0) is document pixel (1, 1)
  EXPECT_EQ(sent.At(2, 1, 0), 0);           // the unselected pixel
  EXPECT_EQ(sent.At(5, 4, 0), 0);           // beyond the area
  EXPECT_EQ(sent.At(4, 3, 2), 20 + 20 + 5);
  for (int k = 0; k < 3; ++k) {
    for (int y = 0; y < Host.H; ++y) {
      for (int x = 0; x < Host.W; ++x) {
        const uint8_t original = uint8_t(10 * k + 5 * y + x);
        const bool edited = x >= 1 && y >= 1 && y < 5 && !(x == 3 && y == 2);
        EXPECT_EQ(DocAt(k, x, y), edited ? 255 - original : original) << k << " " << x << " " << y;
      }
    }
  }
  // 3 columns x 2 rows of tiles, once each way.
  EXPECT_EQ(Host.Progress, 12);
  EXPECT_EQ(Call(filterSelectorContinue), piNoErr);
  EXPECT_EQ(gFilterRunRecord.outRect.right, 0);
}

// Replay and record through the host's descriptors: a replayed action
// sets the parameters (ignore selection acts on unselected pixels too) and
// is disposed of; Finish records them as an action and in the registry; a
// run that replays no ignS respects the selection again.
TEST_F(FilterRunTest, ScriptingParametersReplayedAndRecorded) {
  using test::TTestDescriptorHost;
  TTestDescriptorHost script(&gFilterRunHandleProcs);
  script.Install(gFilterRunRecord);
  gFilterRunRecord.haveMask = 1;
  Host.Mask[size_t(2) * Host.W + 3] = 0;  // (3, 2) unselected
  ASSERT_EQ(Call(filterSelectorPrepare), piNoErr);

  script.Params.descriptor = script.MakeHandle({TTestDescriptorHost::UnitFloat(keyAmount, unitPercent, 37.9),
                                                TTestDescriptorHost::Enumerated(keyDisposition, typeMood, enumMood[3]),
                                                TTestDescriptorHost::Boolean(keyIgnoreSelection, true)});
  ASSERT_EQ(Call(filterSelectorStart, FilterRunInvert), piNoErr);
  EXPECT_EQ(DocAt(0, 3, 2), 255 - (5 * 2 + 3)) << "ignore selection replayed: the unselected pixel is filtered";
  EXPECT_EQ(script.Params.descriptor, nullptr) << "the replayed action is disposed of";
  const char* p = *gFilterRunRecord.parameters;
  EXPECT_EQ(p[0], 37);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(p[4], 1);
  ASSERT_EQ(Call(filterSelectorFinish), piNoErr);
  auto expectRecorded = [&](double amount, uint32_t mood, bool ignore) {
    const test::TDescriptorItems action = script.ItemsOf(script.Params.descriptor);
    const test::TDescriptorItem* a = test::FindDescriptorItem(action, keyAmount);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, TTestDescriptorHost::kUnitFloat);
    EXPECT_EQ(a->Unit, unitPercent);
    EXPECT_EQ(a->Number, amount);
    const test::TDescriptorItem* d = test::FindDescriptorItem(action, keyDisposition);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Unit, typeMood);
    EXPECT_EQ(d->Enum, mood);
    const test::TDescriptorItem* i = test::FindDescriptorItem(action, keyIgnoreSelection);
    EXPECT_EQ(i != nullptr, ignore) << "ignS is recorded only when set";
    EXPECT_EQ(script.Params.recordInfo, plugInDialogOptional);
    ASSERT_EQ(script.Registered.count(kPluginUniqueString), 1u);
    const TTestDescriptorHost::TRegistered& kept = script.Registered[kPluginUniqueString];
    EXPECT_TRUE(kept.Persistent);
    ASSERT_NE(test::FindDescriptorItem(kept.Items, keyAmount), nullptr);
    EXPECT_EQ(test::FindDescriptorItem(kept.Items, keyAmount)->Number, amount);
    ASSERT_NE(test::FindDescriptorItem(kept.Items, keyIgnoreSelection), nullptr);
    EXPECT_EQ(test::FindDescriptorItem(kept.Items, keyIgnoreSelection)->Flag, ignore ? 1 : 0);
  };
  expectRecorded(37, enumMood[3], true);

  // Recording a new run: no action to replay, yet reading is offered, so
  // ignore selection starts as false although the handle and the registry
  // still hold true.
  gFilterRunHandleProcs.disposeProc(script.Params.descriptor);
  script.Params.descriptor = nullptr;
  const uint8_t before = DocAt(0, 3, 2);
  ASSERT_EQ(Call(filterSelectorStart, FilterRunInvert), piNoErr);
  EXPECT_EQ(DocAt(0, 3, 2), before) << "the selection holds again";
  EXPECT_EQ(DocAt(0, 2, 2), 5 * 2 + 2) << "selected pixels are filtered (twice: back to the start)";
  ASSERT_EQ(Call(filterSelectorFinish), piNoErr);
  expectRecorded(37, enumMood[3], false);
  gFilterRunHandleProcs.disposeProc(script.Params.descriptor);
  script.Params.descriptor = nullptr;

  // A host with a registry only: its values are taken.
  script.Registered[kPluginUniqueString].Items = {
      TTestDescriptorHost::UnitFloat(keyAmount, unitPercent, 20),
      TTestDescriptorHost::Enumerated(keyDisposition, typeMood, enumMood[0])};
  gFilterRunRecord.descriptorParameters = nullptr;
  ASSERT_EQ(Call(filterSelectorStart, FilterRunInvert), piNoErr);
  EXPECT_EQ(p[0], 20);
  EXPECT_EQ(p[2], 0);
  // Without the host's suites the registry is skipped; the run goes on.
  script.OfferSuites = false;
  script.Registered.clear();
  ASSERT_EQ(Call(filterSelectorStart, FilterRunInvert), piNoErr);
  ASSERT_EQ(Call(filterSelectorFinish), piNoErr);
  EXPECT_TRUE(script.Registered.empty());
  EXPECT_EQ(p[0], 20);
  EXPECT_EQ(script.OpenTokens, 0);
  EXPECT_EQ(script.LiveDescriptors, 0);
  EXPECT_EQ(script.HeldSuites, 0);
}

// With the host's 32-bit coordinates the plug-in takes the document's
// size, the filter area and its requests from them alone.
TEST_F(FilterRunTest, LargeDocumentCoordinates) {
  PIBigDocument big{};
  big.imageSize32 = PIVPoint{Host.H, Host.W};
  big.filterRect32 = PIVRect{1, 1, 5, 6};
  gFilterRunRecord.bigDocumentData = &big;
  gFilterRunRecord.imageSize = PIPoint{};  // what 16 bits cannot say
  gFilterRunRecord.filterRect = PIRect{};
  ASSERT_EQ(Call(filterSelectorPrepare), piNoErr);
  EXPECT_EQ(big.PluginUsing32BitCoordinates, 1);
  EXPECT_EQ(gFilterRunRecord.maxSpace, 5 * 4 * 2 * 3);
  int32_t exchangedWidth = 0, exchangedHeight = 0;
  ASSERT_EQ(Call(filterSelectorStart,
                 [&](TExchangeImage& image) {
                   exchangedWidth = image.Width;
                   exchangedHeight = image.Height;
                   return FilterRunInvert(image);
                 }),
            piNoErr);
  EXPECT_EQ(exchangedWidth, Host.W);
  EXPECT_EQ(exchangedHeight, Host.H);
  for (int y = 0; y < Host.H; ++y)
    for (int x = 0; x < Host.W; ++x) {
      const bool inside = x >= 1 && x < 6 && y >= 1 && y < 5;
      EXPECT_EQ(DocAt(1, x, y), inside ? 255 - (10 + 5 * y + x) : 10 + 5 * y + x) << x << ", " << y;
    }
  ASSERT_EQ(Call(filterSelectorContinue), piNoErr);
  EXPECT_EQ(big.inRect32.right, 0);
  EXPECT_EQ(big.outRect32.bottom, 0);
}

TEST_F(FilterRunTest, ResultCodesOfTheFailures) {
  const struct {
    const char* What;
    std::function<void(FilterRunTest&)> Arrange;
    TExchangeStep Exchange;
    int16_t Result;
    bool Untouched;
  } cases[] = {
      {"tile width 0", [](FilterRunTest&) { gFilterRunRecord.outTileWidth = 0; }, FilterRunInvert,
       piFilterBadParameters, true},
      {"five planes", [](FilterRunTest& t) { t.Reset(5); }, FilterRunInvert, piFilterBadMode, true},
      {"the host's state fails", [](FilterRunTest& t) { t.Host.AdvanceResult = piMemFullErr; }, FilterRunInvert,
       piMemFullErr, true},
      {"abort in the first pass", [](FilterRunTest& t) { t.Host.AbortAfter = 1; }, FilterRunInvert,
       piUserCanceledErr, true},
      {"the exchange fails with a message", nullptr,
       [](TExchangeImage&) { return TExchangeOutcome{-1, "cannot start"}; }, piErrReportString, true},
      {"the exchange fails silently", nullptr,
       [](TExchangeImage&) { return TExchangeOutcome{piUserCanceledErr, {}}; }, piUserCanceledErr, true},
      {"the exchange throws", nullptr,
       [](TExchangeImage&) -> TExchangeOutcome { throw std::runtime_error("disk"); }, -1, true},
  };
  for (const auto& c : cases) {
    Reset(3);
    Host.AdvanceResult = piNoErr;
    Host.AbortAfter = -1;
    if (c.Arrange) c.Arrange(*this);
    ASSERT_EQ(Call(filterSelectorParameters), piNoErr) << c.What;
    EXPECT_EQ(Call(filterSelectorStart, c.Exchange), c.Result) << c.What;
    bool untouched = true;
    for (int k = 0; k < gFilterRunRecord.planes; ++k)
      for (int y = 0; y < Host.H; ++y)
        for (int x = 0; x < Host.W; ++x) untouched = untouched && DocAt(k, x, y) == uint8_t(10 * k + 5 * y + x);
    EXPECT_EQ(untouched, c.Untouched) << c.What;
    EXPECT_EQ(FilterRunBlock(gFilterRunRecord.parameters)->Locks, 0) << c.What;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ErrorString + 1), ErrorString[0]), "cannot start");
}

TEST_F(FilterRunTest, HandlesAndPrepare) {
  // Start without the handles Parameters makes: bad parameters.
  EXPECT_EQ(Call(filterSelectorStart, FilterRunInvert), piFilterBadParameters);
  // Prepare makes the missing handles with their defaults and lowers maxSpace.
  ASSERT_EQ(Call(filterSelectorPrepare), piNoErr);
  ASSERT_NE(gFilterRunRecord.parameters, nullptr);
  EXPECT_EQ(FilterRunBlock(gFilterRunRecord.parameters)->Size, 6);
  EXPECT_EQ(FilterRunBlock(reinterpret_cast<PIHandle>(Data))->Size, 96);
  EXPECT_EQ((*gFilterRunRecord.parameters)[0], 50);
  EXPECT_EQ(gFilterRunRecord.maxSpace, 5 * 4 * 2 * 3);
  // ignoreSelection kept in the handle copies unselected pixels too.
  (*gFilterRunRecord.parameters)[4] = 1;
  gFilterRunRecord.haveMask = 1;
  Host.Mask.assign(Host.Mask.size(), 0);
  ASSERT_EQ(Call(filterSelectorStart, FilterRunInvert), piNoErr);
  EXPECT_EQ(DocAt(0, 1, 1), 255 - 6);
  // A host that cannot give memory.
  Reset(3);
  gFilterRunRefuseMemory = true;
  EXPECT_EQ(Call(filterSelectorParameters), piMemFullErr);
  gFilterRunRefuseMemory = false;
}

// --- the 32-bit plug-in's data block and transfers ---
TEST(PluginHostDataBlock, MadeInAnEmptyCellLockedForTheRunAndKept) {
  gFilterRunRefuseMemory = false;
  intptr_t cell = 0;
  {
    const THostDataBlock block(&gFilterRunHandleProcs, &cell);
    EXPECT_TRUE(block.Ok());
    ASSERT_NE(cell, 0);
    EXPECT_EQ(FilterRunBlock(reinterpret_cast<PIHandle>(cell))->Size, 8);
    EXPECT_EQ(FilterRunBlock(reinterpret_cast<PIHandle>(cell))->Locks, 1);
  }
  const PIHandle made = reinterpret_cast<PIHandle>(cell);
  EXPECT_EQ(FilterRunBlock(made)->Locks, 0);
  // A later run locks the block the host kept; its bytes stay as they are.
  (*made)[3] = 42;
  {
    const THostDataBlock block(&gFilterRunHandleProcs, &cell);
    EXPECT_TRUE(block.Ok());
    EXPECT_EQ(reinterpret_cast<PIHandle>(cell), made);
    EXPECT_EQ(FilterRunBlock(made)->Locks, 1);
  }
  EXPECT_EQ((*made)[3], 42);
  EXPECT_EQ(FilterRunBlock(made)->Locks, 0);
  FilterRunDispose(made);
  // A host without memory: no block and the cell stays empty. No cell: no block.
  cell = 0;
  gFilterRunRefuseMemory = true;
  EXPECT_FALSE(THostDataBlock(&gFilterRunHandleProcs, &cell).Ok());
  EXPECT_EQ(cell, 0);
  gFilterRunRefuseMemory = false;
  EXPECT_TRUE(THostDataBlock(&gFilterRunHandleProcs, nullptr).Ok());
}

TEST(PluginHostBitmap, PlanesToBitmapAndBack) {
  // 2 x 2 pixels, rows 11 bytes apart, with 1, 3 and 4 planes.
  for (const int planes : {1, 3, 4}) {
    std::vector<uint8_t> host(22, 0xEE);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        for (int k = 0; k < planes; ++k) host[size_t(y) * 11 + size_t(x) * planes + k] = uint8_t(40 * k + 10 * y + x + 1);
    const THostArea area{host.data(), 11, planes, 2, 2};
    const TBitmap32 bmp = BitmapFromHost(area);
    ASSERT_EQ(bmp.Width(), 2);
    const TColor32 c = bmp.Pixel(1, 1);  // 0xAARRGGBB
    const uint32_t v0 = 12;
    if (planes == 1) {
      EXPECT_EQ(c, 0xFF000000u | v0 << 16 | v0 << 8 | v0);
    } else {
      EXPECT_EQ(c >> 24, planes == 4 ? 12u + 120 : 255u) << planes;
      EXPECT_EQ((c >> 16) & 0xFF, 12u);
      EXPECT_EQ((c >> 8) & 0xFF, 52u);
      EXPECT_EQ(c & 0xFF, 92u);
    }
    // Back into a cleared host: the same samples, the row padding kept.
    std::vector<uint8_t> back(22, 0xEE);
    BitmapToHost(bmp, THostArea{back.data(), 11, planes, 2, 2});
    for (int y = 0; y < 2; ++y)
      for (int i = 0; i < 2 * planes; ++i) EXPECT_EQ(back[size_t(y) * 11 + i], host[size_t(y) * 11 + i]) << planes;
    EXPECT_EQ(back[10], 0xEE);
  }
}

TEST(PluginHostBitmap, ResultIsBlackWhereTheReturnedImageDoesNotReach) {
  TBitmap32 small(2, 1);
  small.Clear(0xFF102030u);
  const TBitmap32 grown = ResultForHost(small, 3, 2);
  ASSERT_EQ(grown.Width(), 3);
  ASSERT_EQ(grown.Height(), 2);
  EXPECT_EQ(grown.Pixel(1, 0), 0xFF102030u);
  EXPECT_EQ(grown.Pixel(2, 0), 0u);
  EXPECT_EQ(grown.Pixel(0, 1), 0u);
  // A larger one is cut to the document; only the area's region is written.
  TBitmap32 large(5, 5);
  large.Clear(0xFF0A0B0Cu);
  const TBitmap32 cut = ResultForHost(large, 2, 2);
  EXPECT_EQ(cut.Width(), 2);
  std::vector<uint8_t> host(3 * 3 * 3, 7);
  BitmapToHost(cut, THostArea{host.data(), 9, 3, 3, 3});
  EXPECT_EQ(host[0], 0x0A);
  EXPECT_EQ(host[2], 0x0C);
  EXPECT_EQ(host[6], 7);       // x = 2: beyond the bitmap, the host keeps it
  EXPECT_EQ(host[2 * 9], 7);   // y = 2 likewise
  // The mask comes over row by row.
  const uint8_t mask[] = {1, 2, 9, 3, 4, 9};
  const TByteMap m = MaskFromHost(mask, 3, 2, 2);
  EXPECT_EQ(m.Value(1, 1), 4);
  EXPECT_TRUE(MaskFromHost(nullptr, 0, 2, 2).Empty());
}

TEST(PluginPaths, WindowsArgumentQuoting) {
  const struct {
    const char* Arg;
    const char* Quoted;
  } cases[] = {
      {R"(C:\Users\a b\Documents\Corvalin\Temp\temp.qtxx2)", R"("C:\Users\a b\Documents\Corvalin\Temp\temp.qtxx2")"},
      {"", R"("")"},
      {R"(C:\dir\)", R"("C:\dir\\")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(\\server\share\x)", R"("\\server\share\x")"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteWindowsArgument(c.Arg), c.Quoted) << c.Arg;
}

}  // namespace
}  // namespace qtx::plugin
