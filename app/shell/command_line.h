// The command line of the main program (and of the launcher): the arguments
// joined with single blanks, so that a path with blanks that arrived split is
// whole again. Each time the joined text contains ".EXE" in any letter case
// it is emptied, so everything up to and including the last such argument is
// dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qtx {

// The joined text, with its trailing blank (as the rule builds it).
std::string JoinCommandLine(const std::vector<std::string>& args);
// The text without trailing blanks.
std::string TrimRightBlanks(std::string_view s);

}  // namespace qtx
