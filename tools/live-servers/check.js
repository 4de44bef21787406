// Checks that the provider scripts/try-live starts answers as the live-tv module reads it: the
// playlist's channels with their ids, numbers, groups, logos and catch-up attributes, a guide of
// programmes around now for every channel but the one without guide data, the streams with range
// requests, and the catch-up rules (what has started and is no older than the catch-up days plays
// the catch-up clip; anything else is 404) in both forms the playlist offers. Starts the server
// on a free port of 127.0.0.1 with one-minute clips (made in the folder given, or in a temporary
// folder removed at the end) and stops it at the end.
// Usage: node tools/live-servers/check.js [clip folder]   (exit code 0 when everything holds)
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer().listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
        probe.on('error', reject);
    });
}

// GET `url` with `headers`; resolves with the status, the headers and the body.
function get(url, headers = {}) {
    return new Promise((resolve, reject) => {
        http.get(url, { headers }, (res) => {
            const chunks = [];
            res.on('data', (chunk) => chunks.push(chunk));
            res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        }).on('error', reject);
    });
}

function attribute(line, name) {
    const match = new RegExp(' ' + name + '="([^"]*)"').exec(line);
    return match ? match[1] : undefined;
}

async function main() {
    const given = process.argv[2];
    const folder = given ? path.resolve(given) : fs.mkdtempSync(path.join(os.tmpdir(), 'nortavine-live-check-'));
    const port = await freePort();
    const origin = 'http://127.0.0.1:' + port;
    const child = spawn(process.execPath, [path.join(__dirname, 'server.js'), String(port), folder, '1'],
                        { stdio: ['pipe', 'pipe', 'pipe'] });
    let log = '';
    child.stdout.on('data', (chunk) => { log += chunk; });
    child.stderr.on('data', (chunk) => { log += chunk; });
    try {
        // Making fourteen clips takes a while on the first run.
        for (let i = 0; !/listening/.test(log); i++) {
            if (child.exitCode !== null || i > 3000) throw new Error('the provider did not start: ' + log);
            await new Promise((resolve) => setTimeout(resolve, 100));
        }

        // ---- the playlist
        const playlist = await get(origin + '/tv.m3u');
        assert.equal(playlist.status, 200);
        const lines = playlist.body.toString().split('\n');
        assert.equal(attribute(lines[0], 'url-tvg'), origin + '/guide.xml');
        const channels = [];
        for (let i = 1; i + 1 < lines.length; i += 2) {
            assert.match(lines[i], /^#EXTINF:-1 /);
            channels.push({ line: lines[i], name: lines[i].slice(lines[i].lastIndexOf(',') + 1), url: lines[i + 1] });
        }
        assert.equal(channels.length, 12);
        assert.deepEqual([...new Set(channels.map((c) => attribute(c.line, 'group-title')))], ['News', 'Sport', 'Kids', 'Movies']);
        assert.deepEqual(channels.map((c) => attribute(c.line, 'tvg-chno')), channels.map((_, n) => String(101 + n)));
        // Every channel is kept by the default country choice (US, CA): by its id, else its country.
        for (const c of channels) assert.ok(/\.us$/.test(attribute(c.line, 'tvg-id') || '') || attribute(c.line, 'tvg-country') === 'US', c.name);
        const byName = (name) => channels.find((c) => c.name === name);
        const news = byName('Lantern News'), cinema = byName('Orchard Cinema'), studio = byName('Open Studio');
        assert.equal(attribute(news.line, 'catchup'), 'default');
        assert.equal(attribute(news.line, 'catchup-source'), origin + '/catchup/0?start={utc}&amp;end={utcend}');
        assert.equal(attribute(cinema.line, 'catchup'), 'shift');
        assert.equal(channels.filter((c) => attribute(c.line, 'catchup-days')).length, 2);
        assert.equal(attribute(studio.line, 'tvg-id'), undefined);

        // ---- the guide: every channel with an id, programmes around now without gaps
        const guide = (await get(origin + '/guide.xml')).body.toString();
        const now = Math.floor(Date.now() / 1000);
        const stamp = (text) => Date.UTC(+text.slice(0, 4), +text.slice(4, 6) - 1, +text.slice(6, 8), +text.slice(8, 10),
                                         +text.slice(10, 12)) / 1000;
        for (const c of channels) {
            const id = attribute(c.line, 'tvg-id');
            const programmes = [...guide.matchAll(new RegExp('<programme start="(\\d{14}) \\+0000" stop="(\\d{14}) \\+0000" channel="' +
                                                             (id || '-none-') + '">', 'g'))]
                .map((m) => [stamp(m[1]), stamp(m[2])]);
            if (!id) {
                assert.equal(programmes.length, 0, c.name + ' has no guide');
                continue;
            }
            assert.ok(programmes.some(([start, stop]) => start <= now && now < stop), c.name + ' has a programme on air');
            assert.ok(programmes[0][0] <= now - 86400 && programmes[programmes.length - 1][1] >= now + 2 * 86400, c.name);
            for (let i = 1; i < programmes.length; i++) assert.equal(programmes[i][0], programmes[i - 1][1], c.name + ' has no gap');
        }

        // ---- streams and logos
        const whole = await get(news.url);
        assert.equal(whole.status, 200);
        assert.equal(whole.headers['accept-ranges'], 'bytes');
        const part = await get(news.url, { Range: 'bytes=100-199' });
        assert.equal(part.status, 206);
        assert.equal(part.body.length, 100);
        assert.deepEqual(part.body, whole.body.subarray(100, 200));
        assert.equal((await get(news.url, { Range: 'bytes=' + whole.body.length + '-' })).status, 416);
        const logo = await get(attribute(news.line, 'tvg-logo'));
        assert.equal(logo.status, 200);
        assert.equal(logo.headers['content-type'], 'image/png');
        assert.equal((await get(origin + '/live/12.mkv')).status, 404);

        // ---- catch-up: the template's address and the shift form
        const half = 1800, hour = 3600;
        const slot = Math.floor(now / half) * half, hourSlot = Math.floor(now / hour) * hour;
        const template = (start, end) => origin + '/catchup/0?start=' + start + '&end=' + end;
        const shift = (url, start) => url + '?utc=' + start + '&lutc=' + now;
        const cinemaLive = (await get(cinema.url)).body;
        // What, the address, the status, and the live clip a catch-up clip is not.
        const cases = [
            ['finished', template(slot - half, slot), 200, whole.body],
            ['on air, from its start', template(slot, slot + half), 200, whole.body],
            ['not started', template(slot + half, slot + 2 * half), 404],
            ['older than three days', template(now - 4 * 86400, now - 4 * 86400 + half), 404],
            ['ends before it starts', template(slot, slot - half), 404],
            ['no times', origin + '/catchup/0', 404],
            ['a channel without catch-up', origin + '/catchup/1?start=' + (slot - half) + '&end=' + slot, 404],
            ['the shift channel by the template', origin + '/catchup/8?start=' + (slot - half) + '&end=' + slot, 404],
            ['shift: finished', shift(cinema.url, hourSlot - hour), 200, cinemaLive],
            ['shift: on air', shift(cinema.url, hourSlot), 200, cinemaLive],
            ['shift: not started', shift(cinema.url, hourSlot + hour), 404],
            ['shift on a channel without it', shift(news.url, slot - half), 404],
        ];
        for (const [what, url, status, live] of cases) {
            const answer = await get(url);
            assert.equal(answer.status, status, what);
            if (live) assert.ok(answer.body.length > 0 && !answer.body.equals(live), what + ': the catch-up clip, not the live one');
        }
        console.log('live servers: everything holds');
    } finally {
        child.kill();
        if (!given) fs.rmSync(folder, { recursive: true, force: true });
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
