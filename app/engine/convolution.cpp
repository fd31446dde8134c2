/*
 * Applies an integer 5 x 5 filter to a bitmap in place, and holds a kernel's float weights
 * together with its size. The filter reads from a copy taken before the first write, so rewritten
 * rows never feed later sums. The kernel's checks all come before its fields change, so a rejected
 * call leaves the earlier kernel intact.
 */
#include "engine/convolution.h"

#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

void Convolve5x5(const std::array<int32_t, 25>& weights, uint16_t divisor, TBitmap32& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w < 5 || h < 5) return;
  const int64_t d = divisor == 0 ? 1 : divisor;
  const TBitmap32 copy(bmp);
  for (int y = 2; y < h - 2; ++y) {
    StopPoint();
    TColor32* out = bmp.ScanLine(y);
    for (int x = 2; x < w - 2; ++x) {
      int64_t r = 0, g = 0, b = 0;
      for (int j = 0; j < 5; ++j) {
        const TColor32* row = copy.PixelPtr(x - 2, y - 2 + j);
        for (int i = 0; i < 5; ++i) {
          const int64_t k = weights[j * 5 + i];
          const TColor32 c = row[i];
          r += k * ((c >> 16) & 0xFF);
          g += k * ((c >> 8) & 0xFF);
          b += k * (c & 0xFF);
        }
      }
      // With divisor 7 a sum of 2000 gives 285 and is held to 255; a sum of -300 gives -42 and
      // becomes 0.
      auto channel = [d](int64_t s) { return static_cast<TColor32>(Clamp<int64_t>(s / d, 0, 255)); };
      out[x] = (out[x] & 0xFF000000u) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    }
  }
  bmp.Changed();
}

TgmKernel::TgmKernel(int width, int height, const std::vector<float>& data) { SetKernelData(width, height, data); }

void TgmKernel::SetKernelData(int width, int height, const std::vector<float>& data) {
  if (width <= 0) throw std::runtime_error("Kenel width is less than or equal to zero.");
  if (height <= 0) throw std::runtime_error("Kernel height is less than or equal to zero.");
  // Multiplied in 64 bits: 65536 x 65536 would overflow an int before the length check.
  const int64_t size = int64_t(width) * height;
  if (static_cast<int64_t>(data.size()) < size)
    throw std::runtime_error("The length of the data array is less than the kernel size.");
  FWidth = width;
  FHeight = height;
  FKernelSize = static_cast<int>(size);
  FData.assign(data.begin(), data.begin() + size);
}

float TgmKernel::GetKernelData(int index) const {
  if (index < 0 || index >= FKernelSize) throw std::runtime_error("The index is out of the range");
  return FData[static_cast<size_t>(index)];
}

}  // namespace qtx
