// The functions of the page that ASYNCIFY must instrument: every function
// from which a wait (emscripten_sleep, fd_sync and the other imports that
// ASYNCIFY knows to suspend) can be reached.
//
// Left to itself, ASYNCIFY takes every indirect call for one that may wait.
// The exception landing pads make nearly every call one (a call under a pad
// goes out through an invoke_* import and back in through the table), so
// most of the program would be instrumented for nothing: two fifths of the
// page's .wasm. This follows the calls instead, in two forms of the program:
// - IR.ll, the link-time optimizer's last module (llvm-dis'd), before code
//   generation made the landing pads. A direct call or invoke reaches its
//   callee; a call through a pointer reaches the functions whose address is
//   taken (referred to otherwise than as a callee: vtables, std::function,
//   function pointers; or left external, where the C library's few objects
//   built outside the IR could take it) and whose type matches the call's:
//   the same number of arguments, and each pointer to a class matching a
//   pointer to it or to a class that holds it (a derived class).
// - BUILT.wasm, the linked page with its function names, for what came
//   after: an invoke_* (or call_indirect) with a constant target reaches
//   that one function; dynCall_* and legalfunc$invoke_*, JavaScript's way in
//   and out of the table for the landing pads, reach every function of
//   their type; a function the IR does not name reaches through the table
//   the functions of its type that may be taken.
// No function is named by hand: a new wait anywhere is found like the old.
//   node tools/asyncify-only.mjs BUILT.wasm IR.ll LIST.txt
//     BUILT.wasm linked with -sASYNCIFY and --profiling-funcs; writes the
//     names for -sASYNCIFY_ONLY=@LIST.txt
//   node tools/asyncify-only.mjs --check PAGE.wasm IR.ll
//     PAGE.wasm linked with that list and --profiling-funcs; fails unless
//     every function that may wait is instrumented
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

const checking = process.argv[2] === '--check';
const [input, irFile, output] = process.argv.slice(checking ? 3 : 2);
if (!input || !irFile || (!checking && !output)) {
  console.error('usage: node tools/asyncify-only.mjs BUILT.wasm IR.ll LIST.txt\n' +
                '       node tools/asyncify-only.mjs --check PAGE.wasm IR.ll');
  process.exit(2);
}
const fail = (what) => {
  console.error(`tools/asyncify-only.mjs: ${input}: ${what}`);
  process.exit(1);
};
const bytes = fs.readFileSync(input);

// The imports that suspend, as emscripten 3.1.6 lists them by default.
const waits = new Set([
  'emscripten_sleep', 'emscripten_wget', 'emscripten_wget_data', 'emscripten_idb_load',
  'emscripten_idb_store', 'emscripten_idb_delete', 'emscripten_idb_exists',
  'emscripten_idb_load_blob', 'emscripten_idb_store_blob', 'SDL_Delay',
  'emscripten_scan_registers', 'emscripten_lazy_load_code', 'emscripten_fiber_swap',
  'fd_sync', '__wasi_fd_sync', '_emval_await', '_dlopen_js',
]);
const typeKey = ({ params, results }) => `${params.join(',')}:${results.join(',')}`;

