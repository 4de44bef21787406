// A catalogue add-on built with the official add-on SDK, for the integration tests and for trying
// the application with a catalogue of its own.
// Usage: node addon.js <port>
// Listens on 127.0.0.1 only and exits when its standard input closes (the test that started
// it has ended), so no server outlives its test.
//
// One server, two add-ons and their pictures:
//   /manifest.json          "Test Catalog": the small, fixed catalogue the tests count on.
//   /browse/manifest.json   "Browse Catalog": a few hundred movies and series in several
//                           catalogues, with genres and paging, for trying the browse screens.
//   /details/manifest.json  "Details Catalog": three movies and two series with everything a
//                           details page shows (a series with two seasons and specials, episode
//                           stills, cast, rating, logo); the local TMDB-shaped server
//                           (tools/tmdb-server) knows the same titles by their IMDb ids.
//   /posters/<id>.png       a 240x360 poster and
//   /backgrounds/<id>.png   a 640x360 backdrop for every title of the three: a PNG made from the
//                           id (its own colour) with the title written on it, the same every time.
//   /details/logos/<id>.png            a 600x180 logo (the title on a clear ground) and
//   /details/stills/<id>-<s>-<e>.png   a 480x270 still of an episode of the details catalogue.
//   /play/<id>              where every stream of the three points; a clip of the folder that
//                           NORTAVINE_TRY_CLIPS names (the try-out scripts make them, clips.js
//                           serves them), not served without it.
'use strict';

const http = require('http');
const path = require('path');
const { encodePng } = require(path.join(__dirname, '../../../../tests/support/png.js'));
const { addonBuilder, getRouter } = require('stremio-addon-sdk');

const port = Number(process.argv[2]);
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
    console.error('usage: node addon.js <port>');
    process.exit(2);
}
const origin = 'http://127.0.0.1:' + port;
const posterOf = (id) => origin + '/posters/' + id + '.png';
const backgroundOf = (id) => origin + '/backgrounds/' + id + '.png';

// Every title of both add-ons by id, for its pictures.
const titles = new Map();

// ---------------------------------------------------------------- the tests' catalogue

const PAGE_SIZE = 20;
const GENRES = ['Action', 'Drama', 'Family', 'Animation'];

// 45 movies: tt1000001 .. tt1000045, "Movie 1" .. "Movie 45", genres cycling, years 1990+.
const movies = [];
for (let i = 1; i <= 45; i++) {
    const id = 'tt' + String(1000000 + i);
    movies.push({
        id,
        type: 'movie',
        name: 'Movie ' + i,
        poster: posterOf(id),
        background: backgroundOf(id),
        releaseInfo: String(1989 + i),
        genres: [GENRES[i % GENRES.length]],
    });
}
// A few with names the search tests look for.
movies[0].name = 'The Matrix';
movies[1].name = 'Matrix Reloaded';
movies[2].name = 'Finding Nemo';

const series = [
    { id: 'tt2000001', type: 'series', name: 'Matrix Stories', releaseInfo: '2001-2003', genres: ['Animation'] },
    { id: 'tt2000002', type: 'series', name: 'Quiet Street', releaseInfo: '2010-', genres: ['Drama'] },
];
for (const item of series) {
    item.poster = posterOf(item.id);
    item.background = backgroundOf(item.id);
}
for (const item of movies.concat(series)) titles.set(item.id, item);

const episodes = {
    tt2000001: [
        { id: 'tt2000001:0:1', season: 0, episode: 1, title: 'Making Of', released: '2001-01-01T00:00:00.000Z' },
        { id: 'tt2000001:1:2', season: 1, episode: 2, title: 'Second', released: '2001-02-08T00:00:00.000Z' },
        { id: 'tt2000001:1:1', season: 1, episode: 1, title: 'First', released: '2001-02-01T00:00:00.000Z',
          overview: 'It begins.' },
        { id: 'tt2000001:2:1', season: 2, number: 1, released: '2002-03-01T00:00:00.000Z' },
    ],
    tt2000002: [
        { id: 'tt2000002:1:1', season: 1, episode: 1, name: 'Pilot' },
    ],
};

