// The clips behind the add-on's stream addresses when the application is tried by hand: the
// try-out scripts make a few with ffmpeg and name their folder in NORTAVINE_TRY_CLIPS, and
// addon.js answers /play/<id> with one of them, picked by the id (the same clip every time), as a
// video host serves a file: GET and HEAD, one byte range at a time (206), so that the player can
// seek. The tests set no folder and get no clips.
'use strict';

const fs = require('fs');
const path = require('path');

const TYPES = { '.mkv': 'video/x-matroska', '.mp4': 'video/mp4', '.webm': 'video/webm' };
const PLAY_PATH = /^\/play\/([^/?#]+)$/;

function hashOf(text) {
    let hash = 2166136261;
    for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619) >>> 0;
    return hash;
}

// The first and last byte a Range header asks for in a file of `size` bytes; null when it asks
// for none of it (416), undefined when the whole file is answered (no header, or one this server
// does not read: several ranges, other units).
function rangeOf(header, size) {
    if (!header) return undefined;
    const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
    if (!match || (match[1] === '' && match[2] === '')) return undefined;
    let first;
    let last;
    if (match[1] === '') {
        const suffix = Number(match[2]);
        if (suffix === 0) return null;
        first = Math.max(0, size - suffix);
        last = size - 1;
    } else {
        first = Number(match[1]);
        last = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
    }
    if (first >= size || first > last) return null;
    return [first, last];
}

// A handler of (req, res) that answers /play/<id> from the clips in `folder` and returns true,
// or returns false for any other path. Exits when the folder holds no clip.
function clipServer(folder) {
    const files = fs.readdirSync(folder)
        .filter((name) => !name.startsWith('.') && TYPES[path.extname(name)])
        .sort();
    if (files.length === 0) {
        console.error('no clips in ' + folder);
        process.exit(2);
    }
    return (req, res) => {
        const match = PLAY_PATH.exec(req.url.split('?')[0]);
        if (!match) return false;
        let id;
        try {
            id = decodeURIComponent(match[1]);
        } catch (error) {
            id = match[1];
        }
        const file = path.join(folder, files[hashOf(id) % files.length]);
        let size;
        try {
            size = fs.statSync(file).size;
        } catch (error) {
            res.statusCode = 404;
            res.end();
            return true;
        }
        res.setHeader('Accept-Ranges', 'bytes');
        res.setHeader('Content-Type', TYPES[path.extname(file)]);
        if (req.method !== 'GET' && req.method !== 'HEAD') {
            res.statusCode = 405;
            res.end();
            return true;
        }
        const range = rangeOf(req.headers.range, size);
        if (range === null) {
            res.statusCode = 416;
            res.setHeader('Content-Range', 'bytes */' + size);
            res.end();
            return true;
        }
        const [first, last] = range || [0, size - 1];
        if (range) {
            res.statusCode = 206;
            res.setHeader('Content-Range', 'bytes ' + first + '-' + last + '/' + size);
        }
        res.setHeader('Content-Length', last - first + 1);
        if (req.method === 'HEAD' || size === 0) {
            res.end();
            return true;
        }
        const stream = fs.createReadStream(file, { start: first, end: last });
        stream.on('error', () => res.destroy());
        res.on('close', () => stream.destroy());
        stream.pipe(res);
        return true;
    };
}

module.exports = { clipServer, rangeOf };