// ---- the IR: who calls whom ----
// Types are compared as the IR writes them. A pointer to a named struct
// matches a pointer to the same struct or to one that holds it (a class
// and its bases; the linker gives isomorphic classes one name, which only
// widens the match); any other pointer matches any pointer.
const I32 = 0x7f, I64 = 0x7e, F32 = 0x7d, F64 = 0x7c;
const closing = { '(': ')', '{': '}', '[': ']', '<': '>' };
// The type at the start of `text` ('%"class.quib::Pc"* noundef %0').
const leadingType = (text) => {
  let at = 0;
  const balanced = () => {
    const open = text[at], close = closing[open];
    for (let depth = 0; at < text.length; at++) {
      if (text[at] === '"') at = text.indexOf('"', at + 1);
      else if (text[at] === open) depth++;
      else if (text[at] === close && --depth === 0) break;
    }
    at++;
  };
  if (text.startsWith('%"')) at = text.indexOf('"', 2) + 1;
  else if ('{[<'.includes(text[0])) balanced();
  else at = /^[%\w.$-]+/.exec(text)?.[0].length ?? 0;
  for (;;) {
    while (text[at] === '*') at++;
    if (!text.startsWith(' (', at)) break;
    at++;
    balanced();
  }
  return text.slice(0, at);
};
const splitTopLevel = (text) => {
  const parts = [];
  let depth = 0, start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"') i = text.indexOf('"', i + 1);
    else if ('({[<'.includes(c)) depth++;
    else if (')}]>'.includes(c)) depth--;
    else if (c === ',' && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  if (text.slice(start).trim()) parts.push(text.slice(start));
  return parts.map((part) => part.trim());
};
// The text up to the parenthesis that closes the one before it.
const closed = (text) => {
  let depth = 1, end = 0;
  for (; end < text.length && depth > 0; end++) {
    if (text[end] === '"') end = text.indexOf('"', end + 1);
    else if (text[end] === '(') depth++;
    else if (text[end] === ')') depth--;
  }
  return end;
};
const structName = (type) => {
  const match = /^%("(?:[^"])*"|[-\w.$]+)$/.exec(type);
  return match ? match[1].replace(/^"|"$/g, '').replace(/(\.base|\.\d+)+$/, '') : null;
};
const members = new Map();  // struct -> the structs it holds by value
const holds = (outer, inner, seen = new Set()) => {
  if (outer === inner) return true;
  if (seen.has(outer)) return false;
  seen.add(outer);
  return (members.get(outer) ?? []).some((member) => holds(member, inner, seen));
};
const sameType = (a, b) => {
  const pointerA = a.endsWith('*'), pointerB = b.endsWith('*');
  if (pointerA && pointerB) {
    const structA = structName(a.slice(0, -1)), structB = structName(b.slice(0, -1));
    return structA === null || structB === null || holds(structA, structB) || holds(structB, structA);
  }
  if (pointerA || pointerB) return (pointerA ? b : a) === 'i32';  // a pointer cast to an integer
  return a === b;
};
// The result's type: the last type before the callee or the name.
const resultType = (text) => {
  const last = text.trimEnd();
  if (last.endsWith('*')) return '*';
  return /(void|float|double|fp128|i\d+|\})$/.exec(last)?.[1] ?? '?';
};
const resultsMatch = (a, b) => (a === '*' || b === '*' ? a === b || a === 'i32' || b === 'i32' : a === b);
const functions = new Map();  // IR name -> { result, params, varargs, calls, pointerCalls }
const taken = new Set();      // IR names referred to otherwise than as a callee
const symbol = '@("(?:[^"\\\\]|\\\\.)*"|[-\\w.$]+)';
const reference = new RegExp(symbol, 'g');
const defining = new RegExp(`^(define|declare)\\b(.*?)${symbol}\\((.*)$`);
const callee = new RegExp(`(?:\\bbitcast \\([^@]*@|[@%])${symbol.slice(1)}(?:\\(| to [^)]*\\)\\()`);
const importNames = new Map();  // attribute group -> the import name it gives
let current = null;
for (const line of fs.readFileSync(irFile, 'utf8').split('\n')) {
  let rest = line;
  const definition = defining.exec(line);
  const attributeLine = /^attributes #(\d+) = \{.*"wasm-import-name"="([^"]+)"/.exec(line);
  if (attributeLine) {
    importNames.set(attributeLine[1], attributeLine[2]);
    continue;
  }
  const typeLine = /^%("(?:[^"])*"|[-\w.$]+) = type (<?\{.*\}>?)\s*$/.exec(line);
  if (typeLine) {
    const inside = typeLine[2].replace(/^<?\{\s*|\s*\}>?$/g, '');
    members.set(structName(`%${typeLine[1]}`),
      splitTopLevel(inside).filter((member) => !member.endsWith('*')).map(structName).filter(Boolean));
    continue;
  }
  if (definition) {
    const [, kind, before, irName, after] = definition;
    const end = closed(after);
    const params = splitTopLevel(after.slice(0, end - 1));
    const varargs = params.at(-1) === '...';
    current = {
      result: resultType(before),
      params: params.filter((p) => p !== '...').map(leadingType),
      varargs,
      calls: new Set(),
      pointerCalls: [],
      defined: kind === 'define',
      internal: /\b(internal|private)\b/.test(before),
    };
    functions.set(irName, current);
    if (kind === 'declare') {
      current.attributes = /#(\d+)\s*$/.exec(after.slice(end))?.[1];
      current = null;
      continue;
    }
    rest = after.slice(end);
  } else if (current && /^\s*(%\S+ = )?(tail |musttail |notail )?(call|invoke)\b/.test(line) && !/\b(call|invoke)\b[^@%]*\basm\b/.test(line)) {
    const keyword = /\b(call|invoke)\b/.exec(line);
    const call = callee.exec(line.slice(keyword.index));
    if (!call) fail(`an IR call this reader cannot read: ${line.trim().slice(0, 120)}`);
    const start = keyword.index + call.index;
    if (call[0].startsWith('%')) {
      // A call through a pointer: its result type is what comes before the
      // callee (an explicit function type, as for varargs, says no more than
      // the arguments), its parameters' types the arguments'.
      const before = line.slice(keyword.index + keyword[0].length, start).replace(/\s*\([^()]*\)\*?\s*$/, '');
      const after = line.slice(start + call[0].length);
      const args = splitTopLevel(after.slice(0, closed(after) - 1)).map(leadingType);
      current.pointerCalls.push({ result: resultType(before), args });
    } else {
      current.calls.add(call[1]);
      rest = line.slice(0, start) + line.slice(start + call[0].length);
    }
  }
  for (const [, irName] of rest.matchAll(reference)) taken.add(irName);
}
const unquote = (irName) => (irName.startsWith('"') ? JSON.parse(irName) : irName);
// What a call through a pointer can reach: the functions whose address the
// IR takes. (Those it leaves external could have theirs taken by the C
// library's few objects built outside it: checked below.)
const takenFunctions = [...taken].filter((irName) => functions.get(irName)?.defined);
const mayBeCalledBy = (site, irName) => {
  const callee = functions.get(irName);
  if (!resultsMatch(site.result, callee.result)) return false;
  if (callee.varargs ? site.args.length < callee.params.length : site.args.length !== callee.params.length) return false;
  return callee.params.every((param, i) => sameType(site.args[i], param));
};

