/*
 * Drives one plug-in run over a bitmap: ExecuteFilter fills the record, calls the entry function
 * selector by selector and loops while the record still holds a non-empty input, output or mask
 * rectangle. On each turn AdvanceState copies the requested pixels from FInBuffer into host-owned
 * blocks, the plug-in works on those, and a finished output block goes into FBuffer before the
 * next one is prepared. Calls coming back from the plug-in find their host through gRunningHost,
 * and an exception raised in the guarded ones is parked in FCallbackError until the entry function
 * returns. A module must be loaded first; without one, every entry call yields 0 and a run ends
 * with the pixels unchanged.
 */
#include "plugins/filter_host.h"

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "ini/ini_file.h"
#include "plugins/module_reader.h"
#include "plugins/plugin_memory.h"

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace qtx {

// --- result codes ---

std::string PluginResultText(int16_t code) {
  // Codes that carry no message leave here first, so only negative codes other than the cancel
  // code reach the table.
  if (code == 0 || code == piUserCanceledErr || code > 0) return {};
  static constexpr struct {
    int16_t Code;
    const char* Text;
  } kTexts[] = {
      {piErrPlugInPropertyUndefined, "A requested property could not be found."},
      {piErrPlugInHostInsufficient, "The plug-in requires services not provided by this host."},
      {piFilterBadMode, "The plug-in does not support the current color mode."},
      {piFilterBadParameters, "The plug-in received an erroneous parameter block."},
      {piFreeBlockErr,
       "Attempted to operate on a free block; GetHandleSize failson baseText or substitutionText [WhichZone failed "
       "(applied to free block)]"},
      {piNilHandleErr,
       "GetHandleSize fails on baseText or substitutionText; NIL master pointer [handle was NIL in HandleZone or "
       "other]"},
      {piMemFullErr, "Ran out of memory [not enough room in heap zone]"},
      {piParamErr, "Error in user parameter list"},
      {piVLckdErr, "Volume is locked through software"},
      {piFLckdErr, "File is locked"},
      {piFnfErr, "File not found; Folder not found; Edition container not found; Target not found"},
      {piEofErr, "End of file; no additional data in the format"},
      {piIoErr, "I/O error"},
      {piDskFulErr, "Disk full"},
      {piPermErr,
       "Requested read/write permission doesn't match driver's open permission, or Attempt to open RAM serial Driver "
       "failed"},
      {piWritErr, "Driver can't respond to Write call"},
      {piReadErr, "Driver can't respond to Read call"},
  };
  // The search is linear, and a negative code without an entry falls through to the general text,
  // so a failing plug-in is never reported with an empty message.
  for (const auto& t : kTexts)
    if (t.Code == code) return t.Text;
  return "Unknown plug-in error.";
}

// The exception type decides what ExecuteFilter does: EPluginAbort is swallowed there and becomes
// a false result, while EFilterPluginError passes on to its caller. Both put the bitmap back.
void CheckPluginResult(int16_t code) {
  if (code == 0) return;
  if (code == piUserCanceledErr || code > 0) throw EPluginAbort();
  throw EFilterPluginError(PluginResultText(code));
}

namespace {

// The host of the running filter: the record's procedures carry no context,
// and one run happens at a time.
TPSFilterHost* gRunningHost = nullptr;

// Sets the running host for one block of code. The earlier pointer is put back instead of null, so
// an about box opened from inside a run's event does not cut that run off from its callbacks.
class TRunningHostScope {
 public:
  explicit TRunningHostScope(TPSFilterHost* host) : FPrevious(gRunningHost) { gRunningHost = host; }
  ~TRunningHostScope() { gRunningHost = FPrevious; }

 private:
  TPSFilterHost* FPrevious;
};

// Plug-ins run with every floating-point exception masked and rounding to
// nearest; the caller's settings come back on every exit.
class TFloatingPointScope {
 public:
  // FSaved is taken first, since feholdexcept already alters the environment. The copy it stores
  // in quiet is not needed again; the call is made because it clears the flags and masks the
  // exceptions.
  TFloatingPointScope() {
    std::fegetenv(&FSaved);
    std::fenv_t quiet;
    std::feholdexcept(&quiet);
    std::fesetround(FE_TONEAREST);
  }
  // fesetenv installs the saved state without raising anything, so exception flags set by the
  // plug-in vanish here.
  ~TFloatingPointScope() { std::fesetenv(&FSaved); }

 private:
  std::fenv_t FSaved;
};

// A rectangle with swapped or equal edges counts as empty, so it neither keeps the run going nor
// gets a data block.
bool NonEmpty(const PIRect& r) { return r.top < r.bottom && r.left < r.right; }
TRect16 ToRect16(const PIRect& r) { return TRect16{r.top, r.left, r.bottom, r.right}; }

// Free physical memory, at most 2147483647 bytes.
int32_t AvailableMemory() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  const uint64_t bytes = GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
#else
  // sysconf gives -1 for a value it cannot tell, hence the sign tests before the unsigned product;
  // the result is then 0.
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  const uint64_t bytes = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
#endif
  // The record's fields are signed 32-bit, so 8 GB free is reported as 2147483647 instead of
  // wrapping.
  return int32_t(std::min<uint64_t>(bytes, 2147483647u));
}

// Red, green and blue, whatever the plug-in writes into the record's planes field.
constexpr int kImagePlanes = 3;

// Whole pixels per sample from a 16.16 rate, the fraction dropped: 0x20000 gives 2, 0x18000 gives
// 1. A rate of zero, below one or negative also gives 1, so callers may divide by the result.
int StepOf(PIFixed rate) { return rate >> 16 > 0 ? rate >> 16 : 1; }

// The plug-in module.
void* OpenModule(const std::string& path) {
  // Only a module of this platform is handed to the system's loader.
  const std::string head = ReadFileHead(path, 4);
#ifdef _WIN32
  if (ModuleKindOf(head) != TModuleKind::Windows) return nullptr;
  // Keeps Windows from opening its own message box when a library is missing. The mode belongs to
  // the whole process, so it is put back right after the load.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  void* module = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  SetErrorMode(previous);
  return module;
#else
  if (ModuleKindOf(head) != TModuleKind::Native) return nullptr;
  // RTLD_NOW resolves the module's functions at once, so a missing one makes the load fail here
  // instead of ending the process in mid-run. RTLD_LOCAL keeps its symbols out of modules loaded
  // later.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

void* ModuleSymbol(void* module, const std::string& name) {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name.c_str()));
#else
  return dlsym(module, name.c_str());
#endif
}

