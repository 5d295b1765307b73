// The single calls of the texture functions, in the interpreter's own
// fast-call form: reading three numbers and a few keywords and calling the
// single-point function costs about what the call itself costs, where the
// array form's broadcasting and casting cost microseconds. Only values
// whose float32 conversion is the one NumPy makes are read here; everything
// else (arrays, threads=, out=, an unknown keyword, a value of another type)
// goes to the array form, which gives the same bits and every error message.
#include "QORMoxSingle.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL qormox_single_ARRAY_API
#include <numpy/arrayobject.h>
#include <numpy/arrayscalars.h>

#include "QORMoxTextures.h"
#include "textures/Textures.h"

namespace py = pybind11;

namespace qormox {

using moxpreview::Kind;
using moxpreview::TextureSpec;

// One keyword parameter: a texture option outside the view.
struct Parameter {
    PyObject* name; // the keyword's, interned
    Kind kind;
    int low;
    int high;
    std::array<float, 3> value; // the default
};

struct SingleCall {
    std::string doc;
    const TextureSpec* texture;
    int axes;
    std::vector<Parameter> parameters;
    std::vector<std::string> options; // each parameter's option name
    PyObject* fallback;
    PyMethodDef method;
};

namespace {

// Integers NumPy and a C cast turn into the same float32 whatever their
// type: within 2^24 every one is exact.
constexpr long long kExactIntegers = 1LL << 24;

bool ReadInteger(PyObject* o, long long& out)
{
    int overflow = 0;
    if (PyLong_CheckExact(o)) {
        out = PyLong_AsLongLongAndOverflow(o, &overflow);
    } else if (PyArray_IsScalar(o, Integer)) {
        PyObject* index = PyNumber_Index(o);
        if (!index) return PyErr_Clear(), false;
        out = PyLong_AsLongLongAndOverflow(index, &overflow);
        Py_DECREF(index);
    } else {
        return false;
    }
    if (out == -1 && PyErr_Occurred()) return PyErr_Clear(), false;
    return overflow == 0;
}

// A number as NumPy casts it to float32: a Python or NumPy float, or an
// integer small enough to be exact.
bool ReadNumber(PyObject* o, float& out)
{
    if (PyFloat_Check(o)) { // float and numpy.float64
        out = static_cast<float>(PyFloat_AS_DOUBLE(o));
        return true;
    }
    if (PyArray_IsScalar(o, Float)) {
        out = PyArrayScalar_VAL(o, Float);
        return true;
    }
    long long n = 0;
    if (!ReadInteger(o, n) || n < -kExactIntegers || n > kExactIntegers) return false;
    out = static_cast<float>(n);
    return true;
}

bool ReadDirection(PyObject* o, float& out)
{
    if (PyUnicode_Check(o)) {
        const char* text = PyUnicode_AsUTF8(o);
        if (!text) return PyErr_Clear(), false;
        const char* at = std::strchr("xyz", text[0]);
        if (!at || text[0] == '\0' || text[1] != '\0') return false;
        out = static_cast<float>(at - "xyz");
        return true;
    }
    long long n = -1;
    if (!PyLong_CheckExact(o) || !ReadInteger(o, n) || n < 0 || n > 2) return false;
    out = static_cast<float>(n);
    return true;
}

bool ReadColor(PyObject* o, std::array<float, 3>& out)
{
    if (!(PyTuple_Check(o) || PyList_Check(o)) || PySequence_Fast_GET_SIZE(o) != 3) return false;
    PyObject** items = PySequence_Fast_ITEMS(o);
    for (std::size_t k = 0; k < 3; ++k)
        if (!ReadNumber(items[k], out[k])) return false;
    return true;
}

// The value of one keyword, or false where the array form must judge it.
bool ReadValue(const Parameter& p, PyObject* o, std::array<float, 3>& out)
{
    long long n = 0;
    switch (p.kind) {
    case Kind::Scalar: return ReadNumber(o, out[0]);
    case Kind::Integer:
        if (!PyLong_CheckExact(o) || !ReadInteger(o, n) || n < p.low || n > p.high) return false;
        out[0] = static_cast<float>(n);
        return true;
    case Kind::Switch:
        if (o != Py_True && o != Py_False) return false;
        out[0] = o == Py_True ? 1.0f : 0.0f;
        return true;
    case Kind::Direction: return ReadDirection(o, out[0]);
    case Kind::Color: return ReadColor(o, out);
    default: return false;
    }
}

int IndexOf(const SingleCall& call, PyObject* key)
{
    const auto& ps = call.parameters;
    for (std::size_t k = 0; k < ps.size(); ++k)
        if (ps[k].name == key) return static_cast<int>(k);
    for (std::size_t k = 0; k < ps.size(); ++k) {
        const int order = PyUnicode_Compare(ps[k].name, key);
        if (order == -1 && PyErr_Occurred()) return PyErr_Clear(), -1;
        if (order == 0) return static_cast<int>(k);
    }
    return -1;
}

constexpr std::size_t kMostParameters = 24;
using Keywords = std::array<std::array<float, 3>, kMostParameters>;

bool ReadKeywords(const SingleCall& call, PyObject* const* values, PyObject* names, Keywords& into)
{
    if (!names) return true;
    const Py_ssize_t count = PyTuple_GET_SIZE(names);
    for (Py_ssize_t k = 0; k < count; ++k) {
        const int at = IndexOf(call, PyTuple_GET_ITEM(names, k));
        if (at < 0) return false;
        const auto i = static_cast<std::size_t>(at);
        if (!ReadValue(call.parameters[i], values[k], into[i])) return false;
    }
    return true;
}

PyObject* Value(float v)
{
    PyObject* scalar = PyArrayScalar_New(Float);
    if (scalar) PyArrayScalar_ASSIGN(scalar, Float, v);
    return scalar;
}

PyObject* Colour(Text3DRGB c)
{
    npy_intp three = 3;
    PyObject* array = PyArray_SimpleNew(1, &three, NPY_FLOAT32);
    if (!array) return nullptr;
    auto* out = static_cast<float*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(array)));
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    return array;
}

