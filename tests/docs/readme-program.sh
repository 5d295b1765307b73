#!/bin/sh
# README's first program is examples/rock.cpp, word for word, and prints what
# README shows under it: the fenced block that starts with "// rock.cpp" and
# the next fenced block after it.
#
#   sh readme-program.sh README.md examples/rock.cpp PROGRAM SCRATCH
set -eu
[ $# -eq 4 ] || { echo "usage: $0 README SOURCE PROGRAM SCRATCH" >&2; exit 2; }
mkdir -p "$4"
# Block 1 is the program, block 2 its output.
awk -v code="$4/readme-code" -v output="$4/readme-output" '
    /^```/ {
        if (!inside) { inside = 1; first = 1; next }
        inside = 0
        if (block == 1) block = 2
        else if (block == 2) exit
        next
    }
    inside && first { first = 0; if (block == 0 && $0 == "// rock.cpp") block = 1 }
    inside && block == 1 { print > code }
    inside && block == 2 { print > output }
' "$1"
[ -f "$4/readme-code" ] || { echo "$1: no fenced block starting with // rock.cpp"; exit 1; }
[ -f "$4/readme-output" ] || { echo "$1: no fenced block of output after the rock.cpp one"; exit 1; }
diff -u "$2" "$4/readme-code" || { echo "$1: the rock.cpp shown differs from $2"; exit 1; }
"$3" >"$4/printed"
diff -u "$4/readme-output" "$4/printed" ||
    { echo "$1: the output shown under rock.cpp differs from what it prints"; exit 1; }
echo "README's rock.cpp is $2 and prints what README shows"