const manifest = {
    id: 'org.nortavine.test-catalog',
    version: '1.0.0',
    name: 'Test Catalog',
    description: 'Movies and series for the catalogs tests.',
    resources: [
        'catalog',
        { name: 'meta', types: ['movie', 'series'], idPrefixes: ['tt'] },
        'stream',
    ],
    types: ['movie', 'series'],
    idPrefixes: ['tt'],
    catalogs: [
        {
            type: 'movie', id: 'top', name: 'Top',
            extra: [{ name: 'search' }, { name: 'genre', options: GENRES }, { name: 'skip' }],
        },
        {
            type: 'series', id: 'top', name: 'Top',
            extra: [{ name: 'search' }, { name: 'genre', options: GENRES }, { name: 'skip' }],
        },
        // Only searchable: never listed as a browsable catalogue.
        {
            type: 'movie', id: 'search-only', name: 'Search',
            extra: [{ name: 'search', isRequired: true }],
        },
    ],
};

const builder = new addonBuilder(manifest);

function preview(item) {
    return { id: item.id, type: item.type, name: item.name, poster: item.poster, releaseInfo: item.releaseInfo };
}

// One page of `items` as the extras ask: genre, search, then `skip` and `pageSize`.
function page(items, extra, pageSize) {
    if (extra.genre) items = items.filter((item) => item.genres.includes(extra.genre));
    if (extra.search) {
        const needle = String(extra.search).toLowerCase();
        items = items.filter((item) => item.name.toLowerCase().includes(needle));
    }
    const skip = Number(extra.skip || 0);
    return { metas: items.slice(skip, skip + pageSize).map(preview) };
}

function meta(item, videos, description) {
    return {
        id: item.id,
        type: item.type,
        name: item.name,
        poster: item.poster,
        background: item.background,
        releaseInfo: item.releaseInfo,
        genres: item.genres,
        description,
        cast: ['First Actor', 'Second Actor'],
        director: 'A. Director',
        runtime: item.type === 'movie' ? 136 : '45 min',
        imdbRating: item.rating || 7.5,
        ...(item.type === 'series' ? { videos } : {}),
    };
}

builder.defineCatalogHandler(({ type, id, extra }) => {
    let items = type === 'movie' ? movies : type === 'series' ? series : [];
    if (id === 'search-only' && !extra.search) items = [];
    return Promise.resolve(page(items, extra, PAGE_SIZE));
});

builder.defineMetaHandler(({ type, id }) => {
    const item = (type === 'movie' ? movies : series).find((candidate) => candidate.id === id);
    if (!item) return Promise.resolve({ meta: null });
    return Promise.resolve({ meta: meta(item, episodes[id] || [], 'About ' + item.name + '.') });
});

builder.defineStreamHandler(({ id }) => {
    return Promise.resolve({
        streams: [{ name: 'Test', title: 'Stream of ' + id, url: origin + '/play/' + id }],
    });
});

// ---------------------------------------------------------------- the catalogue to browse

const BROWSE_PAGE_SIZE = 40;
const BROWSE_GENRES = ['Action', 'Adventure', 'Animation', 'Comedy', 'Crime', 'Drama', 'Family', 'Mystery',
                       'Science Fiction', 'Thriller'];
const ADJECTIVES = ['Silent', 'Crimson', 'Hidden', 'Golden', 'Broken', 'Distant', 'Frozen', 'Wild', 'Last',
                    'Burning', 'Quiet', 'Lost', 'Midnight', 'Shining', 'Restless', 'Hollow', 'Northern',
                    'Secret', 'Electric', 'Endless'];
const NOUNS = ['Harbor', 'Valley', 'Garden', 'Signal', 'Kingdom', 'River', 'Orchard', 'Circuit', 'Lantern',
               'Frontier', 'Island', 'Mirror', 'Canyon', 'Station', 'Meadow', 'Tower', 'Compass', 'Tide',
               'Summit', 'Archive'];
const PLACES = ['Harbor', 'Maple', 'Station', 'Copper', 'Willow', 'Granite', 'Paper', 'Orbit', 'Salt', 'Cedar',
                'Velvet', 'Iron'];
const SHOWS = ['Street', 'Lights', 'Files', 'Heights', 'Road', 'Academy', 'Bay', 'Club', 'Point', 'Stories'];
const MOVIE_COUNT = 320;
const SERIES_COUNT = 120;

// A number from the id, the same on every run.
function hashOf(text) {
    let hash = 2166136261;
    for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619) >>> 0;
    return hash;
}

