#!/usr/bin/python3
"""Stands in for qemu-system-x86_64 with a window: answers the machine protocol as QEMU does, and under KVM does
what the environment's FAKE_KVM says. Each start adds a line of its accelerators to the file FAKE_QEMU_LOG.
Without a window it runs no machine. It fails at once, as HEADLESS says, unless KVM does one of its failures: to
give up, it lets the debugger stop the machine before the kernel, as QEMU does.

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
import threading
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


def stop_for_the_debugger(connection):
    """Acknowledges each packet, agrees to every breakpoint, and reports the machine stopped once it is let go."""
    stream = connection.makefile("rwb", buffering=0)
    while True:
        packet = b""
        while not packet.endswith(b"#"):
            if not (byte := stream.read(1)):
                return
            packet += byte
        stream.read(2)  # the checksum
        reply = b"S05" if packet.endswith(b"$c#") else b"OK"
        stream.write(b"+$%s#%02x" % (reply, sum(reply) % 256))


def socket_option(name):
    return socket.socket(fileno=int(re.search(r"fd=(\d+)", next(o for o in option_values("-chardev")
                                                                  if f"id={name}" in o))[1]))


def main():
    accelerators = option_values("-accel")
    behaviour = os.environ["FAKE_KVM"]
    under_kvm = accelerators[0] == "kvm"
    with open(disk_file(), "r+b") as disk:
        start(accelerators, disk)
        if under_kvm and behaviour == "cannot-start":
            sys.exit("kvm_init_vcpu: kvm_arch_init_vcpu failed (0): Invalid argument")
        if option_values("-display") == ["none"]:
            if not (under_kvm and behaviour.endswith("gives-up")):
                sys.exit(HEADLESS)
            threading.Thread(target=stop_for_the_debugger, args=[socket_option("debugger")], daemon=True).start()
        serve(socket_option("monitor"), under_kvm, behaviour, disk)


if __name__ == "__main__":
    main()
