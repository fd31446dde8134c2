// Corvalin64: the 64-bit filter plug-in module. The host's selectors run in
// the portable filter run; this file adds the exchange with the main
// program: the image saved as temp.qtxx2 in Corvalin/Temp of the documents
// folder, the launcher started with the file's path and waited for, and the
// edited image read back.
#include <windows.h>

#include <filesystem>
#include <string>

#include "exchange_bmp.h"
#include "filter_run.h"
#include "host_paths.h"
#include "win_support.h"

namespace qtx::plugin {
namespace {

HINSTANCE gCorvalin64Module = nullptr;

constexpr UINT kCorvalin64TextId = 16000;

// Starts the launcher with the exchange file as its one argument and waits
// until it ends. The launcher's exit code tells whether the main program
// was done with the file (0) or the launcher gave up (it told the user).
TExchangeOutcome Corvalin64RunLauncher(const std::filesystem::path& launcher, const std::filesystem::path& file) {
  std::wstring commandLine =
      PluginWide(QuoteWindowsArgument(PluginPathText(launcher)) + " " + QuoteWindowsArgument(PluginPathText(file)));
  const std::wstring program = launcher.wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    const DWORD error = GetLastError();
    return {-1, "Corvalin Plug-In cannot start \"" + PluginPathText(launcher) + "\": " + PluginErrorText(error)};
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  if (exitCode != 0) return {piUserCanceledErr, {}};
  return {};
}

TExchangeOutcome Corvalin64Exchange(TExchangeImage& image) {
  const std::filesystem::path documents = PluginDocumentsFolder();
  if (documents.empty()) return {-1, "Corvalin Plug-In: the documents folder cannot be found."};
  std::error_code ec;
  std::filesystem::create_directories(ExchangeFolder(documents), ec);
  const std::filesystem::path file = ExchangeFile(documents);
  try {
    SaveExchangeBmp(image, file);
  } catch (const EExchangeFileError& e) {
    return {-1, e.what()};
  }
  const std::filesystem::path launcher = LauncherPath(PluginSettingsFile(documents));
  if (launcher.empty()) return {-1, kProgramNotFoundMessage};
  TExchangeOutcome outcome = Corvalin64RunLauncher(launcher, file);
  if (outcome.Result != piNoErr) return outcome;
  try {
    image = LoadExchangeBmp(file);
  } catch (const EExchangeFileError& e) {
    return {-1, e.what()};
  }
  return {};
}

void Corvalin64About() {
  wchar_t text[512] = L"Corvalin Pattern Loom";
  LoadStringW(gCorvalin64Module, kCorvalin64TextId, text, int(std::size(text)));
  MessageBoxW(GetActiveWindow(), text, L"Corvalin Pattern Loom", MB_OK | MB_ICONINFORMATION);
}

}  // namespace
}  // namespace qtx::plugin

extern "C" __declspec(dllexport) void PluginMain(int16_t selector, void* pluginParamBlock, intptr_t* data,
                                                 int16_t* result) {
  using namespace qtx::plugin;
  RunFilterSelector(selector, static_cast<PIFilterRecord*>(pluginParamBlock), data, result, Corvalin64Exchange,
                    Corvalin64About);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    qtx::plugin::gCorvalin64Module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