function genresFor(id) {
    const hash = hashOf(id);
    const first = BROWSE_GENRES[hash % BROWSE_GENRES.length];
    const second = BROWSE_GENRES[(hash >>> 8) % BROWSE_GENRES.length];
    return first === second ? [first] : [first, second];
}

// Movies tt3000001 .. tt3000320, each adjective and noun pair once.
const browseMovies = [];
for (let i = 0; i < MOVIE_COUNT; i++) {
    const id = 'tt' + String(3000001 + i);
    const adjective = ADJECTIVES[i % ADJECTIVES.length];
    const noun = NOUNS[(Math.floor(i / ADJECTIVES.length) + i) % NOUNS.length];
    const year = 1972 + ((i * 7) % 53);
    browseMovies.push({
        id, type: 'movie', name: (i % 3 === 0 ? 'The ' : '') + adjective + ' ' + noun, poster: posterOf(id),
        background: backgroundOf(id), releaseInfo: String(year), year, genres: genresFor(id),
        rating: 5 + (hashOf(id) % 45) / 10,
    });
}
// Series tt4000001 .. tt4000120, each place and show pair once.
const browseSeries = [];
for (let i = 0; i < SERIES_COUNT; i++) {
    const id = 'tt' + String(4000001 + i);
    const place = PLACES[i % PLACES.length];
    const show = SHOWS[(Math.floor(i / PLACES.length) + i) % SHOWS.length];
    const year = 1990 + ((i * 5) % 35);
    browseSeries.push({
        id, type: 'series', name: place + ' ' + show, poster: posterOf(id), background: backgroundOf(id),
        releaseInfo: year + '-' + (i % 4 === 0 ? '' : String(year + 1 + (i % 6))), year, genres: genresFor(id),
        rating: 5 + (hashOf(id) % 45) / 10, seasons: 1 + (i % 4),
    });
}
for (const item of browseMovies.concat(browseSeries)) titles.set(item.id, item);

const newest = (a, b) => b.year - a.year || a.id.localeCompare(b.id);
const bestRated = (a, b) => b.rating - a.rating || a.id.localeCompare(b.id);
const browseCatalogs = {
    'movie/popular': browseMovies,
    'movie/new': browseMovies.slice().sort(newest),
    'movie/acclaimed': browseMovies.slice().sort(bestRated),
    'series/popular': browseSeries,
    'series/new': browseSeries.slice().sort(newest),
    'series/acclaimed': browseSeries.slice().sort(bestRated),
};

const browseExtra = [{ name: 'search' }, { name: 'genre', options: BROWSE_GENRES }, { name: 'skip' }];
const browseManifest = {
    id: 'org.nortavine.browse-catalog',
    version: '1.0.0',
    name: 'Browse Catalog',
    description: 'A few hundred movies and series with pictures, to try the browse screens.',
    resources: ['catalog', { name: 'meta', types: ['movie', 'series'], idPrefixes: ['tt'] }, 'stream'],
    types: ['movie', 'series'],
    idPrefixes: ['tt'],
    catalogs: [
        { type: 'movie', id: 'popular', name: 'Popular', extra: browseExtra },
        { type: 'series', id: 'popular', name: 'Popular', extra: browseExtra },
        { type: 'movie', id: 'new', name: 'New', extra: browseExtra },
        { type: 'series', id: 'new', name: 'New', extra: browseExtra },
        { type: 'movie', id: 'acclaimed', name: 'Acclaimed', extra: browseExtra },
        { type: 'series', id: 'acclaimed', name: 'Acclaimed', extra: browseExtra },
    ],
};

function browseEpisodes(item) {
    const videos = [];
    for (let season = 1; season <= item.seasons; season++) {
        for (let episode = 1; episode <= 8; episode++) {
            const day = String(1 + (episode - 1) * 7).padStart(2, '0');
            videos.push({
                id: item.id + ':' + season + ':' + episode, season, episode,
                title: 'Chapter ' + episode, released: (item.year + season - 1) + '-03-' + day + 'T00:00:00.000Z',
                overview: 'Season ' + season + ', chapter ' + episode + ' of ' + item.name + '.',
            });
        }
    }
    return videos;
}

