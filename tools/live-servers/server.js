// A live TV provider on this machine, for trying Live TV by hand (scripts/try-live):
//   /tv.m3u              an M3U playlist of twelve channels in four groups (News, Sport, Kids,
//                        Movies) with channel numbers and logos, whose header names the guide
//                        below (url-tvg). "Lantern News" offers catch-up through an address
//                        template (catchup="default"), "Orchard Cinema" through the channel's own
//                        address with the start time added (catchup="shift"); "Open Studio" has
//                        no guide data at all;
//   /guide.xml           its XMLTV guide: programmes (half an hour, an hour on two channels) from
//                        yesterday to the day after tomorrow, worked out from the clock at each
//                        request, with titles, descriptions and categories;
//   /logos/<n>.png       a channel's logo: a rounded square in the channel's colour;
//   /live/<n>.mkv        a channel's stream: a clip in the channel's own plain colour with its
//                        name and a running clock in a band at the top, so that a glance (or a
//                        grab of the middle of the picture) tells which channel plays; served
//                        with range requests;
//   /catchup/<n>?start=<unix>&end=<unix>
//   /live/<n>.mkv?utc=<unix>&lutc=<unix>
//                        a programme of a catch-up channel from its start (a finished one, or the
//                        one on air): the catch-up clip (white, "Catch-up" and the channel's name
//                        in its band). A programme that has not started yet, one older than the
//                        channel's catch-up days, or a channel without catch-up answers 404.
// The clips are made by ffmpeg at start, when they are not in the clip folder yet (the folder
// keeps them from run to run): 640x360, 10 frames a second, a key frame each second, a quiet tone.
// Usage: node server.js <port> <clip folder> [<clip minutes>]   (the clips' length, 10 by default;
// a live channel's stream ends there, as a dropped stream would)
// Listens on 127.0.0.1 only, prints "live servers listening" once it serves, logs the status and
// address of each request, and exits when its standard input closes.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { encodePng } = require(path.join(__dirname, '../../tests/support/png.js'));

const port = Number(process.argv[2]);
const clipFolder = process.argv[3] ? path.resolve(process.argv[3]) : '';
const clipMinutes = process.argv[4] === undefined ? 10 : Number(process.argv[4]);
if (!Number.isInteger(port) || port <= 0 || port > 65535 || !clipFolder ||
    !Number.isInteger(clipMinutes) || clipMinutes < 1 || clipMinutes > 120) {
    console.error('usage: node server.js <port> <clip folder> [<clip minutes, 1 to 120>]');
    process.exit(2);
}
const origin = 'http://127.0.0.1:' + port;

// ---------------------------------------------------------------- the channels

const MINUTE = 60000;
const DAY = 1440 * MINUTE;
const CATCH_UP_DAYS = 3;

// `colour` is the picture's colour (RGB), `slot` the length of its programmes in minutes,
// `category` its programmes' category in the guide when it is not the group (a provider's long
// one, which the preview pane cuts short);
// `catchUp` is how the playlist offers catch-up ('default': an address template, 'shift': the
// channel's address with the start time added); `guide: false` leaves the channel out of the
// guide. Each channel id ends in a country (".us"), as providers' ids do, so that the household's
// country choice keeps them.
const channels = [
    { id: 'lanternnews.us', name: 'Lantern News', group: 'News', colour: [220, 30, 30], slot: 30, catchUp: 'default',
      shows: ['Morning Desk', 'World at Noon', 'Market Watch', 'The Evening Report', 'Nightline North', 'Weather Desk'] },
    { id: 'harbourbusiness.us', name: 'Harbour Business', group: 'News', colour: [30, 170, 60], slot: 30,
      shows: ['Opening Bell', 'Trade Winds', 'Closing Bell', 'Small Business Hour'] },
    { id: 'coastlineweather.us', name: 'Coastline Weather', group: 'News', colour: [40, 60, 220], slot: 30,
      shows: ['Forecast', 'Marine Weather', 'The Week Ahead', 'Storm Watch'] },
    { id: 'lanternsport.us', name: 'Lantern Sport', group: 'Sport', colour: [230, 210, 30], slot: 60,
      shows: ['NHL: Toronto Maple Leafs at Edmonton Oilers', 'Sports Centre Tonight', 'NFL Countdown',
              'OHL: Soo Greyhounds at Barrie Colts'] },
    { id: 'fieldandtrack.us', name: 'Field and Track', group: 'Sport', colour: [30, 200, 210], slot: 30,
      shows: ['Track Day', 'The Long Run', 'Cycling Highlights', 'Rowing Today'] },
    { id: 'harbourkids.us', name: 'Harbour Kids', group: 'Kids', colour: [210, 40, 200], slot: 30,
      shows: ['Paper Boats', 'The Lighthouse Cat', 'Tide Pool Friends', 'Sandcastle Science'] },
    { id: 'tinytides.us', name: 'Tiny Tides', group: 'Kids', colour: [240, 130, 20], slot: 30,
      shows: ['Counting Shells', 'Bedtime Harbour', 'Little Lighthouse'] },
    { id: 'puzzlepier.us', name: 'Puzzle Pier', group: 'Kids', colour: [120, 220, 40], slot: 30,
      shows: ['Puzzle Hour', 'The Riddle Boat', 'Maze Masters'] },
    { id: 'orchardcinema.us', name: 'Orchard Cinema', group: 'Movies', colour: [120, 40, 170], slot: 60, catchUp: 'shift',
      shows: ['The Lantern Keeper', 'Copper Orchard', 'Northern Signal', 'Harbor Lights: The Movie'] },
    { id: 'nightreel.us', name: 'Night Reel', group: 'Movies', colour: [20, 40, 110], slot: 30,
      category: 'Classic and independent cinema, short films and documentaries from around the world',
      shows: ['Midnight Matinee', 'Short Film Hour', 'The Quiet Harbour'] },
    { id: 'classicscreen.us', name: 'Classic Screen', group: 'Movies', colour: [140, 90, 40], slot: 30,
      shows: ['Silver Screen', 'The Old Pier', 'Black and White Hour'] },
    { id: '', country: 'US', name: 'Open Studio', group: 'Movies', colour: [240, 150, 170], guide: false, shows: [] },
];
const CATCH_UP_COLOUR = [235, 235, 235];

