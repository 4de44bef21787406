// What the Calendar needs on this machine, for trying it by hand (scripts/try-calendar):
//   /calendar/...   a catalogue add-on (the add-on SDK) whose three series have new episodes on
//                   days of the current month, and a few in the months before and after;
//   /nhl/...        the NHL schedule API: a week of games from any date;
//   /espn/...       the ESPN site API: the NHL teams with their logos and the NFL scoreboard of
//                   each week of a season (the regular season and the play-offs);
//   /sportsdb/...   TheSportsDB v1: the team search, a team's next games and a league's season;
//   /badges/<code>.png  a team's logo (a round badge in its colours, on a clear ground).
// Dates are computed when the server starts, from the local clock (the app's time zone when it
// runs in the same environment). Posters are the tests' add-on server's (its browse catalogue
// has series of the same ids and names): give that server's origin.
// The episodes' streams point at /play/<episode id> on that server too, which plays one of the
// clips the try-out makes (NORTAVINE_TRY_CLIPS, modules/catalogs/tests/addon-server/clips.js).
// Usage: node server.js <port> <pictures origin>
// Listens on 127.0.0.1 only and exits when its standard input closes. Logs the status and path
// of each request; a TheSportsDB key in a path is logged as "(own key)" or "(free key)".
'use strict';

const http = require('http');
const path = require('path');
const { encodePng } = require(path.join(__dirname, '../../tests/support/png.js'));
const { addonBuilder, getRouter } = require('stremio-addon-sdk');

const port = Number(process.argv[2]);
const pictures = String(process.argv[3] || '').replace(/\/+$/, '');
if (!Number.isInteger(port) || port <= 0 || port > 65535 || !/^https?:\/\//.test(pictures)) {
    console.error('usage: node server.js <port> <pictures origin>');
    process.exit(2);
}
const origin = 'http://127.0.0.1:' + port;
const FREE_KEY = '123';

// ---------------------------------------------------------------- days

const DAY = 86400000;
const now = new Date();
const thisYear = now.getFullYear();
const thisMonth = now.getMonth(); // 0-based
const today = now.getDate();

function pad(n) { return String(n).padStart(2, '0'); }
function daysIn(year, month) { return new Date(year, month + 1, 0).getDate(); }
// "2026-12-05" for a day of the month `offset` months from this one; a day past the month's
// end is its last day.
function dayOf(offset, day) {
    const first = new Date(thisYear, thisMonth + offset, 1);
    const d = Math.min(Math.max(day, 1), daysIn(first.getFullYear(), first.getMonth()));
    return first.getFullYear() + '-' + pad(first.getMonth() + 1) + '-' + pad(d);
}
// The day of the month of the first `weekday` (Sunday 0) of this month.
function firstWeekday(weekday) {
    const first = new Date(thisYear, thisMonth, 1).getDay();
    return 1 + ((weekday - first + 7) % 7);
}
// An instant as the services write it: "2026-12-05T00:00:00Z".
function iso(ms) { return new Date(ms).toISOString().replace(/\.\d{3}Z$/, 'Z'); }
function utcDay(text) { return Date.parse(text + 'T00:00:00Z'); }

// ---------------------------------------------------------------- the catalogue

// The ids and names of three series of the tests' browse catalogue, so that their posters are
// the ones that server draws.
const shows = [
    { id: 'tt4000001', name: 'Harbor Street', releaseInfo: '2019-', genres: ['Drama'],
      about: 'Neighbours, a ferry timetable and a street that never sleeps.' },
    { id: 'tt4000002', name: 'Maple Lights', releaseInfo: '2021-', genres: ['Comedy'],
      about: 'A small-town electrician keeps the lights on and the gossip going.' },
    { id: 'tt4000003', name: 'Station Files', releaseInfo: '2016-', genres: ['Crime', 'Mystery'],
      about: 'Cold cases reopened in the basement of a railway police station.' },
];
for (const show of shows) {
    show.poster = pictures + '/posters/' + show.id + '.png';
    show.background = pictures + '/backgrounds/' + show.id + '.png';
}

const TITLES = ['The Long Night', 'Crossing Over', 'Old Friends', 'Paper Trail', 'High Tide', 'Signals',
                'Night Ferry', 'Open Doors', 'The Last Train', 'Loose Ends', 'Winter Light', 'Homecoming'];

