// What Settings' cards reach on this machine that no other stand-in serves, for trying them by
// hand (scripts/try-settings):
//   /tv.m3u            a live TV provider's M3U playlist: six channels in five groups, with
//                      logos, whose header names the guide below (url-tvg); each channel's stream
//                      is /play/tv-<n> on the clips' server (the try-out's clips);
//   /guide.xml         its XMLTV guide: programmes from yesterday to the day after tomorrow for
//                      five of the six channels, computed at each request from the clock;
//   /extra-guide.xml   an extra guide for the sixth channel ("Coastline Weather"), behind a user
//                      name and password (viewer, try-guide) to be typed into the link, as
//                      http://viewer:try-guide@127.0.0.1:<port>/extra-guide.xml?token=try-token,
//                      so that the card can be seen showing them masked;
//   /logos/<n>.png     a channel's logo;
//   /broken/manifest.json  an add-on address whose manifest does not parse,
//   /wrong/manifest.json   one whose answer is JSON but no add-on manifest,
//   /slow/manifest.json    one that answers a valid manifest only after 45 s,
//                      so that the install form's failures can be seen;
//   /api/...           the add-on sync's account service (NORTAVINE_STREMIO_API): "login" takes
//                      household@example.com with the password try-sync (any other pair is
//                      refused as wrong credentials), "addonCollectionGet" answers, after 3 s
//                      (so that the busy state shows), the account's one add-on: the tests'
//                      "Details Catalog" of the clips' server, and "logout" ends the session.
//   /jellyfin/...      a Jellyfin server, "Household Jellyfin", for the media server card: the
//                      address http://127.0.0.1:<port>/jellyfin, the user household with the
//                      password try-jellyfin (any other pair is refused, 401); no libraries.
// Usage: node server.js <port> <clips origin>
// (the clips origin is the tests' add-on server's, which also serves the synced add-on)
// Listens on 127.0.0.1 only and exits when its standard input closes. Logs the status and path
// of each request, never a query or what a request carries (e-mail, password, session key).
'use strict';

const crypto = require('crypto');
const http = require('http');
const path = require('path');
const { encodePng } = require(path.join(__dirname, '../../tests/support/png.js'));

const port = Number(process.argv[2]);
const clips = String(process.argv[3] || '').replace(/\/+$/, '');
if (!Number.isInteger(port) || port <= 0 || port > 65535 || !/^https?:\/\//.test(clips)) {
    console.error('usage: node server.js <port> <clips origin>');
    process.exit(2);
}
const origin = 'http://127.0.0.1:' + port;
const GUIDE_USER = 'viewer';
const GUIDE_PASSWORD = 'try-guide';

// ---------------------------------------------------------------- the channels

// `slot` is the length of its programmes in minutes; `extra` channels are only in the extra guide.
const channels = [
    { id: 'lantern-news.us', name: 'Lantern News', group: 'News', colour: [200, 40, 40], slot: 60,
      shows: ['Morning Desk', 'World at Noon', 'Market Watch', 'The Evening Report', 'Nightline North'] },
    { id: 'lantern-sport.us', name: 'Lantern Sport', group: 'Sports', colour: [20, 120, 60], slot: 120,
      shows: ['NHL: Toronto Maple Leafs at Edmonton Oilers', 'Sports Centre Tonight',
              'NFL: Buffalo Bills at Kansas City Chiefs', 'OHL: Soo Greyhounds at Barrie Colts'] },
    { id: 'harbour-kids.us', name: 'Harbour Kids', group: 'Kids', colour: [240, 170, 20], slot: 30,
      shows: ['Paper Boats', 'The Lighthouse Cat', 'Tide Pool Friends', 'Sandcastle Science'] },
    { id: 'orchard-cinema.us', name: 'Orchard Cinema', group: 'Movies', colour: [90, 40, 140], slot: 120,
      shows: ['The Lantern Keeper', 'Copper Orchard', 'Northern Signal', 'Harbor Lights: The Movie'] },
    { id: 'signal-music.us', name: 'Signal Music', group: 'Music', colour: [20, 90, 170], slot: 60,
      shows: ['Top Twenty', 'Live at the Harbour', 'Night Drive', 'Acoustic Hour'] },
    { id: 'coastline-weather.us', name: 'Coastline Weather', group: 'News', colour: [60, 160, 190], slot: 30,
      shows: ['Forecast', 'Marine Weather', 'The Week Ahead'], extra: true },
];

function playlist() {
    let text = '#EXTM3U url-tvg="' + origin + '/guide.xml"\n';
    channels.forEach((channel, n) => {
        text += '#EXTINF:-1 tvg-id="' + channel.id + '" tvg-name="' + channel.name + '" tvg-logo="' + origin +
            '/logos/' + n + '.png" tvg-chno="' + (101 + n) + '" group-title="' + channel.group + '",' + channel.name + '\n';
        text += clips + '/play/tv-' + n + '\n';
    });
    return text;
}

