#!/usr/bin/python3
# Records a session with a68g's monitor as a test fixture: the program runs
# under `a68g --debug` over pipes, the commands of NAME.in are sent one at a
# time, each once the monitor's prompt has come, and every byte a68g writes
# on standard output is kept in NAME.out; a plain run (`a68g NAME.a68`) gives
# NAME.plain (standard output) and NAME.plainerr (standard error), with
# NAME.stdin as its input when there is one.
#
#   tools/record_monitor.py FOLDER NAME...
#
# A line of NAME.in is a monitor command, or one of:
#   #input TEXT   TEXT and a newline for the program, sent at once
#   #pause MS     an interrupt (SIGINT) MS milliseconds later, then "no"
#                 to a68g's question
#   #go COMMAND   sends COMMAND without waiting for the prompt (the program
#                 runs on, or waits for its input)
#   #wait         waits for the prompt without sending anything
# The program runs in FOLDER as NAME.a68, so a68g names it so.
import os
import select
import signal
import subprocess
import sys
import time

PROMPT = b"(a68g) "
QUESTION = b"(yes|no): "


def record(folder, name):
    with open(os.path.join(folder, name + ".in"), encoding="utf-8") as f:
        commands = [line.rstrip("\n") for line in f if line.strip()]
    source = name + ".a68"
    env = dict(os.environ)
    env.pop("A68G_OPTIONS", None)
    p = subprocess.Popen(["a68g", "--debug", source], cwd=folder, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    out = bytearray()

    # Waits for new output that ends in one of `ends`.
    def until(ends, timeout=10.0):
        end = time.monotonic() + timeout
        seen = len(out)
        while time.monotonic() < end:
            if len(out) > seen and any(out.endswith(e) for e in ends):
                return True
            ready, _, _ = select.select([p.stdout], [], [], 0.05)
            if ready:
                chunk = os.read(p.stdout.fileno(), 65536)
                if not chunk:
                    return False
                out.extend(chunk)
        return False

    until([PROMPT])
    for command in commands:
        if command.startswith("#input "):
            p.stdin.write(command[7:].encode() + b"\n")
            p.stdin.flush()
            continue
        if command.startswith("#go "):
            p.stdin.write(command[4:].encode() + b"\n")
            p.stdin.flush()
            continue
        if command == "#wait":
            until([PROMPT])
            continue
        if command.startswith("#pause "):
            time.sleep(int(command[7:]) / 1000)
            p.send_signal(signal.SIGINT)
            if until([QUESTION, PROMPT]) and out.endswith(QUESTION):
                p.stdin.write(b"no\n")
                p.stdin.flush()
                until([PROMPT])
            continue
        try:
            p.stdin.write(command.encode() + b"\n")
            p.stdin.flush()
        except BrokenPipeError:
            break
        if not until([PROMPT, QUESTION]):
            break
        if command in ("exit", "quit") and out.endswith(QUESTION):
            p.stdin.write(b"yes\n")
            p.stdin.flush()
            until([b"\n"], 2.0)
    # Killed before its input closes: at the end of its input the monitor
    # asks whether to end, without end.
    until([], 0.2)
    p.kill()
    rest = p.stdout.read()
    out.extend(rest)
    p.wait()
    with open(os.path.join(folder, name + ".out"), "wb") as f:
        f.write(bytes(out))
    given = os.path.join(folder, name + ".stdin")
    stdin = open(given, "rb") if os.path.exists(given) else subprocess.DEVNULL
    # A program that never ends gives what it printed in a few seconds.
    try:
        plain = subprocess.run(["a68g", source], cwd=folder, stdin=stdin, capture_output=True, env=env, timeout=3)
        printed = (plain.stdout, plain.stderr)
    except subprocess.TimeoutExpired as e:
        printed = (e.stdout or b"", e.stderr or b"")
    for suffix, data in zip((".plain", ".plainerr"), printed):
        with open(os.path.join(folder, name + suffix), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    for n in sys.argv[2:]:
        record(sys.argv[1], n)
