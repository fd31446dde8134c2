// The pictures shipped for the clipart and frame codes, by the names that
// presets and tools store in their Map field. Cliparts lie in the program's
// Data\Cliparts folder (scrambled PNG pictures with alpha, read by the
// clipart scatter 995 and the clipart layer 996); frames and masks in
// Data\Textures (grey pictures: white keeps, black cuts; read by code 994,
// and "Frame001.jpg" is also the scatter's default mask).
#pragma once

#include <array>
#include <string_view>

namespace qtx {

inline constexpr std::array<std::string_view, 14> kShippedCliparts = {
    "Leaf01.cvx",  "Leaf02.cvx",   "Star01.cvx",   "Star02.cvx",      "Heart01.cvx",     "Flower01.cvx",
    "Flower02.cvx", "Drop01.cvx",  "Shell01.cvx",  "Snowflake01.cvx", "Butterfly01.cvx", "Bubble01.cvx",
    "Moon01.cvx",  "Cloud01.cvx"};

inline constexpr std::array<std::string_view, 8> kShippedFrames = {
    "Frame001.jpg", "Frame002.jpg", "Frame003.jpg", "Frame004.jpg",
    "Frame005.jpg", "Frame006.jpg", "Frame007.jpg", "Frame008.jpg"};

}  // namespace qtx
