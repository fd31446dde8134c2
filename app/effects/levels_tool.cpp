/*
 * Measures how a bitmap's tones are spread and remaps them through an input range, a gamma and an
 * output range per channel. TQTXHistogram32 counts pixels; TLevels keeps the settings, which can
 * be derived from such counts or from a picked colour; TQTXLevelsTool32 turns the settings into
 * byte tables and runs its own copy of the source through them. Settings channel 0 is the value
 * (largest of red, green and blue), 1 to 3 are the colours. Changed settings reach a bitmap only
 * at the next QTX_levels_tool_map. The remaining code draws the histogram, the colour bar and the
 * slider marks.
 */
#include "effects/levels_tool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "parallel/vector_level.h"

namespace qtx {

// Channel 5 is the smallest of the three colours here, whereas QTX_histogram_get_count takes 5 as
// their sum. Unknown channels read as 0.
int LevelsChannelValue(TColor32 color, int channel) {
  const int r = RedComponent(color), g = GreenComponent(color), b = BlueComponent(color);
  switch (channel) {
    case 0: return std::max({r, g, b});
    case 1: return r;
    case 2: return g;
    case 3: return b;
    case 4: return AlphaComponent(color);
    case 5: return std::min({r, g, b});
    default: return 0;
  }
}

// ---------------------------------------------------------------- TQTXHistogram32

namespace {
// The value (largest of red, green and blue), red, green and blue bytes of n
// pixels, each channel in its own array.
QTX_VECTOR_CLONES void SplitValueAndChannels(const TColor32* p, size_t n, uint8_t* value, uint8_t* red,
                                             uint8_t* green, uint8_t* blue) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t r = RedComponent(p[i]), g = GreenComponent(p[i]), b = BlueComponent(p[i]);
    red[i] = r;
    green[i] = g;
    blue[i] = b;
    value[i] = std::max(r, std::max(g, b));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The value bytes of the pixels from the first on, sixteen a step: the
// largest of the three low bytes gathered in the low byte and narrowed.
// Returns the pixels done.
__attribute__((target("avx512f,avx512bw"))) size_t ValueBytesAvx512(const TColor32* p, size_t n, uint8_t* out) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    // Shifting by 8 and 16 brings green and red down over blue, so the byte-wise maximum leaves
    // the largest colour in the low byte of each lane. The upper bytes hold leftovers, which the
    // narrowing at the store drops.
    const __m512i c = _mm512_loadu_si512(p + i);
    // (The zero-masked forms: GCC 12 warns of the plain ones' undefined inputs.)
    const __m512i m = _mm512_max_epu8(_mm512_max_epu8(c, _mm512_maskz_srli_epi32(0xFFFF, c, 8)),
                                      _mm512_maskz_srli_epi32(0xFFFF, c, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm512_maskz_cvtepi32_epi8(0xFFFF, m));
  }
  // Up to 15 pixels remain for the caller's scalar loop: n = 1000 returns 992.
  return i;
}
#endif

// One channel's bytes of n pixels: 0 the value (largest of red, green and
// blue), 1 red, 2 green, 3 blue.
QTX_VECTOR_CLONES void ChannelBytes(const TColor32* p, size_t n, int channel, uint8_t* out) {
  switch (channel) {
    case 0: {
      size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
      // Asked at run time, because a processor without AVX-512 cannot execute the routine's
      // instructions.
      if (UseAvx512()) i = ValueBytesAvx512(p, n, out);
#endif
      for (; i < n; ++i) out[i] = std::max(RedComponent(p[i]), std::max(GreenComponent(p[i]), BlueComponent(p[i])));
      break;
    }
    case 1:
      for (size_t i = 0; i < n; ++i) out[i] = RedComponent(p[i]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) out[i] = GreenComponent(p[i]);
      break;
    default:
      for (size_t i = 0; i < n; ++i) out[i] = BlueComponent(p[i]);
      break;
  }
}
}  // namespace

TQTXHistogram32::TQTXHistogram32() : f_HistogramMap(256, 256) {}

