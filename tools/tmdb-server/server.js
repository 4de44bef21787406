// A TMDB-shaped server for trying the details pages on this machine: it answers the requests the
// tmdb module makes for the titles of the tests' add-on details catalogue (/details on the add-on
// server) with cast (with profile pictures), trailers, recommendations, logos and backdrops, and
// serves those pictures itself.
// Usage: node server.js <port> [key]
// Point Nortavine at it with NORTAVINE_TMDB_API=http://127.0.0.1:<port> and
// NORTAVINE_TMDB_IMAGES=http://127.0.0.1:<port>, with a TMDB key stored (seed_library --tmdb-key
// keeps one). Without a key argument every key is taken; with one, only that key (as api_key or
// as a bearer token) is, and any other is refused as TMDB refuses a wrong key (401), so that the
// Settings card's key check can be tried both ways. Logs the status and path of each request,
// never its query or a key.
// Listens on 127.0.0.1 only and exits when its standard input closes.
//
// What it answers (everything else is TMDB's "not found"):
//   /3/configuration                              an object: the key check passes
//   /3/find/<imdb id>?external_source=imdb_id     the movie or series of that IMDb id
//   /3/movie/<id>, /3/tv/<id>                     overview, backdrop, rating and, as asked with
//                                                 append_to_response, credits or aggregate_credits,
//                                                 videos, recommendations and images (logos)
//   /3/movie|tv/<id>/external_ids                 the IMDb id
//   /3/tv/<id>/season/<n>                         the season's episode numbers
//   /3/discover/tv?with_original_language=ja      one Japanese animated series, "Paper Moon Academy"
//                                                 (990001, in the anime table of tools/outside-services),
//                                                 which no catalogue of the try-outs has, so that its
//                                                 page says so and offers Open Add-ons
//   lists, other discovers, trending, search, genres  empty
//   /t/p/<size>/<file>.png                        the pictures named in those answers
'use strict';

const http = require('http');
const path = require('path');
const { encodePng } = require(path.join(__dirname, '../../tests/support/png.js'));

const port = Number(process.argv[2]);
const acceptedKey = process.argv[3];
if (!Number.isInteger(port) || port <= 0 || port > 65535 || acceptedKey === '') {
    console.error('usage: node server.js <port> [key]');
    process.exit(2);
}

// ---------------------------------------------------------------- the titles

const person = (name, character, picture = true) => ({ name, character, picture });
const youtube = (name, key, type = 'Trailer', official = true, language = 'en') =>
    ({ name, key, site: 'YouTube', type, official, iso_639_1: language });

// By TMDB id; `imdb` is the add-on's id of the same title.
const titles = {
    movie: {
        9001: {
            imdb: 'tt5000001', title: 'The Lantern Keeper', date: '2019-10-04', rating: 7.6,
            overview: 'On a remote island a keeper finds a logbook that writes down the storms before they come.',
            cast: [
                person('Ada Marlow', 'Ingrid Vale'), person('Tomas Reyes', 'Father Amund'),
                person('Lena Okafor', 'Harbourmaster Ruth'), person('Pim de Vries', 'Jonas'),
                person('June Halloway', 'The Voice on the Radio', false), person('Emil Varga', 'Ferryman'),
                person('Noor Haddad', 'Doctor Lind'), person('Sam Whitlock', 'Young Ingrid'),
            ],
            videos: [
                youtube('Official Trailer', 'lnkpr0trl01'), youtube('Teaser', 'lnkpr0tsr02', 'Teaser'),
                youtube('Final Trailer', 'lnkpr0trl03'), youtube('Trailer (German)', 'lnkpr0trl04', 'Trailer', true, 'de'),
                youtube('Behind the Scenes', 'lnkpr0fet05', 'Featurette'),
            ],
            recommendations: [['movie', 9003], ['movie', 9004], ['tv', 9002]],
        },
        9003: {
            imdb: 'tt5000003', title: 'Northern Signal', date: '2021-02-12', rating: 6.7,
            overview: 'A radio operator in the far north hears a voice on a frequency nobody uses.',
            cast: [person('Tomas Reyes', 'Operator Haldor'), person('Noor Haddad', 'Signe')],
            videos: [youtube('Trailer', 'nrthsgnl001')],
            recommendations: [['movie', 9001], ['movie', 9004]],
        },
        9004: {
            imdb: 'tt5000004', title: 'Copper Orchard', date: '2016-06-03', rating: 7.0,
            overview: 'Three siblings come home to save the family orchard for one last harvest.',
            cast: [person('Lena Okafor', 'May'), person('Sam Whitlock', 'Arlo')],
            videos: [],
            recommendations: [['movie', 9001]],
        },
    },
    tv: {
        9002: {
            imdb: 'tt5000002', title: 'Harbor Lights', date: '2018-09-14', rating: 8.1,
            overview: 'In a fishing town where the harbour lights never go out, a new constable learns that ' +
                'every ship that comes in brings a secret with it.',
            seasons: { 0: 2, 1: 6, 2: 5 },
            cast: [
                person('Ada Marlow', 'Constable Nora Brann'), person('Kit Donnelly', 'Sergeant Pell'),
                person('Hugo Sato', 'Doctor Ewan Ashby'), person('Mira Castell', 'Elsie Quarry'),
                person('Ben Achterberg', 'Harbourmaster Loy', false), person('Sofia Lund', 'Greta'),
            ],
            videos: [youtube('Season 1 Trailer', 'hrbrlgt0001'), youtube('Season 2 Trailer', 'hrbrlgt0002')],
            recommendations: [['tv', 9005], ['movie', 9001]],
        },
        9005: {
            imdb: 'tt5000005', title: 'Willow Station', date: '2020-01-10', rating: 7.3,
            overview: 'The smallest railway station in the country and the people who keep it open.',
            seasons: { 1: 3 },
            cast: [person('Kit Donnelly', 'Stationmaster Hobb'), person('Ana Ruiz', 'Pip')],
            videos: [youtube('Trailer', 'wllwstn0001')],
            recommendations: [['tv', 9002]],
        },
    },
};

