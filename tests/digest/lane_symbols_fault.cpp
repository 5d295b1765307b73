// An object like the kernels of one instruction set, with the fault the lane
// symbol check is there to find: an inline function outside the lane
// namespace, emitted out of line (its address is taken), so a weak definition
// that the linker might keep for every caller.
inline int SharedStep(int v) { return v + 1; }

namespace shading {
namespace avx2 {
extern int (*const kStep)(int);
int (*const kStep)(int) = SharedStep;
} // namespace avx2
} // namespace shading
