// Corvalin: the 32-bit filter plug-in module. It reads the host's filter
// area and selection, hands them to the main program through an exchange
// file and "data.cfg" in the temporary folder, starts the main program and
// waits in a small modal window until the file is written back (newer
// write time: the result goes into the host's filter area) or deleted
// (Cancel). The formats and their rules are the portable core's.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvalin_exchange.h"
#include "document/exchange_stream.h"
#include "host_bitmap.h"
#include "host_paths.h"
#include "plugins/plugin_api.h"
#include "win_support.h"

namespace qtx::plugin {
namespace {

namespace fs = std::filesystem;

// Set by DllMain to this module's own handle, not the host's; the window class is registered, and
// later unregistered, under it.
HINSTANCE gCorvalinModule = nullptr;

constexpr UINT_PTR kCorvalinTimer1 = 1;
constexpr UINT_PTR kCorvalinTimer2 = 2;
constexpr int kCorvalinStartPauseMs = 2000;
// Polls of 100 ms after which a file time that cannot be read ends the wait.
constexpr int kCorvalinLostPolls = 50;

// The main program named by the open command of the document type, when
// its file exists and carries the program's company name; else empty.
fs::path CorvalinFindMainProgram() {
  wchar_t value[1024] = L"";
  // Counted in bytes, as RegGetValueW expects: 1024 characters of 2 bytes are 2048. A longer
  // command makes the call fail, and the program counts as not found.
  DWORD size = sizeof(value);
  const std::wstring key = PluginWide(kOpenCommandKey);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  const std::string program = ProgramFromOpenCommand(PluginUtf8(value), [](const std::string& candidate) {
    const DWORD attributes = GetFileAttributesW(PluginWide(candidate).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  });
  if (program.empty()) return {};
  const std::wstring file = PluginWide(program);
  DWORD handle = 0;
  const DWORD infoSize = GetFileVersionInfoSizeW(file.c_str(), &handle);
  if (infoSize == 0) return {};
  std::vector<char> info(infoSize);
  if (!GetFileVersionInfoW(file.c_str(), 0, infoSize, info.data())) return {};
  // Receives a pointer into info, as text does below, so info must stay alive and unchanged until
  // the values have been copied. Only the first language and code page pair of the list is used.
  struct TTranslation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(TTranslation)) {
    return {};
  }
  std::map<std::string, std::string> values;
  for (const std::string& name : VersionKeys()) {
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage,
             PluginWide(name).c_str());
    wchar_t* text = nullptr;
    UINT chars = 0;
    if (VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&text), &chars) && text) {
      // The length includes the closing null, so a count of 5 stands for 4 characters. Keys the
      // file lacks stay out of the map, and ProgramAccepted decides on what was found.
      values[name] = PluginUtf8(std::wstring(text, chars > 0 ? chars - 1 : 0));
    }
  }
  return ProgramAccepted(values) ? fs::path(file) : fs::path();
}

// Empty on any failure. Timer1Timer gives up on an empty result, while Timer2Timer just looks
// again at its next tick.
std::optional<FILETIME> CorvalinWriteTime(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return data.ftLastWriteTime;
}

// One run of the plug-in's window: export, wait, import.
class TCorvalinRun {
 public:
  explicit TCorvalinRun(PIFilterRecord& record) : R(record) {}