void CloseModule(void* module) {
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(module));
#else
  dlclose(module);
#endif
}

}  // namespace

// --- the procedures handed to the plug-in ---

// Each reaches the running host; none lets an exception out into the
// plug-in: an error is kept and raised once the plug-in's call returns.
struct TPSFilterHost::TCallbacks {
  // Runs f on the running host. With no host f is skipped, so each caller sets its default result
  // beforehand and that default is what the plug-in sees.
  template <class F>
  static void Guarded(F&& f) {
    TPSFilterHost* host = gRunningHost;
    if (!host) return;
    try {
      f(*host);
    } catch (...) {
      // The first error is kept and later ones are dropped, as they are often just its
      // consequences.
      if (!host->FCallbackError) host->FCallbackError = std::current_exception();
    }
  }

  // The handler gets FAbort itself, not a copy, so a stop request outlives this call: CallChecked
  // ends the run even when the plug-in ignores the answer.
  static PIBoolean TestAbort() {
    bool abort = false;
    Guarded([&](TPSFilterHost& h) {
      if (!h.OnTestAbort) return;
      h.OnTestAbort(h, h.FAbort);
      abort = h.FAbort;
    });
    return abort;
  }
  static void Progress(int32_t done, int32_t total) {
    Guarded([&](TPSFilterHost& h) {
      if (h.OnProgress) h.OnProgress(h, done, total);
    });
  }
  // Reports a failure twice: the plug-in gets an error code at once, and the rethrow lets Guarded
  // keep the exception. CallChecked then raises the original error even if the plug-in goes on and
  // returns 0.
  static PIOSErr AdvanceState() {
    PIOSErr result = piNoErr;
    Guarded([&](TPSFilterHost& h) {
      try {
        h.AdvanceState();
      } catch (...) {
        result = piParamErr;
        throw;
      }
    });
    return result;
  }
  static PIOSErr ColorServices(PIColorServicesInfo* info) {
    if (!info) return piParamErr;
    Guarded([&](TPSFilterHost& h) {
      if (h.OnColorServices) h.OnColorServices(h, *info);
    });
    // Nothing is converted or picked.
    info->infoSize = int32_t(sizeof(PIColorServicesInfo));
    // These fields are set after the event, so whatever a handler wrote into them is replaced; its
    // changes to other fields stay.
    info->sourceSpace = 0;
    info->resultSpace = 0;
    info->reservedSourceSpaceInfo = nullptr;
    info->reservedResultSpaceInfo = nullptr;
    info->reserved = nullptr;
    return piNoErr;
  }
  static PIOSErr DisplayPixels(const PIPixelMap* source, const PIVRect* srcRect, int32_t dstRow, int32_t dstCol,
                               void* platformContext) {
    if (!source || !srcRect) return piParamErr;
    Guarded([&](TPSFilterHost& h) {
      if (h.OnDisplayPixels) h.OnDisplayPixels(*source, srcRect, dstRow, dstCol, platformContext);
      const PIVRect& r = *srcRect;
      const PIVRect& b = source->bounds;
      // The rectangle must lie in the map's bounds and the map must have bytes.
      if (!source->baseAddr || r.top < b.top || r.left < b.left || r.bottom > b.bottom || r.right > b.right ||
          r.top >= r.bottom || r.left >= r.right || int64_t(r.right) - r.left > 32767 ||
          int64_t(r.bottom) - r.top > 32767)
        return;
      TBitmap32 picture(int(r.right - r.left), int(r.bottom - r.top));
      const auto* base = static_cast<const uint8_t*>(source->baseAddr);
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
          // The three strides cover both layouts: interleaved RGB has colBytes 3 and planeBytes 1,
          // separate planes have colBytes 1 and planeBytes the size of a plane. With rowBytes 300
          // and colBytes 3, the pixel 2 rows down and 5 columns in starts at byte 615. The sums
          // are 64-bit because rowBytes times a row can exceed 32 bits.
          const int64_t at = int64_t(r.top - b.top + y) * source->rowBytes +
                             int64_t(r.left - b.left + x) * source->colBytes;
          uint8_t rgb[3];
          for (int p = 0; p < 3; ++p) rgb[p] = base[at + int64_t(p) * source->planeBytes];
          picture.SetPixel(x, y, Color32(rgb[0], rgb[1], rgb[2]));
        }
      if (h.OnDrawPixels) h.OnDrawPixels(picture, dstCol, dstRow, platformContext);
    });
    return piNoErr;
  }

  // Buffers.
  static PIOSErr AllocateBuffer(int32_t size, PIBufferID* bufferID) {
    // Cleared before anything can fail, so a plug-in that ignores the error code finds null and
    // not an old value.
    if (bufferID) *bufferID = nullptr;
    if (size == 0) return piNilHandleErr;
    // A negative size skips the allocation and ends as out of memory; zero has already been
    // answered with its own code.
    PIHandle h = size > 0 ? NewPluginHandle(size) : nullptr;
    if (!h) return piMemFullErr;
    if (!bufferID) {
      // Without a place to return the identifier the plug-in could never free the block, so it is
      // released here.
      DisposePluginHandle(h);
      return piParamErr;
    }
    *bufferID = reinterpret_cast<PIBufferID>(h);
    return piNoErr;
  }
  // A buffer identifier is a plug-in handle under another type, so buffers and handles share one
  // set of memory functions. The flag argument is ignored.
  static char* LockBuffer(PIBufferID id, PIBoolean) { return LockPluginHandle(reinterpret_cast<PIHandle>(id)); }
  static void UnlockBuffer(PIBufferID id) { UnlockPluginHandle(reinterpret_cast<PIHandle>(id)); }
  static void FreeBuffer(PIBufferID id) { DisposePluginHandle(reinterpret_cast<PIHandle>(id)); }
  static int32_t BufferSpace() { return AvailableMemory(); }

  // Handles.
  static PIHandle NewHandle(int32_t size) { return NewPluginHandle(size); }
  static void DisposeHandle(PIHandle h) { DisposePluginHandle(h); }
  static int32_t GetHandleSize(PIHandle h) { return PluginHandleSize(h); }
  static PIOSErr SetHandleSize(PIHandle h, int32_t size) { return SetPluginHandleSize(h, size) ? piNoErr : piMemFullErr; }
  static char* LockHandle(PIHandle h, PIBoolean) { return LockPluginHandle(h); }
  static void UnlockHandle(PIHandle h) { UnlockPluginHandle(h); }
  static void RecoverSpace(int32_t) {}

  // Properties.
  static PIOSErr GetProperty(PIType signature, PIType key, int32_t index, intptr_t* simple, PIHandle* complex) {
    PIOSErr result = piErrPlugInHostInsufficient;
    Guarded([&](TPSFilterHost& h) {
      if (!h.OnGetProperty) return;
      result = piNoErr;
      h.OnGetProperty(signature, key, index, simple, complex);
    });
    return result;
  }
  static PIOSErr SetProperty(PIType signature, PIType key, int32_t index, intptr_t simple, PIHandle complex) {
    PIOSErr result = piErrPlugInHostInsufficient;
    Guarded([&](TPSFilterHost& h) {
      if (!h.OnSetProperty) return;
      result = piNoErr;
      // Passes the addresses of this call's own parameters so that both property events can share
      // one signature; what a handler writes through them is lost on return.
      h.OnSetProperty(signature, key, index, &simple, &complex);
    });
    return result;
  }

  // The basic suite: no suites and no blocks are offered.
  static PISPErr AcquireSuite(const char*, int32_t, const void** suite) {
    // The result pointer is cleared along with the error, so a plug-in that tests only the pointer
    // also sees that it got no suite.
    if (suite) *suite = nullptr;
    return piErrPlugInHostInsufficient;
  }
  static PISPErr ReleaseSuite(const char*, int32_t) { return 0; }
  static PIBoolean IsEqual(const char*, const char*) { return 0; }
  // A block that is not given is not reported as given.
  static PISPErr AllocateBlock(size_t, void** block) {
    if (block) *block = nullptr;
    return piErrPlugInHostInsufficient;
  }
  static PISPErr FreeBlock(void*) { return 0; }
  static PISPErr ReallocateBlock(void*, size_t, void** newBlock) {
    if (newBlock) *newBlock = nullptr;
    return piErrPlugInHostInsufficient;
  }
  static PISPErr Undefined() { return 0; }
};

