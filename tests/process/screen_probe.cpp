// Looks at the X screen for the process test, one answer per start, in a few
// milliseconds: the test polls the screen hundreds of times a case, and a
// general image tool or one X tool per question takes a tenth of a second or
// more a start on a busy machine.
//
//   qtx_screen_probe digest WxH+X+Y     a digest of the pixels of that part of
//                                       the screen (cut to the screen)
//   qtx_screen_probe count '#RRGGBB'    how many pixels of the screen have
//                                       that colour
//   qtx_screen_probe pixel X Y [X Y...] the colours there, as #RRGGBB
//   qtx_screen_probe frame ID           a window's client area and frame, as
//                                       shell assignments: CX CY CW CH (client
//                                       area on the screen), MAPPED (1 when it
//                                       shows), FL FR FT FB (the frame's edges)
//   qtx_screen_probe stack              the managed windows, bottom to top (ids
//                                       in hexadecimal, as the window manager
//                                       lists them)
//   qtx_screen_probe active             the window that has the keyboard
//                                       (decimal id)
//   qtx_screen_probe pid ID             the process a window belongs to, as
//                                       its program tells the window manager
//   qtx_screen_probe popup MINHEIGHT    exits 0 when a window of the program
//                                       that the window manager leaves alone
//                                       (a menu, a list dropped from a box)
//                                       shows, taller than MINHEIGHT
//   qtx_screen_probe save WxH+X+Y FILE  keeps the pixels of that part in FILE
//   qtx_screen_probe differ WxH+X+Y FILE [PID]
//                                       how many of them differ now from
//                                       those kept (all, when the part's size
//                                       changed); with PID, then the
//                                       processor time that process had used
//                                       right after the look (clock ticks)
//   qtx_screen_probe gone ID WxH+X+Y FILE PID MS
//                                       looks again and again, for MS
//                                       milliseconds at most, until window ID
//                                       no longer shows and at least half of
//                                       the pixels of that part differ from
//                                       those kept: then "gone TICKS AT", the
//                                       processor time of PID right after
//                                       that look and when the look began
//                                       (milliseconds from the start); else
//                                       "shown AT", when the last look began
//
// Exits 1 when the question has no answer (no such window, no active
// window), 2 on a wrong call or no display.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TFree {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

xcb_connection_t* gX = nullptr;
xcb_screen_t* gScreen = nullptr;

