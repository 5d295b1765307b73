// The texture functions' single calls: a call whose coordinates are numbers
// (Python's or NumPy's scalars) and whose keywords are plain values calls the
// library's single-point function at once, with no array made; any other call
// goes to the package's array form, which checks and broadcasts.
#pragma once

#include <pybind11/pybind11.h>

namespace qormox {

// Adds single_call(name, axes, parameters, doc, fallback) to the module: it
// makes the function `name` of `axes` coordinates (2 or 3), whose keyword
// parameters are (name, kind, low, high, default) tuples, kind one of
// "scalar", "integer", "switch", "direction", "color". `doc` starts with the
// function's text signature; `fallback` takes every call the single path
// does not.
void AddSingleCalls(pybind11::module_& m);

} // namespace qormox
