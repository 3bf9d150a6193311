#!/usr/bin/python3
"""Figures of the browser build, in Debian's headless Chromium on this machine.

- transfer: the page's files gzip-compressed as a server sends them;
- first frame: from the click on "click to start" to the first frame drawn
  on the canvas, with music, median of RUNS page loads;
- frame cost: the whole show's ticks on the virtual clock without sound
  (?bench&seed=1&nosound) in the browser against the native runner doing
  the same, both without start-up, medians of RUNS, as a ratio;
- optionally a screenshot of the page (--screenshot FILE).

    tools/measure/web.py [--site build-web] [--native build] [--runs 5] [--screenshot docs/web.png]
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web', 'browser'))
from test_browser import Server, start_chromium  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

FILES = ('index.html', 'show.js', 'audio-worklet.js', 'driftmosaic.js', 'driftmosaic.wasm', 'driftb.mo3')


def wait_state(browser, states, timeout=120):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        state = browser.execute_script('return document.body.dataset.state || ""')
        if state in states:
            return state
        time.sleep(0.02)
    raise RuntimeError('timed out waiting for ' + '/'.join(states))


def transfer(site):
    total_raw = total_gz = 0
    for name in FILES:
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        gz = len(gzip.compress(data, 6))
        total_raw += len(data)
        total_gz += gz
        print('  %-18s %9d bytes, %9d gzip' % (name, len(data), gz))
    print('transfer: %d bytes, %d gzip (%.2f MiB; budget 1.5 MiB)' % (total_raw, total_gz, total_gz / 2**20))


def first_frame(browser, server, runs):
    times = []
    for _ in range(runs):
        browser.get(server.url())
        wait_state(browser, ('ready',))
        browser.find_element(By.ID, 'play-window').click()
        deadline = time.monotonic() + 10
        while browser.execute_script('return driftShow.firstFrameMs') < 0 and time.monotonic() < deadline:
            time.sleep(0.02)
        times.append(browser.execute_script('return driftShow.firstFrameMs'))
    print('first frame after the click, with music: median %.0f ms (%s)'
          % (statistics.median(times), ', '.join('%.0f' % t for t in times)))


def native_ms(native, frames):
    args = [os.path.join(native, 'driftmosaic-capture'), '--seed', '1']
    if frames:
        args += ['--frames', str(frames)]
    start = time.perf_counter()
    subprocess.run(args + ['--', '-nosound'], cwd=native, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def frame_cost(browser, server, native, runs):
    page, whole = [], []
    for _ in range(runs):
        browser.get(server.url('?bench&seed=1&nosound'))
        wait_state(browser, ('traced',))
        page.append(browser.execute_script('return driftShow.traceMs'))
        # The runner's start-up (fonts, pictures) taken out: a run of one tick.
        whole.append(native_ms(native, 0) - native_ms(native, 1))
    p, n = statistics.median(page), statistics.median(whole)
    print('frame cost, whole show (2,967 ticks, no sound): browser %.0f ms, native %.0f ms: %.2f times the native'
          % (p, n, p / n))


def screenshot(browser, server, path):
    # A 1024 x 768 page: every pixel of the show a 2 x 2 block.
    browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                            {'width': 1024, 'height': 768, 'deviceScaleFactor': 1, 'mobile': False})
    browser.get(server.url('?scene=7&seed=1'))
    wait_state(browser, ('ready',))
    browser.find_element(By.ID, 'play-window').click()
    time.sleep(12)
    browser.save_screenshot(path)
    print('screenshot: ' + path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', default='build-web')
    parser.add_argument('--native', default='build')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--screenshot')
    args = parser.parse_args()
    site, native = os.path.abspath(args.site), os.path.abspath(args.native)
    transfer(site)
    temp = tempfile.mkdtemp(prefix='dm-web-measure-')
    server = browser = None
    try:
        server = Server(site)
        browser = start_chromium(os.path.join(temp, 'profile'))
        first_frame(browser, server, args.runs)
        frame_cost(browser, server, native, args.runs)
        if args.screenshot:
            screenshot(browser, server, os.path.abspath(args.screenshot))
    finally:
        if browser:
            browser.quit()
        if server:
            server.stop()
        shutil.rmtree(temp, ignore_errors=True)


if __name__ == '__main__':
    main()