// ---------------------------------------------------------------- the guides

const MINUTE = 60000;
const DAY = 1440 * MINUTE;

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

// The guide of `wanted` channels: from yesterday's midnight (UTC) to the day after tomorrow's.
function guide(wanted) {
    const today = Math.floor(Date.now() / DAY) * DAY;
    let xml = '<?xml version="1.0" encoding="UTF-8"?>\n<tv generator-info-name="nortavine try-out">\n';
    for (const channel of wanted)
        xml += '  <channel id="' + channel.id + '"><display-name>' + escape(channel.name) + '</display-name></channel>\n';
    for (const channel of wanted) {
        const length = channel.slot * MINUTE;
        let n = 0;
        for (let start = today - DAY; start < today + 3 * DAY; start += length, n++) {
            const title = channel.shows[n % channel.shows.length];
            xml += '  <programme start="' + stamp(start) + '" stop="' + stamp(start + length) + '" channel="' +
                channel.id + '"><title>' + escape(title) + '</title><desc>' + escape(title + ' on ' + channel.name + '.') +
                '</desc><category>' + escape(channel.group) + '</category></programme>\n';
        }
    }
    return xml + '</tv>\n';
}

function authorised(req) {
    const match = /^Basic (\S+)$/.exec(req.headers.authorization || '');
    if (!match) return false;
    return Buffer.from(match[1], 'base64').toString('utf8') === GUIDE_USER + ':' + GUIDE_PASSWORD;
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

// ---------------------------------------------------------------- add-on addresses that fail

const SLOW_MANIFEST = {
    id: 'org.nortavine.try-slow', version: '1.0.0', name: 'Slow Add-on',
    description: 'Answers only after a long wait.', resources: ['catalog'], types: ['movie'],
    catalogs: [{ type: 'movie', id: 'slow', name: 'Slow' }],
};

// ---------------------------------------------------------------- the add-on sync's account

const SYNC_EMAIL = 'household@example.com';
const SYNC_PASSWORD = 'try-sync';
const SYNC_DELAY_MS = 3000;
const sessions = new Set();

// The request's JSON object, read up to 64 KiB; null when it is not one.
function readJson(req, done) {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
        size += chunk.length;
        if (size <= 1 << 16) chunks.push(chunk);
    });
    req.on('end', () => {
        let value = null;
        try {
            value = size <= 1 << 16 ? JSON.parse(Buffer.concat(chunks).toString('utf8')) : null;
        } catch (error) {
            value = null;
        }
        done(value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null);
    });
}

// The synced add-on's manifest, as the clips' server serves it.
function syncedManifest(done) {
    const address = clips + '/details/manifest.json';
    http.get(address, (reply) => {
        const chunks = [];
        reply.on('data', (chunk) => chunks.push(chunk));
        reply.on('end', () => {
            try {
                done(reply.statusCode === 200 ? { transportUrl: address,
                                                  manifest: JSON.parse(Buffer.concat(chunks).toString('utf8')) } : null);
            } catch (error) {
                done(null);
            }
        });
    }).on('error', () => done(null));
}

// Answers an account request of `method` ("login", ...) as the add-on sync's service does: always
// 200, with either a result or an error (code 1: no such session, 2: wrong e-mail or password).
function account(req, res, method) {
    const answer = (body) => send(res, 200, 'application/json; charset=utf-8', JSON.stringify(body));
    readJson(req, (body) => {
        if (!body) return answer({ error: { code: 0, message: 'Bad request' } });
        if (method === 'login') {
            const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
            if (email !== SYNC_EMAIL || body.password !== SYNC_PASSWORD)
                return answer({ error: { code: 2, message: 'Wrong email or password' } });
            const key = crypto.randomBytes(20).toString('hex');
            sessions.add(key);
            return answer({ result: { authKey: key, user: { _id: 'try-household', email: SYNC_EMAIL } } });
        }
        if (method === 'logout') {
            sessions.delete(body.authKey);
            return answer({ result: { success: true } });
        }
        if (method === 'addonCollectionGet') {
            if (!sessions.has(body.authKey)) return answer({ error: { code: 1, message: 'Session does not exist' } });
            const timer = setTimeout(() => syncedManifest((addon) => answer(addon
                ? { result: { addons: [addon], lastModified: new Date().toISOString() } }
                : { error: { code: 0, message: 'The add-on collection could not be read' } })), SYNC_DELAY_MS);
            res.on('close', () => clearTimeout(timer));
            return undefined;
        }
        return answer({ error: { code: 0, message: 'Unknown method' } });
    });
}

// ---------------------------------------------------------------- the Jellyfin server

