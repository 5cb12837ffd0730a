#!/usr/bin/env python3
"""Random input against the running program (the driver behind scripts/monkey.sh).

Starts a virtual X server, a window manager and Kaleidopix, then for a set time sends random keys,
clicks, drags, wheel turns, menu walks and typed text to whatever program window is on top. A
window other than the main one that keeps the input too long is closed (Escape, Alt+F4, Enter,
then the other windows are raised), so a dialog never holds the run.

The run fails on a crash, a sanitizer report, a non-zero exit or a hang: the program touches the
file named in KALEIDOPIX_HEARTBEAT while its event loop serves events, and a time stamp older
than --hang-seconds means the loop is blocked (the GUI thread's stack is printed when gdb is
there). A clean exit (the monkey found the way out) starts the program again.

The random choices come from the seed only, never from what is on screen, so the same seed sends
the same sequence of actions; what the program shows decides only when a window is closed for it.
Run it through scripts/monkey.sh, which makes the throwaway home and the read-only view of every
other folder.
"""
import argparse
import collections
import ctypes
import ctypes.util
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

# The main window is the program's first large window that belongs to no other window.
MAIN_WINDOW_MIN_SIZE = (600, 400)

# Keys the main window's dispatcher serves, the keys every dialog knows, and a few shortcuts.
DISPATCHER_KEYS = ["Escape", "t", "s", "f", "space", "Down", "Next", "Right", "Up", "Prior", "Left",
                   "Home", "End", "a", "e", "slash", "KP_Multiply", "plus", "minus", "equal", "F1",
                   "F2", "Delete", "KP_7", "KP_8", "KP_9", "KP_4", "KP_6", "KP_1", "KP_2", "KP_3",
                   "KP_Add", "KP_Subtract"]
DIALOG_KEYS = ["Return", "KP_Enter", "Tab", "shift+Tab", "Escape", "space", "BackSpace", "Down", "Up",
               "Left", "Right", "Home", "End", "Next", "Prior", "Delete"]
SHORTCUT_KEYS = ["ctrl+a", "ctrl+c", "ctrl+v", "ctrl+x", "ctrl+z", "ctrl+o", "ctrl+s", "ctrl+w",
                 "ctrl+plus", "ctrl+minus", "ctrl+0", "alt+Down", "shift+Down", "shift+Right",
                 "ctrl+Home", "ctrl+End", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
                 "F12", "Menu", "shift+F10", "alt+F4"]
TEXT_CHARS = "abcxyz0123456789 .-_/:*?中文"

# Sanitizer and Qt reports that fail the run even when the program carries on.
FAILURE_PATTERNS = [re.compile(p) for p in (
    r"ERROR: AddressSanitizer", r"ERROR: LeakSanitizer", r"runtime error:",
    r"WARNING: ThreadSanitizer", r"^QFATAL|qFatal", r"ASSERT failure in",
)]


class Failure(Exception):
    pass


def log(msg):
    print("monkey: " + msg, flush=True)


def run(args, timeout=10, env=None):
    try:
        p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout,
                           env=env)
        return p.returncode, p.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return -1, ""