// Which IR functions may wait: by direct calls, and by calls through
// pointers to the functions above of their type.
const irWaits = new Set();
const irCallers = new Map();
const irCalledBy = (callee, caller) => {
  if (!irCallers.has(callee)) irCallers.set(callee, new Set());
  irCallers.get(callee).add(caller);
};
// An import waits by the name it is imported as: EM_ASYNC_JS imports its
// functions as __asyncjs__NAME, and the name section calls them NAME.
const waitsAs = (name) => waits.has(name) || name.startsWith('__asyncjs__');
for (const [irName, info] of functions) {
  if (!info.defined && (waitsAs(unquote(irName)) || waitsAs(importNames.get(info.attributes) ?? ''))) {
    irWaits.add(irName);
  }
  for (const callee of info.calls) irCalledBy(callee, irName);
  for (const site of info.pointerCalls) {
    for (const candidate of takenFunctions) if (mayBeCalledBy(site, candidate)) irCalledBy(candidate, irName);
  }
}
const irMayWait = new Set();
const irPending = [...irWaits];
while (irPending.length > 0) {
  for (const caller of irCallers.get(irPending.pop()) ?? []) {
    if (!irMayWait.has(caller)) {
      irMayWait.add(caller);
      irPending.push(caller);
    }
  }
}
// The same names as the name section spells them.
const defined = [...functions.keys()].filter((irName) => functions.get(irName).defined);
const cxxfilt = ['/usr/lib/llvm-14/bin/llvm-cxxfilt'].find((path) => fs.existsSync(path)) ?? 'llvm-cxxfilt';
const demangled = execFileSync(cxxfilt, {
  input: defined.map(unquote).join('\n') + '\n',
  maxBuffer: 1 << 26,
}).toString().split('\n');
const irNamed = new Set(demangled.slice(0, defined.length));
const irTakenNames = new Set(defined.map((irName, i) => (taken.has(irName) ? demangled[i] : null)).filter(Boolean));
// An external function that may wait is one JavaScript calls (exported) or
// one whose address code outside the IR could take, which is not handled.
const externalWaiting = defined.map((irName, i) =>
  (irMayWait.has(irName) && !functions.get(irName).internal && !taken.has(irName) ? demangled[i] : null)).filter(Boolean);
