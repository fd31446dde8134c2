/*
 * Runs one blocking libcurl transfer into a ".part" file and reports the outcome in a
 * THttpDownloadResult. While curl_easy_perform runs, libcurl hands body data to HttpDownloadWrite
 * and asks HttpDownloadProgress whether to stop; a sink on the caller's stack carries the byte
 * count and the failure flags back. The stream is closed before the part file is checked and
 * renamed. Once that file is open, every exit but the successful one removes it.
 */
#include "shell/http_download.h"

#include <curl/curl.h>

#include <cstdio>
#include <system_error>

namespace qtx {

namespace fs = std::filesystem;

namespace {

struct THttpDownloadSink {
  FILE* File = nullptr;
  int64_t Written = 0;
  int64_t MaxBytes = 0;
  bool TooLarge = false;
  bool WriteFailed = false;
};

size_t HttpDownloadWrite(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<THttpDownloadSink*>(user);
  const size_t n = size * count;
  // Tested before writing, so the part file never grows past MaxBytes: with a limit of 1048576 and
  // 1048000 bytes written, a chunk of 576 still fits and one of 577 is refused.
  if (sink.Written + int64_t(n) > sink.MaxBytes) {
    sink.TooLarge = true;
    return 0;  // stops the transfer
  }
  if (std::fwrite(data, 1, n, sink.File) != n) {
    sink.WriteFailed = true;
    return 0;
  }
  sink.Written += int64_t(n);
  return n;
}

int HttpDownloadProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abort = static_cast<const std::atomic<bool>*>(user);
  // A non-zero answer makes curl_easy_perform return with an error; a null pointer means the
  // transfer cannot be cancelled.
  return abort && abort->load() ? 1 : 0;
}

bool HttpDownloadCurlReady(std::string& error) {
  // The static runs the global initialisation once, even with several threads calling. A failure
  // is remembered too, so later calls report it again without another try.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) error = curl_easy_strerror(initialised);
  return initialised == CURLE_OK;
}

}  // namespace

THttpDownloadResult HttpDownloadFile(const std::string& url, const fs::path& fileName,
                                     const THttpDownloadOptions& options) {
  THttpDownloadResult result;
  if (!HttpDownloadCurlReady(result.Error)) return result;
  const fs::path part = fs::path(fileName.string() + ".part");
  THttpDownloadSink sink;
  sink.MaxBytes = options.MaxBytes;
  sink.File = std::fopen(part.c_str(), "wb");
  if (!sink.File) {
    result.Error = "Cannot write " + part.string();
    return result;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    std::fclose(sink.File);
    std::error_code ec;
    fs::remove(part, ec);
    result.Error = "The download could not start.";
    return result;
  }
  // Starts empty so that the error branch can tell whether libcurl wrote a reason. It must outlive
  // the handle that points to it.
  char reason[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.ConnectTimeout);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.LowSpeedTime);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.TotalTimeout);
  // Refuses early when the server announces its length. TooLarge then stays false and libcurl's
  // own text becomes the error; HttpDownloadWrite catches bodies of unannounced length.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.MaxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, HttpDownloadWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // libcurl calls the progress function only with this option off, so Abort would be ignored
  // without it.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, HttpDownloadProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options.Abort));
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
  curl_easy_cleanup(curl);
  // Closing flushes buffered bytes, so a full disk may show only here.
  const bool closed = std::fclose(sink.File) == 0;

  if (rc != CURLE_OK) {
    // A chunk refused by the sink reaches this point as a general write error, hence TooLarge is
    // asked first.
    result.Error = sink.TooLarge ? "The file is too large." : reason[0] ? reason : curl_easy_strerror(rc);
  } else if (result.Status < 200 || result.Status >= 300) {
    // An error page such as a 404 still ends with CURLE_OK; without this branch its body would
    // replace the target.
    result.Error = "The server answered " + std::to_string(result.Status) + ".";
  } else if (!closed || sink.WriteFailed) {
    result.Error = "Cannot write " + part.string();
  } else if (const std::string refused = options.Validate ? options.Validate(part) : std::string(); !refused.empty()) {
    result.Error = refused;
  } else {
    std::error_code ec;
    fs::rename(part, fileName, ec);
    if (ec) {
      result.Error = "Cannot write " + fileName.string() + ": " + ec.message();
    } else {
      result.Ok = true;
      result.Size = sink.Written;
      return result;
    }
  }
  std::error_code ec;
  fs::remove(part, ec);
  return result;
}

}  // namespace qtx
