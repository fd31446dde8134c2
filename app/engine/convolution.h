// Integer convolution and the kernel object of the blurs.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// 5 x 5 convolution in place, weights row-major from the top-left. Every
// pixel at least two pixels from each edge gets, per colour channel, the
// weighted sum over its 5 x 5 window of the original pixels divided by the
// divisor (truncating toward zero; 0 taken as 1) and held to 0..255, with
// its own alpha. The two outer rows and columns keep their pixels; a bitmap
// smaller than 5 x 5 is unchanged. No message pumping.
void Convolve5x5(const std::array<int32_t, 25>& weights, uint16_t divisor, TBitmap32& bmp);

// A rectangular kernel of single-precision weights, row-major.
class TgmKernel {
 public:
  // Throws std::runtime_error as SetKernelData does.
  TgmKernel(int width, int height, const std::vector<float>& data);

  // Checks, in this order: width > 0 ("Kenel width is less than or equal to
  // zero."), height > 0 ("Kernel height is less than or equal to zero."),
  // enough data ("The length of the data array is less than the kernel
  // size."); then keeps the first width x height weights.
  void SetKernelData(int width, int height, const std::vector<float>& data);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int KenelSize() const { return FKernelSize; }
  int XOrigin() const { return (FWidth - 1) / 2; }
  int YOrigin() const { return (FHeight - 1) / 2; }
  // Weight `index`; throws std::runtime_error("The index is out of the range") outside the kernel.
  float GetKernelData(int index) const;
  const std::vector<float>& Data() const { return FData; }

 private:
  std::vector<float> FData;
  int FWidth = 0, FHeight = 0, FKernelSize = 0;
};

}  // namespace qtx