// --- the host ---

TPSFilterHost::TPSFilterHost() {
  using C = TCallbacks;
  // The second number in each of these three tables equals the count of procedures after it (5, 7
  // and 2) and must change with the list. The tables are members because the filter record holds
  // their addresses for the whole run.
  FBufferProcs = PIBufferProcs{2, 5, C::AllocateBuffer, C::LockBuffer, C::UnlockBuffer, C::FreeBuffer, C::BufferSpace};
  FHandleProcs = PIHandleProcs{1,          7,           C::NewHandle,   C::DisposeHandle, C::GetHandleSize,
                               C::SetHandleSize, C::LockHandle, C::UnlockHandle, C::RecoverSpace};
  FPropertyProcs = PIPropertyProcs{1, 2, C::GetProperty, C::SetProperty};
  FSPBasicSuite = PISPBasicSuite{C::AcquireSuite,    C::ReleaseSuite,     C::IsEqual, C::AllocateBlock,
                                 C::FreeBlock, C::ReallocateBlock, C::Undefined};
}

TPSFilterHost::~TPSFilterHost() {
  UnloadPlugin();
  FreeParameters();
}

// Any earlier module is closed first, even when the new one then fails to load. The manager is
// kept as a plain pointer and its PluginData is passed on every entry call, so it must outlive its
// use here.
bool TPSFilterHost::LoadPlugin(TPIPLManager* manager) {
  UnloadPlugin();
  FManager = manager;
  if (!manager) return false;
  FPluginHandle = OpenModule(manager->PluginName());
  if (!FPluginHandle) return false;
  const std::string entry = manager->Entrypoint();
  FEntryPoint = entry.empty() ? nullptr : reinterpret_cast<PIPluginEntry>(ModuleSymbol(FPluginHandle, entry));
  if (!FEntryPoint) {
    // A module without a usable entry function is closed again, so Loaded and the module handle
    // always agree after this method.
    UnloadPlugin();
    return false;
  }
  return true;
}

