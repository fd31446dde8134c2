// One file fetched over HTTP(S) with libcurl, blocking: the body goes to a
// temporary file beside the target, which replaces the target only when the
// whole body arrived with a success status. On any failure the target stays
// as it was and the temporary file is removed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qtx {

struct THttpDownloadOptions {
  // Seconds allowed to connect.
  long ConnectTimeout = 20;
  // The transfer is given up when fewer than one byte a second arrive for
  // this many seconds (a stalled server).
  long LowSpeedTime = 30;
  // The whole transfer may take at most this many seconds.
  long TotalTimeout = 120;
  // Bodies larger than this are refused.
  int64_t MaxBytes = 1 << 20;
  // Set from another thread to give the transfer up (checked while it runs).
  const std::atomic<bool>* Abort = nullptr;
  // Checks the received file before it replaces the target: an empty answer
  // takes it, any other text refuses it (and becomes the error).
  std::function<std::string(const std::filesystem::path& received)> Validate;
};

struct THttpDownloadResult {
  bool Ok = false;
  int64_t Size = 0;     // bytes written, when Ok
  long Status = 0;      // the HTTP status, 0 when none arrived
  std::string Error;    // why it failed, when not Ok
};

// Fetches `url` into `fileName`. Only http and https addresses are taken,
// also for redirects (at most 3).
THttpDownloadResult HttpDownloadFile(const std::string& url, const std::filesystem::path& fileName,
                                     const THttpDownloadOptions& options = {});

}  // namespace qtx
