// A catalogue add-on built with the official add-on SDK, for the catalogs integration tests.
// Usage: node addon.js <port>
// Listens on 127.0.0.1 only and exits when its standard input closes (the test that started
// it has ended), so no server outlives its test.
'use strict';

const http = require('http');
const { addonBuilder, getRouter } = require('stremio-addon-sdk');

const port = Number(process.argv[2]);
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
    console.error('usage: node addon.js <port>');
    process.exit(2);
}

const PAGE_SIZE = 20;
const GENRES = ['Action', 'Drama', 'Family', 'Animation'];

// 45 movies: tt1000001 .. tt1000045, "Movie 1" .. "Movie 45", genres cycling, years 1990+.
const movies = [];
for (let i = 1; i <= 45; i++) {
    movies.push({
        id: 'tt' + String(1000000 + i),
        type: 'movie',
        name: 'Movie ' + i,
        poster: 'http://127.0.0.1:' + port + '/posters/m' + i + '.jpg',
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

builder.defineCatalogHandler(({ type, id, extra }) => {
    let items = type === 'movie' ? movies : type === 'series' ? series : [];
    if (id === 'search-only' && !extra.search) items = [];
    if (extra.genre) items = items.filter((item) => item.genres.includes(extra.genre));
    if (extra.search) {
        const needle = String(extra.search).toLowerCase();
        items = items.filter((item) => item.name.toLowerCase().includes(needle));
    }
    const skip = Number(extra.skip || 0);
    return Promise.resolve({ metas: items.slice(skip, skip + PAGE_SIZE).map(preview) });
});

builder.defineMetaHandler(({ type, id }) => {
    const item = (type === 'movie' ? movies : series).find((candidate) => candidate.id === id);
    if (!item) return Promise.resolve({ meta: null });
    const meta = {
        id: item.id,
        type: item.type,
        name: item.name,
        releaseInfo: item.releaseInfo,
        genres: item.genres,
        description: 'About ' + item.name + '.',
        cast: ['First Actor', 'Second Actor'],
        director: 'A. Director',
        runtime: type === 'movie' ? 136 : '45 min',
        imdbRating: 7.5,
    };
    if (type === 'series') meta.videos = episodes[id] || [];
    return Promise.resolve({ meta });
});

builder.defineStreamHandler(({ id }) => {
    return Promise.resolve({
        streams: [{ name: 'Test', title: 'Stream of ' + id, url: 'http://127.0.0.1:' + port + '/play/' + id }],
    });
});

const router = getRouter(builder.getInterface());
const server = http.createServer((req, res) => {
    router(req, res, () => {
        res.statusCode = 404;
        res.end('{"err":"not found"}');
    });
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
