// A source add-on built with the official add-on SDK, for the sources integration tests: streams
// with the titles real add-ons give (resolutions, HDR, codecs, sizes, seeders, languages, flags,
// release groups, debrid marks) and subtitles.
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

const play = (n) => 'http://127.0.0.1:' + port + '/play/' + n + '.mkv';

// The streams of tt0133093, in the order the add-on answers them.
const movieStreams = [
    {
        name: 'Torrentio\n4k DV | HDR',
        title: 'The.Matrix.1999.2160p.UHD.BluRay.REMUX.DV.HDR.HEVC.TrueHD.Atmos.7.1-FGT\n' +
            '👤 312 💾 58.3 GB ⚙️ ThePirateBay\nMulti Audio / 🇬🇧 / 🇮🇹',
        url: play(0),
    },
    {
        name: '[RD+] Torrentio\n1080p',
        title: 'The.Matrix.1999.1080p.BluRay.x264.DTS-HD.MA.5.1-SWTYBLZ\n👤 1024 💾 12.4 GB ⚙️ 1337x',
        url: play(1),
    },
    {
        name: 'Torrentio\n1080p',
        title: 'The Matrix 1999 1080p WEB-DL DDP5.1 H.264-GRP\n👤 88 💾 4.2 GB ⚙️ RARBG',
        url: play(2),
    },
    {
        name: 'Torrentio\n720p',
        title: 'The.Matrix.1999.720p.BRRip.x264.AAC-ETRG\n👤 45 💾 1.1 GB ⚙️ YTS',
        url: play(3),
    },
    {
        name: 'Torrentio\n480p CAM',
        title: 'The.Matrix.1999.HDCAM.x264-NOGRP\n👤 3 💾 700 MB',
        url: play(4),
    },
    // A torrent without a web address: never listed.
    { name: 'Torrentio\n4k', title: 'The.Matrix.1999.2160p.WEB-DL', infoHash: 'c9e15763f722f23e98a29decdfae341b98d53056' },
    {
        name: '[RD download] Torrentio\n2160p',
        title: 'The.Matrix.1999.2160p.WEB-DL.DDP5.1.HDR.HEVC-FLUX\n👤 20 💾 4.9 GB',
        url: play(6),
    },
    {
        name: 'Torrentio\n1080p',
        title: 'Matrix.1999.FRENCH.1080p.WEB.H264-FRATERNiTY\n👤 60 💾 3.1 GB ⚙️ Cpasbien\n🇫🇷',
        url: play(7),
    },
];

const subtitles = [
    { id: 's1', url: 'http://127.0.0.1:' + port + '/subs/1.srt', lang: 'eng' },
    { id: 's2', url: 'http://127.0.0.1:' + port + '/subs/2.srt', lang: 'eng' },
    { id: 's3', url: 'ftp://127.0.0.1/subs/3.srt', lang: 'eng' },
    { id: 's4', url: 'http://127.0.0.1:' + port + '/subs/4.srt', lang: 'fre' },
    { id: 's5', url: 'http://127.0.0.1:' + port + '/subs/5.srt', lang: 'eng' },
    { id: 's6', url: 'http://127.0.0.1:' + port + '/subs/6.srt', lang: 'eng' },
];

const manifest = {
    id: 'org.nortavine.test-sources',
    version: '1.0.0',
    name: 'Test Sources',
    description: 'Streams and subtitles for the sources tests.',
    resources: ['stream', 'subtitles'],
    types: ['movie', 'series'],
    idPrefixes: ['tt'],
    catalogs: [],
};

const builder = new addonBuilder(manifest);

builder.defineStreamHandler(({ type, id }) => {
    if (type === 'movie' && id === 'tt0133093') return Promise.resolve({ streams: movieStreams });
    if (type === 'series' && id === 'tt0903747:1:2') {
        return Promise.resolve({
            streams: [{ name: 'Torrentio\n1080p', title: 'Breaking.Bad.S01E02.1080p.BluRay.x264-ROVERS', url: play(100) }],
        });
    }
    return Promise.resolve({ streams: [] });
});

builder.defineSubtitlesHandler(({ type, id }) => {
    if (type === 'movie' && id === 'tt0133093') return Promise.resolve({ subtitles });
    return Promise.resolve({ subtitles: [] });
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
