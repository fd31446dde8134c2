// qtx_exe on Windows: a small tool window (no taskbar button) that shows
// while the launcher waits; the work is the launcher core's, driven by two
// timers as the window's messages.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "launcher_core.h"

namespace {

using qtx::TLauncher;
using qtx::TLauncherState;

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT_PTR kTimer2 = 2;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 311;

// The first call only measures, the second fills. The length is passed explicitly, so n counts no
// terminator: the two bytes of "é" give n = 1. Empty text returns early because the API rejects a
// length of 0.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function stores the address of a buffer of its own through the
  // pointer argument, hence the cast, and that buffer has to go back through LocalFree.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = text ? text : L"";
  if (text) LocalFree(text);
  while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
  return w.empty() ? "error " + std::to_string(code) : Utf8(w);
}

class TWindowsLauncherSystem : public qtx::ILauncherSystem {
 public:
  // Looks for a top-level window with exactly this title, whatever its class. The launcher's own
  // window has a different title, so it does not find itself.
  bool MainProgramRunning() override { return FindWindowW(nullptr, Wide(qtx::kMainProgramTitle).c_str()) != nullptr; }

  bool StartProgram(const std::filesystem::path& program, const std::string& parameter, std::string& error) override {
    const std::wstring file = program.wstring();
    const std::wstring params = Wide(parameter);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NO_UI keeps the system from showing an error box of its own, so a failed start is reported
    // once, through the launcher's message.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = params.empty() ? nullptr : params.c_str();
    info.nShow = SW_SHOWMAXIMIZED;
    if (ShellExecuteExW(&info)) return true;
    error = SystemErrorText(GetLastError());
    return false;
  }

  std::optional<int64_t> FileWriteTime(const std::filesystem::path& file) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (file.empty() || !GetFileAttributesExW(file.wstring().c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return std::nullopt;
    }
    // Joins the two 32-bit halves: high 1 and low 5 give 4294967301. The core only compares the
    // value for equality, so its unit does not matter there.
    return (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  }

  // A negative wait becomes 0; cast to DWORD, -1 would be INFINITE and Sleep would not return.
  void Pause(int ms) override { Sleep(DWORD(ms > 0 ? ms : 0)); }
};

std::filesystem::path DocumentsFolder() {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
  // The shell call requires this on failure too; a null pointer is accepted.
  CoTaskMemFree(path);
  return folder;
}

std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(Utf8(argv[i]));
  if (argv) LocalFree(argv);
  return args;
}

TWindowsLauncherSystem gSystem;
// The window procedure reaches the launcher only through this pointer, so it is set before the
// window is created. It points to a local of wWinMain, which outlives the message loop.
TLauncher* gLauncher = nullptr;

void EndIfDone(HWND wnd) {
  if (gLauncher->State() != TLauncherState::Ended) return;
  // Both timers stop before the box opens: MessageBoxW runs a message loop of its own, and a
  // further WM_TIMER there would come back here and open a second box.
  KillTimer(wnd, kTimer1);
  KillTimer(wnd, kTimer2);
  if (!gLauncher->Message().empty()) {
    MessageBoxW(wnd, Wide(gLauncher->Message()).c_str(), L"Corvalin Plug-In", MB_OK | MB_ICONERROR);
  }
  DestroyWindow(wnd);
}

LRESULT CALLBACK MainFormProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kTimer1) {
        // A timer repeats until it is killed, and the start must happen once. Timer 2 is set only
        // if that start led to polling.
        KillTimer(wnd, kTimer1);
        gLauncher->Timer1Timer();
        if (gLauncher->State() == TLauncherState::Polling) SetTimer(wnd, kTimer2, UINT(gLauncher->Timings().PollMs), nullptr);
      } else if (wp == kTimer2) {
        gLauncher->Timer2Timer();
      }
      EndIfDone(wnd);
      return 0;
    case WM_PAINT: {
      // The picture: the program's name on a calm two-tone ground.
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      RECT r;
      GetClientRect(wnd, &r);
      HBRUSH ground = CreateSolidBrush(RGB(0x2B, 0x3A, 0x4A));
      FillRect(dc, &r, ground);
      DeleteObject(ground);
      RECT band = r;
      // For a client height of 311 the band starts at 622 / 3 = 207, and the text is centred in
      // the rows above it.
      band.top = r.bottom * 2 / 3;
      HBRUSH bandBrush = CreateSolidBrush(RGB(0x9F, 0xD0, 0xFF));
      FillRect(dc, &band, bandBrush);
      DeleteObject(bandBrush);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
      RECT text = r;
      text.bottom = band.top;
      DrawTextW(dc, L"Pattern Loom", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(wnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      // Reached from EndIfDone and when the user closes the window; it ends the loop in wWinMain.
      // Closed while still polling, End() is None and the exit status is 1.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(wnd, msg, wp, lp);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  TLauncher launcher(gSystem, Arguments(), qtx::LauncherSettingsPath(DocumentsFolder()));
  gLauncher = &launcher;

  WNDCLASSW wc{};
  wc.lpfnWndProc = MainFormProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = L"TMainForm";
  RegisterClassW(&wc);
  // A tool window: no taskbar button while the launcher waits.
  const DWORD style = WS_CAPTION | WS_SYSMENU;
  const DWORD exStyle = WS_EX_TOOLWINDOW;
  RECT r{0, 0, kClientWidth, kClientHeight};
  // Grows the client rectangle outwards by the frame and caption, so left and top turn negative
  // and the window size has to be taken as differences.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  HWND wnd = CreateWindowExW(exStyle, wc.lpszClassName, L"Corvalin Plug-In", style, x, y, w, h, nullptr, nullptr,
                             instance, nullptr);
  if (!wnd) return 1;
  ShowWindow(wnd, SW_SHOW);
  SetTimer(wnd, kTimer1, UINT(launcher.Timings().StartDelayMs), nullptr);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return launcher.End() == qtx::TLauncherEnd::FileChanged ? 0 : 1;
}
