// qormox.write_image: images written by moxpreview's own writers.
#pragma once

#include <pybind11/pybind11.h>

namespace qormox {

// Adds write_image(path, pixels, format, depth, encoding, compression,
// threads) to the module.
void AddImageWriter(pybind11::module_& m);

} // namespace qormox
