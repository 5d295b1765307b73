// The gradient noise's constant tables, inline, for the library's own
// sources: the permutation and the gradients as published, the layouts the
// evaluation reads (the permutation with its tail, the hashed gradient rows,
// the permutation pairs), and the gradient term of one lattice corner as
// defined, which the tests hold the evaluation to.
#pragma once

#include <cstdint>
#include <type_traits>

#include "shaders/ShadingMathImpl.h"

QOR_LANES_BEGIN

// Each of 0..255 exactly once. Indexed by a lattice coordinate's low eight bits.
// Sixteen entries a row, as the table is published.
// clang-format off
inline constexpr unsigned char NoisePermutation[256] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116,  70, 213,  69, 158,  33, 252,
      5,  82, 173, 133, 222, 139, 174,  27,   9,  71,  90, 246,  75, 130,  91, 191,
    169, 138,   2, 151, 194, 235,  81,   7,  25, 113, 228, 159, 205, 253, 134, 142,
    248,  65, 224, 217,  22, 121, 229,  63,  89, 103,  96, 104, 156,  17, 201, 129,
     36,   8, 165, 110, 237, 117, 231,  56, 132, 211, 152,  20, 181, 111, 239, 218,
    170, 163,  51, 172, 157,  47,  80, 212, 176, 250,  87,  49,  99, 242, 136, 189,
    162, 115,  44,  43, 124,  94, 150,  16, 141, 247,  32,  10, 198, 223, 255,  72,
     53, 131,  84,  57, 220, 197,  58,  50, 208,  11, 241,  28,   3, 192,  62, 202,
     18, 215, 153,  24,  76,  41,  15, 179,  39,  46,  55,   6, 128, 167,  23, 188,
    106,  34, 187, 140, 164,  73, 112, 182, 244, 195, 227,  13,  35,  77, 196, 185,
     26, 200, 226, 119,  31, 123, 168, 125, 249,  68, 183, 230, 177, 135, 160, 180,
     12,   1, 243, 148, 102, 166,  38, 238, 251,  37, 240, 126,  64,  74, 161,  40,
    184, 149, 171, 178, 101,  66,  29,  59, 146,  61, 254, 107,  42,  86, 154,   4,
    236, 232, 120,  21, 233, 209,  45,  98, 193, 114,  78,  19, 206,  14, 118, 127,
     48,  79, 147,  85,  30, 207, 219,  54,  88, 234, 190, 122,  95,  67, 143, 109,
    137, 214, 145,  93,  92, 100, 245,   0, 216, 186,  60,  83, 105,  97, 204,  52,
};
// clang-format on

// A unit gradient, padded to four floats so a row is one aligned 16-byte load.
struct alignas(16) NoiseGradient {
    float gx, gy, gz, unused;
};

