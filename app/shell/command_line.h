// The command line of the main program (and of the launcher): the arguments
// joined with single blanks, so that a path with blanks that arrived split is
// whole again. Each time the joined text contains ".EXE" in any letter case
// it is emptied, so everything up to and including the last such argument is
// dropped. An argument is a program file when it ends in ".exe" (any letter
// case); a folder named "my.exe.files" is none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

// The joined text, with its trailing blank (as the rule builds it).
std::string JoinCommandLine(const std::vector<std::string>& args);
// The text without trailing blanks.
std::string TrimRightBlanks(std::string_view s);
// The files the command line names: the joined text when it is a file (a path
// split at its blanks) or when not every argument is one; else, with several
// arguments that each name a file, each of them.
std::vector<std::string> CommandLineFiles(const std::vector<std::string>& args,
                                          const std::function<bool(const std::string&)>& isFile);

}  // namespace qtx
