// The program's one image operation engine. The texture generator, the
// effects and the tool windows all work on it; tests install a fresh one.
#pragma once

namespace qtx {

class TCal;

// The engine in use (the program's own, made on first use, unless a test installed one).
TCal& Cal();
// Installs an engine (nullptr puts the program's own back); the caller keeps ownership.
void SetCal(TCal* engine);

}  // namespace qtx