// `nargs` counts the positional arguments exactly (the fast-call convention
// sets no flag bits in it).
PyObject* CallSingle(const SingleCall& call, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* names)
{
    float p[3] = {0.0f, 0.0f, 0.0f};
    bool single = nargs == call.axes;
    for (Py_ssize_t k = 0; single && k < nargs; ++k)
        single = ReadNumber(args[k], p[k]);
    Keywords values;
    if (single) {
        for (std::size_t k = 0; k < call.parameters.size(); ++k)
            values[k] = call.parameters[k].value;
        single = ReadKeywords(call, args + nargs, names, values);
    }
    if (!single)
        return PyObject_Vectorcall(call.fallback, args, static_cast<std::size_t>(nargs), names);
    try {
        const moxpreview::PointValues read{call.options.data(), values.data(),
                                           call.parameters.size()};
        const Text3DRGB c = call.texture->point(read, p[0], p[1], p[2]);
        return call.texture->scalar ? Value(c.r) : Colour(c);
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
}

// The keyword parameter of `option`, its default the texture's.
Parameter MakeParameter(const moxpreview::OptionSpec& option, const moxpreview::Value& value)
{
    std::array<float, 3> v{0.0f, 0.0f, 0.0f};
    if (const auto* c = std::get_if<Text3DRGB>(&value))
        v = {c->r, c->g, c->b};
    else if (const auto* f = std::get_if<float>(&value))
        v[0] = *f;
    else
        v[0] = static_cast<float>(std::get<int>(value));
    PyObject* name = PyUnicode_InternFromString(moxpreview::Identifier(option.name).c_str());
    if (!name) throw py::error_already_set();
    return {name, option.kind, option.min, option.max, v};
}

// The calls live as long as the process: the functions made from them may
// outlive the module's own teardown.
std::deque<SingleCall>& Calls()
{
    static auto* calls = new std::deque<SingleCall>;
    return *calls;
}

// Each function's own entry point, by its number among the calls: the
// function's `self` is then the extension module, as for any module
// function, so that it pickles by name (qormox.fbm) and names itself so.
using FastCall = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);
constexpr std::size_t kMostCalls = 16;

template <std::size_t K>
PyObject* CallNumbered(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* names)
{
    return CallSingle(Calls()[K], args, nargsf, names);
}

template <std::size_t... K>
constexpr std::array<FastCall, sizeof...(K)> Numbered(std::index_sequence<K...>)
{
    return {CallNumbered<K>...};
}

constexpr std::array<FastCall, kMostCalls> kCallers =
    Numbered(std::make_index_sequence<kMostCalls>());

// The extension module, the `self` of every single call.
PyObject* module_self = nullptr;

py::object MakeSingleCall(const std::string& name, const std::string& doc,
                          const py::object& fallback)
{
    const TextureSpec& texture = TextureOf(name);
    if (!texture.point) throw py::value_error(name + " has no single-point call");
    SingleCall call{doc, &texture, moxpreview::ReadsZ(texture) ? 3 : 2, {}, {}, nullptr, {}};
    const moxpreview::Values defaults = moxpreview::DefaultValues(texture);
    for (const moxpreview::OptionSpec& option : texture.options) {
        if (option.view) continue;
        call.parameters.push_back(MakeParameter(option, defaults.Get(option.name).value));
        call.options.push_back(option.name);
    }
    if (call.parameters.size() > kMostParameters)
        throw py::value_error(name + ": too many parameters");
    if (Calls().size() == kMostCalls) throw py::value_error("too many single calls");
    call.fallback = fallback.inc_ref().ptr();
    const std::size_t number = Calls().size();
    SingleCall& kept = Calls().emplace_back(std::move(call));
    kept.method = {kept.texture->identifier.c_str(),
                   reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(kCallers[number])),
                   METH_FASTCALL | METH_KEYWORDS, kept.doc.c_str()};
    const py::str module("qormox");
    PyObject* function = PyCFunction_NewEx(&kept.method, module_self, module.ptr());
    if (!function) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(function);
}

} // namespace

void AddSingleCalls(py::module_& m)
{
    if (_import_array() < 0) throw py::error_already_set();
    module_self = m.ptr();
    m.def("single_call", &MakeSingleCall, py::arg("name"), py::arg("doc"), py::arg("fallback"));
}

} // namespace qormox