xcb_atom_t Atom(const char* name) {
  TReply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(gX, xcb_intern_atom(gX, 1, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_NONE);
}

// A property of 32-bit items of a window (window ids, cardinals).
std::vector<uint32_t> Property32(xcb_window_t w, const char* name) {
  std::vector<uint32_t> items;
  const xcb_atom_t atom = Atom(name);
  if (atom == XCB_NONE) return items;
  TReply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(gX, xcb_get_property(gX, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
  if (!r || r->format != 32) return items;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  items.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
  return items;
}

struct TRect {
  int X = 0, Y = 0, W = 0, H = 0;
};

// The part of the screen, cut to the screen.
bool ParseRect(const char* text, TRect& r) {
  if (std::sscanf(text, "%dx%d+%d+%d", &r.W, &r.H, &r.X, &r.Y) != 4) return false;
  const int right = std::min(r.X + r.W, int(gScreen->width_in_pixels));
  const int bottom = std::min(r.Y + r.H, int(gScreen->height_in_pixels));
  r.X = std::max(r.X, 0);
  r.Y = std::max(r.Y, 0);
  r.W = std::max(right - r.X, 0);
  r.H = std::max(bottom - r.Y, 0);
  return true;
}

// The pixels of a part of the screen as 0xRRGGBB, row by row (the screen of
// a virtual display: 24 bits of colour in 32-bit pixels). Read in bands, as a
// request has a size limit.
bool Pixels(const TRect& r, std::vector<uint32_t>& out) {
  out.clear();
  out.reserve(size_t(r.W) * size_t(r.H));
  const int band = std::max(1, 65536 / std::max(r.W, 1));
  for (int y = r.Y; y < r.Y + r.H; y += band) {
    const int h = std::min(band, r.Y + r.H - y);
    TReply<xcb_get_image_reply_t> img(xcb_get_image_reply(
        gX,
        xcb_get_image(gX, XCB_IMAGE_FORMAT_Z_PIXMAP, gScreen->root, int16_t(r.X), int16_t(y), uint16_t(r.W),
                      uint16_t(h), ~0u),
        nullptr));
    if (!img || xcb_get_image_data_length(img.get()) < r.W * h * 4) return false;
    const auto* p = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img.get()));
    for (int i = 0; i < r.W * h; ++i) out.push_back(p[i] & 0xFFFFFF);
  }
  return true;
}

int Digest(const char* rect) {
  TRect r;
  std::vector<uint32_t> px;
  if (!ParseRect(rect, r) || !Pixels(r, px)) return 2;
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (uint32_t p : px)
    for (int b = 0; b < 3; ++b) h = (h ^ ((p >> (8 * b)) & 0xFF)) * 1099511628211ull;
  std::printf("%dx%d:%016" PRIx64 "\n", r.W, r.H, h);
  return 0;
}

int Count(const char* colour) {
  unsigned rgb = 0;
  if (std::sscanf(colour, "#%6x", &rgb) != 1) return 2;
  TRect r{0, 0, gScreen->width_in_pixels, gScreen->height_in_pixels};
  std::vector<uint32_t> px;
  if (!Pixels(r, px)) return 2;
  size_t n = 0;
  for (uint32_t p : px) n += p == rgb;
  std::printf("%zu\n", n);
  return 0;
}

int Pixel(int argc, char** argv) {
  if (argc < 2 || argc % 2) return 2;
  std::string line;
  for (int i = 0; i < argc; i += 2) {
    TRect r{std::atoi(argv[i]), std::atoi(argv[i + 1]), 1, 1};
    std::vector<uint32_t> px;
    if (r.X < 0 || r.Y < 0 || r.X >= gScreen->width_in_pixels || r.Y >= gScreen->height_in_pixels ||
        !Pixels(r, px) || px.empty())
      return 1;
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", unsigned(px[0]));
    line += (i ? " " : "") + std::string(text);
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

int Frame(const char* id) {
  const auto w = xcb_window_t(std::strtoul(id, nullptr, 0));
  TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(gX, xcb_get_geometry(gX, w), nullptr));
  TReply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(gX, xcb_get_window_attributes(gX, w), nullptr));
  TReply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(gX, xcb_translate_coordinates(gX, w, gScreen->root, 0, 0), nullptr));
  if (!g || !a || !at) return 1;
  std::vector<uint32_t> ext = Property32(w, "_NET_FRAME_EXTENTS");
  ext.resize(4, 0);
  std::printf("CX=%d CY=%d CW=%u CH=%u MAPPED=%d FL=%u FR=%u FT=%u FB=%u\n", at->dst_x, at->dst_y, g->width,
              g->height, a->map_state == XCB_MAP_STATE_VIEWABLE ? 1 : 0, ext[0], ext[1], ext[2], ext[3]);
  return 0;
}

int Stack() {
  std::string line;
  for (uint32_t w : Property32(gScreen->root, "_NET_CLIENT_LIST_STACKING")) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(w));
    line += (line.empty() ? "" : " ") + std::string(text);
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

// The pixels of a part of the screen kept in a file: its size, then the
// pixels.
int Save(const char* rect, const char* file) {
  TRect r;
  std::vector<uint32_t> px;
  if (!ParseRect(rect, r) || !Pixels(r, px)) return 2;
  FILE* f = std::fopen(file, "wb");
  if (!f) return 2;
  const int32_t size[2] = {r.W, r.H};
  const bool ok = std::fwrite(size, sizeof size, 1, f) == 1 &&
                  (px.empty() || std::fwrite(px.data(), px.size() * 4, 1, f) == 1);
  return std::fclose(f) == 0 && ok ? 0 : 2;
}

// A process's processor time so far, user and system, in clock ticks; -1
// when it is gone.
long long CpuTicks(const char* pid) {
  const std::string path = std::string("/proc/") + pid + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[1024];
  const size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  // (The second field, the program's name in parentheses, may hold spaces.)
  const char* p = std::strrchr(line, ')');
  long long utime = 0, stime = 0;
  if (!p || std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &utime, &stime) != 2)
    return -1;
  return utime + stime;
}

// The pixels kept by Save, when they are of a part of that size.
bool Kept(const char* file, const TRect& r, std::vector<uint32_t>& kept) {
  FILE* f = std::fopen(file, "rb");
  if (!f) return false;
  int32_t size[2] = {0, 0};
  kept.clear();
  if (std::fread(size, sizeof size, 1, f) == 1 && size[0] == r.W && size[1] == r.H) {
    kept.resize(size_t(r.W) * size_t(r.H));
    if (!kept.empty() && std::fread(kept.data(), kept.size() * 4, 1, f) != 1) kept.clear();
  }
  std::fclose(f);
  return true;
}

// How many pixels differ from those kept (all, when none of that size are).
size_t Differing(const std::vector<uint32_t>& px, const std::vector<uint32_t>& kept) {
  if (kept.size() != px.size()) return px.size();
  size_t n = 0;
  for (size_t i = 0; i < px.size(); ++i) n += px[i] != kept[i];
  return n;
}

