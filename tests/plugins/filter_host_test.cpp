// The host runs the project's own native test plug-ins for real.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "plugins/filter_host.h"
#include "plugins/plugin_list.h"
#include "plugins/plugin_memory.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Fixture that runs real plug-ins on a small picture. SetUp loads the plug-in list, paints Image
// and keeps a copy in Before; Load then hands picture and mask to the host. The Probe plug-in is
// steered through QTX_PROBE and writes what it sees to the log, which Selectors and Has read back.
class FilterHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Plugins.LoadFromDir((fs::path(QTX_TEST_PLUGIN_DIR) / "native").string(), false);
    LogFile = Temp.Path / "probe.log";
    setenv("QTX_PROBE_LOG", LogFile.c_str(), 1);
    // 6 x 3 pixels: distinct colours; alpha 255 in the left half, 0 in
    // column 3, 128 in columns 4 and 5.
    Image.SetSize(6, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x)
        Image.SetPixel(x, y, Color32(uint8_t(10 * x + y), uint8_t(100 + x), uint8_t(200 + y), x < 3 ? 255 : x == 3 ? 0 : 128));
    // Copied only after the last SetPixel, because Unchanged compares the whole picture with this
    // copy.
    Before = Image;
    Mask.ReadFrom(Image, ctAlpha);
  }
  // Environment variables belong to the whole process, so a scenario left set would reach the next
  // test.
  void TearDown() override {
    Host.UnloadPlugin();
    unsetenv("QTX_PROBE");
    unsetenv("QTX_PROBE_LOG");
  }

  // Gives the list's own entry, not a copy, so a test that wants to alter a description must copy
  // it first. A wrong name throws and fails the test with that name in the message.
  TPIPLManager& Filter(const std::string& name) {
    for (int i = 0; i < Plugins.Count(); ++i)
      if (Plugins.GetManager(i)->Name() == name) return *Plugins.GetManager(i);
    throw std::runtime_error("no test plug-in " + name);
  }
  // Prepares the host as a filter run does and loads the filter.
  void Load(const std::string& name, bool withMask = true) {
    Host.SetBuffer(&Image);
    Host.InBuffer().Assign(Image);
    Host.SetMask(withMask ? &Mask : nullptr);
    // ASSERT_TRUE leaves only Load, so after a failed load the caller still goes on to its next
    // line, with the failure recorded.
    ASSERT_TRUE(Host.LoadPlugin(&Filter(name)));
  }
  // Runs one scenario and passes on ExecuteFilter's answer: true for a finished run, false for a
  // silent stop, while a plug-in error comes out as an exception. The variable is set before
  // loading, and the old log is removed so that Has sees lines of this run alone.
  bool Probe(const std::string& scenario) {
    setenv("QTX_PROBE", scenario.c_str(), 1);
    fs::remove(LogFile);
    Load("Probe");
    return Host.ExecuteFilter();
  }
  // A run that logged nothing leaves no file; the first getline then fails and the result is
  // empty.
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(LogFile);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The prefix "selector " is nine characters long, so "selector 4" gives "4". rfind with position
  // 0 accepts it only at the start of a line.
  std::vector<std::string> Selectors() const {
    std::vector<std::string> out;
    for (const std::string& l : Log())
      if (l.rfind("selector ", 0) == 0) out.push_back(l.substr(9));
    return out;
  }
  // Compares whole lines, so "params 1" would not match "params 1 data 1". The local copy is
  // needed because each call of Log returns a new vector, and begin and end must come from the
  // same one.
  bool Has(const std::string& line) const {
    const auto lines = Log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool Unchanged() const { return test::SamePixels(Image, Before); }

  test::TTempDir Temp;
  fs::path LogFile;
  // Members are destroyed in reverse order, so the host goes before the list whose entries it was
  // given.
  TPSPluginList Plugins;
  TPSFilterHost Host;
  TBitmap32 Image, Before;
  TByteMap Mask;
};

TEST_F(FilterHostTest, CallsTheSelectorsInTheirOrderAndSkipsTheDialogForTheLastFilter) {
  std::vector<std::pair<int, int>> progress;
  Host.OnProgress = [&](TPSFilterHost&, int done, int total) { progress.emplace_back(done, total); };
  EXPECT_TRUE(Probe("order"));
  // Selector 4 comes three times for a picture of three rows. In the second run below only
  // selector 1 is gone.
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"1", "2", "3", "4", "4", "4", "5"}));
  EXPECT_TRUE(Unchanged());  // rows copied as they are
  // Checked before the second run, whose calls would be appended to the same vector.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
  Host.ExecuteLastFilter = true;
  EXPECT_TRUE(Probe("order"));
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"2", "3", "4", "4", "4", "5"}));
}

