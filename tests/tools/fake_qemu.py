#!/usr/bin/python3
"""Stands in for qemu-system-x86_64 with a window: answers the machine protocol as QEMU does, and under KVM does
what the environment's FAKE_KVM says. Each start adds a line of its accelerators to the file FAKE_QEMU_LOG.
Without a window it runs no machine: it fails at once, over KVM if that cannot start, else as HEADLESS says.

Under KVM: "works" (the machine writes to its disk until the window is closed), "gives-up" (QEMU's report that KVM
cannot go on), "writes-then-gives-up", "aborts" (QEMU itself ends over a KVM fault, once running), "cannot-start"
(the same before it answers). Under the emulator the machine works. "loses-display" makes QEMU fail under either.
"""

import fcntl
import json
import os
import re
import socket
import sys
import time

RUNNING_SECONDS = 1  # a few of make run's polls
HEADLESS = "the stand-in runs no machine without a window"


def option_values(name):
    return [sys.argv[at + 1] for at, word in enumerate(sys.argv) if word == name]


def disk_file():
    return next(found[1] for drive in option_values("-drive") if (found := re.search(r"id=disk0,.*file=(.*)", drive)))


def start(accelerators, disk):
    """Notes the start, and whether another machine still had the disk."""
    try:
        fcntl.flock(disk, fcntl.LOCK_EX | fcntl.LOCK_NB)
        overlap = ""
    except BlockingIOError:
        overlap = " while another ran"
    with open(os.environ["FAKE_QEMU_LOG"], "a") as log:
        log.write(" ".join(accelerators) + overlap + "\n")


def under_kvm_a_while(behaviour, disk):
    """What KVM does with the machine between two questions. Gives QEMU's run state."""
    if behaviour in ("works", "writes-then-gives-up"):
        os.pwrite(disk.fileno(), b"saved", 0)
    if behaviour == "aborts":
        sys.exit("kvm: a fault that QEMU cannot survive")
    if behaviour.endswith("gives-up"):
        print("KVM internal error. Suberror: 1\nemulation failure", file=sys.stderr)
        return "internal-error"
    return "running"


def serve(connection, under_kvm, behaviour, disk):
    """Answers the machine protocol until told to quit, or until the window is closed."""
    replies = connection.makefile("rwb")

    def send(message):
        replies.write(json.dumps(message).encode() + b"\r\n")
        replies.flush()

    send({"QMP": {"version": {}, "capabilities": []}})
    status, ends = "running", time.monotonic() + RUNNING_SECONDS
    for line in replies:
        command = json.loads(line)["execute"]
        if command == "quit":
            return send({"return": {}})
        if command == "query-status" and behaviour == "loses-display":
            sys.exit("Gtk-WARNING: cannot open display")
        if command == "query-status" and under_kvm and status == "running":
            status = under_kvm_a_while(behaviour, disk)
        if time.monotonic() > ends:  # the user closes the window
            return
        answers = {"query-kvm": {"enabled": under_kvm, "present": True}, "query-status": {"status": status}}
        send({"return": answers.get(command, {})})


def main():
    accelerators = option_values("-accel")
    behaviour = os.environ["FAKE_KVM"]
    monitor = int(re.search(r"fd=(\d+)", next(o for o in option_values("-chardev") if "id=monitor" in o))[1])
    with open(disk_file(), "r+b") as disk:
        start(accelerators, disk)
        if accelerators[0] == "kvm" and behaviour == "cannot-start":
            sys.exit("kvm_init_vcpu: kvm_arch_init_vcpu failed (0): Invalid argument")
        if option_values("-display") == ["none"]:
            sys.exit(HEADLESS)
        serve(socket.socket(fileno=monitor), accelerators[0] == "kvm", behaviour, disk)


if __name__ == "__main__":
    main()
