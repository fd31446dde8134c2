// The plug-in exchange stream (.qtxx) read from memory, and the hand-off file
// (data.cfg) that names a picture to open.
#include "fuzz_targets.h"
#include "document/exchange_stream.h"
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

}  // namespace qtx::fuzz
