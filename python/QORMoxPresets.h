// qormox.preset through the texture layer's preset reader: the folders,
// checks and messages of moxpreview.
#pragma once

#include <pybind11/pybind11.h>

namespace qormox {

// Adds read_preset(name, folder, user_folder) to the module: (identifier,
// values) of the preset, values by keyword name, or the reader's message.
void AddPresetReader(pybind11::module_& m);

} // namespace qormox
