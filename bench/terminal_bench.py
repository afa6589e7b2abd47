#!/usr/bin/env python3
"""kliodos on a pseudo-terminal of 80x25, started directly (no tmux, no shell):

  start  - from fork to the last row drawn (its "Exit" on the pty), beside a program that
           draws a full screen and exits, started the same way; alternated after a warm-up,
           the median of each;
  idle   - wake-ups per second of a session left alone for 10 s with the panel shown
           (voluntary context switches, read from /proc);
  keys   - write() calls and bytes per key, traced with strace over 40 Tab and Shift-Tab keys.

Usage: terminal_bench.py KLIODOS FULL_SCREEN KNOWLEDGE_DIR [RUNS]"""
import fcntl, os, select, shutil, signal, statistics, struct, subprocess, sys, tempfile, termios, time

MARK = b"Exit"


def spawn(argv, cwd, env):
    pid, fd = os.forkpty()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until(fd, mark, deadline_s=30):
    seen = b""
    end = time.monotonic() + deadline_s
    while mark not in seen:
        left = end - time.monotonic()
        if left <= 0:
            raise SystemExit("terminal bench: timed out waiting to be drawn")
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                raise SystemExit("terminal bench: the program ended before it was drawn")
            seen = seen[-16:] + chunk
    return time.monotonic()


def drain(fd, quiet_s=0.3):
    while True:
        r, _, _ = select.select([fd], [], [], quiet_s)
        if not r:
            return
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def stop(pid, fd):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def start_once(argv, cwd, env):
    t0 = time.monotonic()
    pid, fd = spawn(argv, cwd, env)
    t1 = read_until(fd, MARK)
    stop(pid, fd)
    return (t1 - t0) * 1000


def switches(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0


def main():
    kliodos, full_screen, kb = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 9
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work)
        base = os.path.join(work, "kb")
        shutil.copytree(kb, base)
        start_once([kliodos], base, env)  # warm-up
        start_once([full_screen], base, env)
        a, b = [], []
        for _ in range(runs):
            a.append(start_once([kliodos], base, env))
            b.append(start_once([full_screen], base, env))
        ma, mb = statistics.median(a), statistics.median(b)
        print(f"  {'start to drawn: kliodos / full screen':40s} {ma:8.1f} ms  reference {mb:7.1f} ms"
              f"  ratio {ma / mb:6.2f}  (median of {runs})")

        pid, fd = spawn([kliodos], base, env)
        read_until(fd, MARK)
        drain(fd)
        before = switches(pid)
        time.sleep(10)
        drain(fd, 0.01)
        idle = (switches(pid) - before) / 10
        print(f"  {'idle kliodos, panel shown, 10 s':40s} {idle:8.1f} wake-ups a second")

        trace = os.path.join(work, "write.trace")
        tracer = subprocess.Popen(["strace", "-q", "-f", "-e", "trace=write", "-e", "signal=none",
                                   "-o", trace, "-p", str(pid)])
        time.sleep(1.0)
        keys = 40
        for i in range(keys):
            os.write(fd, b"\t" if i % 2 == 0 else b"\x1b[Z")
            time.sleep(0.05)
            drain(fd, 0.05)
        time.sleep(0.3)
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        calls = written = 0
        with open(trace) as f:
            for line in f:
                if "write(1," in line and "=" in line:
                    calls += 1
                    written += max(0, int(line.rsplit("=", 1)[1].split()[0]))
        print(f"  {'one key (Tab/Shift-Tab on the panel)':40s} {calls / keys:8.2f} writes, "
              f"{written / keys:7.1f} bytes a key")
        stop(pid, fd)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
