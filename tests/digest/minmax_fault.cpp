// A select that clang 14 compiles to f32.max on WebAssembly: the fixture that
// shows Library.NoWebAssemblyMinOrMax finds one.
float ClampBelowAtZero(float x) { return x < 0.0f ? 0.0f : x; }