const browseBuilder = new addonBuilder(browseManifest);
browseBuilder.defineCatalogHandler(({ type, id, extra }) => {
    return Promise.resolve(page(browseCatalogs[type + '/' + id] || [], extra, BROWSE_PAGE_SIZE));
});
browseBuilder.defineMetaHandler(({ id }) => {
    const item = titles.get(id);
    if (!item || !id.startsWith('tt3') && !id.startsWith('tt4')) return Promise.resolve({ meta: null });
    const about = item.name + ': a ' + item.genres.join(' and ').toLowerCase() + ' ' + item.type +
        ' from ' + item.year + ', made up for trying Nortavine.';
    return Promise.resolve({ meta: meta(item, item.type === 'series' ? browseEpisodes(item) : [], about) });
});
browseBuilder.defineStreamHandler(({ id }) => {
    return Promise.resolve({ streams: [{ name: 'Browse', title: 'Stream of ' + id, url: origin + '/play/' + id }] });
});

// ---------------------------------------------------------------- the details catalogue

// tt5000001 "The Lantern Keeper" is the movie, tt5000002 "Harbor Lights" the series; the others
// are what the TMDB-shaped server recommends for them, so that a related card opens a page too.
const detailsMovies = [
    { id: 'tt5000001', name: 'The Lantern Keeper', year: 2019, released: '2019-10-04', runtime: '118 min',
      rating: '7.9', genres: ['Drama', 'Mystery'], director: 'Mara Lindqvist',
      cast: ['Ada Marlow', 'Tomas Reyes', 'Lena Okafor', 'Pim de Vries', 'June Halloway'],
      description: 'A lighthouse keeper on a remote island finds a logbook that predicts the storms ' +
          'before they come, and a name she never expected to read in it.' },
    { id: 'tt5000003', name: 'Northern Signal', year: 2021, released: '2021-02-12', runtime: '104 min',
      rating: '6.8', genres: ['Science Fiction', 'Thriller'], director: 'Ilse Brandt',
      cast: ['Tomas Reyes', 'Noor Haddad', 'Emil Varga'],
      description: 'A radio operator in the far north hears a voice on a frequency nobody uses.' },
    { id: 'tt5000004', name: 'Copper Orchard', year: 2016, released: '2016-06-03', runtime: '97 min',
      rating: '7.1', genres: ['Drama', 'Family'], director: 'Owen Mercer',
      cast: ['Lena Okafor', 'Sam Whitlock'],
      description: 'Three siblings come home to save the family orchard for one last harvest.' },
];
const detailsSeries = [
    { id: 'tt5000002', name: 'Harbor Lights', year: 2018, releaseInfo: '2018-2020', released: '2018-09-14',
      runtime: '48 min', rating: '8.3', genres: ['Crime', 'Mystery'], director: 'Rosa Ferrante',
      cast: ['Ada Marlow', 'Kit Donnelly', 'Hugo Sato', 'Mira Castell', 'Ben Achterberg', 'Sofia Lund'],
      description: 'In a fishing town where the harbour lights never go out, a new constable learns ' +
          'that every ship that comes in brings a secret with it.',
      seasons: {
          1: ['Low Tide', "The Keeper's Log", 'Fog Bell', 'Salt and Iron', 'Night Crossing', 'The Lighthouse'],
          2: ['New Charts', 'Undertow', 'The Wreck', 'Signal Fires', 'High Water'],
          0: ['Behind the Lights', 'Storm Stories'],
      } },
    { id: 'tt5000005', name: 'Willow Station', year: 2020, releaseInfo: '2020-', released: '2020-01-10',
      runtime: '30 min', rating: '7.4', genres: ['Comedy'], director: 'Dev Kapoor',
      cast: ['Kit Donnelly', 'Ana Ruiz'],
      description: 'The smallest railway station in the country and the people who keep it open.',
      seasons: { 1: ['Timetable', 'The Late Train', 'Lost Luggage'] } },
];
for (const item of detailsMovies) item.type = 'movie';
for (const item of detailsSeries) item.type = 'series';
for (const item of detailsMovies.concat(detailsSeries)) {
    item.poster = posterOf(item.id);
    item.background = backgroundOf(item.id);
    item.logo = origin + '/details/logos/' + item.id + '.png';
    item.releaseInfo = item.releaseInfo || String(item.year);
    titles.set(item.id, item);
}
const detailsTitles = new Map(detailsMovies.concat(detailsSeries).map((item) => [item.id, item]));

