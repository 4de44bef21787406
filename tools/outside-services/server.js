// Stands in for every outside service the application asks at start-up, while browsing or from a
// Settings card, so that trying it by hand (scripts/try-browse, try-details, try-calendar,
// try-settings) reaches nothing beyond this machine. Each service's variable
// (NORTAVINE_UPDATE_URL, NORTAVINE_TRAKT_API, ...) points at this one origin; the paths the
// services ask for do not overlap (Trakt and Simkl share POST /sync/history, answered alike).
// Usage: node server.js <port> [--offer-update]
// Listens on 127.0.0.1 only and exits when its standard input closes. Logs the status and path
// of what it answers; of anything else only the first part of the path (a key or a token may
// stand further on), never a query.
//
// What it answers:
//   /Updates/nortavine2/latest.php  the update feed, with no release for this platform: no update;
//                                   with --offer-update (scripts/try-settings) it offers release
//                                   9.0.0 for linux-x86_64, whose package is
//   /Updates/nortavine2/Nortavine-9.0.0.deb  2 MiB of made-up bytes (no package anyone could
//                                   install), sent slowly, 128 KiB every 500 ms (some 8 s), so
//                                   that About shows the download going; the size and SHA-256 in
//                                   the feed are these bytes', so it passes the app's checks
//   /animeapi.tsv                   a small anime mapping table (two made-up titles that no
//   /dubbed_english.json            catalogue of the try-outs has) and its English-dub list
//   /segments                       IntroDB: no intro or recap for any episode (404, as it says)
//   /api/v2/imdb                    the anime id mapping: no anime
//   /v2/skip-times/...              AniSkip: nothing found
//   /api/ratings                    the IMDb ratings batch: no ratings
//   POST /nortavine/report.php      the bug report: taken (200), logged by its size and version
//                                   only; a text holding "#busy" is answered 429 and one holding
//                                   "#full" 507, so that the dialog's failure lines can be seen
//   Trakt (NORTAVINE_TRAKT_API), its device-code sign-in as the Trakt card uses it:
//     POST /oauth/device/code       any client ID: a new sign-in, its user code and the address
//                                   /activate of this server, to be polled every 2 s
//     POST /oauth/device/token      "pending" (400) for the first three polls of a sign-in, then
//                                   its tokens (200), once; a code it never gave 404, one used
//                                   already 409, so the card turns "Connected" by itself
//     GET /activate                 a page saying so (the address the card shows)
//     POST /oauth/token, /oauth/revoke  a refresh of tokens it gave, and forgetting them
//     GET /users/settings           the account of a token it gave: "household"
//     the lists, the calendar and the watched history: empty; scrobbles and history: taken
//   Simkl (NORTAVINE_SIMKL_API), its PIN sign-in: GET /oauth/pin with any client ID gives a code
//     and the address /pin; GET /oauth/pin/<code> is pending for three polls, then gives the
//     token; the lists are empty and history is taken
//   Plex (NORTAVINE_PLEX_ACCOUNT_API), its PIN sign-in: POST /api/v2/pins gives a code (to
//     enter at /link); GET /api/v2/pins/<id> has no token for two polls, then one; the
//     account's resources are one server, "Household Plex", at /plex on this server, which
//     answers its identity and has no libraries
//   MDBList (NORTAVINE_MDBLIST_API_URL): the key check GET /user takes the key try-mdblist
//     only (401 for any other); the user's lists and their items are empty
//   the website account (NORTAVINE_WEBSITE_URL), its "Link TV": /account/api.php?route=
//     /devices/start gives a code (to enter at /account/, a page saying so), /devices/poll is
//     pending for three polls and then gives the session of household@example.com; /auth/me
//     answers for it, /sync has no records and takes uploads, /auth/logout ends it
//   anything else                   404 (TMDB without a key, MDBList's ratings, the add-on
//                                   account service, posters, sports)
// The codes and tokens of the sign-ins are made up per sign-in and never logged.
'use strict';

const crypto = require('crypto');
const http = require('http');

const port = Number(process.argv[2]);
const offerUpdate = process.argv[3] === '--offer-update';
if (!Number.isInteger(port) || port <= 0 || port > 65535 || (process.argv.length > 3 && !offerUpdate)) {
    console.error('usage: node server.js <port> [--offer-update]');
    process.exit(2);
}