function episode(show, season, number, released, overview = true) {
    const title = TITLES[(number + season * 5 + shows.indexOf(show) * 4) % TITLES.length];
    return {
        id: show.id + ':' + season + ':' + number, season, episode: number, title,
        released: released + 'T00:00:00.000Z',
        ...(overview ? { overview: 'Season ' + season + ', episode ' + number + ' of ' + show.name + ': ' +
                                   title.toLowerCase() + '. ' + show.about } : {}),
    };
}

// Harbor Street: a new episode every Tuesday of this month, the season beginning in the month
// before and going on in the next. Maple Lights: a double bill on the second Friday, and its
// finale today. Station Files: a few scattered days, today among them, the last one without a
// description yet; an old season long ago.
function videosOf(show) {
    const videos = [];
    if (show.id === 'tt4000001') {
        let n = 1;
        for (const day of [firstWeekday(2) + 14, firstWeekday(2) + 21]) videos.push(episode(show, 4, n++, dayOf(-1, day)));
        for (let day = firstWeekday(2); day <= daysIn(thisYear, thisMonth); day += 7)
            videos.push(episode(show, 4, n++, dayOf(0, day)));
        videos.push(episode(show, 4, n++, dayOf(1, firstWeekday(2)), false));
    } else if (show.id === 'tt4000002') {
        videos.push(episode(show, 1, 1, '2021-03-05'), episode(show, 1, 2, '2021-03-12'));
        const friday = firstWeekday(5) + 7;
        videos.push(episode(show, 2, 1, dayOf(0, friday)), episode(show, 2, 2, dayOf(0, friday)));
        videos.push(episode(show, 2, 3, dayOf(0, friday + 7)));
        if (today > friday + 7) videos.push(episode(show, 2, 4, dayOf(0, today)));
        else videos.push(episode(show, 2, 4, dayOf(0, friday + 14)));
    } else {
        videos.push(episode(show, 1, 1, '2016-09-01'), episode(show, 1, 2, '2016-09-08'));
        const days = [...new Set([3, today, Math.min(today + 6, 27), 28])].sort((a, b) => a - b);
        days.forEach((day, index) => videos.push(episode(show, 7, index + 1, dayOf(0, day), index < days.length - 1)));
    }
    return videos;
}

const addon = new addonBuilder({
    id: 'org.nortavine.calendar-catalog',
    version: '1.0.0',
    name: 'Calendar Catalog',
    description: 'Three series with new episodes this month, to try the Calendar.',
    resources: ['catalog', { name: 'meta', types: ['series'], idPrefixes: ['tt4'] },
                { name: 'stream', types: ['series'], idPrefixes: ['tt'] }],
    types: ['series'],
    idPrefixes: ['tt4'],
    catalogs: [{ type: 'series', id: 'calendar', name: 'This month', extra: [{ name: 'skip' }] }],
});
addon.defineCatalogHandler(({ type, extra }) => {
    const skip = Number((extra && extra.skip) || 0);
    const items = type === 'series' && skip === 0 ? shows : [];
    return Promise.resolve({
        metas: items.map((s) => ({ id: s.id, type: 'series', name: s.name, poster: s.poster, releaseInfo: s.releaseInfo })),
    });
});
addon.defineMetaHandler(({ id }) => {
    const show = shows.find((s) => s.id === id);
    if (!show) return Promise.resolve({ meta: null });
    return Promise.resolve({
        meta: {
            id: show.id, type: 'series', name: show.name, poster: show.poster, background: show.background,
            releaseInfo: show.releaseInfo, genres: show.genres, description: show.about, videos: videosOf(show),
        },
    });
});

addon.defineStreamHandler(({ id }) => {
    const [showId] = String(id).split(':');
    if (!shows.some((s) => s.id === showId)) return Promise.resolve({ streams: [] });
    return Promise.resolve({
        streams: [{ name: 'Calendar', title: 'Stream of ' + id, url: pictures + '/play/' + encodeURIComponent(id) }],
    });
});

// ---------------------------------------------------------------- sports

// Team colours for the badges, by code.
const colours = {};
function team(code, place, name, first, second) {
    colours[code] = [first, second];
    return { code, place, name, full: place + ' ' + name, logo: origin + '/badges/' + code + '.png' };
}

