// driftmosaic-B in the browser: the page around the WebAssembly show.
//
// The query string becomes the show's command line (?scene=5 is "-scene5",
// ?loop "-loop", ?nosound "-nosound"; anything else is ignored, as the
// program ignores arguments it does not know). Browsers start sound only
// after a gesture, so the show waits for a click on its start screen, in a
// window-filling canvas or full screen, then starts with its music.
// ?trace runs it instead on the headless runner's virtual clock, as fast as
// it goes, and writes the runner's trace lines into <pre id="trace">
// (?seed=N and ?frames=N as the runner's --seed and --frames); ?bench does
// the same without the lines and reports the time the ticks took.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const screen = document.getElementById('screen');
  const paint = screen.getContext('2d', { alpha: false });
  const startScreen = document.getElementById('start');
  const messageBox = document.getElementById('message');
  const statusLine = document.getElementById('status');
  const traceOut = document.getElementById('trace');

  // Whole decimal numbers only; anything else counts as not given.
  function wholeNumber(name, max) {
    const text = params.get(name);
    if (text === null || !/^[0-9]{1,20}$/.test(text)) return null;
    const value = Number(text);
    return value <= max ? value : null;
  }

  // The show's command line: the program's name first, then one argument
  // per known parameter, in the order given (the last scene wins).
  function showArguments() {
    const args = ['driftmosaic-b'];
    for (const [key, value] of params) {
      if (key === 'scene') args.push('-scene' + value);
      else if (key === 'loop') args.push('-loop');
      else if (key === 'nosound') args.push('-nosound');
    }
    return args;
  }

  const options = {
    trace: params.has('trace') || params.has('bench'),
    lines: params.has('trace'),
    sound: !params.has('nosound'),
    seed: wholeNumber('seed', 0xFFFFFFFF),
    frames: wholeNumber('frames', Number.MAX_SAFE_INTEGER),
    layout555: params.get('layout') === '555' ? 1 : 0,
  };

  // What the tests and the curious can read: window.driftShow.
  const stats = {
    state: 'loading', frames: 0, drawn: 0, clickTime: 0, firstFrameMs: -1, peak: 0, played: 0, traceMs: 0,
    audioState: () => (audio.context ? audio.context.state : 'none'),
    syncs: () => (ready ? Module._dm_web_sync_count() : 0),
  };
  window.driftShow = stats;

  function setState(state) {
    stats.state = state;
    document.body.dataset.state = state;
  }

  // The picture: each presented frame is copied here and drawn at the next
  // animation frame, so a burst of frames costs one draw per screen refresh.
  let picture = null, fresh = false, drawPending = false;
  function drawPicture() {
    drawPending = false;
    if (!fresh || stats.state === 'ended') return;
    paint.putImageData(picture, 0, 0);
    fresh = false;
    stats.drawn++;
    if (stats.firstFrameMs < 0 && stats.frames > 0 && stats.clickTime > 0)
      stats.firstFrameMs = performance.now() - stats.clickTime;
  }

  function blackScreen() {
    paint.fillStyle = '#000';
    paint.fillRect(0, 0, screen.width, screen.height);
  }

  // Web Audio: an AudioWorklet plays what the show renders ahead.
  const audio = {
    context: null, node: null,
    // Made inside the click (a user gesture); resolves once the worklet runs.
    prepare() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return Promise.resolve();
      try {
        this.context = new Context({ sampleRate: 44100, latencyHint: 'interactive' });
      } catch (e) {
        return Promise.resolve();
      }
      this.context.resume();
      return this.context.audioWorklet.addModule('audio-worklet.js').then(() => {
        this.node = new AudioWorkletNode(this.context, 'show-audio',
          { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        this.node.port.onmessage = (event) => this.report(event.data);
        this.node.connect(this.context.destination);
      }).catch(() => { this.node = null; });
    },
    open(rate, opening) {
      if (!this.node || this.context.sampleRate !== rate) return false;
      this.node.port.postMessage({ type: 'open', opening });
      return true;
    },
    start(opening) { this.node.port.postMessage({ type: 'start', opening }); },
    close(opening) { if (this.node) this.node.port.postMessage({ type: 'close', opening }); },
    push(opening, left, right) {
      this.node.port.postMessage({ type: 'push', opening, left, right }, [left.buffer, right.buffer]);
    },
    // The worklet's count of played frames, less what the output still
    // holds before the listener hears it.
    report(m) {
      stats.peak = Math.max(stats.peak, m.peak);
      stats.played = m.played;
      const c = this.context;
      const latency = ((c.baseLatency || 0) + (c.outputLatency || 0)) * c.sampleRate;
      if (ready) Module._dm_web_audio_played(m.opening, Math.max(0, m.played - latency));
    },
    stop() { if (this.context) this.context.close(); },
  };

  // Called by the show (platform/web/*.cpp).
  window.DriftPage = {
    audio,
    present(pixels, width, height, isFrame) {
      if (!picture) picture = new ImageData(width, height);
      picture.data.set(pixels);
      fresh = true;
      if (isFrame) stats.frames++;
      if (!drawPending) {
        drawPending = true;
        requestAnimationFrame(drawPicture);
      }
    },
    message(caption, text) {
      messageBox.querySelector('.caption').textContent = caption;
      messageBox.querySelector('.text').textContent = text;
      messageBox.hidden = false;
    },
    // The show's own words for why its music could not start.
    cannotStart(cause) {
      setState('failed');
      showStatus('The show cannot start: ' + (cause || 'its music failed') + '.',
                 options.sound ? [['Watch without sound', withParam('nosound')]] : []);
    },
    hideCursor() { document.body.classList.add('no-cursor'); },
    trace(text) { traceOut.append(text); },
  };

  function withParam(name) {
    const p = new URLSearchParams(location.search);
    p.set(name, '');
    return '?' + p.toString().replace(/=(&|$)/g, '$1');
  }

  function showStatus(text, links) {
    const line = statusLine.querySelector('p');
    line.textContent = text + ' ';
    for (const [label, href] of links) {
      const a = document.createElement('a');
      a.href = href;
      a.textContent = label;
      line.append(a);
    }
    statusLine.hidden = false;
  }

  // The end: Escape, the last scene, or a failure. The canvas goes black
  // with a line on how to watch again.
  let timer = 0;
  function finish() {
    clearTimeout(timer);
    timer = 0;
    audio.stop();
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    document.body.classList.remove('no-cursor');
    if (stats.state === 'failed') return;
    setState('ended');
    startScreen.hidden = true;
    blackScreen();
    showStatus('The show has ended.', [['Watch it again', location.href]]);
  }

  // The frame timer: the show says how long until its next tick is due.
  function loop() {
    timer = 0;
    const wait = Module._dm_web_frame(performance.now());
    if (wait < 0) return finish();
    timer = setTimeout(loop, wait);
  }

  function active() { return !document.hidden && document.hasFocus(); }
  function activityChanged() {
    if (stats.state !== 'running') return;
    Module._dm_web_active(active() ? 1 : 0);
    // Back in front: the show times its next tick afresh from now.
    clearTimeout(timer);
    loop();
  }

  let started = false;
  async function play(fullScreen) {
    if (started || stats.state !== 'ready') return;
    started = true;
    stats.clickTime = performance.now();
    startScreen.hidden = true;
    if (fullScreen && document.documentElement.requestFullscreen) {
      // Escape would only leave full screen: where the browser allows it,
      // the page keeps the key, so that Escape ends the show here too.
      document.documentElement.requestFullscreen()
        .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
        .catch(() => {});
    } else {
      addArgument('-windowed');
    }
    if (options.sound) await audio.prepare();
    setState('running');
    const running = Module._dm_web_start(options.layout555, options.seed !== null ? 1 : 0, options.seed || 0);
    if (!running) return finish();
    Module._dm_web_active(active() ? 1 : 0);
    loop();
  }

  function addArgument(arg) { Module.ccall('dm_web_add_argument', null, ['string'], [arg]); }

  document.getElementById('play-full').addEventListener('click', (e) => { e.stopPropagation(); play(true); });
  startScreen.addEventListener('click', (e) => { if (!e.target.closest('a')) play(false); });
  messageBox.querySelector('button').addEventListener('click', () => {
    messageBox.hidden = true;
    if (stats.state !== 'running') finish();
  });
  screen.addEventListener('dblclick', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  });
  document.addEventListener('keydown', (e) => {
    if (stats.state === 'running') {
      // The form decides (Escape ends the show); the timer then finds out.
      Module._dm_web_key(e.keyCode);
      clearTimeout(timer);
      loop();
    } else if (e.keyCode === 27 && (stats.state === 'ready' || stats.state === 'loading')) {
      finish();
    }
  });
  document.addEventListener('visibilitychange', activityChanged);
  window.addEventListener('focus', activityChanged);
  window.addEventListener('blur', activityChanged);

  // The trace: batches of ticks, the page drawing the frame after each.
  function runTrace() {
    setState('tracing');
    traceOut.hidden = false;
    const begin = performance.now();
    let ticking = 0;  // milliseconds spent in the show's ticks, not in the page's drawing
    const step = () => {
      try {
        const t = performance.now();
        const done = Module._dm_web_trace_run(100);
        ticking += performance.now() - t;
        stats.traceMs = ticking;
        stats.traceWallMs = performance.now() - begin;
        if (done) return setState('traced');
      } catch (e) {
        return window.DriftPage.cannotStart('');  // the show halted (its music failed)
      }
      setTimeout(step, 0);
    };
    try {
      if (!Module._dm_web_trace_start(options.layout555, options.seed !== null ? 1 : 0, options.seed || 0,
                                      options.frames !== null ? 1 : 0, options.frames || 0, options.lines ? 1 : 0))
        return setState('traced');
    } catch (e) {
      return window.DriftPage.cannotStart('');
    }
    step();
  }

  // Loading: the show's script and, with sound, its tune, side by side.
  let ready = false;
  const tune = options.sound
    ? fetch('driftb.mo3').then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null)
    : Promise.resolve(null);
  const runtime = new Promise((resolve) => {
    window.Module = { onRuntimeInitialized: resolve, print: (t) => console.log(t), printErr: (t) => console.warn(t) };
  });
  const script = document.createElement('script');
  script.src = 'driftmosaic.js';
  document.body.append(script);

  setState('loading');
  Promise.all([runtime, tune]).then(([, bytes]) => {
    ready = true;
    // The show opens its tune by its bare name: it lies in the current folder
    // of the page's file system, or not at all.
    if (bytes) Module.FS.writeFile('driftb.mo3', new Uint8Array(bytes));
    for (const arg of showArguments()) addArgument(arg);
    if (stats.state === 'ended') return;
    if (options.trace) return runTrace();
    setState('ready');
    startScreen.hidden = false;
  });
})();