const byImdb = new Map();
for (const kind of ['movie', 'tv'])
    for (const [id, item] of Object.entries(titles[kind])) byImdb.set(item.imdb, { kind, id: Number(id), item });

// The file name of a picture: its kind's letter and what it shows, e.g. "/p-ada-marlow.png".
const slug = (text) => text.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
const pictureFile = (letter, text) => '/' + letter + '-' + slug(text) + '.png';

function listItem(kind, id) {
    const item = titles[kind][id];
    return {
        id, media_type: kind, poster_path: pictureFile('r', item.title), backdrop_path: pictureFile('b', item.title),
        vote_average: item.rating,
        ...(kind === 'movie' ? { title: item.title, release_date: item.date } : { name: item.title, first_air_date: item.date }),
    };
}

function details(kind, id, append) {
    const item = titles[kind][id];
    const answer = {
        id, overview: item.overview, backdrop_path: pictureFile('b', item.title), poster_path: pictureFile('r', item.title),
        vote_average: item.rating,
        ...(kind === 'movie' ? { title: item.title, release_date: item.date } : { name: item.title, first_air_date: item.date }),
    };
    const cast = item.cast.map((member, order) => ({
        name: member.name, order, profile_path: member.picture ? pictureFile('p', member.name) : null,
        ...(kind === 'movie' ? { character: member.character } : { roles: [{ character: member.character, episode_count: 4 }] }),
    }));
    if (append.has('credits')) answer.credits = { cast };
    if (append.has('aggregate_credits')) answer.aggregate_credits = { cast };
    if (append.has('videos')) answer.videos = { results: item.videos };
    if (append.has('recommendations'))
        answer.recommendations = { page: 1, total_pages: 1, results: item.recommendations.map(([k, i]) => listItem(k, i)) };
    if (append.has('images')) answer.images = { logos: [{ file_path: pictureFile('l', item.title), iso_639_1: 'en' }] };
    return answer;
}

// ---------------------------------------------------------------- the answers

const EMPTY_PAGE = { page: 1, total_pages: 1, total_results: 0, results: [] };
const ANIME_ONLY_HERE = {
    id: 990001, name: 'Paper Moon Academy', original_name: 'Paper Moon Academy', original_language: 'ja',
    first_air_date: '2019-04-06', vote_average: 7.9, genre_ids: [16], poster_path: null, backdrop_path: null,
    overview: 'A made-up anime series that no catalogue add-on of the try-outs knows.',
};
const NOT_FOUND = { status_code: 34, status_message: 'The resource you requested could not be found.' };
const NO_KEY = { status_code: 7, status_message: 'Invalid API key: You must be granted a valid key.' };

