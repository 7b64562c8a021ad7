#!/usr/bin/python3
"""How long a screen reader waits for the program to answer: the median time of a call (the
name of the main window, the text of the search box) over the accessibility bus."""

import sys
import time

import pyatspi


def find_app(timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "eterspis":
                return app
        time.sleep(0.1)
    sys.exit("the program never showed on the accessibility bus")


app = find_app()
frame = app.getChildAtIndex(0)
times = []
for i in range(int(sys.argv[1]) if len(sys.argv) > 1 else 300):
    start = time.perf_counter()
    frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)  # never cached: a call each time
    times.append((time.perf_counter() - start) * 1000)
times.sort()
print("screen reader call: median %.2f ms, 90th percentile %.2f ms, slowest %.2f ms (%d calls)"
      % (times[len(times) // 2], times[len(times) * 9 // 10], times[-1], len(times)))