const irWaitNames = new Set([...irWaits].map(unquote));
const irWaitingNames = new Set(defined.map((irName, i) => (irMayWait.has(irName) ? demangled[i] : null)).filter(Boolean));

// ---- the linked page ----
let at = 0;
const u32 = () => {
  let value = 0, shift = 0, byte;
  do {
    byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
  } while (byte & 0x80);
  return value;
};
const s32 = () => {
  let value = 0, shift = 0, byte;
  do {
    byte = bytes[at++];
    value |= (byte & 0x7f) << shift;
    shift += 7;
  } while (byte & 0x80);
  return shift < 32 && (byte & 0x40) ? value | (-1 << shift) : value;
};
const skipLeb = () => {
  while (bytes[at++] & 0x80);
};
const name = () => {
  const length = u32();
  const text = bytes.toString('utf8', at, at + length);
  at += length;
  return text;
};
const valueTypes = () => {
  const count = u32();
  const list = [...bytes.subarray(at, at + count)];
  at += count;
  return list;
};

const types = [];          // { params, results }, value types as bytes
const functionTypes = [];  // the type of each function, imports first
let imported = 0;
const table = new Map();   // table slot -> function
const bodies = [];         // [start, end) of each defined function's code
const names = new Map();   // function -> name
const exported = new Set(); // exported functions

if (bytes.readUInt32LE(0) !== 0x6d736100) fail('not a WebAssembly module');
at = 8;
while (at < bytes.length) {
  const id = bytes[at++];
  const size = u32();
  const end = at + size;
  if (id === 1) {
    for (let count = u32(); count > 0; count--) {
      if (bytes[at++] !== 0x60) fail('a type that is not a function type');
      const params = valueTypes();
      types.push({ params, results: valueTypes() });
    }
  } else if (id === 2) {
    for (let count = u32(); count > 0; count--) {
      name();
      name();
      const kind = bytes[at++];
      if (kind === 0) {
        functionTypes.push(u32());
        imported++;
      } else if (kind === 1 || kind === 2) {
        if (kind === 1) at++;
        if (bytes[at++] & 1) skipLeb();
        skipLeb();
      } else if (kind === 3) {
        at += 2;
      } else {
        fail('an import of an unknown kind');
      }
    }
  } else if (id === 3) {
    for (let count = u32(); count > 0; count--) functionTypes.push(u32());
  } else if (id === 7) {
    for (let count = u32(); count > 0; count--) {
      name();
      const kind = bytes[at++];
      const index = u32();
      if (kind === 0) exported.add(index);
    }
  } else if (id === 9) {
    for (let count = u32(); count > 0; count--) {
      if (u32() !== 0 || bytes[at++] !== 0x41) fail('a table segment of a kind this reader does not know');
      let slot = s32();
      if (bytes[at++] !== 0x0b) fail('a table segment of a kind this reader does not know');
      for (let entries = u32(); entries > 0; entries--) table.set(slot++, u32());
    }
  } else if (id === 10) {
    for (let count = u32(); count > 0; count--) {
      const length = u32();
      bodies.push([at, at + length]);
      at += length;
    }
  } else if (id === 0 && name() === 'name') {
    while (at < end) {
      const kind = bytes[at++];
      const stop = u32() + at;
      if (kind === 1) {
        for (let count = u32(); count > 0; count--) {
          const index = u32();
          names.set(index, name());
        }
      }
      at = stop;
    }
  }
  at = end;
}
if (names.size === 0) fail('no function names (link it with --profiling-funcs)');

