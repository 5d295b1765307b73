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
#include <vector>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL qormox_single_ARRAY_API
#include <numpy/arrayobject.h>
#include <numpy/arrayscalars.h>

#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"

namespace py = pybind11;

namespace qormox {

enum class Kind { Scalar, Integer, Switch, Direction, Color };

struct Parameter {
    PyObject* name; // interned
    std::string key;
    Kind kind;
    int low;
    int high;
    std::array<float, 3> value; // the default
};

constexpr std::size_t kMostParameters = 24;

struct SingleCall;

// The values of one call: the defaults, then its keywords.
struct SingleValues {
    const SingleCall* call;
    std::array<std::array<float, 3>, kMostParameters> value;
    const std::array<float, 3>& At(const char* key) const;
};

using Point = PyObject* (*)(const SingleValues&, float x, float y, float z);

struct SingleCall {
    std::string name;
    std::string doc;
    int axes;
    std::vector<Parameter> parameters;
    PyObject* fallback;
    Point point;
    PyMethodDef method;
};

const std::array<float, 3>& SingleValues::At(const char* key) const
{
    for (std::size_t k = 0; k < call->parameters.size(); ++k)
        if (call->parameters[k].key == key) return value[k];
    throw std::logic_error(call->name + " has no parameter " + key);
}

float Scalar(const SingleValues& v, const char* key) { return v.At(key)[0]; }
int Integer(const SingleValues& v, const char* key) { return static_cast<int>(v.At(key)[0]); }
Text3DRGB Color(const SingleValues& v, const char* key)
{
    const auto& c = v.At(key);
    return {c[0], c[1], c[2]};
}

// The library's parameter structures from a call's values, which the
// single-point functions below take apart again: the array and grid calls
// are bound by the texture layer instead, which has no single-point form.
QORFractalParameters Fractal(const SingleValues& p)
{
    return {Integer(p, "dimension"), Scalar(p, "octaves"), Scalar(p, "lacunarity"),
            Scalar(p, "gain")};
}

void Keys(const SingleValues& p, ColorCursor* keys)
{
    static const char* const colors[] = {"color0", "color1", "color2", "color3", "color4"};
    static const char* const positions[] = {"position0", "position1", "position2", "position3",
                                            "position4"};
    for (int k = 0; k < 5; ++k)
        keys[k] = {Color(p, colors[k]), Scalar(p, positions[k])};
}

QORMarbleParameters Marble(const SingleValues& p)
{
    QORMarbleParameters m{Fractal(p),
                          static_cast<unsigned char>(Integer(p, "turbulence")),
                          Scalar(p, "fade_size"),
                          {}};
    Keys(p, m.keys);
    return m;
}

QORRockParameters Rock(const SingleValues& p)
{
    return {Fractal(p), static_cast<unsigned char>(Integer(p, "turbulence")),
            Scalar(p, "fade_size"), Color(p, "color0"), Color(p, "color1")};
}

QORVeinParameters Vein(const SingleValues& p)
{
    QORVeinParameters v{Fractal(p),
                        static_cast<QORDirectionText3D>(Integer(p, "direction")),
                        Integer(p, "turbulence"),
                        Scalar(p, "noise_weight"),
                        Scalar(p, "fade_size"),
                        {}};
    Keys(p, v.keys);
    return v;
}

QORChessboardParameters Tiles(const SingleValues& p)
{
    static const char* const colors[] = {"tile_color1", "tile_color2", "tile_color3",
                                         "tile_color4"};
    static const char* const positions[] = {"tile_position1", "tile_position2", "tile_position3",
                                            "tile_position4"};
    QORChessboardParameters t{Scalar(p, "tile_size_x"), Scalar(p, "tile_size_y"),
                              Scalar(p, "edge_size_x"), Scalar(p, "edge_size_y"),
                              Scalar(p, "row_shift"),   Scalar(p, "blur"),
                              Color(p, "edge_color"),   {}};
    for (int k = 0; k < 4; ++k)
        t.tiles[k] = {Color(p, colors[k]), Scalar(p, positions[k])};
    return t;
}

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
    }
    return false;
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

