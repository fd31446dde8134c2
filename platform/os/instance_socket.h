// Where the running main program listens for the command lines of later
// copies (its single instance): a local socket in a folder only the user can
// enter. The main program listens there; the launcher only asks whether
// someone does.
#pragma once

#include <filesystem>

namespace qtx {

// The socket's path: "qtx-pattern-loom-<uid>.sock" in the user's runtime
// folder, else "qtx.sock" in the work folder, else
// "qtx-pattern-loom-<uid>" in the temporary folder.
std::filesystem::path MainInstanceSocketPath();

// True when a program accepts connections on the socket, i.e. the main
// program runs. The connection is closed at once without a line, which the
// main program ignores.
bool MainInstanceListening();

}  // namespace qtx