// The name section names the imports too (their fields are minified); one
// with an i64 in it is legalimport$..., and legalfunc$invoke_* calls it for
// the code. An invoke's name spells its target's type: invoke_vij is
// void (i32, i64).
const letters = { i: I32, j: I64, f: F32, d: F64 };
const roles = new Map();  // function -> { wait } or { invoke: type key }
for (const [index, fullName] of names) {
  const plain = fullName.replace(/^legal(import|func)\$/, '');
  const invoke = /^invoke_([vijfd])([ijfd]*)$/.exec(plain);
  if (index < imported && (waitsAs(plain) || irWaitNames.has(plain))) {
    roles.set(index, { wait: true });
  } else if (invoke && (index < imported || fullName.startsWith('legalfunc$'))) {
    const params = [...invoke[2]].map((letter) => letters[letter]);
    roles.set(index, { invoke: typeKey({ params, results: invoke[1] === 'v' ? [] : [letters[invoke[1]]] }) });
  }
}
const reachesEveryOfType = (index) => /^(legalstub\$)?dynCall_|^legalfunc\$invoke_/.test(names.get(index) ?? '');

// ---- what each function calls ----
// The operand stack is followed to tell which call targets are constants.
const unary = (op) => op === 0x45 || op === 0x50 || (op >= 0x67 && op <= 0x69) ||
  (op >= 0x79 && op <= 0x7b) || (op >= 0x8b && op <= 0x91) || (op >= 0x99 && op <= 0x9f) ||
  (op >= 0xa7 && op <= 0xc4);
const binary = (op) => (op >= 0x46 && op <= 0x4f) || (op >= 0x51 && op <= 0x66) ||
  (op >= 0x6a && op <= 0x78) || (op >= 0x7c && op <= 0x8a) || (op >= 0x92 && op <= 0x98) ||
  (op >= 0xa0 && op <= 0xa6);
// 0xfc instructions 0 to 17: immediates, operands taken, results.
const prefixed = [[0, 1, 1], [0, 1, 1], [0, 1, 1], [0, 1, 1], [0, 1, 1], [0, 1, 1], [0, 1, 1], [0, 1, 1],
  [2, 3, 0], [1, 0, 0], [2, 3, 0], [1, 3, 0], [2, 3, 0], [1, 0, 0], [2, 3, 0], [1, 2, 1], [1, 0, 1],
  [1, 3, 0]];

