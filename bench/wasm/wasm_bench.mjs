// WebAssembly against the native build on this machine, from one run:
// qor_point_bench's single-point and batch timings (ns a point, medians) of
// both builds, pinned to one core, and their ratios.
//   node bench/wasm/wasm_bench.mjs [NATIVE_BUILD [WASM_BUILD [CORE]]]
// defaults: build/bench (cmake --preset bench && cmake --build build/bench
// --target qor_point_bench) and build/wasm (cmake --workflow --preset wasm),
// the last core.
import { spawnSync } from 'node:child_process';
import { cpus } from 'node:os';
import { join } from 'node:path';

const [nativeBuild = 'build/bench', wasmBuild = 'build/wasm', core = String(cpus().length - 1)] =
  process.argv.slice(2);

// Row and variant -> ns a point.
function run(command, args) {
  const r = spawnSync('taskset', ['-c', core, command, ...args], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${command} failed: ${r.stderr || r.error}`);
  const times = new Map();
  for (const line of r.stdout.trim().split('\n')) {
    const [row, variant, ns] = line.split(' ');
    times.set(`${row} ${variant}`, Number(ns));
  }
  return times;
}

const native = run(join(nativeBuild, 'bench/wasm/qor_point_bench'), []);
const wasm = run(process.execPath, [join(wasmBuild, 'bench/wasm/qor_point_bench.js')]);

const targets = {
  'GNoise3D single': ['wasm / native', 2.5],
  'Fbm8 single': ['wasm / native', 2.5],
  'GNoise3D simd128': ['/ wasm single', 0.5],
  'Fbm8 simd128': ['/ wasm single', 0.5],
};
const rows = [];
for (const [key, ns] of wasm) {
  const [row, variant] = key.split(' ');
  const single = wasm.get(`${row} single`);
  const nativeNs = native.get(key);
  const ratio = variant === 'single' ? ns / nativeNs : ns / single;
  const [against, target] = targets[key] ?? [variant === 'single' ? 'wasm / native' : '/ wasm single', null];
  rows.push({
    row: `${row} ${variant}`,
    'wasm ns': ns.toFixed(2),
    'native ns': nativeNs === undefined ? '' : nativeNs.toFixed(2),
    ratio: `${ratio.toFixed(2)} ${against}`,
    target: target === null ? '' : `<= ${target}${ratio <= target ? '' : '  MISSED'}`,
  });
}
for (const [key, ns] of native) {
  if (!wasm.has(key)) rows.push({ row: `${key} (native)`, 'wasm ns': '', 'native ns': ns.toFixed(2), ratio: '', target: '' });
}
console.log(`pinned to core ${core}; ${cpus()[0].model}`);
console.table(rows);
