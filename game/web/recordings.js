// The page's recordings: the game just played (the Save button), the last few kept in this
// browser (IndexedDB), and one opened from a file or dropped on the page (a world dropped there
// goes to worlds.js). A recording is watched
// by starting the page again as index.html?replay=ID: the program then starts as the recording's
// viewer (main_web.cpp), the recording written into its files first.
(function () {
  'use strict';
  var KEPT = 5;
  var params = new URLSearchParams(location.search);
  var status = document.getElementById('rec-status');
  var say = function (text) { status.textContent = text; };

  // --- the browser's storage: one object store of {id, name, date, lengthMs, text}
  var opened = null;
  function database() {
    if (!opened) {
      opened = new Promise(function (resolve, reject) {
        if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
        var r = indexedDB.open('qav9j', 1);
        r.onupgradeneeded = function () {
          r.result.createObjectStore('recordings', { keyPath: 'id', autoIncrement: true });
        };
        r.onsuccess = function () { resolve(r.result); };
        r.onerror = function () { reject(r.error); };
      });
    }
    return opened;
  }
  // `work(store, done)` in one transaction; resolves with what it passed to done().
  function inStore(mode, work) {
    return database().then(function (db) {
      return new Promise(function (resolve, reject) {
        var t = db.transaction('recordings', mode);
        var result;
        work(t.objectStore('recordings'), function (v) { result = v; });
        t.oncomplete = function () { resolve(result); };
        t.onerror = t.onabort = function () {
          reject(t.error || new Error('the browser refused to store it'));
        };
      });
    });
  }
  function all() {
    return inStore('readonly', function (s, done) {
      s.getAll().onsuccess = function (e) {
        done(e.target.result.sort(function (a, b) { return b.id - a.id; }));
      };
    });
  }
  function kept(id) {
    return inStore('readonly', function (s, done) {
      s.get(id).onsuccess = function (e) { done(e.target.result); };
    });
  }
  // Keeps `r` as the newest, and the KEPT - 1 newest others; the same recording kept again moves
  // to the front. Resolves with its id.
  function keep(r) {
    return inStore('readwrite', function (s, done) {
      s.getAll().onsuccess = function (e) {
        var others = e.target.result.filter(function (o) { return o.text !== r.text; })
          .sort(function (a, b) { return b.id - a.id; });
        e.target.result.forEach(function (o) {
          if (o.text === r.text) s.delete(o.id);
        });
        others.slice(KEPT - 1).forEach(function (o) { s.delete(o.id); });
        s.add(r).onsuccess = function (added) { done(added.target.result); };
      };
    });
  }

  // --- what a recording says of itself
  // The recorded time: the lengths of its waits ("w MS TICKS ...").
  function lengthMs(text) {
    var ms = 0, m, waits = /^w (\d+) /gm;
    while ((m = waits.exec(text))) ms += Number(m[1]);
    return ms;
  }
  var two = function (n) { return String(n).padStart(2, '0'); };
  // As the viewer shows its time: "1:05.0".
  function clock(ms) {
    var s = Math.floor(ms / 1000), m = Math.floor(s / 60), h = Math.floor(m / 60);
    var tenths = Math.floor(ms / 100) % 10;
    return (h > 0 ? h + ':' + two(m % 60) : m) + ':' + two(s % 60) + '.' + tenths;
  }
  function dateText(ms) {
    var d = new Date(ms);
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' +
      two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds());
  }
  // qav9j-YYYYMMDD-HHMMSS.qrec, by the start of play.
  function fileName(d) {
    return 'qav9j-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
      two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + '.qrec';
  }

  function download(name, text) {
    var url = URL.createObjectURL(new Blob([text], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }
  function watch(id) { location.href = location.pathname + '?replay=' + id; }

  // --- the list of the kept recordings
  function button(text, act) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', function () {
      b.blur();  // the keys are the game's (or the viewer's) again
      act();
    });
    return b;
  }
  function showKept() {
    return all().then(function (list) {
      var ol = document.getElementById('kept');
      ol.textContent = '';
      list.forEach(function (r) {
        var li = document.createElement('li');
        li.dataset.id = r.id;
        var what = document.createElement('span');
        what.className = 'what';
        what.textContent = dateText(r.date) + ', ' + clock(r.lengthMs) + ': ' + r.name;
        li.append(button('Watch', function () { watch(r.id); }), ' ',
                  button('Download', function () { download(r.name, r.text); }), ' ', what);
        ol.appendChild(li);
      });
      document.getElementById('kept-title').hidden = list.length === 0;
    }).catch(function (e) { say('This browser keeps no recordings here: ' + e.message); });
  }

  // --- a recording from a file, watched
  function open(file) {
    file.text().then(function (text) {
      if (!/^QAV9J recording \d+\r?\n/.test(text)) {
        say(file.name + ' is not a recording of QAV9J (its first line is not "QAV9J recording N").');
        return;
      }
      return keep({ name: file.name, date: file.lastModified || Date.now(),
                    lengthMs: lengthMs(text), text: text }).then(watch);
    }).catch(function (e) { say(file.name + ' cannot be watched: ' + e.message); });
  }
  var picker = document.getElementById('open');
  picker.addEventListener('change', function () {
    if (picker.files.length) open(picker.files[0]);
    picker.value = '';
    picker.blur();
  });
  var withFiles = function (e) {
    return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0;
  };
  document.addEventListener('dragover', function (e) {
    if (!withFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (e) {
    if (!withFiles(e)) return;
    e.preventDefault();
    if (!e.dataTransfer.files.length) return;
    var file = e.dataTransfer.files[0];
    // A landscape or a picture is a world to play (worlds.js); anything else a recording.
    if (window.qavWorlds && qavWorlds.takes(file)) qavWorlds.open(file);
    else open(file);
  });

  // --- the game's own recording (main_web.cpp hands it over when the game ends)
  var save = document.getElementById('save');
  var begun = new Date();
  var last = null;
  Module.qavPlayBegins = function () { begun = new Date(); };
  Module.qavRecorded = function (text) {
    last = { name: fileName(begun), date: begun.getTime(), lengthMs: lengthMs(text), text: text };
    save.disabled = false;
    document.getElementById('save-note').textContent = last.name + ', ' + clock(last.lengthMs);
    keep(last).then(showKept).catch(function (e) {
      say('The recording is not kept in this browser: ' + e.message);
    });
  };
  save.addEventListener('click', function () {
    save.blur();
    if (last) download(last.name, last.text);
  });

  // --- index.html?replay=ID: the program starts as the viewer of a kept recording
  if (params.has('replay')) {
    document.body.classList.add('viewing');
    var id = Number(params.get('replay'));
    var wanted = kept(id);
    Module.noInitialRun = true;
    Module.onRuntimeInitialized = function () {
      wanted.then(function (r) {
        if (!r) throw new Error('it is no longer kept in this browser');
        var path = '/recordings/' + (r.name.replace(/[\/\0]/g, '_') || 'recording.qrec');
        Module.FS.mkdir('/recordings');
        Module.FS.writeFile(path, r.text);
        Module.callMain(['--replay', path]);
      }).catch(function (e) {
        document.getElementById('prompt').textContent = 'Nothing to watch: ' + e.message;
      });
    };
  }
  showKept();
})();
