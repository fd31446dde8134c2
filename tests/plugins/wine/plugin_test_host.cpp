// The host of the plug-in round trip test, a Windows console program run
// under wine: it loads a filter module, fills a filter record the way an
// image editor does (handles, tiles, planes, a selection mask, the
// scripting descriptors) and calls the selectors. The plug-in hands the
// image through the launcher to a stand-in main program that inverts red,
// green and blue; the host then checks every sample and writes the result
// image. It replays a recorded step (with "ignore selection" set) and
// records one, and checks what the plug-in wrote.
//
//   qtx_plugin_test_host <module> <install folder> <empty folder> <result.bmp>
//                        <no-program folder> <bad-program folder> <vanishing folder>
//
// The install folder holds the launcher and the stand-in; the empty folder
// is named as an install folder for the case where the launcher cannot
// start. The last three hold the launcher and: no main program; a main
// program file that cannot start; a stand-in that deletes the exchange
// file. There the launcher ends with a message, which the host reads from
// the launcher's message box and answers. Exit code 0 when every check
// held.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../test_descriptor_host.h"
#include "ini/ini_file.h"
#include "plugins/plugin_api.h"

namespace {

namespace fs = std::filesystem;

int gHostFailures = 0;

void HostCheck(bool ok, const std::string& what) {
  if (!ok) {
    ++gHostFailures;
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  }
}

// --- handles: a block whose first member is the data pointer ---
struct THostHandle {
  char* Data;
  int32_t Size;
  int Locks;
};

PIHandle HostNewHandle(int32_t size) {
  auto* h = new THostHandle{static_cast<char*>(std::calloc(size_t(size > 0 ? size : 1), 1)), size, 0};
  return &h->Data;
}
THostHandle* HostBlock(PIHandle h) { return reinterpret_cast<THostHandle*>(h); }
void HostDisposeHandle(PIHandle h) {
  if (!h) return;
  std::free(HostBlock(h)->Data);
  delete HostBlock(h);
}
int32_t HostGetHandleSize(PIHandle h) { return h ? HostBlock(h)->Size : 0; }
PIOSErr HostSetHandleSize(PIHandle, int32_t) { return piMemFullErr; }
char* HostLockHandle(PIHandle h, PIBoolean) {
  ++HostBlock(h)->Locks;
  return HostBlock(h)->Data;
}
void HostUnlockHandle(PIHandle h) { --HostBlock(h)->Locks; }
void HostRecoverSpace(int32_t) {}

// --- the document: planar samples, and the selection ---
struct THostDocument {
  int Width = 37, Height = 23, Planes = 4;
  std::vector<uint8_t> Samples;  // plane, row, column
  std::vector<uint8_t> Mask;     // row, column over the document
  uint8_t& At(int plane, int x, int y) { return Samples[(size_t(plane) * Height + y) * Width + x]; }
};

THostDocument gDoc;
PIFilterRecord gRecord;
std::vector<uint8_t> gInBuffer, gOutBuffer, gMaskBuffer;
int16_t gPendingLo = 0, gPendingHi = -1;
int32_t gProgressDone = 0, gProgressTotal = 0;

// Row padding of the buffers handed to the plug-in, so that it must use
// the row bytes the record gives.
constexpr int kHostRowPadding = 3;

uint8_t OriginalSample(int plane, int x, int y) { return uint8_t((plane * 71 + x * 13 + y * 29 + x * y) & 0xFF); }
bool Selected(int x, int y) { return (x + 2 * y) % 5 != 0; }

void FillDocument() {
  gDoc.Samples.assign(size_t(gDoc.Planes) * gDoc.Width * gDoc.Height, 0);
  gDoc.Mask.assign(size_t(gDoc.Width) * gDoc.Height, 0);
  for (int k = 0; k < gDoc.Planes; ++k)
    for (int y = 0; y < gDoc.Height; ++y)
      for (int x = 0; x < gDoc.Width; ++x) gDoc.At(k, x, y) = OriginalSample(k, x, y);
  for (int y = 0; y < gDoc.Height; ++y)
    for (int x = 0; x < gDoc.Width; ++x) gDoc.Mask[size_t(y) * gDoc.Width + x] = Selected(x, y) ? 255 : 0;
}

int RectWidth(const PIRect& r) { return r.right - r.left; }
int RectWidth(const PIVRect& r) { return r.right - r.left; }
int RectHeight(const PIVRect& r) { return r.bottom - r.top; }
PIVRect Wide(const PIRect& r) { return {r.top, r.left, r.bottom, r.right}; }

// Large documents: the host offers 32-bit coordinates when gBig is in the
// record, and reads the plug-in's requests from there once the plug-in
// says it uses them.
PIBigDocument gBig;
bool Uses32Bit() { return gRecord.bigDocumentData && gBig.PluginUsing32BitCoordinates; }
PIVRect InRect() { return Uses32Bit() ? gBig.inRect32 : Wide(gRecord.inRect); }
PIVRect OutRect() { return Uses32Bit() ? gBig.outRect32 : Wide(gRecord.outRect); }
PIVRect MaskRect() { return Uses32Bit() ? gBig.maskRect32 : Wide(gRecord.maskRect); }
PIVRect gPendingOutRect{};

void FlushOut() {
  const int n = gPendingHi - gPendingLo + 1;
  const PIVRect& o = gPendingOutRect;
  if (n > 0 && RectWidth(o) > 0 && RectHeight(o) > 0) {
    const int rowBytes = gRecord.outRowBytes;
    for (int y = 0; y < RectHeight(o); ++y)
      for (int x = 0; x < RectWidth(o); ++x)
        for (int k = 0; k < n; ++k)
          gDoc.At(gPendingLo + k, o.left + x, o.top + y) = gOutBuffer[size_t(y) * rowBytes + size_t(x) * n + k];
  }
  gPendingHi = -1;
}

// Fills `buffer` with planes lo..hi of `r`, interleaved, rows padded.
void FillBuffer(std::vector<uint8_t>& buffer, const PIVRect& r, int lo, int hi, int32_t& rowBytes) {
  const int n = hi - lo + 1;
  rowBytes = RectWidth(r) * n + kHostRowPadding;
  buffer.assign(size_t(rowBytes) * RectHeight(r) + 1, 0);
  for (int y = 0; y < RectHeight(r); ++y)
    for (int x = 0; x < RectWidth(r); ++x)
      for (int k = 0; k < n; ++k) buffer[size_t(y) * rowBytes + size_t(x) * n + k] = gDoc.At(lo + k, r.left + x, r.top + y);
}

bool RectInside(const PIVRect& r) {
  return r.left >= 0 && r.top >= 0 && r.right <= gDoc.Width && r.bottom <= gDoc.Height && r.left <= r.right &&
         r.top <= r.bottom;
}

PIOSErr HostAdvanceState() {
  FlushOut();
  PIFilterRecord& r = gRecord;
  const PIVRect in = InRect(), out = OutRect(), mask = MaskRect();
  if (!RectInside(in) || !RectInside(out) || !RectInside(mask)) return piParamErr;
  if (r.inHiPlane >= gDoc.Planes || r.outHiPlane >= gDoc.Planes) return piParamErr;
  r.inData = nullptr;
  r.outData = nullptr;
  r.maskData = nullptr;
  if (RectWidth(in) > 0 && RectHeight(in) > 0 && r.inHiPlane >= r.inLoPlane) {
    FillBuffer(gInBuffer, in, r.inLoPlane, r.inHiPlane, r.inRowBytes);
    r.inData = gInBuffer.data();
  }
  if (RectWidth(out) > 0 && RectHeight(out) > 0 && r.outHiPlane >= r.outLoPlane) {
    FillBuffer(gOutBuffer, out, r.outLoPlane, r.outHiPlane, r.outRowBytes);
    r.outData = gOutBuffer.data();
    gPendingOutRect = out;
    gPendingLo = r.outLoPlane;
    gPendingHi = r.outHiPlane;
  }
  if (r.haveMask && RectWidth(mask) > 0 && RectHeight(mask) > 0) {
    r.maskRowBytes = RectWidth(mask) + kHostRowPadding;
    gMaskBuffer.assign(size_t(r.maskRowBytes) * RectHeight(mask), 0);
    for (int y = 0; y < RectHeight(mask); ++y)
      for (int x = 0; x < RectWidth(mask); ++x)
        gMaskBuffer[size_t(y) * r.maskRowBytes + x] = gDoc.Mask[size_t(mask.top + y) * gDoc.Width + mask.left + x];
    r.maskData = gMaskBuffer.data();
  }
  return piNoErr;
}

PIBoolean HostAbort() { return false; }
void HostProgress(int32_t done, int32_t total) {
  gProgressDone = done;
  gProgressTotal = total;
}

PIHandleProcs gHandleProcs{2, 7, HostNewHandle, HostDisposeHandle, HostGetHandleSize, HostSetHandleSize,
                           HostLockHandle, HostUnlockHandle, HostRecoverSpace};
unsigned char gErrorString[256];

void FillRecord(const PIRect& filterRect) {
  std::memset(&gRecord, 0, sizeof(gRecord));
  gRecord.abortProc = HostAbort;
  gRecord.progressProc = HostProgress;
  gRecord.imageSize = PIPoint{int16_t(gDoc.Height), int16_t(gDoc.Width)};
  gRecord.planes = int16_t(gDoc.Planes);
  gRecord.filterRect = filterRect;
  gRecord.maxSpace = 1 << 24;
  gRecord.haveMask = 1;
  gRecord.maskData = gDoc.Mask.data();  // a mask is present; its tiles come with advanceState
  gRecord.handleProcs = &gHandleProcs;
  gRecord.advanceState = HostAdvanceState;
  gRecord.imageMode = 3;  // RGB
  gRecord.depth = 8;
  gRecord.outTileWidth = gRecord.inTileWidth = 8;
  gRecord.outTileHeight = gRecord.inTileHeight = 8;
  gRecord.errorString = gErrorString;
  gRecord.filterCase = filterCaseFlatImageWithSelection;
  std::memset(gErrorString, 0, sizeof(gErrorString));
}

fs::path DocumentsFolder() {
  PWSTR path = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

// Names `installFolder` (with its trailing separator) in the settings file
// the plug-in and the launcher read.
void WriteSettings(const fs::path& installFolder) {
  const fs::path settings = DocumentsFolder() / "Corvalin" / "qtx.ini";
  fs::create_directories(settings.parent_path());
  qtx::TMemIniFile ini(settings);
  const std::u8string folder = (fs::absolute(installFolder) / "").u8string();
  ini.WriteString("QTX", "Install", std::string(folder.begin(), folder.end()));
  ini.UpdateFile();
}

// Every sample after a round trip that inverts red, green and blue of the
// area's selected pixels (all of them with ignoreSelection).
void CheckInvertedArea(const PIVRect& area, bool ignoreSelection, const std::string& what) {
  int wrong = 0;
  for (int k = 0; k < gDoc.Planes; ++k) {
    for (int y = 0; y < gDoc.Height; ++y) {
      for (int x = 0; x < gDoc.Width; ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        const bool edited = inside && (ignoreSelection || Selected(x, y)) && k < 3;
        const uint8_t want = edited ? uint8_t(255 - OriginalSample(k, x, y)) : OriginalSample(k, x, y);
        if (gDoc.At(k, x, y) != want && wrong++ < 5) {
          std::fprintf(stderr, "plane %d at (%d, %d): %d, expected %d\n", k, x, y, gDoc.At(k, x, y), want);
        }
      }
    }
  }
  HostCheck(wrong == 0, what + " (" + std::to_string(wrong) + " wrong samples)");
}

// What the plug-in recorded: the action descriptor and the registry entry.
void CheckRecorded(const qtx::test::TTestDescriptorHost& script, double amount, uint32_t mood, bool ignore,
                   const std::string& what) {
  using qtx::test::FindDescriptorItem;
  const qtx::test::TDescriptorItems action = script.ItemsOf(script.Params.descriptor);
  const auto* a = FindDescriptorItem(action, QTX_FOURCC("Amnt"));
  const auto* d = FindDescriptorItem(action, QTX_FOURCC("disP"));
  const auto* i = FindDescriptorItem(action, QTX_FOURCC("ignS"));
  HostCheck(a && a->Type == QTX_FOURCC("UntF") && a->Unit == QTX_FOURCC("#Prc") && a->Number == amount,
            what + ": the amount recorded as a percentage");
  HostCheck(d && d->Type == QTX_FOURCC("enum") && d->Unit == QTX_FOURCC("mooD") && d->Enum == mood,
            what + ": the disposition recorded as an enumeration");
  HostCheck(ignore ? (i && i->Flag == 1) : i == nullptr, what + ": ignore selection recorded only when set");
  HostCheck(script.Params.recordInfo == plugInDialogOptional, what + ": recorded with the dialog optional");
  const auto kept = script.Registered.find("d9543b0c-3c91-11d4-97bc-00b0d0204936");
  HostCheck(kept != script.Registered.end() && kept->second.Persistent, what + ": kept in the registry for good");
  if (kept == script.Registered.end()) return;
  const auto* ka = FindDescriptorItem(kept->second.Items, QTX_FOURCC("Amnt"));
  const auto* ki = FindDescriptorItem(kept->second.Items, QTX_FOURCC("ignS"));
  HostCheck(ka && ka->Number == amount && ki && ki->Flag == (ignore ? 1 : 0), what + ": the registry's values");
}

// Answers the launcher's message box from a thread of its own while the
// plug-in waits for the launcher: it looks, with a bound, for a dialog
// titled "Corvalin Plug-In", keeps its text and presses OK.
class TMessageBoxAnswer {
 public:
  TMessageBoxAnswer() { FThread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
  ~TMessageBoxAnswer() { Join(); }
  TMessageBoxAnswer(const TMessageBoxAnswer&) = delete;
  TMessageBoxAnswer& operator=(const TMessageBoxAnswer&) = delete;
  // The text of the box (empty when none came within the bound).
  std::string Text() {
    Join();
    return FText;
  }

 private:
  static constexpr ULONGLONG kBoundMs = 60000;
  static DWORD WINAPI Run(void* self) {
    static_cast<TMessageBoxAnswer*>(self)->Watch();
    return 0;
  }
  static BOOL CALLBACK CollectText(HWND child, LPARAM target) {
    wchar_t name[32] = L"";
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, L"Static") != 0) return TRUE;
    wchar_t text[1024] = L"";
    GetWindowTextW(child, text, 1024);
    *reinterpret_cast<std::wstring*>(target) += text;
    return TRUE;
  }
  void Watch() {
    const ULONGLONG until = GetTickCount64() + kBoundMs;
    while (!FStop && GetTickCount64() < until) {
      if (HWND box = FindWindowW(L"#32770", L"Corvalin Plug-In")) {
        std::wstring text;
        EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
        if (!text.empty()) {
          FText = Narrow(text);
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return;
        }
      }
      Sleep(20);
    }
  }
  static std::string Narrow(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), out.data(), n, nullptr, nullptr);
    return out;
  }
  void Join() {
    if (!FThread) return;
    FStop = true;
    WaitForSingleObject(FThread, INFINITE);
    CloseHandle(FThread);
    FThread = nullptr;
  }

  HANDLE FThread = nullptr;
  volatile bool FStop = false;
  std::string FText;
};

