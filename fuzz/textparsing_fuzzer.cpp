// The three text readers against the C library's own scan under a "C"
// locale, on arbitrary text: the same result and the same stored components
// (to the bit), and outputs that a scan does not reach keep their values.
// The process runs under a decimal-comma locale where one is installed, so a
// reader that followed the process's locale would differ.
#include <clocale>
#include <cstdio>
#include <initializer_list>
#include <locale.h>
#include <string>

#include "FuzzInput.h"
#include "shaders/QORMoxShading.h"

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

template <class... Outputs> int ScanInC(const char* text, const char* format, Outputs... outputs)
{
    const locale_t previous = uselocale(CLocale());
    const int n = std::sscanf(text, format, outputs...);
    uselocale(previous);
    return n;
}

// The blank-separated scan, then the comma-separated one when the first
// stores fewer than all components; the last result counts.
int ReferenceVector(const char* text, float* x, float* y, float* z)
{
    const int n = ScanInC(text, "%f %f %f", x, y, z);
    if (n >= 3) return n;
    return ScanInC(text, "%f,%f,%f", x, y, z);
}

int ReferenceColor(const char* text, float* r, float* g, float* b, float* a)
{
    const int n = ScanInC(text, "%f %f %f %f", r, g, b, a);
    if (n >= 4) return n;
    return ScanInC(text, "%f,%f,%f,%f", r, g, b, a);
}

// Distinct starting values, none of which a scan is likely to produce.
void Preset(float (&v)[4])
{
    const float start[4] = {-1.25e-7f, 3.5e30f, -7.75f, 1.0e-40f};
    for (int i = 0; i < 4; ++i)
        v[i] = start[i];
}

bool SameOutputs(const float (&a)[4], const float (&b)[4])
{
    for (int i = 0; i < 4; ++i)
        if (Bits(a[i]) != Bits(b[i])) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) break;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    // The text ends at its first NUL, as a C string does.
    const std::string text(reinterpret_cast<const char*>(in.Rest()), in.Remaining());
    const char* s = text.c_str();

    float got[4], want[4];
    Preset(got);
    Preset(want);
    int n = 0, m = 0;
    switch (mode % 4) {
    case 0:
        n = sscanfScalar(s, &got[0]);
        m = ScanInC(s, "%f", &want[0]);
        break;
    case 1:
        n = sscanfVector(s, &got[0], &got[1], &got[2]);
        m = ReferenceVector(s, &want[0], &want[1], &want[2]);
        break;
    case 2:
        n = sscanfColor(s, &got[0], &got[1], &got[2], &got[3]);
        m = ReferenceColor(s, &want[0], &want[1], &want[2], &want[3]);
        break;
    default:
        // Null texts and outputs are handed to the scan unchecked by the
        // callers; whatever the readers make of them, they must not crash.
        (void)sscanfScalar(nullptr, &got[0]);
        (void)sscanfScalar(s, nullptr);
        (void)sscanfVector(s, &got[0], nullptr, &got[2]);
        (void)sscanfColor(s, &got[0], &got[1], &got[2], nullptr);
        (void)sscanfColor(nullptr, nullptr, nullptr, nullptr, nullptr);
        return 0;
    }
    FUZZ_CHECK(n == m && SameOutputs(got, want),
               "mode=%d text=\"%s\" got %d (%a %a %a %a) want %d (%a %a %a %a)", mode % 4, s, n,
               got[0], got[1], got[2], got[3], m, want[0], want[1], want[2], want[3]);
    return 0;
}