// 256 unit vectors (lengths within 1 +- 0.000001 as six-place decimals), spread
// over the sphere: generated once by tools/gen_gradients.py (a shuffled
// Fibonacci sphere; rows 0, 1, 2, 52, 171, 178, 225 and 255 fixed) and stored
// as literals, so the field is the same in every process and on every target.
inline constexpr NoiseGradient NoiseGradients[256] = {
    {0.962313f, 0.145459f, -0.229772f, 0.0f},   {-0.973401f, 0.000099f, -0.229107f, 0.0f},
    {0.797917f, 0.486097f, 0.356424f, 0.0f},    {-0.711857f, -0.065975f, 0.699219f, 0.0f},
    {-0.793326f, 0.529306f, -0.300781f, 0.0f},  {0.126746f, -0.563397f, 0.816406f, 0.0f},
    {-0.833793f, -0.505186f, -0.222656f, 0.0f}, {-0.968463f, -0.190866f, -0.160156f, 0.0f},
    {0.289466f, 0.599628f, -0.746094f, 0.0f},   {-0.780087f, 0.485602f, 0.394531f, 0.0f},
    {-0.574141f, -0.605807f, -0.550781f, 0.0f}, {0.244676f, -0.155643f, 0.957031f, 0.0f},
    {-0.634684f, 0.659770f, -0.402344f, 0.0f},  {0.014223f, 0.839632f, -0.542969f, 0.0f},
    {-0.024507f, 0.529980f, 0.847656f, 0.0f},   {-0.202538f, 0.295603f, -0.933594f, 0.0f},
    {0.917051f, -0.057985f, -0.394531f, 0.0f},  {0.226837f, -0.923750f, -0.308594f, 0.0f},
    {0.168120f, -0.359262f, 0.917969f, 0.0f},   {-0.372921f, -0.216115f, 0.902344f, 0.0f},
    {0.367070f, -0.365284f, 0.855469f, 0.0f},   {0.864621f, -0.347069f, 0.363281f, 0.0f},
    {-0.533270f, -0.412994f, 0.738281f, 0.0f},  {0.739250f, -0.418829f, 0.527344f, 0.0f},
    {-0.392585f, -0.623856f, 0.675781f, 0.0f},  {-0.082416f, 0.702363f, -0.707031f, 0.0f},
    {0.565290f, 0.297101f, 0.769531f, 0.0f},    {0.834562f, -0.239576f, -0.496094f, 0.0f},
    {-0.047374f, -0.333931f, -0.941406f, 0.0f}, {0.405569f, 0.912653f, -0.050781f, 0.0f},
    {-0.538868f, 0.820357f, 0.191406f, 0.0f},   {0.455488f, 0.832116f, -0.316406f, 0.0f},
    {-0.088249f, 0.904165f, 0.417969f, 0.0f},   {0.520948f, 0.846038f, 0.113281f, 0.0f},
    {0.686801f, 0.508322f, -0.519531f, 0.0f},   {-0.818451f, 0.289878f, 0.496094f, 0.0f},
    {-0.289572f, 0.015475f, -0.957031f, 0.0f},  {0.823051f, 0.042083f, 0.566406f, 0.0f},
    {0.017194f, -0.195922f, 0.980469f, 0.0f},   {0.523408f, -0.614921f, 0.589844f, 0.0f},
    {0.112724f, 0.941903f, 0.316406f, 0.0f},    {0.873321f, -0.145706f, 0.464844f, 0.0f},
    {-0.300065f, -0.888311f, -0.347656f, 0.0f}, {-0.349458f, 0.144251f, 0.925781f, 0.0f},
    {0.375532f, 0.316499f, 0.871094f, 0.0f},    {-0.657649f, -0.739330f, 0.144531f, 0.0f},
    {-0.165834f, -0.772260f, 0.613281f, 0.0f},  {-0.263666f, 0.812753f, 0.519531f, 0.0f},
    {-0.287484f, 0.570241f, -0.769531f, 0.0f},  {-0.684275f, 0.667785f, 0.292969f, 0.0f},
    {-0.476816f, 0.875864f, -0.074219f, 0.0f},  {0.448008f, 0.678623f, -0.582031f, 0.0f},
    {0.606066f, 0.718808f, -0.340588f, 0.0f},   {0.853069f, 0.251786f, -0.457031f, 0.0f},
    {-0.887293f, 0.399494f, 0.230469f, 0.0f},   {0.263467f, -0.710657f, 0.652344f, 0.0f},
    {0.985444f, 0.101037f, 0.136719f, 0.0f},    {-0.626507f, 0.165145f, 0.761719f, 0.0f},
    {-0.574658f, -0.583130f, 0.574219f, 0.0f},  {0.715381f, 0.320113f, -0.621094f, 0.0f},
    {0.088302f, 0.000000f, 0.996094f, 0.0f},    {-0.781166f, -0.389052f, -0.488281f, 0.0f},
    {0.184048f, -0.187624f, -0.964844f, 0.0f},  {0.385126f, -0.895602f, 0.222656f, 0.0f},
    {-0.366748f, -0.926697f, 0.082031f, 0.0f},  {0.818734f, 0.450907f, -0.355469f, 0.0f},
    {-0.221485f, 0.941529f, 0.253906f, 0.0f},   {0.915209f, 0.354621f, -0.191406f, 0.0f},
    {0.655701f, 0.612549f, 0.441406f, 0.0f},    {-0.808811f, -0.586497f, 0.042969f, 0.0f},
    {-0.313701f, -0.724899f, -0.613281f, 0.0f}, {0.551587f, -0.768527f, 0.324219f, 0.0f},
    {-0.915150f, -0.398833f, -0.058594f, 0.0f}, {0.648830f, 0.460898f, 0.605469f, 0.0f},
    {0.827375f, 0.058509f, -0.558594f, 0.0f},   {-0.469884f, 0.577085f, -0.667969f, 0.0f},
    {0.321567f, 0.922191f, 0.214844f, 0.0f},    {0.058503f, 0.585452f, -0.808594f, 0.0f},
    {0.358670f, -0.479693f, -0.800781f, 0.0f},  {0.418506f, 0.825399f, 0.378906f, 0.0f},
    {0.176794f, 0.743857f, -0.644531f, 0.0f},   {-0.573959f, 0.783449f, -0.238281f, 0.0f},
    {-0.396275f, 0.676172f, 0.621094f, 0.0f},   {-0.224939f, -0.420626f, -0.878906f, 0.0f},
    {0.128928f, -0.808486f, -0.574219f, 0.0f},  {-0.411101f, 0.175528f, -0.894531f, 0.0f},
    {0.242999f, 0.199838f, -0.949219f, 0.0f},   {-0.042925f, -0.735851f, -0.675781f, 0.0f},
    {0.322400f, -0.820155f, -0.472656f, 0.0f},  {-0.983203f, 0.154195f, -0.097656f, 0.0f},
    {-0.105780f, -0.963456f, -0.246094f, 0.0f}, {0.128741f, 0.393753f, -0.910156f, 0.0f},
    {-0.639416f, 0.528318f, 0.558594f, 0.0f},   {-0.655323f, 0.754854f, 0.027344f, 0.0f},
    {0.680614f, -0.056388f, 0.730469f, 0.0f},   {-0.510989f, -0.084045f, -0.855469f, 0.0f},
    {-0.061299f, -0.473039f, 0.878906f, 0.0f},  {0.288279f, 0.708149f, 0.644531f, 0.0f},
    {-0.430488f, -0.384917f, -0.816406f, 0.0f}, {0.541058f, -0.467279f, -0.699219f, 0.0f},
    {-0.923200f, 0.193540f, 0.332031f, 0.0f},   {0.219402f, 0.849125f, 0.480469f, 0.0f},
    {0.559991f, -0.632470f, -0.535156f, 0.0f},  {-0.610257f, -0.243334f, -0.753906f, 0.0f},
    {-0.823241f, -0.189426f, 0.535156f, 0.0f},  {0.829753f, 0.550852f, -0.089844f, 0.0f},
    {0.694883f, 0.719027f, 0.011719f, 0.0f},    {-0.718720f, -0.684673f, -0.121094f, 0.0f},
    {0.795158f, 0.337346f, 0.503906f, 0.0f},    {0.368236f, -0.085624f, -0.925781f, 0.0f},
    {-0.598625f, 0.113350f, -0.792969f, 0.0f},  {-0.258806f, -0.045779f, 0.964844f, 0.0f},
    {0.992869f, -0.113913f, 0.035156f, 0.0f},   {-0.026686f, -0.999453f, 0.019531f, 0.0f},
    {0.336590f, 0.122922f, 0.933594f, 0.0f},    {-0.901066f, -0.008792f, 0.433594f, 0.0f},
    {0.889825f, -0.445730f, 0.097656f, 0.0f},   {0.053613f, -0.956980f, 0.285156f, 0.0f},
    {-0.212912f, -0.591950f, 0.777344f, 0.0f},  {-0.081676f, 0.303830f, 0.949219f, 0.0f},
    {0.717724f, 0.196698f, 0.667969f, 0.0f},    {0.327859f, 0.417118f, -0.847656f, 0.0f},
    {-0.895449f, -0.305047f, -0.324219f, 0.0f}, {0.248084f, -0.888202f, 0.386719f, 0.0f},
    {-0.983174f, 0.071803f, 0.167969f, 0.0f},   {-0.451193f, 0.736548f, -0.503906f, 0.0f},
    {-0.071870f, 0.051303f, -0.996094f, 0.0f},  {-0.722157f, -0.021143f, -0.691406f, 0.0f},
    {0.797587f, -0.543469f, 0.261719f, 0.0f},   {0.177964f, -0.392562f, -0.902344f, 0.0f},
    {-0.795459f, 0.388799f, -0.464844f, 0.0f},  {0.115332f, -0.826643f, 0.550781f, 0.0f},
    {-0.586720f, 0.349535f, -0.730469f, 0.0f},  {0.896954f, 0.435850f, 0.074219f, 0.0f},
    {-0.170625f, -0.605495f, -0.777344f, 0.0f}, {-0.069421f, -0.890721f, 0.449219f, 0.0f},
    {-0.738907f, -0.480222f, 0.472656f, 0.0f},  {0.944915f, 0.145961f, -0.292969f, 0.0f},
    {0.863847f, -0.378845f, -0.332031f, 0.0f},  {-0.155452f, -0.299314f, 0.941406f, 0.0f},
    {-0.504292f, 0.020854f, 0.863281f, 0.0f},   {0.922328f, 0.304194f, 0.238281f, 0.0f},
    {0.949979f, -0.240524f, 0.199219f, 0.0f},   {0.742971f, -0.229066f, 0.628906f, 0.0f},
    {0.292525f, 0.510495f, 0.808594f, 0.0f},    {-0.717954f, -0.578783f, -0.386719f, 0.0f},
    {-0.147826f, 0.988944f, -0.011719f, 0.0f},  {-0.783270f, -0.196397f, -0.589844f, 0.0f},
    {0.112778f, 0.656220f, 0.746094f, 0.0f},    {0.727287f, 0.637640f, -0.253906f, 0.0f},
    {-0.435965f, -0.881038f, -0.183594f, 0.0f}, {0.029634f, 0.812626f, 0.582031f, 0.0f},
    {-0.558951f, -0.828971f, -0.019531f, 0.0f}, {0.841933f, -0.512772f, -0.167969f, 0.0f},
    {0.517364f, -0.771119f, -0.371094f, 0.0f},  {0.431874f, -0.877851f, -0.207031f, 0.0f},
    {0.971937f, 0.233648f, -0.027344f, 0.0f},   {0.355321f, -0.552605f, 0.753906f, 0.0f},
    {-0.874289f, 0.484131f, -0.035156f, 0.0f},  {0.274057f, 0.937409f, -0.214844f, 0.0f},
    {-0.345562f, -0.194732f, -0.917969f, 0.0f}, {-0.239087f, 0.571286f, 0.785156f, 0.0f},
    {-0.473663f, -0.845625f, 0.246094f, 0.0f},  {0.777072f, -0.629400f, -0.003906f, 0.0f},
    {-0.157037f, -0.970378f, 0.183594f, 0.0f},  {0.954279f, -0.190356f, -0.230469f, 0.0f},
    {-0.274063f, 0.945511f, -0.175781f, 0.0f},  {0.194089f, -0.645965f, -0.738281f, 0.0f},
    {0.597137f, 0.684638f, -0.417969f, 0.0f},   {-0.014464f, 0.988222f, 0.152344f, 0.0f},
    {0.476241f, 0.691650f, 0.542969f, 0.0f},    {0.493538f, 0.860190f, -0.128427f, 0.0f},
    {0.772395f, 0.610334f, 0.175781f, 0.0f},    {-0.905368f, 0.219852f, -0.363281f, 0.0f},
    {0.676826f, 0.140264f, -0.722656f, 0.0f},   {0.317551f, -0.947267f, -0.042969f, 0.0f},
    {0.991468f, 0.019349f, -0.128906f, 0.0f},   {0.608348f, 0.743635f, 0.277344f, 0.0f},
    {-0.211056f, 0.211304f, 0.954361f, 0.0f},   {0.585918f, 0.795922f, -0.152344f, 0.0f},
    {0.566230f, -0.006829f, -0.824219f, 0.0f},  {-0.795725f, 0.591781f, 0.128906f, 0.0f},
    {-0.869100f, -0.327039f, 0.371094f, 0.0f},  {0.040933f, -0.541283f, -0.839844f, 0.0f},
    {-0.130633f, 0.718077f, 0.683594f, 0.0f},   {-0.404405f, 0.842673f, 0.355469f, 0.0f},
    {-0.845019f, 0.088606f, -0.527344f, 0.0f},  {0.605869f, -0.229581f, -0.761719f, 0.0f},
    {-0.953093f, -0.137717f, 0.269531f, 0.0f},  {0.187186f, -0.974832f, 0.121094f, 0.0f},
    {0.067534f, 0.991265f, -0.113281f, 0.0f},   {-0.271873f, -0.897341f, 0.347656f, 0.0f},
    {0.523519f, 0.508554f, -0.683594f, 0.0f},   {-0.177798f, 0.879516f, -0.441406f, 0.0f},
    {-0.347795f, -0.416775f, 0.839844f, 0.0f},  {-0.127823f, -0.149473f, -0.980469f, 0.0f},
    {-0.260313f, 0.752094f, -0.605469f, 0.0f},  {-0.460997f, -0.765300f, -0.449219f, 0.0f},
    {0.138921f, 0.914949f, -0.378906f, 0.0f},   {0.575487f, -0.436774f, 0.691406f, 0.0f},
    {0.105724f, -0.983836f, -0.144531f, 0.0f},  {-0.063097f, 0.958697f, -0.277344f, 0.0f},
    {0.549775f, 0.073971f, 0.832031f, 0.0f},    {-0.737797f, 0.245219f, -0.628906f, 0.0f},
    {-0.721314f, -0.620061f, 0.308594f, 0.0f},  {-0.121767f, 0.475782f, -0.871094f, 0.0f},
    {0.314759f, 0.818582f, -0.480469f, 0.0f},   {-0.379942f, 0.860320f, -0.339844f, 0.0f},
    {0.409764f, -0.770503f, 0.488281f, 0.0f},   {0.620329f, -0.777218f, -0.105469f, 0.0f},
    {-0.964914f, 0.021054f, -0.261719f, 0.0f},  {0.526506f, 0.326069f, -0.785156f, 0.0f},
    {-0.265888f, 0.378198f, 0.886719f, 0.0f},   {0.475145f, 0.523778f, 0.707032f, 0.0f},
    {-0.404491f, 0.379619f, -0.832031f, 0.0f},  {-0.548037f, 0.700555f, 0.457031f, 0.0f},
    {-0.861529f, -0.463579f, 0.207031f, 0.0f},  {0.436138f, 0.153341f, -0.886719f, 0.0f},
    {0.705153f, -0.381531f, -0.597656f, 0.0f},  {0.151515f, 0.018529f, -0.988281f, 0.0f},
    {0.123983f, 0.395277f, 0.910156f, 0.0f},    {-0.409048f, -0.567166f, -0.714844f, 0.0f},
    {-0.668269f, 0.342944f, 0.660156f, 0.0f},   {-0.547818f, -0.729155f, 0.410156f, 0.0f},
    {-0.912940f, 0.356163f, -0.199219f, 0.0f},  {-0.474872f, 0.032236f, -0.879464f, 0.0f},
    {0.677351f, -0.718015f, 0.160156f, 0.0f},   {-0.163957f, -0.843363f, -0.511719f, 0.0f},
    {-0.956448f, -0.272183f, 0.105469f, 0.0f},  {-0.239901f, -0.967325f, -0.082031f, 0.0f},
    {0.375278f, -0.673614f, -0.636719f, 0.0f},  {0.809076f, 0.479481f, 0.339844f, 0.0f},
    {-0.795598f, 0.099154f, 0.597656f, 0.0f},   {-0.356539f, -0.781680f, 0.511719f, 0.0f},
    {-0.956326f, 0.284659f, 0.066406f, 0.0f},   {-0.469385f, 0.507391f, 0.722656f, 0.0f},
    {-0.007929f, 0.232114f, -0.972656f, 0.0f},  {0.953218f, -0.030106f, 0.300781f, 0.0f},
    {0.899895f, 0.168249f, 0.402344f, 0.0f},    {0.553083f, -0.255538f, 0.792969f, 0.0f},
    {-0.464829f, 0.323416f, 0.824219f, 0.0f},   {0.022243f, -0.911744f, -0.410156f, 0.0f},
    {-0.696806f, -0.330229f, 0.636719f, 0.0f},  {0.728279f, -0.530665f, -0.433594f, 0.0f},
    {-0.627323f, -0.425340f, -0.652344f, 0.0f}, {-0.645440f, 0.512436f, -0.566406f, 0.0f},
    {0.200145f, 0.978449f, 0.050781f, 0.0f},    {-0.743362f, 0.654768f, -0.136719f, 0.0f},
    {0.422565f, -0.276015f, -0.863281f, 0.0f},  {0.743158f, -0.109131f, -0.660156f, 0.0f},
    {0.436579f, -0.095981f, 0.894531f, 0.0f},   {-0.998142f, -0.060805f, 0.003906f, 0.0f},
    {0.513133f, -0.856307f, 0.058594f, 0.0f},   {0.003411f, -0.699276f, 0.714844f, 0.0f},
    {0.695721f, -0.665827f, -0.269531f, 0.0f},  {0.022085f, 0.937830f, -0.346391f, 0.0f},
};

