// The traced page's own part (trace.html, for the tests; the player's index.html has none of
// it). ?trace=KEYS[&seed=N][&frames=N]: the headless runner on the key file KEYS (fetched from
// this server), its trace put in <pre id="trace"> and the title "trace done" at the end; with
// ?land=NAME or ?dropped over that world, as the runner's --land. ?watch: the game as on the
// player's page, each frame's trace line kept in Module.qavWatch.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var pre = document.createElement('pre');
  pre.id = 'trace';
  pre.hidden = true;
  document.getElementById('console').after(pre);
  if (!params.has('trace')) {
    if (params.has('watch')) Module.arguments.unshift('--watch');
    return;
  }
  // Named as on the server, in a folder of its own: messages about it then name the file.
  var keysPath = '/keys/' + (params.get('trace').split(/[?#]/)[0].split('/').pop() || 'keys');
  var a = ['--sim', '--keys', keysPath, '--trace', '/run.trace'].concat(qavWorlds.landArguments());
  if (params.has('seed')) a.push('--seed', params.get('seed'));
  if (params.has('frames')) a.push('--frames', params.get('frames'));
  Module.arguments = a;
  Module.preRun.push(function () {
    Module.addRunDependency('keys');
    if (qavWorlds.problem) {  // no trace over another world than the one asked for
      document.getElementById('status').textContent = qavWorlds.problem;
      document.title = 'trace failed';
      return;
    }
    fetch(params.get('trace')).then(function (r) {
      if (!r.ok) throw new Error(params.get('trace') + ': HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (b) {
      Module.FS.mkdir('/keys');
      Module.FS.writeFile(keysPath, new Uint8Array(b));
      Module.removeRunDependency('keys');
    }).catch(function (e) {
      document.getElementById('status').textContent = 'No key file: ' + e.message;
      document.title = 'trace failed';
    });
  });
})();