// Each band counts into counters of its own and takes the lock once, to add them to total.
// f_values gets its counts only after the parallel call returns.
void TQTXHistogram32::QTX_histogram_calculate(const TBitmap32& a_region) {
  // One array more than the three colour bytes: the value channel first.
  f_n_channels = 4;
  f_values.assign(4, {});
  // Counts per band of rows on several threads, added up at the end (whole
  // numbers: the same counts in any order).
  const int W = a_region.Width();
  std::mutex lock;
  std::array<std::array<uint32_t, 256>, 4> total{};
  // The row step covers about 65536 pixels, for example 34 rows at a width of 1920. The inner max
  // keeps a zero width from being a divisor.
  ParallelForStoppable(a_region.Height(), std::max(1, 65536 / std::max(W, 1)), [&](int y0, int y1) {
    // Four copies of each count, taken in turn, so that runs of one value do
    // not wait on one counter: counts[copy * 1024 + channel * 256 + value].
    std::vector<uint32_t> counts(4 * 4 * 256, 0);
    const TColor32* p = a_region.Bits() + size_t(y0) * size_t(W);
    const size_t n = size_t(y1 - y0) * size_t(W);
    // A block of pixels at a time split into its channels' bytes, then
    // each channel counted from its bytes.
    constexpr size_t kBlock = 1024;
    std::array<std::array<uint8_t, kBlock>, 4> bytes;
    for (size_t i0 = 0; i0 < n; i0 += kBlock) {
      const size_t m = std::min(kBlock, n - i0);
      SplitValueAndChannels(p + i0, m, bytes[0].data(), bytes[1].data(), bytes[2].data(), bytes[3].data());
      const uint8_t *v = bytes[0].data(), *r = bytes[1].data(), *g = bytes[2].data(), *b = bytes[3].data();
      // The four channels of four pixels at once: sixteen counters apart.
      size_t j = 0;
      const TColor32* next = p + i0 + kBlock;
      for (; j + 4 <= m; j += 4) {
        // The next block is fetched from memory while this one is counted.
        if (j % 16 == 0 && i0 + kBlock + j < n) __builtin_prefetch(next + j);
        for (size_t k = 0; k < 4; ++k) {
          uint32_t* c = counts.data() + k * 1024;
          c[v[j + k]] += 1;
          c[256 + r[j + k]] += 1;
          c[512 + g[j + k]] += 1;
          c[768 + b[j + k]] += 1;
        }
      }
      for (; j < m; ++j) {
        counts[v[j]] += 1;
        counts[256 + r[j]] += 1;
        counts[512 + g[j]] += 1;
        counts[768 + b[j]] += 1;
      }
    }
    std::lock_guard<std::mutex> hold(lock);
    for (size_t k = 0; k < 4; ++k)
      for (size_t ch = 0; ch < 4; ++ch)
        for (size_t v = 0; v < 256; ++v) total[ch][v] += counts[k * 1024 + ch * 256 + v];
  });
  for (size_t ch = 0; ch < 4; ++ch)
    for (size_t v = 0; v < 256; ++v) f_values[ch][v] = total[ch][v];
}

// Recounts one channel and leaves the bins of the others as they were, so those may still describe
// an earlier bitmap. Channels outside 0 to 3 are ignored.
void TQTXHistogram32::CountChannel(const TBitmap32& a_region, int a_channel) {
  if (a_channel < 0 || a_channel > 3) return;
  if (f_values.size() != 4) {
    f_n_channels = 4;
    f_values.assign(4, {});
  }
  const int W = a_region.Width();
  std::mutex lock;
  std::array<uint32_t, 256> total{};
  ParallelForStoppable(a_region.Height(), std::max(1, 65536 / std::max(W, 1)), [&](int y0, int y1) {
    // Eight copies of each count, taken in turn, so that runs of one value
    // (flat parts of a picture) do not wait on one counter.
    constexpr size_t kCopies = 8;
    std::array<uint32_t, kCopies * 256> counts{};
    const TColor32* p = a_region.Bits() + size_t(y0) * size_t(W);
    const size_t n = size_t(y1 - y0) * size_t(W);
    // A block of pixels at a time reduced to the channel's bytes, then counted.
    constexpr size_t kBlock = 1024;
    alignas(64) std::array<uint8_t, kBlock> bytes;
    for (size_t i0 = 0; i0 < n; i0 += kBlock) {
      const size_t m = std::min(kBlock, n - i0);
      ChannelBytes(p + i0, m, a_channel, bytes.data());
      size_t j = 0;
      const TColor32* next = p + i0 + kBlock;
      for (; j + kCopies <= m; j += kCopies) {
        // The next block is fetched from memory while this one is counted.
        if (j % 16 == 0 && i0 + kBlock + j < n) __builtin_prefetch(next + j);
        for (size_t k = 0; k < kCopies; ++k) counts[k * 256 + bytes[j + k]] += 1;
      }
      for (; j < m; ++j) counts[bytes[j]] += 1;
    }
    std::lock_guard<std::mutex> hold(lock);
    for (size_t k = 0; k < kCopies; ++k)
      for (size_t v = 0; v < 256; ++v) total[v] += counts[k * 256 + v];
  });
  for (size_t v = 0; v < 256; ++v) f_values[size_t(a_channel)][v] = total[v];
}

