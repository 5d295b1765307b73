// Writes qormox.d.ts, the TypeScript declarations of the package in FOLDER,
// from the texture description that its qormox.wasm holds:
//   node write-types.mjs FOLDER
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const folder = process.argv[2];
const { load } = await import(pathToFileURL(join(folder, 'qormox.mjs')));
const qormox = await load();

const typeOf = {
  scalar: 'number',
  integer: 'number',
  switch: 'boolean',
  direction: "'x' | 'y' | 'z' | 0 | 1 | 2",
  color: 'Color',
};

const pascal = (name) => name[0].toUpperCase() + name.slice(1);
const comment = (lines, indent) =>
  `${indent}/**\n${lines.map((l) => `${indent} * ${l}`).join('\n')}\n${indent} */\n`;

let out = `// The declarations of qormox.mjs, written from the texture description of
// qormox.wasm by write-types.mjs. Do not edit.

/** A colour: red, green and blue, each rounded to a float. */
export type Color = readonly [number, number, number] | ArrayLike<number>;

/**
 * A regular grid of width x height points at z = z0: point (column, row) is
 * x = x0 + column * dx, y = y0 + row * dy, each sum in double rounded once to
 * float; results are written row by row.
 */
export interface Grid {
  x0: number;
  y0: number;
  z0?: number;
  dx: number;
  dy: number;
  width: number;
  height: number;
}

/**
 * A window of a grid: its columns column .. column + width - 1 of the rows
 * row .. row + height - 1, with the whole grid's bits.
 */
export interface Window {
  column: number;
  row: number;
  width: number;
  height: number;
}

export interface ParameterDescription {
  name: string;
  kind: 'scalar' | 'integer' | 'switch' | 'direction' | 'color';
  default: number | boolean | string | number[];
  help: string;
  min?: number;
  max?: number;
}

export interface TextureDescription {
  name: string;
  summary: string;
  /** Floats a point in the results: 1 (grey) or 3 (r, g, b). */
  channels: 1 | 3;
  readsZ: boolean;
  parameters: ParameterDescription[];
}

`;

const members = [];
for (const t of qormox.textures) {
  const params = `${pascal(t.name)}Parameters`;
  out += comment([`The parameters of ${t.name}: ${t.summary}. Each one defaults.`], '');
  out += `export interface ${params} {\n`;
  for (const p of t.parameters) {
    const range = p.kind === 'integer' ? `, ${p.min} to ${p.max}` : '';
    out += comment([`${p.help} (default ${JSON.stringify(p.default)}${range})`], '  ');
    out += `  ${p.name}?: ${typeOf[p.kind]};\n`;
  }
  out += '}\n\n';
  const points = t.readsZ ? 'x: Float32Array, y: Float32Array, z: Float32Array' : 'x: Float32Array, y: Float32Array';
  const what = t.channels === 1 ? 'one float a point' : 'r, g, b a point';
  members.push(
    comment([`${t.summary}, at the points (x[k], y[k]${t.readsZ ? ', z[k]' : ''}): ${what}.`], '  ') +
      `  ${t.name}: ((${points}, params?: ${params}) => Float32Array) & {\n` +
      comment([`${t.name} over the points of a grid (or of a window of it), row by row: ${what}.`], '    ') +
      `    grid(grid: Grid, params?: ${params}, window?: Window): Float32Array;\n  };\n`,
  );
}

out += `/** The textures of the loaded module and its lane paths. */
export interface Qormox {
  /** The texture description: every texture and its parameters. */
  readonly textures: TextureDescription[];
${members.join('')}  /** The lane paths this module and engine run ('plain', 'simd128'). */
  batchPaths(): string[];
  /** The path batch calls use now. */
  batchPath(): string;
  /** Puts every later call on the path ('best' for the fastest); the same bits on each. */
  setBatchPath(path: string): string;
}

/**
 * Loads qormox.wasm: from beside qormox.mjs, or from source (a URL, the bytes
 * or a compiled module).
 */
export function load(source?: string | URL | BufferSource | WebAssembly.Module): Promise<Qormox>;
`;
writeFileSync(join(folder, 'qormox.d.ts'), out);