// The episodes of a series, specials first as many add-ons list them. The last episode of a
// season after the first has no still and no overview yet (it airs in the future).
function detailsEpisodes(item) {
    const videos = [];
    const numbers = Object.keys(item.seasons).map(Number).sort((a, b) => (a === 0 ? -1 : b === 0 ? 1 : a - b));
    for (const season of numbers) {
        const names = item.seasons[season];
        names.forEach((title, index) => {
            const episode = index + 1;
            const upcoming = season > 1 && episode === names.length;
            const year = season === 0 ? item.year + 1 : item.year + season - 1;
            const released = upcoming ? '2031-05-0' + episode : year + '-' + String(2 + index).padStart(2, '0') + '-14';
            videos.push({
                id: item.id + ':' + season + ':' + episode, season, episode, title,
                released: released + 'T00:00:00.000Z',
                ...(upcoming ? {} : {
                    overview: (season === 0 ? 'A special of ' : 'Season ' + season + ', episode ' + episode + ' of ') +
                        item.name + ': ' + title.toLowerCase() + '.',
                    thumbnail: origin + '/details/stills/' + item.id + '-' + season + '-' + episode + '.png',
                }),
            });
        });
    }
    return videos;
}

const detailsManifest = {
    id: 'org.nortavine.details-catalog',
    version: '1.0.0',
    name: 'Details Catalog',
    description: 'A movie and a series with everything their details pages show, to try those pages.',
    // Streams for any IMDb id, as a source add-on offers them, so that it can be installed as one.
    resources: ['catalog', { name: 'meta', types: ['movie', 'series'], idPrefixes: ['tt5'] },
                { name: 'stream', types: ['movie', 'series'], idPrefixes: ['tt'] }],
    types: ['movie', 'series'],
    idPrefixes: ['tt5'],
    catalogs: [
        { type: 'movie', id: 'details', name: 'Details', extra: [{ name: 'skip' }] },
        { type: 'series', id: 'details', name: 'Details', extra: [{ name: 'skip' }] },
    ],
};

const detailsBuilder = new addonBuilder(detailsManifest);
detailsBuilder.defineCatalogHandler(({ type, extra }) => {
    const items = type === 'movie' ? detailsMovies : type === 'series' ? detailsSeries : [];
    return Promise.resolve(page(items, extra, PAGE_SIZE));
});
detailsBuilder.defineMetaHandler(({ id }) => {
    const item = detailsTitles.get(id);
    if (!item) return Promise.resolve({ meta: null });
    return Promise.resolve({
        meta: {
            id: item.id, type: item.type, name: item.name, poster: item.poster, background: item.background,
            logo: item.logo, releaseInfo: item.releaseInfo, released: item.released + 'T00:00:00.000Z',
            genres: item.genres, description: item.description, cast: item.cast, director: item.director,
            runtime: item.runtime, imdbRating: item.rating,
            ...(item.type === 'series' ? { videos: detailsEpisodes(item) } : {}),
        },
    });
});
detailsBuilder.defineStreamHandler(({ id }) => {
    return Promise.resolve({ streams: [{ name: 'Details', title: 'Stream of ' + id, url: origin + '/play/' + id }] });
});

// ---------------------------------------------------------------- pictures

// A 5x7 font: each glyph is seven rows of five columns, '#' lit. Lower case is drawn as upper.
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
    0: '.###.|#...#|#..##|#.#.#|##..#|#...#|.###.', 1: '..#..|.##..|..#..|..#..|..#..|..#..|.###.',
    2: '.###.|#...#|....#|...#.|..#..|.#...|#####', 3: '#####|...#.|..#..|...#.|....#|#...#|.###.',
    4: '...#.|..##.|.#.#.|#..#.|#####|...#.|...#.', 5: '#####|#....|####.|....#|....#|#...#|.###.',
    6: '..##.|.#...|#....|####.|#...#|#...#|.###.', 7: '#####|....#|...#.|..#..|.#...|.#...|.#...',
    8: '.###.|#...#|#...#|.###.|#...#|#...#|.###.', 9: '.###.|#...#|#...#|.####|....#|...#.|.##..',
    '.': '.....|.....|.....|.....|.....|.##..|.##..', ',': '.....|.....|.....|.....|.##..|.##..|.#...',
    "'": '..#..|..#..|.#...|.....|.....|.....|.....', '-': '.....|.....|.....|.###.|.....|.....|.....',
    ':': '.....|.##..|.##..|.....|.##..|.##..|.....', '&': '.##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#',
    '!': '..#..|..#..|..#..|..#..|..#..|.....|..#..', '?': '.###.|#...#|....#|...#.|..#..|.....|..#..',
};
for (const key of Object.keys(FONT)) FONT[key] = FONT[key].replace(/\|/g, '');