TEST_F(FilterHostTest, HandsOutCachedBlocksAndSinglePlanes) {
  Image.SetSize(8, 8);
  Image.Clear(Color32(1, 2, 3));
  Image.SetPixel(0, 0, Color32(11, 22, 33));
  Image.SetPixel(1, 0, Color32(44, 55, 66));
  EXPECT_TRUE(Probe("cache"));
  // The first pixel's three colours, then the row bytes of the block. The part at offset 15 below
  // is thus one row of 12 plus one pixel of 3 bytes into it.
  EXPECT_TRUE(Has("block 11 22 33 12"));
  EXPECT_TRUE(Has("same 1"));  // the same rectangle again: the cached block
  // A part of the cached block: a pointer into it, with the cache's row bytes.
  EXPECT_TRUE(Has("part 15 12"));
  EXPECT_TRUE(Probe("plane1"));
  // 22 and 55 are the green values of the first two pixels. A single plane has 1 byte per pixel
  // and, for this width, 8 per row.
  EXPECT_TRUE(Has("green 22 55 1 8"));
}

TEST_F(FilterHostTest, AutomaticMaskingKeepsTransparentPixelsAndBlendsPartialOnes) {
  Load("Invert");
  EXPECT_TRUE(Host.ExecuteFilter());
  EXPECT_TRUE(Host.FilterRecord().haveMask && Host.FilterRecord().autoMask);
  for (int y = 0; y < 3; ++y) {
    // The XOR flips the three colour bytes and leaves alpha alone.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Image.Pixel(x, y), Before.Pixel(x, y) ^ 0x00FFFFFFu) << x << "," << y;
    EXPECT_EQ(Image.Pixel(3, y), Before.Pixel(3, y));
    // Half-covered pixels lie between the two.
    const uint8_t was = RedComponent(Before.Pixel(4, y)), now = RedComponent(Image.Pixel(4, y));
    // Red in column 4 is 40 + y and its inverse 215 - y, so a blend at coverage 128 must lie
    // strictly between them. The exact rounding is left open.
    EXPECT_GT(now, was);
    EXPECT_LT(now, 255 - was);
  }
}

TEST_F(FilterHostTest, APluginThatMasksItselfGetsTheMaskBlockInstead) {
  Load("Invert Inside Mask");
  EXPECT_TRUE(Host.ExecuteFilter());
  EXPECT_FALSE(Host.FilterRecord().autoMask);
  // Column 3 has mask 0 and stays. Columns 4 and 5 have mask 128 and are inverted in full, where
  // automatic masking would have blended them.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(Image.Pixel(x, y), x == 3 ? Before.Pixel(x, y) : Before.Pixel(x, y) ^ 0x00FFFFFFu) << x << "," << y;

  // Without a mask every pixel is filtered.
  Image = Before;
  // The run above changed Image, so it was restored first. Without a mask even column 3 is
  // inverted, although its alpha is 0.
  Load("Invert", false);
  EXPECT_TRUE(Host.ExecuteFilter());
  EXPECT_FALSE(Host.FilterRecord().haveMask);
  EXPECT_EQ(Image.Pixel(3, 0), Before.Pixel(3, 0) ^ 0x00FFFFFFu);
}

// Negative codes raise an error with a text, except -128, which stops the run silently just as a
// positive code does. Either way the picture must come back whole, even in the "abort" case, where
// a block has already been written.
TEST_F(FilterHostTest, ResultCodesStopTheRunAndLeaveTheBitmapAsItWas) {
  const struct {
    const char* Scenario;
    const char* Error;  // nullptr: stopped silently
  } cases[] = {
      {"order;fail=1:-30901", "A requested property could not be found."},
      {"order;fail=2:-30900", "The plug-in requires services not provided by this host."},
      {"order;fail=3:-108", "Ran out of memory [not enough room in heap zone]"},
      {"order;fail=5:-31000", "Unknown plug-in error."},
      {"order;fail=4:-128", nullptr},
      {"order;fail=4:7", nullptr},
      {"abort", nullptr},  // one block written back, then a cancel
      {"badplanes", kPluginBadRequest},
      {"badrect", kPluginBadRequest},
      {"loop", kPluginRunaway},
  };
  for (const auto& c : cases) {
    Image = Before;
    if (c.Error) {
      try {
        Probe(c.Scenario);
        // Reached only if Probe returns. An exception of another type is not caught here and fails
        // the test as well.
        ADD_FAILURE() << c.Scenario << ": no error";
      } catch (const EFilterPluginError& e) {
        EXPECT_STREQ(e.what(), c.Error) << c.Scenario;
      }
    } else {
      EXPECT_FALSE(Probe(c.Scenario)) << c.Scenario;
    }
    EXPECT_TRUE(Unchanged()) << c.Scenario;
  }
}