double TQTXHistogram32::QTX_histogram_get_value(int a_channel, int a_bin) const {
  if (a_channel < 0 || a_channel >= f_n_channels || a_bin < 0 || a_bin > 255) return 0;
  return f_values[static_cast<size_t>(a_channel)][static_cast<size_t>(a_bin)];
}

double TQTXHistogram32::QTX_histogram_get_count(int a_channel, int a_start, int a_end) const {
  // Red, green and blue together, so a pixel inside the range in all three counts three times.
  if (a_channel == 5)
    return QTX_histogram_get_count(1, a_start, a_end) + QTX_histogram_get_count(2, a_start, a_end) +
           QTX_histogram_get_count(3, a_start, a_end);
  if (f_values.empty() || a_start > a_end || a_channel < 0 || a_channel >= f_n_channels) return 0;
  // Both ends are held to the bins: -10 to 300 counts all 256.
  const int start = ClampToByte(a_start), end = ClampToByte(a_end);
  double count = 0;
  for (int i = start; i <= end; ++i) count += f_values[static_cast<size_t>(a_channel)][static_cast<size_t>(i)];
  return count;
}

double TQTXHistogram32::Maximum(int a_channel) const {
  if (a_channel < 0 || a_channel >= f_n_channels) return 0;
  const auto& bins = f_values[static_cast<size_t>(a_channel)];
  return *std::max_element(bins.begin(), bins.end());
}

void TQTXHistogram32::QTX_histogram_view_expose(int a_channel) {
  TBitmap32& map = f_HistogramMap;
  map.FillRectS(map.ClipRect(), f_BackgroundColor);
  const bool log = f_scale == QTX_HISTOGRAM_SCALE_LOGARITHMIC;
  const double maximum = Maximum(a_channel);
  const double lnE = std::log(2.71828);
  double scaled = maximum;
  if (log) scaled = maximum > 0 ? std::log(maximum) / lnE : 1.0;
  const double M = static_cast<double>(Round(scaled));
  // A logarithmic histogram whose largest bin holds one pixel has nothing to
  // scale against: only the background.
  if (!(M > 0)) {
    map.Changed();
    return;
  }
  const int W = map.Width(), H = map.Height();
  for (int x = 0; x < W; ++x) {
    // A narrow map merges bins and shows the largest of them (width 128: two per column). A wide
    // map repeats them, and first + 1 makes each column cover at least one bin (width 512: columns
    // 0 and 1 both show bin 0).
    const int first = x * 256 / W;
    const int last = std::max((x + 1) * 256 / W, first + 1);
    double c = 0;
    for (int bin = first; bin < last; ++bin) c = std::max(c, QTX_histogram_get_value(a_channel, bin));
    if (!(c > 0)) continue;
    const double part = log ? std::log(c) / lnE : c;
    // M is rounded, so a bar can come out taller than the map: on a logarithmic scale a largest
    // bin of 12 has logarithm 2.485 and M = 2, which at height 256 gives 317 rows. The cap at H
    // keeps the pixels inside.
    const int64_t h = std::min<int64_t>(Round((H - 1) * part / M), H);
    for (int64_t k = 0; k < h; ++k) map.SetPixel(x, H - 1 - static_cast<int>(k), f_LineColor);
  }
  map.Changed();
}

// ---------------------------------------------------------------- TQTXColorBar32

