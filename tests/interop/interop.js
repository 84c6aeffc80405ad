// Interoperability of the save file with an independent AMF 3 implementation (amf3-ts).
//
//   node interop.js AMF3TOOL WORKDIR
//
// 1. Our writer's sample save file (amf3tool write-sample) is read with amf3-ts and every
//    member is checked: the save members and the grown-ups' settings, the big-endian float recording, integers at
//    the edges of the 29-bit range, a double, strings, an array and a shared object.
// 2. amf3-ts writes save files (a dynamic object with integers, a byte array of big-endian
//    floats, true or false, and members the app does not know); the app's reader
//    (amf3tool read-save) must read them back with the same values.
// Exits 1 on any mismatch.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { AMF3, Stream } = require('amf3-ts');

const [tool, workDir] = process.argv.slice(2);
if (!tool || !workDir) {
  console.error('usage: node interop.js AMF3TOOL WORKDIR');
  process.exit(2);
}
fs.mkdirSync(workDir, { recursive: true });

let failures = 0;
let passes = 0;
function check(what, actual, expected) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a === e) {
    passes++;
  } else {
    failures++;
    console.error(`MISMATCH ${what}: got ${a}, expected ${e}`);
  }
}

// The sample recording of amf3tool: 4096 floats from -1 in steps of 1/2048.
const SAMPLE_FLOATS = 4096;
function sampleFloat(i) { return -1 + i / 2048; }

// ---- 1. our file, their reader
{
  const file = path.join(workDir, 'ours.obj');
  execFileSync(tool, ['write-sample', file]);
  const bytes = Array.from(fs.readFileSync(file));
  const obj = AMF3.parse(bytes);
  check('recordedTime', obj.recordedTime, 10500);
  check('whackRatBestScore', obj.whackRatBestScore, 4000000000);
  check('hideRosette', obj.hideRosette, true);
  check('language', obj.language, 'pl');
  check('volume', obj.volume, 35);
  check('voiceVolume', obj.voiceVolume, 80);
  check('listening', obj.listening, false);
  check('analytics', obj.analytics, false);
  const rec = obj.recordedSoundByteArray;
  check('recording is a byte array', rec instanceof Stream, true);
  const data = Buffer.from(rec.data);
  check('recording length', data.length, SAMPLE_FLOATS * 4);
  let wrongFloats = 0;
  for (let i = 0; i < SAMPLE_FLOATS; i++) if (data.readFloatBE(i * 4) !== sampleFloat(i)) wrongFloats++;
  check('recording floats (big-endian)', wrongFloats, 0);
  check('level', obj.level, 42);
  check('lowest', obj.lowest, -268435456);
  check('highest', obj.highest, 268435455);
  check('ratio', obj.ratio, 0.25);
  check('label', obj.label, 'note');
  check('list', obj.list, [1, 'two', false, { name: 'note' }]);
  check('first', obj.first, { name: 'note' });
  check('shared object stays one object', obj.first === obj.list[3], true);
}

// ---- 2. their file, our reader
function floatsBE(values) {
  const b = Buffer.alloc(values.length * 4);
  values.forEach((v, i) => b.writeFloatBE(v, i * 4));
  return new Stream(Array.from(b));
}

const cases = [
  {
    name: 'theirs-recording.obj',
    value: {
      recordedTime: 777,
      recordedSoundByteArray: floatsBE([0.5, -0.25, 1, -1, 0]),
      whackRatBestScore: 268435455,
      hideRosette: false,
      language: 'cs',
      small: 5,
      negative: -7,
      beyond: 300000000,
      flag: true,
      raw: new Stream([0, 1, 254, 255]),
    },
    expected: {
      recordedTime: 777,
      recordedSoundBytes: 20,
      firstSamples: [0.5, -0.25, 1, -1, 0],
      whackRatBestScore: 268435455,
      hideRosette: false,
      language: 'cs',
      other: { beyond: { double: 300000000 }, flag: true, negative: -7, raw: { bytes: [0, 1, 254, 255] }, small: 5 },
      problems: [],
    },
  },
  {
    name: 'theirs-settings.obj',
    value: { whackRatBestScore: 3, hideRosette: false, volume: 10, voiceVolume: 100, listening: false, analytics: true },
    expected: {
      whackRatBestScore: 3, settings: { analytics: true, listening: false, voiceVolume: 100, volume: 10 },
      other: {}, problems: [],
    },
  },
  {
    name: 'theirs-empty.obj',
    value: { recordedTime: 0, recordedSoundByteArray: null, whackRatBestScore: 0, hideRosette: true },
    expected: {
      recordedTime: 0, recordedSoundBytes: null, firstSamples: [], whackRatBestScore: 0, hideRosette: true,
      language: '',
      settings: { analytics: null, listening: true, voiceVolume: 100, volume: 100 },
      other: {}, problems: [],
    },
  },
];

for (const c of cases) {
  const file = path.join(workDir, c.name);
  fs.writeFileSync(file, Buffer.from(AMF3.stringify(c.value)));
  const out = JSON.parse(execFileSync(tool, ['read-save', file]).toString());
  for (const key of Object.keys(c.expected)) check(`${c.name} ${key}`, out[key], c.expected[key]);
}

console.log(`amf3 interop: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