// ---- Table layout for evaluation --------------------------------------------
//
// The noise reduces each lattice index to its low eight bits once per axis and
// then adds at most three of them: a corner hash lies in 0..766. The two
// tables below are laid out so that no hash needs a mask and each corner
// costs one load after its hash:
// - kNoisePermutationTail repeats the permutation's first entry at 256, so the
//   upper index i + 1 of an axis (i in 0..255) is read without a mask;
// - kHashedGradients row h is NoiseGradients[NoisePermutation[h & 255]] for h in
//   0..767: the second permutation of the hash is looked up in advance, and
//   the corner at ix + 1 is the next row, one displacement away.
// Both are built at compile time from the tables above, so they cannot drift
// from them.
inline constexpr int kHashRows = 768;

struct PermutationTail {
    unsigned char entry[257];
};

struct HashedGradientTable {
    NoiseGradient row[kHashRows];
};

constexpr PermutationTail MakePermutationTail()
{
    PermutationTail t{};
    for (int i = 0; i < 257; ++i)
        t.entry[i] = NoisePermutation[i & 255];
    return t;
}

constexpr HashedGradientTable MakeHashedGradients()
{
    HashedGradientTable t{};
    for (int h = 0; h < kHashRows; ++h)
        t.row[h] = NoiseGradients[NoisePermutation[h & 255]];
    return t;
}

