// The player's page installs and plays offline: its service worker (sw.js) keeps the page's
// files, and a new version of the page replaces the old one on the next visit. The traced page
// the tests load has none of it.
(function () {
  'use strict';
  if (!('serviceWorker' in navigator)) return;
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('QAV9J: the page cannot be kept for offline play: ' + e.message);
    });
  });
})();