// May be called at any time and repeatedly, since both pointers are null afterwards. The manager
// and the parameter block stay, so a block can outlive its module.
void TPSFilterHost::UnloadPlugin() {
  FEntryPoint = nullptr;
  if (FPluginHandle) CloseModule(FPluginHandle);
  FPluginHandle = nullptr;
}

void TPSFilterHost::FreeParameters() {
  // Only blocks of the host's table are freed; a plug-in may have put
  // anything in the record.
  DisposePluginHandle(FParameters);
  FParameters = nullptr;
}

int16_t TPSFilterHost::CallPluginEntry(int16_t selector) {
  if (!FPluginHandle || !FEntryPoint) return 0;
  int16_t result = 0;
  // The about selector takes a different record from all others; passing the filter record there
  // would make the plug-in read the wrong structure.
  void* block = selector == filterSelectorAbout ? static_cast<void*>(&FAboutRecord) : &FFilterRecord;
  FEntryPoint(selector, block, FManager ? &FManager->PluginData : nullptr, &result);
  return result;
}

void TPSFilterHost::CallChecked(int16_t selector) {
  const int16_t result = CallPluginEntry(selector);
  // The order matters. A parked callback error says more than the code the plug-in returned
  // because of it, so it goes first; an error code comes next, and the abort flag last. The
  // exchange empties FCallbackError so that the same error is not raised by a later call.
  if (FCallbackError) std::rethrow_exception(std::exchange(FCallbackError, nullptr));
  CheckPluginResult(result);
  if (FAbort) throw EPluginAbort();
}

// Without a mask there is nothing to weight by. If the plug-in's property is absent or too short,
// or FilterCase lies outside 1 to 7, masking stays on, which keeps the output inside the
// selection.
bool TPSFilterHost::AutoMaskWanted() const {
  if (!FMask) return false;
  const TPIProperty* fici = FManager ? FManager->FindProperty(PICode("fici")) : nullptr;
  // Flags 1 of the filter case's entry; bit 3: the plug-in writes outside
  // the selection itself.
  const size_t at = size_t(FilterCase - 1) * 4 + 2;
  if (!fici || FilterCase < 1 || FilterCase > 7 || fici->Data.size() <= at) return true;
  // Each case has four bytes and the flags used here are the third: FilterCase 3 gives (3 - 1) * 4
  // + 2, so byte 10. A set bit turns host masking off.
  return ((uint8_t(fici->Data[at]) >> PIFilterWritesOutsideSelectionBit) & 1) == 0;
}