  // Runs the whole exchange from two timers inside a message loop of its own and returns the code
  // for the host. A program that was not found is reported only by the first timer, when there is
  // a window to own the message.
  int16_t ShowModal() {
    FProgram = CorvalinFindMainProgram();
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = gCorvalinModule;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(0x80, 0x80, 0x00));
    wc.lpszClassName = L"TCorvalinForm";
    RegisterClassW(&wc);
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_BORDER;
    RECT r{0, 0, 450, 180};
    // The 450 x 180 pixels are the client area; the call grows the rectangle by caption and
    // borders, and the window is centred with that outer size.
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOOLWINDOW);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const HWND owner = R.platformData ? reinterpret_cast<HWND>(static_cast<PIPlatformData*>(R.platformData)->hwnd)
                                      : nullptr;
    FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"Corvalin Pattern Loom", style,
                              (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                              owner, nullptr, gCorvalinModule, this);
    if (!FWindow) return -1;
    // The disabled owner takes no input during the run, which makes this window modal to the host.
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(FWindow, SW_SHOW);
    SetTimer(FWindow, kCorvalinTimer1, 50, nullptr);
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop with FResult as it
    // stands, which is cancelled unless Close has set it.
    while (!FDone && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The owner is enabled before the window goes: Windows cannot activate a disabled window, so
    // in the other order another application could come to the front.
    if (owner) EnableWindow(owner, TRUE);
    if (IsWindow(FWindow)) DestroyWindow(FWindow);
    std::error_code ec;
    // The path is still set after a cancel or a failure; a successful import has cleared it. The
    // error code keeps remove from throwing when the file cannot be deleted.
    if (!FExchangeFile.empty()) fs::remove(FExchangeFile, ec);
    UnregisterClassW(wc.lpszClassName, gCorvalinModule);
    DeleteObject(wc.hbrBackground);
    return FResult;
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The object's pointer arrives with WM_NCCREATE. Messages sent before that find a null pointer
    // and go to DefWindowProcW.
    if (msg == WM_NCCREATE) {
      SetWindowLongPtrW(wnd, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    }
    auto* run = reinterpret_cast<TCorvalinRun*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (run) {
      switch (msg) {
        case WM_TIMER:
          if (wp == kCorvalinTimer1) run->Timer1Timer();
          if (wp == kCorvalinTimer2) run->Timer2Timer();
          return 0;
        case WM_CLOSE:
          run->Close(piUserCanceledErr);
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcW(wnd, msg, wp, lp);
  }

  // Ends the run without destroying the window; ShowModal does that after its loop. Both timers
  // stop first, so no further step starts.
  void Close(int16_t result) {
    KillTimer(FWindow, kCorvalinTimer1);
    KillTimer(FWindow, kCorvalinTimer2);
    FResult = result;
    FDone = true;
    // Wakes GetMessageW so that the loop sees FDone. A WM_CLOSE sent from another thread is
    // handled inside GetMessageW, which would otherwise go on waiting.
    PostMessageW(FWindow, WM_NULL, 0, 0);
  }

  void Fail(const std::string& message) {
    // The message box runs its own message loop, in which a live poll timer would call Timer2Timer
    // again and could stack up further messages.
    KillTimer(FWindow, kCorvalinTimer2);
    MessageBoxW(FWindow, PluginWide(message).c_str(), L"Corvalin Pattern Loom", MB_OK | MB_ICONERROR);
    Close(piUserCanceledErr);
  }

  // Asks the host for the filter area's planes in one request.
  bool Request(bool in) {
    (in ? R.inRect : R.outRect) = R.filterRect;
    (in ? R.inLoPlane : R.outLoPlane) = 0;
    (in ? R.inHiPlane : R.outHiPlane) = int16_t(R.planes - 1);
    return R.advanceState && R.advanceState() == piNoErr && (in ? R.inData : R.outData);
  }

  // Describes the buffer of the last Request in the same direction. Call it only after that
  // request has succeeded, since the host sets the pointer and row size there.
  THostArea Area(bool in) const {
    THostArea a;
    a.data = static_cast<uint8_t*>(in ? R.inData : R.outData);
    a.rowBytes = in ? R.inRowBytes : R.outRowBytes;
    a.planes = R.planes;
    a.width = R.filterRect.right - R.filterRect.left;
    a.height = R.filterRect.bottom - R.filterRect.top;
    return a;
  }

  void Timer1Timer() {
    // Makes the timer fire once. Left running, it would start a second export from the message
    // loop of a failure's message box.
    KillTimer(FWindow, kCorvalinTimer1);
    if (FProgram.empty()) return Fail(kProgramNotFoundMessage);
    if (!Request(true)) return Fail("Corvalin Pattern Loom: the image cannot be read from the host.");
    const TBitmap32 source = BitmapFromHost(Area(true));
    TByteMap mask;
    // The selection is optional: if the host has none or cannot deliver it, the mask stays empty
    // and the export goes on. The rectangle is emptied afterwards so that later requests do not
    // ask for the mask again.
    if (R.haveMask) {
      R.maskRect = R.filterRect;
      if (R.advanceState && R.advanceState() == piNoErr) {
        mask = MaskFromHost(static_cast<const uint8_t*>(R.maskData), R.maskRowBytes, source.Width(), source.Height());
      }
      R.maskRect = PIRect{};
    }
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too short, so
    // both cases mean temp holds no usable path.
    if (n == 0 || n > MAX_PATH) return Fail("Corvalin Pattern Loom: the temporary folder cannot be found.");
    try {
      FExchangeFile = SendToMainProgram(fs::path(temp), source, mask);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    const auto written = CorvalinWriteTime(FExchangeFile);
    if (!written) return Fail("Corvalin Pattern Loom: the exchange file cannot be read.");
    // Taken after the export and before the program starts, so this module's own write does not
    // look like a returned image.
    FStoredTime = *written;
    // Puts two seconds between the stored time and any write by the program started below, so that
    // write gets a later time even where file times move in steps of two seconds, as on FAT. The
    // window handles no messages meanwhile.
    Sleep(kCorvalinStartPauseMs);
    const std::wstring program = FProgram.wstring();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The system shows no error box of its own, because Fail reports the reason.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = FWindow;
    info.lpFile = program.c_str();
    info.nShow = SW_RESTORE;
    if (!ShellExecuteExW(&info)) {
      return Fail("Corvalin Pattern Loom cannot be started: " + PluginErrorText(GetLastError()));
    }
    SetTimer(FWindow, kCorvalinTimer2, 100, nullptr);
  }

  void Timer2Timer() {
    if (GetFocus() != FWindow) SetFocus(FWindow);
    const DWORD attributes = GetFileAttributesW(FExchangeFile.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return Close(piUserCanceledErr);  // the main program's Cancel
      // Only failures in a row count: 50 polls at 100 ms are about five seconds, and one readable
      // poll sets the count back to 0.
      if (++FLostPolls >= kCorvalinLostPolls) return Fail("Corvalin Pattern Loom: the exchange file is lost.");
      return;
    }
    FLostPolls = 0;
    const auto written = CorvalinWriteTime(FExchangeFile);
    // An equal time means that the file is still the one exported here. A time that cannot be read
    // is tried again at the next tick.
    if (!written || CompareFileTime(&*written, &FStoredTime) <= 0) return;
    // Stops polling before the import, so one returned file is imported once.
    KillTimer(FWindow, kCorvalinTimer2);
    TBitmap32 returned;
    TByteMap mask;
    try {
      ReadExchangeFile(FExchangeFile, returned, mask);
    } catch (const std::exception&) {
      return Fail("Load Error : File \"" + PluginPathText(FExchangeFile) + "\" is corrupted.");
    }
    const TBitmap32 result = ResultForHost(returned, R.imageSize.h, R.imageSize.v);
    R.inRect = PIRect{};  // only the output now
    if (!Request(false)) return Fail("Corvalin Pattern Loom: the image cannot be written to the host.");
    BitmapToHost(result, Area(false));
    std::error_code ec;
    fs::remove(FExchangeFile, ec);
    // The empty path tells ShowModal that there is nothing left to delete.
    FExchangeFile.clear();
    Close(piNoErr);
  }

  // The host's own record: requests are made by changing its fields, so it must outlive the run.
  PIFilterRecord& R;
  HWND FWindow = nullptr;
  fs::path FProgram;
  fs::path FExchangeFile;
  FILETIME FStoredTime{};
  int FLostPolls = 0;
  // Cancelled until Close says otherwise, so a loop that ends early never reports success.
  int16_t FResult = piUserCanceledErr;
  bool FDone = false;
};

int16_t CorvalinStart(PIFilterRecord& record, intptr_t* data) {
  // Refused before any window opens or any file is written.
  if (record.planes > kMaxHostPlanes) return piFilterBadMode;
  const THostDataBlock block(record.handleProcs, data);
  if (!block.Ok()) return piMemFullErr;
  const int16_t result = TCorvalinRun(record).ShowModal();
  // The whole job is done within Start through advanceState. Empty rectangles tell the host that
  // no area is left to filter, so it does not go on to Continue calls.
  record.inRect = PIRect{};
  record.outRect = PIRect{};
  return result;
}

}  // namespace
}  // namespace qtx::plugin

// The host's single entry point. Selectors other than About and Start need no work here and report
// success.
extern "C" __declspec(dllexport) void CorvalinEntry(int16_t selector, void* pluginParamBlock, intptr_t* data,
                                                    int16_t* result) {
  using namespace qtx::plugin;
  try {
    switch (selector) {
      case filterSelectorAbout:
        MessageBoxW(GetActiveWindow(), L"Corvalin Pattern Loom\nVersion 4.0", L"Corvalin Pattern Loom",
                    MB_OK | MB_ICONINFORMATION);
        return;
      case filterSelectorStart:
        if (result) *result = pluginParamBlock ? CorvalinStart(*static_cast<PIFilterRecord*>(pluginParamBlock), data)
                                               : int16_t(piFilterBadParameters);
        return;
      default:
        if (result) *result = piNoErr;
        return;
    }
  } catch (...) {
    // No C++ exception may cross into the host, so whatever is thrown becomes the result -1.
    if (result) *result = -1;
  }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    qtx::plugin::gCorvalinModule = instance;
    // Turns off the calls for starting and ending threads, which DllMain does not use.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