void TQTXColorBar32::set_prty_Channel(int a_channel) {
  // f_buf holds 256 triples in the order blue, green, red. Channels 1 to 3 give a ramp from black
  // to that colour, others a grey ramp.
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    uint8_t r = v, g = v, b = v;
    switch (a_channel) {
      case 1: g = b = 0; break;
      case 2: r = b = 0; break;
      case 3: r = g = 0; break;
      default: break;
    }
    f_buf[static_cast<size_t>(i) * 3 + 0] = b;
    f_buf[static_cast<size_t>(i) * 3 + 1] = g;
    f_buf[static_cast<size_t>(i) * 3 + 2] = r;
  }
}

void TQTXColorBar32::QTX_color_bar_set_buffers(const uint8_t* red, size_t n_red, const uint8_t* green,
                                               size_t n_green, const uint8_t* blue, size_t n_blue) {
  // All three tables must hold at least 256 bytes; otherwise the call changes nothing and the
  // former colours stay.
  if (!red || !green || !blue || n_red < 256 || n_green < 256 || n_blue < 256) return;
  for (size_t i = 0; i < 256; ++i) {
    f_buf[i * 3 + 0] = blue[i];
    f_buf[i * 3 + 1] = green[i];
    f_buf[i * 3 + 2] = red[i];
  }
}

void TQTXColorBar32::QTX_color_bar_expose(TBitmap32& a_dest) {
  const int W = a_dest.Width(), H = a_dest.Height();
  if (W <= 0 || H <= 0) return;
  auto entry = [this](int e) {
    const size_t i = static_cast<size_t>(e) * 3;
    return (TColor32(f_buf[i + 2]) << 16) | (TColor32(f_buf[i + 1]) << 8) | f_buf[i];
  };
  auto paint = [](TColor32* p, TColor32 rgb) { *p = (*p & 0xFF000000u) | rgb; };
  if (f_orientation == GTK_ORIENTATION_HORIZONTAL) {
    // Once a horizontal expose has set f_Half_Process, later ones paint only the upper H / 2 rows
    // and leave the lower rows as they find them.
    const int rows = f_Half_Process ? H / 2 : H;
    for (int y = 0; y < rows; ++y) {
      TColor32* line = a_dest.ScanLine(y);
      for (int x = 0; x < W; ++x) paint(line + x, entry(static_cast<int>(int64_t(x) * 256 / W)));
    }
    f_Half_Process = true;
  } else {
    for (int y = 0; y < H; ++y) {
      // The high end is at the top: with H = 100, row 0 takes entry 255 and row 99 takes 255 - 253
      // = 2.
      const TColor32 rgb = entry(255 - static_cast<int>(int64_t(y) * 256 / H));
      TColor32* line = a_dest.ScanLine(y);
      for (int x = 0; x < W; ++x) paint(line + x, rgb);
    }
  }
  a_dest.Changed();
}

// ---------------------------------------------------------------- TLevels

void TLevels::levels_init() {
  for (int c = 0; c < kLevelsChannels; ++c) levels_channel_reset(c);
}

void TLevels::levels_channel_reset(int a_channel) {
  if (a_channel < 0 || a_channel >= kLevelsChannels) return;
  const auto c = static_cast<size_t>(a_channel);
  f_gamma[c] = 1.0;
  f_low_input[c] = 0;
  f_high_input[c] = 255;
  f_low_output[c] = 0;
  f_high_output[c] = 255;
}

// True when the channel would pass values unchanged; a gamma of 0 counts as no gamma. The index is
// not checked, so callers must pass 0 to kLevelsChannels - 1.
bool TLevels::ChannelNeutral(int a_channel) const {
  const auto c = static_cast<size_t>(a_channel);
  return (f_gamma[c] == 1.0 || f_gamma[c] == 0.0) && f_low_input[c] == 0 && f_high_input[c] == 255 &&
         f_low_output[c] == 0 && f_high_output[c] == 255;
}