// Builds the record afresh for each run. The casts to 16 bits hold only because ExecuteFilter has
// already refused sides above 32767.
void TPSFilterHost::FillFilterRecord() {
  const int16_t w = int16_t(FBuffer->Width()), h = int16_t(FBuffer->Height());
  PIFilterRecord& r = FFilterRecord;
  // Zeroing also empties the three request rectangles; one left over from the previous run would
  // start the continue loop without the plug-in having asked for anything.
  std::memset(&r, 0, sizeof r);
  r.abortProc = TCallbacks::TestAbort;
  r.progressProc = TCallbacks::Progress;
  r.parameters = nullptr;
  // Points are vertical first, so an image 800 wide and 600 high is stored as {600, 800}.
  r.imageSize = PIPoint{h, w};
  r.wholeSize = PIPoint{h, w};
  r.planes = kImagePlanes;
  r.filterRect = PIRect{0, 0, h, w};
  r.maxSpace = AvailableMemory();
  r.bufferSpace = 0;
  r.isFloating = 0;
  r.haveMask = FMask != nullptr;
  r.autoMask = AutoMaskWanted();
  std::memcpy(r.backColor, &BackColor, 4);
  std::memcpy(r.foreColor, &ForeColor, 4);
  r.hostSig = PICode("TSLN");
  r.hostProc = nullptr;
  r.imageMode = 3;
  // Resolutions are 16.16 fixed point: 72 << 16 is 4718592, meaning 72.0.
  r.imageHRes = 72 << 16;
  r.imageVRes = 72 << 16;
  r.platformData = &FPlatformData;
  r.bufferProcs = &FBufferProcs;
  r.handleProcs = &FHandleProcs;
  r.propertyProcs = &FPropertyProcs;
  r.displayPixels = TCallbacks::DisplayPixels;
  r.advanceState = TCallbacks::AdvanceState;
  r.colorServices = TCallbacks::ColorServices;
  r.supportsDummyChannels = 0;
  r.supportsAlternateLayouts = 0;
  r.filterCase = 2;
  r.dummyPlaneValue = -1;
  r.supportsAbsolute = 0;
  r.wantsAbsolute = 0;
  r.cannotUndo = 1;
  r.supportsPadding = 0;
  r.inNonLayerPlanes = r.outNonLayerPlanes = r.absNonLayerPlanes = 3;
  r.inTileHeight = r.absTileHeight = r.outTileHeight = r.maskTileHeight = h;
  r.inTileWidth = r.absTileWidth = r.outTileWidth = r.maskTileWidth = w;
  r.errorString = FErrorString.data();
  r.sSPBasic = &FSPBasicSuite;
  r.descriptorParameters = FDescriptorParams;
  r.depth = 8;
}

// Copies only between bitmaps of equal size; otherwise FBuffer is left alone.
void TPSFilterHost::RestoreBuffer() {
  if (FBuffer && FInBuffer.Width() == FBuffer->Width() && FInBuffer.Height() == FBuffer->Height()) {
    FBuffer->AssignPixels(FInBuffer);
    FBuffer->Changed();
  }
}

