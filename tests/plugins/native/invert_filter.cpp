// A test filter plug-in that inverts the image. It describes two filters
// with one entry function: "Invert" leaves the selection to the host's
// automatic masking; "Invert Inside Mask" says it writes outside the
// selection itself, so the host does not mask, and it reads the mask block
// and inverts only where the mask is at least 128.
#include <string.h>

#include "native_description.h"

QTX_NATIVE_DESCRIPTION(kInvertDescription) = TNativeDescriptionWriter()
                                                 .Kind("8BFM")
                                                 .Text("name", "Invert")
                                                 .Text("catg", "QTX Tests")
                                                 .Entry("InvertFilterMain")
                                                 .Done();
QTX_NATIVE_DESCRIPTION(kInvertInsideDescription) = TNativeDescriptionWriter()
                                                       .Kind("8BFM")
                                                       .Text("name", "Invert Inside Mask")
                                                       .Text("catg", "QTX Tests")
                                                       .Entry("InvertFilterMain")
                                                       .FilterCaseInfo(1 << PIFilterWritesOutsideSelectionBit)
                                                       .Done();

QTX_PLUGIN_EXPORT void InvertFilterMain(int16_t selector, void* block, intptr_t* data, int16_t* result) {
  (void)data;
  *result = piNoErr;
  if (selector == filterSelectorAbout) return;
  PIFilterRecord* r = static_cast<PIFilterRecord*>(block);
  static const PIRect kNone = {0, 0, 0, 0};
  switch (selector) {
    case filterSelectorStart:
      r->inRect = r->outRect = r->filterRect;
      r->inLoPlane = r->outLoPlane = 0;
      r->inHiPlane = r->outHiPlane = 2;
      if (r->haveMask && !r->autoMask) r->maskRect = r->filterRect;
      break;
    case filterSelectorContinue: {
      const uint8_t* in = static_cast<const uint8_t*>(r->inData);
      uint8_t* out = static_cast<uint8_t*>(r->outData);
      const uint8_t* mask = r->maskRect.bottom > r->maskRect.top ? static_cast<const uint8_t*>(r->maskData) : nullptr;
      const int h = r->outRect.bottom - r->outRect.top, w = r->outRect.right - r->outRect.left;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const bool inside = !mask || mask[y * r->maskRowBytes + x] >= 128;
          for (int p = 0; p < 3; ++p) {
            const uint8_t v = in[y * r->inRowBytes + x * r->inColumnBytes + p];
            out[y * r->outRowBytes + x * r->outColumnBytes + p] = inside ? uint8_t(255 - v) : v;
          }
        }
      r->inRect = r->outRect = r->maskRect = kNone;
      break;
    }
    default:
      break;
  }
}