// [status, body] of an API request; `path` starts after "/3".
function answer(path, query) {
    let match;
    if (path === '/configuration') return [200, { images: { secure_base_url: '/t/p/' } }];
    if ((match = /^\/find\/(tt\d+)$/.exec(path))) {
        const found = byImdb.get(match[1]);
        return [200, {
            movie_results: found && found.kind === 'movie' ? [listItem('movie', found.id)] : [],
            tv_results: found && found.kind === 'tv' ? [listItem('tv', found.id)] : [],
        }];
    }
    if ((match = /^\/(movie|tv)\/(\d+)(\/external_ids)?$/.exec(path))) {
        const item = titles[match[1]][match[2]];
        if (!item) return [404, NOT_FOUND];
        if (match[3]) return [200, { id: Number(match[2]), imdb_id: item.imdb }];
        const append = new Set((query.get('append_to_response') || '').split(',').filter(Boolean));
        return [200, details(match[1], Number(match[2]), append)];
    }
    if ((match = /^\/tv\/(\d+)\/season\/(\d+)(\/episode\/(\d+)\/external_ids)?$/.exec(path))) {
        const item = titles.tv[match[1]];
        const count = item && item.seasons[Number(match[2])];
        if (!count) return [404, NOT_FOUND];
        if (match[3]) return Number(match[4]) <= count ? [200, { imdb_id: null }] : [404, NOT_FOUND];
        const episodes = [];
        for (let n = 1; n <= count; n++) episodes.push({ episode_number: n, name: 'Episode ' + n });
        return [200, { season_number: Number(match[2]), episodes }];
    }
    if (/^\/genre\/(movie|tv)\/list$/.test(path)) return [200, { genres: [] }];
    if (path === '/discover/tv' && query.get('with_original_language') === 'ja')
        return [200, { page: 1, total_pages: 1, total_results: 1, results: [ANIME_ONLY_HERE] }];
    if (/^\/(movie|tv)\/(popular|top_rated)$|^\/trending\/|^\/discover\/|^\/search\/|^\/list\/|^\/collection\/|^\/person\//.test(path))
        return [200, EMPTY_PAGE];
    return [404, NOT_FOUND];
}

// ---------------------------------------------------------------- pictures

// A 5x7 font for the logos: each glyph is seven rows of five columns, '#' lit.
const FONT = {
    A: '.###.|#...#|#...#|#####|#...#|#...#|#...#', B: '####.|#...#|#...#|####.|#...#|#...#|####.',
    C: '.###.|#...#|#....|#....|#....|#...#|.###.', D: '####.|#...#|#...#|#...#|#...#|#...#|####.',
    E: '#####|#....|#....|####.|#....|#....|#####', F: '#####|#....|#....|####.|#....|#....|#....',
    G: '.###.|#...#|#....|#.###|#...#|#...#|.####', H: '#...#|#...#|#...#|#####|#...#|#...#|#...#',
    I: '.###.|..#..|..#..|..#..|..#..|..#..|.###.', J: '..###|...#.|...#.|...#.|...#.|#..#.|.##..',
    K: '#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#', L: '#....|#....|#....|#....|#....|#....|#####',
    M: '#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#', N: '#...#|##..#|#.#.#|#..##|#...#|#...#|#...#',
    O: '.###.|#...#|#...#|#...#|#...#|#...#|.###.', P: '####.|#...#|#...#|####.|#....|#....|#....',
    Q: '.###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#', R: '####.|#...#|#...#|####.|#.#..|#..#.|#...#',
    S: '.####|#....|#....|.###.|....#|....#|####.', T: '#####|..#..|..#..|..#..|..#..|..#..|..#..',
    U: '#...#|#...#|#...#|#...#|#...#|#...#|.###.', V: '#...#|#...#|#...#|#...#|#...#|.#.#.|..#..',
    W: '#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.', X: '#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#',
    Y: '#...#|#...#|.#.#.|..#..|..#..|..#..|..#..', Z: '#####|....#|...#.|..#..|.#...|#....|#####',
};
for (const key of Object.keys(FONT)) FONT[key] = FONT[key].replace(/\|/g, '');

function hashOf(text) {
    let hash = 2166136261;
    for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619) >>> 0;
    return hash;
}

function hsl(h, s, l) {
    const k = (n) => (n + h / 30) % 12;
    const a = s * Math.min(l, 1 - l);
    const f = (n) => l - a * Math.max(-1, Math.min(k(n) - 3, Math.min(9 - k(n), 1)));
    return [Math.round(f(0) * 255), Math.round(f(8) * 255), Math.round(f(4) * 255)];
}


// An RGBA PNG of `width` x `height` whose pixels `paint(x, y)` gives as [r, g, b, a].
function png(width, height, paint) {
    const stride = width * 4 + 1;
    const raw = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++) {
            const [r, g, b, a] = paint(x, y);
            const at = y * stride + 1 + x * 4;
            raw[at] = r; raw[at + 1] = g; raw[at + 2] = b; raw[at + 3] = a;
        }
    return encodePng(width, height, raw, true);
}