function clipName(n, catchUp) {
    return (catchUp ? 'catchup-' : 'live-') + n + '-' + clipMinutes + 'm.mkv';
}

function playlist() {
    let text = '#EXTM3U url-tvg="' + origin + '/guide.xml"\n';
    channels.forEach((channel, n) => {
        let attributes = '';
        if (channel.id) attributes += ' tvg-id="' + channel.id + '"';
        if (channel.country) attributes += ' tvg-country="' + channel.country + '"';
        attributes += ' tvg-name="' + channel.name + '" tvg-logo="' + origin + '/logos/' + n + '.png" tvg-chno="' +
            (101 + n) + '" group-title="' + channel.group + '"';
        if (channel.catchUp === 'default') {
            attributes += ' catchup="default" catchup-days="' + CATCH_UP_DAYS + '" catchup-source="' + origin +
                '/catchup/' + n + '?start={utc}&amp;end={utcend}"';
        } else if (channel.catchUp === 'shift') {
            attributes += ' catchup="shift" catchup-days="' + CATCH_UP_DAYS + '"';
        }
        text += '#EXTINF:-1' + attributes + ',' + channel.name + '\n';
        text += origin + '/live/' + n + '.mkv\n';
    });
    return text;
}

// ---------------------------------------------------------------- the guide

