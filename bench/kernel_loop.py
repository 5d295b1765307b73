#!/usr/bin/python3
"""The group loop of one batch kernel: its instruction mix, and llvm-mca's
estimate of its cycles and busiest units.

    bench/kernel_loop.py build/bench/libQORMoxShaders.so.1 'avx2::NoiseKernel<' [--cpu znver3]

The loop taken is the longest backward jump in the function up to --span bytes
(the default fits the 3-D noise group of every x86 path; a wider span takes in
the scalar tail). Calls and jumps are left out of the estimate, which then
reads the loop as one straight block: the evaluation of one group. llvm-mca
14 knows Zen 3 (znver3) but not Zen 4 or 5, and no AMD core with AVX-512: for
those paths it prints the mix alone (--cpu none).
"""
import argparse
import collections
import re
import subprocess
import tempfile


def function_lines(library, pattern):
    listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-C", library],
                             capture_output=True, text=True, check=True).stdout
    body, inside = [], False
    for line in listing.splitlines():
        if re.match(r"^[0-9a-f]+ <", line):
            if inside:
                break
            inside = re.search(pattern, line) is not None
        elif inside:
            body.append(line)
    return body


def instructions(body):
    for line in body:
        m = re.match(r"\s*([0-9a-f]+):\s+(.*)", line)
        if m:
            text = re.sub(r"<[^>]*>", "", m.group(2).split("#")[0]).strip()
            yield int(m.group(1), 16), text


def longest_loop(body, span):
    best = None
    for address, text in instructions(body):
        m = re.match(r"j\w+\s+([0-9a-f]+)", text)
        if m:
            target = int(m.group(1), 16)
            if target < address and address - target <= span:
                if best is None or address - target > best[1] - best[0]:
                    best = (target, address)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("library")
    parser.add_argument("function", help="a regular expression over the demangled name")
    parser.add_argument("--cpu", default="znver3")
    parser.add_argument("--span", type=int, default=2500)
    args = parser.parse_args()
    body = function_lines(args.library, args.function)
    loop = longest_loop(body, args.span)
    if loop is None:
        raise SystemExit("no loop found")
    block = [text for address, text in instructions(body)
             if loop[0] <= address <= loop[1]
             and not re.match(r"(j|nop|call|cs |data16)", text)]
    mix = collections.Counter(text.split()[0] for text in block)
    print("loop %x-%x: %d instructions" % (loop[0], loop[1], len(block)))
    print(" ".join("%s:%d" % item for item in mix.most_common(32)))
    if args.cpu == "none":
        return
    with tempfile.NamedTemporaryFile("w", suffix=".s") as source:
        source.write("\n".join(block) + "\n")
        source.flush()
        iterations = 300
        report = subprocess.run(["llvm-mca-14", "-mcpu=" + args.cpu,
                                 "-iterations=%d" % iterations, source.name],
                                capture_output=True, text=True, check=True).stdout
    cycles = int(re.search(r"Total Cycles:\s+(\d+)", report).group(1))
    bound = re.search(r"Block RThroughput:\s+([\d.]+)", report).group(1)
    print("llvm-mca %s: %.1f cycles a group, throughput bound %s" %
          (args.cpu, cycles / iterations, bound))
    units = re.search(r"Resources:\n(.*?)\n\n", report, re.S).group(1).splitlines()
    pressure = report.split("Resource pressure per iteration:\n")[1].splitlines()[1].split()
    names = [unit.split("- ")[1] for unit in units]
    busiest = sorted(((float(p), n) for n, p in zip(names, pressure) if p != "-"), reverse=True)
    print("busiest units: " + " ".join("%s=%.1f" % (n, p) for p, n in busiest[:6]))


if __name__ == "__main__":
    main()