int Differ(const char* rect, const char* file, const char* pid) {
  TRect r;
  std::vector<uint32_t> px, kept;
  if (!ParseRect(rect, r) || !Pixels(r, px)) return 2;
  // (Read at once: what the look saw, the process had done by then.)
  const long long ticks = pid ? CpuTicks(pid) : -1;
  if (!Kept(file, r, kept)) return 2;
  const size_t n = Differing(px, kept);
  if (pid)
    std::printf("%zu %lld\n", n, ticks);
  else
    std::printf("%zu\n", n);
  return 0;
}

// One process that looks every few milliseconds: the look that sees the
// window gone comes right after it went, however busy the machine (a
// process started for each look comes a tenth of a second or more apart
// there, and the program's work after the window went would be counted).
int Gone(const char* id, const char* rect, const char* file, const char* pid, const char* ms) {
  TRect r;
  std::vector<uint32_t> px, kept;
  const auto w = xcb_window_t(std::strtoul(id, nullptr, 0));
  const long bound = std::atol(ms);
  if (!ParseRect(rect, r) || !Kept(file, r, kept)) return 2;
  using TClock = std::chrono::steady_clock;
  const TClock::time_point start = TClock::now();
  long at = 0;
  for (;;) {
    at = long(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count());
    TReply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(gX, xcb_get_window_attributes(gX, w), nullptr));
    // (A window destroyed shows no more.)
    if (!(a && a->map_state == XCB_MAP_STATE_VIEWABLE)) {
      if (!Pixels(r, px)) return 2;
      const long long ticks = CpuTicks(pid);
      if (Differing(px, kept) * 2 >= px.size()) {
        std::printf("gone %lld %ld\n", ticks, at);
        return 0;
      }
    }
    if (at >= bound) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::printf("shown %ld\n", at);
  return 0;
}

// Menus and dropped lists are windows of their own that the window manager
// leaves alone (override-redirect), children of the root.
int Popup(int minHeight) {
  TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(gX, xcb_query_tree(gX, gScreen->root), nullptr));
  if (!tree) return 2;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const xcb_window_t w = children[i];
    TReply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(gX, xcb_get_window_attributes(gX, w), nullptr));
    if (!a || !a->override_redirect || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(gX, xcb_get_geometry(gX, w), nullptr));
    if (!g || g->height <= minHeight) continue;
    TReply<xcb_get_property_reply_t> c(xcb_get_property_reply(
        gX, xcb_get_property(gX, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!c) continue;
    const auto* text = static_cast<const char*>(xcb_get_property_value(c.get()));
    const std::string wmClass(text, size_t(xcb_get_property_value_length(c.get())));
    std::string lower;
    for (char ch : wmClass) lower += char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    if (lower.find("qtx") != std::string::npos) return 0;
  }
  return 1;
}

int Pid(const char* id) {
  const std::vector<uint32_t> pid = Property32(xcb_window_t(std::strtoul(id, nullptr, 0)), "_NET_WM_PID");
  if (pid.empty()) return 1;
  std::printf("%u\n", unsigned(pid[0]));
  return 0;
}

int Active() {
  const std::vector<uint32_t> w = Property32(gScreen->root, "_NET_ACTIVE_WINDOW");
  if (w.empty() || w[0] == 0) return 1;
  std::printf("%u\n", unsigned(w[0]));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_screen_probe digest|count|pixel|frame|stack|active|pid|popup|save|differ|gone ...\n");
    return 2;
  }
  int number = 0;
  gX = xcb_connect(nullptr, &number);
  if (!gX || xcb_connection_has_error(gX)) {
    std::fprintf(stderr, "qtx_screen_probe: no display\n");
    return 2;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(gX));
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  gScreen = it.data;
  const std::string what = argv[1];
  int rc = 2;
  if (what == "digest" && argc == 3) rc = Digest(argv[2]);
  else if (what == "count" && argc == 3) rc = Count(argv[2]);
  else if (what == "pixel") rc = Pixel(argc - 2, argv + 2);
  else if (what == "frame" && argc == 3) rc = Frame(argv[2]);
  else if (what == "stack") rc = Stack();
  else if (what == "active") rc = Active();
  else if (what == "pid" && argc == 3) rc = Pid(argv[2]);
  else if (what == "popup" && argc == 3) rc = Popup(std::atoi(argv[2]));
  else if (what == "save" && argc == 4) rc = Save(argv[2], argv[3]);
  else if (what == "differ" && (argc == 4 || argc == 5)) rc = Differ(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  else if (what == "gone" && argc == 7) rc = Gone(argv[2], argv[3], argv[4], argv[5], argv[6]);
  xcb_disconnect(gX);
  return rc;
}