function pad(n) { return String(n).padStart(2, '0'); }
// An XMLTV time: "20261205143000 +0000".
function stamp(ms) {
    const d = new Date(ms);
    return d.getUTCFullYear() + pad(d.getUTCMonth() + 1) + pad(d.getUTCDate()) + pad(d.getUTCHours()) +
        pad(d.getUTCMinutes()) + '00 +0000';
}
function escape(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// From yesterday's midnight (UTC) to the day after tomorrow's.
function guide() {
    const today = Math.floor(Date.now() / DAY) * DAY;
    const listed = channels.filter((channel) => channel.guide !== false);
    let xml = '<?xml version="1.0" encoding="UTF-8"?>\n<tv generator-info-name="nortavine try-out">\n';
    for (const channel of listed)
        xml += '  <channel id="' + channel.id + '"><display-name>' + escape(channel.name) + '</display-name></channel>\n';
    for (const channel of listed) {
        const length = channel.slot * MINUTE;
        let n = 0;
        for (let start = today - DAY; start < today + 3 * DAY; start += length, n++) {
            const title = channel.shows[n % channel.shows.length];
            const description = title + ' on ' + channel.name + (channel.catchUp ? ', also on catch-up for ' +
                CATCH_UP_DAYS + ' days.' : '.');
            xml += '  <programme start="' + stamp(start) + '" stop="' + stamp(start + length) + '" channel="' +
                channel.id + '"><title>' + escape(title) + '</title><desc>' + escape(description) +
                '</desc><category>' + escape(channel.category || channel.group) + '</category></programme>\n';
        }
    }
    return xml + '</tv>\n';
}

// ---------------------------------------------------------------- logos

// A 200 x 200 logo: a rounded square in the channel's colour with a light band.
function logo(colour) {
    const size = 200;
    const stride = size * 4 + 1;
    const raw = Buffer.alloc(stride * size);
    for (let y = 0; y < size; y++) {
        for (let x = 0; x < size; x++) {
            const dx = Math.max(0, Math.abs(x - 99.5) - 70);
            const dy = Math.max(0, Math.abs(y - 99.5) - 70);
            if (dx * dx + dy * dy > 28 * 28) continue;
            const band = Math.abs(y - 100) < 14;
            const at = y * stride + 1 + x * 4;
            raw[at] = band ? 250 : colour[0];
            raw[at + 1] = band ? 246 : colour[1];
            raw[at + 2] = band ? 236 : colour[2];
            raw[at + 3] = 255;
        }
    }
    return encodePng(size, size, raw, true);
}
const logos = new Map();

// ---------------------------------------------------------------- the clips

const FONTS = ['/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'];

function hex(colour) { return '0x' + colour.map((c) => c.toString(16).padStart(2, '0')).join(''); }

// drawtext's text: its own specials escaped.
function drawText(text) { return text.replace(/\\/g, '\\\\').replace(/'/g, '').replace(/:/g, '\\:').replace(/%/g, '\\%'); }

// Runs ffmpeg with `args`; exits with its message when it fails, removing `partial`.
function ffmpeg(args, partial, file) {
    const made = childProcess.spawnSync('ffmpeg', ['-v', 'error', '-nostdin', '-y', ...args],
                                        { stdio: ['ignore', 'ignore', 'pipe'] });
    if (made.status === 0) return;
    try { fs.unlinkSync(partial); } catch (error) { /* not written */ }
    const why = made.error ? made.error.message : String(made.stderr || '');
    console.error('ffmpeg could not make ' + file + ': ' + why);
    process.exit(1);
}

// Makes the clip `file` (`label` in its band) unless it is there: one minute encoded, then
// repeated without encoding again up to the clips' length. Written under a passing name first,
// so that a run stopped half way leaves no half clip.
function makeClip(file, colour, label) {
    if (fs.existsSync(file) && fs.statSync(file).size > 0) return;
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const passing = path.join(path.dirname(file), '.making-' + process.pid + '-');
    const minute = passing + 'minute-' + path.basename(file);
    const partial = passing + path.basename(file);
    const font = FONTS.find((candidate) => fs.existsSync(candidate));
    let filter = 'drawbox=x=0:y=0:w=iw:h=48:color=black@0.6:t=fill';
    if (font) {
        filter += ",drawtext=fontfile=" + font + ":text='" + drawText(label) + "':x=16:y=12:fontsize=24:fontcolor=white" +
            ",drawtext=fontfile=" + font + ":text='%{pts\\:hms}':x=w-tw-16:y=12:fontsize=24:fontcolor=white";
    }
    console.error('making the clip ' + file + ' (once)');
    ffmpeg(['-f', 'lavfi', '-i', 'color=c=' + hex(colour) + ':s=640x360:r=10:d=60',
            '-f', 'lavfi', '-i', 'sine=frequency=330:sample_rate=48000:duration=60',
            '-filter_complex', '[0:v]' + filter + '[v]', '-map', '[v]', '-map', '1:a', '-t', '60',
            '-c:v', 'libx264', '-preset', 'ultrafast', '-g', '10', '-pix_fmt', 'yuv420p',
            '-c:a', 'aac', '-ac', '1', '-b:a', '32k', '-af', 'volume=0.1', '-metadata:s:a:0', 'language=eng', minute],
           minute, file);
    if (clipMinutes === 1) {
        fs.renameSync(minute, partial);
    } else {
        const list = passing + 'list-' + path.basename(file) + '.txt';
        fs.writeFileSync(list, ("file '" + path.basename(minute) + "'\n").repeat(clipMinutes));
        ffmpeg(['-f', 'concat', '-safe', '0', '-i', list, '-c', 'copy', partial], partial, file);
        fs.unlinkSync(list);
        fs.unlinkSync(minute);
    }
    fs.renameSync(partial, file);
}

function makeClips() {
    channels.forEach((channel, n) => {
        makeClip(path.join(clipFolder, clipName(n, false)), channel.colour, (101 + n) + '  ' + channel.name);
        if (channel.catchUp) makeClip(path.join(clipFolder, clipName(n, true)), CATCH_UP_COLOUR, 'Catch-up: ' + channel.name);
    });
}

// Sends `file`, or the part a Range header asks for.
function sendFile(req, res, file) {
    const size = fs.statSync(file).size;
    res.setHeader('Content-Type', 'video/x-matroska');
    res.setHeader('Accept-Ranges', 'bytes');
    let start = 0, end = size - 1;
    const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || '');
    if (range && (range[1] !== '' || range[2] !== '')) {
        if (range[1] === '') {
            start = Math.max(0, size - Number(range[2]));
        } else {
            start = Number(range[1]);
            if (range[2] !== '') end = Math.min(end, Number(range[2]));
        }
        if (start > end || start >= size) {
            res.statusCode = 416;
            res.setHeader('Content-Range', 'bytes */' + size);
            res.end();
            return;
        }
        res.statusCode = 206;
        res.setHeader('Content-Range', 'bytes ' + start + '-' + end + '/' + size);
    } else {
        res.statusCode = 200;
    }
    res.setHeader('Content-Length', end - start + 1);
    if (req.method === 'HEAD') {
        res.end();
        return;
    }
    const stream = fs.createReadStream(file, { start, end });
    stream.on('error', () => res.destroy());
    res.on('close', () => stream.destroy());
    stream.pipe(res);
}

// Whether a programme from `start` to `end` (unix seconds) of channel `n` can be played from its
// start: a catch-up channel, a programme that has started (finished, or on air: "From start"),
// and no older than the channel's catch-up days.
function catchUpAllowed(n, start, end) {
    const channel = channels[n];
    if (!channel || !channel.catchUp) return false;
    if (!Number.isInteger(start) || !Number.isInteger(end) || start >= end) return false;
    const now = Date.now() / 1000;
    return start <= now + 60 && start >= now - CATCH_UP_DAYS * 86400;
}

// ---------------------------------------------------------------- the server

function send(res, status, type, body) {
    const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body);
    res.statusCode = status;
    res.setHeader('Content-Type', type);
    res.setHeader('Content-Length', bytes.length);
    res.end(bytes);
}
function notFound(res, why) { send(res, 404, 'text/plain; charset=utf-8', why + '\n'); }
function number(text) { return /^\d{1,12}$/.test(text || '') ? Number(text) : NaN; }

const server = http.createServer((req, res) => {
    const url = new URL(req.url, origin);
    const pathname = url.pathname;
    // Nothing secret is asked of this server: the log shows the catch-up times asked for too.
    res.on('finish', () => console.log(res.statusCode + ' ' + req.method + ' ' + pathname +
        (pathname.startsWith('/catchup/') || url.searchParams.has('utc') ? url.search : '')));
    let match;
    if (pathname === '/tv.m3u') {
        send(res, 200, 'audio/x-mpegurl; charset=utf-8', playlist());
    } else if (pathname === '/guide.xml') {
        send(res, 200, 'application/xml; charset=utf-8', guide());
    } else if ((match = /^\/logos\/(\d+)\.png$/.exec(pathname)) && channels[Number(match[1])]) {
        let bytes = logos.get(match[1]);
        if (!bytes) logos.set(match[1], (bytes = logo(channels[Number(match[1])].colour)));
        send(res, 200, 'image/png', bytes);
    } else if ((match = /^\/live\/(\d+)\.mkv$/.exec(pathname)) && channels[Number(match[1])]) {
        const n = Number(match[1]);
        if (url.searchParams.has('utc')) {
            // The shift form: the programme's start; it runs to the next programme's.
            const start = number(url.searchParams.get('utc'));
            const channel = channels[n];
            const length = (channel.slot || 30) * 60;
            if (channel.catchUp !== 'shift' || !catchUpAllowed(n, start, start + length))
                return notFound(res, 'no catch-up for that programme');
            return sendFile(req, res, path.join(clipFolder, clipName(n, true)));
        }
        sendFile(req, res, path.join(clipFolder, clipName(n, false)));
    } else if ((match = /^\/catchup\/(\d+)$/.exec(pathname)) && channels[Number(match[1])]) {
        const n = Number(match[1]);
        if (channels[n].catchUp !== 'default' ||
            !catchUpAllowed(n, number(url.searchParams.get('start')), number(url.searchParams.get('end'))))
            return notFound(res, 'no catch-up for that programme');
        sendFile(req, res, path.join(clipFolder, clipName(n, true)));
    } else {
        notFound(res, 'not found');
    }
});

makeClips();
server.listen(port, '127.0.0.1', () => console.log('live servers listening'));
server.on('error', (error) => {
    console.error('live servers failed: ' + error.message);
    process.exit(1);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
