// Checks that the stand-ins scripts/try-settings starts answer as the app's modules read them:
// the update site (no release, or the release try-settings offers and its package), the TMDB and
// MDBList key checks, the sign-ins of Trakt (a device code), Simkl and Plex (PINs)
// and the website's Link TV, the live TV playlist and guides, the add-on addresses that fail, a Jellyfin server and the
// add-on sync's account service; and that none of them writes a key, code, token, password or
// e-mail to its log. Starts each server on a free port of 127.0.0.1 and stops it at the end.
// Usage: node tools/settings-servers/check.js   (exit code 0 when everything holds)
'use strict';

const assert = require('assert/strict');
const http = require('http');
const net = require('net');
const path = require('path');
const { spawn } = require('child_process');

const tools = path.join(__dirname, '..');
const children = [];

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer().listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
        probe.on('error', reject);
    });
}

// Starts `script` with `args`; resolves with its origin and a function giving its log so far.
async function start(script, ...args) {
    const port = await freePort();
    const child = spawn(process.execPath, [path.join(tools, script), String(port), ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
    children.push(child);
    let log = '';
    child.stdout.on('data', (chunk) => { log += chunk; });
    child.stderr.on('data', (chunk) => { log += chunk; });
    const origin = 'http://127.0.0.1:' + port;
    for (let i = 0; i < 100; i++) {
        if (/listening/.test(log)) return { origin, port, log: () => log };
        if (child.exitCode !== null) throw new Error(script + ' stopped: ' + log);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(script + ' did not start: ' + log);
}

async function request(address, { method = 'GET', body, headers = {}, timeout = 5000 } = {}) {
    const reply = await fetch(address, {
        method, headers, body: body === undefined ? undefined : JSON.stringify(body), signal: AbortSignal.timeout(timeout),
    });
    const text = await reply.text();
    let json;
    try {
        json = JSON.parse(text);
    } catch (error) {
        json = undefined;
    }
    return { status: reply.status, text, json };
}

function assertNotLogged(log, secrets) {
    for (const secret of secrets) assert.ok(!log.includes(secret), 'the log holds a secret: ' + secret);
}

// The add-on server's part the account service reads: the synced add-on's manifest.
function fakeClipsOrigin() {
    return new Promise((resolve) => {
        const server = http.createServer((req, res) => {
            if (req.url !== '/details/manifest.json') {
                res.statusCode = 404;
                return res.end();
            }
            res.setHeader('Content-Type', 'application/json');
            res.end(JSON.stringify({ id: 'org.nortavine.details-catalog', version: '1.0.0', name: 'Details Catalog',
                                     resources: ['catalog'], types: ['movie'], catalogs: [] }));
        }).listen(0, '127.0.0.1', () => resolve({ server, origin: 'http://127.0.0.1:' + server.address().port }));
    });
}

const checks = {
    async 'the update site offers no release, or with --offer-update one whose package matches its size and SHA-256'() {
        const plain = await start('outside-services/server.js');
        const none = await request(plain.origin + '/Updates/nortavine2/latest.php');
        assert.equal(none.status, 200);
        assert.deepEqual(none.json.releases, {});
        const offering = await start('outside-services/server.js', '--offer-update');
        const feed = await request(offering.origin + '/Updates/nortavine2/latest.php');
        assert.equal(feed.status, 200);
        assert.equal(feed.json.schema, 1);
        assert.equal(feed.json.product, 'nortavine2');
        const release = feed.json.releases['linux-x86_64'];
        assert.equal(release.version, '9.0.0');
        assert.equal(release.url, offering.origin + '/Updates/nortavine2/Nortavine-9.0.0.deb');
        const reply = await fetch(release.url, { signal: AbortSignal.timeout(30000) });
        assert.equal(reply.status, 200);
        const body = Buffer.from(await reply.arrayBuffer());
        assert.equal(body.length, release.size);
        assert.equal(require('crypto').createHash('sha256').update(body).digest('hex'), release.sha256);
        const missing = await request(plain.origin + '/Updates/nortavine2/Nortavine-9.0.0.deb');
        assert.equal(missing.status, 404, 'without --offer-update there is no package');
    },

    async 'TMDB takes the printed key only, as api_key or bearer token'() {
        const tmdb = await start('tmdb-server/server.js', 'try-key');
        const cases = [
            ['/3/configuration?api_key=try-key', {}, 200],
            ['/3/configuration', { Authorization: 'Bearer try-key' }, 200],
            ['/3/configuration?api_key=other-key', {}, 401],
            ['/3/configuration', { Authorization: 'Bearer other-key' }, 401],
            ['/3/configuration', {}, 401],
            ['/3/trending/all/week?api_key=try-key', {}, 200],
        ];
        for (const [address, headers, status] of cases) {
            const reply = await request(tmdb.origin + address, { headers });
            assert.equal(reply.status, status, address);
            assert.equal(typeof reply.json, 'object', address);
            if (status === 401) assert.equal(reply.json.status_code, 7, address);
        }
        assertNotLogged(tmdb.log(), ['try-key', 'other-key']);
    },

    async 'Trakt: a device code, three pending polls, then the tokens once'() {
        const outside = await start('outside-services/server.js');
        const code = await request(outside.origin + '/oauth/device/code', { method: 'POST', body: { client_id: 'try-app' } });
        assert.equal(code.status, 200);
        const { device_code: device, user_code: user, verification_url: address, interval } = code.json;
        assert.ok(typeof device === 'string' && device.length >= 16);
        assert.match(user, /^[0-9A-F]{8}$/);
        assert.equal(address, outside.origin + '/activate');
        assert.ok(interval >= 1 && interval <= 5, 'polled every ' + interval + ' s');
        assert.equal((await request(address)).status, 200);
        const unkeyed = await request(outside.origin + '/oauth/device/code', { method: 'POST', body: {} });
        assert.equal(unkeyed.status, 401);

        const poll = (body) => request(outside.origin + '/oauth/device/token', { method: 'POST', body });
        const mine = { code: device, client_id: 'try-app', client_secret: 'try-secret' };
        for (let i = 0; i < 3; i++) assert.equal((await poll(mine)).status, 400, 'poll ' + (i + 1));
        assert.equal((await poll({ ...mine, client_id: 'another-app' })).status, 404);
        assert.equal((await poll({ ...mine, code: 'never-given' })).status, 404);
        const granted = await poll(mine);
        assert.equal(granted.status, 200);
        const { access_token: access, refresh_token: refresh, expires_in: life } = granted.json;
        assert.ok(access && refresh && life > 0);
        assert.equal((await poll(mine)).status, 409);

        const bearer = { Authorization: 'Bearer ' + access };
        const me = await request(outside.origin + '/users/settings', { headers: bearer });
        assert.equal(me.json.user.username, 'household');
        assert.equal((await request(outside.origin + '/users/settings')).status, 401);
        for (const list of ['/sync/watchlist/movies/added', '/recommendations/shows', '/sync/watched/movies',
                            '/calendars/my/shows/2026-12-01/31', '/movies/trending']) {
            const reply = await request(outside.origin + list, { headers: bearer });
            assert.equal(reply.status, 200, list);
            assert.deepEqual(reply.json, [], list);
        }
        const renewed = await request(outside.origin + '/oauth/token', { method: 'POST', body: { refresh_token: refresh } });
        assert.equal(renewed.status, 200);
        assert.equal((await request(outside.origin + '/users/settings', { headers: bearer })).status, 401, 'the old token went');
        assertNotLogged(outside.log(), [device, user, access, refresh, renewed.json.access_token, 'try-secret']);
    },

    async 'Simkl: a PIN, three pending polls, then the token once'() {
        const outside = await start('outside-services/server.js');
        assert.equal((await request(outside.origin + '/oauth/pin')).status, 401);
        const pin = await request(outside.origin + '/oauth/pin?client_id=try-app&redirect=urn:ietf:wg:oauth:2.0:oob');
        const { result, user_code: user, verification_url: address, interval } = pin.json;
        assert.equal(result, 'OK');
        assert.match(user, /^[A-Z2-9]{5}$/);
        assert.equal(address, outside.origin + '/pin');
        assert.ok(interval >= 1 && interval <= 5);
        assert.equal((await request(address)).status, 200);
        const poll = (client) => request(outside.origin + '/oauth/pin/' + user + '?client_id=' + client);
        assert.equal((await poll('another-app')).status, 404);
        for (let i = 0; i < 3; i++) assert.deepEqual((await poll('try-app')).json.result, 'KO', 'poll ' + (i + 1));
        const granted = await poll('try-app');
        assert.equal(granted.json.result, 'OK');
        const token = granted.json.access_token;
        assert.ok(token);
        assert.equal((await poll('try-app')).status, 404, 'a code gives its token once');
        const items = await request(outside.origin + '/sync/all-items/movies/watching', { headers: { Authorization: 'Bearer ' + token } });
        assert.equal(items.status, 200);
        assert.deepEqual(items.json, {});
        assert.equal((await request(outside.origin + '/sync/all-items/movies/watching')).status, 401);
        assertNotLogged(outside.log(), [user, token]);
    },

    async 'Plex: a PIN, then a token, the server it lists answers its identity'() {
        const outside = await start('outside-services/server.js');
        const pin = await request(outside.origin + '/api/v2/pins', { method: 'POST' });
        assert.equal(pin.status, 201);
        const { id, code } = pin.json;
        assert.ok(Number.isInteger(id) && id > 0);
        assert.match(code, /^[A-Z2-9]{4}$/);
        assert.equal((await request(outside.origin + '/link')).status, 200);
        const poll = () => request(outside.origin + '/api/v2/pins/' + id);
        for (let i = 0; i < 2; i++) assert.equal((await poll()).json.authToken, null, 'poll ' + (i + 1));
        const token = (await poll()).json.authToken;
        assert.ok(typeof token === 'string' && token.length > 0);
        assert.equal((await poll()).json.authToken, token);
        assert.equal((await request(outside.origin + '/api/v2/pins/99')).status, 404);
        assert.equal((await request(outside.origin + '/api/v2/resources')).status, 401);
        const resources = await request(outside.origin + '/api/v2/resources?includeHttps=1&includeRelay=1',
                                        { headers: { 'X-Plex-Token': token } });
        const [server] = resources.json;
        assert.equal(server.name, 'Household Plex');
        assert.match(server.provides, /server/);
        assert.equal(server.connections[0].uri, outside.origin + '/plex');
        assert.equal((await request(server.connections[0].uri + '/identity', { headers: { 'X-Plex-Token': token } })).status, 401,
                     'the server takes its own token only');
        const serverHeaders = { headers: { 'X-Plex-Token': server.accessToken } };
        assert.equal((await request(server.connections[0].uri + '/identity', serverHeaders)).status, 200);
        const sections = await request(server.connections[0].uri + '/library/sections', serverHeaders);
        assert.deepEqual(sections.json.MediaContainer.Directory, []);
        assertNotLogged(outside.log(), [code, token, server.accessToken]);
    },

    async "The website's Link TV: a code, three pending polls, then a session"() {
        const outside = await start('outside-services/server.js');
        const api = (route, options) => request(outside.origin + '/account/api.php?route=' + route, options);
        const started = await api('/devices/start', { method: 'POST', body: { name: 'Nortavine' } });
        const { deviceCode, userCode, expiresIn, interval } = started.json;
        assert.ok(deviceCode && expiresIn > 0 && interval >= 1 && interval <= 5);
        // The app shows only a code of exactly eight hexadecimal digits.
        assert.match(userCode, /^[0-9A-F]{8}$/);
        assert.equal((await request(outside.origin + '/account/')).status, 200);
        const poll = (code) => api('/devices/poll', { method: 'POST', body: { deviceCode: code } });
        assert.equal((await poll('never-given')).status, 404);
        for (let i = 0; i < 3; i++) assert.deepEqual((await poll(deviceCode)).json, { pending: true }, 'poll ' + (i + 1));
        const linked = await poll(deviceCode);
        const { token, user } = linked.json;
        assert.ok(token);
        assert.deepEqual(Object.keys(user).sort(), ['email', 'id', 'name']);
        assert.equal((await poll(deviceCode)).status, 404, 'a code gives its session once');
        const bearer = { headers: { Authorization: 'Bearer ' + token } };
        assert.equal((await api('/auth/me', bearer)).json.user.email, 'household@example.com');
        assert.equal((await api('/auth/me')).status, 401);
        assert.deepEqual((await api('/sync', bearer)).json, { records: [] });
        assert.equal((await api('/sync', { ...bearer, method: 'POST', body: [{ key: 'k', modified: 1, value: 2 }] })).status, 200);
        assert.equal((await api('/auth/logout', { ...bearer, method: 'POST', body: {} })).status, 200);
        assert.equal((await api('/auth/me', bearer)).status, 401);
        assertNotLogged(outside.log(), [deviceCode, userCode, token, 'household@example.com']);
    },

    async 'MDBList takes its printed key only'() {
        const outside = await start('outside-services/server.js');
        for (const [address, status] of [['/user?apikey=try-mdblist', 200], ['/user?apikey=other', 401], ['/user', 401],
                                         ['/lists/user?apikey=try-mdblist', 200], ['/lists/42/items?apikey=try-mdblist&limit=100', 200]]) {
            const reply = await request(outside.origin + address);
            assert.equal(reply.status, status, address);
            if (address.startsWith('/lists')) assert.deepEqual(reply.json, [], address);
        }
        assertNotLogged(outside.log(), ['try-mdblist']);
    },

    async 'Live TV: the playlist, its guide and the extra guide behind a password'() {
        const clips = 'http://127.0.0.1:9/clips';
        const tv = await start('settings-servers/server.js', clips);
        const playlist = await request(tv.origin + '/tv.m3u');
        assert.equal(playlist.status, 200);
        const lines = playlist.text.trim().split('\n');
        assert.equal(lines[0], '#EXTM3U url-tvg="' + tv.origin + '/guide.xml"');
        const entries = lines.slice(1);
        assert.equal(entries.length, 12);
        const ids = [];
        for (let i = 0; i < entries.length; i += 2) {
            assert.match(entries[i], /^#EXTINF:-1 tvg-id="[a-z-]+\.us" .*group-title="[A-Za-z]+",[A-Z][A-Za-z ]+$/);
            assert.equal(entries[i + 1], clips + '/play/tv-' + i / 2);
            ids.push(/tvg-id="([^"]+)"/.exec(entries[i])[1]);
            const logo = /tvg-logo="([^"]+)"/.exec(entries[i])[1];
            const picture = await fetch(logo);
            assert.equal(picture.headers.get('content-type'), 'image/png');
            assert.deepEqual([...new Uint8Array(await picture.arrayBuffer()).slice(1, 4)], [0x50, 0x4e, 0x47]);
        }
        // Every channel of a guide has a programme on now.
        const onNow = (xml) => {
            const now = Date.now();
            const on = new Set();
            for (const match of xml.matchAll(/<programme start="(\d{14}) \+0000" stop="(\d{14}) \+0000" channel="([^"]+)">/g)) {
                const at = (s) => Date.UTC(+s.slice(0, 4), +s.slice(4, 6) - 1, +s.slice(6, 8), +s.slice(8, 10), +s.slice(10, 12));
                if (at(match[1]) <= now && now < at(match[2])) on.add(match[3]);
            }
            return [...on].sort();
        };
        const guide = await request(tv.origin + '/guide.xml');
        assert.deepEqual(onNow(guide.text), ids.slice(0, 5).sort());
        assert.equal((await request(tv.origin + '/extra-guide.xml')).status, 401);
        const wrong = Buffer.from('viewer:wrong').toString('base64');
        assert.equal((await request(tv.origin + '/extra-guide.xml', { headers: { Authorization: 'Basic ' + wrong } })).status, 401);
        const right = Buffer.from('viewer:try-guide').toString('base64');
        const extra = await request(tv.origin + '/extra-guide.xml?token=try-token', { headers: { Authorization: 'Basic ' + right } });
        assert.equal(extra.status, 200);
        assert.deepEqual(onNow(extra.text), [ids[5]]);
        assertNotLogged(tv.log(), ['try-guide', 'try-token', right]);
    },

    async 'Add-on addresses that fail: unreadable, no add-on, slow'() {
        const servers = await start('settings-servers/server.js', 'http://127.0.0.1:9');
        const broken = await request(servers.origin + '/broken/manifest.json');
        assert.equal(broken.status, 200);
        assert.equal(broken.json, undefined, 'the broken manifest must not parse');
        const wrong = await request(servers.origin + '/wrong/manifest.json');
        assert.equal(wrong.status, 200);
        assert.equal(wrong.json.id, undefined);
        await assert.rejects(request(servers.origin + '/slow/manifest.json', { timeout: 1000 }), /abort|timeout/i);
    },

    async 'Jellyfin: its public name, a sign-in by user name and password, no libraries'() {
        const servers = await start('settings-servers/server.js', 'http://127.0.0.1:9');
        const base = servers.origin + '/jellyfin';
        assert.equal((await request(base + '/System/Info/Public')).json.ServerName, 'Household Jellyfin');
        const auth = (token) => ({ 'X-Emby-Authorization': 'MediaBrowser Client="Nortavine", Device="try", DeviceId="d1", ' +
                                   'Version="1"' + (token ? ', Token="' + token + '"' : '') });
        const signIn = (name, password) => request(base + '/Users/AuthenticateByName',
                                                   { method: 'POST', headers: auth(), body: { Username: name, Pw: password } });
        assert.equal((await signIn('household', 'wrong')).status, 401);
        assert.equal((await signIn('someone', 'try-jellyfin')).status, 401);
        const signedIn = await signIn('Household', 'try-jellyfin');
        assert.equal(signedIn.status, 200);
        const { AccessToken: token, User: user } = signedIn.json;
        assert.match(token, /^[0-9a-f]{32}$/);
        assert.equal(user.Name, 'household');
        assert.equal((await request(base + '/Users/' + user.Id + '/Views')).status, 401);
        const views = await request(base + '/Users/' + user.Id + '/Views', { headers: auth(token) });
        assert.deepEqual(views.json.Items, []);
        assert.equal((await request(base + '/Sessions/Logout', { method: 'POST', headers: auth(token), body: {} })).status, 200);
        assert.equal((await request(base + '/Users/' + user.Id + '/Views', { headers: auth(token) })).status, 401);
        assertNotLogged(servers.log(), [token, 'try-jellyfin']);
    },

    async 'The add-on sync account: log in, the collection, log out'() {
        const clips = await fakeClipsOrigin();
        try {
            const servers = await start('settings-servers/server.js', clips.origin);
            const call = (method, body) => request(servers.origin + '/api/' + method, { method: 'POST', body });
            const refused = await call('login', { type: 'Login', email: 'household@example.com', password: 'nope', facts: {} });
            assert.equal(refused.status, 200);
            assert.equal(refused.json.error.code, 2);
            const login = await call('login', { type: 'Login', email: ' Household@Example.com ', password: 'try-sync', facts: {} });
            const key = login.json.result.authKey;
            assert.ok(typeof key === 'string' && key.length >= 16);
            assert.equal(login.json.result.user.email, 'household@example.com');
            const began = Date.now();
            const collection = await call('addonCollectionGet', { type: 'AddonCollectionGet', authKey: key, update: true });
            assert.ok(Date.now() - began >= 2500, 'the sync takes a moment');
            const [addon] = collection.json.result.addons;
            assert.equal(addon.transportUrl, clips.origin + '/details/manifest.json');
            assert.equal(addon.manifest.id, 'org.nortavine.details-catalog');
            assert.deepEqual((await call('logout', { type: 'Logout', authKey: key })).json, { result: { success: true } });
            const gone = await call('addonCollectionGet', { type: 'AddonCollectionGet', authKey: key, update: true });
            assert.equal(gone.json.error.code, 1);
            assertNotLogged(servers.log(), [key, 'try-sync', 'household@example.com']);
        } finally {
            clips.server.close();
        }
    },
};

(async () => {
    let failed = 0;
    for (const [name, check] of Object.entries(checks)) {
        try {
            await check();
            console.log('ok   ' + name);
        } catch (error) {
            failed += 1;
            console.log('FAIL ' + name + ': ' + (error && error.message));
        }
    }
    for (const child of children) child.stdin.end();
    process.exitCode = failed ? 1 : 0;
})();