TEST_F(FilterHostTest, ResultCodeTexts) {
  const struct {
    int16_t Code;
    const char* Text;
  } cases[] = {
      {0, ""},
      {-128, ""},
      {1, ""},
      {-30101, "The plug-in does not support the current color mode."},
      {-30100, "The plug-in received an erroneous parameter block."},
      {-111, "Attempted to operate on a free block; GetHandleSize failson baseText or substitutionText [WhichZone "
             "failed (applied to free block)]"},
      {-109, "GetHandleSize fails on baseText or substitutionText; NIL master pointer [handle was NIL in "
             "HandleZone or other]"},
      {-50, "Error in user parameter list"},
      {-46, "Volume is locked through software"},
      {-45, "File is locked"},
      {-43, "File not found; Folder not found; Edition container not found; Target not found"},
      {-39, "End of file; no additional data in the format"},
      {-36, "I/O error"},
      {-34, "Disk full"},
      {-23, "Requested read/write permission doesn't match driver's open permission, or Attempt to open RAM "
            "serial Driver failed"},
      {-20, "Driver can't respond to Write call"},
      {-19, "Driver can't respond to Read call"},
      {-1, "Unknown plug-in error."},
  };
  for (const auto& c : cases) EXPECT_EQ(PluginResultText(c.Code), c.Text) << c.Code;
  // CheckPluginResult sorts codes three ways: 0 passes, -128 and positive codes are an abort, and
  // other negative codes are an error, even one like -1 that has no text of its own.
  EXPECT_NO_THROW(CheckPluginResult(0));
  EXPECT_THROW(CheckPluginResult(-128), EPluginAbort);
  EXPECT_THROW(CheckPluginResult(32767), EPluginAbort);
  EXPECT_THROW(CheckPluginResult(-1), EFilterPluginError);
}

TEST_F(FilterHostTest, OutputOutsideTheImageIsNotWritten) {
  Image.ResetAlpha();
  // Resetting alpha changes the picture, so the copy and the mask are both taken again; otherwise
  // they would still describe the old alpha.
  Before = Image;
  Mask.ReadFrom(Image, ctAlpha);
  EXPECT_TRUE(Probe("outside"));
  for (int x = 0; x < 6; ++x) {
    // Columns 4 and 5 turn black but keep their alpha; columns 0 to 3 keep every byte.
    const TColor32 expected = x >= 4 ? (Before.Pixel(x, 0) & 0xFF000000u) : Before.Pixel(x, 0);
    EXPECT_EQ(Image.Pixel(x, 0), expected) << x;
  }
}

TEST_F(FilterHostTest, AnswersTheProceduresOfTheRecord) {
  // Counted before the run and compared after it, so handles made during the run must all be gone
  // by its end.
  const int live = LivePluginHandles();
  EXPECT_TRUE(Probe("procs"));
  const std::vector<std::string> expected = {
      "buffer 0 -109 none",
      "buffer 100 0 zeroed",
      "buffer space positive",
      "buffer versions 2 5",
      "handle 10 0 20 9 0",
      "handle after dispose 0",
      "handle versions 1 7",
      "property -30900",
      "suite -30900 none",
      "block -30900 none",
      "abort 0",
      "colour 0 52 0",
      "record 3 3 2 8 1 1 1",
  };
  // Each line is looked up by itself; their order and additional lines do not matter.
  for (const std::string& line : expected) EXPECT_TRUE(Has(line)) << line;
  EXPECT_EQ(LivePluginHandles(), live);

  // With the events assigned.
  Host.OnGetProperty = [](PIType, PIType, int, intptr_t* simple, PIHandle*) { *simple = 1; };
  Host.OnTestAbort = [](TPSFilterHost&, bool&) {};
  EXPECT_TRUE(Probe("procs"));
  // The same request was answered with -30900 while no handler was assigned.
  EXPECT_TRUE(Has("property 0"));
}

