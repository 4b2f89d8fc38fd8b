// The page's worlds: the game's own, ours from the menu (index.html?land=NAME), and one of the
// player's own, chosen with the file button or dropped on the page: a landscape file (.ln2) as it
// is, or a painted picture (.bmp, .png) converted by dromland2's conversion in a module of its
// own (convert.js, loaded only then). The player's world is kept for this tab (sessionStorage)
// and played by starting the page again as index.html?dropped. The program gets the world as
// "--land FILE" (landArguments), the dropped one written into its files first (writeDropped).
(function () {
  'use strict';
  // Our worlds, NAME.ln2 packed with the page's data (kWorlds, filled in by the build).
  var OURS = '@QAV_WORLDS@'.split(';');
  var KEY = 'qav9j.dropped';  // {name, file, land: base64, said: [{text, kind}]}
  var params = new URLSearchParams(location.search);
  var el = function (id) { return document.getElementById(id); };
  var label = function (name) { return name.charAt(0).toUpperCase() + name.slice(1); };
  var safe = function (name) { return name.replace(/[\/\0]/g, '_') || 'world'; };

  // This page's address with the same seed, look and watch, over another world: {land: NAME},
  // {dropped: true}, or {} for the game's own.
  function address(world) {
    var q = new URLSearchParams();
    ['watch', 'day', 'seed'].forEach(function (k) { if (params.has(k)) q.set(k, params.get(k)); });
    if (world.land) q.set('land', world.land);
    if (world.dropped) q.set('dropped', '');
    var text = q.toString().replace(/=(&|$)/g, '$1');  // "?watch&day", as people write them
    return location.pathname + (text ? '?' + text : '');
  }

  // --- what this page plays
  function kept() {
    try {
      var w = JSON.parse(sessionStorage.getItem(KEY) || 'null');
      return w && typeof w.land === 'string' && typeof w.file === 'string' ? w : null;
    } catch (e) {
      return null;
    }
  }
  // The world last played from an address, kept in this browser: index.html?last (the installed
  // page's start) plays it again.
  var LAST = 'qav9j.world';
  var last = null;
  try {
    last = localStorage.getItem(LAST);
  } catch (e) { /* no storage: the game's own */ }
  var asked = params.get('land');
  var ours = asked !== null && OURS.indexOf(asked) >= 0 ? asked : '';
  if (asked === null && params.has('last') && OURS.indexOf(last) >= 0) ours = last;
  if (!params.has('dropped') && !params.has('replay')) {
    try {
      localStorage.setItem(LAST, ours);
    } catch (e) { /* kept for this visit only */ }
  }
  var dropped = !ours && params.has('dropped') ? kept() : null;
  var droppedPath = dropped ? '/dropped/' + safe(dropped.file) : '';
  // Why the address's world is not played, when it is not.
  var problem = asked !== null && !ours ? 'There is no world "' + asked + '" here.' :
    params.has('dropped') && !ours && !dropped ?
      'The world dropped on this page is no longer kept in this tab: drop it again.' : '';

  function bytesOf(base64) {
    var text = atob(base64), bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function base64Of(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  // --- what the page says of it
  function report(said) {
    var pre = el('world-report');
    pre.textContent = '';
    said.forEach(function (line) {
      var span = document.createElement('span');
      span.className = line.kind;
      span.textContent = line.text + '\n';
      pre.appendChild(span);
    });
    pre.hidden = said.length === 0;
  }
  function show() {
    var line = el('world');
    var back = el('world-back');
    back.href = address({});
    back.hidden = !ours && !dropped;
    if (ours) {
      line.textContent = 'World: ' + label(ours) + ' (' + ours + '.ln2), one of ours.';
    } else if (dropped) {
      line.textContent = 'World: ' + dropped.name + ', yours' +
        (dropped.name === dropped.file ? '.' : ', converted by dromland2:');
      report(dropped.said || []);
    } else {
      line.textContent = (problem ? problem + ' ' : '') + 'World: the game\'s own (nqav2.ln2).';
    }
    var menu = el('world-menu');
    var add = function (value, text) {
      var o = document.createElement('option');
      o.value = value;
      o.textContent = text;
      menu.appendChild(o);
    };
    add('', 'The game\'s own');
    OURS.forEach(function (name) { add(name, label(name)); });
    if (dropped) add('.dropped', dropped.name);
    menu.value = ours || (dropped ? '.dropped' : '');
    menu.addEventListener('change', function () {
      if (menu.value !== '.dropped') location.href = address({ land: menu.value });
    });
  }

  // --- the player's own world: converted when it is a picture, kept, then played
  var module = null;  // the conversion module, once loaded
  var said = [];      // what it printed for the conversion under way
  function converter() {
    if (!module) {
      module = new Promise(function (resolve, reject) {
        var s = document.createElement('script');
        s.src = 'convert.js';
        s.onload = function () {
          QavConvert({
            print: function (t) { said.push({ text: t, kind: 'out' }); },
            printErr: function (t) {
              said.push({ text: t, kind: /^dromland2: warning: /.test(t) ? 'warning' : 'error' });
            },
          }).then(function (m) {
            resolve({ m: m });  // wrapped: the module itself is no promise to wait on
          }, reject);
        };
        s.onerror = function () { reject(new Error('convert.js could not be loaded')); };
        document.head.appendChild(s);
      });
      module.catch(function () { module = null; });  // tried again with the next picture
    }
    return module.then(function (w) { return w.m; });
  }
  var PNG = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  // The browser's pixels of a PNG: as stored, no colour management, no premultiplied alpha.
  function decoded(bytes) {
    return createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none',
                                                  premultiplyAlpha: 'none' }).then(function (b) {
      var canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(b.width, b.height)
                                                         : document.createElement('canvas');
      canvas.width = b.width;
      canvas.height = b.height;
      var c = canvas.getContext('2d', { willReadFrequently: true });
      c.drawImage(b, 0, 0);
      return c.getImageData(0, 0, b.width, b.height);
    });
  }
  // dromland2's conversion of the picture `name`: resolves with the landscape file's bytes and
  // what dromland2 said, the bytes null when it refused the picture.
  function convert(name, bytes) {
    var picture = safe(name), land = '/world.ln2', rgba = '/picture.rgba';
    return converter().then(function (m) {
      said = [];
      var done = function (code) {
        var out = code === 0 ? m.FS.readFile(land) : null;
        ['/' + picture, rgba, land].forEach(function (f) {
          try { m.FS.unlink(f); } catch (e) { /* not made */ }
        });
        return { land: out, said: said };
      };
      var isPng = bytes.length >= 8 && PNG.every(function (b, i) { return bytes[i] === b; });
      if (!isPng) {
        m.FS.writeFile('/' + picture, bytes);
        return done(m.ccall('qav_convert_bitmap', 'number', ['string', 'string'], [picture, land]));
      }
      return decoded(bytes).then(function (image) {
        m.FS.writeFile(rgba, new Uint8Array(image.data.buffer));
        var code = m.ccall('qav_convert_rgba', 'number',
                           ['string', 'number', 'number', 'string', 'string'],
                           [picture, image.width, image.height, rgba, land]);
        // dromland2 ignores alpha; the browser's canvas keeps a colour only as far as its
        // opacity does, so such pixels may convert otherwise here.
        var seeThrough = 0;
        for (var i = 3; i < image.data.length; i += 4) seeThrough += image.data[i] !== 255;
        if (code === 0 && seeThrough > 0) {
          said.push({ kind: 'note', text: 'Note: ' + seeThrough + ' pixels of ' + name +
            ' are not fully opaque: dromland2 ignores their alpha, but the browser hands over ' +
            'such a pixel\'s colour only as far as its opacity keeps it (a fully transparent ' +
            'one as black sky), so this world may differ from dromland2\'s.' });
        }
        return done(code);
      }, function (e) {
        return done(m.ccall('qav_convert_refused', 'number', ['string', 'string'],
                            [picture, 'the browser cannot decode it as a PNG (' + e.message + ')']));
      });
    });
  }
  function say(text, kind) {
    el('world-status').textContent = text;
    el('world-status').className = kind || '';
  }
  function open(file) {
    say('Reading ' + file.name + '...');
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      if (/\.ln2$/i.test(file.name)) return { land: bytes, said: [] };
      say('Converting ' + file.name + ' with dromland2...');
      return convert(file.name, bytes);
    }).then(function (made) {
      if (!made.land) {
        say(file.name + ' was not converted, in dromland2\'s words below; the game goes on ' +
            'over its world.', 'error');
        report(made.said);
        return;
      }
      // A picture's landscape is named as dromland2 --batch names it.
      var landName = /\.ln2$/i.test(file.name) ? file.name
                                               : file.name.replace(/\.[^.]*$/, '') + '.ln2';
      sessionStorage.setItem(KEY, JSON.stringify({ name: file.name, file: landName,
                                                   land: base64Of(made.land), said: made.said }));
      location.href = address({ dropped: true });
    }).catch(function (e) {
      say(file.name + ' cannot be played: ' + e.message, 'error');
    });
  }
  var picker = el('world-file');
  picker.addEventListener('change', function () {
    if (picker.files.length) open(picker.files[0]);
    picker.value = '';
    picker.blur();  // the keys are the game's again
  });

  window.qavWorlds = {
    // Whether a file dropped on the page is a world (else recordings.js takes it).
    takes: function (file) { return /\.(ln2|bmp|png)$/i.test(file.name); },
    open: open,
    // Why the address's world is not played ('' when it is, or none was asked for).
    problem: problem,
    // The program's arguments for this page's world.
    landArguments: function () {
      return ours ? ['--land', ours] : dropped ? ['--land', droppedPath] : [];
    },
    // Before the program starts (Module.preRun): the dropped world into its files.
    writeDropped: function (Module) {
      if (!dropped) return;
      Module.FS.mkdir('/dropped');
      Module.FS.writeFile(droppedPath, bytesOf(dropped.land));
    },
  };
  show();
})();