class Display:
    """Xvfb plus a window manager with every global key, menu and command switched off."""

    def __init__(self, work, size):
        self.work = work
        rfd, wfd = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", size + "x24",
                                      "-nolisten", "tcp", "-noreset"],
                                     pass_fds=(wfd,), stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(work, "xvfb.log"), "w"))
        os.close(wfd)
        with os.fdopen(rfd) as r:
            number = r.readline().strip()
        if not number:
            raise Failure("the virtual X server did not start (see xvfb.log)")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wm = None

    def start_window_manager(self):
        cfg = os.path.join(self.work, "icewm")
        os.makedirs(cfg, exist_ok=True)
        lines = ["ShowTaskBar=0", "TaskBarAtTop=0", "ShowProgramsMenu=0", "ConfirmLogout=1",
                 "FocusRequestFlashTime=0", "ClickToFocus=1", "RaiseOnClickClient=1"]
        # Every global key goes, except closing the window (the monkey's way out of a dialog);
        # every command the window manager could start is emptied.
        try:
            with open("/usr/share/icewm/preferences", encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = re.match(r"#\s*(Key\w+|\w+Command)=", line)
                    if m and m.group(1) != "KeyWinClose":
                        lines.append('%s=""' % m.group(1))
        except OSError:
            pass
        lines.append('KeyWinClose="Alt+F4"')
        with open(os.path.join(cfg, "preferences"), "w") as f:
            f.write("\n".join(lines) + "\n")
        for name in ("menu", "programs", "toolbar", "keys", "startup", "shutdown"):
            open(os.path.join(cfg, name), "w").close()
        env = dict(self.env, ICEWM_PRIVCFG=cfg)
        self.wm = subprocess.Popen(["icewm"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.work, "icewm.log"), "w"))
        deadline = time.time() + 20
        while time.time() < deadline:
            code, out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env)
            if code == 0 and "window id" in out:
                return
            time.sleep(0.2)
        log("warning: the window manager did not announce itself")

    def stop(self):
        for p in (self.wm, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()


class Program:
    def __init__(self, args, display, index):
        self.args = args
        self.display = display
        self.heartbeat = os.path.join(args.work, "heartbeat")
        try:
            os.unlink(self.heartbeat)
        except FileNotFoundError:
            pass
        self.log_path = os.path.join(args.work, "program-%d.log" % index)
        self.log_file = open(self.log_path, "wb")
        self.log_read = 0
        env = dict(display.env)
        for k in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"):
            env.pop(k, None)
        home = args.home
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_STATE_HOME=os.path.join(home, ".local/state"),
                   XDG_RUNTIME_DIR=os.path.join(args.work, "runtime"),
                   TMPDIR=os.path.join(args.work, "tmp"),
                   QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="0", LANG="C.UTF-8",
                   KALEIDOPIX_HEARTBEAT=self.heartbeat,
                   ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:handle_abort=1",
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
        for d in ("XDG_RUNTIME_DIR", "TMPDIR"):
            os.makedirs(env[d], mode=0o700, exist_ok=True)
        self.started = time.time()
        self.proc = subprocess.Popen([args.program, args.pictures], env=env, stdout=self.log_file,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.proc.pid

    def heartbeat_age(self):
        """Seconds since the loop last served its timer; None before the first beat."""
        try:
            return time.time() - os.stat(self.heartbeat).st_mtime
        except FileNotFoundError:
            return None

    def report(self):
        """The first sanitizer or Qt failure line the program wrote, or None."""
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self.log_read)
                text = f.read()
        except OSError:
            return None
        # Only whole lines; a report still being written is read on the next call.
        end = text.rfind(b"\n") + 1
        self.log_read += end
        for line in text[:end].decode("utf-8", "replace").splitlines():
            if any(p.search(line) for p in FAILURE_PATTERNS):
                return line.strip()
        return None

    def stack(self):
        if not shutil.which("gdb"):
            return "(no gdb for a stack)"
        code, out = run(["gdb", "-p", str(self.pid), "-batch", "-nx", "-ex", "set pagination off",
                         "-ex", "thread apply 1 bt 40"], timeout=60)
        return out

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class Windows:
    """What the window manager shows, read straight from the X server (libX11 through ctypes:
    a query per action must not cost a process each); the actions go through xdotool."""

    def __init__(self, env):
        self.env = env
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x = x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        # Windows vanish between two questions; the default handler would end the monkey.
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)
        self.d = x.XOpenDisplay(env["DISPLAY"].encode())
        if not self.d:
            raise Failure("cannot open the display " + env["DISPLAY"])
        self.root = x.XDefaultRootWindow(self.d)
        self.atoms = {}

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x.XInternAtom(self.d, name.encode(), 0)
        return self.atoms[name]

    def prop(self, w, name):
        """(format, items as a list of ints or bytes) or None."""
        t, f, n, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.d, w, self.atom(name), 0, 4096, 0, 0, ctypes.byref(t),
                                     ctypes.byref(f), ctypes.byref(n), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if f.value == 32:  # 32-bit items arrive as C longs
                return list((ctypes.c_ulong * n.value).from_address(data.value))
            if f.value == 8:
                return ctypes.string_at(data.value, n.value)
            return None
        finally:
            self.x.XFree(data)

    def program_windows(self, pid):
        """The program's mapped client windows, top of the stack first."""
        stacking = self.prop(self.root, "_NET_CLIENT_LIST_STACKING") or []
        out = []
        for w in reversed(stacking):
            p = self.prop(w, "_NET_WM_PID")
            if p and p[0] == pid and self.viewable(w):
                out.append(w)
        return out

    def viewable(self, w):
        attrs = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.d, w, ctypes.byref(attrs)):
            return False
        return attrs.map_state == 2  # IsViewable

    def active(self):
        a = self.prop(self.root, "_NET_ACTIVE_WINDOW")
        return a[0] if a else None

    def geometry(self, w):
        attrs = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.d, w, ctypes.byref(attrs)):
            return None
        width, height = attrs.width, attrs.height
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.x.XTranslateCoordinates(self.d, w, self.root, 0, 0, ctypes.byref(rx), ctypes.byref(ry),
                                            ctypes.byref(child)):
            return None
        return rx.value, ry.value, width, height

    def title(self, w):
        t = self.prop(w, "_NET_WM_NAME") or self.prop(w, "WM_NAME") or b""
        return t.decode("utf-8", "replace") if isinstance(t, bytes) else ""

    def transient(self, w):
        return bool(self.prop(w, "WM_TRANSIENT_FOR"))

    def activate(self, w):
        run(["xdotool", "windowactivate", str(w)], env=self.env, timeout=5)

    def xdo(self, *cmd):
        run(["xdotool"] + [str(c) for c in cmd], env=self.env, timeout=15)


