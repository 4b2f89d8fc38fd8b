// A static server on 127.0.0.1 for the page's tests, on a port the system picks, or `port`.
// serve({'/index.html': '/path/to/file', ...}) -> Promise<{url, port, close()}>; other paths get
// 404. close() ends the connections the browser keeps open too: the server is gone at once.
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',  // the browser compiles it as it streams only with this type
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

function serve(files, port = 0) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = files[name];
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(500).end(err.message);
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({
        url: 'http://127.0.0.1:' + server.address().port,
        port: server.address().port,
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}

// The page's files from a build's web/ folder: the player's page and the traced one.
function pageFiles(webDir) {
  const files = {};
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'recordings.js',
                   'worlds.js', 'convert.js', 'convert.wasm',
                   'controls.js', 'offline.js', 'sw.js', 'manifest.webmanifest', 'icon-192.png',
                   'icon-512.png', 'trace.html', 'trace.js', 'trace.wasm', 'trace.data',
                   'traced.js']) {
    const p = path.join(webDir, f);
    if (!fs.existsSync(p)) throw new Error(p + ': no such file (build the page first)');
    files['/' + f] = p;
  }
  return files;
}

async function launch() {
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (e) {
    throw new Error('playwright-core is not installed: tools/setup.sh installs it (npm ci in tests/web)');
  }
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],  // as root, Chromium refuses to start with its sandbox
  });
}

module.exports = { serve, pageFiles, launch };
