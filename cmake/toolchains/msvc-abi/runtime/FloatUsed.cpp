// _fltused: the linker-visible marker of floating-point use that the compiler
// references from every object file using floating point.
extern "C" int _fltused = 0x9875;