class Monkey:
    # Actions on one window other than the main one before the monkey starts to close it:
    # a dialog is left sooner than a tool window, full screen or the workshop.
    DIALOG_PATIENCE = 40
    WINDOW_PATIENCE = 120
    # Closing attempts after which a window that still holds the input fails the run.
    STUCK_SECONDS = 180

    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.t0 = time.time()
        self.counts = collections.Counter()
        self.titles = collections.Counter()
        self.actions = 0
        self.recent = collections.deque(maxlen=25)
        self.restarts = 0
        self.closings = 0
        self.focus_key = None
        self.focus_count = 0
        self.focus_since = 0.0
        self.actions_log = open(os.path.join(args.work, "actions.log"), "w")

    # The random action: drawn from the seed alone, then placed on the window on top.
    def draw(self):
        r = self.rng
        kind = r.choices(["key", "click", "drag", "wheel", "menu", "context", "text", "pause"],
                         weights=[34, 26, 7, 12, 9, 5, 5, 2])[0]
        a = {"kind": kind, "fx": r.random(), "fy": r.random(), "gap": r.uniform(0.02, 0.12)}
        if kind == "key":
            group = r.choices([DISPATCHER_KEYS, DIALOG_KEYS, SHORTCUT_KEYS], weights=[55, 30, 15])[0]
            a["key"] = r.choice(group)
            a["repeat"] = r.choice([1, 1, 1, 2, 3, 6])
        elif kind == "click":
            a["button"] = r.choices([1, 3, 2], weights=[80, 15, 5])[0]
            a["double"] = r.random() < 0.15
            a["mod"] = r.choices(["", "ctrl", "shift"], weights=[85, 10, 5])[0]
        elif kind == "drag":
            a["tx"], a["ty"] = r.random(), r.random()
            a["steps"] = r.randint(2, 8)
        elif kind == "wheel":
            a["button"] = r.choice([4, 5, 6, 7])
            a["repeat"] = r.randint(1, 6)
            a["mod"] = r.choices(["", "ctrl"], weights=[75, 25])[0]
        elif kind == "menu":
            a["mx"] = r.randint(4, 520)
            a["down"] = r.randint(0, 18)
            a["right"] = r.random() < 0.3
        elif kind == "context":
            a["down"] = r.randint(0, 14)
        elif kind == "text":
            a["text"] = "".join(r.choice(TEXT_CHARS) for _ in range(r.randint(1, 10)))
            a["enter"] = r.random() < 0.4
        elif kind == "pause":
            a["gap"] = r.uniform(0.5, 2.0)
        return a

    def send(self, wins, a, geo):
        x0, y0, w, h = geo
        px, py = x0 + int(a["fx"] * max(1, w - 1)), y0 + int(a["fy"] * max(1, h - 1))
        k = a["kind"]
        if k == "key":
            wins.xdo("key", "--clearmodifiers", "--repeat", a["repeat"], "--delay", 40, a["key"])
        elif k == "click":
            mods = ["keydown", a["mod"]] if a["mod"] else []
            up = ["keyup", a["mod"]] if a["mod"] else []
            wins.xdo("mousemove", px, py, *mods, "click", "--repeat", 2 if a["double"] else 1,
                     "--delay", 60, a["button"], *up)
        elif k == "drag":
            tx, ty = x0 + int(a["tx"] * max(1, w - 1)), y0 + int(a["ty"] * max(1, h - 1))
            cmd = ["mousemove", px, py, "mousedown", 1]
            for i in range(1, a["steps"] + 1):
                cmd += ["sleep", 0.03, "mousemove", px + (tx - px) * i // a["steps"],
                        py + (ty - py) * i // a["steps"]]
            cmd += ["sleep", 0.05, "mouseup", 1]
            wins.xdo(*cmd)
        elif k == "wheel":
            mods = ["keydown", a["mod"]] if a["mod"] else []
            up = ["keyup", a["mod"]] if a["mod"] else []
            wins.xdo("mousemove", px, py, *mods, "click", "--repeat", a["repeat"], "--delay", 30,
                     a["button"], *up)
        elif k == "menu":
            # The menu bar runs along the top of the main window; elsewhere this is a click
            # near a window's top edge (tool bars, headers).
            cmd = ["mousemove", x0 + min(a["mx"], w - 2), y0 + 10, "click", 1, "sleep", 0.2]
            if a["down"]:
                cmd += ["key", "--delay", 30] + ["Down"] * a["down"]
            if a["right"]:
                cmd += ["key", "Right", "sleep", 0.1, "key", "Down"]
            cmd += ["key", "Return"]
            wins.xdo(*cmd)
        elif k == "context":
            cmd = ["mousemove", px, py, "click", 3, "sleep", 0.2]
            if a["down"]:
                cmd += ["key", "--delay", 30] + ["Down"] * a["down"]
            cmd += ["key", "Return"]
            wins.xdo(*cmd)
        elif k == "text":
            wins.xdo("type", "--delay", 20, a["text"])
            if a["enter"]:
                wins.xdo("key", "Return")

    def kind_of(self, title):
        """A window's title without the file, folder and counters it shows."""
        t = title.replace(self.args.pictures, "<pictures>")
        t = re.sub(r"<pictures>[^\s]*", "<pictures>", t)
        return re.sub(r"\d+", "N", t)

    def describe(self, a):
        skip = {"fx", "fy", "gap"}
        extra = " ".join("%s=%s" % (k, v) for k, v in a.items() if k not in skip and k != "kind")
        return "%s %s at %.2f,%.2f" % (a["kind"], extra, a["fx"], a["fy"])

    def note(self, line):
        self.actions_log.write("%8.2f %s\n" % (time.time() - self.t0, line))
        self.recent.append(line)

    # A window other than the main one that keeps the input is closed, step by step.
    def escape_from(self, wins, prog, top, windows, is_dialog):
        patience = self.DIALOG_PATIENCE if is_dialog else self.WINDOW_PATIENCE
        extra = self.focus_count - patience
        if extra < 0:
            return
        step = extra // 6
        if extra % 6:
            return
        steps = ["Escape", "alt+F4", "Escape", "Return", "raise", "alt+F4", "raise", "Escape"]
        what = steps[step % len(steps)]
        self.closings += 1
        self.note("  close %s: %s" % (self.focus_key[1], what))
        if what == "raise":
            others = [w for w in windows if w != top]
            if others:
                wins.activate(others[(step // 4) % len(others)])
        else:
            wins.xdo("key", "--clearmodifiers", what)
        if time.time() - self.focus_since > self.STUCK_SECONDS:
            raise Failure("the window \"%s\" held the input for %d s against Escape, Alt+F4, Enter "
                          "and raising the other windows" % (self.focus_key[1], self.STUCK_SECONDS))

    def check(self, prog):
        code = prog.proc.poll()
        line = prog.report()
        if line:
            time.sleep(1)  # let the sanitizer finish its report
            raise Failure("sanitizer or Qt report: " + line)
        if code is not None:
            if code == 0:
                return "exited"
            if code < 0:
                raise Failure("crash: signal %s" % signal.Signals(-code).name)
            raise Failure("exit code %d" % code)
        age = prog.heartbeat_age()
        if age is None:
            if time.time() - prog.started > self.args.start_seconds:
                raise Failure("no heartbeat %d s after the start" % self.args.start_seconds)
        elif age > self.args.hang_seconds:
            stack = prog.stack()
            raise Failure("hang: the event loop served nothing for %.1f s\n%s" % (age, stack))
        return None

    def wait_started(self, prog):
        while prog.heartbeat_age() is None:
            if self.check(prog) == "exited":
                raise Failure("exit code 0 during the start")
            time.sleep(0.2)

    def loop(self, display):
        args = self.args
        wins = Windows(display.env)
        self.t0 = time.time()
        deadline = self.t0 + args.seconds
        prog = Program(args, display, 0)
        main = None
        try:
            self.wait_started(prog)
            while time.time() < deadline and (not args.actions or self.actions < args.actions):
                if self.check(prog) == "exited":
                    self.restarts += 1
                    self.note("program exited cleanly; start %d" % (self.restarts + 1))
                    prog = Program(args, display, self.restarts)
                    main = None
                    self.wait_started(prog)
                    continue
                a = self.draw()
                self.actions += 1
                self.counts[a["kind"]] += 1
                windows = wins.program_windows(prog.pid)
                if not windows:
                    self.note("%6d (no window) %s" % (self.actions, self.describe(a)))
                    time.sleep(a["gap"])
                    continue
                # The window with the focus, else the top of the stack (a palette that stays on
                # top of its window without taking the focus is not where the keys go).
                active = wins.active()
                top = active if active in windows else windows[0]
                if active != top:
                    wins.activate(top)
                geo = wins.geometry(top)
                title = wins.title(top)
                if geo is None:
                    continue
                if main is None and geo[2] >= MAIN_WINDOW_MIN_SIZE[0] and geo[3] >= MAIN_WINDOW_MIN_SIZE[1] \
                        and not wins.transient(top):
                    main = top
                key = (top, title)
                if key != self.focus_key:
                    self.focus_key, self.focus_count, self.focus_since = key, 0, time.time()
                    self.titles[self.kind_of(title)] += 1
                self.focus_count += 1
                self.note("%6d [%s] %s" % (self.actions, title, self.describe(a)))
                if a["kind"] != "pause":
                    self.send(wins, a, geo)
                time.sleep(a["gap"])
                if top != main:
                    self.escape_from(wins, prog, top, windows, wins.transient(top))
            # The end: close the windows the way a user does and expect a clean exit.
            self.note("closing the program")
            close_deadline = time.time() + 60
            step = 0
            while time.time() < close_deadline and prog.proc.poll() is None:
                self.check(prog)
                windows = wins.program_windows(prog.pid)
                if windows:
                    # Every window in turn: a companion that stays on top may ignore Escape
                    # while the window under it takes it.
                    wins.activate(windows[step % len(windows)])
                    wins.xdo("key", "--clearmodifiers", "alt+F4" if step % 3 == 2 or len(windows) == 1 else "Escape")
                step += 1
                time.sleep(0.7)
            if prog.proc.poll() is None:
                log("warning: the program did not close in 60 s; killed")
                prog.kill()
            elif self.check(prog) != "exited":
                pass
        finally:
            prog.kill()

    def summary(self):
        mins = (time.time() - self.t0) / 60.0
        kinds = ", ".join("%s %d" % (k, v) for k, v in sorted(self.counts.items()))
        log("%d actions in %.1f min (%s); %d restarts after a clean exit; %d closing steps"
            % (self.actions, mins, kinds, self.restarts, self.closings))
        log("windows that had the input (%d): %s" % (len(self.titles),
            "; ".join("%s ×%d" % (t or "(untitled)", n) for t, n in self.titles.most_common())))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", required=True)
    ap.add_argument("--pictures", required=True)
    ap.add_argument("--work", required=True, help="throwaway folder for the home, logs and X")
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--actions", type=int, default=0, help="stop after this many actions (0: no limit)")
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--hang-seconds", type=float, default=5)
    ap.add_argument("--start-seconds", type=float, default=120)
    ap.add_argument("--screen", default="1280x800")
    ap.add_argument("--replay", default="", help="the command that replays this run, for the report")
    args = ap.parse_args()
    args.home = os.path.join(args.work, "home")
    os.makedirs(args.home, exist_ok=True)

    log("seed %d, %g s, program %s" % (args.seed, args.seconds, args.program))
    monkey = Monkey(args)
    display = None
    status = 0
    try:
        display = Display(args.work, args.screen)
        display.start_window_manager()
        monkey.loop(display)
    except Failure as f:
        status = 1
        log("FAILED after %d actions (%.0f s): %s" % (monkey.actions, time.time() - monkey.t0, f))
        log("last actions:")
        for line in monkey.recent:
            print("    " + line)
        for i in range(monkey.restarts + 1):
            path = os.path.join(args.work, "program-%d.log" % i)
            if i == monkey.restarts and os.path.exists(path):
                with open(path, "rb") as fh:
                    tail = fh.read().decode("utf-8", "replace").splitlines()[-80:]
                log("program output (last %d lines):" % len(tail))
                for line in tail:
                    print("    " + line)
        log("replay: " + (args.replay or "--seed %d" % args.seed))
    except KeyboardInterrupt:
        status = 130
    finally:
        if display:
            display.stop()
    if hasattr(monkey, "t0"):
        monkey.summary()
    if status == 0:
        log("passed (seed %d)" % args.seed)
    return status


if __name__ == "__main__":
    sys.exit(main())