bool TPSFilterHost::ExecuteFilter() {
  if (!FBuffer) return false;
  if (FBuffer->Width() > 32767 || FBuffer->Height() > 32767) throw EFilterPluginError(kPluginImageTooLarge);
  TFloatingPointScope floatingPoint;
  TRunningHostScope running(this);
  // The plug-in reads an unchanged copy of the bitmap's own size.
  if (FInBuffer.Width() != FBuffer->Width() || FInBuffer.Height() != FBuffer->Height()) FInBuffer.Assign(*FBuffer);
  // The blocks hold pointers into these vectors, so both are reset together. A null Data also
  // keeps FillDataBlock from serving pixels of the previous run's image. The check above compares
  // sizes only, so a caller that changes the bitmap between runs must refresh InBuffer itself.
  FCachedInBuffer.clear();
  FCachedOutBuffer.clear();
  FMaskData.clear();
  FCachedInData = FCachedOutData = FLastData = TDataBlock{};
  FMaskRect = TRect16{};
  FAbort = false;
  FCallbackError = nullptr;
  FillFilterRecord();

  bool finished = true;
  try {
    if (ExecuteLastFilter) {
      FFilterRecord.parameters = FParameters;
    } else {
      // The old block goes before the plug-in is asked for new settings; the record's field is
      // already null, so the plug-in starts without any. The other branch hands over the kept
      // block and leaves out the parameters call.
      FreeParameters();
      CallChecked(filterSelectorParameters);
    }
    CallChecked(filterSelectorPrepare);
    CallChecked(filterSelectorStart);
    if (OnProgress) OnProgress(*this, 0, 1);
    // No plug-in needs more calls than the image has pixels in its planes.
    const int64_t limit = int64_t(FBuffer->Width() + 1) * (FBuffer->Height() + 1) * 3 + 4096;
    // For a 100 x 100 image the limit is 101 * 101 * 3 + 4096 = 34699, so the next turn after that
    // many stops the run. The constant leaves small images some room.
    int64_t calls = 0;
    while (NonEmpty(FFilterRecord.inRect) || NonEmpty(FFilterRecord.outRect) || NonEmpty(FFilterRecord.maskRect)) {
      if (++calls > limit) throw EFilterPluginError(kPluginRunaway);
      // The data must be in place before the continue call, because the plug-in reads the record's
      // pointers there and then sets the next rectangles, or empties all three to finish.
      AdvanceState();
      CallChecked(filterSelectorContinue);
      // The user may stop a plug-in that never asks whether to stop.
      if (OnTestAbort) {
        OnTestAbort(*this, FAbort);
        if (FAbort) throw EPluginAbort();
      }
    }
    // Output is written back only when the next output request arrives, so the block of the last
    // turn is still pending when the loop ends and would be lost without this.
    if (FLastData.Rect.NonEmpty()) WriteBackOutData(FLastData);
    FLastData = TDataBlock{};
    if (OnProgress) OnProgress(*this, 1, 1);
    CallChecked(filterSelectorFinish);
  } catch (const EPluginAbort&) {
    RestoreBuffer();
    // A stopped run drops its parameter block: both the record's field and FParameters end up
    // null, so a following run with ExecuteLastFilter starts with no settings.
    DisposePluginHandle(FFilterRecord.parameters);
    FFilterRecord.parameters = nullptr;
    finished = false;
  } catch (...) {
    // A failed run leaves the bitmap as it was, and the parameter block is
    // kept so that it is freed with the next one.
    RestoreBuffer();
    if (FFilterRecord.parameters != FParameters) FreeParameters();
    FParameters = FFilterRecord.parameters;
    throw;
  }
  // The plug-in may have allocated a new block or kept the one it was given. The old one is freed
  // only when they differ, otherwise the block about to be stored would be gone.
  if (FFilterRecord.parameters != FParameters) FreeParameters();
  FParameters = FFilterRecord.parameters;
  return finished;
}

// The result code and any callback error are discarded, so a failing about box has no effect on
// the caller or on a later run.
void TPSFilterHost::ExecuteAbout() {
  TFloatingPointScope floatingPoint;
  TRunningHostScope running(this);
  FAboutRecord.platformData = &FPlatformData;
  FAboutRecord.sSPBasic = &FSPBasicSuite;
  CallPluginEntry(filterSelectorAbout);
  FCallbackError = nullptr;
}

// Reached from the main loop before each continue call and from the plug-in through the
// advance-state procedure, so a plug-in can work through many rectangles within one call.
void TPSFilterHost::AdvanceState() {
  if (OnAdvanceState) OnAdvanceState(*this);
  PIFilterRecord& r = FFilterRecord;
  if (NonEmpty(r.inRect)) {
    const TDataRequest request{ToRect16(r.inRect), r.inLoPlane,        r.inHiPlane,
                               r.inPreDummyPlanes,  r.inPostDummyPlanes, r.inputRate};
    FillDataBlock(request, FCachedInData, FCachedInBuffer, r.inData, r.inColumnBytes, r.inRowBytes, r.inPlaneBytes);
  }
  if (NonEmpty(r.outRect)) {
    // Must come before FillDataBlock: FLastData points into FCachedOutBuffer, which that call may
    // refill, and output not yet written back would be overwritten.
    if (FLastData.Rect.NonEmpty()) WriteBackOutData(FLastData);
    // Rate 0 makes StepOf give 1, so output blocks are always at full size and their coordinates
    // are bitmap coordinates.
    const TDataRequest request{ToRect16(r.outRect), r.outLoPlane,        r.outHiPlane,
                               r.outPreDummyPlanes, r.outPostDummyPlanes, 0};
    FillDataBlock(request, FCachedOutData, FCachedOutBuffer, r.outData, r.outColumnBytes, r.outRowBytes,
                  r.outPlaneBytes);
    // Remembers the whole cached block even when the request covered just a part of it, so the
    // write-back uses the geometry the buffer was built with.
    FLastData = FCachedOutData;
  }
  if (NonEmpty(r.maskRect) && r.haveMask) ReadMaskBlock();
}