const calls = bodies.map(([start, end], body) => {
  const direct = new Set();
  const slots = new Set();
  const dynamic = new Set();
  const globalsRead = new Set();
  const stack = [];  // each value: the i32 constant it is, or null
  const blockType = () => {
    const type = s32();
    if (type === -64) return { params: 0, results: 0 };
    if (type < 0) return { params: 0, results: 1 };
    return { params: types[type].params.length, results: types[type].results.length };
  };
  const frames = [{ height: 0, params: 0, results: types[functionTypes[imported + body]].results.length }];
  const frame = () => frames[frames.length - 1];
  const pop = (count = 1) => {
    stack.length = Math.max(frame().height, stack.length - count);
  };
  const push = (count = 1) => {
    for (let i = 0; i < count; i++) stack.push(null);
  };
  const target = () => (stack.length > frame().height ? stack.pop() : null);
  const byTable = (slot, key) => {
    if (slot === null) dynamic.add(key);
    else slots.add(slot);
  };
  at = start;
  for (let groups = u32(); groups > 0; groups--) {
    skipLeb();
    at++;
  }
  while (at < end) {
    const op = bytes[at++];
    if (op === 0x10) {
      const callee = u32();
      const { params, results } = types[functionTypes[callee]];
      const role = roles.get(callee);
      if (role?.invoke) {
        pop(params.length - 1);  // the slot is the first operand, under the others
        byTable(target(), role.invoke);
      } else {
        pop(params.length);
      }
      direct.add(callee);
      push(results.length);
    } else if (op === 0x11) {
      const type = types[u32()];
      skipLeb();
      byTable(target(), typeKey(type));
      pop(type.params.length);
      push(type.results.length);
    } else if (op === 0x02 || op === 0x03 || op === 0x04) {
      if (op === 0x04) pop();
      const { params, results } = blockType();
      frames.push({ height: stack.length - params, params, results });
    } else if (op === 0x05) {
      stack.length = frame().height;
      push(frame().params);
    } else if (op === 0x0b) {
      stack.length = frame().height;
      push(frames.pop().results);
      if (frames.length === 0 && at !== end) fail('a function that ends before its end');
    } else if (op === 0x00 || op === 0x0c || op === 0x0f) {
      if (op === 0x0c) skipLeb();
      stack.length = frame().height;
    } else if (op === 0x0d) {
      skipLeb();
      pop();
    } else if (op === 0x0e) {
      for (let targets = u32() + 1; targets > 0; targets--) skipLeb();
      stack.length = frame().height;
    } else if (op === 0x01) {
      // nop
    } else if (op === 0x1a) {
      pop();
    } else if (op === 0x1b || op === 0x1c) {
      if (op === 0x1c) at += u32();
      pop(3);
      push();
    } else if (op === 0x20 || op === 0x23) {
      const index = u32();
      if (op === 0x23) globalsRead.add(index);
      push();
    } else if (op === 0x21 || op === 0x24) {
      skipLeb();
      pop();
    } else if (op === 0x22 || op === 0x25) {
      skipLeb();
      pop();
      push();
    } else if (op === 0x26) {
      skipLeb();
      pop(2);
    } else if (op >= 0x28 && op <= 0x3e) {
      skipLeb();
      skipLeb();
      pop(op <= 0x35 ? 1 : 2);
      if (op <= 0x35) push();
    } else if (op === 0x3f || op === 0x40) {
      at++;
      if (op === 0x40) pop();
      push();
    } else if (op === 0x41) {
      stack.push(s32());
    } else if (op === 0x42 || op === 0x43 || op === 0x44) {
      if (op === 0x42) skipLeb();
      else at += op === 0x43 ? 4 : 8;
      push();
    } else if (unary(op) || op === 0xd1) {
      pop();
      push();
    } else if (binary(op)) {
      pop(2);
      push();
    } else if (op === 0xd0 || op === 0xd2) {
      skipLeb();
      push();
    } else if (op === 0xfc) {
      const sub = u32();
      if (sub >= prefixed.length) fail(`an instruction this reader does not know (0xfc ${sub})`);
      const [immediates, operands, results] = prefixed[sub];
      for (let i = 0; i < immediates; i++) skipLeb();
      pop(operands);
      push(results);
    } else {
      fail(`an instruction this reader does not know (0x${op.toString(16)})`);
    }
  }
  if (frames.length !== 0) fail('a function that does not end');
  return { direct, slots, dynamic, globalsRead };
});

