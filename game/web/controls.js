// The page's controls besides the keyboard: buttons on a touch screen (shown only on a device
// with touch) and gamepads (the browser's Gamepad API, with the desktop's default mapping, which
// the program hands over from pad_defaults.h). Each presses the key its keyboard twin presses:
// a keydown and a keyup of that KeyboardEvent.code on the window, which the platform takes as it
// takes the keyboard's (platform_web.cpp), so that the bytes reach the game only inside its
// waits, and Pause stays the page's own.
(function () {
  'use strict';

  // --- keys held by these controls: each code by whoever holds it (a finger, a pad's control);
  // down with the first, up with the last.
  var holders = {};
  function send(type, code) {
    window.dispatchEvent(new KeyboardEvent(type, { code: code, bubbles: true, cancelable: true }));
  }
  function press(code, who) {
    var h = holders[code] || (holders[code] = {});
    var first = Object.keys(h).length === 0;
    h[who] = true;
    if (first) send('keydown', code);
  }
  function release(code, who) {
    var h = holders[code];
    if (!h || !h[who]) return;
    delete h[who];
    if (Object.keys(h).length === 0) send('keyup', code);
  }
  // The platform lets every key go when the window loses the focus: so do these.
  window.addEventListener('blur', function () {
    holders = {};
    pads = {};
    document.querySelectorAll('.pad button.held').forEach(function (b) { b.classList.remove('held'); });
  });

  // --- a touch screen: the buttons beside the canvas, each finger by its pointer id, so that
  // several are held at once
  var touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  var viewport = document.querySelector('meta[name=viewport]');
  var looseViewport = viewport.content;
  if (touch) {
    document.documentElement.classList.add('touch');
    // The keyboard's table behind its summary; the line above the canvas and the crash hint
    // beside the canvas with the buttons.
    document.getElementById('keys').open = false;
    var stage = document.getElementById('stage');
    stage.append(document.getElementById('bar'), document.getElementById('hint'));
    document.querySelectorAll('.pad').forEach(function (pad) { pad.hidden = false; });
    document.querySelectorAll('.pad button').forEach(function (b) {
      var fingers = {};
      var held = function () { b.classList.toggle('held', Object.keys(fingers).length > 0); };
      b.addEventListener('pointerdown', function (e) {
        e.preventDefault();
        fingers[e.pointerId] = true;
        held();
        press(b.dataset.key, 'finger' + e.pointerId);
      });
      var lift = function (e) {
        if (!fingers[e.pointerId]) return;
        delete fingers[e.pointerId];
        held();
        release(b.dataset.key, 'finger' + e.pointerId);
        // Browsers let a page sound only once a touch has ended.
        var a = Module.qavAudio;
        if (a && a.ctx.state === 'suspended') a.ctx.resume();
      };
      ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
        b.addEventListener(type, lift);
      });
      b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    });
  }
  // While playing, a touch screen keeps the page still: no scrolling, no zoom.
  Module.qavPlaying = function (on) {
    document.body.classList.toggle('playing', on);
    if (!touch) return;
    viewport.content = on ? looseViewport + ', maximum-scale=1, user-scalable=no' : looseViewport;
    if (on) window.scrollTo(0, 0);
  };

  // --- gamepads with the standard mapping, polled at every animation frame while one is there
  // The standard mapping's places of the controls the desktop names.
  var BUTTONS = { a: 0, b: 1, x: 2, y: 3, leftshoulder: 4, rightshoulder: 5, lefttrigger: 6,
                  righttrigger: 7, back: 8, start: 9, leftstick: 10, rightstick: 11, dpup: 12,
                  dpdown: 13, dpleft: 14, dpright: 15, guide: 16 };
  var AXES = { leftx: 0, lefty: 1, rightx: 2, righty: 3 };
  var defaults = null;  // {press, release, bindings: [[control, code], ...]} from the program
  var pads = {};        // by the pad's index: the controls it holds
  var polling = false;
  // How far `control` is pushed, 0 to 1: a stick's way ("leftx-"), a trigger, a button.
  function push(pad, control) {
    var way = control.slice(-1);
    if (way === '-' || way === '+') {
      var v = pad.axes[AXES[control.slice(0, -1)]] || 0;
      return way === '-' ? -v : v;
    }
    var button = pad.buttons[BUTTONS[control]];
    if (!button) return 0;
    return /trigger$/.test(control) ? button.value : button.pressed ? 1 : 0;
  }
  function letGo(index) {
    Object.keys(pads[index] || {}).forEach(function (control) {
      release(pads[index][control], 'pad' + index + ':' + control);
    });
    delete pads[index];
  }
  function poll() {
    polling = false;
    if (!defaults) return;
    var seen = {};
    Array.prototype.forEach.call(navigator.getGamepads ? navigator.getGamepads() : [], function (pad) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') return;
      seen[pad.index] = true;
      var held = pads[pad.index] || (pads[pad.index] = {});
      defaults.bindings.forEach(function (binding) {
        var control = binding[0], code = binding[1], v = push(pad, control);
        // As the desktop's mapper: pushed past `press`, let go below `release`.
        var now = held[control] ? v >= defaults.release : v > defaults.press;
        if (now && !held[control]) {
          held[control] = code;
          press(code, 'pad' + pad.index + ':' + control);
        } else if (!now && held[control]) {
          delete held[control];
          release(code, 'pad' + pad.index + ':' + control);
        }
      });
    });
    // A pad that went lets go of whatever it held.
    Object.keys(pads).forEach(function (index) { if (!seen[index]) letGo(index); });
    if (Object.keys(seen).length > 0) {
      polling = true;
      requestAnimationFrame(poll);
    }
  }
  function start() { if (!polling) poll(); }
  Module.qavPadDefaults = function (d) {
    defaults = d;
    start();
  };
  window.addEventListener('gamepadconnected', start);
  window.addEventListener('gamepaddisconnected', function (e) {
    if (e.gamepad) letGo(e.gamepad.index);
    start();
  });
})();
