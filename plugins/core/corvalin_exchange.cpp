/*
 * Hands an image and its selection to the main program through files in the given folder.
 * SendToMainProgram reserves a new file by creating it, fills it with the image and the inverted
 * mask, and only then writes data.cfg with its path, so the hand-off never names a stream that
 * failed to write.
 */
#include "corvalin_exchange.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <cstring>
#include <random>

#include "document/exchange_stream.h"
#include "ini/ini_file.h"

namespace qtx::plugin {

namespace fs = std::filesystem;

TByteMap ExchangeMask(const TByteMap& hostMask) {
  TByteMap m;
  if (hostMask.Empty()) return m;
  m.SetSize(hostMask.Width(), hostMask.Height());
  const size_t n = size_t(hostMask.Width()) * size_t(hostMask.Height());
  const uint8_t* src = hostMask.Bits();
  uint8_t* dst = m.Bits();
  for (size_t i = 0; i < n; ++i) dst[i] = uint8_t(255 - src[i]);
  return m;
}

fs::path MakeExchangePath(const fs::path& tempFolder) {
  std::random_device seed;
  std::mt19937 next(seed());
  for (int i = 0; i < 100; ++i) {
    char name[32];
    // The low 16 bits of the draw as four hex digits: 0x2A gives qtx002A.qtxx.
    std::snprintf(name, sizeof(name), "qtx%04X.qtxx", unsigned(next() & 0xFFFF));
    const fs::path path = tempFolder / name;
#ifdef _WIN32
    const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      ::_close(fd);
      return path;
    }
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
#endif
    // Only a name already taken leads to another draw; any other error ends the loop, with errno
    // kept for the message.
    if (errno != EEXIST) break;
  }
  throw EFileError("Cannot make an exchange file in \"" + tempFolder.string() + "\": " + std::strerror(errno));
}

fs::path SendToMainProgram(const fs::path& tempFolder, const TBitmap32& image, const TByteMap& hostMask) {
  const fs::path file = MakeExchangePath(tempFolder);
  std::error_code ec;
  if (!WriteExchangeFile(file, image, ExchangeMask(hostMask))) {
    fs::remove(file, ec);
    throw EFileError("Cannot write \"" + file.string() + "\"");
  }
  try {
    const std::u8string u8 = file.u8string();
    WriteHandOffFile(tempFolder / "data.cfg", std::string(u8.begin(), u8.end()));
  } catch (const EFileError&) {
    // This overload reports through ec instead of throwing, so the caller gets the original error.
    fs::remove(file, ec);
    throw;
  }
  return file;
}

}  // namespace qtx::plugin
