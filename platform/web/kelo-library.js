// kelo-library.js: the page side of platform/web/WebPlatform. The page's
// events wait in a queue until the game's frame loop polls them; the game
// runs in steps (kelo_web_step), and between them the thread is the
// browser's until an event comes or the time is up; the canvas is copied into the page's <canvas>
// as RGBA; effects and the music play through Web Audio (each effect is
// fetched as the game loads it, the music once the first frame is shown); the save folder is copied to
// IndexedDB a moment after it changes, when the game has handled a hidden
// page, and when the page goes away.
mergeInto(LibraryManager.library, {
  $KeloPage__deps: ['malloc'],
  $KeloPage: {
    queue: [],          // {kind, x, y, key} waiting for the frame loop
    stepTimer: null,    // the timer that brings the game's next step
    stepPosted: 0,      // the message that brings it, if it comes at once (0: none)
    posts: 0,           // messages posted so far, each its own number
    channel: null,      // carries those messages
    eventWakes: false,  // an event brings the next step at once
    stepping: false,    // a step runs now
    canvas: null,
    context: null,
    image: null,        // ImageData of the view's size
    viewWidth: 0,
    viewHeight: 0,
    audio: null,        // AudioContext, made at the first tap or key
    gain: null,
    effects: {},        // path -> decoded AudioBuffer (or a promise of it)
    effect: null,       // the one effect voice playing
    // The music voice: its sound (an AudioBuffer, made at once from the
    // game's PCM), whether it loops, whether the game has it paused, where
    // in the sound it stands (seconds) and, while it sounds, its source and
    // the context's time at the sound's start.
    music: null,
    musicPaused: false,
    musicLoop: false,
    musicAt: 0,
    musicSource: null,
    musicStartedAt: 0,
    volume: 1,
    syncing: false,
    syncAgain: false,
    syncsAsked: 0,      // copies of the save folder asked for so far
    leaving: false,     // the page is going away (pagehide)
    firstFrameMs: 0,    // performance.now() at the first present
    // Event kinds, as WebPlatform reads them.
    PEN_DOWN: 1, PEN_MOVE: 2, PEN_UP: 3, KEY_DOWN: 4, KEY_UP: 5, HIDDEN: 6, SHOWN: 7, SHAPE: 8,
    push: function(event) {
      KeloPage.queue.push(event);
      // At once, within the browser's own event: a page going away runs no
      // task after its pagehide, and the game must see the hide first.
      if (KeloPage.eventWakes && !KeloPage.stepping) KeloPage.runStep();
    },
    // The game's next steps, now.
    runStep: function() {
      if (KeloPage.stepTimer !== null) { clearTimeout(KeloPage.stepTimer); KeloPage.stepTimer = null; }
      KeloPage.stepPosted = 0;
      KeloPage.eventWakes = false;
      KeloPage.stepping = true;
      try { Module['_kelo_web_step'](); } finally { KeloPage.stepping = false; }
    },
    // The game's next step after ms milliseconds, or as soon as the
    // browser has had a turn (0: a message, which no timer's minimum
    // delays), or at the next event if eventWakes.
    scheduleStep: function(ms, eventWakes) {
      KeloPage.eventWakes = !!eventWakes;
      if (eventWakes && KeloPage.queue.length > 0) ms = 0;
      if (ms > 0) { KeloPage.stepTimer = setTimeout(KeloPage.runStep, ms); return; }
      if (!KeloPage.channel) {
        KeloPage.channel = new MessageChannel();
        KeloPage.channel.port1.onmessage = function(message) {
          if (message.data === KeloPage.stepPosted) KeloPage.runStep();
        };
      }
      KeloPage.stepPosted = ++KeloPage.posts;
      KeloPage.channel.port2.postMessage(KeloPage.stepPosted);
    },
    // A page position -> the view pixel under it (the view is the canvas
    // turned as shown, before scaling).
    viewPixel: function(clientX, clientY) {
      var rect = KeloPage.canvas.getBoundingClientRect();
      return {
        x: Math.floor((clientX - rect.left) * KeloPage.viewWidth / rect.width),
        y: Math.floor((clientY - rect.top) * KeloPage.viewHeight / rect.height)
      };
    },
    // The largest whole scale, in device pixels, at which the view fits the
    // page; the canvas's CSS size is that many device pixels a view pixel.
    fit: function() {
      var ratio = window.devicePixelRatio || 1;
      var width = Math.floor(window.innerWidth * ratio), height = Math.floor(window.innerHeight * ratio);
      var scale = Math.max(1, Math.min(Math.floor(width / KeloPage.viewWidth), Math.floor(height / KeloPage.viewHeight)));
      KeloPage.canvas.style.width = (KeloPage.viewWidth * scale / ratio) + 'px';
      KeloPage.canvas.style.height = (KeloPage.viewHeight * scale / ratio) + 'px';
    },
    // The view's size in canvas pixels: the page's canvas takes it, fitted.
    setView: function(viewWidth, viewHeight) {
      KeloPage.viewWidth = viewWidth;
      KeloPage.viewHeight = viewHeight;
      KeloPage.canvas.width = viewWidth;
      KeloPage.canvas.height = viewHeight;
      KeloPage.image = KeloPage.context.createImageData(viewWidth, viewHeight);
      KeloPage.fit();
    },
    // Browsers start sound only after the player has done something.
    unlockAudio: function() {
      if (KeloPage.audio) {
        if (KeloPage.audio.state === 'suspended') KeloPage.audio.resume();
        return;
      }
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      KeloPage.audio = new Context();
      KeloPage.gain = KeloPage.audio.createGain();
      KeloPage.gain.gain.value = KeloPage.volume;
      KeloPage.gain.connect(KeloPage.audio.destination);
      KeloPage.soundMusic();
    },
    // Starts the music voice where it stands when the game lets it sound
    // and the page may.
    soundMusic: function() {
      if (!KeloPage.music || KeloPage.musicPaused || KeloPage.musicSource || !KeloPage.audio) return;
      var source = KeloPage.audio.createBufferSource();
      source.buffer = KeloPage.music;
      source.loop = KeloPage.musicLoop;
      source.connect(KeloPage.gain);
      var at = Math.min(KeloPage.musicAt, KeloPage.music.duration);
      source.start(0, at);
      source.onended = function() {
        // Played out (a sound that does not loop): it stands at its end.
        if (KeloPage.musicSource !== source) return;
        KeloPage.musicSource = null;
        KeloPage.musicAt = KeloPage.music ? KeloPage.music.duration : 0;
      };
      KeloPage.musicSource = source;
      KeloPage.musicStartedAt = KeloPage.audio.currentTime - at;
    },
    // Stops the music voice, keeping where it stood.
    hushMusic: function() {
      var source = KeloPage.musicSource;
      if (!source) return;
      KeloPage.musicSource = null;
      var played = KeloPage.audio.currentTime - KeloPage.musicStartedAt;
      var length = KeloPage.music.duration;
      KeloPage.musicAt = KeloPage.musicLoop && length > 0 ? played % length : Math.min(played, length);
      try { source.stop(); } catch (e) {}
    },
    // A sound from beside the page (`name`) into the data folder where the
    // game looks for it (`path`), then `done`.
    fetchSound: function(name, path, done) {
      fetch(name).then(function(answer) {
        if (!answer.ok) throw new Error('HTTP ' + answer.status);
        return answer.arrayBuffer();
      }).then(function(bytes) {
        try { FS.mkdirTree(path.substring(0, path.lastIndexOf('/'))); } catch (e) {}
        FS.writeFile(path, new Uint8Array(bytes));
        if (done) done();
      }).catch(function(error) {
        console.warn('kelo: ' + name + ' could not be fetched: ' + error);
      });
    },
    decode: function(path) {
      var cached = KeloPage.effects[path];
      if (cached || !KeloPage.audio) return cached;
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { return null; }
      var copy = bytes.slice().buffer;
      KeloPage.effects[path] = KeloPage.audio.decodeAudioData(copy).then(function(buffer) {
        KeloPage.effects[path] = buffer;
        return buffer;
      }, function() { KeloPage.effects[path] = null; return null; });
      return KeloPage.effects[path];
    },
    // The save folder, every file under it, into localStorage at once (as
    // base64 text under 'kelo-save-at-leave'); the page's next start puts it
    // back over what IndexedDB kept.
    keepAtLeave: function() {
      var files = {};
      var walk = function(folder) {
        FS.readdir(folder).forEach(function(name) {
          if (name === '.' || name === '..') return;
          var path = folder + '/' + name;
          var mode = FS.stat(path).mode;
          if (FS.isDir(mode)) { walk(path); return; }
          if (!FS.isFile(mode)) return;
          var bytes = FS.readFile(path);
          var text = '';
          for (var i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          }
          files[path] = btoa(text);
        });
      };
      try {
        walk('/kelo-save');
        localStorage.setItem('kelo-save-at-leave', JSON.stringify(files));
      } catch (e) {
        console.warn('kelo: the saves could not be kept as the page went away: ' + e);
      }
    },
    // Module.keloSavesAsked counts the copies asked for; keloSavesKept is
    // that count as it stood when the last finished copy began (the tests
    // wait on the two).
    // One synchronous request (the exchange's thread is a worker, where
    // that is allowed): the status into status, at most maxBytes of the
    // answer's body into memory from malloc (its size into length). Status
    // 0 and no memory when no answer came in time.
    request: function(method, url, contentType, body, bodyBytes, maxBytes, timeoutMs, status, length) {
      var xhr = new XMLHttpRequest();
      var text = '';
      HEAP32[status >> 2] = 0;
      HEAP32[length >> 2] = 0;
      try {
        xhr.open(method, UTF8ToString(url), false);
        if (timeoutMs > 0 && typeof WorkerGlobalScope !== 'undefined') xhr.timeout = timeoutMs;
        xhr.overrideMimeType('text/plain; charset=x-user-defined');
        if (method === 'POST') {
          xhr.setRequestHeader('Content-Type', UTF8ToString(contentType));
          // A copy: the request cannot send from the threads' shared memory.
          xhr.send(new Uint8Array(HEAPU8.subarray(body, body + bodyBytes)));
        } else {
          xhr.send(null);
        }
        HEAP32[status >> 2] = xhr.status;
        text = xhr.responseText || '';
      } catch (e) {
        return 0;
      }
      var bytes = maxBytes > 0 ? Math.min(text.length, maxBytes) : 0;
      var out = _malloc(bytes + 1);
      for (var i = 0; i < bytes; ++i) HEAPU8[out + i] = text.charCodeAt(i) & 0xff;
      HEAP32[length >> 2] = bytes;
      return out;
    },
    syncSaves: function() {
      Module['keloSavesAsked'] = ++KeloPage.syncsAsked;
      if (KeloPage.syncing) { KeloPage.syncAgain = true; return; }
      KeloPage.syncing = true;
      var asked = KeloPage.syncsAsked;
      FS.syncfs(false, function(error) {
        if (error) {
          console.warn('kelo: the save folder could not be kept: ' + error);
        } else {
          Module['keloSavesKept'] = asked;
          // The saves taken back from localStorage are in IndexedDB now
          // (not so a copy the page's leave asked for: it never ends).
          if (Module['keloSavesFromLeave'] && !KeloPage.leaving) {
            Module['keloSavesFromLeave'] = false;
            try { localStorage.removeItem('kelo-save-at-leave'); } catch (e) {}
          }
        }
        KeloPage.syncing = false;
        if (KeloPage.syncAgain) { KeloPage.syncAgain = false; --KeloPage.syncsAsked; KeloPage.syncSaves(); }
      });
    }
  },

  kelo_page_open__deps: ['$KeloPage'],
  kelo_page_open: function(viewWidth, viewHeight) {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (!canvas) return 0;
    KeloPage.canvas = canvas;
    KeloPage.context = canvas.getContext('2d', { alpha: false });
    KeloPage.setView(viewWidth, viewHeight);
    // A page that changes its shape (a phone turned, a window resized) is
    // fitted again; the game may turn its view to the new shape.
    window.addEventListener('resize', function() {
      KeloPage.fit();
      KeloPage.push({ kind: KeloPage.SHAPE, x: window.innerHeight > window.innerWidth ? 1 : 0, y: 0, key: '' });
    });
    // What the music voice holds and where it stands (read by the tests).
    Module['keloMusic'] = function() {
      var music = KeloPage.music;
      var at = KeloPage.musicAt;
      if (KeloPage.musicSource && music.duration > 0) {
        at = (KeloPage.audio.currentTime - KeloPage.musicStartedAt) % music.duration;
      }
      return {
        sounding: !!KeloPage.musicSource,
        seconds: at,
        context: KeloPage.audio ? KeloPage.audio.state : 'none',
        frames: music ? music.length : 0,
        channels: music ? music.numberOfChannels : 0,
        rate: music ? music.sampleRate : 0,
        head: music ? Array.from(music.getChannelData(0).subarray(0, 8)) : []
      };
    };
    var pen = function(kind, clientX, clientY) {
      var at = KeloPage.viewPixel(clientX, clientY);
      KeloPage.push({ kind: kind, x: at.x, y: at.y, key: '' });
    };
    var down = false;
    canvas.addEventListener('mousedown', function(e) {
      KeloPage.unlockAudio();
      if (e.button !== 0) return;
      down = true;
      pen(KeloPage.PEN_DOWN, e.clientX, e.clientY);
      e.preventDefault();
    });
    window.addEventListener('mousemove', function(e) { pen(KeloPage.PEN_MOVE, e.clientX, e.clientY); });
    window.addEventListener('mouseup', function(e) {
      if (e.button !== 0 || !down) return;
      down = false;
      pen(KeloPage.PEN_UP, e.clientX, e.clientY);
    });
    // The first finger is the pen; the page does not scroll or zoom under it.
    var finger = null;
    var touchOf = function(list) {
      for (var i = 0; i < list.length; ++i) if (list[i].identifier === finger) return list[i];
      return null;
    };
    canvas.addEventListener('touchstart', function(e) {
      KeloPage.unlockAudio();
      e.preventDefault();
      if (finger !== null) return;
      var t = e.changedTouches[0];
      finger = t.identifier;
      pen(KeloPage.PEN_DOWN, t.clientX, t.clientY);
    }, { passive: false });
    canvas.addEventListener('touchmove', function(e) {
      e.preventDefault();
      var t = touchOf(e.changedTouches);
      if (t) pen(KeloPage.PEN_MOVE, t.clientX, t.clientY);
    }, { passive: false });
    var lift = function(e) {
      e.preventDefault();
      var t = touchOf(e.changedTouches);
      if (!t) return;
      finger = null;
      pen(KeloPage.PEN_UP, t.clientX, t.clientY);
    };
    canvas.addEventListener('touchend', lift, { passive: false });
    canvas.addEventListener('touchcancel', lift, { passive: false });
    var key = function(kind, e) {
      KeloPage.unlockAudio();
      KeloPage.push({ kind: kind, x: e.repeat ? 1 : 0, y: e.ctrlKey || e.metaKey ? 1 : 0, key: e.key || '' });
      // The game's own keys do not scroll the page.
      if (e.key && (e.key.indexOf('Arrow') === 0 || e.key === ' ' || e.key === 'Backspace')) e.preventDefault();
    };
    window.addEventListener('keydown', function(e) { key(KeloPage.KEY_DOWN, e); });
    window.addEventListener('keyup', function(e) { key(KeloPage.KEY_UP, e); });
    // A hidden page (another tab, the phone's home screen) is a lost focus:
    // the round pauses and is written; the frame loop asks for the copy to
    // IndexedDB once it has handled the hide (a copy made now would miss
    // what the game writes for it). A page going away copies what is there.
    document.addEventListener('visibilitychange', function() {
      KeloPage.push({ kind: document.hidden ? KeloPage.HIDDEN : KeloPage.SHOWN, x: 0, y: 0, key: '' });
    });
    // A page going away (reloaded, closed, left) runs no more tasks, so the
    // copy to IndexedDB started now never ends. The game handles the leave
    // as a hidden page first (the frame loop, woken, runs at once and
    // writes the round), then the save folder goes whole into
    // localStorage, which is written at once; the next start takes it back.
    window.addEventListener('pagehide', function() {
      KeloPage.leaving = true;
      if (!document.hidden) KeloPage.push({ kind: KeloPage.HIDDEN, x: 0, y: 0, key: '' });
      KeloPage.keepAtLeave();
      KeloPage.syncSaves();
    });
    // Back from the back-forward cache: the game goes on and writes newer
    // saves, so the copy made at the leave must not come back at the next
    // start: it goes once IndexedDB holds the folder again.
    window.addEventListener('pageshow', function(event) {
      KeloPage.leaving = false;
      if (!event.persisted) return;
      Module['keloSavesFromLeave'] = true;
      KeloPage.syncSaves();
    });
    return 1;
  },

  // Takes one waiting event: kind, x, y, repeat / ctrl flags into out[0..4],
  // its key name into keyName. 0 when none waits.
  kelo_page_poll__deps: ['$KeloPage'],
  kelo_page_poll: function(out, keyName, keyNameBytes) {
    var event = KeloPage.queue.shift();
    if (!event) return 0;
    HEAP32[out >> 2] = event.kind;
    HEAP32[(out >> 2) + 1] = event.x;
    HEAP32[(out >> 2) + 2] = event.y;
    stringToUTF8(event.key, keyName, keyNameBytes);
    return 1;
  },

  // The game's next step after ms milliseconds, sooner at an event if
  // eventWakes; the thread is the browser's until then.
  kelo_page_schedule__deps: ['$KeloPage'],
  kelo_page_schedule: function(ms, eventWakes) { KeloPage.scheduleStep(ms, eventWakes); },

  // Copies a view (RGB565, viewWidth x viewHeight) into the page's canvas.
  // The game turned its view (the page changed its shape).
  kelo_page_view__deps: ['$KeloPage'],
  kelo_page_view: function(viewWidth, viewHeight) { KeloPage.setView(viewWidth, viewHeight); },

  kelo_page_present__deps: ['$KeloPage'],
  kelo_page_present: function(pixels) {
    var rgba = KeloPage.image.data;
    var count = KeloPage.viewWidth * KeloPage.viewHeight;
    var from = pixels >> 1;
    for (var i = 0, o = 0; i < count; ++i, o += 4) {
      var p = HEAPU16[from + i];
      var r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      rgba[o] = (r << 3) | (r >> 2);
      rgba[o + 1] = (g << 2) | (g >> 4);
      rgba[o + 2] = (b << 3) | (b >> 2);
      rgba[o + 3] = 255;
    }
    KeloPage.context.putImageData(KeloPage.image, 0, 0);
    if (!KeloPage.firstFrameMs) {
      KeloPage.firstFrameMs = performance.now();
      Module['keloFirstFrameMs'] = KeloPage.firstFrameMs;
      if (Module['onFirstFrame']) Module['onFirstFrame'](KeloPage.firstFrameMs);
      KeloPage.fetchSound('music.wav', '/kelo/sound/music.wav');
    }
  },

  // Copies the save folder to IndexedDB (once more after a copy running).
  kelo_page_sync__deps: ['$KeloPage'],
  kelo_page_sync: function() { KeloPage.syncSaves(); },

  // fsync: a save on the IndexedDB folder asks for the folder's copy to
  // IndexedDB at once (the page's thread cannot wait for it: the copy ends
  // a moment later, and the file is in the page's memory meanwhile), except
  // while the page goes away: such a copy could never end, and the folder
  // goes into localStorage instead.
  fd_sync__deps: ['$KeloPage', '$SYSCALLS'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    var stream;
    try {
      stream = SYSCALLS.getStreamFromFD(fd);
    } catch (e) {
      if (typeof FS === 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
    if (!KeloPage.leaving && stream.node.mount.type.syncfs) KeloPage.syncSaves();
    return 0;
  },

  kelo_page_alert: function(text) { window.alert(UTF8ToString(text)); },

  // The game loads an effect: one not here yet is fetched from beside the
  // page first (an effect asked to play before it comes stays silent).
  kelo_page_load_effect__deps: ['$KeloPage'],
  kelo_page_load_effect: function(path) {
    var file = UTF8ToString(path);
    if (FS.analyzePath(file).exists) { KeloPage.decode(file); return; }
    KeloPage.fetchSound(file.split('/').pop(), file, function() { KeloPage.decode(file); });
  },

  // Starts an effect on the one effect voice, cutting the one playing. An
  // effect still being decoded starts when it is ready.
  kelo_page_play_effect__deps: ['$KeloPage'],
  kelo_page_play_effect: function(path) {
    if (!KeloPage.audio) return;
    var name = UTF8ToString(path);
    var start = function(buffer) {
      if (!buffer) return;
      if (KeloPage.effect) { try { KeloPage.effect.stop(); } catch (e) {} }
      var source = KeloPage.audio.createBufferSource();
      source.buffer = buffer;
      source.connect(KeloPage.gain);
      source.start();
      KeloPage.effect = source;
    };
    var sound = KeloPage.decode(name);
    if (sound && sound.then) sound.then(start); else start(sound);
  },

  // The music voice's sound: `frames` frames of 16-bit samples at
  // `samples`, one or two channels interleaved, copied into an AudioBuffer
  // now. A device that is not paused sounds at once, from the start.
  kelo_page_music_write__deps: ['$KeloPage'],
  kelo_page_music_write: function(samples, frames, channels, rate, loop) {
    KeloPage.hushMusic();
    KeloPage.music = null;
    KeloPage.musicAt = 0;
    KeloPage.musicLoop = !!loop;
    if (frames < 1) return;
    var buffer;
    try {
      buffer = new AudioBuffer({ length: frames, numberOfChannels: channels, sampleRate: rate });
    } catch (e) {
      console.warn('kelo: the music cannot be played here: ' + e);
      return;
    }
    var pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * channels);
    for (var c = 0; c < channels; ++c) {
      var out = buffer.getChannelData(c);
      for (var i = 0, at = c; i < frames; ++i, at += channels) out[i] = pcm[at] / 32768;
    }
    KeloPage.music = buffer;
    KeloPage.soundMusic();
  },

  kelo_page_music_pause__deps: ['$KeloPage'],
  kelo_page_music_pause: function() {
    KeloPage.musicPaused = true;
    KeloPage.hushMusic();
  },

  kelo_page_music_restart__deps: ['$KeloPage'],
  kelo_page_music_restart: function() {
    KeloPage.musicPaused = false;
    KeloPage.soundMusic();
  },

  kelo_page_music_reset__deps: ['$KeloPage'],
  kelo_page_music_reset: function() {
    KeloPage.hushMusic();
    KeloPage.music = null;
    KeloPage.musicAt = 0;
    KeloPage.musicPaused = false;
  },

  kelo_page_volume__deps: ['$KeloPage'],
  kelo_page_volume: function(volume) {
    KeloPage.volume = volume;
    if (KeloPage.gain) KeloPage.gain.gain.value = volume;
  },

  // A plain GET from the game's exchange thread (a worker, where a
  // synchronous request is allowed): the status, and at most maxBytes of
  // the body in memory from malloc. Status 0 when no answer came in time.
  kelo_page_http_get__deps: ['$KeloPage'],
  kelo_page_http_get: function(url, maxBytes, timeoutMs, status, length) {
    return KeloPage.request('GET', url, 0, 0, 0, maxBytes, timeoutMs, status, length);
  },

  // A POST of `bodyBytes` bytes at `body` as `contentType`, answered as a
  // GET is.
  kelo_page_http_post__deps: ['$KeloPage'],
  kelo_page_http_post: function(url, contentType, body, bodyBytes, maxBytes, timeoutMs, status, length) {
    return KeloPage.request('POST', url, contentType, body, bodyBytes, maxBytes, timeoutMs, status, length);
  }
});
