#pragma once

namespace engine {

// Long walks over the files (a search through every key, a check, a rebuild) ask this question
// between blocks; when the answer is yes they end with an EDBEngineError (Interrupted). The
// program points it at its quit request, so that a request to end the program is honoured even
// inside a long engine call. Null (the default): never interrupted.
using InterruptCheck = bool (*)();
void set_interrupt_check(InterruptCheck check);

// Engine-internal: throws when an interrupt was asked for.
void poll_interrupt();

}  // namespace engine
