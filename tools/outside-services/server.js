// Stands in for every outside service the application asks at start-up or while browsing, so
// that trying it by hand (scripts/try-browse, try-details, try-calendar) reaches nothing beyond
// this machine. Each service's variable (NORTAVINE_UPDATE_URL, NORTAVINE_ANIME_TABLE_URL, ...)
// points at this one origin; the paths the services ask for do not overlap.
// Usage: node server.js <port>
// Listens on 127.0.0.1 only and exits when its standard input closes. Logs the status and path
// of what it answers; of anything else only the first part of the path (a key or a token may
// stand further on), never a query.
//
// What it answers:
//   /Updates/nortavine2/latest.php  the update feed, with no release for this platform: no update
//   /animeapi.tsv                   a small anime mapping table (two made-up titles that no
//   /dubbed_english.json            catalogue of the try-outs has) and its English-dub list
//   /segments                       IntroDB: no intro or recap for any episode (404, as it says)
//   /api/v2/imdb                    the anime id mapping: no anime
//   /v2/skip-times/...              AniSkip: nothing found
//   /api/ratings                    the IMDb ratings batch: no ratings
//   POST /nortavine/report.php      the bug report: taken (200), logged by its size and version
//                                   only; a text holding "#busy" is answered 429 and one holding
//                                   "#full" 507, so that the dialog's failure lines can be seen
//   anything else                   404 (TMDB without a key, MDBList, Trakt, Simkl, Plex, the
//                                   add-on account service, the website account, posters, sports)
'use strict';

const http = require('http');

const port = Number(process.argv[2]);
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
    console.error('usage: node server.js <port>');
    process.exit(2);
}

const FEED = { schema: 1, product: 'nortavine2', releases: {} };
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

const server = http.createServer((req, res) => {
    const pathname = new URL(req.url, 'http://127.0.0.1').pathname;
    if (req.method === 'POST' && pathname === '/nortavine/report.php') return takeReport(req, res);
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