// The offered release's package: made-up bytes, the same at every start.
const UPDATE_VERSION = '9.0.0';
const UPDATE_PATH = '/Updates/nortavine2/Nortavine-' + UPDATE_VERSION + '.deb';
const UPDATE_CHUNK = 128 * 1024;
const UPDATE_PACKAGE = (() => {
    const bytes = Buffer.alloc(16 * UPDATE_CHUNK);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 31 + (i >> 9)) & 0xff;
    return bytes;
})();
const FEED = { schema: 1, product: 'nortavine2', releases: {} };
if (offerUpdate) {
    FEED.releases['linux-x86_64'] = {
        version: UPDATE_VERSION, url: 'http://127.0.0.1:' + port + UPDATE_PATH,
        sha256: crypto.createHash('sha256').update(UPDATE_PACKAGE).digest('hex'), size: UPDATE_PACKAGE.length,
    };
}

// The offered package, a chunk every 500 ms; a client that goes stops the sending.
function sendPackage(req, res) {
    res.statusCode = 200;
    res.setHeader('Content-Type', 'application/vnd.debian.binary-package');
    res.setHeader('Content-Length', UPDATE_PACKAGE.length);
    console.log('200 GET ' + UPDATE_PATH + ': sending ' + UPDATE_PACKAGE.length + ' bytes slowly');
    let sent = 0;
    const timer = setInterval(() => {
        if (sent >= UPDATE_PACKAGE.length) {
            clearInterval(timer);
            res.end();
            console.log('    ' + UPDATE_PATH + ': sent');
            return;
        }
        res.write(UPDATE_PACKAGE.subarray(sent, sent + UPDATE_CHUNK));
        sent += UPDATE_CHUNK;
    }, 500);
    res.on('close', () => clearInterval(timer));
}
const TABLE = 'title\tmyanimelist\timdb\tthemoviedb\tthemoviedb_type\n' +
    'Paper Moon Academy\t990001\ttt9900001\t990001\ttv\n' +
    'Starlit Harbor\t990002\ttt9900002\t990002\tmovie\n';
const DUBS = { dubbed: [990001] };
const NOT_FOUND = { error: 'not found' };

// [status, type, body] of a request, or null when no service of this server has the path.
function answer(pathname) {
    if (pathname === '/Updates/nortavine2/latest.php') return [200, 'application/json', FEED];
    if (pathname === '/animeapi.tsv') return [200, 'text/tab-separated-values', TABLE];
    if (pathname === '/dubbed_english.json') return [200, 'application/json', DUBS];
    if (pathname === '/segments') return [404, 'application/json', NOT_FOUND];
    if (pathname === '/api/v2/imdb') return [200, 'application/json', []];
    if (pathname.startsWith('/v2/skip-times/')) return [404, 'application/json', { found: false, results: [] }];
    if (pathname === '/api/ratings') return [200, 'application/json', []];
    return null;
}

// A bug report, read up to 1 MiB; its text is never logged.
function takeReport(req, res) {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
        size += chunk.length;
        if (size <= 1 << 20) chunks.push(chunk);
    });
    req.on('end', () => {
        let report = null;
        try {
            report = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch (error) {
            report = null;
        }
        const text = report && typeof report.text === 'string' ? report.text : null;
        let status = 200;
        if (size > 1 << 20 || text === null) status = 400;
        else if (text.includes('#busy')) status = 429;
        else if (text.includes('#full')) status = 507;
        console.log(status + ' POST /nortavine/report.php: a report of ' + size + ' bytes from version ' +
            (report && typeof report.version === 'string' ? report.version : '?'));
        const body = JSON.stringify(status === 200 ? { ok: true } : { error: 'not taken' });
        res.statusCode = status;
        res.setHeader('Content-Type', 'application/json;charset=utf-8');
        res.setHeader('Content-Length', Buffer.byteLength(body));
        res.end(body);
    });
}

// ---------------------------------------------------------------- Trakt

const TRAKT_PENDING_POLLS = 3;
const TRAKT_INTERVAL = 2;
const TRAKT_USER = 'household';
const traktSignIns = new Map(); // device code -> { number, clientId, polls, used }
const traktTokens = new Map();  // access token -> refresh token
let traktSignInCount = 0;

function secret(bytes) { return crypto.randomBytes(bytes).toString('hex'); }

function sendJson(res, status, body) {
    const text = JSON.stringify(body);
    res.statusCode = status;
    res.setHeader('Content-Type', 'application/json;charset=utf-8');
    res.setHeader('Content-Length', Buffer.byteLength(text));
    res.end(text);
}

