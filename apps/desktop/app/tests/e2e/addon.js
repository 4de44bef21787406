// The add-on of the player's end-to-end test, built with the official add-on SDK: a catalogue of
// one movie and one series of two episodes (with their details), and their streams, which point
// at the clips the test serves itself.
// Usage: NORTAVINE_E2E_CLIPS=http://127.0.0.1:<port>/clips node addon.js <port>
// Listens on 127.0.0.1 only and exits when its standard input closes (the test that started it
// has ended), so no server outlives its test.
'use strict';

const http = require('http');
const { addonBuilder, getRouter } = require('stremio-addon-sdk');

const port = Number(process.argv[2]);
const clips = process.env.NORTAVINE_E2E_CLIPS || '';
if (!Number.isInteger(port) || port <= 0 || port > 65535 || !clips.startsWith('http://127.0.0.1:')) {
    console.error('usage: NORTAVINE_E2E_CLIPS=http://127.0.0.1:<port>/clips node addon.js <port>');
    process.exit(2);
}
// The clip files, named as the test makes them (tests/support/test_clips.hpp).
const clip = (name) => clips + '/' + (process.env['NORTAVINE_E2E_CLIP_' + name] || name);

const movie = {
    id: 'tt7100001', type: 'movie', name: 'Red Before Blue', releaseInfo: '2024', runtime: '2 min',
    genres: ['Drama'], description: 'Red for forty seconds, then blue.',
};
const series = {
    id: 'tt7100002', type: 'series', name: 'Two Rooms', releaseInfo: '2023', runtime: '1 min',
    genres: ['Comedy'], description: 'A green room, then a yellow one.',
    videos: [
        { id: 'tt7100002:1:1', season: 1, episode: 1, title: 'The Green Room', released: '2023-01-05T00:00:00.000Z',
          overview: 'The first room.' },
        { id: 'tt7100002:1:2', season: 1, episode: 2, title: 'The Yellow Room', released: '2023-01-12T00:00:00.000Z',
          overview: 'The second room.' },
    ],
};

// The movie's streams as a source add-on names them; only the 1080p and 720p ones fit the
// default size limit for the best match.
const movieStreams = [
    { name: 'E2E Source\n4k', title: 'Red.Before.Blue.2024.2160p.UHD.BluRay.REMUX.HEVC\n💾 58.3 GB', url: clip('MOVIE') },
    { name: 'E2E Source\n1080p', title: 'Red.Before.Blue.2024.1080p.WEB-DL.H264\n💾 1.8 GB', url: clip('MOVIE') },
    { name: 'E2E Source\n720p', title: 'Red.Before.Blue.2024.720p.WEB-DL.H264\n💾 900 MB', url: clip('MOVIE') },
];
const episodeStreams = {
    'tt7100002:1:1': [{ name: 'E2E Source\n1080p', title: 'Two.Rooms.S01E01.1080p.WEB-DL.H264\n💾 600 MB', url: clip('EPISODE1') }],
    'tt7100002:1:2': [{ name: 'E2E Source\n1080p', title: 'Two.Rooms.S01E02.1080p.WEB-DL.H264\n💾 600 MB', url: clip('EPISODE2') }],
};

const manifest = {
    id: 'org.nortavine.player-e2e',
    version: '1.0.0',
    name: 'Player E2E',
    description: 'A movie and a series whose streams are the test clips.',
    resources: ['catalog', 'meta', 'stream'],
    types: ['movie', 'series'],
    idPrefixes: ['tt'],
    catalogs: [
        { type: 'movie', id: 'e2e-movies', name: 'Clip Movies' },
        { type: 'series', id: 'e2e-series', name: 'Clip Series' },
    ],
};

const builder = new addonBuilder(manifest);
const preview = (item) => ({ id: item.id, type: item.type, name: item.name, releaseInfo: item.releaseInfo });

builder.defineCatalogHandler(({ type }) => {
    if (type === 'movie') return Promise.resolve({ metas: [preview(movie)] });
    if (type === 'series') return Promise.resolve({ metas: [preview(series)] });
    return Promise.resolve({ metas: [] });
});
builder.defineMetaHandler(({ id }) => {
    if (id === movie.id) return Promise.resolve({ meta: movie });
    if (id === series.id) return Promise.resolve({ meta: series });
    return Promise.resolve({ meta: null });
});
builder.defineStreamHandler(({ type, id }) => {
    if (type === 'movie' && id === movie.id) return Promise.resolve({ streams: movieStreams });
    if (type === 'series' && episodeStreams[id]) return Promise.resolve({ streams: episodeStreams[id] });
    return Promise.resolve({ streams: [] });
});

const router = getRouter(builder.getInterface());
const server = http.createServer((req, res) => {
    router(req, res, () => {
        res.statusCode = 404;
        res.end('{"err":"not found"}');
    });
});
server.listen(port, '127.0.0.1', () => {
    console.log('player e2e add-on listening');
});
server.on('error', (error) => {
    console.error('player e2e add-on failed: ' + error.message);
    process.exit(1);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