const nhlTeams = [
    team('TOR', 'Toronto', 'Maple Leafs', [0, 32, 91], [255, 255, 255]),
    team('MTL', 'Montréal', 'Canadiens', [175, 30, 45], [25, 33, 104]),
    team('OTT', 'Ottawa', 'Senators', [200, 16, 46], [20, 20, 20]),
    team('BOS', 'Boston', 'Bruins', [252, 181, 20], [20, 20, 20]),
    team('SEA', 'Seattle', 'Kraken', [0, 22, 40], [153, 217, 217]),
    team('VAN', 'Vancouver', 'Canucks', [0, 32, 91], [0, 132, 61]),
    team('EDM', 'Edmonton', 'Oilers', [4, 30, 66], [252, 76, 2]),
    team('WPG', 'Winnipeg', 'Jets', [4, 30, 66], [172, 22, 44]),
];
const nflTeams = [
    team('BUF', 'Buffalo', 'Bills', [0, 51, 141], [198, 12, 48]),
    team('KC', 'Kansas City', 'Chiefs', [227, 24, 55], [255, 184, 28]),
    team('GB', 'Green Bay', 'Packers', [24, 48, 40], [255, 184, 28]),
    team('DET', 'Detroit', 'Lions', [0, 118, 182], [176, 183, 188]),
    team('PHI', 'Philadelphia', 'Eagles', [0, 76, 84], [165, 172, 175]),
    team('DAL', 'Dallas', 'Cowboys', [0, 34, 68], [134, 147, 151]),
    team('SF', 'San Francisco', '49ers', [170, 0, 0], [173, 153, 93]),
    team('MIA', 'Miami', 'Dolphins', [0, 142, 151], [252, 76, 2]),
];
const ohlTeams = [
    team('SOO', 'Soo', 'Greyhounds', [200, 16, 46], [255, 255, 255]),
    team('SBY', 'Sudbury', 'Wolves', [0, 56, 168], [200, 200, 200]),
    team('BAR', 'Barrie', 'Colts', [0, 40, 85], [200, 16, 46]),
    team('NB', 'North Bay', 'Battalion', [0, 107, 63], [255, 200, 40]),
    team('SAG', 'Saginaw', 'Spirit', [4, 30, 66], [200, 16, 46]),
    team('FLNT', 'Flint', 'Firebirds', [20, 20, 20], [252, 76, 2]),
];

// The same pairing for the same day on every run.
function pair(teams, dayNumber, slot) {
    const a = (dayNumber * 3 + slot * 5) % teams.length;
    let b = (a + 1 + ((dayNumber + slot) % (teams.length - 1))) % teams.length;
    if (b === a) b = (a + 1) % teams.length;
    return [teams[a], teams[b]]; // away, home
}

// NHL: one game on odd days, two on days divisible by three, evening starts (UTC).
function nhlGamesOn(dayMs) {
    const n = Math.floor(dayMs / DAY);
    const count = n % 3 === 0 ? 2 : n % 2 === 1 ? 1 : 0;
    const games = [];
    for (let slot = 0; slot < count; slot++) {
        const [away, home] = pair(nhlTeams, n, slot);
        const nhlTeam = (t) => ({ abbrev: t.code, placeName: { default: t.place }, commonName: { default: t.name } });
        games.push({
            id: 2026020000 + (n % 10000) * 10 + slot,
            startTimeUTC: iso(dayMs + (slot === 0 ? 23 * 3600000 : 24.5 * 3600000)),
            awayTeam: nhlTeam(away), homeTeam: nhlTeam(home),
            venue: { default: home.place + ' Arena' },
            tvBroadcasts: slot === 0 ? [{ network: 'SN' }, { network: 'TVAS' }] : [{ network: 'ESPN+' }],
        });
    }
    return games;
}

function nhlWeek(date) {
    const start = utcDay(date);
    const gameWeek = [];
    for (let i = 0; i < 7; i++) {
        const dayMs = start + i * DAY;
        gameWeek.push({ date: iso(dayMs).slice(0, 10), games: nhlGamesOn(dayMs) });
    }
    return { previousStartDate: iso(start - 7 * DAY).slice(0, 10), nextStartDate: iso(start + 7 * DAY).slice(0, 10), gameWeek };
}

function espnNhlTeams() {
    return {
        sports: [{ leagues: [{ teams: nhlTeams.map((t) => ({
            team: { abbreviation: t.code, displayName: t.full, name: t.name, logos: [{ href: t.logo }] } })) }] }],
    };
}