// `text` in lines of at most `perLine` characters, broken between words.
function wrap(text, perLine) {
    const lines = [];
    let line = '';
    for (const word of text.toUpperCase().split(/\s+/).filter(Boolean)) {
        const candidate = line ? line + ' ' + word : word;
        if (candidate.length <= perLine) line = candidate;
        else {
            if (line) lines.push(line);
            line = word.slice(0, perLine);
        }
    }
    if (line) lines.push(line);
    return lines;
}

function hsl(h, s, l) {
    const k = (n) => (n + h / 30) % 12;
    const a = s * Math.min(l, 1 - l);
    const f = (n) => l - a * Math.max(-1, Math.min(k(n) - 3, Math.min(9 - k(n), 1)));
    return [Math.round(f(0) * 255), Math.round(f(8) * 255), Math.round(f(4) * 255)];
}


// An RGB PNG of `width` x `height`: a gradient of the id's colour, the title written across it.
function picture(item, width, height) {
    const hue = hashOf(item.id) % 360;
    const top = hsl(hue, 0.55, 0.42);
    const bottom = hsl(hue, 0.6, 0.16);
    const stride = width * 3 + 1;
    const raw = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
        const t = y / (height - 1);
        raw[y * stride] = 0; // no filter
        const r = Math.round(top[0] + (bottom[0] - top[0]) * t);
        const g = Math.round(top[1] + (bottom[1] - top[1]) * t);
        const b = Math.round(top[2] + (bottom[2] - top[2]) * t);
        for (let x = 0; x < width; x++) {
            const at = y * stride + 1 + x * 3;
            raw[at] = r; raw[at + 1] = g; raw[at + 2] = b;
        }
    }
    const scale = width >= 480 ? 5 : 3;
    const cell = 6 * scale;
    const margin = Math.round(width * 0.08);
    const lines = wrap(item.name, Math.floor((width - 2 * margin) / cell)).slice(0, 4);
    const lineHeight = 10 * scale;
    let y0 = Math.round(height * 0.62) - Math.round(lines.length * lineHeight / 2);
    for (const line of lines) {
        for (let c = 0; c < line.length; c++) {
            const glyph = FONT[line[c]];
            if (!glyph) continue;
            for (let gy = 0; gy < 7; gy++)
                for (let gx = 0; gx < 5; gx++) {
                    if (glyph[gy * 5 + gx] !== '#') continue;
                    for (let dy = 0; dy < scale; dy++)
                        for (let dx = 0; dx < scale; dx++) {
                            const px = margin + c * cell + gx * scale + dx;
                            const py = y0 + gy * scale + dy;
                            if (px >= width || py < 0 || py >= height) continue;
                            const at = py * stride + 1 + px * 3;
                            raw[at] = 250; raw[at + 1] = 248; raw[at + 2] = 240;
                        }
                }
        }
        y0 += lineHeight;
    }
    return encodePng(width, height, raw, false);
}

// A PNG of `width` x `height` with an alpha channel: the title in light letters on a clear
// ground, as a title's logo comes.
function logoPicture(item, width, height) {
    const stride = width * 4 + 1;
    const raw = Buffer.alloc(stride * height); // all clear, filter 0 on every line
    const scale = 6;
    const cell = 6 * scale;
    const lines = wrap(item.name, Math.floor(width / cell)).slice(0, 2);
    const lineHeight = 10 * scale;
    let y0 = Math.round((height - lines.length * lineHeight) / 2) + 2 * scale;
    for (const line of lines) {
        for (let c = 0; c < line.length; c++) {
            const glyph = FONT[line[c]];
            if (!glyph) continue;
            for (let gy = 0; gy < 7; gy++)
                for (let gx = 0; gx < 5; gx++) {
                    if (glyph[gy * 5 + gx] !== '#') continue;
                    for (let dy = 0; dy < scale; dy++)
                        for (let dx = 0; dx < scale; dx++) {
                            const px = c * cell + gx * scale + dx;
                            const py = y0 + gy * scale + dy;
                            if (px >= width || py < 0 || py >= height) continue;
                            const at = py * stride + 1 + px * 4;
                            raw[at] = 255; raw[at + 1] = 236; raw[at + 2] = 196; raw[at + 3] = 255;
                        }
                }
        }
        y0 += lineHeight;
    }
    return encodePng(width, height, raw, true);
}