// Sets the input range so that about 0.6 percent of the channel's pixels fall outside at either
// end, and resets gamma and output range.
void TLevels::levels_stretch(const TQTXHistogram32* a_hist, bool is_color) {
  if (!a_hist) return;
  auto stretch = [&](int c) {
    const auto i_c = static_cast<size_t>(c);
    f_gamma[i_c] = 1.0;
    f_low_output[i_c] = 0;
    f_high_output[i_c] = 255;
    const double count = a_hist->QTX_histogram_get_count(c, 0, 255);
    if (count == 0) {
      f_low_input[i_c] = 0;
      f_high_input[i_c] = 0;
      return;
    }
    double sum = 0;
    // sum runs up from bin 0 and stops where its share is nearer to 0.006 than the share one bin
    // further. With 1000 pixels, 5 in bin 10 and 100 in bin 11, the shares are 0.005 and 0.105, so
    // it stops at 10 and the low input becomes 11. The comparison is strict because leading empty
    // bins give two equal shares and must not stop the walk.
    for (int i = 0; i < 255; ++i) {
      sum += a_hist->QTX_histogram_get_value(c, i);
      const double p = sum / count;
      const double next = (sum + a_hist->QTX_histogram_get_value(c, i + 1)) / count;
      if (std::fabs(p - 0.006) < std::fabs(next - 0.006)) {
        f_low_input[i_c] = i + 1;
        break;
      }
    }
    sum = 0;
    for (int i = 255; i > 0; --i) {
      sum += a_hist->QTX_histogram_get_value(c, i);
      const double p = sum / count;
      const double next = (sum + a_hist->QTX_histogram_get_value(c, i - 1)) / count;
      if (std::fabs(p - 0.006) < std::fabs(next - 0.006)) {
        f_high_input[i_c] = i - 1;
        break;
      }
    }
  };
  // In colour the value channel goes back to neutral, so that only the per-colour ranges act.
  if (is_color) {
    levels_channel_reset(0);
    for (int c = 1; c <= 3; ++c) stretch(c);
  } else {
    stretch(0);
  }
}

void TLevels::levels_adjust_by_colors(int a_channel, TLevelsActivePicker a_ActivePicker, TColor32 a_color) {
  if (a_channel < 0 || a_channel >= kLevelsChannels) return;
  const auto c = static_cast<size_t>(a_channel);
  switch (a_ActivePicker) {
    case lapBlack: f_low_input[c] = LevelsChannelValue(a_color, a_channel); break;
    case lapWhite: f_high_input[c] = LevelsChannelValue(a_color, a_channel); break;
    case lapGray: {
      const int light = ClampRound(
          RGBLuminance(RedComponent(a_color), GreenComponent(a_color), BlueComponent(a_color)), 0, 255);
      int input = LevelsChannelValue(a_color, a_channel);
      const int range = f_high_input[c] - f_low_input[c];
      if (range <= 0) return;
      input -= f_low_input[c];
      if (input < 0) return;
      const double inten = double(input) / range;
      const double out_light = double(light) / range;
      // The logarithms need arguments above 0 and the divisor log(out_light) must not be 0; in
      // these cases the old gamma stays.
      if (out_light <= 0 || inten <= 0) return;
      if (std::log(out_light) == 0) return;
      // Solves inten ^ (1 / gamma) = out_light, which moves the picked channel toward the colour's
      // luminance. With an input range of 0 to 255, a channel at 64 and a luminance of 128 give
      // -1.382 / -0.689, a gamma of about 2.006.
      f_gamma[c] = std::log(inten) / std::log(out_light);
      break;
    }
    case lapNone: break;
  }
}

// Fills f_input with byte tables for input range and gamma only; the output range is not applied
// here, unlike in levels_lut_func.
void TLevels::levels_calculate_transfers() {
  for (int c = 0; c < kLevelsChannels; ++c) {
    const auto i_c = static_cast<size_t>(c);
    auto& table = f_input[i_c];
    const double low = f_low_input[i_c], high = f_high_input[i_c], gamma = f_gamma[i_c];
    // The whole input range without a power step passes every value as it
    // is (no upward shift of odd values by the rounding below).
    if (low == 0 && high == 255 && (gamma == 1.0 || gamma == 0.0)) {
      for (int j = 0; j < 256; ++j) table[static_cast<size_t>(j)] = static_cast<uint8_t>(j);
      continue;
    }
    for (int j = 0; j < 256; ++j) {
      // Equal limits cannot be divided by their difference; after the clamp the channel becomes a
      // threshold, 0 up to low and 1 above it.
      double v = high != low ? (j - low) / (high - low) : j - low;
      v = ClampFloat(v, 0.0, 1.0);
      if (v > 0 && gamma != 0) v = std::pow(v, 1 / gamma);
      table[static_cast<size_t>(j)] = static_cast<uint8_t>(ClampRoundToByte(ClampFloat(v * 255 + 0.5, 0, 255)));
    }
  }
}