// The NFL season of `year`: its first Thursday on or after 4 September, then 18 weeks; the
// play-offs begin the Saturday after the last Sunday.
function nflWeek(seasonType, week, year) {
    const sept4 = Date.UTC(year, 8, 4);
    const kickoff = sept4 + ((4 - new Date(sept4).getUTCDay() + 7) % 7) * DAY;
    const events = [];
    const add = (slot, startMs, broadcast) => {
        const n = Math.floor(startMs / DAY);
        const [away, home] = pair(nflTeams, n + seasonType * 7 + week, slot);
        events.push({
            id: String(401770000 + seasonType * 10000 + week * 100 + slot),
            date: iso(startMs),
            competitions: [{
                venue: { fullName: home.place + ' Stadium' },
                competitors: [
                    { homeAway: 'home', team: { displayName: home.full, logo: home.logo } },
                    { homeAway: 'away', team: { displayName: away.full, logo: away.logo } },
                ],
                broadcasts: [{ names: [broadcast] }],
            }],
        });
    };
    if (seasonType === 2 && week >= 1 && week <= 18) {
        const thursday = kickoff + (week - 1) * 7 * DAY;
        add(0, thursday + DAY + 75 * 60000, 'Prime Video');          // Thu 8:15 PM ET
        add(1, thursday + 3 * DAY + 18 * 3600000, 'CBS');            // Sun 1 PM ET
        add(2, thursday + 3 * DAY + 21.5 * 3600000, 'FOX');          // Sun 4:25 PM ET
        add(3, thursday + 4 * DAY + 80 * 60000, 'NBC');              // Sun 8:20 PM ET
        add(4, thursday + 5 * DAY + 75 * 60000, 'ESPN');             // Mon 8:15 PM ET
    } else if (seasonType === 3 && week >= 1 && week <= 5 && week !== 4) {
        const saturday = kickoff + 18 * 7 * DAY + 2 * DAY + (week - 1) * 7 * DAY;
        add(0, saturday + 21.5 * 3600000, 'ESPN');
        if (week < 5) add(1, saturday + DAY + 23.5 * 3600000, 'CBS');
    }
    return { leagues: [{ abbreviation: 'NFL' }], season: { type: seasonType, year }, week: { number: week }, events };
}

// OHL: the season from September to March; Soo Greyhounds play every third day, the others
// every other day.
const OHL_LEAGUE = '5160';
function ohlSeasonOf(ms) {
    const d = new Date(ms);
    const start = d.getUTCMonth() >= 7 ? d.getUTCFullYear() : d.getUTCFullYear() - 1;
    return start + '-' + (start + 1);
}
function ohlSeasonGames(season) {
    const start = Number(season.slice(0, 4));
    if (!/^\d{4}-\d{4}$/.test(season) || Number(season.slice(5)) !== start + 1) return [];
    const games = [];
    for (let ms = Date.UTC(start, 8, 20); ms < Date.UTC(start + 1, 2, 22); ms += DAY) {
        const n = Math.floor(ms / DAY);
        if (n % 2 !== 0) continue;
        const [away, home] = n % 3 === 0 ? pair(ohlTeams.slice(1), n, 0) : pair(ohlTeams.slice(1), n, 1);
        games.push(ohlEvent(n, 0, away, home, ms, season));
    }
    for (let ms = Date.UTC(start, 8, 21); ms < Date.UTC(start + 1, 2, 22); ms += 3 * DAY) {
        const n = Math.floor(ms / DAY);
        const other = ohlTeams[1 + (n % (ohlTeams.length - 1))];
        const home = n % 2 === 0;
        games.push(ohlEvent(n, 1, home ? other : ohlTeams[0], home ? ohlTeams[0] : other, ms, season));
    }
    return games.sort((a, b) => a.strTimestamp.localeCompare(b.strTimestamp));
}
function ohlEvent(n, slot, away, home, dayMs, season) {
    const start = iso(dayMs + 23 * 3600000 + 7 * 60000);
    return {
        idEvent: String(2100000 + n * 2 + slot), strEvent: home.full + ' vs ' + away.full, strLeague: 'OHL',
        idLeague: OHL_LEAGUE, strSeason: season, strHomeTeam: home.full, strAwayTeam: away.full,
        strTimestamp: start.replace('Z', '+00:00'), dateEvent: start.slice(0, 10), strTime: start.slice(11, 19),
        strVenue: home.place + ' Memorial Gardens', strHomeTeamBadge: home.logo, strAwayTeamBadge: away.logo,
    };
}