const pictures = new Map();
const PICTURE_PATH = /^\/(posters|backgrounds)\/(tt\d+)\.png$/;

// Answers a picture's request; false when the path is not a picture's.
function servePicture(req, res) {
    const match = PICTURE_PATH.exec(req.url.split('?')[0]);
    if (!match) return false;
    const item = titles.get(match[2]);
    if (!item) {
        res.statusCode = 404;
        res.end();
        return true;
    }
    const key = match[1] + '/' + item.id;
    let bytes = pictures.get(key);
    if (!bytes) {
        bytes = match[1] === 'posters' ? picture(item, 240, 360) : picture(item, 640, 360);
        pictures.set(key, bytes);
    }
    res.setHeader('Content-Type', 'image/png');
    res.setHeader('Content-Length', bytes.length);
    res.setHeader('Cache-Control', 'public, max-age=86400');
    res.end(req.method === 'HEAD' ? undefined : bytes);
    return true;
}

const DETAILS_PICTURE_PATH = /^\/details\/(logos\/(tt\d+)|stills\/(tt\d+)-(\d+)-(\d+))\.png$/;

// Answers a logo's or an episode still's request of the details catalogue; false when the path
// is not one of theirs.
function serveDetailsPicture(req, res) {
    const match = DETAILS_PICTURE_PATH.exec(req.url.split('?')[0]);
    if (!match) return false;
    const item = detailsTitles.get(match[2] || match[3]);
    let bytes = pictures.get(match[1]);
    if (!bytes && item && match[2]) bytes = logoPicture(item, 600, 180);
    if (!bytes && item && match[3] && item.seasons) {
        const season = Number(match[4]);
        const episode = Number(match[5]);
        const names = item.seasons[season];
        const title = names && names[episode - 1];
        if (title) bytes = picture({ id: match[1], name: 'E' + episode + ' ' + title }, 480, 270);
    }
    if (!bytes) {
        res.statusCode = 404;
        res.end();
        return true;
    }
    pictures.set(match[1], bytes);
    res.setHeader('Content-Type', 'image/png');
    res.setHeader('Content-Length', bytes.length);
    res.setHeader('Cache-Control', 'public, max-age=86400');
    res.end(req.method === 'HEAD' ? undefined : bytes);
    return true;
}

// ---------------------------------------------------------------- the server

const playClip = process.env.NORTAVINE_TRY_CLIPS
    ? require(path.join(__dirname, 'clips.js')).clipServer(process.env.NORTAVINE_TRY_CLIPS) : null;
const router = getRouter(builder.getInterface());
const browseRouter = getRouter(browseBuilder.getInterface());
const detailsRouter = getRouter(detailsBuilder.getInterface());
const BROWSE_PREFIX = '/browse';
const DETAILS_PREFIX = '/details';
const server = http.createServer((req, res) => {
    const notFound = () => {
        res.statusCode = 404;
        res.end('{"err":"not found"}');
    };
    if (servePicture(req, res)) return;
    if (serveDetailsPicture(req, res)) return;
    if (playClip && playClip(req, res)) return;
    if (req.url.startsWith(BROWSE_PREFIX + '/')) {
        req.url = req.url.slice(BROWSE_PREFIX.length);
        browseRouter(req, res, notFound);
        return;
    }
    if (req.url.startsWith(DETAILS_PREFIX + '/')) {
        req.url = req.url.slice(DETAILS_PREFIX.length);
        detailsRouter(req, res, notFound);
        return;
    }
    router(req, res, notFound);
});
server.listen(port, '127.0.0.1', () => {
    console.log('test add-on listening');
});
server.on('error', (error) => {
    console.error('test add-on failed: ' + error.message);
    process.exit(1);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
