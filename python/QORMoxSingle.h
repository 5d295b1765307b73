// The texture functions' single calls: a call whose coordinates are numbers
// (Python's or NumPy's scalars) and whose keywords are plain values calls the
// library's single-point function at once, with no array made; any other call
// goes to the package's array form, which checks and broadcasts.
#pragma once

#include <pybind11/pybind11.h>

namespace qormox {

// Adds single_call(name, doc, fallback) to the module: it makes the function
// of the batch texture `name` ("vein_alternate"), with the texture's
// coordinates (x, y and z, or x and y), keyword parameters and defaults, and
// its single-point call (TextureSpec::point). `doc` starts with the
// function's text signature; `fallback` takes every call the single path
// does not.
void AddSingleCalls(pybind11::module_& m);

} // namespace qormox
