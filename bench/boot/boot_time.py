"""How much the system adds to the time that the firmware takes anyway."""

import statistics
import time

from tools.vm import Machine

RUNS = 3
TARGET = 1.3

# The firmware says this on the serial port as it calls the boot stage.
HAND_OVER = b"BdsDxe: starting Boot"


def boot_once():
    """The seconds from power-on to the boot stage's entry, and to the prompt."""
    with Machine(lambda text: None, timeout=300) as machine:
        power_on = time.monotonic()
        machine.power_on()
        machine.wait_until(lambda: HAND_OVER in machine.serial_output)
        entry = time.monotonic() - power_on
        machine.attach()
        machine.wait_for_prompt()
        return entry, time.monotonic() - power_on


entry, prompt = (statistics.median(times) for times in zip(*(boot_once() for _ in range(RUNS))))
print(f"power-on to prompt: {prompt * 1e3:.0f} ms  vs power-on to the boot stage {entry * 1e3:.0f} ms  "
      f"ratio {prompt / entry:.2f} (target <= {TARGET})" + ("  MISS" if prompt / entry > TARGET else ""))