const JELLYFIN_USER = 'household';
const JELLYFIN_PASSWORD = 'try-jellyfin';
const JELLYFIN_USER_ID = '5f1c0de0a11b4e7f9c3d2b1a00000001';
const jellyfinTokens = new Set();

function jellyfinToken(req) {
    const header = req.headers['x-emby-authorization'] || req.headers.authorization || '';
    const match = /Token="([^"]+)"/.exec(header);
    return match && jellyfinTokens.has(match[1]) ? match[1] : null;
}

// Answers a request under /jellyfin (`rest` is the path after it).
function jellyfin(req, res, rest) {
    const json = (status, body) => send(res, status, 'application/json; charset=utf-8', JSON.stringify(body));
    if (req.method === 'GET' && rest === '/System/Info/Public')
        return json(200, { ServerName: 'Household Jellyfin', Version: '10.9.0', ProductName: 'Jellyfin Server',
                           Id: 'tryjellyfin0001', StartupWizardCompleted: true });
    if (req.method === 'POST' && rest === '/Users/AuthenticateByName') {
        return readJson(req, (body) => {
            const name = body && typeof body.Username === 'string' ? body.Username.trim().toLowerCase() : '';
            if (name !== JELLYFIN_USER || body.Pw !== JELLYFIN_PASSWORD) return json(401, {});
            const token = crypto.randomBytes(16).toString('hex');
            jellyfinTokens.add(token);
            return json(200, { AccessToken: token, ServerId: 'tryjellyfin0001',
                               User: { Id: JELLYFIN_USER_ID, Name: JELLYFIN_USER } });
        });
    }
    const token = jellyfinToken(req);
    if (!token) return json(401, {});
    if (req.method === 'POST' && rest === '/Sessions/Logout') {
        jellyfinTokens.delete(token);
        return json(200, {});
    }
    if (req.method === 'GET' && (rest.startsWith('/Users/' + JELLYFIN_USER_ID + '/') || rest.startsWith('/Shows/')))
        return json(200, { Items: [], TotalRecordCount: 0, StartIndex: 0 });
    return json(404, {});
}

// ---------------------------------------------------------------- the server

function send(res, status, type, body) {
    const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body);
    res.statusCode = status;
    res.setHeader('Content-Type', type);
    res.setHeader('Content-Length', bytes.length);
    res.end(bytes);
}

const server = http.createServer((req, res) => {
    const pathname = new URL(req.url, origin).pathname;
    // A Jellyfin path names the user by id only: no secret stands in a path of this server.
    res.on('finish', () => console.log(res.statusCode + ' ' + req.method + ' ' + pathname));
    let match;
    if (pathname.startsWith('/jellyfin/')) {
        jellyfin(req, res, pathname.slice('/jellyfin'.length));
    } else if (pathname === '/tv.m3u') {
        send(res, 200, 'audio/x-mpegurl; charset=utf-8', playlist());
    } else if (pathname === '/guide.xml') {
        send(res, 200, 'application/xml; charset=utf-8', guide(channels.filter((channel) => !channel.extra)));
    } else if (pathname === '/extra-guide.xml') {
        if (!authorised(req)) {
            res.setHeader('WWW-Authenticate', 'Basic realm="guide"');
            send(res, 401, 'text/plain; charset=utf-8', 'sign in to read this guide\n');
        } else {
            send(res, 200, 'application/xml; charset=utf-8', guide(channels.filter((channel) => channel.extra)));
        }
    } else if ((match = /^\/logos\/(\d+)\.png$/.exec(pathname)) && channels[Number(match[1])]) {
        let bytes = logos.get(match[1]);
        if (!bytes) logos.set(match[1], (bytes = logo(channels[Number(match[1])].colour)));
        send(res, 200, 'image/png', bytes);
    } else if (req.method === 'POST' && (match = /^\/api\/(login|logout|addonCollectionGet)$/.exec(pathname))) {
        account(req, res, match[1]);
    } else if (pathname === '/broken/manifest.json') {
        send(res, 200, 'application/json; charset=utf-8', '{"id": "org.nortavine.try-broken", "name": "Broken",');
    } else if (pathname === '/wrong/manifest.json') {
        send(res, 200, 'application/json; charset=utf-8', JSON.stringify({ hello: 'this is no add-on' }));
    } else if (pathname === '/slow/manifest.json') {
        const timer = setTimeout(() => send(res, 200, 'application/json; charset=utf-8', JSON.stringify(SLOW_MANIFEST)),
                                 45000);
        res.on('close', () => clearTimeout(timer));
    } else {
        send(res, 404, 'application/json; charset=utf-8', '{"error":"not found"}');
    }
});
server.listen(port, '127.0.0.1', () => console.log('settings servers listening'));
server.on('error', (error) => {
    console.error('settings servers failed: ' + error.message);
    process.exit(1);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
