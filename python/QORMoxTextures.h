// The texture layer's description and preset reader as the Python package
// takes them: every texture's parameters (names, kinds, defaults, ranges,
// help), the batch calls bound from a dict of checked values, and presets
// read as moxpreview reads them.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "textures/Textures.h"

namespace qormox {

// The batch texture of the Python name `identifier` ("vein_alternate"), or
// ValueError.
const moxpreview::TextureSpec& TextureOf(const std::string& identifier);

// The batch calls of `texture` with the keyword values `given` (every
// parameter, by Python name, already of its kind); ValueError for a value
// outside its limits.
moxpreview::BatchCall BindKeywords(const moxpreview::TextureSpec& texture,
                                   const pybind11::dict& given);

// Adds textures(), read_preset(), user_presets_folder() to the module.
void AddTextures(pybind11::module_& m);

} // namespace qormox
