#include "shell/command_line.h"

#include "text/text_codec.h"

namespace qtx {

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) {
    text += a;
    text += ' ';
    if (UpperCase(text).find(".EXE") != std::string::npos) text.clear();
  }
  return text;
}

std::string TrimRightBlanks(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(0, e));
}

}  // namespace qtx