inline constexpr PermutationTail kNoisePermutationTail = MakePermutationTail();
inline constexpr HashedGradientTable kHashedGradients = MakeHashedGradients();

// The low eight bits of a lattice index: those of the two's-complement value,
// so negative indices wrap too (-1 becomes 255).
inline unsigned LowByte(int i) { return static_cast<unsigned>(i) & 255u; }

// i in 0..256.
inline unsigned Perm(unsigned i) { return kNoisePermutationTail.entry[i]; }

// hash in 0..767.
inline const NoiseGradient& GradientRow(unsigned hash) { return kHashedGradients.row[hash]; }

// A gradient's dot product with the offset, summed in this order; written
// once for a float and for a group of lanes (the batch functions) alike.
template <typename V> inline V Dot2(V gx, V gy, V fx, V fy) { return (gx * fx) + (gy * fy); }

template <typename V> inline V Dot3(V gx, V gy, V gz, V fx, V fy, V fz)
{
    return ((gx * fx) + (gy * fy)) + (gz * fz);
}

inline float Term1(unsigned hash, float fx) { return GradientRow(hash).gx * fx; }

inline float Term2(unsigned hash, float fx, float fy)
{
    const NoiseGradient& g = GradientRow(hash);
    return Dot2(g.gx, g.gy, fx, fy);
}