bool ReadKeywords(const SingleCall& call, PyObject* const* values, PyObject* names,
                  SingleValues& into)
{
    if (!names) return true;
    const Py_ssize_t count = PyTuple_GET_SIZE(names);
    for (Py_ssize_t k = 0; k < count; ++k) {
        const int at = IndexOf(call, PyTuple_GET_ITEM(names, k));
        if (at < 0) return false;
        const auto i = static_cast<std::size_t>(at);
        if (!ReadValue(call.parameters[i], values[k], into.value[i])) return false;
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
    SingleValues values{&call, {}};
    if (single) {
        for (std::size_t k = 0; k < call.parameters.size(); ++k)
            values.value[k] = call.parameters[k].value;
        single = ReadKeywords(call, args + nargs, names, values);
    }
    if (!single)
        return PyObject_Vectorcall(call.fallback, args, static_cast<std::size_t>(nargs), names);
    try {
        return call.point(values, p[0], p[1], p[2]);
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
}

// ---- The single-point functions over the parameter structures -------------

PyObject* GNoisePoint(const SingleValues& v, float x, float y, float z)
{
    return Value(GNoise(Integer(v, "dimension"), x, y, z));
}

PyObject* NormalizeGNoisePoint(const SingleValues& v, float x, float y, float z)
{
    return Value(NormalizeGNoise(Integer(v, "dimension"), x, y, z));
}

template <float (*Sum)(int, float, float, float, float, float, float)>
PyObject* FractalPoint(const SingleValues& v, float x, float y, float z)
{
    const QORFractalParameters f = Fractal(v);
    return Value(Sum(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain));
}

PyObject* MarblePoint(const SingleValues& v, float x, float y, float z)
{
    const QORMarbleParameters m = Marble(v);
    const QORFractalParameters& f = m.fractal;
    const ColorCursor* k = m.keys;
    return Colour(MarbleShader(f.dimension, x, y, z, m.useTurbulence, f.octaves, f.lacunarity,
                               f.gain, m.fadeSize, k[0].color, k[0].position, k[1].color,
                               k[1].position, k[2].color, k[2].position, k[3].color, k[3].position,
                               k[4].color, k[4].position));
}

PyObject* RockPoint(const SingleValues& v, float x, float y, float z)
{
    const QORRockParameters r = qormox::Rock(v);
    const QORFractalParameters& f = r.fractal;
    return Colour(::Rock(f.dimension, x, y, z, r.useTurbulence, f.octaves, f.lacunarity, f.gain,
                         r.fadeSize, r.color0, r.color1));
}

template <Text3DRGB (*Bands)(int, QORDirectionText3D, float, float, float, int, float, float, float,
                             float, float, Text3DRGB, float, Text3DRGB, float, Text3DRGB, float,
                             Text3DRGB, float, Text3DRGB, float)>
PyObject* VeinPoint(const SingleValues& v, float x, float y, float z)
{
    const QORVeinParameters b = Vein(v);
    const QORFractalParameters& f = b.fractal;
    const ColorCursor* k = b.keys;
    return Colour(Bands(f.dimension, b.direction, x, y, z, b.useTurbulence, b.noiseWeight,
                        f.octaves, f.lacunarity, f.gain, b.fadeSize, k[0].color, k[0].position,
                        k[1].color, k[1].position, k[2].color, k[2].position, k[3].color,
                        k[3].position, k[4].color, k[4].position));
}

PyObject* ChessboardPoint(const SingleValues& v, float x, float y, float)
{
    const QORChessboardParameters t = Tiles(v);
    const ColorCursor* k = t.tiles;
    return Colour(Chessboard(x, y, t.tileSizeX, t.tileSizeY, t.edgeSizeX, t.edgeSizeY, t.rowShift,
                             t.blur, t.edgeColor, k[0].color, k[0].position, k[1].color,
                             k[1].position, k[2].color, k[2].position, k[3].color, k[3].position));
}

Point PointOf(const std::string& name)
{
    static const std::pair<const char*, Point> points[] = {
        {"gnoise", GNoisePoint},          {"normalize_gnoise", NormalizeGNoisePoint},
        {"fbm", FractalPoint<Fbm>},       {"turbulence", FractalPoint<Turbulence>},
        {"marble", MarblePoint},          {"rock", RockPoint},
        {"vein", VeinPoint<VeinPattern>}, {"vein_alternate", VeinPoint<VeinAlternateColorPattern>},
        {"chessboard", ChessboardPoint},
    };
    for (const auto& [n, point] : points)
        if (name == n) return point;
    throw py::value_error("unknown texture '" + name + "'");
}

Kind KindNamed(const std::string& kind)
{
    static const std::pair<const char*, Kind> kinds[] = {{"scalar", Kind::Scalar},
                                                         {"integer", Kind::Integer},
                                                         {"switch", Kind::Switch},
                                                         {"direction", Kind::Direction},
                                                         {"color", Kind::Color}};
    for (const auto& [n, k] : kinds)
        if (kind == n) return k;
    throw py::value_error("unknown parameter kind '" + kind + "'");
}

Parameter MakeParameter(const py::tuple& spec)
{
    const auto key = spec[0].cast<std::string>();
    Parameter p{nullptr,
                key,
                KindNamed(spec[1].cast<std::string>()),
                spec[2].is_none() ? 0 : spec[2].cast<int>(),
                spec[3].is_none() ? 0 : spec[3].cast<int>(),
                {0.0f, 0.0f, 0.0f}};
    if (!ReadValue(p, spec[4].ptr(), p.value))
        throw py::value_error("the default of " + key + " is not of its kind");
    p.name = PyUnicode_InternFromString(key.c_str());
    return p;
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

py::object MakeSingleCall(const std::string& name, int axes, const py::list& parameters,
                          const std::string& doc, const py::object& fallback)
{
    SingleCall call{name, doc, axes, {}, fallback.inc_ref().ptr(), PointOf(name), {}};
    if (parameters.size() > kMostParameters) throw py::value_error(name + ": too many parameters");
    for (const py::handle spec : parameters)
        call.parameters.push_back(MakeParameter(spec.cast<py::tuple>()));
    if (Calls().size() == kMostCalls) throw py::value_error("too many single calls");
    const std::size_t number = Calls().size();
    SingleCall& kept = Calls().emplace_back(std::move(call));
    kept.method = {kept.name.c_str(),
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
    m.def("single_call", &MakeSingleCall, py::arg("name"), py::arg("axes"), py::arg("parameters"),
          py::arg("doc"), py::arg("fallback"));
}

} // namespace qormox