int16_t Call(PIPluginEntry entry, int16_t selector, intptr_t& data) {
  int16_t result = 12345;
  entry(selector, &gRecord, &data, &result);
  FlushOut();
  return result;
}

std::string ErrorText() { return std::string(reinterpret_cast<const char*>(gErrorString + 1), gErrorString[0]); }

void WriteResultBmp(const fs::path& file) {
  std::string s = "BM";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
  };
  const uint32_t rowBytes = (uint32_t(gDoc.Width) * 3 + 3) / 4 * 4;
  put32(54 + rowBytes * gDoc.Height);
  put32(0);
  put32(54);
  put32(40);
  put32(uint32_t(gDoc.Width));
  put32(uint32_t(gDoc.Height));
  put32(1 | (24 << 16));
  for (int i = 0; i < 6; ++i) put32(0);
  for (int y = gDoc.Height - 1; y >= 0; --y) {
    for (int x = 0; x < gDoc.Width; ++x)
      for (int k = 2; k >= 0; --k) s.push_back(char(gDoc.At(k, x, y)));
    s.append(rowBytes - uint32_t(gDoc.Width) * 3, '\0');
  }
  std::ofstream(file, std::ios::binary) << s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: qtx_plugin_test_host <module> <install folder> <empty folder> <result.bmp> "
                 "<no-program folder> <bad-program folder> <vanishing folder>\n");
    return 2;
  }
  HMODULE module = LoadLibraryW(argv[1]);
  if (!module) {
    std::fprintf(stderr, "FAILED: the module cannot be loaded (error %lu)\n", GetLastError());
    return 1;
  }
  const auto entry = reinterpret_cast<PIPluginEntry>(reinterpret_cast<void*>(GetProcAddress(module, "PluginMain")));
  if (!entry) {
    std::fprintf(stderr, "FAILED: the module exports no PluginMain\n");
    return 1;
  }
  // The selection's bounding rectangle, away from the document's origin and
  // not a multiple of the tile size.
  const PIRect area{3, 5, 21, 30};
  intptr_t data = 0;

  // Parameters and Prepare: the handles, their defaults, the buffer size.
  FillDocument();
  FillRecord(area);
  HostCheck(Call(entry, filterSelectorParameters, data) == piNoErr, "Parameters succeeds");
  HostCheck(gRecord.parameters && HostGetHandleSize(gRecord.parameters) == 6, "a 6-byte parameters handle");
  HostCheck(data != 0 && HostGetHandleSize(reinterpret_cast<PIHandle>(data)) == 96, "a 96-byte data handle");
  if (gRecord.parameters) {
    const char* p = *gRecord.parameters;
    HostCheck(p[0] == 50 && p[1] == 0 && p[2] == 1 && p[3] == 0 && p[4] == 0, "the default parameters");
    HostCheck(HostBlock(gRecord.parameters)->Locks == 0, "the parameters handle is unlocked again");
  }
  HostCheck(Call(entry, filterSelectorPrepare, data) == piNoErr, "Prepare succeeds");
  HostCheck(gRecord.maxSpace == 25 * 18 * 2 * 5, "Prepare lowers maxSpace to the area's need");
  HostCheck(gRecord.bufferSpace == 0, "Prepare asks no buffer space");
  const PIHandle parameters = gRecord.parameters;

  // The launcher cannot start: an error with a message, the image untouched.
  WriteSettings(argv[3]);
  FillRecord(area);
  gRecord.parameters = parameters;
  const int16_t failed = Call(entry, filterSelectorStart, data);
  HostCheck(failed != piNoErr, "a launcher that cannot start is an error (got " + std::to_string(failed) + ")");
  HostCheck(failed == piErrReportString && !ErrorText().empty(), "the error comes with a message for the user");
  bool untouched = true;
  for (int k = 0; k < gDoc.Planes; ++k)
    for (int y = 0; y < gDoc.Height; ++y)
      for (int x = 0; x < gDoc.Width; ++x) untouched = untouched && gDoc.At(k, x, y) == OriginalSample(k, x, y);
  HostCheck(untouched, "the image stays as it was when the launcher cannot start");
  std::printf("launcher missing: result %d, message \"%s\"\n", failed, ErrorText().c_str());

  // The launcher starts but ends with a message: the main program is not
  // installed, cannot start, or the exchange file vanishes while it waits.
  // The user has been told, so the plug-in cancels without a message of
  // its own and the image stays as it was.
  const struct {
    const wchar_t* Folder;
    const char* Case;
    std::string Message;  // the start of the launcher's message
  } launcherEnds[] = {
      {argv[5], "main program not installed", "Corvalin Pattern Loom is not found."},
      {argv[6], "main program cannot start", "Pattern Loom could not be started."},
      {argv[7], "exchange file vanished", "The file \""},
  };
  for (const auto& c : launcherEnds) {
    WriteSettings(c.Folder);
    FillDocument();
    FillRecord(area);
    gRecord.parameters = parameters;
    TMessageBoxAnswer answer;
    const int16_t result = Call(entry, filterSelectorStart, data);
    const std::string text = answer.Text();
    std::printf("%s: result %d, launcher's message \"%s\"\n", c.Case, result, text.c_str());
    HostCheck(result == piUserCanceledErr, std::string(c.Case) + ": the plug-in cancels (got " +
                                               std::to_string(result) + ")");
    HostCheck(text.rfind(c.Message, 0) == 0, std::string(c.Case) + ": the launcher tells the user");
    CheckInvertedArea(PIVRect{0, 0, 0, 0}, false, std::string(c.Case) + ": the image stays as it was");
  }

  // A replayed step with "ignore selection" set: every pixel of the area
  // goes through the round trip, selected or not.
  qtx::test::TTestDescriptorHost script(&gHandleProcs);
  WriteSettings(argv[2]);
  FillRecord(area);
  gRecord.parameters = parameters;
  script.Install(gRecord);
  script.Params.playInfo = plugInDialogDontDisplay;
  script.Params.descriptor = script.MakeHandle(
      {qtx::test::TTestDescriptorHost::UnitFloat(QTX_FOURCC("Amnt"), QTX_FOURCC("#Prc"), 37.9),
       qtx::test::TTestDescriptorHost::Enumerated(QTX_FOURCC("disP"), QTX_FOURCC("mooD"), QTX_FOURCC("moD3")),
       qtx::test::TTestDescriptorHost::Boolean(QTX_FOURCC("ignS"), true)});
  const int16_t replayed = Call(entry, filterSelectorStart, data);
  HostCheck(replayed == piNoErr, "the replay succeeds (got " + std::to_string(replayed) + ", \"" + ErrorText() + "\")");
  CheckInvertedArea(Wide(area), true, "the replay with ignore selection inverts every pixel of the area");
  HostCheck(script.Params.descriptor == nullptr, "the replayed descriptor is disposed of");
  {
    const char* p = *parameters;
    HostCheck(p[0] == 37 && p[2] == 3 && p[4] == 1, "the replayed values are the parameters");
  }
  HostCheck(Call(entry, filterSelectorContinue, data) == piNoErr, "Continue succeeds");
  HostCheck(Call(entry, filterSelectorFinish, data) == piNoErr, "Finish succeeds");
  CheckRecorded(script, 37, QTX_FOURCC("moD3"), true, "the replayed step");
  std::printf("replay with ignore selection: passed checks so far %s\n", gHostFailures == 0 ? "all" : "not all");

  // A recorded step: nothing to replay, the selection holds again, and the
  // step is recorded without ignore selection.
  HostDisposeHandle(script.Params.descriptor);
  script.Params.descriptor = nullptr;
  FillDocument();
  FillRecord(area);
  gRecord.parameters = parameters;
  script.Install(gRecord);
  script.Params.playInfo = plugInDialogDisplay;
  const int16_t started = Call(entry, filterSelectorStart, data);
  HostCheck(started == piNoErr, "the round trip succeeds (got " + std::to_string(started) + ", \"" + ErrorText() + "\")");
  HostCheck(gProgressTotal == 2 * 3 * 4 && gProgressDone == gProgressTotal, "progress counts every tile of both passes");
  CheckInvertedArea(Wide(area), false,
                    "selected pixels of the area come back inverted, all others and the alpha plane unchanged");
  HostCheck(Call(entry, filterSelectorContinue, data) == piNoErr, "Continue succeeds");
  HostCheck(RectWidth(gRecord.inRect) == 0 && RectWidth(gRecord.outRect) == 0, "Continue empties the rectangles");
  HostCheck(Call(entry, filterSelectorFinish, data) == piNoErr, "Finish succeeds");
  CheckRecorded(script, 37, QTX_FOURCC("moD3"), false, "the recorded step");
  HostCheck(script.OpenTokens == 0 && script.LiveDescriptors == 0 && script.HeldSuites == 0,
            "every descriptor token, descriptor and suite is given back");
  HostDisposeHandle(script.Params.descriptor);
  script.Params.descriptor = nullptr;
  WriteResultBmp(argv[4]);

  // A picture wider than 16-bit coordinates reach, a thin strip: the
  // record's 16-bit fields say what they can, the 32-bit ones the truth.
  gDoc.Width = 40000;
  gDoc.Height = 3;
  gDoc.Planes = 3;
  FillDocument();
  FillRecord(PIRect{0, 0, 3, 32767});
  gRecord.parameters = parameters;
  gRecord.imageSize = PIPoint{3, 32767};
  gRecord.haveMask = 0;
  gRecord.maskData = nullptr;
  gRecord.outTileWidth = gRecord.inTileWidth = 4096;
  gBig = PIBigDocument{};
  gBig.imageSize32 = PIVPoint{gDoc.Height, gDoc.Width};
  gBig.wholeSize32 = gBig.imageSize32;
  gBig.filterRect32 = PIVRect{0, 0, gDoc.Height, gDoc.Width};
  gRecord.bigDocumentData = &gBig;
  const int16_t wide = Call(entry, filterSelectorStart, data);
  HostCheck(wide == piNoErr, "the wide strip's round trip succeeds (got " + std::to_string(wide) + ", \"" +
                                 ErrorText() + "\")");
  HostCheck(gBig.PluginUsing32BitCoordinates == 1, "the plug-in says that it uses 32-bit coordinates");
  HostCheck(gProgressTotal == 2 * 10 && gProgressDone == gProgressTotal, "ten tiles of 4096 pixels cover the strip");
  CheckInvertedArea(gBig.filterRect32, true, "every pixel of the 40000-pixel strip comes back inverted");
  HostCheck(Call(entry, filterSelectorContinue, data) == piNoErr && RectWidth(gBig.inRect32) == 0 &&
                RectWidth(gBig.outRect32) == 0,
            "Continue empties the 32-bit rectangles");
  std::printf("wide strip of %d x %d: %s\n", gDoc.Width, gDoc.Height, gHostFailures == 0 ? "passed" : "failed");

  if (gHostFailures == 0) std::printf("round trip passed\n");
  return gHostFailures == 0 ? 0 : 1;
}