function sportsdb(key, file, query) {
    const own = key !== FREE_KEY;
    if (file === 'searchteams.php') {
        const wanted = String(query.get('t') || '').toLowerCase();
        const found = ohlTeams.filter((t) => wanted && t.full.toLowerCase() === wanted);
        return { teams: found.length ? found.map((t) => ({
            idTeam: String(134900 + ohlTeams.indexOf(t)), idLeague: OHL_LEAGUE, strLeague: 'OHL', strTeam: t.full,
            strTeamBadge: t.logo })) : null };
    }
    if (file === 'eventsnext.php') {
        const t = ohlTeams[Number(query.get('id')) - 134900];
        if (!t) return { events: null };
        const season = ohlSeasonOf(Date.now());
        const next = ohlSeasonGames(season)
            .filter((g) => (g.strHomeTeam === t.full || g.strAwayTeam === t.full) && Date.parse(g.strTimestamp) > Date.now());
        // The free key sees the next game only, as the real service answers it.
        return { events: next.length ? next.slice(0, own ? 5 : 1) : null };
    }
    if (file === 'eventsseason.php') {
        if (!own) return { events: null };
        if (query.get('id') !== OHL_LEAGUE) return { events: null };
        return { events: ohlSeasonGames(String(query.get('s') || '')) };
    }
    return null;
}

// ---------------------------------------------------------------- badges


// A 256 x 256 RGBA logo: a disc in the team's first colour with a ring and a band in its
// second, on a clear ground, as team logos come.
function badge(code) {
    const [first, second] = colours[code];
    const size = 256;
    const stride = size * 4 + 1;
    const raw = Buffer.alloc(stride * size);
    const c = (size - 1) / 2;
    for (let y = 0; y < size; y++) {
        for (let x = 0; x < size; x++) {
            const r = Math.hypot(x - c, y - c);
            if (r > 120) continue;
            const ring = r > 104 || (r > 92 && r <= 98);
            const band = Math.abs(y - c) < 18 && r < 92;
            const colour = ring || band ? second : first;
            const at = y * stride + 1 + x * 4;
            raw[at] = colour[0]; raw[at + 1] = colour[1]; raw[at + 2] = colour[2];
            raw[at + 3] = r > 119 ? 128 : 255;
        }
    }
    return encodePng(size, size, raw, true);
}
const badges = new Map();

// ---------------------------------------------------------------- the server

const router = getRouter(addon.getInterface());

function json(res, status, body) {
    const bytes = Buffer.from(JSON.stringify(body));
    res.statusCode = status;
    res.setHeader('Content-Type', 'application/json; charset=utf-8');
    res.setHeader('Content-Length', bytes.length);
    res.end(bytes);
}

// The path as logged: a TheSportsDB key is never written down.
function shown(path) {
    return path.replace(/^(\/sportsdb\/api\/v1\/json\/)([^/]*)/,
                        (_, head, key) => head + (decodeURIComponent(key) === FREE_KEY ? '(free key)' : '(own key)'));
}

const server = http.createServer((req, res) => {
    const url = new URL(req.url, origin);
    const path = url.pathname;
    res.on('finish', () => console.log(res.statusCode + ' ' + shown(path)));
    let match;
    if (path.startsWith('/calendar/')) {
        req.url = req.url.slice('/calendar'.length);
        router(req, res, () => json(res, 404, { err: 'not found' }));
    } else if ((match = /^\/badges\/([A-Z]+)\.png$/.exec(path)) && colours[match[1]]) {
        let bytes = badges.get(match[1]);
        if (!bytes) badges.set(match[1], (bytes = badge(match[1])));
        res.setHeader('Content-Type', 'image/png');
        res.setHeader('Content-Length', bytes.length);
        res.end(bytes);
    } else if ((match = /^\/nhl\/v1\/schedule\/(\d{4}-\d{2}-\d{2})$/.exec(path)) && !isNaN(utcDay(match[1]))) {
        json(res, 200, nhlWeek(match[1]));
    } else if (path === '/espn/apis/site/v2/sports/hockey/nhl/teams') {
        json(res, 200, espnNhlTeams());
    } else if (path === '/espn/apis/site/v2/sports/football/nfl/scoreboard') {
        const q = url.searchParams;
        json(res, 200, nflWeek(Number(q.get('seasontype')), Number(q.get('week')), Number(q.get('dates'))));
    } else if ((match = /^\/sportsdb\/api\/v1\/json\/([^/]+)\/([a-z]+\.php)$/.exec(path))) {
        const body = sportsdb(decodeURIComponent(match[1]), match[2], url.searchParams);
        if (body) json(res, 200, body);
        else json(res, 404, { message: 'not found' });
    } else {
        json(res, 404, { message: 'not found' });
    }
});
server.listen(port, '127.0.0.1', () => console.log('calendar servers listening'));
server.on('error', (error) => {
    console.error('calendar servers failed: ' + error.message);
    process.exit(1);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