// Takes one value of 0 to 1 through each settings channel that affects image channel a_channel.
// With three or more image channels it starts at the channel's own settings, found at ch + 1
// because settings channel 0 is the value, and then passes through the value channel. The result
// is not clamped; QTX_Levels_Tool_LUT_Setup does that.
double TLevels::levels_lut_func(int a_n_channels, int a_channel, double a_value) const {
  const int n = a_n_channels, ch = a_channel;
  double v = a_value;
  int j = n > 2 ? ch + 1 : ch;
  while (j >= 0 && j < kLevelsChannels) {
    // The alpha table of a grey-with-alpha or colour-with-alpha image skips
    // the value channel.
    if (j == 0 && (n == 2 || n == 4) && ch == n - 1) break;
    const auto c = static_cast<size_t>(j);
    const double lowIn = f_low_input[c], highIn = f_high_input[c];
    // The limits are 0 to 255 while v is 0 to 1, hence the factor. Limits 50 and 200 take 125 /
    // 255 to 0.5; gamma 2 and a full output range make that 0.707, which the table stores as 181.
    v = highIn != lowIn ? (v * 255 - lowIn) / (highIn - lowIn) : v * 255 - lowIn;
    const double gamma = f_gamma[c];
    if (gamma != 0) {
      // Values under the low input are negative here. pow of a negative base with a fractional
      // exponent is not a number, so the sign is taken out and put back.
      if (v > 0)
        v = std::pow(v, 1 / gamma);
      else if (v < 0)
        v = -std::pow(-v, 1 / gamma);
    }
    const double lowOut = f_low_output[c], highOut = f_high_output[c];
    v = highOut >= lowOut ? v * (highOut - lowOut) + lowOut : lowOut - v * (lowOut - highOut);
    v /= 255;
    // Leads to the value channel and then out of the loop: ch = 1 of three visits 2, then 0, and
    // ends at -2.
    j -= ch + 1;
  }
  return v;
}

// ---------------------------------------------------------------- lookup tables

void ApplyLut(const TQTXLut& Lut, const TBitmap32& Source, TBitmap32& Dest) {
  if (Lut.luts.size() < 3) return;
  // When both are the same bitmap its pixels are still needed, so it is not resized. The sizing
  // must come before the bands take Dest.Bits().
  if (&Dest != &Source) Dest.SetSize(Source.Width(), Source.Height());
  const auto& r = Lut.luts[0];
  const auto& g = Lut.luts[1];
  const auto& b = Lut.luts[2];
  const int W = Source.Width();
  // Each pixel on its own: rows in parallel bands.
  ParallelForStoppable(Source.Height(), 64, [&](int y0, int y1) {
    const TColor32* s = Source.Bits() + size_t(y0) * size_t(W);
    TColor32* d = Dest.Bits() + size_t(y0) * size_t(W);
    MapPixelChannels(s, s, d, size_t(y1 - y0) * size_t(W), r.data(), g.data(), b.data());
  });
  Dest.Changed();
}

// ---------------------------------------------------------------- TQTXLevelsTool32

TQTXLevelsTool32::TQTXLevelsTool32(const TBitmap32& a_Source) { f_SourceBmp.Assign(a_Source); }

size_t TQTXLevelsTool32::Channel() const { return static_cast<size_t>(std::clamp(f_channel, 0, kLevelsChannels - 1)); }

void TQTXLevelsTool32::QTX_Levels_Tool_LUT_Setup(int a_nchannels) {
  const int n = std::max(a_nchannels, 0);
  f_lut.luts.assign(static_cast<size_t>(n), {});
  f_lut.nchannels = n;
  for (int c = 0; c < n; ++c) {
    auto& table = f_lut.luts[static_cast<size_t>(c)];
    // The channels this table passes through, as levels_lut_func visits them.
    bool neutral = true;
    // Must follow the same walk as levels_lut_func; if one changes alone, a table may be filled as
    // identity although a setting applies.
    for (int j = n > 2 ? c + 1 : c; j >= 0; j -= c + 1) {
      if (j == 0 && (n == 2 || n == 4) && c == n - 1) break;
      if (j < kLevelsChannels && !f_Levels.ChannelNeutral(j)) neutral = false;
    }
    for (int i = 0; i < 256; ++i) {
      if (neutral) {
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        continue;
      }
      double x = f_Levels.levels_lut_func(n, c, i / 255.0) * 255 + 0.5;
      // Results can lie outside the byte range, and the cast to uint8_t would not hold them to it.
      if (!(x >= 0)) x = 0;  // NaN included
      if (x > 255) x = 255;
      table[static_cast<size_t>(i)] = static_cast<uint8_t>(Round(x));
    }
  }
}

