#!/usr/bin/env python3
"""Every example of the README and of the installed manual pages, run as a reader would run it,
and checked for what its text says it does.

  examples.py   (environment: CMAKE, BUILD_DIR, SOURCE_DIR)

The build is installed into a temporary prefix whose bin/ comes first on the PATH; the games run
under an X server of their own. An example the table below does not know fails the test, so a
new example cannot go untried. Code spans of the README with a placeholder in capitals (FILE,
DIR, LAND.ln2) are forms, not examples; the README's set-up commands (tools/) are what CI runs.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CMAKE = os.environ["CMAKE"]
BUILD = os.environ["BUILD_DIR"]
SOURCE = os.environ["SOURCE_DIR"]
PROGRAMS = ("QAV9J", "qav9j-sim", "dromland2", "build/bin/qav9j-sim", "cmake")


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)


def run(cmd, cwd, env, timeout=60):
    r = subprocess.run(["bash", "-c", cmd], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=timeout)
    return r.returncode, r.stdout, r.stderr


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class Examples:
    def __init__(self, work):
        self.work = work
        self.prefix = os.path.join(work, "prefix")
        self.data = os.path.join(self.prefix, "share", "qav9j")
        self.home = os.path.join(work, "home")
        self.here = os.path.join(work, "here")  # where the reader types, no data in it
        os.makedirs(self.home)
        os.makedirs(self.here)
        self.env = dict(os.environ)
        self.env.update(PATH=os.path.join(self.prefix, "bin") + os.pathsep + os.environ["PATH"],
                        HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        SDL_AUDIODRIVER="dummy", QAV9J_NO_MESSAGE_BOX="1")
        self.env.pop("SDL_VIDEODRIVER", None)
        self.xvfb = None

    # --- the machine
    def install(self):
        code, out, err = run(f"'{CMAKE}' --install '{BUILD}' --prefix '{self.prefix}'", self.work,
                             self.env, timeout=120)
        check(code == 0, "cmake --install failed:\n" + out + err)

    def start_x(self):
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            display = f.readline().strip()
        check(display, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + display

    def stop_x(self):
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ""

    def play(self, cmd, cwd, size=None):
        """Starts a game by `cmd`, waits for its window, checks its size, ends it with SIGTERM
        (Esc to the game) and returns what it wrote on standard error."""
        err_path = os.path.join(self.work, "play.err")
        with open(err_path, "w") as err:
            p = subprocess.Popen(["bash", "-c", cmd], cwd=cwd, env=self.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        try:
            window = ""
            for _ in range(150):
                window = self.xdotool("search", "--onlyvisible", "--name", "^QAV9J")
                if window or p.poll() is not None:
                    break
                time.sleep(0.1)
            check(window, f"no game window for: {cmd}\n" + open(err_path).read())
            window = window.split()[0]
            if size:
                geometry = self.xdotool("getwindowgeometry", "--shell", window)
                got = dict(line.split("=") for line in geometry.split())
                check((int(got["WIDTH"]), int(got["HEIGHT"])) == size,
                      f"the window is {got['WIDTH']}x{got['HEIGHT']}, not {size}: {cmd}")
            time.sleep(1)  # it plays
            check(p.poll() is None, f"the game ended by itself: {cmd}\n" + open(err_path).read())
            pid = self.xdotool("getwindowpid", window)
            check(pid, "the window names no process")
            os.kill(int(pid), signal.SIGTERM)
            code = p.wait(timeout=20)
            check(code == 0, f"exit code {code} on SIGTERM: {cmd}\n" + open(err_path).read())
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        return open(err_path).read()

    # --- what each example must do
    def help(self, cmd, program):
        code, out, err = run(cmd, self.here, self.env)
        check(code == 0 and out.startswith("Usage: " + program), f"{cmd}: {code}\n{out}{err}")

    def game_from_elsewhere(self, cmd):
        # Typed in a folder without the data: the installed game plays from its own.
        err = self.play(cmd, self.here)
        check(f"playing from {self.data}" in err,
              f"{cmd}: the game did not say it plays from {self.data}:\n{err}")

    def game_in_world(self, cmd):
        # A world's folder of the build holds all the game needs.
        err = self.play(cmd.replace("build/worlds/", os.path.join(BUILD, "worlds") + "/"),
                        self.here)
        check("playing from" not in err, f"{cmd}: the game did not play from the world's folder:\n"
              + err)

    def game_scaled(self, cmd):
        self.play(cmd, self.here, size=(960, 720))

    def record_and_replay(self, block):
        record, replay = block.strip().split("\n")
        self.play(record, self.here)
        check(os.path.exists(os.path.join(self.here, "game.qrec")), "no game.qrec written")
        self.recorded = True
        code, out, err = run(replay, self.here, self.env)
        check(code == 0, f"{replay}: exit code {code}\n{err}")

    def replay_recorded(self, cmd):
        check(getattr(self, "recorded", False), "no recording made before the replay example")
        code, out, err = run(cmd, self.here, self.env)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")

    def videos_of_recorded(self, block):
        check(getattr(self, "recorded", False), "no recording made before the video example")
        code, out, err = run(block, self.here, self.env)
        check(code == 0, f"the videos: exit code {code}\n{err}")
        with open(os.path.join(self.here, "game.webm"), "rb") as f:
            check(f.read(4) == b"\x1a\x45\xdf\xa3", "game.webm is not a WebM file")
        with open(os.path.join(self.here, "game.gif"), "rb") as f:
            head = f.read(10)
        check(head[:6] == b"GIF89a", "game.gif is not a GIF")
        size = (int.from_bytes(head[6:8], "little"), int.from_bytes(head[8:10], "little"))
        check(size == (320, 240), f"game.gif is {size[0]}x{size[1]}, not 320x240")

    def start_picture(self, cmd):
        code, out, err = run(cmd, self.here, self.env)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")
        check(png_size(os.path.join(self.here, "start.png")) == (320, 200), "start.png not 320x200")

    def take_off_and_fire(self, block):
        code, out, err = run(block, self.here, self.env)
        check(code == 0, f"take off and fire: exit code {code}\n{err}")
        lines = open(os.path.join(self.here, "trace.json")).read().splitlines()
        check(len(lines) == 101, f"{len(lines)} frames traced, not 0 to 100")
        frames = [dict(state=int(re.search(r'"ControlState":(\d+)', l).group(1)),
                       mapy=int(re.search(r'"Mapy":(-?\d+)', l).group(1)),
                       shot=int(re.search(r'"LastShoot":(-?\d+)', l).group(1)))
                  for l in lines]
        check(all(f["state"] == 0 for f in frames[5:]),
              "the aircraft is not under control from frame 5 to 100: " +
              str([f["state"] for f in frames]))
        check(frames[100]["mapy"] <= frames[0]["mapy"] - 2000,
              f"it did not take off: row {frames[0]['mapy'] // 100} to {frames[100]['mapy'] // 100}")
        check(frames[39]["shot"] == 0 and frames[40]["shot"] > 0, "it did not fire at frame 40")

    def convert_here(self, cmd):
        folder = os.path.join(self.work, "converted")
        shutil.copytree(self.data, folder)
        os.remove(os.path.join(folder, "nqav2.ln2"))
        code, out, err = run(cmd, folder, self.env)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")
        check(same_file(os.path.join(folder, "nqav2.ln2"), os.path.join(self.data, "nqav2.ln2")),
              f"{cmd} made another landscape than the installed one")
        shutil.rmtree(folder)

    def export_paint_play(self, block):
        lines = block.strip().split("\n")
        code, out, err = run("set -e\n" + "\n".join(lines[:-1]), self.here, self.env)
        check(code == 0, f"export and convert back: exit code {code}\n{err}")
        copy = os.path.join(self.home, "qav9j")
        with open(os.path.join(copy, "mine.bmp"), "rb") as f:
            check(f.read(2) == b"BM", "no bitmap mine.bmp")
        check(same_file(os.path.join(copy, "nqav2.ln2"), os.path.join(self.data, "nqav2.ln2")),
              "the unpainted picture did not convert back to the same landscape")
        err = self.play(lines[-1], self.here)
        check("playing from" not in err, "the game in the copy did not play from the copy:\n" + err)

    def batch(self, cmd):
        levels = os.path.join(self.home, "levels")
        os.makedirs(levels)
        shutil.copy(os.path.join(self.data, "nland2.bmp"), os.path.join(levels, "first.bmp"))
        code, out, err = run(cmd, self.here, self.env)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")
        check(same_file(os.path.join(levels, "first.ln2"), os.path.join(self.data, "nqav2.ln2")),
              "the batch did not convert first.bmp to the installed landscape")

    def readme_picture(self, cmd):
        # The README's pictures are what their captions say: the game's enlarged three times,
        # the worlds' as they are.
        code, out, err = run(self.in_build(cmd), self.here, self.env)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")
        made = os.path.join(self.here, cmd.split()[-1])
        doc, scale = {"battle.png": ("battle.png", 3), "flight.png": ("flight.png", 3),
                      "start.png": ("screenshot.png", 3), "islands.png": ("islands.png", 1),
                      "mountains.png": ("mountains.png", 1),
                      "canyon.png": ("canyon.png", 1)}[os.path.basename(made)]
        big = made
        if scale != 1:
            big = made + f".x{scale}.png"
            code, _, err = run(f"convert '{made}' -scale {scale}00% '{big}'", self.here, self.env)
            check(code == 0, "convert failed: " + err)
        r = subprocess.run(["compare", "-metric", "AE", big, os.path.join(SOURCE, "docs", doc),
                            "null:"], capture_output=True, text=True)
        check(r.returncode == 0 and r.stderr.strip() == "0",
              f"docs/{doc} is not what `{cmd}` makes ({r.stderr.strip()} pixels differ)")

    def in_build(self, cmd):
        return (cmd.replace("build/bin/", os.path.join(BUILD, "bin") + "/")
                .replace("build/data", os.path.join(BUILD, "data"))
                .replace("build/worlds/", os.path.join(BUILD, "worlds") + "/")
                .replace("docs/", os.path.join(SOURCE, "docs") + "/"))

    def readme_recording(self, cmd):
        # The kept recording is what the command makes; only the time of day it read differs.
        code, out, err = run(self.in_build(cmd), self.here, self.env)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")
        def without_time(path):
            return [l for l in open(path).read().splitlines() if not l.startswith("time ")]
        check(without_time(os.path.join(self.here, "bombing-run.qrec")) ==
              without_time(os.path.join(SOURCE, "docs", "bombing-run.qrec")),
              f"docs/bombing-run.qrec is not what `{cmd}` records (tools/readme_gif.sh --record)")

    def readme_gif(self, cmd):
        code, out, err = run(self.in_build(cmd), self.here, self.env)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")
        check(same_file(os.path.join(self.here, "bombing-run.gif"),
                        os.path.join(SOURCE, "docs", "bombing-run.gif")),
              f"docs/bombing-run.gif is not what `{cmd}` makes (tools/readme_gif.sh)")

    def install_prefix(self, cmd):
        run_cmd = cmd.replace("build-play", BUILD)
        code, out, err = run(run_cmd, self.here, self.env, timeout=120)
        check(code == 0, f"{cmd}: exit code {code}\n{err}")
        check(os.access(os.path.join(self.home, ".local", "bin", "QAV9J"), os.X_OK),
              "no QAV9J in ~/.local/bin")


# Each known example: a pattern of its text (whitespace made single spaces) and its check.
TABLE = [
    (r"QAV9J --help", lambda e, t: e.help(t, "QAV9J")),
    (r"qav9j-sim --help", lambda e, t: e.help(t, "qav9j-sim")),
    (r"QAV9J -1", Examples.game_from_elsewhere),
    (r"QAV9J --data=\S+ --window --scale=3 -1", Examples.game_scaled),
    (r"QAV9J --data=build/worlds/\w+", Examples.game_in_world),
    (r"QAV9J --data=\S+ --record=game.qrec qav9j-sim --data \S+ --replay game.qrec",
     Examples.record_and_replay),
    (r"qav9j-sim --data \S+ --replay game.qrec", Examples.replay_recorded),
    (r"qav9j-sim --data \S+ --replay game.qrec --video game.webm --video-scale 2 "
     r"qav9j-sim --data \S+ --replay game.qrec --video game.gif --video-scale 1",
     Examples.videos_of_recorded),
    (r"qav9j-sim --data \S+ --seed -1 --frames 1 --screenshot start.png", Examples.start_picture),
    (r"cat > flight.keys <<EOF .* qav9j-sim --data \S+ --seed -1 --keys flight.keys --trace - "
     r"> trace.json", Examples.take_off_and_fire),
    (r"dromland2 nland2.bmp nqav2.ln2", Examples.convert_here),
    (r"cp -r \S+ ~/qav9j dromland2 --export .* cd ~/qav9j && QAV9J", Examples.export_paint_play),
    (r"dromland2 --batch ~/levels", Examples.batch),
    (r"build/bin/qav9j-sim --data build/(data|worlds/\w+) --seed -1 .*--screenshot \w+\.png",
     Examples.readme_picture),
    (r"build/bin/qav9j-sim --data build/data --seed -1 --keys docs/battle\.keys --frames 218 "
     r"--record bombing-run\.qrec", Examples.readme_recording),
    (r"build/bin/qav9j-sim --data build/data --replay docs/bombing-run\.qrec "
     r"--video bombing-run\.gif --video-scale 1", Examples.readme_gif),
    (r"cmake --install build-play --prefix ~/.local", Examples.install_prefix),
]


# Commands named in the README's prose, not examples to run (the last one writes into docs/).
NAMES = {"cmake --install", "cmake --build build --target world_pictures"}


def unescape_troff(text):
    return (text.replace("\\-", "-").replace("\\(aq", "'").replace("\\e", "\\")
            .replace("\\(dq", '"'))


def man_examples(prefix):
    found = []
    for page in ("man6/QAV9J.6", "man6/qav9j-sim.6", "man1/dromland2.1"):
        text = open(os.path.join(prefix, "share", "man", page)).read()
        for block in re.findall(r"^\.EX\n(.*?)^\.EE\n", text, re.S | re.M):
            found.append((page, unescape_troff(block)))
    return found


def readme_examples():
    text = open(os.path.join(SOURCE, "README.md")).read()
    text = re.sub(r"```.*?```", "", text, flags=re.S)  # the set-up commands
    found = []
    for span in re.findall(r"`([^`]+)`", text):
        span = " ".join(span.split())  # an inline span may wrap over lines
        words = span.split()
        if len(words) < 2 or words[0] not in PROGRAMS or span in NAMES:
            continue
        # A form with placeholders (FILE, DIR, N, LAND.ln2), not an example.
        if any(re.fullmatch(r"[A-Z][A-Z0-9]*(\.\w+)?", w) and w != "QAV9J"
               for w in re.split(r"[\s=]", span)):
            continue
        found.append(("README.md", span))
    return found


def main():
    work = tempfile.mkdtemp()
    e = Examples(work)
    failures = []
    try:
        e.install()
        e.start_x()
        examples = man_examples(e.prefix) + readme_examples()
        # The recording is made before the runner's page replays it.
        examples.sort(key=lambda x: "--replay game.qrec" in x[1] and "--record" not in x[1])
        for where, text in examples:
            flat = " ".join(text.split())
            known = [check for pattern, check in TABLE if re.fullmatch(pattern, flat)]
            try:
                check(known, f"an example this test does not know; add it to TABLE")
                known[0](e, text)
                print(f"ok   {where}: {flat}")
            except (Failure, subprocess.TimeoutExpired, OSError) as err:
                failures.append(f"{where}: {flat}\n  {err}")
                print(f"FAIL {where}: {flat}\n  {err}")
        check(len(examples) >= 10, f"only {len(examples)} examples found")
    except Failure as err:
        failures.append(str(err))
    finally:
        e.stop_x()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(["", "failed:"] + failures), file=sys.stderr)
        return 1
    print("every example does what it says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
