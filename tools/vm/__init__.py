"""Runs Kelmora OS under QEMU: in a window for people, or headless for tools and tests."""

from .machine import Machine, MachineError
from .qemu import BUILD, IMAGE, IMAGE_TOOL, ROOT

__all__ = ["BUILD", "IMAGE", "IMAGE_TOOL", "ROOT", "Machine", "MachineError"]