// ---- the page: the IR's waiting functions, and the calls made since ----
// Code generation turned the IR's invokes into calls through invoke_* and
// the table, and emscripten added the functions that JavaScript calls the
// table by (dynCall_*) and the wrappers of imports and exports with an i64
// (legal*): these, and any function the IR does not name, reach every table
// function of the types they call through the table.
// A function the IR does not name, outside dynCall_* and legal*, reaches
// the table functions whose address may be taken: those the IR takes or
// leaves external, and those it does not name.
const everyOfType = new Map();
const takenOfType = new Map();
for (const callee of table.values()) {
  const key = typeKey(types[functionTypes[callee]]);
  const add = (map) => {
    if (!map.has(key)) map.set(key, new Set());
    map.get(key).add(callee);
  };
  add(everyOfType);
  if (irTakenNames.has(names.get(callee)) || !irNamed.has(names.get(callee))) add(takenOfType);
}
const callers = new Map();  // function -> the functions that call it
const calledBy = (callee, caller) => {
  if (!callers.has(callee)) callers.set(callee, new Set());
  callers.get(callee).add(caller);
};
const mayWait = new Set();
const pending = [];
const waiting = (index) => {
  if (!mayWait.has(index)) {
    mayWait.add(index);
    pending.push(index);
  }
};
calls.forEach(({ direct: callees, slots, dynamic }, body) => {
  const caller = imported + body;
  if (irWaitingNames.has(names.get(caller))) waiting(caller);
  for (const callee of callees) {
    if (roles.get(callee)?.wait) waiting(caller);
    // A legalfunc$invoke_* is on the stack while its target runs: it waits
    // when that target does, and so does its caller, not otherwise.
    if (!roles.get(callee)?.invoke) calledBy(callee, caller);
  }
  for (const slot of slots) {
    if (!table.has(slot)) continue;
    calledBy(table.get(slot), caller);
    for (const callee of callees) if (roles.get(callee)?.invoke && callee >= imported) calledBy(table.get(slot), callee);
  }
  if (reachesEveryOfType(caller)) {
    for (const key of dynamic) for (const callee of everyOfType.get(key) ?? []) calledBy(callee, caller);
  } else if (!irNamed.has(names.get(caller))) {
    for (const key of dynamic) for (const callee of takenOfType.get(key) ?? []) calledBy(callee, caller);
  }
});
while (pending.length > 0) {
  for (const caller of callers.get(pending.pop()) ?? []) waiting(caller);
}
if (mayWait.size === 0) fail('no function waits: the page would never give the browser its turn');
const exportedNames = new Set([...exported].map((index) => names.get(index)));
for (const irName of externalWaiting) {
  if (!exportedNames.has(irName)) fail(`${irName} may wait and code built outside the IR could call it through a pointer`);
}
// The IR's calls through pointers reach only functions it defines; one built
// outside it whose address it takes must not wait.
for (const irName of taken) {
  const info = functions.get(irName);
  if (info && !info.defined && [...mayWait].some((index) => names.get(index) === unquote(irName))) {
    fail(`${unquote(irName)}, built outside the IR, may wait and its address is taken`);
  }
}

if (checking) {
  // An instrumented function reads ASYNCIFY's state, the global that
  // asyncify_start_unwind sets.
  const unwind = [...names].find(([, n]) => n === 'asyncify_start_unwind')?.[0];
  if (unwind === undefined) fail('no asyncify_start_unwind: not built with -sASYNCIFY');
  const [start] = bodies[unwind - imported];
  at = start;
  for (let groups = u32(); groups > 0; groups--) {
    skipLeb();
    at++;
  }
  if (bytes[at++] !== 0x41) fail('asyncify_start_unwind does not start by setting the state');
  s32();
  if (bytes[at++] !== 0x24) fail('asyncify_start_unwind does not start by setting the state');
  const state = u32();
  const missed = [...mayWait].filter((index) => !calls[index - imported].globalsRead.has(state));
  for (const index of missed) console.error(`not instrumented but may wait: ${names.get(index)}`);
  if (missed.length > 0) fail(`${missed.length} functions that may wait are not instrumented`);
  console.log(`${input}: the ${mayWait.size} functions that may wait are instrumented`);
} else {
  // One name a line. Emscripten reads a '.' in the list as a space (and '#'
  // as '&', '?' as ','), so those become the list's wildcard.
  const list = [...mayWait].map((index) => names.get(index).replace(/[.#?]/g, '*')).sort();
  fs.writeFileSync(output, list.join('\n') + '\n');
  console.log(`${output}: ${list.length} of ${bodies.length} functions may wait`);
}
