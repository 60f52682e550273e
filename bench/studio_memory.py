#!/usr/bin/env python3
"""studio_memory: whether one studio process stays lean over many renders.

Starts the studio (headless, in a home of its own) and renders one small
project RENDERS times (50 unless given) through the bridge, as the page does,
with an event stream open; prints the studio's resident size after each
render and last "growth MB": the size after the last render over the size
after the first (which warms what every render shares).

  python3 bench/studio_memory.py [build/korvel-studio] [RENDERS]
"""
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

studio_path = sys.argv[1] if len(sys.argv) > 1 else "build/korvel-studio"
renders = int(sys.argv[2]) if len(sys.argv) > 2 else 50


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


home = tempfile.mkdtemp(prefix="korvel-memory-")
project = os.path.join(home, "Videos", "KORVEL Studio", "20250114-093000")
os.makedirs(project)
raw = os.path.join(project, "raw_capture.mp4")
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x180:r=30:d=6",
                "-f", "lavfi", "-i", "sine=f=440:d=6", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                "-c:a", "aac", "-shortest", raw], check=True)

env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
env.pop("DISPLAY", None)
env.pop("WAYLAND_DISPLAY", None)
studio = subprocess.Popen([studio_path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
try:
    address = None
    for line in studio.stdout:
        m = re.match(r"KORVEL Studio: (http://127\.0\.0\.1:(\d+)(/\?launch=\w+))", line)
        if m:
            address, port, launch = m.group(1), int(m.group(2)), m.group(3)
            break
    if not address:
        sys.exit("the studio printed no address")
    host = f"127.0.0.1:{port}"
    conn = http.client.HTTPConnection("127.0.0.1", port)
    conn.request("GET", launch, headers={"Host": host})
    answer = conn.getresponse()
    answer.read()
    cookie = answer.getheader("Set-Cookie").split(";")[0]

    def events():
        c = http.client.HTTPConnection("127.0.0.1", port)
        c.request("GET", "/bridge/events", headers={"Host": host, "Cookie": cookie})
        r = c.getresponse()
        while r.read(4096):
            pass

    threading.Thread(target=events, daemon=True).start()

    request = {
        "project_dir": project,
        "raw_video_path": raw,
        "burn_subtitles": True,
        "segments": [{"id": i + 1, "start_sec": 2.0 * i, "end_sec": 2.0 * i + 2.0,
                      "caption": f"Paso {i + 1}: lo que se hace aquí"} for i in range(3)],
    }
    first = None
    for i in range(1, renders + 1):
        conn.request("POST", "/bridge/call/RenderSegmentedVideo", body=json.dumps([request]),
                     headers={"Host": host, "Cookie": cookie, "Origin": f"http://{host}",
                              "Content-Type": "application/json"})
        body = json.loads(conn.getresponse().read())
        if "error" in body:
            sys.exit(f"render {i} failed: {body['error']}")
        rss = rss_mb(studio.pid)
        first = rss if first is None else first
        print(f"render {i:3d}  RSS {rss:7.2f} MB", flush=True)
    print(f"growth MB {rss_mb(studio.pid) - first:.2f} over {renders - 1} renders after the first")
finally:
    studio.terminate()
    studio.wait()
    shutil.rmtree(home, ignore_errors=True)