void TQTXLevelsTool32::QTX_levels_tool_color_picked(TColor32 a_color) {
  // The value channel's matching setting goes back to neutral, because levels_lut_func applies
  // channel 0 after the colours and would shift the picked colour again.
  switch (f_active_picker) {
    case lapBlack: f_Levels.f_low_input[0] = 0; break;
    case lapGray: f_Levels.f_gamma[0] = 1.0; break;
    case lapWhite: f_Levels.f_high_input[0] = 255; break;
    case lapNone: break;
  }
  for (int c = 1; c <= 3; ++c) f_Levels.levels_adjust_by_colors(c, f_active_picker, a_color);
}

namespace {

constexpr TColor32 kMarkBlack = 0xFF000000u;
constexpr TColor32 kMarkGrey = 0xFF808080u;
constexpr TColor32 kMarkWhite = 0xFFFFFFFFu;

// A slider mark whose tip is at (x, 12): a filled triangle eight rows high
// in the mark's colour with a black outline.
void DrawMark(TBitmap32& canvas, int x, TColor32 color) {
  for (int i = 0; i < 8; ++i) canvas.LineS(x - i / 2, 12 + i, x + i / 2, 12 + i, color);
  // The outline follows the fill, which would otherwise cover it.
  canvas.LineS(x, 12, x - 3, 19, kMarkBlack);
  canvas.LineS(x, 12, x + 3, 19, kMarkBlack);
  canvas.LineS(x - 3, 19, x + 4, 19, kMarkBlack);
}

// border + Round(span x level / 256), held to the int range.
int MarkPos(int border, int span, int level) { return border + RoundInt32(double(span) * level / 256); }

}  // namespace

void TQTXLevelsTool32::levels_input_area_expose(TBitmap32& a_Canvas, int a_Border) {
  const int span = a_Canvas.ClipRect().Width() - 2 * a_Border;
  const int pos0 = MarkPos(a_Border, span, prty_Levels_Low_Input());
  const int pos2 = MarkPos(a_Border, span, prty_Levels_High_Input());
  const double delta = (double(pos2) - pos0) / 2;
  const double mid = pos0 + delta;
  const double gamma = prty_Levels_Gamma();
  // Places the grey mark on a logarithmic scale around the middle: gamma 1 gives 0 and the
  // midpoint, 10 gives -1 and the low mark, 0.1 gives 1 and the high mark. A gamma of 0 or less
  // has no usable logarithm and goes to the high mark.
  const double f = gamma > 0 ? std::log10(1 / gamma) : 1.0;
  const int pos1 = RoundInt32(mid + delta * f);
  f_slider_pos[0] = pos0;
  f_slider_pos[1] = pos1;
  f_slider_pos[2] = pos2;
  DrawMark(a_Canvas, pos0, kMarkBlack);
  DrawMark(a_Canvas, pos1, kMarkGrey);
  DrawMark(a_Canvas, pos2, kMarkWhite);
}

void TQTXLevelsTool32::levels_output_area_expose(TBitmap32& a_Canvas, int a_Border) {
  const int span = a_Canvas.ClipRect().Width() - 2 * a_Border;
  const int pos3 = MarkPos(a_Border, span, prty_Levels_Low_Output());
  const int pos4 = MarkPos(a_Border, span, prty_Levels_High_Output());
  f_slider_pos[3] = pos3;
  f_slider_pos[4] = pos4;
  DrawMark(a_Canvas, pos3, kMarkBlack);
  DrawMark(a_Canvas, pos4, kMarkWhite);
}

// Maps from the tool's own copy, so repeated calls with new settings do not add up, and a_dest may
// be the bitmap the tool was made from. The tables are rebuilt on each call, so no separate setup
// is needed after a change.
void TQTXLevelsTool32::QTX_levels_tool_map(TBitmap32& a_dest) {
  QTX_Levels_Tool_LUT_Setup(3);
  ApplyLut(f_lut, f_SourceBmp, a_dest);
}

}  // namespace qtx
