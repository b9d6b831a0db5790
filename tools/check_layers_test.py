#!/usr/bin/env python3
"""The layering check on a small tree of its own: one fault of each kind."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing left beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "layers")


class CheckLayers(unittest.TestCase):
    def test_finds_upward_side_and_private_includes(self):
        self.assertEqual(check_layers.check(FIXTURE), [
            "foundation/up.cpp:3: foundation includes winframe/frame.h from winframe, a layer above it",
            "setup/install.cpp:2: setup includes graphics/device.h from graphics, a layer above it",
            "tests/foundation/peek_test.cpp:2: includes platform/user/secret.h, which is private to platform/user",
        ])


if __name__ == "__main__":
    unittest.main()
