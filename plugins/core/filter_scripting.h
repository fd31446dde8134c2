// The 64-bit plug-in's scripting parameters on the host's side: what the
// host replays is read at Start, what it records is written at Finish,
// both through the host's descriptor procedures and suites.
#pragma once

#include "plugin_parameters.h"
#include "plugins/plugin_api.h"

namespace qtx::plugin {

// Start: first the descriptor the host's registry keeps under the
// plug-in's unique string (skipped without the host's suites), then the
// action descriptor in descriptorParameters, which is disposed of after
// reading. Whenever the host offers reading, ignoreSelection starts as
// false. Nothing read stops the run: a failed read leaves the values.
void ReadScriptParameters(PIFilterRecord& record, TParameters& parameters);

// Finish: a new action descriptor with the three parameters (ignS only
// when set) replaces the old one, recorded with the dialog optional; then
// the registry keeps them under the unique string for good.
void WriteScriptParameters(PIFilterRecord& record, const TParameters& parameters);

}  // namespace qtx::plugin
