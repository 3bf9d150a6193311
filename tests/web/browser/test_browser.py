#!/usr/bin/python3
"""The browser build in Debian's headless Chromium.

Each run starts its own static server (Python's http.server, as
`make serve-web` does) and its own Chromium through chromedriver, on free
ports, in private temporary folders, and stops both by their process ids.

    test_browser.py --site build-web --native build
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SITE = NATIVE = None
PAGE_FILES = ('index.html', 'show.js', 'audio-worklet.js', 'driftmosaic.js', 'driftmosaic.wasm')


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server:
    """python3 -m http.server on a free port over one folder."""

    def __init__(self, folder):
        self.port = free_port()
        self.process = subprocess.Popen(
            [sys.executable, '-m', 'http.server', str(self.port), '--bind', '127.0.0.1'],
            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(('127.0.0.1', self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.stop()
                    raise RuntimeError('the test server did not start')
                time.sleep(0.05)

    def url(self, query=''):
        return 'http://127.0.0.1:%d/%s' % (self.port, query)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def start_chromium(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for arg in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1024,768',
                '--user-data-dir=' + profile, '--no-first-run', '--disable-extensions',
                '--autoplay-policy=no-user-gesture-required', '--mute-audio'):
        options.add_argument(arg)
    service = Service('/usr/bin/chromedriver', port=free_port(), log_path=os.devnull)
    return webdriver.Chrome(service=service, options=options)


def native_trace(*args):
    """The native runner's trace lines, run where the tune lies."""
    out = subprocess.run([os.path.join(NATIVE, 'driftmosaic-capture')] + list(args), cwd=NATIVE,
                         check=True, capture_output=True, text=True, timeout=300)
    return out.stdout.splitlines()


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix='dm-web-test-')
        cls.addClassCleanup(shutil.rmtree, cls.temp, ignore_errors=True)
        cls.server = Server(SITE)
        cls.addClassCleanup(cls.server.stop)
        cls.browser = start_chromium(os.path.join(cls.temp, 'profile'))
        cls.addClassCleanup(cls.browser.quit)

    def state(self):
        return self.browser.execute_script('return document.body.dataset.state || ""')

    def frames(self):
        return self.browser.execute_script('return driftShow.frames')

    def press_escape(self):
        self.browser.find_element(By.TAG_NAME, 'body').send_keys(Keys.ESCAPE)

    def wait_for(self, condition, what, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        self.fail('timed out waiting for %s (page state %r)' % (what, self.state()))

    def wait_state(self, *states, timeout=60):
        return self.wait_for(lambda: self.state() in states and self.state(), 'state ' + '/'.join(states), timeout)

    def page_trace(self, query):
        self.browser.get(self.server.url(query))
        self.wait_state('traced', 'failed', timeout=240)
        self.assertEqual(self.state(), 'traced', 'the page did not finish its trace')
        return self.browser.execute_script('return document.getElementById("trace").textContent').splitlines()

    def assertSameTrace(self, page, native):
        """Line for line; the first difference is reported with both lines."""
        for n, (a, b) in enumerate(zip(page, native), start=1):
            if a != b:
                self.fail('trace differs at line %d\n  browser: %s\n  native:  %s' % (n, a, b))
        self.assertEqual(len(page), len(native), 'the traces differ in length')
        self.assertGreater(len(native), 0)

    def test_traces_equal_the_native_runner(self):
        # The whole show with its music decoded on the virtual clock (the
        # runner's decode-only output), scene 5 likewise, and the hidden scene,
        # which never ends, for a fixed number of ticks without sound.
        cases = [('?trace&seed=1', ['--seed', '1', '--trace', '--']),
                 ('?trace&seed=7&scene=5', ['--seed', '7', '--trace', '--', '-scene5']),
                 ('?trace&seed=3&frames=700&scene=0&nosound',
                  ['--seed', '3', '--frames', '700', '--trace', '--', '-scene0', '-nosound']),
                 ('?trace&seed=5&frames=150&scene=3&nosound&layout=555',
                  ['--seed', '5', '--frames', '150', '--layout', '555', '--trace', '--', '-scene3', '-nosound'])]
        for query, args in cases:
            with self.subTest(query=query):
                page = self.page_trace(query)
                self.assertSameTrace(page, native_trace(*args))
                if query == '?trace&seed=1':
                    self.assertEqual(len(page), 2967)
                    self.assertGreater(int(page[-1].split(' syncs=')[1].split()[0]), 10)

    def test_canvas_shows_the_frame_exactly(self):
        # The canvas's 8-bit channels narrowed back to 5-6-5 are the frame's
        # pixels: their hash is the trace's hash of the last tick.
        page = self.page_trace('?trace&seed=9&frames=120&scene=3&nosound')
        canvas_hash = self.browser.execute_async_script('''
            const done = arguments[arguments.length - 1];
            requestAnimationFrame(() => requestAnimationFrame(() => {
              const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 512, 384).data;
              let h = 0xcbf29ce484222325n;
              const prime = 0x100000001b3n, mask = (1n << 64n) - 1n;
              for (let i = 0; i < d.length; i += 4) {
                const p = ((d[i] >> 3) << 11) | ((d[i + 1] >> 2) << 5) | (d[i + 2] >> 3);
                h = ((h ^ BigInt(p & 0xff)) * prime) & mask;
                h = ((h ^ BigInt(p >> 8)) * prime) & mask;
              }
              done(h.toString(16).padStart(16, '0'));
            }));''')
        self.assertEqual('hash=' + canvas_hash, page[-1].split()[-1])

    def test_a_hidden_page_pauses_the_show(self):
        self.browser.get(self.server.url('?nosound'))
        self.wait_state('ready')
        self.browser.find_element(By.ID, 'play-window').click()
        self.wait_for(lambda: self.frames() > 10, 'frames')
        show = self.browser.current_window_handle
        before = self.frames()
        self.browser.switch_to.new_window('tab')  # the show's page is now hidden
        time.sleep(1.5)
        self.browser.close()
        self.browser.switch_to.window(show)
        after = self.frames()
        self.assertLess(after - before, 10, 'frames ran while the page was hidden')
        self.wait_for(lambda: self.frames() > after + 10, 'frames again')
        self.press_escape()
        self.wait_state('ended')

    def test_unknown_and_malformed_options_are_ignored(self):
        # As on the desktop: parameters the page does not know, differently
        # cased ones, and values that make no option ("-scene9", "-scene",
        # "-scene-3") change nothing.
        page = self.page_trace('?trace&seed=1&frames=60&nosound&scene=9&scene=&SCENE=3&scene=-3&bogus=%0A&fullscreen')
        self.assertSameTrace(page, native_trace('--seed', '1', '--frames', '60', '--trace', '--', '-nosound'))

    def test_real_time_show_with_music(self):
        self.browser.get(self.server.url())
        self.wait_state('ready')
        self.browser.find_element(By.ID, 'play-window').click()
        self.wait_state('running')
        stats = 'return {frames: driftShow.frames, drawn: driftShow.drawn, audio: driftShow.audioState(),' \
                ' peak: driftShow.peak, played: driftShow.played, syncs: driftShow.syncs(),' \
                ' first: driftShow.firstFrameMs}'
        # Frames are presented, the audio context runs, the music's samples
        # reach the worklet's output, and the beat sync fires as it is heard.
        s = self.wait_for(lambda: (lambda v: v['frames'] >= 25 and v['drawn'] > 0 and v['peak'] > 0.01
                                   and v['syncs'] >= 2 and v)(self.browser.execute_script(stats)),
                          'frames, sound and syncs', timeout=30)
        self.assertEqual(s['audio'], 'running')
        self.assertGreater(s['played'], 0)
        print('real time: first frame %.0f ms after the click; %d frames, %d syncs, peak %.2f'
              % (s['first'], s['frames'], s['syncs'], s['peak']), file=sys.stderr)
        # The frames come from the timer: about 25 a second, not the screen's rate.
        f0, t0 = self.browser.execute_script('return [driftShow.frames, performance.now()]')
        time.sleep(2)
        f1, t1 = self.browser.execute_script('return [driftShow.frames, performance.now()]')
        rate = (f1 - f0) * 1000 / (t1 - t0)
        print('real time: %.1f ticks a second' % rate, file=sys.stderr)
        self.assertGreater(rate, 15)
        self.assertLess(rate, 26)
        # Escape ends the show: a black canvas and the line that says so.
        self.press_escape()
        self.wait_state('ended')
        line = self.browser.find_element(By.ID, 'status').text
        self.assertIn('ended', line)
        self.assertIn('again', line)
        lit = self.browser.execute_script(
            'const d = document.getElementById("screen").getContext("2d").getImageData(0, 0, 512, 384).data;'
            'let n = 0; for (let i = 0; i < d.length; i += 4) n += d[i] | d[i + 1] | d[i + 2] ? 1 : 0; return n;')
        self.assertEqual(lit, 0)
        frames = self.frames()
        time.sleep(0.3)
        self.assertEqual(self.frames(), frames, 'frames after the end')

    def test_full_screen_by_the_users_choice(self):
        self.browser.get(self.server.url('?nosound&scene=5'))
        self.wait_state('ready')
        self.browser.find_element(By.ID, 'play-full').click()
        self.wait_for(lambda: self.frames() > 5, 'frames')
        self.assertTrue(self.browser.execute_script('return !!document.fullscreenElement'))
        self.press_escape()
        self.wait_state('ended')

    def test_escape_on_the_start_screen_ends_the_show(self):
        self.browser.get(self.server.url('?scene=3'))
        self.wait_state('ready')
        self.press_escape()
        self.wait_state('ended')
        self.assertEqual(self.frames(), 0)

    def test_missing_or_broken_module_says_the_show_cannot_start(self):
        # The show's own music failure: the page says so instead of halting.
        for name, content in (('missing', None), ('broken', b'not a module at all\n' * 20)):
            with self.subTest(module=name):
                site = os.path.join(self.temp, name)
                os.makedirs(site)
                for f in PAGE_FILES:
                    shutil.copy(os.path.join(SITE, f), site)
                if content is not None:
                    with open(os.path.join(site, 'driftb.mo3'), 'wb') as out:
                        out.write(content)
                server = Server(site)
                try:
                    self.browser.get(server.url())
                    self.wait_state('ready')
                    self.browser.find_element(By.ID, 'play-window').click()
                    self.wait_state('failed', 'ended', 'running', timeout=30)
                    time.sleep(0.2)
                    self.assertEqual(self.state(), 'failed')
                    self.assertIn('cannot start', self.browser.find_element(By.ID, 'status').text)
                    self.assertIn('driftb.mo3', self.browser.find_element(By.ID, 'status').text)
                    self.assertEqual(self.frames(), 0)
                finally:
                    server.stop()


def main():
    global SITE, NATIVE
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--native', required=True)
    args, rest = parser.parse_known_args()
    SITE, NATIVE = os.path.abspath(args.site), os.path.abspath(args.native)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
