#include "shell/command_line.h"

#include "text/text_codec.h"

namespace qtx {

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) {
    text += a;
    text += ' ';
    // An argument that is a program file drops everything up to it; ".exe"
    // inside a folder or file name ("my.exe.files") is no program file.
    const std::string upper = UpperCase(a);
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".EXE") == 0) text.clear();
  }
  return text;
}

std::vector<std::string> CommandLineFiles(const std::vector<std::string>& args,
                                          const std::function<bool(const std::string&)>& isFile) {
  const std::string joined = TrimRightBlanks(JoinCommandLine(args));
  if (joined.empty()) return {};
  if (isFile(joined)) return {joined};
  // The arguments after the last program file, each a file of its own.
  size_t first = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string upper = UpperCase(args[i]);
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".EXE") == 0) first = i + 1;
  }
  std::vector<std::string> files;
  for (size_t i = first; i < args.size(); ++i) {
    if (args[i].empty()) continue;
    if (!isFile(args[i])) return {joined};
    files.push_back(args[i]);
  }
  return files.size() > 1 ? files : std::vector<std::string>{joined};
}

std::string TrimRightBlanks(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(0, e));
}

}  // namespace qtx
