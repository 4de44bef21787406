// Reads one generated file with a peer parser and prints the parse time in milliseconds and
// the number of items, as JSON. Usage: node run.js m3u|xmltv <file>
'use strict';
const fs = require('fs');
const [kind, file] = process.argv.slice(2);
const parser = kind === 'm3u' ? require('iptv-playlist-parser') : require('epg-parser');
const started = process.hrtime.bigint();
const text = fs.readFileSync(file, 'utf8');
const result = parser.parse(text);
const ms = Number(process.hrtime.bigint() - started) / 1e6;
const items = kind === 'm3u' ? result.items.length : result.programs.length;
// The process's own high-water mark (VmHWM), in KiB.
const status = fs.readFileSync('/proc/self/status', 'utf8');
const peakKiB = Number((status.match(/VmHWM:\s+(\d+)/) || [0, 0])[1]);
process.stdout.write(JSON.stringify({ ms, items, peakKiB }) + '\n');