// Rejects a request before memory is sized from it or a plane index is used. Only the outer edges
// are compared, which is enough because callers pass non-empty rectangles. Mask requests have no
// planes and skip that part.
void TPSFilterHost::CheckRequest(const TDataRequest& q, bool planesApply) const {
  bool ok = true;
  if (planesApply)
    ok = q.LoPlane >= 0 && q.LoPlane <= q.HiPlane && q.HiPlane < kImagePlanes && q.PreDummyPlanes >= 0 &&
         q.PreDummyPlanes <= 8 && q.PostDummyPlanes >= 0 && q.PostDummyPlanes <= 8;
  // The rectangle, in sampled coordinates, stays near the image.
  const int s = StepOf(q.Rate);
  // Rounded up so that a partial last step still counts: 101 pixels at step 2 are 51 samples, and
  // Right may then reach 51 + 256 = 307.
  const int width = (FInBuffer.Width() + s - 1) / s, height = (FInBuffer.Height() + s - 1) / s;
  ok = ok && q.Rect.Top >= -kRequestMargin && q.Rect.Left >= -kRequestMargin &&
       q.Rect.Bottom <= height + kRequestMargin && q.Rect.Right <= width + kRequestMargin;
  if (!ok) throw EFilterPluginError(kPluginBadRequest);
}

void TPSFilterHost::FillDataBlock(const TDataRequest& q, TDataBlock& cache, std::vector<uint8_t>& buffer, void*& data,
                                  int32_t& columnBytes, int32_t& rowBytes, int32_t& planeBytes) {
  CheckRequest(q, true);
  const int p = q.HiPlane - q.LoPlane + 1;
  // A hit needs the rectangle to lie inside the cached one and the planes and rate to be
  // identical, since these fix the byte layout and which pixels were sampled.
  const bool cached = cache.Data && q.Rect.Top >= cache.Rect.Top && q.Rect.Left >= cache.Rect.Left &&
                      q.Rect.Bottom <= cache.Rect.Bottom && q.Rect.Right <= cache.Rect.Right &&
                      q.LoPlane == cache.LoPlane && q.HiPlane == cache.HiPlane &&
                      q.PreDummyPlanes == cache.PreDummyPlanes && q.PostDummyPlanes == cache.PostDummyPlanes &&
                      q.Rate == cache.Rate;
  const int width = cache.Rect.Width();
  if (cached) {
    // Points into the existing block without copying. With a cached block 100 wide from (0, 0) and
    // 3 planes, a request at top 2, left 5 starts at byte (2 * 100 + 5) * 3 = 615. For output,
    // what the plug-in already wrote there is kept.
    data = cache.Data + (size_t(q.Rect.Top - cache.Rect.Top) * size_t(width) + size_t(q.Rect.Left - cache.Rect.Left)) *
                            size_t(p);
  } else {
    cache.Rect = q.Rect;
    cache.LoPlane = q.LoPlane;
    cache.HiPlane = q.HiPlane;
    cache.PreDummyPlanes = q.PreDummyPlanes;
    cache.PostDummyPlanes = q.PostDummyPlanes;
    cache.Rate = q.Rate;
    const int w = q.Rect.Width(), h = q.Rect.Height();
    // Filled with zeros because the loops below skip samples outside the image; those stay 0 for
    // the plug-in.
    buffer.assign(size_t(p + q.PreDummyPlanes + q.PostDummyPlanes) * size_t(h) * size_t(w), 0);
    cache.Data = buffer.data();
    const int s = StepOf(q.Rate);
    for (int r = 0; r < h; ++r) {
      // Sample coordinates become image coordinates by the step: with Top 10 and step 2, row 3
      // reads image row 26.
      const int64_t y = (int64_t(q.Rect.Top) + r) * s;
      if (y < 0 || y >= FInBuffer.Height()) continue;
      for (int c = 0; c < w; ++c) {
        const int64_t x = (int64_t(q.Rect.Left) + c) * s;
        if (x < 0 || x >= FInBuffer.Width()) continue;
        const TColor32 pixel = FInBuffer.Pixel(int(x), int(y));
        const uint8_t planes[3] = {RedComponent(pixel), GreenComponent(pixel), BlueComponent(pixel)};
        uint8_t* out = cache.Data + (size_t(r) * size_t(w) + size_t(c)) * size_t(p);
        for (int k = 0; k < p; ++k) out[k] = planes[q.LoPlane + k];
      }
    }
    data = cache.Data;
  }
  columnBytes = p;
  // The row length is that of the cached block, not of the request: a narrower request served from
  // the cache must still step over the full stored row.
  rowBytes = cache.Rect.Width() * p;
  planeBytes = 1;
}

