#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>.

Each seed is a typical call or a known edge of its function, in the byte
layout that the target decodes. Inputs that once found a fault are kept in
the corpus beside these seeds and are not written by this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
NAN, INF = float("nan"), float("inf")


def f(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def i32(v):
    return struct.pack("<i", v)


def byte(*values):
    return bytes(values)


def dim(d):
    """The dimension byte: targets decode (b % 6) - 1."""
    return byte(d + 1)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def noise():
    write("noise", "dim1_half", dim(1) + f(-0.5, 0, 0, 0.25, 0.75, 1))
    write("noise", "dim2_fraction", dim(2) + f(0.3, 1.7, 9.0, -2.5, 0.5, 3))
    write("noise", "dim3_half", dim(3) + f(0.5, 0, 0, 1, 2, 3))
    write("noise", "dim3_general", dim(3) + f(12.34, -5.67, 0.89, 0.2, 0.6, 5))
    write("noise", "dim3_nan", dim(3) + f(NAN, 1.5, 2.5, NAN, 1, 0))
    write("noise", "dim2_inf_z", dim(2) + f(0.25, 0.75, INF, -INF, 0, 1))
    write("noise", "dim3_huge", dim(3) + f(3.0e38, -2147483648.0, 2147483520.0, 1e30, -1e30, 0))
    write("noise", "dim3_denormal", dim(3) + f(1e-45, -1e-40, 1.17e-38, 1e-45, 1e-44, 0))
    write("noise", "dim_other", dim(4) + f(0.5, 0.5, 0.5, 1, 1, 1))
    write("noise", "dim_negative", dim(-1) + f(0.5, 0.5, 0.5, 0, 0, 0))


def fractal():
    write("fractal", "fbm_typical", dim(3) + f(0.3, 1.7, -2.2, 6, 2, 0.5))
    write("fractal", "fractional_octaves", dim(3) + f(1.3, 0.7, 0.2, 2.5, 2.1, 0.6))
    write("fractal", "one_octave", dim(2) + f(0.3, 0.9, 0, 1, 2, 0.5))
    write("fractal", "tiny_octaves", dim(1) + f(0.75, 0, 0, 0.01, 2, 0.5))
    write("fractal", "negative_gain", dim(3) + f(0.3, 0.4, 0.5, 4, 2, -0.5))
    write("fractal", "zero_gain", dim(3) + f(0.3, 0.4, 0.5, 4, 2, 0))
    write("fractal", "huge_octaves", dim(3) + f(0.3, 0.4, 0.5, 3.0e38, 1.0001, 0.99))
    write("fractal", "infinite_octaves", dim(3) + f(0.3, 0.4, 0.5, INF, 2, 0.5))
    write("fractal", "nan_octaves", dim(3) + f(0.3, 0.4, 0.5, NAN, 2, 0.5))
    write("fractal", "origin", dim(3) + f(0, 0, 0, 5, 2, 0.5))
    write("fractal", "dim_other", dim(0) + f(0.3, 0.4, 0.5, 3, 2, 0.5))


def key(r, g, b, position):
    return f(r, g, b, position)


def ramp():
    black_white = key(0, 0, 0, 0) + key(1, 1, 1, 1) + key(0, 0, 0, 0) * 3
    # absent mask: bit k marks key k absent (position -1 in place of its float)
    write("ramp", "two_keys", byte(0b11100) + black_white + byte(255) + f(0.25))
    write("ramp", "below_range", byte(0b11100) + black_white + byte(255) + f(-0.5))
    write("ramp", "on_inner_key",
          byte(0) + key(1, 0, 0, 0) + key(0, 1, 0, 0.25) + key(0, 0, 1, 0.5)
          + key(1, 1, 0, 0.75) + key(0, 1, 1, 1) + byte(2) + f(0))
    write("ramp", "out_of_order",
          byte(0b10000) + key(1, 0, 0, 0) + key(0, 1, 0, 0.8) + key(0, 0, 1, 0.5)
          + key(1, 1, 1, 1) + key(0, 0, 0, 0) + byte(255) + f(0.6))
    write("ramp", "sharp_edge",
          byte(0b11000) + key(0, 0, 0, 0) + key(1, 0, 0, 0.5) + key(0, 0, 1, 0.5)
          + key(0, 0, 0, 0) * 2 + byte(255) + f(0.5))
    write("ramp", "nan_position",
          byte(0) + key(0, 0, 0, 0) + key(1, 0, 0, NAN) + key(0, 0, 1, 0.5)
          + key(0, 1, 0, 0.7) + key(1, 1, 1, 1) + byte(255) + f(0.6))
    write("ramp", "all_absent", byte(0b11111) + key(1, 1, 1, 0) * 5 + byte(255) + f(0.5))
    write("ramp", "nan_value", byte(0b11100) + black_white + byte(255) + f(NAN))


def texture(d, axis, x, y, z, flag, weight, octaves, lac, gain, fade, keys, absent=0):
    data = dim(d) + byte(axis) + f(x, y, z) + byte(flag & 255, flag >> 8)
    data += f(weight, octaves, lac, gain, fade) + byte(absent)
    for k, (color, position) in enumerate(keys):
        data += f(*color)
        if not absent & (1 << k):
            data += f(position)
    return data


RAMP = [((0.1, 0.1, 0.1), 0), ((0.8, 0.7, 0.6), 0.3), ((0.3, 0.3, 0.35), 0.6),
        ((0.9, 0.9, 0.9), 0.8), ((0.2, 0.1, 0.1), 1)]
BANDS = [((0.9, 0.9, 0.9), 0), ((1, 0, 0), 0.5), ((0, 1, 0), 0.5), ((0, 0, 1), 0.5),
         ((1, 1, 0), 0.5)]


def textures():
    write("textures", "marble_fbm", texture(3, 0, 0.3, 1.2, -0.7, 0, 1, 5, 2, 0.5, 10, RAMP))
    write("textures", "marble_turbulence",
          texture(3, 1, 2.3, 0.2, 0.7, 1, 0.5, 4.5, 2.2, 0.6, 6, RAMP))
    write("textures", "fade_blend", texture(3, 2, 0.4, 0.5, 0.6, 2, 2, 3, 2, 0.5, 2.5, RAMP))
    write("textures", "plane_bands", texture(3, 0, 2.75, 0, 0, 0, 0, 3, 2, 0.5, 10, BANDS, 0b00100))
    write("textures", "vein_turbulence_257",
          texture(2, 1, 0.3, 5.5, 0, 257, 3, 6, 2, 0.5, 10, BANDS))
    write("textures", "negative_weight", texture(3, 0, 0.5, 0.5, 0.5, 0, -40, 3, 2, 0.5, 10, BANDS))
    write("textures", "many_turns", texture(3, 2, 0, 0, 3.0e7, 0, 1, 2, 2, 0.5, 10, BANDS, 0b00010))
    write("textures", "no_alternates",
          texture(3, 0, 1.5, 0, 0, 0, 1, 2, 2, 0.5, 10, BANDS, 0b11110))
    write("textures", "nan_point", texture(3, 0, NAN, 0, 0, 1, 1, 3, 2, 0.5, 10, RAMP))
    write("textures", "odd_axis", texture(1, 255, 0.3, 0.2, 9.5, 0, 1, 3, 2, 0.5, 0, RAMP))


def chessboard(x, y, tiles, edges, shift, blur, count_mask=0b1100):
    data = f(x, y, tiles[0], tiles[1], edges[0], edges[1], shift, blur) + f(0.5, 0.5, 0.5)
    data += byte(count_mask)
    colors = [(0, 0, 0), (1, 1, 1), (1, 0, 0), (0, 0, 1)]
    for k, color in enumerate(colors):
        data += f(*color)
        if not count_mask & (1 << k):
            data += f(0)
    return data


def tiles():
    write("chessboard", "plain", chessboard(0.05, 0.05, (1, 1), (0, 0), 0, 0))
    write("chessboard", "edges", chessboard(0.1, 0.37, (1, 1), (0.2, 0.2), 0, 0))
    write("chessboard", "brick", chessboard(0.33, 0.15, (1, 1), (0.1, 0.1), 0.5, 0))
    write("chessboard", "blurred", chessboard(0.21, 0.43, (1, 2), (0.2, 0.3), 0.25, 0.3, 0))
    write("chessboard", "three_colours", chessboard(0.47, -0.31, (1, 1), (0.1, 0.1), 0, 0.8, 0b1000))
    write("chessboard", "huge_point", chessboard(3.0e38, -3.0e38, (1, 1), (0.1, 0.1), 0, 0))
    write("chessboard", "zero_sizes", chessboard(0.5, 0.5, (0, 0), (0, 0), 0, 0))
    write("chessboard", "big_tile_sum", chessboard(2.0e8, 2.0e8, (1, 1), (0, 0), 0, 0.1))
    write("colormodels", "red", f(1, 0, 0))
    write("colormodels", "teal", f(0.25, 0.75, 0.5))
    write("colormodels", "magenta_rose", f(1, 0, 0.5))
    write("colormodels", "grey", f(0.3, 0.3, 0.3))
    write("colormodels", "hue_120", f(120, 0.5, 1))
    write("colormodels", "hue_negative", f(-120, 0.5, 1))
    write("colormodels", "hue_huge", f(1.0e12, 0.5, 1))
    write("colormodels", "hue_nan", f(NAN, 0.5, 1))
    write("colormodels", "hue_360", f(360, 1, 1))
    write("colormodels", "hue_infinite", f(-INF, 0.7, 0.4))
    write("colormodels", "hue_tiny_negative", f(-1.4e-44, 1.4e-42, 0))


def spline(count, x, knots, any_count=None):
    data = byte(count) + (i32(any_count) if any_count is not None else b"") + f(x)
    for k in knots:
        data += f(k) + f(k, k * 0.5, 1 - k) + byte(int(abs(k) * 40) & 255)
    return data


def splines():
    write("splines", "four_knots", spline(4, 0.25, [0, 1, 2, 3]))
    write("splines", "four_knots_reversed", spline(4, -0.25, [0, 1, 2, 3]))
    write("splines", "span_start", spline(5, 0.5, [0, 0, 1, 0, 0]))
    write("splines", "end", spline(5, 1, [0.1, 0.7, 0.3, 0.9, 0.4]))
    write("splines", "minus_end", spline(5, -1, [0.1, 0.7, 0.3, 0.9, 0.4]))
    write("splines", "near_minus_end", spline(5, -0.99999994, [0.1, 0.7, 0.3, 0.9, 0.4]))
    write("splines", "beyond_range", spline(4, 5, [0, 1, 2, 3]))
    write("splines", "many_knots", spline(40, 0.61, [((k * 37) % 11) / 10 for k in range(40)]))
    write("splines", "nan", spline(6, NAN, [0, 1, 2, 3, 4, 5]))
    write("splines", "too_few", spline(3, 0.5, [1, 2, 3]))
    write("splines", "most_negative_count", spline(250, 0.5, [], any_count=-2**31))


def text(mode, s):
    return byte(mode) + s.encode("latin-1")


def textparsing():
    write("textparsing", "scalar", text(0, "0.5"))
    write("textparsing", "scalar_letters", text(0, "abc"))
    write("textparsing", "scalar_blank", text(0, " \t\n"))
    write("textparsing", "scalar_hex_inf", text(0, "0x1.8p3"))
    write("textparsing", "vector_blanks", text(1, "1.5\t-2e3\n0.25"))
    write("textparsing", "vector_commas", text(1, "1, 2,3"))
    write("textparsing", "vector_blank_comma", text(1, "1 ,2,3"))
    write("textparsing", "vector_two", text(1, "1 2"))
    write("textparsing", "vector_nan_inf", text(1, "nan(123) inf -INFINITY"))
    write("textparsing", "color_three", text(2, "0.1 0.2 0.3"))
    write("textparsing", "color_commas", text(2, "0.1,0.2,0.3,1e-46"))
    write("textparsing", "color_decimal_comma", text(2, "0,1 0,2 0,3 0,4"))
    write("textparsing", "nulls", text(3, "1 2 3 4"))


def catalog(messages, text, name=b""):
    return byte(1 if messages else 0, len(name)) + name + text


def catalogs():
    plain = b"# settings\nQuality = high\nInheritsFrom = BaseRendering\n\nSamples=16\n"
    write("catalog", "plain", catalog(False, plain))
    write("catalog", "messages", catalog(True, b"Title = Rendering\nEmpty =\n"))
    write("catalog", "escapes", catalog(False, b"Padded = \\sone space\\s\nPath = a\\\\b\\tc\n"))
    write("catalog", "malformed",
          catalog(False, b"no equals\n = empty key\nbad key = 1\nk = bad \\q escape\n"
                         b"trail = x\\\nnul = a\0b\nutf = \xff\xfe\nok = yes\n"))
    write("catalog", "bom_crlf", catalog(False, b"\xef\xbb\xbfFirst = 1\r\nSecond = 2\r\n"))
    write("catalog", "repeated", catalog(True, b"Key = one\nKey = two\n"))
    write("catalog", "utf8", catalog(True, "Name = caf\u00e9 \u6f22\U0001f600\n".encode()))
    write("catalog", "refused_name", catalog(False, b"A = 1\n", b"../F"))
    write("catalog", "other_name", catalog(False, b"A = 1\n", b"G"))
    write("catalog", "no_final_newline", catalog(False, b"Last = value"))


def graph(catalogs, start, key, operation):
    """catalogs: (kinds, parent, [(value, message)] * 3); parent 0 none,
    1..6 C0..C5, 7 a refused name; value/message 0 absent, 1 empty, 2 text."""
    data = byte(len(catalogs) - 1)
    for kinds, parent, keys in catalogs:
        data += byte(kinds, parent)
        for value, message in keys:
            data += byte(value, message)
    return data + byte(start, key, operation)


def configuration():
    keys = [(10, 10), (0, 0), (2, 1)]
    none = [(0, 0)] * 3
    chain = [(0, 2, none), (0, 3, none), (0, 0, keys)]
    for op, kind in enumerate(["string", "integer", "message", "reload"]):
        write("configuration", "grandparent_" + kind, graph(chain, 0, 0, op))
    write("configuration", "missing_everywhere", graph(chain, 0, 3, 0))
    write("configuration", "not_a_number", graph(chain, 0, 2, 1))
    write("configuration", "empty_message_in_child",
          graph([(0, 2, [(0, 1)] * 3), (0, 0, keys)], 0, 0, 2))
    write("configuration", "self_parent", graph([(0, 1, none)], 0, 0, 0))
    write("configuration", "self_parent_reload", graph([(0, 1, none)], 0, 0, 3))
    write("configuration", "cycle_of_three",
          graph([(0, 2, none), (0, 3, none), (0, 1, none)], 1, 1, 2))
    write("configuration", "cycle_found", graph([(0, 2, none), (0, 1, keys)], 0, 0, 0))
    write("configuration", "missing_parent", graph([(0, 6, none)], 0, 0, 3))
    write("configuration", "refused_parent", graph([(0, 7, none)], 0, 0, 0))
    write("configuration", "no_messages", graph([(2, 2, keys), (0, 0, keys)], 0, 0, 3))
    write("configuration", "missing_start", graph([(0, 0, keys)], 1, 0, 0))

def batch():
    """function, path, dimension, octaves, lacunarity, gain, flag byte, vein
    flag, direction, noise weight, fade size, five keys, then the points."""
    keys = f(0.1, 0.1, 0.2, 0, 0.8, 0.7, 0.6, 0.25, 0.3, 0.2, 0.1, 0.5,
             0.9, 0.9, 0.85, 0.75, 0.5, 0.4, 0.3, 1)

    def call(function, path, d, octaves, flag, points):
        head = byte(function, path) + dim(d) + f(octaves, 2, 0.5) + byte(flag)
        head += i32(2) + i32(2) + f(0.5, 10) + keys
        return head + byte(len(points)) + b"".join(f(*p) for p in points)

    ordinary = [(0.3 * k - 4.1, 1.7 - 0.2 * k, 0.05 * k * k) for k in range(17)]
    edges = ordinary[:7] + [(NAN, 0.5, 0.5), (INF, 1, 2), (3.0e9, -1, 0.5)] + ordinary[7:9]
    names = ["gnoise", "normalize", "fbm", "turbulence", "marble", "rock", "vein",
             "vein_alternate", "chessboard"]
    for function, name in enumerate(names):
        write("batch", name + "_ordinary", call(function, 0, 3, 8, 0, ordinary))
        write("batch", name + "_edges", call(function, 2, 3, 4, 1, edges))
    write("batch", "fbm_plain_2d", call(2, 0, 2, 6, 0, ordinary[:9]))
    write("batch", "fbm_off_lattice", call(2, 3, 3, 40, 0, ordinary[:8]))
    write("batch", "noise_none", call(0, 1, 3, 1, 0, []))


def http():
    host = b"Host: 127.0.0.1:8080\r\n"
    page = b"GET /?a=1&b=%41+c HTTP/1.1\r\n" + host + b"Sec-Fetch-Site: same-origin\r\n\r\n"
    form = (b"POST /api/presets HTTP/1.1\r\n" + host + b"Content-Type: application/"
            b"x-www-form-urlencoded;charset=UTF-8\r\nContent-Length: 13\r\n\r\nname=A&from=B")
    write("http", "page_whole", byte(255) + page)
    write("http", "page_bytewise", byte(0) + page)
    write("http", "form_pipelined", byte(6) + b"\r\n" + form + page + b"GET / HTTP/1.0\r\n\r\n")
    write("http", "folded", byte(3) + b"GET / HTTP/1.1\r\n" + host + b"X: a\r\n b\r\n\r\n")
    write("http", "two_lengths", byte(9) + b"POST / HTTP/1.1\r\n" + host +
          b"Content-Length: 1\r\nContent-Length: 1\r\n\r\nx")
    write("http", "chunked", byte(5) + b"POST / HTTP/1.1\r\n" + host +
          b"Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n")
    write("http", "many_lines", byte(63) + b"GET / HTTP/1.1\r\n" + host + b"A: 1\r\n" * 101 + b"\r\n")
    write("http", "absolute", byte(17) + b"GET http://127.0.0.1:8080?a=%00 HTTP/1.1\r\nHost: x\r\n\r\n")
    write("http", "bare_lf", byte(1) + b"GET / HTTP/1.1\n" + host + b"\n")


if __name__ == "__main__":
    noise()
    fractal()
    ramp()
    textures()
    tiles()
    splines()
    textparsing()
    catalogs()
    configuration()
    batch()
    http()