// The JSON object of a request's body, read up to 64 KiB; null when it is not one.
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

function traktTokenReply() {
    const access = secret(32);
    const refresh = secret(32);
    traktTokens.set(access, refresh);
    return { access_token: access, token_type: 'bearer', expires_in: 7776000, refresh_token: refresh,
             scope: 'public', created_at: Math.floor(Date.now() / 1000) };
}

const simklTokens = new Set();

// The bearer token of a request when this server gave it (Trakt's or Simkl's); null otherwise.
function bearerOf(req) {
    const match = /^Bearer (\S+)$/.exec(req.headers.authorization || '');
    return match && (traktTokens.has(match[1]) || simklTokens.has(match[1])) ? match[1] : null;
}

const ACTIVATE_PAGE = '<!doctype html><meta charset="utf-8"><title>Activate (try-out)</title>' +
    '<h1>Nortavine try-out</h1><p>This page stands in for Trakt\'s device activation. Nothing needs ' +
    'doing here: the sign-in on the Trakt card is approved by itself a few seconds after Connect.</p>';

// Answers a Trakt request; false when the path is none of Trakt's.
function trakt(req, res, pathname) {
    const post = req.method === 'POST';
    if (post && pathname === '/oauth/device/code') {
        readJson(req, (body) => {
            if (!body || typeof body.client_id !== 'string' || body.client_id === '') {
                console.log('401 POST /oauth/device/code: no client ID');
                return sendJson(res, 401, { error: 'invalid_client' });
            }
            const number = ++traktSignInCount;
            const deviceCode = secret(20);
            traktSignIns.set(deviceCode, { number, clientId: body.client_id, polls: 0, used: false });
            console.log('200 POST /oauth/device/code: sign-in ' + number);
            sendJson(res, 200, {
                device_code: deviceCode, user_code: secret(4).toUpperCase(),
                verification_url: 'http://127.0.0.1:' + port + '/activate', expires_in: 600, interval: TRAKT_INTERVAL,
            });
        });
        return true;
    }
    if (post && pathname === '/oauth/device/token') {
        readJson(req, (body) => {
            const signIn = body && typeof body.code === 'string' ? traktSignIns.get(body.code) : undefined;
            if (!signIn || body.client_id !== signIn.clientId) {
                console.log('404 POST /oauth/device/token: an unknown code');
                return sendJson(res, 404, {});
            }
            if (signIn.used) {
                console.log('409 POST /oauth/device/token: sign-in ' + signIn.number + ' was used already');
                return sendJson(res, 409, {});
            }
            signIn.polls += 1;
            if (signIn.polls <= TRAKT_PENDING_POLLS) {
                console.log('400 POST /oauth/device/token: sign-in ' + signIn.number + ' pending (poll ' + signIn.polls + ')');
                return sendJson(res, 400, {});
            }
            signIn.used = true;
            console.log('200 POST /oauth/device/token: sign-in ' + signIn.number + ' approved');
            sendJson(res, 200, traktTokenReply());
        });
        return true;
    }
    if (post && pathname === '/oauth/token') {
        readJson(req, (body) => {
            const access = [...traktTokens.entries()].find(([, refresh]) => body && body.refresh_token === refresh);
            if (!access) {
                console.log('401 POST /oauth/token: an unknown refresh token');
                return sendJson(res, 401, { error: 'invalid_grant' });
            }
            traktTokens.delete(access[0]);
            console.log('200 POST /oauth/token: refreshed');
            sendJson(res, 200, traktTokenReply());
        });
        return true;
    }
    if (post && pathname === '/oauth/revoke') {
        readJson(req, (body) => {
            if (body && typeof body.token === 'string') traktTokens.delete(body.token);
            console.log('200 POST /oauth/revoke');
            sendJson(res, 200, {});
        });
        return true;
    }
    if (req.method === 'GET' && pathname === '/activate') {
        console.log('200 GET /activate');
        res.statusCode = 200;
        res.setHeader('Content-Type', 'text/html;charset=utf-8');
        res.setHeader('Content-Length', Buffer.byteLength(ACTIVATE_PAGE));
        res.end(ACTIVATE_PAGE);
        return true;
    }
    if (req.method === 'GET' && pathname === '/users/settings') {
        const known = bearerOf(req) !== null;
        console.log((known ? 200 : 401) + ' GET /users/settings');
        sendJson(res, known ? 200 : 401, known ? { user: { username: TRAKT_USER, name: 'Household' } } : {});
        return true;
    }
    const list = /^\/(sync\/watchlist|sync\/watched|recommendations|calendars\/my)\//.test(pathname) ||
        /^\/(movies|shows)\/trending$/.test(pathname);
    if (req.method === 'GET' && list) {
        const allowed = pathname.endsWith('/trending') || bearerOf(req) !== null;
        console.log((allowed ? 200 : 401) + ' GET ' + pathname);
        sendJson(res, allowed ? 200 : 401, allowed ? [] : {});
        return true;
    }
    if (post && (pathname.startsWith('/scrobble/') || pathname === '/sync/history')) {
        req.resume();
        req.on('end', () => {
            const allowed = bearerOf(req) !== null;
            console.log((allowed ? 201 : 401) + ' POST ' + pathname);
            sendJson(res, allowed ? 201 : 401, {});
        });
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- Simkl and Plex

const PIN_PENDING_POLLS = 3;

function page(res, title, text) {
    const body = '<!doctype html><meta charset="utf-8"><title>' + title + ' (try-out)</title><h1>Nortavine try-out</h1><p>' +
        text + '</p>';
    res.statusCode = 200;
    res.setHeader('Content-Type', 'text/html;charset=utf-8');
    res.setHeader('Content-Length', Buffer.byteLength(body));
    res.end(body);
}

// A short code of capitals and digits that reads unambiguously.
function shortCode(length) {
    const letters = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
    let code = '';
    for (const byte of crypto.randomBytes(length)) code += letters[byte % letters.length];
    return code;
}

const simklPins = new Map(); // user code -> { number, clientId, polls, used }
let simklPinCount = 0;

// Answers a Simkl request; false when the path is none of Simkl's.
function simkl(req, res, url) {
    const pathname = url.pathname;
    const clientId = url.searchParams.get('client_id') || '';
    if (req.method === 'GET' && pathname === '/oauth/pin') {
        if (!clientId) {
            console.log('401 GET /oauth/pin: no client ID');
            sendJson(res, 401, { error: 'client_id_failed' });
            return true;
        }
        const number = ++simklPinCount;
        const userCode = shortCode(5);
        simklPins.set(userCode, { number, clientId, polls: 0, used: false });
        console.log('200 GET /oauth/pin: sign-in ' + number);
        sendJson(res, 200, { result: 'OK', device_code: 'DEVICE_CODE', user_code: userCode,
                             verification_url: 'http://127.0.0.1:' + port + '/pin', expires_in: 900, interval: 2 });
        return true;
    }
    let match;
    if (req.method === 'GET' && (match = /^\/oauth\/pin\/([^/]+)$/.exec(pathname))) {
        const pin = simklPins.get(decodeURIComponent(match[1]));
        if (!pin || pin.clientId !== clientId || pin.used) {
            console.log('404 GET /oauth/pin/…: an unknown or used code');
            sendJson(res, 404, { result: 'KO', message: 'Not found' });
            return true;
        }
        pin.polls += 1;
        if (pin.polls <= PIN_PENDING_POLLS) {
            console.log('200 GET /oauth/pin/…: sign-in ' + pin.number + ' pending (poll ' + pin.polls + ')');
            sendJson(res, 200, { result: 'KO', message: 'Authorization pending' });
            return true;
        }
        pin.used = true;
        const token = secret(32);
        simklTokens.add(token);
        console.log('200 GET /oauth/pin/…: sign-in ' + pin.number + ' approved');
        sendJson(res, 200, { result: 'OK', access_token: token });
        return true;
    }
    if (req.method === 'GET' && pathname === '/pin') {
        console.log('200 GET /pin');
        page(res, 'Simkl PIN', 'This page stands in for Simkl\'s PIN page. Nothing needs doing here: the sign-in on ' +
             'the Simkl card is approved by itself a few seconds after Connect.');
        return true;
    }
    if (req.method === 'GET' && pathname.startsWith('/sync/all-items/')) {
        const allowed = bearerOf(req) !== null;
        console.log((allowed ? 200 : 401) + ' GET /sync/all-items/…');
        sendJson(res, allowed ? 200 : 401, {});
        return true;
    }
    return false;
}

const PLEX_SERVER = 'Household Plex';
const PLEX_PENDING_POLLS = 2; // polled every 3 s
const plexPins = new Map();      // pin id -> { code, polls, token }
const plexAccounts = new Set();  // account tokens given
const plexServers = new Set();   // server tokens given
let plexPinCount = 0;

function plexToken(req, url) {
    return req.headers['x-plex-token'] || url.searchParams.get('X-Plex-Token') || '';
}

// Answers a Plex request (the account service under /api/v2, the server under /plex); false
// when the path is none of Plex's.
function plex(req, res, url) {
    const pathname = url.pathname;
    let match;
    if (req.method === 'POST' && pathname === '/api/v2/pins') {
        req.resume();
        const id = ++plexPinCount;
        const code = shortCode(4);
        plexPins.set(id, { code, polls: 0, token: null });
        console.log('201 POST /api/v2/pins: sign-in ' + id);
        sendJson(res, 201, { id, code, expiresIn: 900, authToken: null });
        return true;
    }
    if (req.method === 'GET' && (match = /^\/api\/v2\/pins\/(\d+)$/.exec(pathname))) {
        const id = Number(match[1]);
        const pin = plexPins.get(id);
        if (!pin) {
            console.log('404 GET /api/v2/pins/' + id);
            sendJson(res, 404, { errors: [{ code: 1020, message: 'Code not found or expired' }] });
            return true;
        }
        pin.polls += 1;
        if (pin.polls > PLEX_PENDING_POLLS && !pin.token) {
            pin.token = secret(10);
            plexAccounts.add(pin.token);
        }
        console.log('200 GET /api/v2/pins/' + id + ': sign-in ' + id + (pin.token ? ' approved' : ' pending (poll ' + pin.polls + ')'));
        sendJson(res, 200, { id, code: pin.code, expiresIn: 900, authToken: pin.token });
        return true;
    }
    if (req.method === 'GET' && pathname === '/api/v2/resources') {
        if (!plexAccounts.has(plexToken(req, url))) {
            console.log('401 GET /api/v2/resources');
            sendJson(res, 401, {});
            return true;
        }
        const serverToken = secret(10);
        plexServers.add(serverToken);
        console.log('200 GET /api/v2/resources');
        sendJson(res, 200, [{
            name: PLEX_SERVER, product: 'Plex Media Server', provides: 'server', clientIdentifier: 'tryplexserver0001',
            accessToken: serverToken,
            connections: [{ protocol: 'http', address: '127.0.0.1', port, uri: 'http://127.0.0.1:' + port + '/plex',
                            local: true, relay: false }],
        }]);
        return true;
    }
    if (req.method === 'GET' && pathname === '/link') {
        console.log('200 GET /link');
        page(res, 'Plex link', 'This page stands in for Plex\'s link page. Nothing needs doing here: the sign-in on ' +
             'the Plex card is approved by itself a few seconds after Connect.');
        return true;
    }
    if (req.method === 'GET' && pathname.startsWith('/plex/')) {
        const allowed = plexServers.has(plexToken(req, url));
        const shown = pathname.split('/').slice(0, 4).join('/');
        if (!allowed) {
            console.log('401 GET ' + shown);
            sendJson(res, 401, {});
        } else if (pathname === '/plex/identity') {
            console.log('200 GET /plex/identity');
            sendJson(res, 200, { MediaContainer: { size: 0, machineIdentifier: 'tryplexserver0001', version: '1.40.0' } });
        } else if (pathname === '/plex/library/sections') {
            console.log('200 GET /plex/library/sections');
            sendJson(res, 200, { MediaContainer: { size: 0, Directory: [] } });
        } else {
            console.log('200 GET ' + shown);
            sendJson(res, 200, { MediaContainer: { size: 0, Metadata: [] } });
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- MDBList

const MDBLIST_KEY = 'try-mdblist';

// Answers an MDBList request; false when the path is none of its API's.
function mdblist(req, res, url) {
    const pathname = url.pathname;
    if (req.method !== 'GET' || !(pathname === '/user' || pathname === '/lists/user' || /^\/lists\/\d+\/items$/.test(pathname)))
        return false;
    const allowed = url.searchParams.get('apikey') === MDBLIST_KEY;
    console.log((allowed ? 200 : 401) + ' GET ' + (pathname.startsWith('/lists/') && pathname !== '/lists/user' ? '/lists/…/items' : pathname));
    if (!allowed) sendJson(res, 401, { error: 'Invalid API key' });
    else if (pathname === '/user') sendJson(res, 200, { user_id: 1, username: 'household', patron_status: 'free' });
    else sendJson(res, 200, []);
    return true;
}

// ---------------------------------------------------------------- the website account

const WEBSITE_USER = { id: 'try-household', email: 'household@example.com', name: 'Household' };
// The TV code as the website gives it: eight hexadecimal digits, in capitals.
function tvCode() { return crypto.randomBytes(4).toString('hex').toUpperCase(); }

const websitePairings = new Map(); // device code -> { number, polls, used }
const websiteSessions = new Set();
let websitePairingCount = 0;

// Answers a request of the website's account API or page; false when it is neither.
function website(req, res, url) {
    if (req.method === 'GET' && url.pathname === '/account/') {
        console.log('200 GET /account/');
        page(res, 'Account', 'This page stands in for the website\'s account page. Nothing needs doing here: ' +
             '"Link TV" on the website card is approved by itself a few seconds after it starts.');
        return true;
    }
    if (url.pathname !== '/account/api.php') return false;
    const route = url.searchParams.get('route') || '';
    const match = /^Bearer (\S+)$/.exec(req.headers.authorization || '');
    const session = match && websiteSessions.has(match[1]) ? match[1] : null;
    const answer = (status, body, note = '') => {
        console.log(status + ' ' + req.method + ' /account/api.php ' + route + note);
        sendJson(res, status, body);
    };
    readJson(req, (body) => {
        if (req.method === 'POST' && route === '/devices/start') {
            const number = ++websitePairingCount;
            const deviceCode = secret(20);
            websitePairings.set(deviceCode, { number, polls: 0, used: false });
            return answer(200, { deviceCode, userCode: tvCode(), expiresIn: 600, interval: 2 },
                          ': link ' + number);
        }
        if (req.method === 'POST' && route === '/devices/poll') {
            const pairing = body && typeof body.deviceCode === 'string' ? websitePairings.get(body.deviceCode) : undefined;
            if (!pairing || pairing.used) return answer(404, { error: 'unknown code' }, ': an unknown or used code');
            pairing.polls += 1;
            if (pairing.polls <= PIN_PENDING_POLLS)
                return answer(200, { pending: true }, ': link ' + pairing.number + ' pending (poll ' + pairing.polls + ')');
            pairing.used = true;
            const token = secret(32);
            websiteSessions.add(token);
            return answer(200, { token, user: WEBSITE_USER }, ': link ' + pairing.number + ' approved');
        }
        if (!session) return answer(401, { error: 'not signed in' });
        if (req.method === 'GET' && route === '/auth/me') return answer(200, { user: WEBSITE_USER });
        if (req.method === 'POST' && route === '/auth/logout') {
            websiteSessions.delete(session);
            return answer(200, {});
        }
        if (req.method === 'GET' && route === '/sync') return answer(200, { records: [] });
        if (req.method === 'POST' && route === '/sync') return answer(200, { ok: true });
        return answer(404, { error: 'unknown route' });
    });
    return true;
}

// ---------------------------------------------------------------- the server

const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const pathname = url.pathname;
    if (req.method === 'POST' && pathname === '/nortavine/report.php') return takeReport(req, res);
    if (offerUpdate && req.method === 'GET' && pathname === UPDATE_PATH) return sendPackage(req, res);
    if (trakt(req, res, pathname) || simkl(req, res, url) || plex(req, res, url) || mdblist(req, res, url) ||
        website(req, res, url))
        return;
    const found = answer(pathname);
    const [status, type, body] = found || [404, 'application/json', NOT_FOUND];
    const shown = found ? (pathname.startsWith('/v2/skip-times/') ? '/v2/skip-times/…' : pathname)
                        : '/' + pathname.split('/')[1] + (pathname.split('/').length > 2 ? '/…' : '');
    console.log(status + ' ' + req.method + ' ' + shown);
    const text = typeof body === 'string' ? body : JSON.stringify(body);
    res.statusCode = status;
    res.setHeader('Content-Type', type + ';charset=utf-8');
    res.setHeader('Content-Length', Buffer.byteLength(text));
    res.end(req.method === 'HEAD' ? undefined : text);
});
server.listen(port, '127.0.0.1', () => console.log('outside services listening'));
server.on('error', (error) => {
    console.error('outside services failed: ' + error.message);
    process.exit(1);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