// A vertical gradient of the name's colour.
function gradient(name, x, y, height) {
    const hue = hashOf(name) % 360;
    const top = hsl(hue, 0.5, 0.45);
    const bottom = hsl(hue, 0.6, 0.15);
    const t = y / (height - 1);
    return [0, 1, 2].map((i) => Math.round(top[i] + (bottom[i] - top[i]) * t)).concat([255]);
}

// A profile: the name's colour behind a pale head and shoulders.
function profile(name) {
    const w = 185, h = 278;
    return png(w, h, (x, y) => {
        const head = (x - w / 2) ** 2 + (y - 105) ** 2 < 42 ** 2;
        const shoulders = y > 165 && ((x - w / 2) / 80) ** 2 + ((y - 278) / 110) ** 2 < 1;
        return head || shoulders ? [226, 220, 208, 255] : gradient(name, x, y, h);
    });
}

// A logo: the title in light capitals on a clear ground, in at most two lines.
function logo(title) {
    const scale = 6, cell = 6 * scale, w = 600, h = 180;
    const words = title.toUpperCase().split(/\s+/);
    const lines = [];
    for (const word of words) {
        const last = lines.length ? lines[lines.length - 1] + ' ' + word : word;
        if (lines.length && last.length * cell <= w) lines[lines.length - 1] = last;
        else lines.push(word);
    }
    const lit = new Set();
    const top = lines.length === 1 ? 11 : 4; // one line stands in the middle
    lines.slice(0, 2).forEach((line, row) => {
        for (let c = 0; c < line.length; c++) {
            const glyph = FONT[line[c]];
            if (!glyph) continue;
            for (let g = 0; g < 35; g++)
                if (glyph[g] === '#') lit.add(((row * 10 + top + Math.floor(g / 5)) << 16) | (c * 6 + (g % 5)));
        }
    });
    return png(w, h, (x, y) => (lit.has((Math.floor(y / scale) << 16) | Math.floor(x / scale))
        ? [255, 236, 196, 255] : [0, 0, 0, 0]));
}

const pictures = new Map();
const IMAGE_PATH = /^\/t\/p\/[a-z0-9]+\/([pblr])-([a-z0-9-]+)\.png$/;
const allNames = () => {
    const names = new Map();
    for (const kind of ['movie', 'tv'])
        for (const item of Object.values(titles[kind])) {
            for (const letter of ['b', 'l', 'r']) names.set(letter + '-' + slug(item.title), [letter, item.title]);
            for (const member of item.cast) if (member.picture) names.set('p-' + slug(member.name), ['p', member.name]);
        }
    return names;
};
const known = allNames();

function picture(path) {
    const match = IMAGE_PATH.exec(path);
    if (!match) return null;
    const key = match[1] + '-' + match[2];
    const entry = known.get(key);
    if (!entry) return null;
    if (!pictures.has(key)) {
        const [letter, name] = entry;
        if (letter === 'p') pictures.set(key, profile(name));
        else if (letter === 'l') pictures.set(key, logo(name));
        else if (letter === 'b') pictures.set(key, png(640, 360, (x, y) => gradient(name + ' backdrop', x, y, 360)));
        else pictures.set(key, png(240, 360, (x, y) => gradient(name, x, y, 360)));
    }
    return pictures.get(key);
}

// ---------------------------------------------------------------- the server

const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname.startsWith('/t/p/')) {
        const bytes = picture(url.pathname);
        console.log((bytes ? 200 : 404) + ' ' + url.pathname);
        if (!bytes) {
            res.statusCode = 404;
            res.end();
            return;
        }
        res.setHeader('Content-Type', 'image/png');
        res.setHeader('Content-Length', bytes.length);
        res.end(req.method === 'HEAD' ? undefined : bytes);
        return;
    }
    let status = 404, body = NOT_FOUND;
    const bearer = /^Bearer (\S+)$/.exec(req.headers.authorization || '');
    const given = url.searchParams.get('api_key') || (bearer ? bearer[1] : '');
    const keyed = acceptedKey === undefined ? given !== '' : given === acceptedKey;
    if (url.pathname.startsWith('/3/')) [status, body] = keyed ? answer(url.pathname.slice(2), url.searchParams) : [401, NO_KEY];
    // The path only: the key never reaches the log.
    console.log(status + ' ' + url.pathname);
    const text = JSON.stringify(body);
    res.statusCode = status;
    res.setHeader('Content-Type', 'application/json;charset=utf-8');
    res.setHeader('Content-Length', Buffer.byteLength(text));
    res.end(text);
});
server.listen(port, '127.0.0.1', () => console.log('tmdb-shaped server listening'));
server.on('error', (error) => {
    console.error('tmdb-shaped server failed: ' + error.message);
    process.exit(1);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