inline float Term3(unsigned hash, float fx, float fy, float fz)
{
    const NoiseGradient& g = GradientRow(hash);
    return Dot3(g.gx, g.gy, g.gz, fx, fy, fz);
}

// The noise's dimension as a compile-time count of axes: 1 to 3, or 0 for
// any other dimension, which has no lattice (every noise of it is 0).
template <int D> using AxisCount = std::integral_constant<int, D>;

// The one run-time switch on a dimension: run(AxisCount<D>()) with D the
// dimension in 1..3, AxisCount<0> for any other value. The single-point
// functions pass function objects whose call is always inlined; a lambda's
// may not be.
template <typename Run> QOR_NOISE_INLINE decltype(auto) WithAxisCount(int dimension, Run run)
{
    switch (dimension) {
    case 1: return run(AxisCount<1>());
    case 2: return run(AxisCount<2>());
    case 3: return run(AxisCount<3>());
    default: return run(AxisCount<0>());
    }
}

// The gradient term of corner (ix, iy, iz) at offset (fx, fy, fz); 0 for a
// dimension outside 1..3. The corner's gradient row is Perm[ix & 255],
// Perm[(ix + Perm[iy & 255]) & 255] or Perm[(ix + Perm[iy & 255] +
// Perm[iz & 255]) & 255]; reducing ix first leaves the low eight bits of the
// sums as they are. The noise forms the same hashes, sharing the permuted y
// and z indices between the corners of a cell.
struct LatticeGradientAt {
    int ix, iy, iz;
    float fx, fy, fz;
    template <int D> QOR_NOISE_INLINE float operator()(AxisCount<D>) const
    {
        if constexpr (D == 1) return Term1(LowByte(ix), fx);
        if constexpr (D == 2) return Term2(LowByte(ix) + Perm(LowByte(iy)), fx, fy);
        if constexpr (D == 3)
            return Term3((LowByte(ix) + Perm(LowByte(iy))) + Perm(LowByte(iz)), fx, fy, fz);
        return 0.0f;
    }
};

inline float LatticeGradient(int dimension, int ix, int iy, int iz, float fx, float fy, float fz)
{
    return WithAxisCount(dimension, LatticeGradientAt{ix, iy, iz, fx, fy, fz});
}

// Perm[i] and Perm[i + 1] in the low and high 16 bits of entry i (i in
// 0..255): one lookup gives a lattice index's permuted value and its
// successor's.
struct PermutationPairTable {
    std::int32_t entry[256];
};

constexpr PermutationPairTable MakePermutationPairs()
{
    PermutationPairTable t{};
    for (int i = 0; i < 256; ++i)
        t.entry[i] = kNoisePermutationTail.entry[i] | (kNoisePermutationTail.entry[i + 1] << 16);
    return t;
}

inline constexpr PermutationPairTable PermutationPairs = MakePermutationPairs();

QOR_LANES_END