// Builds a new one-byte-per-pixel block for every mask request; unlike image data, it is not
// served from a cache.
void TPSFilterHost::ReadMaskBlock() {
  PIFilterRecord& r = FFilterRecord;
  const TDataRequest q{ToRect16(r.maskRect), 0, 0, 0, 0, r.maskRate};
  CheckRequest(q, false);
  // The block covers the whole requested rectangle, so that the plug-in's
  // own row arithmetic stays inside it; outside the image it reads 0.
  FMaskRect = q.Rect;
  const int w = q.Rect.Width(), h = q.Rect.Height(), s = StepOf(q.Rate);
  FMaskData.assign(size_t(w) * size_t(h), 0);
  // haveMask lies in the record, where the plug-in can change it, so the pointer itself is tested
  // before use.
  if (FMask)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int64_t mx = (int64_t(q.Rect.Left) + x) * s, my = (int64_t(q.Rect.Top) + y) * s;
        if (mx < FMask->Width() && my < FMask->Height() && mx >= 0 && my >= 0)
          FMaskData[size_t(y) * size_t(w) + size_t(x)] = FMask->Value(int(mx), int(my));
      }
  r.maskData = FMaskData.data();
  r.maskRowBytes = w;
}

// Merges a block into FBuffer, leaving out the parts of its rectangle that lie outside the bitmap.
void TPSFilterHost::WriteBackOutData(const TDataBlock& block) {
  const int p = block.HiPlane - block.LoPlane + 1;
  const int w = block.Rect.Width(), h = block.Rect.Height();
  // autoMask is read from the record at each write-back, so a plug-in can switch it during the
  // run.
  const bool autoMask = FFilterRecord.autoMask && FMask;
  for (int r = 0; r < h; ++r) {
    const int y = block.Rect.Top + r;
    if (y < 0 || y >= FBuffer->Height()) continue;
    for (int c = 0; c < w; ++c) {
      const int x = block.Rect.Left + c;
      if (x < 0 || x >= FBuffer->Width()) continue;
      const uint8_t* in = block.Data + (size_t(r) * size_t(w) + size_t(c)) * size_t(p);
      // Starting from the current pixel keeps alpha and the planes not in the block. With LoPlane
      // 1 and one plane, the shift is 8, and a byte of 0x80 turns 0xFF102030 into 0xFF108030.
      // Masking then blends with FInBuffer and not FBuffer, so writing the same block twice does
      // not weaken the mask.
      TColor32 pixel = FBuffer->Pixel(x, y);
      for (int k = 0; k < p; ++k) {
        const int shift = 16 - 8 * (block.LoPlane + k);  // plane 0 red, 1 green, 2 blue
        pixel = (pixel & ~(TColor32(0xFF) << shift)) | (TColor32(in[k]) << shift);
      }
      // Automatic masking: the filtered pixel weighted by the mask byte, the
      // unchanged one by the rest.
      if (autoMask) pixel = CombineReg(pixel, FInBuffer.Pixel(x, y), FMask->ValueS(x, y));
      FBuffer->SetPixel(x, y, pixel);
    }
  }
  // The rectangle is clipped for the event because a request may reach up to 256 pixels past the
  // image.
  if (DisplayOutput) {
    FBuffer->Changed();
    if (OnOutputChanged)
      OnOutputChanged(IntersectRect(TRect{block.Rect.Left, block.Rect.Top, block.Rect.Right, block.Rect.Bottom},
                                    FBuffer->BoundsRect()));
  }
}

bool TPSFilterHost::SaveParameters(const std::string& fileName) const {
  const PIHandle block = FFilterRecord.parameters ? FFilterRecord.parameters : FParameters;
  // The plug-in can store anything in the record's field, so the handle must be known to the host
  // before it is dereferenced or asked for its size.
  if (!IsPluginHandle(block)) return false;
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(*block, PluginHandleSize(block));
  return bool(out);
}

// The new block is read completely before the old one is freed, which is what leaves the old
// settings usable after a failure.
bool TPSFilterHost::LoadParameters(const std::string& fileName) {
  PIHandle block = nullptr;
  bool read = false;
  try {
    const TReadFile in(fileName);
    CheckFileSize(in, {kMaxParametersFileSize, "the " + MemorySizeText(kMaxParametersFileSize) +
                                                   " a parameter file may hold"});
    // The size check before this keeps the length at or below 16777216, so the cast to 32 bits
    // cannot overflow.
    block = NewPluginHandle(int32_t(in.Size()));
    // A short read counts as failure, so a partly filled block is never handed to a plug-in.
    read = block && in.ReadInto(0, *block, size_t(in.Size())) == in.Size();
  } catch (const EFileError&) {
  }
  if (!read) {
    if (block) DisposePluginHandle(block);
    return false;
  }
  FreeParameters();
  FParameters = block;
  return true;
}

}  // namespace qtx