TEST_F(FilterHostTest, KeepsTheParameterBlockAndTheDataWordBetweenRuns) {
  EXPECT_TRUE(Probe("params"));
  EXPECT_TRUE(Has("params new"));
  // The block's number restarts with a new block, while the data word counts every run. The pairs
  // in this test go 1/1, 2/2, 1/3, 3/4 and 4/5.
  EXPECT_TRUE(Has("params 1 data 1"));
  Host.ExecuteLastFilter = true;
  EXPECT_TRUE(Probe("params"));
  EXPECT_FALSE(Has("params new"));
  EXPECT_TRUE(Has("params 2 data 2"));

  const fs::path saved = Temp.Path / "params.bin";
  // The block holds 2 at this moment, and that is what the file keeps.
  EXPECT_TRUE(Host.SaveParameters(saved.string()));
  EXPECT_EQ(fs::file_size(saved), 4u);
  Host.ExecuteLastFilter = false;
  EXPECT_TRUE(Probe("params"));
  EXPECT_TRUE(Has("params 1 data 3"));  // a new block; the data word goes on
  // Replaces the 1 of the latest run by the saved 2, so the next run logs 3 rather than 2.
  EXPECT_TRUE(Host.LoadParameters(saved.string()));
  Host.ExecuteLastFilter = true;
  EXPECT_TRUE(Probe("params"));
  EXPECT_TRUE(Has("params 3 data 4"));
  EXPECT_FALSE(Host.LoadParameters((Temp.Path / "missing").string()));
  // A file longer than a parameter block may be is refused unread (sparse:
  // nothing is written), and the block read before stays.
  const fs::path huge = Temp.Path / "huge.bin";
  // The temporary stream closes at the end of the statement, so the three bytes are on file before
  // resize_file stretches it to one byte over the limit.
  std::ofstream(huge, std::ios::binary) << "big";
  fs::resize_file(huge, TPSFilterHost::kMaxParametersFileSize + 1);
  EXPECT_FALSE(Host.LoadParameters(huge.string()));
  EXPECT_TRUE(Probe("params"));
  // 4 follows the 3 of the last run, which shows that neither refused load touched the block.
  EXPECT_TRUE(Has("params 4 data 5"));
}

TEST_F(FilterHostTest, AnErrorInsideACallbackIsRaisedOnceThePluginReturns) {
  Host.OnProgress = [](TPSFilterHost&, int done, int) {
    if (done == 5) throw std::runtime_error("progress failed");
  };
  // The handler throws while the plug-in is still calling, yet the caller gets the original
  // exception type.
  EXPECT_THROW(Probe("progress"), std::runtime_error);
  EXPECT_TRUE(Unchanged());
  // The user's stop, asked by the plug-in.
  Host.OnProgress = nullptr;
  Host.OnTestAbort = [](TPSFilterHost&, bool& abort) { abort = true; };
  // With the throwing handler removed, only the abort flag ends this run, and it gives false
  // instead of an exception.
  EXPECT_FALSE(Probe("progress"));
  EXPECT_TRUE(Has("abort 1"));
  EXPECT_TRUE(Unchanged());
}

TEST_F(FilterHostTest, AModuleThatDoesNotLoadChangesNothing) {
  TPIPLManager text;
  const fs::path file = Temp.Path / "text.8bf";
  std::ofstream(file) << "not a module";
  text.SetPluginName(file.string());
  text.SetEntrypoint("Main");
  EXPECT_FALSE(Host.LoadPlugin(&text));
  Host.SetBuffer(&Image);
  // With nothing loaded the run counts as successful and does no work.
  EXPECT_TRUE(Host.ExecuteFilter());
  EXPECT_TRUE(Unchanged());

  // A copy, so the changed entry point does not reach the list. Here the module itself is good and
  // only the function is missing.
  TPIPLManager noEntry = Filter("Invert");
  noEntry.SetEntrypoint("NoSuchFunction");
  EXPECT_FALSE(Host.LoadPlugin(&noEntry));
  EXPECT_FALSE(Host.Loaded());
}

TEST_F(FilterHostTest, RefusesImagesTooLargeToDescribe) {
  // 32768 is one more than a signed 16-bit number can hold. Loading still succeeds; the refusal
  // comes when the filter is run.
  Image.SetSize(32768, 1);
  Load("Invert");
  EXPECT_THROW(Host.ExecuteFilter(), EFilterPluginError);
}

}  // namespace
}  // namespace qtx
