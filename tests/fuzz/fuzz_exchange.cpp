// The plug-in exchange stream (.qtxx) read from memory, the hand-off file
// (data.cfg) that names a picture to open, the two files the sister
// program gives back (the image and its alpha picture), and the 64-bit
// plug-in's exchange file (a BMP) as the plug-in reads it back.
#include <algorithm>

#include "fuzz_targets.h"
#include "document/exchange_stream.h"
#include "exchange_bmp.h"
#include "shell/sister_program.h"
#include "text/text_codec.h"

namespace qtx::fuzz {

void FuzzExchangeStream(std::string_view input) {
  TBitmap32 image;
  TByteMap mask;
  try {
    DecodeExchangeStream(input, image, mask);
  } catch (const EStreamError&) {
  }
}

void FuzzHandOff(std::string_view input) {
  Expect(IsValidUtf8(ReadHandOffFile(Scratch().Write("data.cfg", input), 1, 0)));
}

// The input's first four bytes (little-endian) give the length of the image
// file; the rest is the alpha picture. A refusal leaves the image as it was.
void FuzzSisterExchange(std::string_view input) {
  const std::string_view head = input.substr(0, 4);
  input.remove_prefix(head.size());
  uint32_t imageLength = 0;
  for (size_t i = 0; i < head.size(); ++i) imageLength |= uint32_t(uint8_t(head[i])) << (8 * i);
  const size_t split = std::min<size_t>(imageLength, input.size());
  const std::filesystem::path exchange = Scratch().Write("data.QTXX2", input.substr(0, split));
  Scratch().Write(SisterAlphaFile(exchange).filename().string(), input.substr(split));
  TBitmap32 image(2, 2);
  image.Clear(0x80402010u);
  try {
    ReadSisterExchangeFiles(image, exchange);
  } catch (const std::exception&) {
    Expect(image.Width() == 2 && image.Height() == 2 && image.Pixel(1, 1) == 0x80402010u);
    return;
  }
  Expect(!image.Empty());
}

// A picture read back is as large as its header says, within the limit.
void FuzzExchangeBmp(std::string_view input) {
  try {
    const plugin::TExchangeImage image = plugin::LoadExchangeBmp(Scratch().Write("temp.qtxx2", input));
    Expect(image.Width > 0 && image.Height > 0 && image.Channels == 3);
    Expect(int64_t(image.Width) * image.Height <= plugin::kMaxExchangePixels);
  } catch (const plugin::EExchangeFileError&) {
  }
}

}  // namespace qtx::fuzz
